// The sysop's status line: the local screen's bottom line, kept out of the
// scrolling, with the caller's name, the node and the time left. The
// caller sees none of it.
#include <string>

#include "core/console_parse.h"
#include "door/link/serial.h"
#include "door/startup/session.h"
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
  std::string shown;     // the text drawn last
  ConsoleParser parser;  // where the sysop's copy of the door's text stands
  std::string sequence;  // the bytes of the sequence it is in, held until it ends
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
  // The cursor goes back into the scrolling rows, wherever it stood.
  BiosSetCursor(row < kStatusRow ? row : kStatusRow - 1, column);
  StatusLine.shown = text;
}

// One byte of the sysop's copy, given the parser's verdict: a cursor
// placement below the scrolling rows (CUP or HVP, ESC [ 25 ; 1 H, which
// no scroll region stops) is placed on their last row instead. True when
// the byte ended a clear of the screen, which takes the status line with
// it.
bool GuardByte(std::uint8_t byte, std::string& local) {
  bool inSequence = StatusLine.parser.State != ConsoleParseGround;
  ConsoleEvent e = ConsoleParse(StatusLine.parser, byte);
  if (StatusLine.parser.State != ConsoleParseGround) {
    StatusLine.sequence += static_cast<char>(byte);
    return false;
  }
  if (!inSequence) {
    local += static_cast<char>(byte);
    return false;
  }
  StatusLine.sequence += static_cast<char>(byte);
  bool cleared = false;
  if (e.Kind == ConsoleSequence && (e.Byte == 'H' || e.Byte == 'f') &&
      ConsoleParamOr(StatusLine.parser, 0, 1) > kStatusRow) {
    StatusLine.sequence = "\x1b[" + std::to_string(kStatusRow) + ";" +
                          std::to_string(ConsoleParamOr(StatusLine.parser, 1, 1)) + "H";
  } else if (e.Kind == ConsoleSequence && e.Byte == 'J') {
    cleared = true;
  }
  local += StatusLine.sequence;
  StatusLine.sequence.clear();
  return cleared;
}

// Every way out gives the sysop's terminal its whole screen back.
void StatusLineExit() { KeepStatusLine(false); }

}  // namespace

bool KitStatusLineGuards() {
  return StatusLine.on && (DoorSession.LocalOnly || DoorSession.RemoteActive);
}

void KitSendAroundStatusLine(std::string_view text) {
  if (!DoorSession.LocalOnly) {
    for (char c : text) SerialSend(static_cast<std::uint8_t>(c));
  }
  KitSysopAroundStatusLine(text);
}

void KitSysopAroundStatusLine(std::string_view text) {
  std::string local;
  bool cleared = false;
  for (char c : text) {
    if (c == 7 && DoorSession.StripLocalBell) continue;
    if (GuardByte(static_cast<std::uint8_t>(c), local)) cleared = true;
  }
  ConsoleWrite(local);
  // No cursor move the scroll region does not stop (a cursor down, which
  // the screen's own model takes to its last row) leaves the cursor there.
  std::uint8_t row, column;
  BiosGetCursor(row, column);
  if (row >= kStatusRow) BiosSetCursor(kStatusRow - 1, column);
  if (cleared) Draw(StatusText(), true);
}

void KeepStatusLine(bool on) {
  KitNeedStart("KeepStatusLine");
  if (on == StatusLine.on) return;
  StatusLine.on = on;
  // A sequence the door began and never ended reaches the screen as it is.
  ConsoleWrite(StatusLine.sequence);
  StatusLine.sequence.clear();
  ConsoleParserReset(StatusLine.parser);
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
