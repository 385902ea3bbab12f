// The sysop's status line: the local screen's bottom line, kept out of the
// scrolling, with the caller's name, the node and the time left. The
// caller sees none of it.
#include <string>

#include "kit/kit_internal.h"
#include "platform/bios.h"
#include "platform/pc.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

constexpr std::uint8_t kStatusRow = 24;  // the 25th screen line, 0-based
constexpr std::size_t kStatusWidth = 79;  // one short of the edge: no wrap

struct StatusLineRecord {
  bool on = false;
  bool exitHooked = false;
  std::string shown;  // the text drawn last
};
StatusLineRecord StatusLine;

std::string StatusText() {
  const Caller& caller = TheCaller();
  std::string text = " " + caller.name;
  if (caller.node > 0) text += "   Node " + std::to_string(caller.node);
  int minutes = MinutesLeft();
  text += minutes >= 0 ? "   Time left " + std::to_string(minutes) + " min" : "   No time limit";
  text.resize(kStatusWidth, ' ');
  return text;
}

// Drawn on the local screen alone (in reverse video, or plain to blank it),
// with the cursor and the colours put back as they were.
void Draw(const std::string& text, bool reverse) {
  std::uint8_t row, column;
  BiosGetCursor(row, column);
  BiosSetCursor(kStatusRow, 0);
  ConsoleWrite(reverse ? "\x1b[0;7m" : "\x1b[0m");  // SGR 7: reverse video
  ConsoleWrite(text);
  ConsoleWrite("\x1b[0m");
  ConsoleWrite(KitColorSequence());
  BiosSetCursor(row, column);
  StatusLine.shown = text;
}

// Every way out gives the sysop's terminal its whole screen back.
void StatusLineExit() { KeepStatusLine(false); }

}  // namespace

void KeepStatusLine(bool on) {
  KitNeedStart("KeepStatusLine");
  if (on == StatusLine.on) return;
  StatusLine.on = on;
  if (on) {
    if (!StatusLine.exitHooked) PcAtExit(StatusLineExit);
    StatusLine.exitHooked = true;
    BiosSetScrollRows(kStatusRow - 1);
    Draw(StatusText(), true);
    return;
  }
  BiosSetScrollRows(kStatusRow);
  Draw(std::string(kStatusWidth, ' '), false);
  StatusLine.shown.clear();
}

void KitStatusLineRefresh(bool always) {
  if (!StatusLine.on) return;
  std::string text = StatusText();
  if (always || text != StatusLine.shown) Draw(text, true);
}

void KitWaiting() { KitStatusLineRefresh(false); }

}  // namespace quillbox
