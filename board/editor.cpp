// The line editor: up to ten lines of at most 70 characters, typed straight
// into ThoughtLines with word wrap at column 70.
//
// Column always equals the length of slot CurrentLine. The key loop ends
// when a line reaches 70 characters or the entry is finished; the line break
// step then moves to the next slot, carrying the partial word after the
// line's last space. Backspace works within the current slot only; Escape
// leaves at once. A terminal's cursor, editing or function key, which a
// UTF-8 caller's line hands over whole, does nothing (the line holds a lone
// ESC back for its key gap, so Escape is never mistaken for one). On line
// 10 a caution stands two lines below the cursor, redrawn before every key;
// after line 10 the entry ends by itself.
#include "board/thought_board.h"
#include "door/link/caller_input.h"
#include "door/link/caller_output.h"
#include "door/link/screen.h"

namespace {

constexpr std::int16_t kLineWidth = 70;
constexpr std::int16_t kLastLine = 10;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEscape = 27;

std::int16_t Column = 0;   // characters in slot CurrentLine
std::uint8_t Key = 0;      // the last key read
Text255 WrapCarry;         // the partial word moving to the next line
std::int16_t WrapCount = 0;  // characters the current line break has moved

Text255& Line() { return ThoughtLines[CurrentLine]; }

// BS, space, BS: erases the character left of the cursor.
void EraseOnScreen() {
  DoorWrite("\b", false);
  DoorWrite(" ", false);
  DoorWrite("\b", false);
}

void ShowCaution() {
  DoorSaveCursor();
  DoorWrite("", true);
  DoorWrite("", true);
  DoorWrite("CAUTION! This Is Your Last Line.", true);
  DoorRestoreCursor();
}

void NextLine(const Text255& start) {
  ++CurrentLine;
  Line() = start;
  Column = static_cast<std::int16_t>(Line().Length());
}

// Runs when the key loop ends: after the 70th character of a line, and after
// Enter on an empty line (Column 0, nothing to move).
void BreakLine() {
  if (Column >= 1 && Line()[Column - 1] == ' ') {
    // The 70th character was a space: the line keeps it, nothing moves.
    WrapCarry.Clear();
    ++CurrentLine;
    DoorWrite("", true);
    Column = 0;
    Line().Clear();
    return;
  }
  if (Column >= 1 && Line().View().find(' ') == std::string_view::npos) {
    // A line of 70 characters with no space is broken where it stands;
    // carrying the whole of it would leave this slot empty (the end of the
    // thought) and start the next line at 70.
    WrapCarry.Clear();
    DoorWrite("", true);
    NextLine(WrapCarry);
    return;
  }
  WrapCount = 0;
  WrapCarry.Clear();
  while (Column >= 1 && Line()[Column - 1] != ' ') {
    WrapCarry.Prepend(Line()[Column - 1]);
    ++WrapCount;
    --Column;
    EraseOnScreen();
  }
  Line().Erase(static_cast<std::size_t>(Column), static_cast<std::size_t>(WrapCount));
  WrapCount = 0;
  Column = 0;
  DoorWrite("", true);
  // A word crossing column 70 on the last line is dropped, not carried.
  if (CurrentLine >= kLastLine) WrapCarry.Clear();
  DoorWrite(WrapCarry.View(), false);
  NextLine(WrapCarry);
  WrapCarry.Clear();
}

}  // namespace

void EditThought() {
  Line().Clear();
  Column = 0;
  WrapCarry.Clear();
  while (!EntryFinished) {
    do {
      if (CurrentLine == kLastLine) ShowCaution();
      if (CurrentLine == kLastLine + 1) {
        DoorWrite("", true);
        DoorWrite("Thats It! 10 Lines Max!            ", true);
        EntryFinished = true;
        return;
      }
      Key = DoorReadKey();
      switch (Key) {
        case kBackspace:
          EraseOnScreen();
          if (!Line().Empty()) Line().Truncate(Line().Length() - 1);
          Column = static_cast<std::int16_t>(Line().Length());
          break;
        case kEnter:
          DoorWrite("", true);
          if (Line().Empty()) {
            EntryFinished = true;
          } else {
            ++CurrentLine;
          }
          Column = 0;
          Line().Clear();
          break;
        case kEscape:
          if (DoorTakeKeySequence()) break;
          return;
        default: {
          char c = static_cast<char>(Key);
          Line().Append(c);
          DoorWrite(std::string_view(&c, 1), false);
          ++Column;
          break;
        }
      }
    } while (Column != kLineWidth && !EntryFinished);
    BreakLine();
  }
}
