#include "door/link/caller_input.h"

#include "door/common/ticks.h"
#include "door/link/caller_output.h"
#include "door/link/carrier.h"
#include "door/link/local_keys.h"
#include "door/link/serial.h"
#include "door/link/sysop_keys.h"
#include "door/link/timeout_exit.h"
#include "door/startup/session.h"
#include "platform/idle.h"
#include "platform/ports.h"

bool LastKeyFromCaller = false;
void (*DoorWaitHook)() = nullptr;

namespace {

std::uint8_t lastCallerKey = 0;  // the key DoorReadKey gave last, when it was the caller's

std::uint8_t ReadLocalKeyChecked() {
  LastKeyFromCaller = false;
  std::uint8_t key = LocalReadKey();
  if (LastKeyExtended) SysopKey(key);
  return key;
}

// Ticks between two passes of a program's wait hook: about a second.
constexpr std::uint32_t kHookPassTicks = 18;

// Waits for a character, a local key, more than `seconds` since stamp, or
// carrier loss, tested in that order on each pass.
// Nothing but input, the carrier or the clock ends the wait, so the PC may
// sleep until SecondsElapsed turns true: the first tick count with
// ticks * 10 / 182 > seconds. Input and a hang-up wake it before (a modem's
// carrier is looked at once a second: PcIdleUntil). A program's hook keeps
// rules of its own (a time allowance, the minutes a status line shows), so
// with one set the wait passes at least once a second, as the hook expects.
void WaitForInput(std::uint32_t stamp, std::uint16_t seconds) {
  std::uint32_t due = stamp + (static_cast<std::uint32_t>(seconds + 1) * 182 + 9) / 10;
  for (;;) {
    if (DoorWaitHook != nullptr) DoorWaitHook();
    if (SerialCharReady()) return;
    if (LocalKeyPressed()) return;
    if (SecondsElapsed(stamp, seconds)) return;
    if (!DoorCarrierPresent()) return;
    PcIdleUntil(DoorWaitHook != nullptr ? WakeWithin(due, kHookPassTicks) : due);
  }
}

}  // namespace

std::uint8_t DoorReadKey() {
  if (DoorSession.LocalOnly) return ReadLocalKeyChecked();
  for (;;) {
    std::uint32_t stamp;
    TickStamp(stamp);
    WaitForInput(stamp, 60);
    if (!LocalKeyPressed() && !SerialCharReady() && DoorCarrierPresent() &&
        SecondsElapsed(stamp, 60)) {
      DoorWrite("\a", false);
      WaitForInput(stamp, 120);
    }
    if (!DoorCarrierPresent()) DoorTimeoutExit(false);
    if (!LocalKeyPressed() && !SerialCharReady() && SecondsElapsed(stamp, 120)) {
      DoorTimeoutExit(true);
    }
    if (SerialCharReady()) {
      LastKeyFromCaller = true;
      lastCallerKey = SerialReadChar();
      return lastCallerKey;
    }
    if (LocalKeyPressed()) return ReadLocalKeyChecked();
    // The carrier came back after a wait that ended on its loss, and nothing
    // waits: wait again from a fresh stamp.
  }
}

bool DoorTakeKeySequence() {
  constexpr std::uint8_t kEscape = 27;
  if (DoorSession.LocalOnly || !LastKeyFromCaller || lastCallerKey != kEscape) return false;
  if (PortLineTerminal(DoorSession.PortBase).Kind != TerminalUtf8) return false;
  EscapeSequence sequence;
  EscapeSequenceBegin(sequence);
  std::uint8_t next;
  if (!SerialPeekChar(next) || EscapeSequenceTake(sequence, next) == EscapeNotPart) return false;
  SerialReadChar();
  // The rest came in the same burst: it is in the ring already.
  while (SerialPeekChar(next)) {
    EscapeStep step = EscapeSequenceTake(sequence, next);
    if (step == EscapeNotPart) break;
    SerialReadChar();
    if (step == EscapeEnd) break;
  }
  lastCallerKey = 0;  // taken: no second sequence hangs on this ESC
  return true;
}

void DoorInputReset() {
  LastKeyFromCaller = false;
  lastCallerKey = 0;
  DoorWaitHook = nullptr;
}

void DoorFlushInput() {
  while (LocalKeyPressed()) LocalReadKey();
  if (!DoorSession.LocalOnly) SerialFlush();
}
