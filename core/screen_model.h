// Screen model: where the cursor of the local 80x25 ANSI console stands.
//
// How it works
// - Every byte written to the local screen is also fed here. The model keeps
//   only the cursor (row 0-24, column 0-79, both 0-based, as BIOS interrupt
//   10h function 03h returns them in DH and DL) and the one saved cursor
//   slot; it keeps no characters, so scrolling costs nothing: at the bottom
//   row the screen moves up and the cursor stays on row 24.
// - Printable bytes are 20h-7Eh and 80h-FFh (code page 437 glyphs). Each one
//   advances the cursor. Auto-wrap follows VT100/xterm "pending wrap": a
//   glyph written in column 79 leaves the cursor on column 79 with a wrap
//   pending, and the next glyph first moves to column 0 of the next row
//   (scrolling at row 24) and is written there. Any control or sequence that
//   moves or places the cursor (CR, LF, BS, HT, CUP, CUU/CUD/CUF/CUB, restore,
//   clear screen, ScreenModelSetCursor) drops a pending wrap, and so do the
//   erases CSI J and CSI K, as on xterm and the Linux console. So a full row
//   of 80 glyphs on row 24 scrolls only when an 81st follows, and 80 glyphs
//   followed by CR LF give one new line, not two.
// - Controls: CR to column 0; LF, VT and FF one row down (scrolling at row
//   24; VT100, xterm and the Linux console all treat VT and FF as LF); BS one
//   left, never past column 0; HT to the next multiple of 8, at most column
//   79. BEL, NUL, DEL and the other C0 controls do not move the cursor.
// - Sequences: ESC 7 / ESC 8 and CSI s / CSI u save and restore the cursor
//   in one shared slot (home until first saved); CSI row;col H or f position
//   (1-based, missing or 0 parameters count as 1, clamped to the screen);
//   CSI n A/B/C/D move (missing or 0 = 1, stopping at the edges, no
//   scrolling); CSI 2 J clears the screen and homes the cursor as DOS ANSI.SYS
//   does (xterm leaves the cursor where it is); CSI K and every other CSI
//   sequence, including those with private markers (CSI ? 25 h) or
//   intermediate bytes, are consumed without moving the cursor. Other ESC
//   sequences (ESC ( B) are consumed likewise.
// - The rows that scroll: the whole screen, unless ScreenModelSetScrollRows
//   has kept the rows below a bottom row out (DECSTBM, which the caller
//   writes). A line feed on that bottom row then scrolls the rows above it
//   and the cursor stays; below it, a line feed moves down to row 24 and no
//   further. The model follows the rows set through that call only: a
//   DECSTBM in the text fed is consumed, as every other CSI.
// - Sequences may arrive split across feeds: the parser state lives in the
//   record. As on a VT100, a C0 control inside a sequence is acted on at
//   once, CAN or SUB abandons the sequence, and ESC starts a new one. A byte
//   from 80h up inside a sequence ends it, malformed, without effect.
#pragma once

#include <cstddef>
#include <cstdint>

enum ScreenParseState : std::uint8_t {
  ScreenParseGround,        // plain text
  ScreenParseEscape,        // after ESC
  ScreenParseEscapeInter,   // after ESC and an intermediate byte (20h-2Fh)
  ScreenParseCsi,           // after ESC [, reading parameters and intermediates
};

inline constexpr std::uint8_t kScreenRows = 25;
inline constexpr std::uint8_t kScreenColumns = 80;
inline constexpr std::size_t kScreenMaxParams = 16;

struct ScreenModel {
  std::uint8_t Row;          // cursor row, 0-based, 0-24
  std::uint8_t Column;       // cursor column, 0-based, 0-79
  bool WrapPending;          // a glyph went into column 79; the next one wraps first
  std::uint8_t SavedRow;     // saved cursor (ESC 7, CSI s), 0-based
  std::uint8_t SavedColumn;
  ScreenParseState ParseState;
  bool SequenceIgnored;      // the CSI in progress is private or malformed: no effect
  bool SawIntermediate;      // the CSI in progress has had an intermediate byte
  std::uint8_t ParamCount;   // parameters begun so far in the CSI in progress
  std::uint16_t Params[kScreenMaxParams];  // 0 = missing; saturates at 9999
  std::uint8_t ScrollBottom = kScreenRows - 1;  // the last row that scrolls, 0-based
};

// Row 0, column 0, saved cursor home, no wrap pending, no sequence begun.
void ScreenModelReset(ScreenModel& s);
// Takes in n bytes written to the screen (bytes may be null when n is 0).
void ScreenModelFeed(ScreenModel& s, const std::uint8_t* bytes, std::size_t n);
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
