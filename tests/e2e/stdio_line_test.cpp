// The caller on the door's own standard input and output (DOOR_COM1=stdio),
// as Linux BBS software runs a native door under forkpty(); the sysop's
// console on a second terminal (DOOR_CONSOLE).
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/board_text.h"
#include "tests/support/door_sys.h"
#include "tests/support/folders.h"

namespace {

const std::string kName = "A Word Of Wisdom From Sysop\r\n \r\n";
const std::string kStdio = "DOOR_COM1=stdio";


void ExpectModesAsBefore(const termios& now, const termios& before) {
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_oflag, before.c_oflag);
  EXPECT_EQ(now.c_cflag, before.c_cflag);
}

// y, a line, the blank line, Save: the whole visit through the master.
void Visit(BbsDoor& door, const std::string& line) {
  ASSERT_TRUE(door.WaitFor(kQuestion)) << door.Received();
  door.WaitUntilIdle();
  door.Send("y");
  ASSERT_TRUE(door.WaitFor(kEntry)) << door.Received();
  door.WaitUntilIdle();
  std::size_t from = door.Received().size();
  door.Send(line + "\r");
  ASSERT_TRUE(door.WaitFor(line + "\r\n", 5000, from)) << door.Received();
  from = door.Received().size();
  door.Send("\r");
  ASSERT_TRUE(door.WaitFor(kCommand, 5000, from)) << door.Received();
  door.WaitUntilIdle();
  door.Send("s");
  ASSERT_TRUE(door.WaitFor("Save!\r\nSaving....\r\n")) << door.Received();
}

class StdioDoor : public ::testing::TestWithParam<std::string> {};

TEST_P(StdioDoor, ACallerCompletesAVisitOnACookedPty) {
  TempFolder folder;
  bool dropFile = GetParam() == "DOOR.SYS";
  if (dropFile) folder.Write("door.sys", FullDoorSys("COM1:", "\n"));
  BbsDoor door({folder.path(), {dropFile ? "/S:" + folder.path() : "/C:1"}, {kStdio}});
  EXPECT_NE(door.ModesBefore().c_lflag & ICANON, 0u);  // cooked, as forkpty() leaves it
  ASSERT_TRUE(door.WaitFor(kQuestion)) << door.Received();
  termios during = door.ModesNow();
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(during.c_oflag & OPOST, 0u);
  EXPECT_EQ(during.c_cflag, door.ModesBefore().c_cflag);  // speed and format untouched
  Visit(door, "hello world");
  EXPECT_EQ(door.Wait(), 0);
  std::string name = dropFile ? "A Word Of Wisdom From JOHN DOE\r\n \r\n" : kName;
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), name + "hello world\r\n");
  // With no console the local copy goes nowhere: the caller sees each text
  // once, not its mirror as well.
  EXPECT_EQ(Occurrences(door.Received(), kTitle), 2u) << door.Received();  // the greeting and the entry screen
  EXPECT_EQ(Occurrences(door.Received(), kQuestion), 1u);
  ExpectModesAsBefore(door.ModesNow(), door.ModesBefore());
}

INSTANTIATE_TEST_SUITE_P(Starts, StdioDoor, ::testing::Values("C1", "DOOR.SYS"),
                         [](const auto& info) { return info.param == "C1" ? std::string("CommandLine")
                                                                         : std::string("DropFile"); });

class StdioHangUp : public ::testing::TestWithParam<bool> {};

TEST_P(StdioHangUp, EndsTheDoorThroughCarrierLossWithinASecond) {
  TempFolder folder;
  BbsDoor door({folder.path(), {"/C:1"}, {kStdio}});
  ASSERT_TRUE(door.WaitFor(kQuestion)) << door.Received();
  long at = NowMs();
  if (GetParam()) {
    door.CloseMaster();
  } else {
    kill(door.Pid(), SIGHUP);
  }
  EXPECT_EQ(door.Wait(1000), 0);
  EXPECT_LT(NowMs() - at, 1000);
  EXPECT_FALSE(folder.Exists("QUILLBOX.THT"));
}

INSTANTIATE_TEST_SUITE_P(Ways, StdioHangUp, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "MasterClosed" : "Sighup"; });

