// The sysop's F9 and F10 at the local keyboard, in a local-only session.
#include <gtest/gtest.h>

#include "door/link/caller_input.h"
#include "door/link/link_port.h"
#include "door/link/local_keys.h"
#include "door/link/sysop_keys.h"
#include "door/startup/session.h"
#include "platform/bios.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

namespace {

// Keys as an xterm sends them.
const std::string kF9 = "\x1b[20~";
const std::string kF10 = "\x1b[21~";

// Types a key at the local terminal and reads it the way the door does.
int Press(const std::string& sequence) {
  TestHost.keyboardIsTerminal = true;
  TestHost.keys = sequence;
  return RunToExit([] { DoorReadKey(); });
}

TEST(SysopKey, OtherExtendedKeysBecomeCharacterZero) {
  // Up, Shift-F9, Ctrl-F9, Alt-F9, F1, F11, Shift-F10
  for (const char* key : {"\x1b[A", "\x1b[20;2~", "\x1b[20;5~", "\x1b[20;3~", "\x1bOP", "\x1b[23~",
                          "\x1b[21;2~"}) {
    TestHostInstall();
    TestHost.keyboardIsTerminal = true;
    TestHost.keys = key;
    EXPECT_EQ(DoorReadKey(), 0) << key + 1;
    EXPECT_FALSE(LastKeyExtended);
  }
}

TEST(SysopKey, F10ShowsTheNoticeAndEnds) {
  TestHostInstall();
  DoorSession.PageLength = 24;
  DoorSession.WindowRow = 5;  // a sub-window: reset to the whole screen first
  EXPECT_EQ(Press(kF10), 0);
  EXPECT_EQ(TestHost.screen,
            "\x1b[1;1H\x1b[2J"
            "The SysOp has terminated this program.\r\n"
            "Please standby as control returns to the BBS.");
  EXPECT_EQ(DoorSession.WindowRow, 1);
}

TEST(SysopKey, F9SendsNoiseAndABellThenWaitsOutTheHangUp) {
  TestHostInstall();
  std::uint32_t before = 0;
  EXPECT_EQ(Press(kF9), 0);
  const std::string& shown = TestHost.screen;
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), '\a');
  std::string noise = shown.substr(0, shown.size() - 1);
  EXPECT_GE(noise.size(), 8u);
  EXPECT_LE(noise.size(), 22u);
  for (unsigned char c : noise) {
    EXPECT_GE(c, 33);
    EXPECT_LE(c, 254);
  }
  EXPECT_GE(BiosTickCount() - before, 55u);  // the hang-up held for more than 2 seconds
}

TEST(SysopKey, KeysFlushedBeforeAreNeverActedOn) {
  TestHostInstall();
  TestHost.keyboardIsTerminal = true;
  TestHost.keys = kF10;
  DoorFlushInput();
  TestHost.keys += "k";  // after whatever the flush left
  EXPECT_EQ(DoorReadKey(), 'k');
}

// A caller on COM1 with the link open.
void OpenRemote() {
  DoorSession.LocalOnly = false;
  DoorSession.RemoteActive = true;
  DoorSession.PageLength = 24;
  DoorOpenPort();
}

TEST(SysopKeyRemote, F10TellsTheCallerAndKeepsTheLineUp) {
  TestHostInstall();
  OpenRemote();
  EXPECT_EQ(Press(kF10), 0);
  EXPECT_EQ(SimModem[0].fromDoor,
            "\x1b[1;1H\x1b[2J"
            "The SysOp has terminated this program.\r\n"
            "Please standby as control returns to the BBS.");
  ASSERT_FALSE(SimModem[0].controls.empty());
  EXPECT_EQ(SimModem[0].controls.back().lines & 0x01, 0x01);  // DTR still up
}

TEST(SysopKeyRemote, F9SendsNoiseThenHoldsTheLineDown) {
  TestHostInstall();
  OpenRemote();
  EXPECT_EQ(Press(kF9), 0);
  const std::string& sent = SimModem[0].fromDoor;
  ASSERT_GE(sent.size(), 9u);
  EXPECT_EQ(sent.back(), '\a');
  std::string noise = sent.substr(0, sent.size() - 1);
  EXPECT_GE(noise.size(), 8u);
  EXPECT_LE(noise.size(), 22u);
  for (unsigned char c : noise) EXPECT_TRUE(c >= 33 && c <= 254) << int(c);
  // The noise and the bell went out before DTR dropped, and it stayed down
  // for at least 55 ticks until the end.
  const SimModemControl& drop = SimModem[0].controls.back();
  EXPECT_EQ(drop.lines & 0x01, 0);
  EXPECT_EQ(drop.sentBefore, sent.size());
  EXPECT_GE(BiosTickCount() - drop.tick, 55u);
}

}  // namespace
