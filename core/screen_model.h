// Screen model: where the cursor of the local 80x25 ANSI console stands.
//
// How it works
// - Every byte written to the local screen is also fed here. The model keeps
//   only the cursor (row 0-24, column 0-79, both 0-based, as BIOS interrupt
//   10h function 03h returns them in DH and DL) and the one saved cursor
//   slot; it keeps no characters, so scrolling costs nothing: at the bottom
//   row the screen moves up and the cursor stays on row 24.
// - Every glyph advances the cursor. At the edge the model wraps as the
//   PC's BIOS teletype does: a glyph written in column 79 moves the cursor
//   to column 0 of the next row at once (scrolling at the bottom), so a
//   row of exactly 80 glyphs followed by CR LF leaves an empty row.
// - An xterm-like terminal wraps otherwise ("pending wrap", VT100): a glyph
//   in column 79 leaves the cursor there with a wrap pending, and only the
//   next glyph moves to the next row first; any control or sequence that
//   moves or places the cursor (CR, LF, BS, HT, CUP, CUU/CUD/CUF/CUB,
//   restore, clear screen, ScreenModelSetCursor) and the erase CSI K drop
//   it. A model reset with ScreenWrapPending follows that rule instead: the
//   renderer of the terminal's bytes (console_render.h) keeps one, to write
//   CR LF where the terminal waits at the edge and the PC has moved on, and
//   a test reads what the terminal makes of those bytes with one.
// - Which bytes act, which are glyphs and which sequences count are the
//   PC console's rules (console_parse.h), which the renderer of the
//   terminal's bytes follows too: CR to column 0; LF one row down
//   (scrolling at row 24); BS one left, never past column 0; HT to the
//   next multiple of 8, at most column 79; BEL does not move. Every other
//   C0 byte, NUL and DEL are code page 437 pictures and advance like any
//   glyph.
// - Sequences: CSI s / CSI u save and restore the cursor in one slot (home
//   until first saved); CSI row;col H or f position (1-based, missing or 0
//   parameters count as 1, clamped to the screen); CSI n A/B/C/D move
//   (missing or 0 = 1, stopping at the edges, no scrolling); CSI 2 J clears
//   the screen and homes the cursor as ANSI.SYS does (xterm leaves the
//   cursor where it is, so the console writes a home after it); CSI K and
//   SGR do not move it. Every sequence the PC's console drops (an OSC
//   title, a DSR, ESC 7, a private mode) has no effect here either.
// - The rows that scroll: the whole screen, unless ScreenModelSetScrollRows
//   has kept the rows below a bottom row out (DECSTBM, which the caller
//   writes). A line feed on that bottom row then scrolls the rows above it
//   and the cursor stays; below it, a line feed moves down to row 24 and no
//   further. The model follows the rows set through that call only: a
//   DECSTBM in the text fed is consumed, as every other CSI.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/console_parse.h"

inline constexpr std::uint8_t kScreenRows = 25;
inline constexpr std::uint8_t kScreenColumns = 80;

// How a glyph written in the last column moves the cursor.
enum ScreenWrap : std::uint8_t {
  ScreenWrapAtOnce,   // the PC: to the next row at once
  ScreenWrapPending,  // an xterm-like terminal: when the next glyph comes
};

struct ScreenModel {
  std::uint8_t Row;          // cursor row, 0-based, 0-24
  std::uint8_t Column;       // cursor column, 0-based, 0-79
  ScreenWrap Wrap;           // the rule at the edge
  bool WrapPending;          // ScreenWrapPending: a glyph went into column 79; the next one wraps first
  std::uint8_t SavedRow;     // saved cursor (CSI s), 0-based
  std::uint8_t SavedColumn;
  ConsoleParser Parser;      // where a sequence split across feeds stands
  std::uint8_t ScrollBottom = kScreenRows - 1;  // the last row that scrolls, 0-based
};

// Row 0, column 0, saved cursor home, no wrap pending, no sequence begun;
// the PC's wrap unless told.
void ScreenModelReset(ScreenModel& s, ScreenWrap wrap = ScreenWrapAtOnce);
// Takes in n bytes written to the screen (bytes may be null when n is 0).
void ScreenModelFeed(ScreenModel& s, const std::uint8_t* bytes, std::size_t n);
// Takes count glyphs written in plain text (20h-7Eh, no sequence begun), in
// steps of whole rows.
void ScreenModelGlyphs(ScreenModel& s, std::size_t count);
// Takes one event of a parser the caller keeps (p: the parser that gave it,
// for a sequence's parameters), for one that parses the bytes itself.
void ScreenModelTake(ScreenModel& s, ConsoleEvent e, const ConsoleParser& p);
// The cursor, 0-based (with a wrap pending, still column 79).
void ScreenModelCursor(const ScreenModel& s, std::uint8_t& row, std::uint8_t& col);
// Places the cursor (BIOS interrupt 10h function 02h), clamped to the screen;
// drops a pending wrap. The caller also writes the position sequence.
void ScreenModelSetCursor(ScreenModel& s, std::uint8_t row, std::uint8_t col);
// The scrolling rows end at bottom (0-based, at most 24; 24: the whole
// screen). The cursor does not move.
void ScreenModelSetScrollRows(ScreenModel& s, std::uint8_t bottom);
// The bytes that move a real terminal's cursor to (row, col), 0-based:
// ESC "[" row+1 ";" col+1 "H", decimal without padding, not clamped, no
// terminator. Returns the length (at most 10), or 0 with nothing written
// when cap is too small.
std::size_t ScreenModelPositionSequence(std::uint8_t row, std::uint8_t col, char* out, std::size_t cap);
