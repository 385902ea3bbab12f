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
  struct {
    bool carrierReported;  // a hang-up wakes the wait (a pty, a socket), or DCD must be looked at
    std::size_t mostSleeps;
  } cases[] = {
      {false, 2203 / 18 + 10},  // a modem: about one wake a second, for its DCD
      {true, 2},                // one sleep to the bell, one to the time-out
  };
  for (const auto& c : cases) {
    TestHostInstall();
    SimModem[0].carrierReported = c.carrierReported;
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
    // time-out at the first past 120 (2203).
    std::uint32_t bell = 0;
    for (const Wake& w : sleeps) {
      if (w.sent > 0) {
        bell = w.tick;
        break;
      }
    }
    EXPECT_EQ(bell - start, 1111u) << c.carrierReported;
    EXPECT_EQ(BiosTickCount() - start, 2203u) << c.carrierReported;
    EXPECT_LE(sleeps.size(), c.mostSleeps) << c.carrierReported;
  }
}

// A modem's carrier lost while the door sleeps at a key wait is seen within
// a second; a program's wait hook passes at least once a second.
TEST(RemoteKeyWait, LooksAtAModemsCarrierAndTheHookOnceASecond) {
  for (bool hook : {false, true}) {
    TestHostInstall();
    SimModem[0].carrierReported = hook;  // with the hook, no carrier needs a look
    DoorSession.LocalOnly = false;
    DoorSession.RemoteActive = true;
    SetVector(0x0C, NoHandler);
    DoorOpenPort();
    TestHost.waitsSleepThrough = true;
    static std::uint32_t passes;
    passes = 0;
    if (hook) DoorWaitHook = [] { ++passes; };
    AdvanceTicks(0);
    std::uint32_t start = BiosTickCount();
    // The caller hangs up 10 seconds in, during a sleep, unseen by the
    // host's wait.
    static std::uint32_t lost;
    lost = 0;
    TestHost.onWait = [start] {
      if (lost == 0 && BiosTickCount() - start >= 182) {
        lost = BiosTickCount();
        SimModem[0].carrier = false;
      }
    };
    EXPECT_EQ(RunToExit([] { DoorReadKey(); }), 0) << hook;
    EXPECT_EQ(SimModem[0].fromDoor, "") << hook;  // no bell: the carrier was gone
    ASSERT_NE(lost, 0u) << hook;
    EXPECT_LE(BiosTickCount() - lost, 18u) << hook;
    if (hook) {
      EXPECT_GE(passes, 10u);
    }
  }
}

}  // namespace
