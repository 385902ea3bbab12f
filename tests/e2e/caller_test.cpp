// A remote caller on a real line: build/quillbox /C:1 with COM1 on a pty the
// test holds as the caller, or on a socket passed as fd:N.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/caller_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/board_text.h"
#include "tests/support/folders.h"

namespace {

bool HaveFaketime() {
  return access("/usr/bin/faketime", X_OK) == 0 || access("/usr/local/bin/faketime", X_OK) == 0;
}

class RemoteCaller : public ::testing::TestWithParam<CallerLine::Kind> {};

TEST_P(RemoteCaller, VisitsTheDoor) {
  TempFolder folder;
  folder.Write("QUILLBOX.THT", "Be kind to the sysop.\r\n");
  CallerLine caller(GetParam());
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv()}, false});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor(kQuestion)) << caller.Received();
  const std::string& got = caller.Received();
  std::size_t title = got.find(kTitle);
  std::size_t thought = got.find("\r\nBe kind to the sysop.\r\n");
  ASSERT_NE(title, std::string::npos);
  ASSERT_NE(thought, std::string::npos);
  EXPECT_LT(title, thought);
  ASSERT_TRUE(door.WaitFor(kQuestion));
  EXPECT_NE(door.Screen().find("Be kind to the sysop."), std::string::npos);  // mirrored

  std::size_t before = caller.Received().size();
  caller.Send("x");  // not an answer: nothing comes back
  usleep(200000);
  caller.WaitFor("never", 100);
  EXPECT_EQ(caller.Received().size(), before);
  caller.Send("n");
  EXPECT_TRUE(caller.WaitFor("No!\r\n \r\n\r\n")) << caller.Received().substr(before);
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_NE(door.Screen().find("No!\r\n"), std::string::npos);
  if (GetParam() == CallerLine::Pty) {
    // The line is back in the modes it had.
    EXPECT_EQ(caller.ModesNow().c_lflag, caller.ModesBefore().c_lflag);
    EXPECT_EQ(caller.ModesNow().c_iflag, caller.ModesBefore().c_iflag);
    EXPECT_EQ(caller.ModesNow().c_oflag, caller.ModesBefore().c_oflag);
  }
}

TEST_P(RemoteCaller, HangingUpEndsTheDoorWithinASecond) {
  TempFolder folder;
  CallerLine caller(GetParam());
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv()}, false});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor(kQuestion));
  ASSERT_TRUE(door.WaitFor(kQuestion));
  caller.HangUp();
  EXPECT_TRUE(door.WaitFor("Program timeout.  Carrier Dropped.\r\nReturning control to BBS.\r\n", 1000))
      << door.Screen();
  EXPECT_EQ(door.Wait(1000), 0);
}

// A SIGHUP that another process sends (as BBS software does when its
// caller has gone) is a carrier loss, whatever the line.
TEST_P(RemoteCaller, SighupFromAnotherProcessIsACarrierLoss) {
  TempFolder folder;
  CallerLine caller(GetParam());
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv()}, false});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor(kQuestion));
  ASSERT_TRUE(door.WaitFor(kQuestion));
  WaitUntilDoorIdle(door.Pid());
  long at = NowMs();
  kill(door.Pid(), SIGHUP);
  EXPECT_TRUE(door.WaitFor("Program timeout.  Carrier Dropped.\r\nReturning control to BBS.\r\n", 1000))
      << door.Screen();
  EXPECT_EQ(door.Wait(1000), 0);
  EXPECT_LT(NowMs() - at, 1000);
}

// The sysop closes the terminal the door runs on: the kernel's SIGHUP, then
// EIO. The caller goes on without the local screen, to the end and Save.
TEST_P(RemoteCaller, ClosingTheSysopsTerminalLeavesTheCallerToSave) {
  TempFolder folder;
  CallerLine caller(GetParam());
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv()}, false});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor(kQuestion));
  ASSERT_TRUE(door.WaitFor(kQuestion));
  door.CloseTerminal();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("y");
  ASSERT_TRUE(caller.WaitFor(kEntry)) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("still here\r\r");
  ASSERT_TRUE(caller.WaitFor(kCommand)) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("s");
  EXPECT_TRUE(caller.WaitFor("Saving....\r\n")) << caller.Received();
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), "A Word Of Wisdom From Sysop\r\n \r\nstill here\r\n");
}

TEST_P(RemoteCaller, BellAfter60SecondsAndTheEndAfter120UnderFaketime) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  TempFolder folder;
  CallerLine caller(GetParam());
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv()}, false}, {"faketime", "-f", "+0 x20"});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor(kQuestion, 10000));
  long asked = NowMs();
  ASSERT_TRUE(caller.WaitFor(kQuestion + "\a", 10000)) << caller.Received();
  long bell = NowMs();
  ASSERT_TRUE(door.WaitFor("Program timeout.  No input for 2 minutes.\r\n", 10000)) << door.Screen();
  long end = NowMs();
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_TRUE(caller.WaitFor(kQuestion + "\a\a\r\n", 1000));
  // At twenty times the speed: 60 s are 3 s, 120 s are 6 s.
  EXPECT_GE(bell - asked, 2500);
  EXPECT_GE(end - bell, 2500);
}

INSTANTIATE_TEST_SUITE_P(Lines, RemoteCaller, ::testing::Values(CallerLine::Pty, CallerLine::Socket),
                         [](const auto& info) { return info.param == CallerLine::Pty ? "Pty" : "Socket"; });

TEST(RemoteLine, ADeviceThatCannotBeOpenedIsReportedInOneLine) {
  TempFolder folder;
  PtySession door({folder.path(), {"/C:1"}, {"DOOR_COM1=/nonexistent/ttyS9"}, false});
  EXPECT_EQ(door.Wait(), 3);
  std::string report = "QUILLBOX: cannot open COM1 (/nonexistent/ttyS9): No such file or directory\r\n";
  std::size_t at = door.Screen().find(report);
  ASSERT_NE(at, std::string::npos) << door.Screen();
  EXPECT_EQ(door.Screen().find(kQuestion), std::string::npos);
  // The report is the last thing on the screen.
  EXPECT_EQ(at + report.size(), door.Screen().size());
}

TEST(RemoteLine, SigtermPutsTheLineBackInItsModes) {
  TempFolder folder;
  CallerLine caller(CallerLine::Pty);
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv()}, false});
  ASSERT_TRUE(caller.WaitFor(kQuestion));
  EXPECT_EQ(caller.ModesNow().c_lflag & ICANON, 0u);  // raw while the door has it
  kill(door.Pid(), SIGTERM);
  EXPECT_EQ(door.Wait(), 128 + SIGTERM);
  EXPECT_EQ(caller.ModesNow().c_lflag, caller.ModesBefore().c_lflag);
  EXPECT_EQ(caller.ModesNow().c_iflag, caller.ModesBefore().c_iflag);
  EXPECT_EQ(caller.ModesNow().c_oflag, caller.ModesBefore().c_oflag);
}

}  // namespace
