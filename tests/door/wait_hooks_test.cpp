// The program's hooks in the key wait: DoorWaitHook runs on every pass of a
// wait, DoorSysopKeyHook sees the extended keys SysopKey discards, and
// LastKeyFromCaller tells which side a key came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/link/caller_input.h"
#include "door/link/link_port.h"
#include "door/link/sysop_keys.h"
#include "door/startup/session.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

namespace {

int passes = 0;
void CountPass() { ++passes; }

std::vector<std::uint8_t> seen;
void SeeKey(std::uint8_t scan) { seen.push_back(scan); }

void OpenRemote() {
  DoorSession.LocalOnly = false;
  DoorSession.RemoteActive = true;
  DoorOpenPort();
}

TEST(DoorWaitHook, RunsOnEveryPassOfTheRemoteAndTheLocalWait) {
  TestHostInstall();
  OpenRemote();
  passes = 0;
  DoorWaitHook = CountPass;
  int waits = 0;
  TestHost.onWait = [&] {
    if (++waits == 3) SimModem[0].toDoor += "c";
    if (waits == 6) TestHost.keys += "k";
  };
  EXPECT_EQ(DoorReadKey(), 'c');
  EXPECT_TRUE(LastKeyFromCaller);
  EXPECT_EQ(passes, 4);  // three passes that slept, and the one that found the byte
  EXPECT_EQ(DoorReadKey(), 'k');
  EXPECT_FALSE(LastKeyFromCaller);

  // Local-only: LocalReadKey's wait runs it too.
  TestHostInstall();
  passes = 0;
  DoorWaitHook = CountPass;
  TypeWhenAsked({"", "", "x"});
  EXPECT_EQ(DoorReadKey(), 'x');
  EXPECT_EQ(passes, 3);
}

TEST(DoorSysopKeyHook, SeesTheDiscardedKeysButNotF9OrF10) {
  TestHostInstall();
  seen.clear();
  DoorSysopKeyHook = SeeKey;
  TestHost.keyboardIsTerminal = true;
  TestHost.keys = "\x1b[A\x1bOP";  // Up, F1
  EXPECT_EQ(DoorReadKey(), 0);
  EXPECT_EQ(DoorReadKey(), 0);
  EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x48, 0x3B}));
  TestHost.keys = "\x1b[21~";  // F10 ends the door as ever
  EXPECT_EQ(RunToExit([] { DoorReadKey(); }), 0);
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
