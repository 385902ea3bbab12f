// The way out when something happens on it: a signal or a fault inside the
// exit work still leaves every hook run and the terminals put back.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/idle.h"
#include "platform/pc.h"
#include "tests/support/test_host.h"

namespace {

bool laterHookRan = false;
void LaterHook() { laterHookRan = true; }
void SigtermArrives() {
  TestRaiseSignal(SIGTERM);
  PcStep();
}
void HookFails() { PcFatal("a hook's own operation failed"); }

class ProcessExit : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostInstall();
    laterHookRan = false;
    PcAtExit(LaterHook);  // hooks run newest first: this one runs last
  }
};

TEST_F(ProcessExit, SigtermDuringTheExitLetsItFinish) {
  PcAtExit(SigtermArrives);
  EXPECT_EQ(RunToExit([] { PcExit(0); }), 0);
  EXPECT_TRUE(laterHookRan);
  EXPECT_EQ(TestHost.restores, 1);
}

TEST_F(ProcessExit, FaultInsideAHookStillFinishesTheExit) {
  PcAtExit(HookFails);
  EXPECT_EQ(RunToExit([] { PcExit(0); }), PcFatalExitCode);
  EXPECT_TRUE(laterHookRan);
  EXPECT_EQ(TestHost.restores, 1);
}

}  // namespace
