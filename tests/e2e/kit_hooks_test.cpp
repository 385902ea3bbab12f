// The door kit's hooks and fields as a door sees them: what the drop file
// and the command line gave beside the caller (the minutes offered, /Y and
// /X, the switch characters left free), the warning of a caller who comes
// in short of time, and the door's hooks after a chat and a time warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/caller_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/door_sys.h"
#include "tests/support/folders.h"

namespace {

// ------------------------------------------------------------------ fields

struct FieldsCase {
  const char* name;
  std::vector<std::string> switches;  // "NODE" stands for the node folder
  std::string shown;
};

class Fields : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(Fields, ComeFromTheCommandLineAndTheDropFile) {
  const FieldsCase& c = GetParam();
  TempFolder folder;
  // 45 minutes offered, 43 of them allowed.
  folder.Write("node/DOOR.SYS", DoorSysLines({{1, "COM0:"}, {2, "0"}, {10, "JANE DOE"}, {19, "45"}, {20, "GR"}, {21, "24"}}));
  std::vector<std::string> switches = {"/+fields"};
  for (std::string s : c.switches) {
    std::size_t at = s.find("NODE");
    if (at != std::string::npos) s.replace(at, 4, folder.path() + "/node");
    switches.push_back(s);
  }
  PtySession door({folder.path(), switches, {}, false, KIT_DOOR_BINARY});
  ASSERT_TRUE(door.WaitFor("press a key")) << door.Screen();
  std::string shown = c.shown;
  std::size_t at = shown.find("NODE");
  if (at != std::string::npos) shown.replace(at, 4, folder.path() + "/node");
  EXPECT_NE(door.Screen().find(shown + "\r\n"), std::string::npos) << door.Screen();
  door.Type("x");
  EXPECT_EQ(door.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fields,
    ::testing::Values(
        FieldsCase{"Nothing", {"/N:Jane_Doe"}, "offered=-1|left=-1|fame=FAME.DAT|limit=0|switches=+1"},
        FieldsCase{"DropFileAndHallOfFame",
                   {"/S:NODE", "/X:5", "/Y:NODE"},
                   "offered=45|left=43|fame=NODE/FAME.DAT|limit=5|switches=+1"},
        // The free characters, both cases of the letters, six at a time
        // beside the show's own switch.
        FieldsCase{"FreeLettersAndMarks",
                   {"/E", "/t:x", "/V5", "/-", "/=", "/["},
                   "offered=-1|left=-1|fame=FAME.DAT|limit=0|switches=E2V4t3+1-5=6[7"},
        FieldsCase{"FreeLettersOtherCase",
                   {"/e", "/T", "/v", "/]", "/."},
                   "offered=-1|left=-1|fame=FAME.DAT|limit=0|switches=T3e2v4+1]5.6"}),
    [](const auto& info) { return info.param.name; });

// ------------------------------------------------------- time on entry

struct EntryCase {
  const char* name;
  std::vector<std::string> switches;
  std::string received;  // all the caller is told
};

class ShortOfTime : public ::testing::TestWithParam<EntryCase> {};

// A caller with fewer than 3 minutes is warned once, before the door's
// first text, and not again for the same minutes.
TEST_P(ShortOfTime, IsWarnedOnceOnEntry) {
  const EntryCase& c = GetParam();
  TempFolder folder;
  CallerLine caller(CallerLine::Socket);
  std::vector<std::string> switches = {"/C:1", "/N:Jane_Doe"};
  switches.insert(switches.end(), c.switches.begin(), c.switches.end());
  PtySession door({folder.path(), switches, {caller.DoorEnv()}, false, KIT_INPUT_DOOR_BINARY});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("ready\r\n")) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("a");
  ASSERT_TRUE(caller.WaitFor("key 0061\r\n")) << caller.Received();
  caller.Send("q");
  ASSERT_TRUE(caller.WaitFor("goodbye Normal\r\n")) << caller.Received();
  EXPECT_EQ(caller.Received(), c.received);
  EXPECT_EQ(door.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortOfTime,
    ::testing::Values(
        EntryCase{"OneMinute", {"/Z:3"},
                  "You have 1 minute left.\r\nready\r\nkey 0061\r\nkey 0071\r\ngoodbye Normal\r\n"},
        EntryCase{"TwoMinutesTheDoorsWarning", {"/Z:4", "/+hooks"},
                  "Hurry: 2 min!\r\nredraw after warning 2\r\nready\r\nkey 0061\r\nkey 0071\r\ngoodbye Normal\r\n"},
        // Three minutes are warned of at the first key wait, as before.
        EntryCase{"ThreeMinutes", {"/Z:5"},
                  "ready\r\nYou have 3 minutes left.\r\nkey 0061\r\nkey 0071\r\ngoodbye Normal\r\n"}),
    [](const auto& info) { return info.param.name; });

// ------------------------------------------------------------------ hooks

TEST(Hooks, TheDoorRedrawsAfterTheSysopsChat) {
  TempFolder folder;
  CallerLine caller(CallerLine::Socket);
  PtySession door({folder.path(), {"/C:1", "/N:Jane_Doe", "/+hooks"}, {caller.DoorEnv()}, false,
                   KIT_INPUT_DOOR_BINARY});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("ready\r\n")) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("l");
  ASSERT_TRUE(caller.WaitFor("key 006C\r\n")) << caller.Received();
  caller.Send("ab");
  ASSERT_TRUE(caller.WaitFor("key 006C\r\nab")) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  door.Type("\x1bOP");  // F1 on xterm: chat
  ASSERT_TRUE(caller.WaitFor("The SysOp wants to chat with you.\r\n")) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  door.Type("hi");
  ASSERT_TRUE(caller.WaitFor("with you.\r\nhi")) << caller.Received();
  door.Type("\x1b");  // Esc ends it
  // The door's hook, then the line the caller was typing, shown again.
  ASSERT_TRUE(caller.WaitFor("hi\r\nThe chat has ended.\r\nredraw after chat\r\nab")) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("c\r");
  EXPECT_TRUE(caller.WaitFor("line [abc]\r\n")) << caller.Received();
  caller.Send("q");
  EXPECT_TRUE(caller.WaitFor("goodbye Normal\r\n")) << caller.Received();
  EXPECT_EQ(door.Wait(), 0);
}

}  // namespace
