// The idle step's sleep: one tick for PcIdle, up to the program's own tick
// for PcIdleUntil (at most about a second while a modem's carrier needs
// looking at).
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/idle.h"
#include "platform/ports.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

namespace {

TEST(IdleSleep, AsLongAsTheProgramAllows) {
  struct {
    bool modem;          // COM1 is open on a line whose DCD the PC must look at
    std::int32_t ahead;  // ticks from now to the program's tick
    int timeoutMs;       // the sleep asked of the host
  } cases[] = {
      {false, 1, 55},      {false, 5, 275},      // the program's own tick, 54.9254 ms each
      {false, 1111, 61023},                      // a key wait's bell, in one sleep
      {false, 70000, 3598719},                   // an hour at most (65520 ticks)
      {true, 18, 989},     {true, 1111, 989},    // a modem's carrier: 18 ticks at most
      {false, 0, 55},      {false, -3, 55},      // due or past: the next tick
  };
  for (const auto& c : cases) {
    TestHostInstall();
    SimModem[0].carrierReported = !c.modem;
    PortOut(0x3FC, 0x08);  // MCR OUT2: the driver's install opens the line
    AdvanceTicks(0);       // the start of a tick
    PcIdleUntil(BiosTickCount() + static_cast<std::uint32_t>(c.ahead));
    ASSERT_EQ(TestHost.waitTimeouts.size(), 1u) << c.ahead;
    EXPECT_NEAR(TestHost.waitTimeouts[0], c.timeoutMs, 1) << c.ahead;
  }
  TestHostInstall();
  AdvanceTicks(0);
  PcIdle();
  ASSERT_EQ(TestHost.waitTimeouts.size(), 1u);
  EXPECT_NEAR(TestHost.waitTimeouts[0], 55, 1);
}

TEST(IdleSleep, AFullKeyboardBufferWantsNoKeyUntilOneIsTaken) {
  TestHostInstall();
  TestHost.keys = std::string(20, 'k');
  PcIdle();
  EXPECT_EQ(TestHost.keys.size(), 5u);  // 15 in the buffer, the rest wait in the host
  PcIdle();
  std::uint16_t key;
  ASSERT_TRUE(BiosKeyRead(key));
  PcIdle();
  EXPECT_EQ(TestHost.waitsForKeys, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(TestHost.keys.size(), 4u);
}

}  // namespace
