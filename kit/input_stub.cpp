// STUB, kit-edge only: stand-ins for the kit's input, time and sysop-key
// calls, which the kit-input branch implements. They exist so that the
// examples and the end-to-end tests of this branch build and run; they do
// the least that those need. DELETE THIS FILE when kit-input is merged
// (its definitions and these would clash at link time).
#include "door/link/caller_input.h"
#include "door/link/carrier.h"
#include "door/link/end_cause.h"
#include "door/link/link_port.h"
#include "door/link/local_keys.h"
#include "door/link/serial.h"
#include "door/startup/session.h"
#include "kit/kit_internal.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

bool enforcing = false;
int addedMinutes = 0;

// Whole minutes since the allowance was set, by the time of day.
int MinutesSinceStart() {
  DosTime now = DosGetTime();
  const DoorTimeOfDay& start = DoorSession.StartTime;
  long nowHundredths = ((now.hour * 60L + now.minute) * 60 + now.second) * 100 + now.hundredths;
  long startHundredths = ((start.hour * 60L + start.minute) * 60 + start.second) * 100 + start.hundredths;
  long elapsed = nowHundredths - startHundredths;
  if (elapsed < 0) elapsed += 24L * 60 * 60 * 100;
  return static_cast<int>(elapsed / 6000);
}

}  // namespace

std::uint8_t ReadByte() {
  if (enforcing && MinutesLeft() == 0) {
    KitEnding.set = true;
    KitEnding.reason = EndReason::TimeUsedUp;
    DoorEnding = DoorEndTimeUsedUp;
    DoorClosePort();
    PcExit(0);
  }
  std::uint8_t key = DoorReadKey();
  KitKeyTaken();
  return key;
}

int ReadKey() { return ReadByte(); }

bool KeyWaiting() { return LocalKeyPressed() || (!DoorSession.LocalOnly && SerialCharReady()); }

void FlushKeys() { DoorFlushInput(); }

std::string ReadLine(const LineOptions& options) {
  std::string line;
  for (;;) {
    std::uint8_t key = ReadByte();
    if (key == 13) {
      KitSend("\r\n");
      return line;
    }
    if (key == 8 || key == 127) {
      if (!line.empty()) {
        line.pop_back();
        KitSend("\b \b");
      }
      continue;
    }
    if (key < 32 || line.size() >= options.maxLength) continue;
    char c = static_cast<char>(key);
    if (options.upperCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    line += c;
    KitSend(std::string(1, options.echo ? c : options.mask));
  }
}

TerminalInfo ProbeTerminal(int) { return TerminalInfo{}; }

int MinutesLeft() {
  if (!DoorSession.TimeLimitActive) return -1;
  int left = DoorSession.MinutesLeft + addedMinutes - MinutesSinceStart();
  return left < 0 ? 0 : left;
}

void EnforceTimeLimit(bool on) { enforcing = on; }

void AddMinutes(int minutes) { addedMinutes += minutes; }

void EnableSysopKeys(bool, bool) {}

void OnSysopKey(bool (*)(int)) {}

}  // namespace quillbox
