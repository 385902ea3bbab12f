// The door kit's tests: a fresh process with the kit's input state reset,
// a caller on COM1 when asked for, and the caller's bytes put on the line at
// given moments of the test clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "door/link/end_cause.h"
#include "door/link/link_port.h"
#include "door/startup/session.h"
#include "kit/input_internal.h"
#include "kit/kit_internal.h"
#include "platform/bios.h"
#include "quillbox/door.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostInstall();
    quillbox::KitInputReset();
    quillbox::KitAssumeStarted();
    DoorEnding = DoorEndUnknown;
  }

  // A remote caller on COM1, the link open.
  static void Remote() {
    DoorSession.LocalOnly = false;
    DoorSession.RemoteActive = true;
    DoorSession.PageLength = 24;
    DoorOpenPort();
  }
};

// The caller's bytes, each group on the line so that the door finds it
// `ms` milliseconds (of the tick count) after now. The test clock moves a
// tick at each idle step; a group is put out in the step before the tick it
// is due at. Runs as TestHost.onWait.
inline void CallerSendsAt(std::vector<std::pair<std::uint32_t, std::string>> script) {
  auto left = std::make_shared<std::vector<std::pair<std::uint32_t, std::string>>>(std::move(script));
  std::uint32_t start = quillbox::KitNowMs();
  TestHost.onWait = [left, start] {
    std::uint32_t nextTickMs = static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(BiosTickCount() + 1) * 65536000u / 1193180u);
    while (!left->empty() && nextTickMs - start >= left->front().first) {
      SimModem[0].toDoor += left->front().second;
      left->erase(left->begin());
    }
  };
}

// The local time of day moved on by seconds.
inline void AdvanceLocalTime(int seconds) {
  int t = ((TestHost.hour * 60 + TestHost.minute) * 60 + TestHost.second + seconds) % 86400;
  TestHost.hour = t / 3600;
  TestHost.minute = t / 60 % 60;
  TestHost.second = t % 60;
}
