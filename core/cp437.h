// Code page 437 to UTF-8, for a local screen that is a UTF-8 terminal.
//
// How it works
// - The door writes code page 437: 20h-7Eh is ASCII; 80h-FFh are the PC's
//   accented letters, box-drawing and shade blocks, Greek and mathematical
//   signs, each of which becomes its Unicode character in UTF-8 (two or
//   three bytes). Cp437ToUtf8 passes 00h-7Fh untouched; the local console
//   renders through console_render.h instead, which also shows the C0
//   bytes the PC draws as pictures (Cp437ControlPicture).
// - The table has 128 entries, one for each of 80h-FFh. The host builds it
//   once from iconv ("IBM437" to "UTF-8", platform/host/cp437_iconv.h);
//   the built-in copy of the code page here is the fallback when iconv
//   cannot, and what the tests compare iconv's with.
// - Translation is a table look-up per byte: no state, no allocation, so a
//   text may be cut anywhere between calls.
// - The reverse look-up (Cp437Reverse), a code point to its byte, is built
//   from a table: the code points of 80h-FFh sorted, searched by halves.
//   UTF-8 text becomes code page 437 through it (core/utf8.h).
// - A screen whose character set lacks a character gets its ASCII stand-in
//   (Cp437StandIn): box drawing is drawn with + - = |, blocks and shades
//   with #, the no-break space is a space, anything else is a ?.
#pragma once

#include <cstddef>
#include <cstdint>

struct Cp437Table {
  std::uint8_t Utf8[128][4];   // UTF-8 bytes for code 80h + index
  std::uint8_t Length[128];    // bytes used in Utf8[index], 2 or 3
};

// Code point to code page 437 byte.
struct Cp437Reverse {
  std::uint16_t CodePoint[128];  // the code points of 80h-FFh, rising
  std::uint8_t Byte[128];        // the byte of each
};

// Fills the table from the built-in copy of the code page.
void Cp437InitBuiltIn(Cp437Table& t);
// The reverse look-up of table t.
void Cp437ReverseInit(Cp437Reverse& r, const Cp437Table& t);
// The byte of code point c: c itself below 80h, its entry from 80h up; false
// when code page 437 has no such character (C1 controls included).
bool Cp437FromCodePoint(const Cp437Reverse& r, std::uint32_t c, std::uint8_t& byte);
// The ASCII stand-in of glyph c (20h-7Eh: c itself; NUL, a blank: a space).
char Cp437StandIn(std::uint8_t c);
// Translates n bytes into out and returns the bytes written. cap must be at
// least 3*n for the whole text to fit; output never overruns cap: it stops
// before the first character that does not fit whole.
std::size_t Cp437ToUtf8(const Cp437Table& t, const std::uint8_t* in, std::size_t n, char* out, std::size_t cap);

// The picture the PC shows for a C0 byte or 7Fh, as a Unicode code point:
// 01h is U+263A, ..., 1Fh U+25BC, 7Fh U+2302; 00h, a blank, is a space.
// Any other byte is returned as it is.
std::uint16_t Cp437ControlPicture(std::uint8_t c);
