// Sending on a line that takes nothing: the door sleeps until the line can
// take output, tries no write in between, and still ends after 60 seconds.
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

TEST(StalledLine, NoWriteIsTriedUntilTheLineHasRoom) {
  StalledCaller();
  int attempts = SimModem[0].writeAttempts;
  EXPECT_EQ(attempts, 1);  // the write that found the line full
  int waits = 0;
  int attemptsWhileFull = -1;
  TestHost.onWait = [&] {
    // Half a minute of nothing, then the caller reads again.
    if (++waits == 546) {
      attemptsWhileFull = SimModem[0].writeAttempts;
      SimModem[0].room = 1 << 20;
    }
  };
  SerialSend('x');
  EXPECT_EQ(attemptsWhileFull, attempts);
  EXPECT_EQ(SimModem[0].fromDoor.size(), UartQueueSize);  // the queue went once there was room
}

TEST(StalledLine, EndsTheDoorAfter60SecondsWithoutTryingToWrite) {
  StalledCaller();
  int attempts = SimModem[0].writeAttempts;
  std::uint32_t start = BiosTickCount();
  EXPECT_EQ(RunToExit([] { SerialSend('x'); }), 0);
  // 1111 ticks to the time-out, then up to two seconds for the queue on the
  // way out; the full line is never written to again.
  EXPECT_GE(BiosTickCount() - start, 1111u);
  EXPECT_EQ(SimModem[0].writeAttempts, attempts);
  EXPECT_NE(TestHost.screen.find("No input for 2 minutes."), std::string::npos);
}

}  // namespace
