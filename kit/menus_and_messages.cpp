// A hot-key menu's wait, and messages of several lines typed in the
// library's word-wrapping editor (door/link/line_editor.h), on the kit's
// key reads.
#include <algorithm>
#include <string>
#include <vector>

#include "core/text.h"
#include "door/link/line_editor.h"
#include "kit/input_internal.h"
#include "kit/kit_internal.h"
#include "platform/pc.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kDelete = 127;
constexpr int kMaxRows = 100;

// The message being typed: its slots (1 to rows + 1, as the editor counts
// them), the slot typed into, and the line the kit shows again when one of
// its messages breaks into the typing.
struct MessageRecord {
  std::vector<Text255> slots;
  std::int16_t currentLine = 1;
  bool finished = false;
  std::string shown;
  bool underWay = false;  // EditMessage is running (a sysop key's hook may call it again)
};
MessageRecord Message;

const LineOptions kShownAsTyped{};

// The editor's keys from the kit's reads: Backspace and DEL rub out, Enter
// and Escape are themselves, other control characters and the Key values
// are passed over. A door that is ending gets no keys: Escape stops the
// editor at once.
int MessageKey() {
  if (PcExitCode() >= 0) return kEscape;
  Message.shown = std::string(Message.slots[Message.currentLine].View());
  KitInput.line = &Message.shown;
  KitInput.lineOptions = &kShownAsTyped;
  int key = ReadKey();
  if (PcExitCode() >= 0) return kEscape;
  if (key == kDelete) return kBackspace;
  if (key == kBackspace || key == kEnter || key == kEscape) return key;
  if (key < 32 || key > 255) return DoorEditorNoKey;
  return key;
}

}  // namespace

void KitMessageReset() { Message = MessageRecord{}; }

char Choose(std::string_view keys) {
  KitNeedStart("Choose");
  if (keys.empty()) return 0;
  while (PcExitCode() < 0) {
    int key = ReadKey();
    if (key <= 0 || key > 255) continue;
    char typed = UpperCase(static_cast<char>(key));
    for (char c : keys) {
      if (UpperCase(c) == typed) return c;
    }
  }
  return 0;
}

std::vector<std::string> EditMessage(const EditorOptions& options) {
  KitNeedStart("EditMessage");
  // The editor's slots and place are one program-wide set: a message typed
  // inside another would take them from under it.
  if (Message.underWay) return {};
  int rows = std::clamp(options.rows, 1, kMaxRows);
  int width = std::clamp(options.width, 1, static_cast<int>(Text255::kCapacity));
  Message.slots.assign(static_cast<std::size_t>(rows) + 2, Text255());
  Message.currentLine = 1;
  Message.finished = false;
  // A message read inside a line (a sysop key's work) stands for it while
  // it runs.
  std::string* outerLine = KitInput.line;
  const LineOptions* outerOptions = KitInput.lineOptions;

  DoorEditor = DoorEditorRecord{};
  DoorEditor.Slots = Message.slots.data();
  DoorEditor.CurrentLine = &Message.currentLine;
  DoorEditor.EntryFinished = &Message.finished;
  DoorEditor.LineWidth = static_cast<std::int16_t>(width);
  DoorEditor.LastLine = static_cast<std::int16_t>(rows);
  // The caution is drawn between a saved cursor and its return: ANSI.
  DoorEditor.Caution = TheCaller().ansi ? options.caution : std::string_view();
  DoorEditor.Full = options.full;
  DoorEditor.ReadKey = MessageKey;
  Message.underWay = true;
  if (PcExitCode() < 0) DoorEditLines();
  Message.underWay = false;

  KitInput.line = outerLine;
  KitInput.lineOptions = outerOptions;
  std::vector<std::string> lines;
  for (int n = 1; n <= rows; ++n) {
    const Text255& slot = Message.slots[static_cast<std::size_t>(n)];
    if (slot.Empty()) break;
    lines.emplace_back(slot.View());
  }
  return lines;
}

}  // namespace quillbox
