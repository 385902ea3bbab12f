// The code page 437 table (core/cp437.h) as the host's iconv gives it, and
// code page 437's glyphs in the locale's character set.
#pragma once

#include "core/console_render.h"
#include "core/cp437.h"

// Fills the table from iconv ("IBM437" to "UTF-8"); true when iconv supplied
// it, false when it could not and the built-in table was used.
bool Cp437FromIconv(Cp437Table& t);
// The host's one table, filled by Cp437FromIconv at the first call: the
// local screen and keyboard and the caller's lines all read it.
const Cp437Table& Cp437ForHost();
// Fills glyphs with each glyph's bytes in charset (an iconv name, such as
// nl_langinfo(CODESET) gives): the PC's pictures of 01h-1Fh and 7Fh, and
// 80h-FFh as table has them, each converted on its own; length 0 for one
// the charset lacks. False when iconv cannot convert to charset at all
// (every length is then 0).
bool Cp437GlyphsInCharset(const char* charset, const Cp437Table& table, ConsoleCharsetGlyphs& glyphs);
