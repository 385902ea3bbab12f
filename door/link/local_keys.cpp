#include "door/link/local_keys.h"

#include "door/link/caller_input.h"
#include "door/link/link_port.h"
#include "platform/bios.h"
#include "platform/idle.h"
#include "platform/pc.h"

bool LastKeyExtended = false;

namespace {

// The longest one sleep of a local key wait asks for: an hour.
constexpr std::uint32_t kLongestKeyWaitTicks = 65520;

}  // namespace

void LocalKeysReset() { LastKeyExtended = false; }

bool LocalKeyPressed() { return BiosKeyBufferNotEmpty(); }

std::uint8_t LocalReadKey() {
  LastKeyExtended = false;
  std::uint16_t key = 0;
  // Interrupt 16h AH=01h until a key waits, then AH=00h. A keyboard that has
  // ended can never give one; the door cannot wait for ever on it.
  while (!BiosKeyPeek(key)) {
    if (BiosKeyboardEnded()) {
      DoorClosePort();
      PcFatal("the local keyboard has closed; no key can come");
    }
    // Only a key ends this wait, and a key wakes the PC; a program's hook
    // passes at every tick, as it expects.
    if (DoorWaitHook != nullptr) {
      DoorWaitHook();
      PcIdle();
    } else {
      PcIdleUntil(BiosTickCount() + kLongestKeyWaitTicks);
    }
  }
  BiosKeyRead(key);
  std::uint8_t character = static_cast<std::uint8_t>(key & 0xFF);
  if (character != 0) return character;
  LastKeyExtended = true;
  return static_cast<std::uint8_t>(key >> 8);
}
