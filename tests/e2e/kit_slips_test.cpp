// The door kit against a caller's terminal that answers oddly or late and
// texts that hold escape sequences: the more prompt takes a whole key, a
// late cursor report is no key, a size no terminal has is not believed,
// and nothing the door writes reaches the sysop's status line.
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

std::string Lines(int first, int last) {
  std::string text;
  for (int n = first; n <= last; ++n) text += "line " + std::to_string(n) + "\r\n";
  return text;
}

// ------------------------------------------------------------ more prompt

TEST(MorePrompt, TakesACursorKeyWholeAndLeavesNoneOfItForTheDoor) {
  TempFolder folder;
  folder.Write("node/DOOR.SYS", DoorSysLines({{1, "COM1:"}, {2, "38400"}, {10, "JANE DOE"}, {19, "45"}, {21, "10"}}));
  CallerLine caller(CallerLine::Socket);
  PtySession door(KitDoor(folder, "paging", {"/S:" + folder.path() + "/node"}, {caller.DoorEnv()}));
  caller.DoorStarted();
  const std::string erase = "\r      \r";
  std::string expected = Lines(1, 9) + "[More]";
  for (const char* key : {"\x1b[A", "\x1bOB"}) {  // Up; Down in application mode
    ASSERT_TRUE(caller.WaitFor(expected)) << caller.Received();
    WaitUntilDoorIdle(door.Pid());
    caller.Send(key);
    int next = expected == Lines(1, 9) + "[More]" ? 10 : 19;
    expected += erase + Lines(next, next + 8) + "[More]";
  }
  ASSERT_TRUE(caller.WaitFor(expected)) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send(" ");
  expected += erase + Lines(28, 30) + "done? ";
  ASSERT_TRUE(caller.WaitFor(expected)) << caller.Received();
  // The door's own read waits for a key of its own.
  EXPECT_FALSE(caller.WaitFor("after the key", 600)) << caller.Received();
  caller.Send("x");
  EXPECT_TRUE(caller.WaitFor(expected + "after the key\r\npress a key\r\n")) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0);
}

// ---------------------------------------------------------- the probe

const std::string kProbeSent = "\x1b[6n\x1b[s\x1b[999;999H\x1b[6n\x1b[u";

// Two cursor reports, long after the probe (300 ms) gave up: neither is a
// key, and the caller's next key is read as it is. The first, the cursor
// in row 1, column 5, is also what xterm sends for Ctrl-F3.
TEST(Probe, TakesOutReportsThatComeAfterItGaveUp) {
  TempFolder folder;
  CallerLine caller(CallerLine::Socket);
  PtySession door(KitDoor(folder, "probe", {"/C:1", "/N:Jane_Doe"}, {caller.DoorEnv()}));
  caller.DoorStarted();
  const std::string given = "ansi=0 columns=0 rows=0\r\n";
  ASSERT_TRUE(caller.WaitFor(given)) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("\x1b[1;5R");
  usleep(100000);
  caller.Send("\x1b[24;80R");
  usleep(100000);
  caller.Send("a");
  ASSERT_TRUE(caller.WaitFor("key 0061\r\n")) << caller.Received();
  caller.Send("q");
  ASSERT_TRUE(caller.WaitFor("press a key\r\n")) << caller.Received();
  std::size_t after = caller.Received().find(given) + given.size();
  EXPECT_EQ(caller.Received().substr(after), "key 0061\r\nkey 0071\r\npress a key\r\n");
  WaitUntilDoorIdle(door.Pid());
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0);
}

struct SizeCase {
  const char* name;
  const char* answer;  // the second report: the far corner
  const char* shown;
};

class ProbeSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ProbeSize, IsBelievedOnlyWithinTheSizesTerminalsHave) {
  const SizeCase& c = GetParam();
  TempFolder folder;
  CallerLine caller(CallerLine::Socket);
  PtySession door(KitDoor(folder, "probe", {"/C:1", "/N:Jane_Doe"}, {caller.DoorEnv()}));
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor(kProbeSent)) << caller.Received();
  caller.Send(std::string("\x1b[3;1R") + c.answer);
  ASSERT_TRUE(caller.WaitFor("rows=")) << caller.Received();
  EXPECT_TRUE(caller.WaitFor(std::string(c.shown) + "\r\n")) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("q");
  ASSERT_TRUE(caller.WaitFor("press a key\r\n")) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ProbeSize,
    ::testing::Values(SizeCase{"Usual", "\x1b[24;80R", "ansi=1 columns=80 rows=24"},
                      SizeCase{"Smallest", "\x1b[10;20R", "ansi=1 columns=20 rows=10"},
                      SizeCase{"Largest", "\x1b[255;255R", "ansi=1 columns=255 rows=255"},
                      SizeCase{"TooFewRows", "\x1b[9;80R", "ansi=1 columns=0 rows=0"},
                      SizeCase{"TooFewColumns", "\x1b[24;19R", "ansi=1 columns=0 rows=0"},
                      SizeCase{"TooManyRows", "\x1b[256;80R", "ansi=1 columns=0 rows=0"},
                      SizeCase{"TooManyColumns", "\x1b[24;9999R", "ansi=1 columns=0 rows=0"}),
    [](const auto& info) { return info.param.name; });

// ------------------------------------------------------------ status line

// The screen bytes from the last escape sequence before `text`.
std::string SequenceBefore(const std::string& screen, const std::string& text) {
  std::size_t at = screen.find(text);
  if (at == std::string::npos) return "<" + text + " not shown>";
  std::size_t esc = screen.rfind('\x1b', at);
  return esc == std::string::npos ? "" : screen.substr(esc, at - esc);
}

TEST(StatusLine, NoTextTheDoorWritesReachesIt) {
  TempFolder folder;
  CallerLine caller(CallerLine::Socket);
  PtySession door(KitDoor(folder, "status", {"/C:1", "/N:Jane_Doe"}, {caller.DoorEnv()}));
  caller.DoorStarted();
  ASSERT_TRUE(door.WaitFor("press a key")) << door.Screen();
  const std::string& screen = door.Screen();
  // The caller, who has no status line, gets the door's bytes as written.
  ASSERT_TRUE(caller.WaitFor("press a key")) << caller.Received();
  EXPECT_EQ(caller.Received(),
            "\x1b[25;1HEVIL\r\n\x1b[99BDOWN\r\n\x1b[25;1HMOVED\r\n\x1b[25;1HSPLIT\r\npress a key\r\n");
  // The sysop's copy: both placements on the last row that scrolls, and
  // after the cursor down the cursor is put back on it.
  EXPECT_EQ(SequenceBefore(screen, "EVIL"), "\x1b[24;1H");
  EXPECT_EQ(SequenceBefore(screen, "MOVED"), "\x1b[24;1H");
  EXPECT_EQ(SequenceBefore(screen, "SPLIT"), "\x1b[24;1H");
  EXPECT_EQ(SequenceBefore(screen, "ASIDE"), "\x1b[24;1H");
  std::size_t down = screen.find("\x1b[99B");
  ASSERT_NE(down, std::string::npos) << screen;
  EXPECT_EQ(screen.substr(down, 10), "\x1b[99B\x1b[24;") << screen;
  // Row 25 is only ever the kit's own status line.
  for (std::size_t at = screen.find("\x1b[25;"); at != std::string::npos; at = screen.find("\x1b[25;", at + 1)) {
    EXPECT_EQ(screen.substr(at, 11), "\x1b[25;1H\x1b[0;") << screen.substr(at, 40);
  }
  WaitUntilDoorIdle(door.Pid());
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0);
}

}  // namespace
