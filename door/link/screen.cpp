#include "door/link/screen.h"

#include "core/numbers.h"
#include "door/link/caller_output.h"
#include "door/startup/session.h"
#include "platform/bios.h"

namespace {

// Window position to screen position, 8-bit.
std::uint8_t ScreenColumn(std::uint8_t column) {
  return static_cast<std::uint8_t>(column + DoorSession.WindowCol - 1);
}
std::uint8_t ScreenRow(std::uint8_t row) {
  return static_cast<std::uint8_t>(row + DoorSession.WindowRow - 1);
}

// CUP, ECMA-48 8.3.21: ESC [ row ; column H.
Text255 PositionSequence(std::uint8_t column, std::uint8_t row) {
  Text255 sequence("\x1b[");
  sequence.Append(NumberToText(ScreenRow(row), 0).View());
  sequence.Append(';');
  sequence.Append(NumberToText(ScreenColumn(column), 0).View());
  sequence.Append('H');
  return sequence;
}

constexpr std::uint8_t kBottomRow = 24;  // the 25th screen line, 0-based
constexpr std::size_t kStatusWidth = 79;

}  // namespace

void DoorGotoXY(std::uint8_t column, std::uint8_t row) {
  DoorWrite(PositionSequence(column, row).View(), false);
}

void DoorSetWindow(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::uint8_t height) {
  DoorSession.WindowCol = column;
  DoorSession.WindowRow = row;
  DoorSession.WindowWidth = static_cast<std::uint8_t>(MinWord(80, width));
  DoorSession.WindowHeight = static_cast<std::uint8_t>(MinWord(24, height));
  DoorGotoXY(1, 1);
}

void DoorSaveCursor() {
  DoorWrite("\x1b[s", false);  // SCOSC
  if (DoorSession.RemoteActive) {
    DoorSession.SavedCursorCol = CursorColumn();
    DoorSession.SavedCursorRow = CursorRow();
  }
}

void DoorRestoreCursor() {
  DoorWrite("\x1b[u", false);  // SCORC
  if (DoorSession.RemoteActive) LocalGotoXY(DoorSession.SavedCursorCol, DoorSession.SavedCursorRow);
}

void DoorStatusLine() {
  if (DoorSession.WindowRow == 1) {
    DoorWrite("\x1b[2J", false);  // ED 2: erase the whole screen
    if (!DoorSession.CallerNameKnown || DoorSession.LocalOnly) return;
    DoorSaveCursor();
    LocalGotoBottomLine();
    Text255 status("Current Player : ");
    status.Append(DoorSession.CallerName.View());
    if (DoorSession.CallerInfoKnown) {
      status.Append(", ");
      status.Append(DoorSession.CallerInfo.View());
    }
    status.Truncate(kStatusWidth);
    ConsoleWrite(status.View());
    DoorRestoreCursor();
    return;
  }
  // A window below the top: its rows are erased from the bottom up. A
  // window whose top row lies more than one below its height has no rows to
  // erase (the 8-bit count would wrap to a bogus large one).
  int rows = DoorSession.WindowHeight - DoorSession.WindowRow + 1;
  if (rows <= 0) return;
  for (int r = rows; r >= 1; --r) {
    DoorGotoXY(1, static_cast<std::uint8_t>(r));
    if (r < 24) {
      DoorWrite("\x1b[K", false);  // EL 0: erase to the end of the line
    } else {
      DoorWrite("                                                                             ",
                false);  // 77 spaces
    }
  }
}

std::uint8_t CursorColumn() {
  std::uint8_t row, column;
  BiosGetCursor(row, column);
  return static_cast<std::uint8_t>(column + 2 - DoorSession.WindowCol);
}

std::uint8_t CursorRow() {
  std::uint8_t row, column;
  BiosGetCursor(row, column);
  return static_cast<std::uint8_t>(row + 2 - DoorSession.WindowRow);
}

void LocalGotoXY(std::uint8_t column, std::uint8_t row) {
  ConsoleWrite(PositionSequence(column, row).View());
}

void LocalGotoBottomLine() { BiosSetCursor(kBottomRow, 0); }
