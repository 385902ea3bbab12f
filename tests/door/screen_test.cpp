// Screen control: position sequences, the window, the saved cursor and the
// status line, local-only and remote. In a remote session only the local
// screen is checked here.
#include "core/numbers.h"
#include "door/link/caller_output.h"
#include "door/link/screen.h"
#include "door/startup/session.h"
#include "platform/bios.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Checks the door's screen routines by comparing the exact text they send with an expected escape
// sequence. A screen test starts with TestHostInstall, which empties the captured screen and puts
// the session back to local-only, then sets DoorSession fields, calls the routine and compares the
// whole of TestHost.screen. Where setup itself writes to the screen, the capture is cleared before
// the call under test. Expected moves are built row first, while the door's own calls take the
// column first.
std::string Cup(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Call it after TestHostInstall, which would undo both flags. No port is opened, as only the local
// screen is compared.
void Remote() {
  DoorSession.LocalOnly = false;
  DoorSession.RemoteActive = true;
}

// The width is a minimum that counts the sign: -5 in 3 gets one space, and 123 in 2 is not cut.
// INT32_MIN has no positive counterpart in 32 bits, so negating it before conversion would
// overflow.
TEST(NumberToText, DecimalRightAligned) {
  struct {
    std::int32_t value;
    std::uint8_t width;
    std::string text;
  } cases[] = {{-5, 0, "-5"},  {42, 5, "   42"}, {0, 0, "0"},     {123, 2, "123"},
               {-5, 3, " -5"}, {7, 1, "7"},      {INT32_MIN, 0, "-2147483648"},
               {INT32_MAX, 0, "2147483647"},     {1, 255, std::string(254, ' ') + "1"}};
  for (const auto& c : cases) {
    // The unary plus prints the width as a number; a bare uint8_t would be streamed as a
    // character.
    EXPECT_EQ(NumberToText(c.value, c.width).View(), c.text) << c.value << " width " << +c.width;
  }
}

// Positions are 1-based within the window, so screen = window + position - 1 in 8 bits: column 5
// in a window at 10 gives 14, row 3 in one at 2 gives 4.
TEST(DoorGotoXY, RowFirstInsideTheWindow) {
  struct {
    std::uint8_t windowCol, windowRow, column, row;
    std::string sent;
  } cases[] = {
      {1, 1, 1, 1, Cup(1, 1)},
      {1, 1, 10, 5, Cup(5, 10)},
      {10, 2, 5, 3, Cup(4, 14)},
      {200, 1, 100, 1, Cup(1, 43)},  // 299 wraps to 43
      {1, 0, 1, 1, Cup(0, 1)},
  };
  for (const auto& c : cases) {
    TestHostInstall();
    DoorSession.WindowCol = c.windowCol;
    DoorSession.WindowRow = c.windowRow;
    DoorGotoXY(c.column, c.row);
    EXPECT_EQ(TestHost.screen, c.sent);
  }
}

TEST(DoorSetWindow, LimitsTheSizeAndGoesToTheCorner) {
  TestHostInstall();
  DoorSetWindow(1, 1, 100, 30);
  EXPECT_EQ(DoorSession.WindowWidth, 80);
  EXPECT_EQ(DoorSession.WindowHeight, 24);
  EXPECT_EQ(TestHost.screen, Cup(1, 1));

  TestHostInstall();
  DoorSetWindow(5, 3, 40, 10);
  EXPECT_EQ(DoorSession.WindowCol, 5);
  EXPECT_EQ(DoorSession.WindowRow, 3);
  EXPECT_EQ(DoorSession.WindowWidth, 40);
  EXPECT_EQ(DoorSession.WindowHeight, 10);
  EXPECT_EQ(TestHost.screen, Cup(3, 5));
}

TEST(ScreenLocalOnly, StatusLineOnlyClearsAndCursorIsPlainSaveRestore) {
  TestHostInstall();
  DoorSession.CallerName = "Ann Reader";
  DoorSession.CallerNameKnown = true;
  DoorWrite("\r\nabc", false);
  TestHost.screen.clear();
  DoorStatusLine();
  EXPECT_EQ(TestHost.screen, "\x1b[2J");

  TestHost.screen.clear();
  DoorWrite("xy", false);
  DoorSaveCursor();
  DoorRestoreCursor();
  EXPECT_EQ(TestHost.screen, "xy\x1b[s\x1b[u");
  EXPECT_EQ(DoorSession.SavedCursorCol, 1);  // not touched
  EXPECT_EQ(DoorSession.SavedCursorRow, 1);
}

// CallerNameKnown keeps its start value, so the name alone brings up no status text.
TEST(ScreenRemote, StatusLineNeedsAKnownName) {
  TestHostInstall();
  Remote();
  DoorSession.CallerName = "Sysop";
  DoorStatusLine();
  EXPECT_EQ(TestHost.screen, "\x1b[2J");
}

// The flag, not the text, decides whether the info is added, so known but empty info still leaves
// the comma and space. The longest case is 17 + 39 + 2 + 39 = 97 characters, cut to 79.
TEST(ScreenRemote, StatusLineOnTheBottomLocalLine) {
  struct {
    std::string name, info;
    bool infoKnown;
    std::string status;
  } cases[] = {
      {"Ann Reader", "", false, "Current Player : Ann Reader"},
      {"Ann Reader", "Springfield", true, "Current Player : Ann Reader, Springfield"},
      {"Ann Reader", "", true, "Current Player : Ann Reader, "},
      {std::string(39, 'N'), std::string(39, 'I'), true,
       ("Current Player : " + std::string(39, 'N') + ", " + std::string(39, 'I')).substr(0, 79)},
  };
  for (const auto& c : cases) {
    TestHostInstall();
    Remote();
    DoorSession.CallerName = c.name;
    DoorSession.CallerNameKnown = true;
    DoorSession.CallerInfo = c.info;
    DoorSession.CallerInfoKnown = c.infoKnown;
    DoorWrite("\r\n\r\nabc", false);  // the clear below homes the cursor anyway
    TestHost.screen.clear();
    DoorStatusLine();
    // The clear and the save/restore reach both ends; the move to line 25,
    // the status text and the move back are the local screen's own.
    EXPECT_EQ(TestHost.screen, "\x1b[2J\x1b[s" + Cup(25, 1) + c.status + "\x1b[u" + Cup(1, 1));
    std::uint8_t row, column;
    // BIOS positions count from 0, so 0, 0 is the corner that Cup(1, 1) names.
    BiosGetCursor(row, column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
  }
}

// The saved position is relative to the window: column 4 in a window at 10 is 4 - 10 + 1 = -5,
// held as 251. The restore adds back 10 + 251 - 1 = 260, which wraps to 4.
TEST(ScreenRemote, RestoreReturnsTheLocalCursorReadAtTheSave) {
  struct {
    std::uint8_t windowCol, windowRow;
    std::uint8_t savedCol, savedRow;
  } cases[] = {
      {1, 1, 4, 3},
      {10, 2, 251, 2},  // left of the window: 8-bit wrap, and back again
  };
  for (const auto& c : cases) {
    TestHostInstall();
    Remote();
    DoorSession.WindowCol = c.windowCol;
    DoorSession.WindowRow = c.windowRow;
    DoorWrite("\r\n\r\nabc", false);  // local cursor on screen row 3, column 4
    DoorSaveCursor();
    EXPECT_EQ(DoorSession.SavedCursorCol, c.savedCol);
    EXPECT_EQ(DoorSession.SavedCursorRow, c.savedRow);
    // Moves the cursor away, so the restore has to bring it back rather than find it in place.
    DoorWrite("\r\nmore text", false);
    TestHost.screen.clear();
    DoorRestoreCursor();
    EXPECT_EQ(TestHost.screen, "\x1b[u" + Cup(3, 4));
    // A second save overwrites the first; a restore does not clear it.
    DoorWrite("\r\n", false);
    DoorSaveCursor();
    DoorRestoreCursor();
    EXPECT_EQ(DoorSession.SavedCursorRow, static_cast<std::uint8_t>(c.savedRow + 1));
  }
}

// The row count follows from the window's top, not the height asked for: 25 - 2 = 23 rows, from
// screen row 24 up to 2.
TEST(StatusLine, WindowBelowTheTopErasesItsRowsBottomUp) {
  TestHostInstall();
  DoorSetWindow(1, 2, 80, 24);
  TestHost.screen.clear();
  DoorStatusLine();
  std::string expected;
  for (int r = 23; r >= 1; --r) expected += Cup(r + 1, 1) + "\x1b[K";
  EXPECT_EQ(TestHost.screen, expected);

  // Rows from 24 on are blanked with 77 spaces.
  TestHostInstall();
  DoorSetWindow(1, 0, 80, 24);
  TestHost.screen.clear();
  DoorStatusLine();
  // With the top at 0 there are 25 rows. Window rows 25 and 24 land on screen rows 24 and 23 and
  // get spaces; the other 23 get the erase sequence.
  expected = Cup(24, 1) + std::string(77, ' ') + Cup(23, 1) + std::string(77, ' ');
  for (int r = 23; r >= 1; --r) expected += Cup(r - 1, 1) + "\x1b[K";
  EXPECT_EQ(TestHost.screen, expected);
}

// Here 25 - top is 0, -1 and -175. Held in an unsigned byte, -1 would become 255 rows to erase.
TEST(StatusLine, WindowWithNoRowsErasesNothing) {
  for (std::uint8_t top : {25, 26, 200}) {
    TestHostInstall();
    DoorSetWindow(1, top, 80, 24);
    TestHost.screen.clear();
    DoorStatusLine();
    EXPECT_EQ(TestHost.screen, "") << +top;
  }
}

}  // namespace
