// A remote caller's key wait sleeps through to its own time-outs instead of
// waking at every tick, and still rings and ends on the tick it should.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/link/caller_input.h"
#include "door/link/link_port.h"
#include "door/startup/session.h"
#include "platform/bios.h"
#include "platform/ports.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

namespace {

struct Wake {
  std::uint32_t tick;     // the tick count when the door went to sleep
  std::size_t sent;       // bytes the door had sent by then
};
std::vector<Wake> sleeps;


void NoHandler() {}

TEST(RemoteKeyWait, SleepsUntilTheBellAndTheTimeOut) {
  TestHostInstall();
  DoorSession.LocalOnly = false;
  DoorSession.RemoteActive = true;
  SetVector(0x0C, NoHandler);
  DoorOpenPort();
  sleeps.clear();
  // A host that sleeps for the whole time asked when nothing comes.
  TestHost.waitsSleepThrough = true;
  TestHost.onWait = [] { sleeps.push_back({BiosTickCount(), SimModem[0].fromDoor.size()}); };
  AdvanceTicks(0);
  std::uint32_t start = BiosTickCount();

  EXPECT_EQ(RunToExit([] { DoorReadKey(); }), 0);
  EXPECT_EQ(SimModem[0].fromDoor, "\a\a\r\n");
  // The bell went at the first tick past 60 seconds (1111 ticks), the
  // time-out at the first past 120 (2203), with about one wake a second.
  std::uint32_t bell = 0;
  for (const Wake& w : sleeps) {
    if (w.sent > 0) {
      bell = w.tick;
      break;
    }
  }
  EXPECT_EQ(bell - start, 1111u);
  EXPECT_EQ(BiosTickCount() - start, 2203u);
  EXPECT_LT(sleeps.size(), 2203u / 18 + 10);
}

}  // namespace
