// The door kit's features as a caller and a sysop see them, each run of
// tests/doors/kit_door showing one: the caller's fields from the drop files
// BBS software writes, the screen calls with and without ANSI, output of
// any length, the more prompt, the door's own random numbers beside the
// line noise's, and the goodbye hook on every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/caller_line.h"
#include "tests/e2e/kit_door_options.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/case_names.h"
#include "tests/support/door_sys.h"
#include "tests/support/drop_file_test.h"
#include "tests/support/folders.h"

namespace {

struct DoorSysFields {
  std::string port = "COM1:", speed = "38400", node = "3", level = "30", graphics = "GR", page = "24";
};

// A 52-line DOOR.SYS for JANE DOE of Springfield, handle Night Owl, 45
// minutes offered.
std::string DoorSys(const DoorSysFields& f) {
  return DoorSysLines({{1, f.port}, {2, f.speed}, {4, f.node}, {10, "JANE DOE"}, {11, "Springfield"},
                       {15, f.level}, {19, "45"}, {20, f.graphics}, {21, f.page}, {36, "Night Owl"}});
}

// ----------------------------------------------------------------- caller

struct CallerCase {
  const char* name;
  std::string fixture;     // folder/file under tests/fixtures/dropfiles, or empty
  std::string bytes;       // the drop file's bytes when there is no fixture
  std::string written;     // its name in the node folder; empty: no drop file
  std::string dropSwitch;  // the folder is put after it
  std::string shown;
};

class CallerFields : public ::testing::TestWithParam<CallerCase> {};

TEST_P(CallerFields, ComeFromTheDropFileTheBbsWrote) {
  const CallerCase& c = GetParam();
  TempFolder folder;
  std::string dropSwitch = c.dropSwitch;
  if (!c.fixture.empty()) {
    ASSERT_TRUE(CopyDropFileFixture(c.fixture, folder.path() + "/node/" + c.written));
  } else if (!c.written.empty()) {
    folder.Write("node/" + c.written, c.bytes);
  }
  if (!c.written.empty()) dropSwitch += folder.path() + "/node";
  PtySession door(KitDoor(folder, "caller", {dropSwitch}));
  ASSERT_TRUE(door.WaitFor("press a key")) << door.Screen();
  EXPECT_NE(door.Screen().find(c.shown + "\r\n"), std::string::npos) << door.Screen();
  door.Type("x");
  EXPECT_EQ(door.Wait(), 0);
}

// A PCBOARD.SYS record of a local caller at node 5 without graphics.
std::string PcBoardSys() {
  std::string bytes(128, ' ');
  bytes.replace(11, 1, "N");
  bytes.replace(18, 5, "Local");
  bytes[61] = 30;  // minutes, 16-bit
  bytes[62] = 0;
  bytes.replace(84, 8, "JANE DOE");
  bytes[111] = 5;
  bytes[125] = '0';
  return bytes;
}

DoorSysFields OddFields() {
  DoorSysFields f;
  f.port = "COM0:";
  f.speed = "fast";
  f.node = "x";
  f.level = "";
  f.graphics = "??";
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallerFields,
    ::testing::Values(
        CallerCase{"DoorSysGap", "castellotti-cycon-odyssey/DOOR.SYS", "", "DOOR.SYS", "/S:",
                   "name=CORPORAL CLEGG|real=CORPORAL CLEGG|alias=Corporal Clegg|location=Media, PA|node=2|"
                   "level=255|baud=0|local=1|ansi=1|page=23"},
        CallerCase{"DorInfoRemoteAccess", "verta1878-OpenOLMS/DORINFO1.DEF", "", "DORINFO1.DEF", "/R1:",
                   "name=PETE ROCCA|real=|alias=|location=LONDON             ON CAN|node=1|level=65535|"
                   "baud=0|local=1|ansi=1|page=24"},
        CallerCase{"PcBoardSys", "", PcBoardSys(), "PCBOARD.SYS", "/P:",
                   "name=JANE DOE|real=|alias=|location=|node=5|level=0|baud=0|local=1|ansi=0|page=24"},
        // Odd values in the other fields leave them unknown; start-up goes on.
        CallerCase{"DoorSysOddFields", "", DoorSys(OddFields()), "DOOR.SYS", "/S:",
                   "name=JANE DOE|real=JANE DOE|alias=Night Owl|location=Springfield|node=0|level=0|baud=0|"
                   "local=1|ansi=1|page=24"},
        CallerCase{"NoDropFile", "", "", "", "/N:Jane_Doe",
                   "name=Jane Doe|real=|alias=|location=|node=0|level=0|baud=0|local=1|ansi=1|page=24"}),
    [](const auto& info) { return info.param.name; });

TEST(CallerFieldsRemote, ComeWithTheCallerOnTheLine) {
  TempFolder folder;
  ASSERT_TRUE(CopyDropFileFixture("dextercf-demoscene/DOOR.SYS", folder.path() + "/node/DOOR.SYS"));
  CallerLine caller(CallerLine::Pty);
  PtySession door(KitDoor(folder, "caller", {"/S:" + folder.path() + "/node"}, {caller.DoorEnv()}));
  ASSERT_TRUE(caller.WaitFor("press a key")) << caller.Received();
  EXPECT_NE(caller.Received().find("name=Dexter Cellfish|real=Dexter Cellfish|alias=dexter|location=Hokksund|"
                                   "node=1|level=255|baud=38400|local=0|ansi=1|page=24\r\n"),
            std::string::npos)
      << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0);
}

