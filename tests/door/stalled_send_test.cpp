// Sending on a line that takes nothing: the door sleeps, tries the line
// once at each wake (a line may take bytes again without saying so), goes
// on as soon as the line takes a byte, and still ends after 60 seconds of
// nothing taken.
#include <gtest/gtest.h>

#include "core/uart8250.h"

#include "door/link/link_port.h"
#include "door/link/serial.h"
#include "door/startup/session.h"
#include "platform/bios.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

namespace {

// A caller on COM1 whose line has stopped taking output: the transmit
// queue (UartQueueSize bytes) has filled and the door's write found no room.
void StalledCaller() {
  TestHostInstall();
  DoorSession.LocalOnly = false;
  DoorSession.RemoteActive = true;
  DoorOpenPort();
  SimModem[0].room = 0;
  for (std::size_t i = 0; i < UartQueueSize; ++i) SerialSend('q');
}

// The idle steps of the wait (each sleeps one tick on the test host).
int waits = 0;

TEST(StalledLine, ACallerWhoTakesAByteEveryHalfMinuteIsServed) {
  StalledCaller();
  SimModem[0].roomUnreported = true;  // as a Unix socket's slow reader
  EXPECT_EQ(SimModem[0].writeAttempts, 1);  // the write that found the line full
  waits = 0;
  TestHost.onWait = [] {
    // 546 ticks: half a minute; then the caller takes one byte.
    if (++waits % 546 == 0) SimModem[0].room = 1;
  };
  // Each byte waits for one taken: four of them, two minutes in all.
  for (char c : std::string("abcd")) SerialSend(static_cast<std::uint8_t>(c));
  // Each goes at the wake after the byte was taken: the try finds the room.
  EXPECT_GE(waits, 4 * 546);
  EXPECT_LE(waits, 4 * 546 + 4);
  EXPECT_EQ(SimModem[0].fromDoor, std::string(4, 'q'));
  // One write tried at each wake, beside the two that each byte taken
  // costs: the write that takes it, and the next, which finds no room.
  EXPECT_LE(SimModem[0].writeAttempts, 1 + waits + 2 * 4);
  EXPECT_EQ(TestHost.screen.find("No input for 2 minutes."), std::string::npos);
}

TEST(StalledLine, EndsTheDoorAfter60SecondsOfNothingTaken) {
  StalledCaller();
  waits = 0;
  TestHost.onWait = [] { ++waits; };
  std::uint32_t start = BiosTickCount();
  EXPECT_EQ(RunToExit([] { SerialSend('x'); }), 0);
  // 1111 ticks to the time-out, then up to two seconds for the queue on the
  // way out.
  EXPECT_GE(BiosTickCount() - start, 1111u);
  EXPECT_LE(SimModem[0].writeAttempts, 1 + waits);
  EXPECT_EQ(SimModem[0].fromDoor, "");
  EXPECT_NE(TestHost.screen.find("No input for 2 minutes."), std::string::npos);
}

}  // namespace
