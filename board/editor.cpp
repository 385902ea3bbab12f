// The line editor: up to ten lines of at most 70 characters, typed straight
// into ThoughtLines with word wrap at column 70, by the door library's
// editor (door/link/line_editor.h).
//
// A terminal's cursor, editing or function key, which a UTF-8 caller's
// line hands over whole, does nothing (the line holds a lone ESC back for
// its key gap, so Escape is never mistaken for one). Every other key goes
// to the editor as it is: control characters, DEL and NUL are text.
#include "board/thought_board.h"
#include "door/link/caller_input.h"
#include "door/link/line_editor.h"

namespace {

constexpr std::uint8_t kEscape = 27;

int ThoughtKey() {
  std::uint8_t key = DoorReadKey();
  if (key == kEscape && DoorTakeKeySequence()) return DoorEditorNoKey;
  return key;
}

}  // namespace

void EditThought() {
  DoorEditor = DoorEditorRecord{};
  DoorEditor.Slots = ThoughtLines;
  DoorEditor.CurrentLine = &CurrentLine;
  DoorEditor.EntryFinished = &EntryFinished;
  DoorEditor.LineWidth = 70;
  DoorEditor.LastLine = 10;
  DoorEditor.Caution = "CAUTION! This Is Your Last Line.";
  DoorEditor.Full = "Thats It! 10 Lines Max!            ";
  DoorEditor.ReadKey = ThoughtKey;
  DoorEditLines();
}
