// The word-wrapping line editor: the caller types lines straight into the
// program's slots, one slot a screen line, each echoed through DoorWrite.
//
// How it works
// - The program fills DoorEditor (its slots, where the line being typed
//   and the end of the entry are kept, the width and the number of lines,
//   its two messages, and where the keys come from) and calls
//   DoorEditLines once the entry screen is drawn.
// - A line ends when it reaches LineWidth characters: the partial word
//   after its last space is rubbed out there and typed again at the start
//   of the next line (a line with no space is broken where it stands), or
//   at Enter. Enter on an empty line ends the entry; Escape stops it at
//   once. Backspace works within the line being typed only.
// - On line LastLine the Caution message stands two lines below the cursor,
//   written again before every key; once that line is done the Full
//   message ends the entry by itself. A word that crosses the width of the
//   last line is dropped, not carried.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/text.h"

// What ReadKey gives for a key the editor is to pass over: a terminal's
// cursor or function key, a control key the program does not take as text.
inline constexpr int DoorEditorNoKey = -1;

struct DoorEditorRecord {
  Text255* Slots = nullptr;               // slots 1 to LastLine + 1 (slot 0 unused)
  std::int16_t* CurrentLine = nullptr;    // the slot typed into; the program sets it (1) first
  bool* EntryFinished = nullptr;          // set at a blank line and after the last line; the program clears it
  std::int16_t LineWidth = 70;            // characters a line reaches before it wraps (1 to 255)
  std::int16_t LastLine = 10;             // lines the entry may hold
  std::string_view Caution;               // under the last line while it is typed; empty: none
  std::string_view Full;                  // after the last line; empty: only the line end
  int (*ReadKey)() = nullptr;             // the next key: a byte (8, 13, 27 or text), or DoorEditorNoKey
};
extern DoorEditorRecord DoorEditor;

// The entry: returns at Escape (the slot keeps what was typed), at a blank
// line, or when the last line is done. Inactivity, carrier loss and the
// sysop's keys end the program inside the key reads.
void DoorEditLines();
