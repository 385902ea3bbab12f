// The local screen's bytes for a Linux terminal: what the door writes to
// the PC's screen in, what shows the same on a terminal emulator out.
//
// A PC's screen only shows bytes. A terminal emulator acts on many more
// than the PC's console driver knows: it switches character sets (SO, ESC (
// 0), sets its title (OSC 0), writes the clipboard (OSC 52), and answers
// queries (DSR, DA) with bytes that come back as keys. A thought file may
// hold any byte, so the door's local copy goes through here; the caller's
// copy does not (the caller's terminal renders code page 437 itself).
//
// How it works
// - The bytes are parsed by the PC console's rules (console_parse.h),
//   which the cursor model follows too.
// - BEL, BS, HT, LF and CR pass as they are. The sequences ANSI.SYS acts on
//   pass, written afresh in one plain form: ESC [, the parameters in
//   decimal (a missing one stays empty), the final byte. CUP and HVP keep
//   two parameters, CUU/CUD/CUF/CUB one, SCOSC, SCORC and EL none, ED is
//   ESC [ 2 J. SGR keeps the parameters ANSI.SYS knows (0, 1, 4, 5, 7, 8,
//   30-37, 40-47) and drops the others one by one, as ANSI.SYS does (so
//   38;5;1 is blink and bold); an SGR left with none is dropped whole, since
//   ESC [ m would reset. Every other sequence is dropped whole.
// - Glyphs: 20h-7Eh as they are, NUL a space. The rest are written in
//   the terminal's character set (ConsoleCharset):
//   - UTF-8: the other C0 bytes and 7Fh become their code page 437
//     pictures and 80h-FFh their characters (from the table the host
//     built), in UTF-8.
//   - ASCII: each is its ASCII stand-in (Cp437StandIn: box drawing as
//     + - = |, blocks and shades as #, the rest ?).
//   - another charset: each is that charset's bytes for the character, as
//     the host's converter gives them (ConsoleRenderSetCharset), or the
//     stand-in where the charset lacks it or would need a byte that is no
//     printable character there (a C0 or C1 control byte: 80h-9Fh is C1 on
//     an 8-bit terminal, 9Bh CSI, 9Dh OSC, 90h DCS). Stand-ins until the
//     host gives the charset's bytes.
//   - the PC's own bytes (a screen that is not a terminal: a file, a
//     pipe): A0h-FFh pass as they are; 80h-9Fh and the C0 pictures are
//     each a "?".
// - The edge of the row: the PC's cursor moves to the next row at once when
//   column 80 is written (scrolling at the bottom); an xterm-like terminal
//   leaves a wrap pending there (screen_model.h), which the renderer
//   follows. A glyph, BEL or SGR after it does the same on both; before any
//   other control or sequence the renderer writes CR LF, which takes the
//   terminal to the PC's row and column (scrolling as the PC did, at the
//   bottom of the screen or of its scrolling rows). So a row of exactly 80
//   glyphs followed by CR LF leaves an empty row, as on the PC, and text
//   that never stops at column 80 is written as it comes. ConsoleRenderSettle
//   writes the CR LF owed when the writing stops there.
// - So no byte 80h-9Fh (but within UTF-8), no C0 byte but BEL, BS, HT,
//   LF, CR and the ESC of the sequences above, and no other sequence ever
//   leaves; in ASCII no byte from 80h at all.
// - A sequence may be split anywhere across calls; each piece of output
//   (a glyph, a control, a whole sequence) is written in one call, never
//   split, so a whole ESC [ 2 J always reaches one write.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/console_parse.h"
#include "core/cp437.h"
#include "core/screen_model.h"

// Room one input byte may need in the output: the longest sequence written.
inline constexpr std::size_t kConsoleRenderRoom = 64;

// What the terminal shows its bytes in.
enum ConsoleCharset : std::uint8_t {
  ConsoleCharsetUtf8,
  ConsoleCharsetAscii,
  ConsoleCharsetOther,  // its glyphs come from the host (ConsoleRenderSetCharset)
  ConsoleCharsetPc,     // not a terminal: the PC's own bytes
};

struct ConsoleRender {
  ConsoleParser Parser;
  ScreenModel Terminal;           // the terminal's cursor, wrap pending at the edge
  std::uint8_t Glyph[256][4];     // the terminal's bytes for each glyph
  std::uint8_t GlyphLength[256];  // 1 to 4
};

// Code page 437's glyphs in another charset, as the host's converter gives
// them: for each byte, the charset's bytes for its character (the PC's
// picture for a C0 byte and 7Fh); length 0 where the charset lacks it.
// 20h-7Eh and NUL are not looked at.
struct ConsoleCharsetGlyphs {
  std::uint8_t Bytes[256][4];
  std::uint8_t Length[256];
};

// Ground, the cursor home, with the glyphs of the charset (UTF-8: from table).
void ConsoleRenderInit(ConsoleRender& r, ConsoleCharset charset, const Cp437Table& table);
// The glyphs of 80h-FFh on a UTF-8 terminal, from table, in place of the
// ones init gave (a renderer may start on the built-in copy of the code
// page and take the host's own table when the first such byte comes).
void ConsoleRenderSetUtf8Table(ConsoleRender& r, const Cp437Table& table);
// The glyphs of another charset (ConsoleCharsetOther), in place of the
// stand-ins init gave; a glyph whose bytes hold a control byte (00h-1Fh,
// 7Fh-9Fh) keeps its stand-in.
void ConsoleRenderSetCharset(ConsoleRender& r, const ConsoleCharsetGlyphs& glyphs);
// Back to ground: a sequence begun is forgotten (the cursor stays).
void ConsoleRenderReset(ConsoleRender& r);
// CR LF into out when the terminal's cursor stands at the edge where the
// PC's went on to the next row (cap at least 2); the bytes written.
std::size_t ConsoleRenderSettle(ConsoleRender& r, char* out, std::size_t cap);
// Renders bytes in[0..n) into out and returns the bytes written; consumed
// gets the input bytes taken. Stops when fewer than kConsoleRenderRoom bytes
// of room are left, so cap should be at least that.
std::size_t ConsoleRenderBytes(ConsoleRender& r, const std::uint8_t* in, std::size_t n, char* out,
                               std::size_t cap, std::size_t& consumed);
