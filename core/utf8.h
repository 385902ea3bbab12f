// UTF-8: the one codec of the program, for every keyboard, screen and line
// that speaks it.
//
// How it works
// - Utf8Decode takes one byte at a time and says what it gives: a whole
//   character (its code point), nothing yet (a character is begun), or
//   nothing at all (the byte is malformed). The state is the record, so a
//   text may be cut anywhere between calls.
// - Only the well-formed sequences of Unicode's table 3-7 give characters:
//   00h-7Fh alone; C2h-DFh and one continuation byte (80h-BFh); E0h A0h-BFh,
//   E1h-ECh, EDh 80h-9Fh (no surrogates, D800h-DFFFh), EEh-EFh, each with
//   two; F0h 90h-BFh, F1h-F3h, F4h 80h-8Fh (nothing past 10FFFFh), each with
//   three. So an overlong form (C0h, C1h, E0h 80h-9Fh, F0h 80h-8Fh), a
//   surrogate, a code point past 10FFFFh, F5h-FFh and a continuation byte
//   with no character begun are malformed, each as soon as its byte comes,
//   and give nothing.
// - A character cut short by a byte that cannot continue it is dropped, and
//   that byte is decoded afresh: a lead byte begins a new character, ASCII
//   is itself, anything else is malformed.
// - Utf8ToCp437 is the byte filter of a keyboard or a line that speaks
//   UTF-8 to a program that works in code page 437: bytes in, code page 437
//   bytes out, one for each character the code page has (ASCII is itself);
//   a character it lacks and a malformed byte give none.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cp437.h"

// Where a character being decoded stands.
struct Utf8Decoder {
  std::uint32_t CodePoint;  // the bits taken so far
  std::uint8_t Need;        // continuation bytes still to come; 0: none begun
  std::uint8_t Low;         // the range the next continuation byte must be in
  std::uint8_t High;
};

enum Utf8Step : std::uint8_t {
  Utf8More,       // a character is begun (or goes on): nothing yet
  Utf8Character,  // a whole character: its code point is given
  Utf8Malformed,  // the byte belongs to no character: nothing
};

// No character begun.
void Utf8DecoderReset(Utf8Decoder& d);
// Takes one byte; on Utf8Character, codePoint is the character.
Utf8Step Utf8Decode(Utf8Decoder& d, std::uint8_t byte, std::uint32_t& codePoint);

// The UTF-8 form of code point c (at most 10FFFFh, no surrogate) in out, 1
// to 4 bytes; the length.
std::size_t Utf8FromCodePoint(std::uint32_t c, std::uint8_t* out);

// UTF-8 text to code page 437.
struct Utf8ToCp437 {
  Utf8Decoder Decoder;
  Cp437Reverse Reverse;  // code point to byte, from the host's table
};

// No character begun; the code page as table has it.
void Utf8ToCp437Init(Utf8ToCp437& f, const Cp437Table& table);
// A character begun is dropped (a byte that cannot belong to the text, such
// as a key sequence's ESC, has come).
void Utf8ToCp437Reset(Utf8ToCp437& f);
// Takes one byte; true with out set when it ends a character the code page
// has.
bool Utf8ToCp437Byte(Utf8ToCp437& f, std::uint8_t in, std::uint8_t& out);
// Takes n bytes and writes the code page 437 bytes they give to out (at
// most n); the count written. in and out may be the same buffer.
std::size_t Utf8ToCp437Bytes(Utf8ToCp437& f, const std::uint8_t* in, std::size_t n, std::uint8_t* out);
