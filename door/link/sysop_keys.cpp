#include "door/link/sysop_keys.h"

#include "door/link/caller_output.h"
#include "door/link/end_cause.h"
#include "door/link/link_port.h"
#include "door/link/local_keys.h"
#include "door/link/screen.h"
#include "door/link/serial.h"
#include "door/startup/session.h"
#include "platform/bios.h"
#include "platform/pc.h"

void (*DoorSysopKeyHook)(std::uint8_t scan) = nullptr;
bool DoorCallerPlain = false;

namespace {

// F9: a burst of line noise and a bell, then the line is dropped and stays
// dropped for the BBS. Noise characters are never control characters.
[[noreturn]] void LineNoiseAndHangUp() {
  DoorEnding = DoorEndSysopDrop;
  int count = PcRandom(15) + 8;
  for (int i = 0; i < count; ++i) {
    char noise = static_cast<char>(PcRandom(222) + 33);
    DoorWrite(std::string_view(&noise, 1), false);
  }
  DoorWrite("\a", false);
  SerialHangUp();
  DoorClosePort();
  PcExit(0);
}

// F10: the whole screen becomes the window, it is cleared at both ends, and
// the caller is told (a caller without ANSI on a line of its own, nothing
// cleared); the line stays up for the BBS.
[[noreturn]] void TerminationNotice() {
  DoorEnding = DoorEndSysopReturn;
  if (DoorCallerPlain) {
    DoorWrite("", true);
  } else {
    DoorSetWindow(1, 1, 80, DoorSession.PageLength);
    DoorStatusLine();
  }
  DoorWrite("The SysOp has terminated this program.", true);
  DoorWrite("Please standby as control returns to the BBS.", false);
  DoorClosePort();
  PcExit(0);
}

}  // namespace

void SysopKey(std::uint8_t& key) {
  if (key == ScanF9) LineNoiseAndHangUp();
  if (key == ScanF10) TerminationNotice();
  if (DoorSysopKeyHook != nullptr) DoorSysopKeyHook(key);
  key = 0;
  LastKeyExtended = false;
}

void SysopKeysDuringWork() {
  std::uint16_t key;
  for (std::uint8_t i = 0; BiosKeyWaiting(i, key); ++i) {
    std::uint8_t scan = static_cast<std::uint8_t>(key >> 8);
    if ((key & 0xFF) == 0 && (scan == ScanF9 || scan == ScanF10)) SysopKey(scan);
  }
}

void SysopKeysReset() {
  DoorSysopKeyHook = nullptr;
  DoorCallerPlain = false;
}
