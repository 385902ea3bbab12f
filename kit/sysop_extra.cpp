// The sysop's extra keys at the local keyboard, each off until the door
// asks for it: F1 chats with the caller, F3 and F4 give and take five
// minutes, and the other function keys go to the door's hook. F9 and F10
// stay the library's.
#include <cstdint>
#include <string_view>

#include "door/link/carrier.h"
#include "door/link/local_keys.h"
#include "door/link/serial.h"
#include "door/link/sysop_keys.h"
#include "door/link/timeout_exit.h"
#include "door/startup/session.h"
#include "kit/input_internal.h"
#include "kit/kit_internal.h"
#include "platform/bios.h"
#include "platform/idle.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr int kTimeKeyMinutes = 5;

// F1-F10 (3Bh-44h) and F11, F12 (85h, 86h), plain and with Shift, Ctrl or
// Alt (54h-71h, 87h-8Ch).
bool IsFunctionKey(int key) {
  int scan = key >> 8;
  return (scan >= 0x3B && scan <= 0x44) || (scan >= 0x54 && scan <= 0x71) || (scan >= 0x85 && scan <= 0x8C);
}

// One key of the chat, from either side, shown at both ends.
void ChatEcho(std::uint8_t key) {
  if (key == '\r') {
    KitSend("\r\n");
  } else if (key == 8 || key == 127) {
    KitSend("\b \b");
  } else if (key >= 32) {
    char c = static_cast<char>(key);
    KitSend(std::string_view(&c, 1));
  }
}

// The sysop and the caller type to each other until the sysop's Esc. The
// caller's cursor and function keys are decoded and left out; the sysop's
// F9 and F10 still end the door, the other extended keys do nothing. No
// inactivity time-out runs while they chat (the key wait that follows
// counts afresh), but a caller who hangs up ends the door as ever.
void Chat() {
  KitInput.chatting = true;
  KitMessageLine("The SysOp wants to chat with you.");
  for (;;) {
    while (!DoorSession.LocalOnly && SerialCharReady()) KitDecodeCallerByte(SerialReadChar());
    std::uint16_t word;
    if (KitDecodedKey(word)) {
      ChatEcho(static_cast<std::uint8_t>(word & 0xFF));
      continue;
    }
    if (LocalKeyPressed()) {
      std::uint8_t key = LocalReadKey();
      if (LastKeyExtended) {
        if (key == ScanF9 || key == ScanF10) SysopKey(key);
        LastKeyExtended = false;
        continue;
      }
      if (key == kEsc) break;
      ChatEcho(key);
      continue;
    }
    if (!DoorCarrierPresent()) DoorTimeoutExit(false);
    // The rest of a caller's sequence is a few ticks away at most.
    if (KitDecoderWaiting()) {
      PcIdle();
    } else {
      PcIdleUntil(BiosTickCount() + 18);
    }
  }
  KitDecoderDrain();
  KitMessageLine("The chat has ended.");
  KitInput.chatting = false;
  if (KitInput.chatEndedHook != nullptr) KitInput.chatEndedHook();
  KitRedrawLine();
}

}  // namespace

void EnableSysopKeys(bool chat, bool timeKeys) {
  KitNeedStart("EnableSysopKeys");
  KitInput.chatKey = chat;
  KitInput.timeKeys = timeKeys;
  KitInstallInputHooks();
}

void OnSysopKey(bool (*hook)(int key)) {
  KitNeedStart("OnSysopKey");
  KitInput.sysopHook = hook;
  KitInstallInputHooks();
}

void OnChatEnded(void (*hook)()) {
  KitNeedStart("OnChatEnded");
  KitInput.chatEndedHook = hook;
}

bool KitSysopKeyTaken(int key) {
  if (KitInput.chatKey && key == KeyF1) {
    Chat();
    return true;
  }
  if (KitInput.timeKeys && (key == KeyF3 || key == KeyF4)) {
    AddMinutes(key == KeyF3 ? kTimeKeyMinutes : -kTimeKeyMinutes);
    return true;
  }
  if (KitInput.sysopHook != nullptr && IsFunctionKey(key)) return KitInput.sysopHook(key);
  return false;
}

}  // namespace quillbox
