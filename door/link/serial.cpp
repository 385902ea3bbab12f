#include "door/link/serial.h"

#include "door/common/ticks.h"
#include "door/link/carrier.h"
#include "door/link/timeout_exit.h"
#include "door/link/uart_registers.h"
#include "door/startup/session.h"
#include "platform/idle.h"
#include "platform/ports.h"

ReceiveRingRecord ReceiveRing;

namespace {

InterruptHandler savedVector = nullptr;
bool vectorSaved = false;

std::uint16_t Register(std::uint16_t offset) {
  return static_cast<std::uint16_t>(DoorSession.PortBase + offset);
}

// IRQ 8-15 sit on the slave 8259 behind the master's cascade line (IRQ 2).
bool OnSlave() { return DoorSession.IntVector >= 0x70 && DoorSession.IntVector <= 0x77; }

void EndOfInterrupt() {
  if (OnSlave()) PortOut(PicSlaveCommand, PicEndOfInterrupt);
  PortOut(PicMasterCommand, PicEndOfInterrupt);
}

std::uint16_t Advance(std::uint16_t position) {
  return static_cast<std::uint16_t>(position == 1024 ? 1 : position + 1);
}

}  // namespace

void SerialInstall() {
  for (auto& b : ReceiveRing.buffer) b = 0x20;
  ReceiveRing.writePosition = 1;
  ReceiveRing.readPosition = 1;
  ReceiveRing.count = 0;
  ReceiveRing.size = 1024;
  // The PC hands the UART a byte only while the ring has room for it.
  SetReceiveBuffer(DoorSession.PortBase, &ReceiveRing.count, ReceiveRing.size);
  std::uint8_t vector = static_cast<std::uint8_t>(DoorSession.IntVector);
  savedVector = GetVector(vector);
  vectorSaved = true;
  SetVector(vector, SerialInterrupt);
  PortOut(PicMasterMask, PortIn(PicMasterMask) & DoorSession.IntMask);
  if (OnSlave()) {
    std::uint8_t line = static_cast<std::uint8_t>(DoorSession.IntVector - 0x70);
    PortOut(PicSlaveMask, PortIn(PicSlaveMask) & static_cast<std::uint8_t>(~(1u << line)));
  }
  PortOut(Register(UartLcr), PortIn(Register(UartLcr)) & static_cast<std::uint8_t>(~LcrDlab));
  PortOut(Register(UartIer), IerReceivedData);
  PortOut(Register(UartMcr), McrDtr | McrRts | McrOut2);
  (void)PortIn(Register(UartLsr));
  EndOfInterrupt();
}

void SerialRemove() {
  SetReceiveBuffer(DoorSession.PortBase, nullptr, 0);
  if (vectorSaved) SetVector(static_cast<std::uint8_t>(DoorSession.IntVector), savedVector);
  EndOfInterrupt();
}

void SerialInterrupt() {
  EnableInterrupts();
  std::uint8_t id = PortIn(Register(UartIir));
  if ((id & IirIdMask) == IirReceivedData) {
    std::uint8_t byte = PortIn(Register(UartRbrThr));
    if (ReceiveRing.count < ReceiveRing.size) {
      ReceiveRing.buffer[ReceiveRing.writePosition - 1] = byte;
      ReceiveRing.writePosition = Advance(ReceiveRing.writePosition);
      ReceiveRing.count = static_cast<std::int16_t>(ReceiveRing.count + 1);
    }
  }
  DisableInterrupts();
  EndOfInterrupt();
}

namespace {

// The transmitter can take a byte: THRE (given) and, when /B asks for it,
// CTS.
bool CtsAllows(bool empty) {
  return empty && (!DoorSession.CtsFlow || (PortIn(Register(UartMsr)) & MsrCts) != 0);
}

// Ticks between two tries of a full line while the transmitter waits for
// room: about a second.
constexpr std::uint32_t kRoomLookTicks = 18;

// The polls after a first one found the transmitter busy. The clock is
// read only from here: on a line that keeps up, reading it for every byte
// would cost more than the byte.
[[gnu::noinline]] void WaitForTransmitter(bool empty) {
  std::uint32_t stamp;
  TickStamp(stamp);
  // The first tick count at which SecondsElapsed(stamp, 60) holds.
  std::uint32_t due = stamp + (61u * 182 + 9) / 10;
  do {
    if (!DoorCarrierPresent()) DoorTimeoutExit(false);
    if (SecondsElapsed(stamp, 60)) DoorTimeoutExit(false);
    // A busy transmitter stays busy until the line takes output, which the
    // PC sleeps for (HLT), a second at a time: a line that does not say it
    // has room again (a Unix socket) shows its progress only to the write
    // each wake tries. CTS is a modem line that no host event reports, so a
    // wait for it looks again at the next tick. Every poll after the first
    // has slept, so the clock is tested after each one.
    if (empty) {
      PcIdle();
    } else {
      PcIdleUntil(WakeWithin(due, kRoomLookTicks));
    }
    empty = (PortIn(Register(UartLsr)) & LsrThre) != 0;
  } while (!CtsAllows(empty));
}

}  // namespace

void SerialSend(std::uint8_t byte) {
  bool empty = (PortIn(Register(UartLsr)) & LsrThre) != 0;
  if (!CtsAllows(empty)) WaitForTransmitter(empty);
  PortOut(Register(UartRbrThr), byte);
}

bool SerialCharReady() {
  PcStep();
  return ReceiveRing.count > 0;
}

std::uint8_t SerialReadChar() {
  if (!SerialCharReady()) return 0;
  std::uint8_t byte = ReceiveRing.buffer[ReceiveRing.readPosition - 1];
  ReceiveRing.readPosition = Advance(ReceiveRing.readPosition);
  ReceiveRing.count = static_cast<std::int16_t>(ReceiveRing.count - 1);
  return byte;
}

bool SerialPeekChar(std::uint8_t& byte) {
  if (!SerialCharReady()) return false;
  byte = ReceiveRing.buffer[ReceiveRing.readPosition - 1];
  return true;
}

void SerialFlush() {
  DisableInterrupts();
  ReceiveRing.writePosition = ReceiveRing.readPosition;
  ReceiveRing.count = 0;
  EnableInterrupts();
}

void SerialReset() {
  ReceiveRing = ReceiveRingRecord{};
  savedVector = nullptr;
  vectorSaved = false;
}

void SerialHangUp() {
  std::uint32_t stamp;
  TickStamp(stamp);
  do {
    PortOut(Register(UartMcr), 0x00);
    PcIdle();
  } while (!SecondsElapsed(stamp, 2));
}
