/*
 * Feeds byte strings to a ScreenModel and checks where its cursor ends, rows and columns counted
 * from 0. Tables hold inputs and expected positions; a test resets a model, passes it the bytes
 * through FeedString or ScreenModelFeed, and compares through ExpectCursor. The transcripts run
 * both whole and one byte at a time, because a sequence may be cut between two feeds. Later tests
 * set the cursor and the scrolling rows directly, and feed the output of
 * ScreenModelPositionSequence back to a model. A model is reset before its first feed, and the
 * optional argument of the reset picks the wrap rule.
 */
#include "core/screen_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace std::string_literals;

namespace {

// The expected position holds for the default wrap rule, since both transcript tests reset the
// model without a second argument.
struct Transcript {
  const char* what;
  // A std::string rather than a char pointer, so that a NUL can be one of the bytes.
  std::string bytes;  // fed to a freshly reset model
  int row, col;       // expected cursor, 0-based
};

// The character comes first here, the reverse of the std::string constructor. Swapping the two
// would still compile, as both convert to each other.
std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// Parameters in a sequence count from 1, so 25 is row 24. Both prefixes stand before the table
// because objects in one source file are initialized in order, and the table's initializers read
// them.
const std::string kRow25 = "\x1b[25;1H";  // CUP to the bottom row
const std::string kMid = "\x1b[11;11H";   // CUP to (10, 10)

// Literals are split where a hex escape would swallow the next character: "\x1b" "7" is ESC and a
// 7, while unsplit it would be one escape of three digits. The s suffix keeps bytes after a NUL.
// Where a control falls inside a sequence, the position shows what became of the rest: a CR in
// "\x1b[2\r;3H" goes to column 0 and ends the sequence, so ";3H" prints as three glyphs and the
// cursor stands at column 3.
const Transcript kTranscripts[] = {
    // Printable text and the basic controls.
    {"text advances", "Hello", 0, 5},
    {"CR to column 0", "Hello\r", 0, 0},
    {"LF keeps the column", "Hello\n", 1, 5},
    {"CR LF", "Hi\r\nThere", 1, 5},
    {"code page 437 glyphs advance", "\xc9\xcd\xcd\xbb\x80\xff", 0, 6},
    {"BEL does not move; NUL and DEL are pictures", "ab\x07\x00\x7f"s, 0, 4},
    {"other C0 bytes are pictures", "ab\x01\x0e\x0f\x1c\x1f", 0, 7},
    {"VT and FF are pictures, as on the PC", "ab\x0b\x0c", 0, 4},
    // Scrolling at the bottom row.
    {"CR LF at row 24 scrolls, cursor stays", kRow25 + "Last\r\n", 24, 0},
    {"LF at row 24 keeps the column", kRow25 + "abc\n\n\n", 24, 3},
    {"25 CR LF from home end on row 24", [] { std::string s; for (int i = 0; i < 30; ++i) s += "x\r\n"; return s; }(), 24, 0},
    // The wrap at the edge (both rules: kWraps below).
    {"79 glyphs", Repeat('x', 79), 0, 79},
    {"wrap from row 23 to 24", "\x1b[24;1H" + Repeat('x', 81), 24, 1},
    // BS.
    {"BS one left", "abc\b", 0, 2},
    {"BS stops at column 0", "a\b\b\b", 0, 0},
    {"BS does not go to the row above", "\n\b", 1, 0},
    // HT.
    {"HT from 0", "\t", 0, 8},
    {"HT from 3", "abc\t", 0, 8},
    {"HT from a stop goes to the next", "12345678\t", 0, 16},
    {"HT twice", "\t\t", 0, 16},
    {"HT from 78 stops at 79", "\x1b[1;79H\t", 0, 79},
    {"HT at 79 stays", "\x1b[1;80H\t\t", 0, 79},
    // CUP and HVP.
    {"CUP row;col", "\x1b[5;10H", 4, 9},
    {"HVP row;col", "\x1b[5;10f", 4, 9},
    {"CUP no params homes", kMid + "\x1b[H", 0, 0},
    {"CUP row only", kMid + "\x1b[5H", 4, 0},
    {"CUP column only", kMid + "\x1b[;10H", 0, 9},
    {"CUP row and empty column", kMid + "\x1b[5;H", 4, 0},
    {"CUP 0;0 is 1;1", kMid + "\x1b[0;0H", 0, 0},
    {"CUP clamped to the screen", "\x1b[99;200H", 24, 79},
    {"CUP 257 does not wrap to row 0", "\x1b[257;257H", 24, 79},
    {"CUP huge numbers saturate", "\x1b[4294967297;99999999999H", 24, 79},
    {"CUP extra parameters ignored", "\x1b[3;4;5;6H", 2, 3},
    // Relative moves.
    {"CUU", kMid + "\x1b[3A", 7, 10},
    {"CUD", kMid + "\x1b[3B", 13, 10},
    {"CUF", kMid + "\x1b[3C", 10, 13},
    {"CUB", kMid + "\x1b[3D", 10, 7},
    {"CUU default 1", kMid + "\x1b[A", 9, 10},
    {"CUD 0 means 1", kMid + "\x1b[0B", 11, 10},
    {"CUU stops at row 0", kMid + "\x1b[99A", 0, 10},
    {"CUD stops at row 24 without scrolling", kMid + "\x1b[99B", 24, 10},
    {"CUF stops at column 79", kMid + "\x1b[999C", 10, 79},
    {"CUB stops at column 0", kMid + "\x1b[99D", 10, 0},
    // Save and restore, one shared slot.
    {"CSI s / CSI u", "\x1b[5;5H\x1b[s\x1b[10;10H\x1b[u", 4, 4},
    {"ESC 7 / ESC 8 are not ANSI.SYS's", "\x1b[5;5H\x1b" "7\x1b[10;10H\x1b" "8", 9, 9},
    {"ESC 7 saves nothing for CSI u", "\x1b[5;5H\x1b" "7\x1b[10;10H\x1b[u", 0, 0},
    {"restore without a save homes", kMid + "\x1b[u", 0, 0},
    {"second save overwrites the first", "\x1b[2;2H\x1b[s\x1b[3;3H\x1b[s\x1b[9;9H\x1b[u", 2, 2},
    {"restore leaves the slot", "\x1b[2;2H\x1b[s\x1b[9;9H\x1b[u\x1b[9;9H\x1b[u", 1, 1},
    {"status line round trip", "\x1b[12;7H\x1b[s\x1b[25;1H" + Repeat('s', 79) + "\x1b[u", 11, 6},
    // Clear screen and erases.
    {"CSI 2J homes (ANSI.SYS)", kMid + "\x1b[2J", 0, 0},
    {"CSI J (to end) does not move", kMid + "\x1b[J", 10, 10},
    {"CSI 1J does not move", kMid + "\x1b[1J", 10, 10},
    {"CSI K does not move", kMid + "\x1b[K", 10, 10},
    {"CSI 2K does not move", kMid + "\x1b[2K", 10, 10},
    // Other sequences are consumed without effect.
    {"SGR", kMid + "\x1b[1;31;44m", 10, 10},
    {"private mode", kMid + "\x1b[?25l\x1b[?7h", 10, 10},
    {"private ED does not home", kMid + "\x1b[?2J", 10, 10},
    {"intermediate byte: not CUP", kMid + "\x1b[2 H", 10, 10},
    {"sub-parameters: not CUP", kMid + "\x1b[2:3H", 10, 10},
    {"device status report", kMid + "\x1b[6n", 10, 10},
    {"unhandled CSI VPA", kMid + "\x1b[5d", 10, 10},
    {"charset designation ESC ( B", "ab\x1b(Bc", 0, 3},
    {"OSC title and OSC 52, BEL- and ST-ended, do not move", "ab\x1b]0;title\x07\x1b]52;c;aGk=\x1b\\c", 0, 3},
    {"text and controls inside an OSC are dropped with it", kMid + "\x1b]0;abc\t\x0e\bdef\x07", 10, 10},
    {"a line end abandons an OSC", kMid + "\x1b]0;abc\r\ndef", 11, 3},
    {"an ESC in an OSC that is not ST begins a sequence", kMid + "\x1b]0;\x1b[5;5H", 4, 4},
    {"key reassignment with a quoted text", kMid + "\x1b[0;59;\"x;1H\";13p", 10, 10},
    {"other ESC final", "ab\x1b" "cd", 0, 3},
    // Controls inside a sequence, cancelled and restarted sequences.
    {"CR inside CSI acts and ends it", kMid + "\x1b[2\r;3H", 10, 3},
    {"BS inside CSI acts, then CUP", kMid + "\x1b[2\b;3H", 1, 2},
    {"BEL inside CSI", "\x1b[2;\x07" "3H", 1, 2},
    {"CAN abandons the sequence", "\x1b[5\x18H", 0, 1},
    {"SUB abandons the sequence", "\x1b[5\x1aH", 0, 1},
    {"ESC restarts a sequence", "\x1b[5\x1b[3;3H", 2, 2},
    {"ESC ESC [", "\x1b\x1b[3;3H", 2, 2},
    {"high byte ends a CSI without effect", "\x1b[5\xcdH", 0, 1},
    {"high byte after ESC is consumed", "\x1b\xcdH", 0, 1},
};

// A glyph in column 79: the PC moves to the next row at once (scrolling at
// the bottom); an xterm-like terminal leaves a wrap pending, which the next
// glyph takes and a move drops.
struct WrapCase {
  const char* what;
  std::string bytes;
  // Both positions are checked after the same bytes. A pending wrap has no field of its own: it
  // shows only as column 79 here, or in where a following glyph lands.
  int pcRow, pcCol;      // the PC's BIOS cursor
  int termRow, termCol;  // an xterm-like terminal's
};

// Take 80 glyphs and an LF. The PC is already at (1, 0) when the LF comes and goes to (2, 0); the
// terminal still stands at (0, 79) and goes to (1, 79). The cases with one more glyph tell whether
// the wrap survived: after BEL, SGR or a save the glyph lands on row 1 and leaves column 1, so it
// did; after EL it stays at (0, 79), so the erase dropped it.
const WrapCase kWraps[] = {
    {"80 glyphs", Repeat('x', 80), 1, 0, 0, 79},
    {"81 glyphs", Repeat('x', 81), 1, 1, 1, 1},
    {"160 glyphs", Repeat('x', 160), 2, 0, 1, 79},
    {"80 then CR LF: an empty row on the PC", Repeat('x', 80) + "\r\n", 2, 0, 1, 0},
    {"80 then CR", Repeat('x', 80) + "\r", 1, 0, 0, 0},
    {"80 then LF", Repeat('x', 80) + "\n", 2, 0, 1, 79},
    {"80, LF, a glyph", Repeat('x', 80) + "\ny", 2, 1, 1, 79},
    {"80 then BS", Repeat('x', 80) + "\b", 1, 0, 0, 78},
    {"80, BEL, a glyph", Repeat('x', 80) + "\x07y", 1, 1, 1, 1},
    {"80, SGR, a glyph", Repeat('x', 80) + "\x1b[1;33my", 1, 1, 1, 1},
    {"80, EL, a glyph", Repeat('x', 80) + "\x1b[Ky", 1, 1, 0, 79},
    {"80, save, a glyph", Repeat('x', 80) + "\x1b[sy", 1, 1, 1, 1},
    {"80 on row 24 scroll on the PC", kRow25 + Repeat('x', 80), 24, 0, 24, 79},
    {"81 on row 24", kRow25 + Repeat('x', 81), 24, 1, 24, 1},
    {"CUP to column 79, a glyph", Repeat('x', 80) + "\x1b[1;80Hy", 1, 0, 0, 79},
    {"restore to column 79, a glyph", "\x1b[1;80H\x1b[s" + Repeat('x', 2) + "\x1b[uy", 1, 0, 0, 79},
};

// The length is passed along, so NUL bytes reach the model too. The cast is needed because
// std::string holds char, while the model reads unsigned bytes.
void FeedString(ScreenModel& s, const std::string& bytes) {
  ScreenModelFeed(s, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Uses EXPECT rather than ASSERT, so one wrong position is reported with its label and the
// remaining table entries still run.
void ExpectCursor(const ScreenModel& s, int row, int col, const std::string& where) {
  // 0xEE is 238, outside the screen in both directions, so a cursor call that left either output
  // unwritten would fail the comparison.
  std::uint8_t r = 0xEE, c = 0xEE;
  ScreenModelCursor(s, r, c);
  EXPECT_EQ(row, r) << where;
  EXPECT_EQ(col, c) << where;
}

// A new model for each entry keeps a saved cursor or an unfinished sequence from leaking into the
// next one.
TEST(ScreenModel, TranscriptsInOneFeed) {
  for (const auto& t : kTranscripts) {
    ScreenModel s;
    ScreenModelReset(s);
    FeedString(s, t.bytes);
    ExpectCursor(s, t.row, t.col, t.what);
  }
}

// Every transcript again, a byte at a time: the parser keeps its state
// across feeds, so every split of a sequence ends the same.
TEST(ScreenModel, TranscriptsByteByByte) {
  for (const auto& t : kTranscripts) {
    ScreenModel s;
    ScreenModelReset(s);
    for (char c : t.bytes) {
      const auto b = static_cast<std::uint8_t>(c);
      // The model must not keep this pointer: b is gone after the iteration, and what is
      // remembered between bytes has to live in s.
      ScreenModelFeed(s, &b, 1);
    }
    ExpectCursor(s, t.row, t.col, t.what);
  }
}

TEST(ScreenModel, WrapAtTheEdge) {
  for (const auto& w : kWraps) {
    // The two models get identical bytes and differ only in the rule given at reset; leaving the
    // argument out selects the PC's immediate wrap.
    ScreenModel pc, terminal;
    ScreenModelReset(pc);
    ScreenModelReset(terminal, ScreenWrapPending);
    FeedString(pc, w.bytes);
    FeedString(terminal, w.bytes);
    ExpectCursor(pc, w.pcRow, w.pcCol, std::string("PC: ") + w.what);
    ExpectCursor(terminal, w.termRow, w.termCol, std::string("terminal: ") + w.what);
    // The split run repeats the PC rule only. Each glyph is then a feed of its own, so the wrap at
    // column 79 has to come out the same without a long run of text in one call.
    ScreenModel bytewise;
    ScreenModelReset(bytewise);
    for (char c : w.bytes) {
      const auto b = static_cast<std::uint8_t>(c);
      ScreenModelFeed(bytewise, &b, 1);
    }
    ExpectCursor(bytewise, w.pcRow, w.pcCol, std::string("PC, a byte at a time: ") + w.what);
  }
}

TEST(ScreenModel, SplitAtEveryPoint) {
  // The first CUP gives (11, 33), which is saved. Fifty glyphs run past the edge to (12, 3), three
  // rows up is (9, 3), the restore returns to (11, 33) and two columns right is (11, 35). A lost
  // save or a broken sequence would end elsewhere.
  const std::string bytes = "\x1b[12;34H\x1b[s" + Repeat('x', 50) + "\x1b[3A\x1b[u\x1b[2C";
  // The bound includes bytes.size(), so the first and last cuts leave one half empty.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    ScreenModel s;
    ScreenModelReset(s);
    FeedString(s, bytes.substr(0, cut));
    // An empty feed with a null pointer is allowed between the halves, and must leave a half-read
    // sequence as it was.
    ScreenModelFeed(s, nullptr, 0);
    FeedString(s, bytes.substr(cut));
    ExpectCursor(s, 11, 35, "cut at " + std::to_string(cut));
  }
}

TEST(ScreenModel, ResetForgetsEverything) {
  ScreenModel s;
  ScreenModelReset(s);
  // Leaves several kinds of state behind at once: a saved cursor at (8, 8), a glyph written in
  // column 79, and a CSI with its parameter begun but no final byte.
  FeedString(s, "\x1b[9;9H\x1b[s\x1b[1;80Hx\x1b[5");
  ScreenModelReset(s);
  FeedString(s, "H");  // a glyph now, not the end of CUP
  ExpectCursor(s, 0, 1, "after reset");
  // Without a save since the reset, the restore goes home. If the old slot had survived, the
  // cursor would be at (8, 8).
  FeedString(s, "\x1b[u");
  ExpectCursor(s, 0, 0, "saved cursor forgotten");
}

TEST(ScreenModel, SetCursorClamps) {
  struct Case { int row, col, wantRow, wantCol; };
  // Row and column are clamped separately: (3, 200) keeps its row and becomes (3, 79). The pair
  // 25, 80 is the first value past each edge, and 255 is the largest a byte can carry.
  const Case cases[] = {{0, 0, 0, 0}, {24, 79, 24, 79}, {25, 80, 24, 79}, {255, 255, 24, 79}, {3, 200, 3, 79}};
  for (const auto& c : cases) {
    ScreenModel s;
    ScreenModelReset(s);
    ScreenModelSetCursor(s, static_cast<std::uint8_t>(c.row), static_cast<std::uint8_t>(c.col));
    ExpectCursor(s, c.wantRow, c.wantCol, "set " + std::to_string(c.row) + "," + std::to_string(c.col));
  }
  ScreenModel s;
  ScreenModelReset(s, ScreenWrapPending);
  FeedString(s, Repeat('x', 80));
  // Sets the very cell where the cursor already stands, so only the pending wrap can change. The y
  // then fills column 79; had the wrap survived, it would have gone to row 1 and left the cursor
  // at (1, 1).
  ScreenModelSetCursor(s, 0, 79);
  FeedString(s, "y");
  ExpectCursor(s, 0, 79, "a set drops a terminal's pending wrap");
}

// With the bottom row kept out of the scrolling, line feeds and wraps on
// row 23 stay there; the kept row itself does not scroll; a DECSTBM in the
// text is not what sets the rows; the whole screen again scrolls at 24.
TEST(ScreenModel, ScrollRowsKeepTheBottomRowOut) {
  ScreenModel s;
  ScreenModelReset(s);
  // The argument is the last scrolling row, counted from 0, so row 24 is the one kept out.
  ScreenModelSetScrollRows(s, 23);
  // Starts on row 22. The first line end moves to row 23, and the next two scroll there instead of
  // reaching row 24.
  FeedString(s, "\x1b[23;1Hone\r\ntwo\r\nthree\r\n");
  ExpectCursor(s, 23, 0, "line feeds at the bottom scrolling row");
  FeedString(s, Repeat('x', 81));
  ExpectCursor(s, 23, 1, "a wrap on the bottom scrolling row");
  // CUP can still enter the kept row. Six letters from column 4 end at column 10, and the two line
  // feeds change neither row nor column.
  FeedString(s, "\x1b[25;5Hstatus\n\n");
  ExpectCursor(s, 24, 10, "the kept row does not scroll");
  // A row beyond the screen gives back full scrolling: from row 23 the first LF now reaches row 24
  // and the second stays there.
  ScreenModelSetScrollRows(s, 200);
  FeedString(s, "\x1b[24;1H\n\n");
  ExpectCursor(s, 24, 0, "the whole screen again");
  // If the sequence had set the rows, row 4 would be the last scrolling one and the LF would stay
  // on it. Reaching row 5 shows that it did not.
  FeedString(s, "\x1b[1;5r\x1b[5;1H\n");
  ExpectCursor(s, 5, 0, "DECSTBM in the text is consumed");
}

TEST(ScreenModel, PositionSequenceText) {
  struct Case { int row, col; const char* want; };
  // The function adds 1 to both numbers and does not clamp: 255, 255 gives 256;256, leaving the
  // limit to whoever reads the sequence.
  const Case cases[] = {
      {0, 0, "\x1b[1;1H"}, {24, 0, "\x1b[25;1H"}, {24, 79, "\x1b[25;80H"},
      {9, 99, "\x1b[10;100H"}, {255, 255, "\x1b[256;256H"},
  };
  for (const auto& c : cases) {
    char out[16];
    const std::size_t n = ScreenModelPositionSequence(static_cast<std::uint8_t>(c.row), static_cast<std::uint8_t>(c.col), out, sizeof out);
    // The text is taken by the returned length, not up to a terminating NUL.
    EXPECT_EQ(std::string(c.want), std::string(out, n));
  }
}

TEST(ScreenModel, PositionSequenceNeverOverruns) {
  char out[12];
  // The fill makes a stray write visible. The longest sequence is ESC, [, three digits, a
  // semicolon, three digits and H, 10 bytes in all.
  std::memset(out, '#', sizeof out);
  // One byte short gives 0 and leaves the buffer untouched, so a cut sequence can never be sent.
  EXPECT_EQ(0u, ScreenModelPositionSequence(255, 255, out, 9));
  EXPECT_EQ(std::string(12, '#'), std::string(out, 12));
  EXPECT_EQ(10u, ScreenModelPositionSequence(255, 255, out, 10));
  // With exactly enough room no terminator is written after the 10 bytes.
  EXPECT_EQ('#', out[10]);
  EXPECT_EQ(0u, ScreenModelPositionSequence(0, 0, out, 0));
}

// The sequence written for a BIOS set-cursor lands the model (and so the
// terminal it mirrors) on that very position, from anywhere.
TEST(ScreenModel, PositionSequenceRoundTrip) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      char out[16];
      const std::size_t n = ScreenModelPositionSequence(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col), out, sizeof out);
      ScreenModel s;
      ScreenModelReset(s);
      // 257 glyphs fill three rows and 17 columns, so the model starts from (3, 17) rather than
      // from home, where a sequence without effect would pass for position (0, 0).
      FeedString(s, Repeat('x', 80 * 3 + 17));
      ScreenModelFeed(s, reinterpret_cast<const std::uint8_t*>(out), n);
      std::uint8_t r, c;
      ScreenModelCursor(s, r, c);
      ASSERT_EQ(row, r);
      ASSERT_EQ(col, c);
    }
  }
}

}  // namespace
