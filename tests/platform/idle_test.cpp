// The idle step's sleep: one tick for PcIdle, up to the program's own tick
// (at most about a second) for PcIdleUntil.
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/idle.h"
#include "tests/support/test_host.h"

namespace {

TEST(IdleSleep, AsLongAsTheProgramAllows) {
  struct {
    std::int32_t ahead;  // ticks from now to the program's tick
    int timeoutMs;       // the sleep asked of the host
  } cases[] = {
      {1, 55},     {5, 275},    // the program's own tick, 54.9254 ms each
      {18, 989},   {1111, 989},  // at most 18 ticks in one go
      {0, 55},     {-3, 55},     // due or past: the next tick
  };
  for (const auto& c : cases) {
    TestHostInstall();
    AdvanceTicks(0);  // the start of a tick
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
