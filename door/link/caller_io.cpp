#include "door/link/caller_io.h"

#include "door/link/serial.h"
#include "door/link/sysop_keys.h"
#include "door/startup/session.h"
#include "platform/pc.h"

bool LastKeyExtended = false;

void DoorWrite(std::string_view text, bool endLine) {
  Text255 copy(text);
  if (!DoorSession.LocalOnly) {
    for (char c : copy.View()) SerialSend(static_cast<std::uint8_t>(c));
    if (endLine) {
      SerialSend(13);
      SerialSend(10);
    }
  }
  if (DoorSession.LocalOnly || DoorSession.RemoteActive) {
    if (DoorSession.StripLocalBell) {
      Text255 local;
      for (char c : copy.View()) {
        if (c != 7) local.Append(c);
      }
      copy = local;
    }
    // Text and line end in one write to the local screen where they fit.
    if (endLine && copy.Length() + 2 <= Text255::kCapacity) {
      copy.Append("\r\n");
      endLine = false;
    }
    ConsoleWrite(copy.View());
    if (endLine) ConsoleWrite("\r\n");
  }
}

static std::uint8_t ReadLocalKeyChecked() {
  std::uint8_t key = LocalReadKey();
  if (LastKeyExtended) SysopKey(key);
  return key;
}

// Waits for a character, a local key, more than `seconds` since stamp, or
// carrier loss, tested in that order on each pass.
// Nothing but input, the carrier or the clock ends the wait, so the PC may
// sleep until SecondsElapsed turns true: the first tick count with
// ticks * 10 / 182 > seconds.
static void WaitForInput(std::uint32_t stamp, std::uint16_t seconds) {
  std::uint32_t due = stamp + (static_cast<std::uint32_t>(seconds + 1) * 182 + 9) / 10;
  for (;;) {
    if (SerialCharReady()) return;
    if (LocalKeyPressed()) return;
    if (SecondsElapsed(stamp, seconds)) return;
    if (!DoorCarrierPresent()) return;
    PcIdleUntil(due);
  }
}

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
    if (SerialCharReady()) return SerialReadChar();
    if (LocalKeyPressed()) return ReadLocalKeyChecked();
    // The carrier came back after a wait that ended on its loss, and nothing
    // waits: wait again from a fresh stamp.
  }
}

void DoorFlushInput() {
  while (LocalKeyPressed()) LocalReadKey();
  if (!DoorSession.LocalOnly) SerialFlush();
}

void DoorOpenPort() {
  if (DoorSession.LocalOnly) return;
  // Every way out of the process, fatal faults and signals included, takes
  // the receive handler off the vector.
  PcAtExit(DoorClosePort);
  SerialInstall();
}

void DoorClosePort() {
  if (!DoorSession.LocalOnly) SerialRemove();
}

void DoorTimeoutExit(bool ringBell) {
  if (ringBell) DoorWrite("\a", true);
  ConsoleWrite("\x1b[2J");
  ConsoleWrite("Program timeout.  ");
  ConsoleWrite(DoorCarrierPresent() ? "No input for 2 minutes." : "Carrier Dropped.");
  ConsoleWrite("\r\n");
  ConsoleWrite("Returning control to BBS.");
  ConsoleWrite("\r\n");
  DoorClosePort();
  PcExit(0);
}

bool DoorFileExists(std::string_view name) {
  Text79 path(name);
  DosHandle handle;
  if (DosOpen(path.View(), DosReadWrite, handle) != DosOk) return false;
  if (DosClose(handle) != DosOk) PcFatal("cannot close a file after testing it");
  return true;
}

bool DoorPathValid(std::string_view name) {
  Text79 path(name);
  if (DoorFileExists(path.View())) return true;
  DosHandle handle;
  if (DosCreate(path.View(), handle) != DosOk) return false;
  if (DosClose(handle) != DosOk) return false;
  return DosErase(path.View()) == DosOk;
}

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
    PcIdle();
  }
  BiosKeyRead(key);
  std::uint8_t character = static_cast<std::uint8_t>(key & 0xFF);
  if (character != 0) return character;
  LastKeyExtended = true;
  return static_cast<std::uint8_t>(key >> 8);
}

void TickStamp(std::uint32_t& stamp) { stamp = BiosTickCount(); }

bool SecondsElapsed(std::uint32_t stamp, std::uint16_t seconds) {
  std::int32_t ticks = static_cast<std::int32_t>(BiosTickCount() - stamp);
  // Divided by 18.2 and truncated toward zero, in integers: ticks * 10 / 182.
  std::int64_t elapsed = static_cast<std::int64_t>(ticks) * 10 / 182;
  return elapsed > static_cast<std::int64_t>(seconds);
}

std::uint16_t MinWord(std::uint16_t a, std::uint16_t b) { return a < b ? a : b; }
