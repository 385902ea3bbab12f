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
// - Glyphs: 20h-7Eh as they are. With a UTF-8 terminal, the other C0 bytes
//   and 7Fh become their code page 437 pictures and 80h-FFh their
//   characters (from the table the host built), in UTF-8; NUL is a space.
//   With any other terminal, which shows its own 8-bit character set,
//   A0h-FFh pass as they are; 80h-9Fh, which an 8-bit terminal takes as C1
//   controls (9Bh CSI, 9Dh OSC, 90h DCS), and the C0 pictures, which it
//   cannot show, are each a "?"; NUL is a space.
// - So no byte 80h-9Fh, no C0 byte but BEL, BS, HT, LF, CR and the ESC of
//   the sequences above, and no other sequence ever leaves.
// - A sequence may be split anywhere across calls; each piece of output
//   (a glyph, a control, a whole sequence) is written in one call, never
//   split, so a whole ESC [ 2 J always reaches one write.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/console_parse.h"
#include "core/cp437.h"

// Room one input byte may need in the output: the longest sequence written.
inline constexpr std::size_t kConsoleRenderRoom = 64;

struct ConsoleRender {
  ConsoleParser Parser;
  std::uint8_t Glyph[256][3];     // the terminal's bytes for each glyph
  std::uint8_t GlyphLength[256];  // 1 to 3
};

// Ground, with the glyphs of a UTF-8 terminal (from table) or of another.
void ConsoleRenderInit(ConsoleRender& r, bool utf8, const Cp437Table& table);
// The glyphs of 80h-FFh on a UTF-8 terminal, from table, in place of the
// ones init gave (a renderer may start on the built-in copy of the code
// page and take the host's own table when the first such byte comes).
void ConsoleRenderSetUtf8Table(ConsoleRender& r, const Cp437Table& table);
// Back to ground: a sequence begun is forgotten.
void ConsoleRenderReset(ConsoleRender& r);
// Renders bytes in[0..n) into out and returns the bytes written; consumed
// gets the input bytes taken. Stops when fewer than kConsoleRenderRoom bytes
// of room are left, so cap should be at least that.
std::size_t ConsoleRenderBytes(ConsoleRender& r, const std::uint8_t* in, std::size_t n, char* out,
                               std::size_t cap, std::size_t& consumed);
