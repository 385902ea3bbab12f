// Choose and EditMessage on the kit's key reads: the door's rules end
// their waits as any other, and a kit message that breaks into a message
// being typed (a time warning) shows the line being typed again.
#include <string>
#include <vector>

#include "tests/kit/kit_fixture.h"

namespace {

using namespace quillbox;

TEST_F(KitTest, ATimeWarningInAMessageShowsTheLineBeingTypedAgain) {
  Remote();
  DoorSession.TimeLimitActive = true;
  DoorSession.MinutesLeft = 4;
  DoorSession.StartTime = {9, 0, 0, 0};
  TestHost.hour = 9;
  TestHost.minute = 0;
  TestHost.second = 0;
  EnforceTimeLimit(true);
  // "hello", a minute of silence (3 minutes are left then), the rest.
  int step = 0;
  TestHost.onWait = [&step] {
    ++step;
    if (step == 1) SimModem[0].toDoor += "hello";
    if (step == 3) AdvanceLocalTime(60);
    if (step == 5) SimModem[0].toDoor += " there\r\r";
  };
  std::vector<std::string> lines = EditMessage();
  TestFlushLines();
  EXPECT_EQ(lines, std::vector<std::string>{"hello there"});
  EXPECT_EQ(SimModem[0].fromDoor, "hello\r\nYou have 3 minutes left.\r\nhello there\r\n\r\n\r\n");
}

TEST_F(KitTest, AMessageKeepsTheDoorsRules) {
  Remote();
  SimModem[0].toDoor = "ab";
  EXPECT_EQ(RunToExit([] { EditMessage(); }), 0);
  EXPECT_EQ(SimModem[0].fromDoor, "ab\a\a\r\n");  // the bell, then the time-out
  EXPECT_EQ(DoorEnding, DoorEndInactivity);
}

// The sysop's F2 asks for a message while the caller types one: the inner
// call gives none, and the caller's goes on as it was.
std::vector<std::string> inner{"not called"};
bool MessageInside(int) {
  inner = EditMessage();
  return true;
}

TEST_F(KitTest, AMessageInsideAMessageGivesNoLines) {
  OnSysopKey(MessageInside);
  TestHost.keyboardIsTerminal = true;
  TestHost.keys = "ab\x1bOQcd\r\r";
  std::vector<std::string> lines = EditMessage();
  EXPECT_TRUE(inner.empty());
  EXPECT_EQ(lines, std::vector<std::string>{"abcd"});
  OnSysopKey(nullptr);
}

TEST_F(KitTest, ChoosingKeepsTheDoorsRules) {
  Remote();
  SimModem[0].toDoor = "xyz";
  EXPECT_EQ(RunToExit([] { Choose("ABQ"); }), 0);
  EXPECT_EQ(SimModem[0].fromDoor, "\a\a\r\n");  // the bell, then the time-out
  EXPECT_EQ(DoorEnding, DoorEndInactivity);
}

}  // namespace
