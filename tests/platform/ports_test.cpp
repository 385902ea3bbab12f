// The virtual PC's ports: the 8259 and 8250 models, when a COM port's host
// line opens, interrupt delivery, the transmit queue, and the ways out.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "core/pic8259.h"
#include "core/uart8250.h"
#include "platform/bios.h"
#include "platform/idle.h"
#include "platform/pc.h"
#include "platform/pc_internal.h"
#include "platform/ports.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

namespace {

constexpr std::uint16_t kCom1 = 0x03F8;
constexpr std::uint16_t kCom2 = 0x02F8;

TEST(Pic8259, ServesTheHighestLineAboveEveryLineInService) {
  Pic8259 pic;
  PicReset(pic, 0x08, 0x00);
  pic.Irr = 0x18;  // lines 3 and 4
  EXPECT_EQ(PicPending(pic), 3);
  PicAcknowledge(pic, 3);
  EXPECT_EQ(PicPending(pic), -1);  // 4 waits behind 3, and 3 is not served twice
  PicWrite(pic, 0, 0x0B);          // OCW3: read ISR
  EXPECT_EQ(PicRead(pic, 0), 0x08);
  PicWrite(pic, 0, 0x20);          // non-specific EOI
  EXPECT_EQ(PicPending(pic), 3);
  PicWrite(pic, 1, 0x08);          // mask line 3
  EXPECT_EQ(PicPending(pic), 4);
  PicAcknowledge(pic, 4);
  pic.Irr = 0x01;
  EXPECT_EQ(PicPending(pic), 0);   // a higher line gets through
  PicWrite(pic, 0, 0x64);          // specific EOI for line 4
  EXPECT_EQ(pic.Isr, 0x00);
  PicWrite(pic, 0, 0x0A);
  EXPECT_EQ(PicRead(pic, 0), 0x01);  // IRR
  EXPECT_EQ(PicRead(pic, 1), 0x08);  // IMR
}

TEST(Pic8259, InitialisationSetsTheVectorBase) {
  Pic8259 pic;
  PicReset(pic, 0x08, 0xFF);
  PicWrite(pic, 0, 0x11);  // ICW1, ICW4 needed
  PicWrite(pic, 1, 0x50);  // ICW2
  PicWrite(pic, 1, 0x04);  // ICW3
  PicWrite(pic, 1, 0x01);  // ICW4
  EXPECT_EQ(pic.VectorBase, 0x50);
  EXPECT_EQ(PicRead(pic, 1), 0x00);
  PicWrite(pic, 1, 0xFE);  // back to OCW1
  EXPECT_EQ(PicRead(pic, 1), 0xFE);
}

TEST(Uart8250, RegistersAsAProgramSeesThem) {
  Uart8250 uart;
  UartReset(uart);
  EXPECT_EQ(UartRead(uart, 2), 0x01);     // no interrupt
  EXPECT_EQ(UartRead(uart, 5), 0x60);     // THRE and TEMT
  UartWrite(uart, 3, 0x83);               // DLAB
  UartWrite(uart, 0, 0x01);
  UartWrite(uart, 1, 0x00);
  EXPECT_EQ(uart.QueueCount, 0u);         // divisor, not data
  UartWrite(uart, 3, 0x03);
  UartWrite(uart, 1, 0x0F);
  EXPECT_EQ(UartRead(uart, 1), 0x0F);
  EXPECT_EQ(UartRead(uart, 2), 0x02);     // THRE, acknowledged by this read
  EXPECT_EQ(UartRead(uart, 2), 0x01);
  EXPECT_TRUE(UartReceive(uart, 'a'));
  EXPECT_FALSE(UartReceive(uart, 'b'));  // RBR is full
  EXPECT_EQ(UartRead(uart, 2), 0x04);     // received data outranks the rest
  EXPECT_EQ(UartRead(uart, 5) & 0x01, 0x01);
  EXPECT_FALSE(UartInterruptAsserted(uart));  // OUT2 low: the IRQ stays off the bus
  UartWrite(uart, 4, 0x08);
  EXPECT_TRUE(UartInterruptAsserted(uart));
  EXPECT_EQ(UartRead(uart, 0), 'a');
  EXPECT_FALSE(UartInterruptAsserted(uart));
  UartSetModemLines(uart, 0x90);          // DCD and CTS rise
  EXPECT_EQ(UartRead(uart, 2), 0x00);     // modem status
  EXPECT_EQ(UartRead(uart, 6), 0x99);
  EXPECT_EQ(UartRead(uart, 6), 0x90);     // the changes were read
  UartWrite(uart, 3, 0x83);
  EXPECT_EQ(UartRead(uart, 0), 0x01);     // the divisor reads back as written

  // A reset gives every register its power-on value again, and an empty
  // queue, whatever was written.
  UartWrite(uart, 3, 0x03);
  UartWrite(uart, 7, 0x55);
  UartWrite(uart, 0, 'q');
  EXPECT_TRUE(UartReceive(uart, 'r'));
  UartReset(uart);
  Uart8250 fresh;
  UartReset(fresh);
  for (std::uint8_t dlab : {0x00, 0x80}) {
    UartWrite(uart, 3, static_cast<std::uint8_t>(0x03 | dlab));
    UartWrite(fresh, 3, static_cast<std::uint8_t>(0x03 | dlab));
    for (std::uint8_t offset = 0; offset < 8; ++offset) {
      EXPECT_EQ(UartRead(uart, offset), UartRead(fresh, offset)) << int(offset) << " " << int(dlab);
    }
  }
  EXPECT_EQ(uart.QueueCount, 0u);
}

TEST(Uart8250, ThreStaysSetWhileTheQueueHasRoom) {
  Uart8250 uart;
  UartReset(uart);
  for (std::size_t i = 0; i < UartQueueSize - 1; ++i) UartWrite(uart, 0, 'x');
  EXPECT_EQ(UartRead(uart, 5) & 0x60, 0x20);  // room for one; not empty
  UartWrite(uart, 0, 'y');
  EXPECT_EQ(UartRead(uart, 5) & 0x20, 0x00);
  UartWrite(uart, 0, 'z');                    // written while full: overwrites THR's 'y'
  const std::uint8_t* bytes;
  EXPECT_EQ(UartTakeOutput(uart, bytes), UartQueueSize);
  EXPECT_EQ(bytes[UartQueueSize - 2], 'x');
  EXPECT_EQ(bytes[UartQueueSize - 1], 'z');
  UartOutputSent(uart, 10);
  EXPECT_EQ(UartRead(uart, 5) & 0x20, 0x20);
  UartWrite(uart, 0, 'w');
  UartOutputSent(uart, UartQueueSize - 10);
  EXPECT_EQ(UartTakeOutput(uart, bytes), 1u);
  EXPECT_EQ(bytes[0], 'w');
}

TEST(ComPort, OpensAtTheInstallWritesOnly) {
  TestHostInstall();
  // Probing and setting up touch no host device...
  PortIn(kCom1 + 5);
  PortIn(kCom1 + 6);
  PortOut(kCom1 + 3, 0x03);
  PortOut(kCom1 + 4, 0x00);  // a hang-up of a port never installed
  PortOut(kCom1 + 4, 0x03);
  EXPECT_EQ(SimModem[0].opens, 0);
  EXPECT_EQ(PortIn(kCom1 + 6) & 0x80, 0);  // nothing behind it: no carrier
  // ...enabling an interrupt opens the line, once.
  PortOut(kCom1 + 1, 0x01);
  PortOut(kCom1 + 1, 0x00);
  PortOut(kCom1 + 1, 0x01);
  EXPECT_EQ(SimModem[0].opens, 1);
  // OUT2 does it too.
  PortOut(kCom2 + 4, 0x08);
  EXPECT_EQ(SimModem[1].opens, 1);
  EXPECT_EQ(SimModem[2].opens + SimModem[3].opens, 0);
}

TEST(ComPort, ALineThatCannotBeOpenedEndsTheProgramInOneLine) {
  TestHostInstall();
  SimModem[1].device = "/dev/ttyS1";
  SimModem[1].openError = "Permission denied";
  EXPECT_EQ(RunToExit([] { PortOut(kCom2 + 1, 0x01); }), PcFatalExitCode);
  EXPECT_EQ(TestHost.screen, "\r\nQUILLBOX: cannot open COM2 (/dev/ttyS1): Permission denied\r\n");
}

int depth = 0;
int maxDepth = 0;
int served = 0;

// Sends its end-of-interrupt first, then takes the byte with interrupts on:
// a second byte is waiting, and must not enter this handler again.
void EagerHandler() {
  ++depth;
  ++served;
  if (depth > maxDepth) maxDepth = depth;
  PortOut(0x20, 0x20);
  EnableInterrupts();
  PortIn(kCom1 + 2);
  PortIn(kCom1 + 0);
  PcStep();
  DisableInterrupts();
  --depth;
}

// Takes the byte but never sends an end-of-interrupt.
void ForgetfulHandler() {
  ++served;
  PortIn(kCom1 + 0);
}

void OpenCom1(InterruptHandler handler) {
  SetVector(0x0C, handler);
  PortOut(0x21, PortIn(0x21) & 0xEF);
  PortOut(kCom1 + 1, 0x01);
  PortOut(kCom1 + 4, 0x0B);
}

TEST(Interrupts, DeliveredBetweenCallsNeverReentrantlyNorWhileOff) {
  TestHostInstall();
  depth = maxDepth = served = 0;
  OpenCom1(EagerHandler);
  DisableInterrupts();
  SimModem[0].toDoor = "abc";
  PcStep();
  EXPECT_EQ(served, 0);
  EnableInterrupts();
  PcStep();
  EXPECT_EQ(served, 3);
  EXPECT_EQ(maxDepth, 1);
}

TEST(Interrupts, ALineInServiceWaitsForItsEndOfInterrupt) {
  TestHostInstall();
  served = 0;
  OpenCom1(ForgetfulHandler);
  SimModem[0].toDoor = "ab";
  PcStep();
  PcStep();
  EXPECT_EQ(served, 1);
  PortOut(0x20, 0x20);
  PcStep();  // the next boundary
  EXPECT_EQ(served, 2);
}

TEST(Interrupts, ALineWithNoHandlerIsMaskedOff) {
  TestHostInstall();
  OpenCom1(nullptr);
  SimModem[0].toDoor += "a";
  PcStep();
  EXPECT_EQ(PortIn(0x21) & 0x10, 0x10);
  PortOut(0x20, 0x0B);
  EXPECT_EQ(PortIn(0x20), 0x00);  // nothing left in service
}

TEST(Transmitter, LargeWritesWhenFullAndAtTheIdleStep) {
  TestHostInstall();
  OpenCom1(ForgetfulHandler);
  std::string sent;
  for (std::size_t i = 0; i < UartQueueSize + 904; ++i) {
    while ((PortIn(kCom1 + 5) & 0x20) == 0) {
    }
    char c = static_cast<char>('a' + i % 26);
    sent += c;
    PortOut(kCom1, static_cast<std::uint8_t>(c));
  }
  EXPECT_EQ(SimModem[0].writes, 1);  // the queue filled once
  PcIdle();
  EXPECT_EQ(SimModem[0].writes, 2);
  EXPECT_EQ(SimModem[0].fromDoor, sent);
  HostWaitLines lines = PortsWaitLines();
  EXPECT_EQ(lines.read, 0x01);
  EXPECT_EQ(lines.write, 0x00);
}

TEST(Transmitter, AStalledLineIsWaitedOnForOutput) {
  TestHostInstall();
  OpenCom1(ForgetfulHandler);
  SimModem[0].room = 3;
  for (char c : std::string("hello")) PortOut(kCom1, static_cast<std::uint8_t>(c));
  PortsFlushOutput();
  EXPECT_EQ(SimModem[0].fromDoor, "hel");
  EXPECT_EQ(PortsWaitLines().write, 0x01);
}

TEST(Transmitter, ALineThatTookNothingIsTriedOnceMoreAtTheNextTicksIdleStep) {
  TestHostInstall();
  OpenCom1(ForgetfulHandler);
  SimModem[0].room = 0;
  SimModem[0].roomUnreported = true;  // no wait says when it has room again
  PortOut(kCom1, 'x');
  PcIdle();
  int attempts = SimModem[0].writeAttempts;
  for (int i = 0; i < 100; ++i) PcStep();  // service boundaries try nothing
  EXPECT_EQ(SimModem[0].writeAttempts, attempts);
  PcIdle();
  EXPECT_EQ(SimModem[0].writeAttempts, attempts + 1);
  SimModem[0].room = 5;
  PcIdle();
  EXPECT_EQ(SimModem[0].fromDoor, "x");
  EXPECT_EQ(TestHost.waitTimeouts.back(), 0);  // the room it made wakes the program
}

// A driver's receive buffer of eight bytes, filled by its handler.
volatile std::int16_t held = 0;

void BufferingHandler() {
  PortIn(kCom1 + 2);
  PortIn(kCom1 + 0);
  if (held < 8) held = static_cast<std::int16_t>(held + 1);
  PortOut(0x20, 0x20);
}

TEST(Receiver, ABurstBeyondTheDriversBufferWaitsOnTheLine) {
  TestHostInstall();
  held = 0;
  OpenCom1(BufferingHandler);
  SetReceiveBuffer(kCom1, &held, 8);
  SimModem[0].toDoor = "abcdefghijkl";
  PcStep();
  PcStep();
  EXPECT_EQ(held, 8);
  EXPECT_EQ(SimModem[0].toDoor, "ijkl");   // not read from the line
  EXPECT_EQ(PortsWaitLines().read, 0x00);  // nor waited on for input
  held = 6;                                // the program took two
  PcStep();
  EXPECT_EQ(held, 8);
  EXPECT_EQ(SimModem[0].toDoor, "kl");
  held = 0;
  PcStep();
  EXPECT_EQ(SimModem[0].toDoor, "");
  EXPECT_EQ(PortsWaitLines().read, 0x01);
}

// A program that sets the caller's terminal: what it wrote before goes in
// the old form, even on a line that takes a little at a time; then the
// line serves the new one. A port with no line open has none to set.
TEST(CallersTerminal, TheQueueGoesInTheOldFormFirst) {
  TestHostInstall();
  EXPECT_EQ(PortLineTerminal(kCom1).Kind, TerminalPc);
  PortSetLineTerminal(kCom1, TerminalUtf8);
  EXPECT_TRUE(SimModem[0].terminalSets.empty());
  OpenCom1(ForgetfulHandler);
  SimModem[0].chunk = 2;
  for (char c : std::string("before")) PortOut(kCom1, static_cast<std::uint8_t>(c));
  PortSetLineTerminal(kCom1, TerminalUtf8);
  ASSERT_EQ(SimModem[0].terminalSets.size(), 1u);
  EXPECT_EQ(SimModem[0].terminalSets[0].sentBefore, 6u);
  EXPECT_EQ(PortLineTerminal(kCom1).Kind, TerminalUtf8);
  EXPECT_EQ(PortLineTerminal(kCom2).Kind, TerminalPc);
}

TEST(WaysOut, TheLineIsFlushedAndClosedWithDtrAsItWas) {
  TestHostInstall();
  OpenCom1(ForgetfulHandler);
  PortOut(kCom1, 'x');
  EXPECT_EQ(RunToExit([] { PcExit(0); }), 0);
  EXPECT_EQ(SimModem[0].fromDoor, "x");
  EXPECT_FALSE(SimModem[0].open);
  ASSERT_EQ(SimModem[0].controls.size(), 1u);
  EXPECT_EQ(SimModem[0].controls[0].lines, 0x03);
}

TEST(WaysOut, SigtermEndsAtOnce) {
  TestHostInstall();
  OpenCom1(ForgetfulHandler);
  TestRaiseSignal(SIGTERM);
  EXPECT_EQ(RunToExit([] { PcStep(); }), 128 + SIGTERM);
  EXPECT_FALSE(SimModem[0].open);
}

TEST(Sighup, ForTheCallersLineDropsItsCarrier) {
  for (bool controlling : {true, false}) {
    TestHostInstall();
    OpenCom1(ForgetfulHandler);
    SimModem[0].controlling = controlling;
    TestRaiseSignal(SIGHUP);
    PcStep();
    EXPECT_EQ((PortIn(kCom1 + 6) & 0x80) != 0, !controlling);
    // Otherwise it was the local keyboard's terminal.
    EXPECT_EQ(BiosKeyboardEnded(), !controlling);
  }
}

}  // namespace
