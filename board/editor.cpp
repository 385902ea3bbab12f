// The line editor (interim: one line per Enter, a blank line ends).
#include "board/thought_board.h"
#include "door/link/caller_io.h"

void EditThought() {
  ThoughtLines[CurrentLine].Clear();
  while (!EntryFinished) {
    std::uint8_t key = DoorReadKey();
    if (key == 27) return;
    if (key == 13) {
      DoorWrite("", true);
      if (ThoughtLines[CurrentLine].Empty() || CurrentLine >= 10) {
        EntryFinished = true;
      } else {
        ++CurrentLine;
        ThoughtLines[CurrentLine].Clear();
      }
      continue;
    }
    if (ThoughtLines[CurrentLine].Length() < 70) {
      ThoughtLines[CurrentLine].Append(static_cast<char>(key));
      DoorWrite(std::string_view(reinterpret_cast<const char*>(&key), 1), false);
    }
  }
}