TEST(StdioConsole, MirrorsTheVisitAndTakesF10) {
  TempFolder folder;
  SpareTerminal console;
  BbsDoor door({folder.path(), {"/C:1"}, {kStdio, "DOOR_CONSOLE=" + console.Path()}, true});
  ASSERT_TRUE(door.WaitFor(kQuestion)) << door.Received();
  ASSERT_TRUE(console.WaitFor(kQuestion)) << console.Screen();
  EXPECT_NE(console.Screen().find(kTitle), std::string::npos);
  EXPECT_EQ(Occurrences(door.Received(), kQuestion), 1u);  // the mirror is not on the caller's line
  EXPECT_EQ(console.ModesNow().c_lflag & (ICANON | ECHO), 0u);
  door.WaitUntilIdle();
  door.Send("y");
  // The rule in code page 437 to the caller, in UTF-8 (U+2550) on the
  // console, whose locale is UTF-8.
  ASSERT_TRUE(door.WaitFor(std::string(70, '\xCD')));
  ASSERT_TRUE(console.WaitFor("\xE2\x95\x90\xE2\x95\x90")) << console.Screen();
  std::size_t from = door.Received().size();
  console.Type("\x1b[21~");  // F10 on xterm
  ASSERT_TRUE(door.WaitFor("Please standby as control returns to the BBS.", 5000, from)) << door.Received();
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_TRUE(console.WaitFor("The SysOp has terminated this program."));
  ExpectModesAsBefore(console.ModesNow(), console.ModesBefore());
  ExpectModesAsBefore(door.ModesNow(), door.ModesBefore());
}

TEST(StdioConsole, F9DropsTheCallerByLettingGoOfThePty) {
  TempFolder folder;
  SpareTerminal console;
  BbsDoor door({folder.path(), {"/C:1"}, {kStdio, "DOOR_CONSOLE=" + console.Path()}});
  ASSERT_TRUE(door.WaitFor(kQuestion)) << door.Received();
  ASSERT_TRUE(console.WaitFor(kQuestion)) << console.Screen();
  std::size_t from = door.Received().size();
  console.Type("\x1b[20~");  // F9 on xterm
  ASSERT_TRUE(door.WaitFor("\a", 5000, from));
  // The door still runs (DTR is held down), yet the caller's end is gone.
  EXPECT_TRUE(door.WaitForHangUp(2000));
  EXPECT_EQ(door.Wait(6000), 0);
}

// The sysop closes the spare terminal mid-visit: no SIGHUP comes (it is no
// controlling terminal), its writes meet EIO and its keyboard the hang-up.
// The caller goes on as with no console at all, to the end and Save.
TEST(StdioConsole, ClosingItLeavesTheCallerToSave) {
  TempFolder folder;
  SpareTerminal console;
  BbsDoor door({folder.path(), {"/C:1"}, {kStdio, "DOOR_CONSOLE=" + console.Path()}});
  ASSERT_TRUE(console.WaitFor(kQuestion)) << console.Screen();
  console.Close();
  Visit(door, "still here");
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), kName + "still here\r\n");
}

TEST(StdioConsole, ShowsTheCarrierLoss) {
  TempFolder folder;
  SpareTerminal console;
  BbsDoor door({folder.path(), {"/C:1"}, {kStdio, "DOOR_CONSOLE=" + console.Path()}});
  ASSERT_TRUE(console.WaitFor(kQuestion)) << console.Screen();
  door.CloseMaster();
  EXPECT_EQ(door.Wait(1000), 0);
  EXPECT_TRUE(console.WaitFor("Program timeout.  Carrier Dropped.\r\nReturning control to BBS.\r\n", 1000))
      << console.Screen();
}

TEST(StdioConsole, OneThatCannotBeOpenedIsReportedInOneLine) {
  TempFolder folder;
  BbsDoor door({folder.path(), {"/C:1"}, {kStdio, "DOOR_CONSOLE=/nonexistent/pts/9"}});
  EXPECT_EQ(door.Wait(), 3);
  // On standard error, which is all the door has, in the cooked mode the
  // pty is still in (LF out as CR LF).
  EXPECT_EQ(door.Received(),
            "\r\r\nQUILLBOX: cannot open the local console (/nonexistent/pts/9): No such file or directory\r\r\n");
}

TEST(StdioLocalOnly, ANoConsoleKeyboardIsReportedNotWaitedOn) {
  // No caller's port in use, and stdio given away: the local keyboard has
  // no keys, and the door says so on standard error.
  TempFolder folder;
  BbsDoor door({folder.path(), {}, {kStdio}});
  EXPECT_EQ(door.Wait(), 3);
  EXPECT_NE(door.Received().find("QUILLBOX: the local keyboard has closed; no key can come\r\r\n"),
            std::string::npos)
      << door.Received();
  EXPECT_EQ(door.Received().find(kQuestion), std::string::npos);
}

}  // namespace