// ------------------------------------------------------------ screen calls

TEST(ScreenCalls, SendAnsiToAnAnsiCaller) {
  TempFolder folder;
  folder.Write("node/DOOR.SYS", DoorSys({}));
  CallerLine caller(CallerLine::Socket);
  PtySession door(KitDoor(folder, "screen", {"/S:" + folder.path() + "/node"}, {caller.DoorEnv()}));
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("press a key")) << caller.Received();
  EXPECT_EQ(caller.Received(), "\x1b[0;1;33;44mcolour\x1b[0m\x1b[5;10H\x1b[2J\x1b[H" + std::string(600, 'x') +
                                   "end\r\npress a key\r\n");
  ASSERT_TRUE(door.WaitFor("press a key"));
  EXPECT_NE(door.Screen().find("\x1b[0;1;33;44mcolour\x1b[0m\x1b[5;10H\x1b[2J\x1b[H"), std::string::npos);
  WaitUntilDoorIdle(door.Pid());
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0);
}

TEST(ScreenCalls, SendPlainTextToACallerWithoutAnsi) {
  TempFolder folder;
  DoorSysFields f;
  f.graphics = "NG";
  folder.Write("node/DOOR.SYS", DoorSys(f));
  CallerLine caller(CallerLine::Socket);
  PtySession door(KitDoor(folder, "screen", {"/S:" + folder.path() + "/node"}, {caller.DoorEnv()}));
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("press a key")) << caller.Received();
  // No colour, no cursor move; the clear is a form feed.
  EXPECT_EQ(caller.Received(), "colour\f" + std::string(600, 'x') + "end\r\npress a key\r\n");
  // The sysop's ANSI console is cleared its own way.
  ASSERT_TRUE(door.WaitFor("press a key"));
  EXPECT_NE(door.Screen().find("colour\x1b[2J"), std::string::npos) << door.Screen();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0);
}

// -------------------------------------------------------------- UTF-8 text

// The door's UTF-8 literals, made code page 437: so the caller's BBS
// terminal gets them, and the sysop's UTF-8 terminal shows them as written.
TEST(SourceText, ReachesTheCallerInCodePage437) {
  TempFolder folder;
  CallerLine caller(CallerLine::Socket);
  DoorOptions options = KitDoor(folder, "text", {"/C:1", "/N:Jane_Doe"}, {caller.DoorEnv()});
  options.utf8 = true;
  PtySession door(options);
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("press a key")) << caller.Received();
  EXPECT_EQ(caller.Received(), "\xc9\xcd\xbb Caf\x82, na\x8bve, 5 ?\r\nterminal=pc\r\npress a key\r\n");
  ASSERT_TRUE(door.WaitFor("press a key"));
  EXPECT_NE(door.Screen().find("\u2554\u2550\u2557 Caf\u00e9, na\u00efve, 5 ?\r\n"), std::string::npos)
      << door.Screen();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0);
}

