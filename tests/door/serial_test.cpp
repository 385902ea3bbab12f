// The serial driver and the remote paths of caller input and output, on the
// simulated modem and the test clock.
#include <gtest/gtest.h>

#include "core/uart8250.h"

#include <string>
#include <string_view>
#include <vector>

#include "door/link/caller_input.h"
#include "door/link/caller_output.h"
#include "door/link/carrier.h"
#include "door/link/link_port.h"
#include "door/link/serial.h"
#include "door/link/uart_registers.h"
#include "door/startup/session.h"
#include "platform/bios.h"
#include "platform/idle.h"
#include "platform/pc.h"
#include "platform/ports.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

namespace {

constexpr std::uint16_t kBase = 0x03F8;
const std::string kCarrierDropped = "\x1b[2JProgram timeout.  Carrier Dropped.\r\nReturning control to BBS.\r\n";
const std::string kNoInput = "\x1b[2JProgram timeout.  No input for 2 minutes.\r\nReturning control to BBS.\r\n";

void PreviousHandler() {}

// A caller on COM1, IRQ 4, with the link open.
void OpenRemote() {
  TestHostInstall();
  DoorSession.LocalOnly = false;
  DoorSession.RemoteActive = true;
  SetVector(0x0C, PreviousHandler);
  DoorOpenPort();
}

// Lets the line's bytes reach the ring (the handler takes them in at the
// service boundaries, up to 512 a step).
void Receive(const std::string& bytes) {
  SimModem[0].toDoor += bytes;
  for (int i = 0; i < 4; ++i) PcStep();
}

std::string ReadAll() {
  std::string got;
  while (SerialCharReady()) got += static_cast<char>(SerialReadChar());
  return got;
}

// The line takes nothing; UartQueueSize bytes fill the transmit queue, so the next
// SerialSend waits.
void StallTransmitter() {
  SimModem[0].room = 0;
  for (std::size_t i = 0; i < UartQueueSize; ++i) SerialSend('q');
}

std::string Pattern(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(i * 7 % 256);
  return s;
}

TEST(ReceiveRing, Holds1024AndTheRestWaitsOnTheLine) {
  OpenRemote();
  std::string sent = Pattern(3000);
  Receive(sent);
  EXPECT_EQ(ReceiveRing.count, 1024);
  EXPECT_EQ(SimModem[0].toDoor, sent.substr(1024));  // not read from the line yet
  // Each byte read makes room for the next: every one arrives, in order.
  EXPECT_EQ(ReadAll(), sent);
  EXPECT_EQ(ReceiveRing.readPosition, ReceiveRing.writePosition);
}

TEST(ReceiveRing, AByteThatComesWhenFullIsDropped) {
  OpenRemote();
  // A UART that hands on every byte as it comes, full ring or not.
  SetReceiveBuffer(kBase, nullptr, 0);
  std::string sent = Pattern(1025);
  Receive(sent);
  EXPECT_EQ(ReceiveRing.count, 1024);
  EXPECT_EQ(SimModem[0].toDoor, "");
  EXPECT_EQ(ReadAll(), sent.substr(0, 1024));
  EXPECT_EQ(ReceiveRing.readPosition, ReceiveRing.writePosition);
  Receive("n");  // room again: the next byte is held
  EXPECT_EQ(ReadAll(), "n");
}

TEST(ReceiveRing, PositionsWrapFrom1024To1) {
  OpenRemote();
  Receive(std::string(1000, 'a'));
  EXPECT_EQ(ReadAll(), std::string(1000, 'a'));
  std::string sent = Pattern(100);
  Receive(sent);
  EXPECT_EQ(ReceiveRing.writePosition, 77);  // 1001 + 100 - 1024
  EXPECT_EQ(ReadAll(), sent);
  EXPECT_EQ(ReceiveRing.readPosition, 77);
}

TEST(ReceiveRing, FlushEmptiesAndTheNextByteIsReadNext) {
  OpenRemote();
  Receive("abcdef");
  SerialReadChar();
  std::uint16_t read = ReceiveRing.readPosition;
  SerialFlush();
  EXPECT_FALSE(SerialCharReady());
  EXPECT_EQ(ReceiveRing.readPosition, read);
  EXPECT_EQ(ReceiveRing.writePosition, read);
  Receive("z");
  EXPECT_EQ(ReadAll(), "z");
}

TEST(ReceiveRing, AReceivedZeroIsAByteAndAnEmptyRingReadsZero) {
  OpenRemote();
  std::uint16_t read = ReceiveRing.readPosition;
  EXPECT_EQ(SerialReadChar(), 0);
  EXPECT_EQ(ReceiveRing.readPosition, read);
  EXPECT_EQ(ReceiveRing.count, 0);
  Receive(std::string(1, '\0'));
  EXPECT_TRUE(SerialCharReady());
  EXPECT_EQ(SerialReadChar(), 0);
  EXPECT_FALSE(SerialCharReady());
}

TEST(SerialInstall, RegistersAndTheLineAfterInstallAndRemove) {
  TestHostInstall();
  DoorSession.LocalOnly = false;
  DoorSession.RemoteActive = true;
  SetVector(0x0C, PreviousHandler);
  // The BBS left the UART at 7 data bits, even parity, divisor 0030h
  // (2400 bps), with DLAB still set.
  PortOut(kBase + UartLcr, 0x80 | 0x1A);
  PortOut(kBase + 0, 0x30);
  PortOut(kBase + 1, 0x00);
  EXPECT_EQ(SimModem[0].opens, 0);  // setting up the format opens nothing
  DoorOpenPort();
  EXPECT_EQ(SimModem[0].opens, 1);
  EXPECT_EQ(GetVector(0x0C), SerialInterrupt);
  EXPECT_EQ(PortIn(kBase + UartLcr), 0x1A);
  EXPECT_EQ(PortIn(kBase + UartIer), 0x01);
  EXPECT_EQ(PortIn(kBase + UartMcr), 0x0B);
  EXPECT_EQ(PortIn(PicMasterMask), 0xB8 & 0xEF);
  ASSERT_EQ(SimModem[0].controls.size(), 1u);
  EXPECT_EQ(SimModem[0].controls[0].lines, McrDtr | McrRts);

  DoorClosePort();
  DoorClosePort();  // a second close changes nothing more
  EXPECT_EQ(GetVector(0x0C), PreviousHandler);
  EXPECT_EQ(PortIn(kBase + UartIer), 0x01);
  EXPECT_EQ(PortIn(kBase + UartMcr), 0x0B);
  EXPECT_EQ(PortIn(PicMasterMask), 0xB8 & 0xEF);
  EXPECT_EQ(SimModem[0].controls.size(), 1u);  // DTR stays raised
  EXPECT_EQ(SimModem[0].opens, 1);
  // The divisor latch was never written.
  PortOut(kBase + UartLcr, 0x80 | 0x1A);
  EXPECT_EQ(PortIn(kBase + 0), 0x30);
}

TEST(SerialInstall, HighInterruptLinesOpenOnTheSlave) {
  TestHostInstall();
  DoorSession.LocalOnly = false;
  DoorSession.IntVector = IrqVectors[10];
  DoorSession.IntMask = IrqMasks[10];
  DoorOpenPort();
  EXPECT_EQ(GetVector(0x72), SerialInterrupt);
  EXPECT_EQ(PortIn(PicMasterMask), 0xB8);       // the cascade line was open already
  EXPECT_EQ(PortIn(PicSlaveMask), 0xFF & ~0x04);  // IRQ 10 is the slave's line 2
}

// A card jumpered to another line (/I:5:03F8, /I:A:03F8) is heard there:
// the UART raises the line whose vector the driver hooked.
TEST(SerialInstall, ReceivesOnTheLineTheDriverHooked) {
  for (int irq : {4, 5, 7, 10, 15}) {
    TestHostInstall();
    DoorSession.LocalOnly = false;
    DoorSession.RemoteActive = true;
    DoorSession.IrqNumber = static_cast<std::uint8_t>(irq);
    DoorSession.IntVector = IrqVectors[irq];
    DoorSession.IntMask = IrqMasks[irq];
    DoorOpenPort();
    Receive("hi");
    EXPECT_EQ(ReadAll(), "hi") << "IRQ " << irq;
  }
}

TEST(SerialSend, CtsGate) {
  for (bool ctsFlow : {false, true}) {
    OpenRemote();
    DoorSession.CtsFlow = ctsFlow;
    SimModem[0].cts = false;
    int waits = 0;
    TestHost.onWait = [&] {
      if (++waits == 100) SimModem[0].cts = true;
    };
    SerialSend('x');
    TestFlushLines();
    EXPECT_EQ(SimModem[0].fromDoor, "x");
    EXPECT_EQ(waits >= 100, ctsFlow) << ctsFlow;
  }
}

TEST(SerialSend, CtsLowForMoreThan60SecondsEndsTheDoor) {
  OpenRemote();
  DoorSession.CtsFlow = true;
  SimModem[0].cts = false;
  std::uint32_t start = BiosTickCount();
  EXPECT_EQ(RunToExit([] { SerialSend('x'); }), 0);
  EXPECT_EQ(BiosTickCount() - start, 1111u);
  EXPECT_EQ(TestHost.screen, kNoInput);  // the carrier is still there
  EXPECT_EQ(GetVector(0x0C), PreviousHandler);
}

TEST(SerialSend, AStalledLineEndsTheDoorAfter60Seconds) {
  for (bool carrierCheck : {true, false}) {
    OpenRemote();
    DoorSession.CarrierCheck = carrierCheck;
    StallTransmitter();
    // Without the carrier test, a lost carrier does not end the send.
    if (!carrierCheck) SimModem[0].carrier = false;
    std::uint32_t start = BiosTickCount();
    std::uint32_t ended = 0;
    TestHost.onScreenWrite = [&](std::string_view) {
      if (ended == 0) ended = BiosTickCount();
    };
    EXPECT_EQ(RunToExit([] { SerialSend('x'); }), 0);
    EXPECT_EQ(ended - start, 1111u) << carrierCheck;
    // On the way out the queue gets two seconds more, then the line closes.
    EXPECT_LE(BiosTickCount() - ended, 37u);
    EXPECT_NE(TestHost.screen.find(kNoInput), std::string::npos) << carrierCheck;
    EXPECT_FALSE(SimModem[0].open);
  }
}

TEST(SerialSend, CarrierLostWhileSending) {
  OpenRemote();
  StallTransmitter();
  int waits = 0;
  TestHost.onWait = [&] {
    if (++waits == 5) SimModem[0].carrier = false;
  };
  EXPECT_EQ(RunToExit([] { SerialSend('x'); }), 0);
  EXPECT_EQ(TestHost.screen.substr(TestHost.screen.find("\x1b[2J")), kCarrierDropped);
  EXPECT_EQ(GetVector(0x0C), PreviousHandler);
}

TEST(SerialHangUp, HoldsModemControlAt0ForAtLeast55Ticks) {
  OpenRemote();
  DoorWrite("noise", false);  // still queued: it goes before the drop
  std::uint32_t start = BiosTickCount();
  SerialHangUp();
  std::uint32_t end = BiosTickCount();
  ASSERT_EQ(SimModem[0].controls.size(), 2u);
  const SimModemControl& drop = SimModem[0].controls[1];
  EXPECT_EQ(drop.lines, 0);
  EXPECT_EQ(drop.sentBefore, 5u);
  EXPECT_EQ(drop.tick, start);
  EXPECT_GE(end - drop.tick, 55u);
  EXPECT_LE(end - drop.tick, 56u);
  EXPECT_EQ(PortIn(kBase + UartMcr), 0x00);
  EXPECT_FALSE(DoorCarrierPresent());  // the modem hung up
  // The way out leaves DTR down.
  EXPECT_EQ(RunToExit([] { PcExit(0); }), 0);
  EXPECT_EQ(SimModem[0].controls.size(), 2u);
}

TEST(SerialHangUp, InLocalModeTouchesNoHostLine) {
  TestHostInstall();
  SerialHangUp();
  EXPECT_EQ(SimModem[0].opens, 0);
  EXPECT_EQ(PortIn(kBase + UartMcr), 0x00);
  EXPECT_TRUE(SimModem[0].controls.empty());
}

TEST(DoorReadKey, BellAt1111TicksAndTimeOutAt2203) {
  OpenRemote();
  std::uint32_t start = BiosTickCount();
  std::uint32_t bell = 0;
  TestHost.onWait = [&] {
    if (bell == 0 && SimModem[0].fromDoor == "\a") bell = BiosTickCount();
  };
  EXPECT_EQ(RunToExit([] { DoorReadKey(); }), 0);
  EXPECT_EQ(bell - start, 1111u);
  EXPECT_EQ(BiosTickCount() - start, 2203u);
  EXPECT_EQ(SimModem[0].fromDoor, "\a\a\r\n");
  EXPECT_EQ(TestHost.screen, "\a\a\r\n" + kNoInput);
  EXPECT_EQ(GetVector(0x0C), PreviousHandler);
}

TEST(DoorReadKey, CarrierLostWhileWaiting) {
  for (bool carrierCheck : {true, false}) {
    OpenRemote();
    DoorSession.CarrierCheck = carrierCheck;
    int waits = 0;
    TestHost.onWait = [&] {
      if (++waits == 10) SimModem[0].carrier = false;
    };
    std::uint32_t start = BiosTickCount();
    EXPECT_EQ(RunToExit([] { DoorReadKey(); }), 0);
    if (carrierCheck) {
      EXPECT_EQ(BiosTickCount() - start, 10u);
      EXPECT_EQ(TestHost.screen, kCarrierDropped);
      EXPECT_EQ(SimModem[0].fromDoor, "");  // no bell
    } else {
      EXPECT_EQ(BiosTickCount() - start, 2203u);  // only the time-out ends it
      EXPECT_NE(TestHost.screen.find(kNoInput), std::string::npos);
    }
  }
}

TEST(DoorReadKey, AReceivedCharacterGoesBeforeALocalKey) {
  OpenRemote();
  TestHost.keys = "l";
  SimModem[0].toDoor = "r";
  EXPECT_EQ(DoorReadKey(), 'r');
  EXPECT_EQ(DoorReadKey(), 'l');
}

// Each screen has the whole text, the caller's in one write, by the time the
// door waits.
TEST(DoorWrite, BothCopiesWholeWhenTheDoorWaits) {
  OpenRemote();
  std::string text(200, 't');
  DoorWrite(text, true);
  PcIdle();
  EXPECT_EQ(SimModem[0].writes, 1);
  EXPECT_EQ(SimModem[0].fromDoor, text + "\r\n");
  EXPECT_EQ(TestHost.screen, text + "\r\n");
}

TEST(DoorFlushInput, EmptiesTheRing) {
  OpenRemote();
  Receive("xyz");
  DoorFlushInput();
  EXPECT_FALSE(SerialCharReady());
}

}  // namespace
