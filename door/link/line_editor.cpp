// The line editor, on the program's slots (line_editor.h).
//
// Column always equals the length of the current slot. The key loop ends
// when a line reaches the width or the entry is finished; the line break
// step then moves to the next slot, carrying the partial word after the
// line's last space.
#include "door/link/line_editor.h"

#include "door/link/caller_output.h"
#include "door/link/screen.h"

DoorEditorRecord DoorEditor;

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kEscape = 27;

std::int16_t Column = 0;  // characters in the current slot
Text255 WrapCarry;        // the partial word moving to the next line

std::int16_t& CurrentLine() { return *DoorEditor.CurrentLine; }
Text255& Line() { return DoorEditor.Slots[CurrentLine()]; }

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
  DoorWrite(DoorEditor.Caution, true);
  DoorRestoreCursor();
}

void NextLine(const Text255& start) {
  ++CurrentLine();
  Line() = start;
  Column = static_cast<std::int16_t>(Line().Length());
}

// Runs when the key loop ends: after the line's last character, and after
// Enter on an empty line (Column 0, nothing to move).
void BreakLine() {
  if (Column >= 1 && Line()[Column - 1] == ' ') {
    // The last character was a space: the line keeps it, nothing moves.
    WrapCarry.Clear();
    ++CurrentLine();
    DoorWrite("", true);
    Column = 0;
    Line().Clear();
    return;
  }
  if (Column >= 1 && Line().View().find(' ') == std::string_view::npos) {
    // A full line with no space is broken where it stands; carrying the
    // whole of it would leave this slot empty (the end of the entry) and
    // start the next line full.
    WrapCarry.Clear();
    DoorWrite("", true);
    NextLine(WrapCarry);
    return;
  }
  WrapCarry.Clear();
  while (Column >= 1 && Line()[Column - 1] != ' ') {
    WrapCarry.Prepend(Line()[Column - 1]);
    --Column;
    EraseOnScreen();
  }
  Line().Truncate(static_cast<std::size_t>(Column));
  Column = 0;
  DoorWrite("", true);
  // A word crossing the width of the last line is dropped, not carried.
  if (CurrentLine() >= DoorEditor.LastLine) WrapCarry.Clear();
  DoorWrite(WrapCarry.View(), false);
  NextLine(WrapCarry);
  WrapCarry.Clear();
}

}  // namespace

void DoorEditLines() {
  const std::int16_t width = DoorEditor.LineWidth;
  const std::int16_t lastLine = DoorEditor.LastLine;
  Line().Clear();
  Column = 0;
  WrapCarry.Clear();
  while (!*DoorEditor.EntryFinished) {
    do {
      if (CurrentLine() == lastLine && !DoorEditor.Caution.empty()) ShowCaution();
      if (CurrentLine() == lastLine + 1) {
        DoorWrite("", true);
        DoorWrite(DoorEditor.Full, true);
        *DoorEditor.EntryFinished = true;
        return;
      }
      int key = DoorEditor.ReadKey();
      switch (key) {
        case DoorEditorNoKey:
          break;
        case kBackspace:
          EraseOnScreen();
          if (!Line().Empty()) Line().Truncate(Line().Length() - 1);
          Column = static_cast<std::int16_t>(Line().Length());
          break;
        case kEnter:
          DoorWrite("", true);
          if (Line().Empty()) {
            *DoorEditor.EntryFinished = true;
          } else {
            ++CurrentLine();
          }
          Column = 0;
          Line().Clear();
          break;
        case kEscape:
          return;
        default: {
          char c = static_cast<char>(key);
          Line().Append(c);
          DoorWrite(std::string_view(&c, 1), false);
          ++Column;
          break;
        }
      }
    } while (Column < width && !*DoorEditor.EntryFinished);
    BreakLine();
  }
}