// The same literals to a caller on a UTF-8 terminal: the line turns the code
// page 437 back into UTF-8, so the caller sees them as written, and the
// door's Caller says which terminal it has.
TEST(SourceText, ReachesAUtf8CallerAsWritten) {
  TempFolder folder;
  CallerLine caller(CallerLine::Pty);
  PtySession door(KitDoor(folder, "text", {"/C:1", "/N:Jane_Doe"}, {caller.DoorEnv(), "DOOR_TERMINAL=utf8"}));
  ASSERT_TRUE(caller.WaitFor("press a key")) << caller.Received();
  EXPECT_EQ(caller.Received(), "\u2554\u2550\u2557 Caf\u00e9, na\u00efve, 5 ?\r\nterminal=utf8\r\npress a key\r\n");
  WaitUntilDoorIdle(door.Pid());
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0);
}

// ------------------------------------------------------------------ paging

std::string Lines(int first, int last) {
  std::string text;
  for (int n = first; n <= last; ++n) text += "line " + std::to_string(n) + "\r\n";
  return text;
}

TEST(Paging, StopsEveryPageAndNStopsTheOutputUntilTheNextKey) {
  TempFolder folder;
  DoorSysFields f;
  f.page = "10";
  folder.Write("node/DOOR.SYS", DoorSys(f));
  CallerLine caller(CallerLine::Socket);
  PtySession door(KitDoor(folder, "paging", {"/S:" + folder.path() + "/node"}, {caller.DoorEnv()}));
  caller.DoorStarted();
  const std::string erase = "\r      \r";
  ASSERT_TRUE(caller.WaitFor("[More]")) << caller.Received();
  EXPECT_EQ(caller.Received(), Lines(1, 9) + "[More]");
  WaitUntilDoorIdle(door.Pid());
  caller.Send(" ");  // any key goes on
  ASSERT_TRUE(caller.WaitFor("[More]", 5000, Lines(1, 9).size() + 6)) << caller.Received();
  EXPECT_EQ(caller.Received(), Lines(1, 9) + "[More]" + erase + Lines(10, 18) + "[More]");
  WaitUntilDoorIdle(door.Pid());
  std::size_t before = caller.Received().size();
  caller.Send("n");  // stops the output: the rest of the lines and the question never come
  WaitUntilDoorIdle(door.Pid());
  ASSERT_TRUE(caller.WaitFor(erase, 5000, before));
  EXPECT_EQ(caller.Received().substr(before), erase);
  caller.Send("x");  // the door's own key read: output flows again
  ASSERT_TRUE(caller.WaitFor("press a key")) << caller.Received();
  EXPECT_EQ(caller.Received().substr(before), erase + "after the key\r\npress a key\r\n");
  WaitUntilDoorIdle(door.Pid());
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0);
}

// ------------------------------------------------------------------ random

// The numbers a run of kit_door shows with /+random<how>.
std::string RandomRun(const std::string& how) {
  TempFolder folder;
  PtySession door(KitDoor(folder, "random" + how, {"/N:Jane_Doe"}));
  if (!door.WaitFor("press a key")) return "<no numbers>";
  std::size_t at = door.Screen().find("random: ");
  std::string numbers = door.Screen().substr(at, door.Screen().find("\r\n", at) - at);
  door.Type("x");
  door.Wait();
  return numbers;
}

TEST(Random, TheSameInEveryRunUntilSeeded) {
  std::string fixed = RandomRun("");
  EXPECT_EQ(fixed, RandomRun(""));
  std::string seeded = RandomRun("seeded");
  EXPECT_EQ(seeded, RandomRun("seeded"));
  EXPECT_NE(seeded, fixed);
  // Seeded from the host's random source, two runs differ (five numbers
  // below 1000 alike by chance: one in 10^15).
  EXPECT_NE(RandomRun("clock"), RandomRun("clock"));
}

