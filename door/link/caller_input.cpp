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

bool LastKeyFromCaller = false;
void (*DoorWaitHook)() = nullptr;

namespace {

std::uint8_t ReadLocalKeyChecked() {
  LastKeyFromCaller = false;
  std::uint8_t key = LocalReadKey();
  if (LastKeyExtended) SysopKey(key);
  return key;
}

// Waits for a character, a local key, more than `seconds` since stamp, or
// carrier loss, tested in that order on each pass.
// Nothing but input, the carrier or the clock ends the wait, so the PC may
// sleep until SecondsElapsed turns true: the first tick count with
// ticks * 10 / 182 > seconds.
void WaitForInput(std::uint32_t stamp, std::uint16_t seconds) {
  std::uint32_t due = stamp + (static_cast<std::uint32_t>(seconds + 1) * 182 + 9) / 10;
  for (;;) {
    if (DoorWaitHook != nullptr) DoorWaitHook();
    if (SerialCharReady()) return;
    if (LocalKeyPressed()) return;
    if (SecondsElapsed(stamp, seconds)) return;
    if (!DoorCarrierPresent()) return;
    PcIdleUntil(due);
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
      return SerialReadChar();
    }
    if (LocalKeyPressed()) return ReadLocalKeyChecked();
    // The carrier came back after a wait that ended on its loss, and nothing
    // waits: wait again from a fresh stamp.
  }
}

void DoorInputReset() {
  LastKeyFromCaller = false;
  DoorWaitHook = nullptr;
}

void DoorFlushInput() {
  while (LocalKeyPressed()) LocalReadKey();
  if (!DoorSession.LocalOnly) SerialFlush();
}
