// The door kit when the door slips: a call before Start, a second Start,
// a way out without End; and what the kit sends a caller whatever the door
// writes: CR LF for a line feed alone, no ANSI to a caller without it, a
// seed of 0 that differs between doors started in the same instant.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/caller_line.h"
#include "tests/e2e/kit_door_options.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/door_sys.h"
#include "tests/support/folders.h"

namespace {

// The door run with its standard error in STDERR.TXT of its folder.
const std::vector<std::string> kErrorToFile = {"sh", "-c", "exec \"$0\" \"$@\" 2>STDERR.TXT"};

void ExpectModesRestored(const termios& now, const termios& before) {
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_oflag, before.c_oflag);
}

// ------------------------------------------------------------ before Start

struct EarlyCase {
  const char* name;
  const char* show;
  const char* call;
};

class CallBeforeStart : public ::testing::TestWithParam<EarlyCase> {};

TEST_P(CallBeforeStart, EndsTheDoorWithAProgrammingError) {
  const EarlyCase& c = GetParam();
  TempFolder folder;
  PtySession door(KitDoor(folder, c.show, {"/N:Jane_Doe"}), kErrorToFile);
  EXPECT_EQ(door.Wait(), 3) << door.Screen();
  EXPECT_EQ(folder.Read("STDERR.TXT"),
            std::string("door kit: programming error: ") + c.call + " was called before Start\n");
  EXPECT_EQ(door.Screen().find("before Start"), std::string::npos) << door.Screen();
  ExpectModesRestored(door.ModesNow(), door.ModesBefore());
}

INSTANTIATE_TEST_SUITE_P(Calls, CallBeforeStart,
                         ::testing::Values(EarlyCase{"Write", "early", "WriteLine"},
                                           EarlyCase{"Read", "earlyread", "ReadKey"},
                                           EarlyCase{"SharedFile", "earlyupdate", "UpdateFile"},
                                           EarlyCase{"DoorLog", "earlylog", "Log"}),
                         [](const auto& info) { return info.param.name; });

TEST(SecondStart, EndsTheDoorWithAProgrammingErrorAndRestoresTheTerminals) {
  TempFolder folder;
  CallerLine caller(CallerLine::Pty);
  PtySession door(KitDoor(folder, "twice", {"/C:1", "/N:Jane_Doe"}, {caller.DoorEnv()}), kErrorToFile);
  EXPECT_TRUE(caller.WaitFor("Goodbye: Fault\r\n")) << caller.Received();
  EXPECT_EQ(door.Wait(), 3) << door.Screen();
  EXPECT_EQ(folder.Read("STDERR.TXT"), "KITDOOR: programming error: Start was called a second time\n");
  // Not a sysop's fault in the switches: nothing in the error log.
  EXPECT_EQ(door.Screen().find("ERROR"), std::string::npos) << door.Screen();
  EXPECT_FALSE(folder.Exists("KITDOOR.ERR"));
  EXPECT_EQ(folder.Read("GOODBYE.TXT"), "Fault\n");
  ExpectModesRestored(door.ModesNow(), door.ModesBefore());
  ExpectModesRestored(caller.ModesNow(), caller.ModesBefore());
}

// ------------------------------------------------------- way out, no End

class EndWithoutEnd : public ::testing::TestWithParam<const char*> {};

// Returned from main or called exit: the goodbye hook runs while the
// caller is there, the sysop's screen scrolls whole again, and both
// terminals have their modes back.
TEST_P(EndWithoutEnd, RunsTheGoodbyeHookAndRestoresEveryTerminal) {
  std::string how = GetParam();
  TempFolder folder;
  CallerLine caller(CallerLine::Pty);
  PtySession door(KitDoor(folder, how, {"/C:1", "/N:Jane_Doe"}, {caller.DoorEnv()}));
  EXPECT_TRUE(caller.WaitFor("leaving by " + how + "\r\nGoodbye: Normal\r\n")) << caller.Received();
  EXPECT_EQ(door.Wait(), 0) << door.Screen();
  EXPECT_EQ(folder.Read("GOODBYE.TXT"), "Normal\n");
  std::size_t region = door.Screen().rfind("\x1b[1;24r");
  ASSERT_NE(region, std::string::npos) << door.Screen();
  EXPECT_NE(door.Screen().find("\x1b[r", region), std::string::npos) << door.Screen();
  ExpectModesRestored(door.ModesNow(), door.ModesBefore());
  ExpectModesRestored(caller.ModesNow(), caller.ModesBefore());
}

INSTANTIATE_TEST_SUITE_P(Ways, EndWithoutEnd, ::testing::Values("return", "exit"));

// ------------------------------------------------------------- line ends

TEST(LineEnds, ALineFeedAloneReachesTheCallerAsCrLf) {
  TempFolder folder;
  CallerLine caller(CallerLine::Socket);
  PtySession door(KitDoor(folder, "lines", {"/C:1", "/N:Jane_Doe"}, {caller.DoorEnv()}));
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("press a key")) << caller.Received();
  EXPECT_EQ(caller.Received(), "one\r\ntwo\r\nthree\r\nfour\r\n\r\nfive\r\npress a key\r\n");
  ASSERT_TRUE(door.WaitFor("press a key"));
  EXPECT_NE(door.Screen().find("one\r\ntwo\r\nthree\r\nfour\r\n\r\nfive\r\n"), std::string::npos) << door.Screen();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0);
}

// ------------------------------------------------------- caller, no ANSI

// The sysop's F10 to a caller whose drop file says no graphics: the notice
// comes without a clear or a cursor move.
TEST(NoAnsiCaller, GetsTheSysopsReturnNoticeAsPlainLines) {
  TempFolder folder;
  folder.Write("node/DOOR.SYS", DoorSysLines({{1, "COM1:"}, {2, "38400"}, {10, "JANE DOE"}, {19, "45"}, {20, "NG"}, {21, "24"}}));
  CallerLine caller(CallerLine::Socket);
  PtySession door(KitDoor(folder, "lines", {"/S:" + folder.path() + "/node"}, {caller.DoorEnv()}));
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("press a key\r\n")) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  door.Type("\x1b[21~");  // F10 on xterm
  ASSERT_TRUE(caller.WaitFor("control returns to the BBS.")) << caller.Received();
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_NE(caller.Received().find("press a key\r\n\r\nThe SysOp has terminated this program.\r\n"),
            std::string::npos)
      << caller.Received();
  EXPECT_EQ(caller.Received().find('\x1b'), std::string::npos) << caller.Received();
}

// ------------------------------------------------------------------ seed

// Doors started at the same instant of a frozen clock: SeedRandom(0)
// deals them apart.
std::string NumbersAtAFrozenInstant() {
  TempFolder folder;
  PtySession door(KitDoor(folder, "randomclock", {"/N:Jane_Doe"}), {"faketime", "-f", "2026-03-01 12:00:00"});
  if (!door.WaitFor("press a key")) return "<no numbers>";
  std::size_t at = door.Screen().find("random: ");
  std::string numbers = door.Screen().substr(at, door.Screen().find("\r\n", at) - at);
  door.Type("x");
  door.Wait();
  return numbers;
}

TEST(SeedZero, DiffersBetweenDoorsStartedAtTheSameInstant) {
  if (access("/usr/bin/faketime", X_OK) != 0) GTEST_SKIP() << "faketime is not installed";
  std::string first = NumbersAtAFrozenInstant();
  ASSERT_NE(first, "<no numbers>");
  EXPECT_NE(first, NumbersAtAFrozenInstant());
}

}  // namespace