// F9's line noise: what the caller receives after the door's numbers.
std::string NoiseAfter(const std::string& how) {
  TempFolder folder;
  CallerLine caller(CallerLine::Socket);
  PtySession door(KitDoor(folder, "random" + how, {"/C:1", "/N:Jane_Doe"}, {caller.DoorEnv()}));
  caller.DoorStarted();
  if (!caller.WaitFor("press a key\r\n")) return "<no prompt>";
  std::size_t before = caller.Received().size();
  door.Type("\x1b[20~");  // F9 on xterm
  if (!caller.WaitFor("\a", 5000, before)) return "<no noise>";
  door.Wait(6000);
  return caller.Received().substr(before);
}

TEST(Random, TheDoorsNumbersLeaveTheLineNoiseAsItWas) {
  std::string noise = NoiseAfter("");
  EXPECT_GE(noise.size(), 9u);
  EXPECT_EQ(NoiseAfter("many"), noise);  // after 100000 numbers of the door's own
}

// ----------------------------------------------------------------- goodbye

bool HaveFaketime() {
  return access("/usr/bin/faketime", X_OK) == 0 || access("/usr/local/bin/faketime", X_OK) == 0;
}

enum class WayOut { Normal, Inactivity, CarrierLost, SysopDropped, SysopReturned, Signal };

struct GoodbyeCase {
  const char* name;
  WayOut way;
  int exitCode;
  bool callerHearsIt;  // the caller is still there to be told
};

class Goodbye : public ::testing::TestWithParam<GoodbyeCase> {};

TEST_P(Goodbye, TheHookRunsOnThisWayOut) {
  const GoodbyeCase& c = GetParam();
  if (c.way == WayOut::Inactivity && !HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  TempFolder folder;
  CallerLine caller(CallerLine::Socket);
  std::vector<std::string> wrapper;
  if (c.way == WayOut::Inactivity) wrapper = {"faketime", "-f", "+0 x20"};
  PtySession door(KitDoor(folder, "goodbye", {"/C:1", "/N:Jane_Doe"}, {caller.DoorEnv()}), wrapper);
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("waiting\r\n", 10000)) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  switch (c.way) {
    case WayOut::Normal: caller.Send("q"); break;
    case WayOut::Inactivity: break;  // two minutes, at twenty times the speed
    case WayOut::CarrierLost: caller.HangUp(); break;
    case WayOut::SysopDropped: door.Type("\x1b[20~"); break;  // F9
    case WayOut::SysopReturned: door.Type("\x1b[21~"); break;  // F10
    case WayOut::Signal: kill(door.Pid(), SIGTERM); break;
  }
  if (c.way == WayOut::Normal) {
    ASSERT_TRUE(caller.WaitFor("press a key\r\n"));
    WaitUntilDoorIdle(door.Pid());
    caller.Send("x");
  }
  EXPECT_EQ(door.Wait(15000), c.exitCode) << door.Screen();
  std::string reason = std::string(c.name);
  EXPECT_EQ(folder.Read("GOODBYE.TXT"), reason + "\n");
  if (c.callerHearsIt) {
    EXPECT_TRUE(caller.WaitFor("Goodbye: " + reason + "\r\n", 1000)) << caller.Received();
  }
  EXPECT_NE(door.Screen().find("Goodbye: " + reason + "\r\n"), std::string::npos) << door.Screen();
}

INSTANTIATE_TEST_SUITE_P(WaysOut, Goodbye,
                         ::testing::Values(GoodbyeCase{"Normal", WayOut::Normal, 0, true},
                                           GoodbyeCase{"Inactivity", WayOut::Inactivity, 0, true},
                                           GoodbyeCase{"CarrierLost", WayOut::CarrierLost, 0, false},
                                           GoodbyeCase{"SysopDropped", WayOut::SysopDropped, 0, false},
                                           GoodbyeCase{"SysopReturned", WayOut::SysopReturned, 0, true},
                                           GoodbyeCase{"Signal", WayOut::Signal, 128 + SIGTERM, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
