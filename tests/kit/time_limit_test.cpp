// The time allowance: minutes left by the local clock, the warnings while a
// key wait waits, and the end when none is left.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/kit/kit_fixture.h"

namespace {

using namespace quillbox;

// Sets the session's fields directly, with no door start behind them. The allowance runs from the
// start time, not from the test's clock: Allowance(5, 9, 5, 0) is used up at 09:10:00. It turns no
// enforcement on, so warnings and the end need EnforceTimeLimit as well.
void Allowance(int minutes, int hour, int minute, int second) {
  DoorSession.TimeLimitActive = true;
  DoorSession.MinutesLeft = static_cast<std::uint16_t>(minutes);
  DoorSession.StartTime = {static_cast<std::uint16_t>(hour), static_cast<std::uint16_t>(minute),
                           static_cast<std::uint16_t>(second), 0};
}

void ClockAt(int hour, int minute, int second) {
  TestHost.hour = hour;
  TestHost.minute = minute;
  TestHost.second = second;
}

TEST_F(KitTest, MinutesLeftCountsWholeMinutesByTheLocalClock) {
  // Checked before the first Allowance, while no limit is active: -1 keeps "no limit" apart from
  // 0, "none left".
  EXPECT_EQ(MinutesLeft(), -1);  // no limit
  // Only whole minutes count as used. From 23:58:30 to 00:01:29 is 2 minutes 59 seconds, so 2 are
  // used and 8 of the 10 left. A clock one minute behind the start counts as nothing used, neither
  // 11 left nor nearly a day gone. The result stops at 0 when 30 of 10 minutes are used, or 12
  // taken.
  struct {
    const char* name;
    int startH, startM, startS;
    int nowH, nowM, nowS;
    int added;
    int left;
  } cases[] = {
      {"at once", 9, 0, 0, 9, 0, 0, 0, 10},
      {"59 seconds on", 9, 0, 0, 9, 0, 59, 0, 10},
      {"a minute on", 9, 0, 0, 9, 1, 0, 0, 9},
      {"over midnight", 23, 58, 30, 0, 1, 29, 0, 8},
      {"a clock set back", 9, 0, 0, 8, 59, 0, 0, 10},
      {"all used", 9, 0, 0, 9, 30, 0, 0, 0},
      {"five given", 9, 0, 0, 9, 1, 0, 5, 14},
      {"more taken than left", 9, 0, 0, 9, 0, 0, -12, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    Allowance(10, c.startH, c.startM, c.startS);
    ClockAt(c.nowH, c.nowM, c.nowS);
    AddMinutes(c.added);
    EXPECT_EQ(MinutesLeft(), c.left) << c.name;
  }
}

TEST_F(KitTest, TheKeyWaitWarnsAt3_2And1MinutesAndEndsAt0) {
  Remote();
  Allowance(5, 9, 5, 0);
  ClockAt(9, 5, 0);
  // With 5 minutes left, turning enforcement on brings no warning yet; the first is due at 3.
  EnforceTimeLimit(true);
  std::vector<std::string> seen;
  TestHost.onScreenWrite = [&seen](std::string_view bytes) {
    char at[16];
    std::snprintf(at, sizeof at, "%02d:%02d:%02d ", TestHost.hour, TestHost.minute, TestHost.second);
    seen.push_back(at + std::string(bytes));
  };
  // The caller presses a key every 30 seconds: no inactivity.
  TestHost.onWait = [] {
    // Half-minute steps make the wait see each count twice, at 09:07:00 and 09:07:30 for 3
    // minutes, so a warning repeated within its minute would show up in the list.
    AdvanceLocalTime(30);
    SimModem[0].toDoor += "k";
  };
  // The loop has no end of its own: only the used-up time can leave it, with exit code 0.
  EXPECT_EQ(RunToExit([] {
              for (;;) ReadByte();
            }),
            0);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "09:07:00 You have 3 minutes left.\r\n",
                      "09:08:00 You have 2 minutes left.\r\n",
                      "09:09:00 You have 1 minute left.\r\n",
                      "09:10:00 Your time is up.\r\n",
                  }));
  EXPECT_EQ(SimModem[0].fromDoor,
            "You have 3 minutes left.\r\nYou have 2 minutes left.\r\n"
            "You have 1 minute left.\r\nYour time is up.\r\n");
  // The goodbye hook's reason is read from this: TimeUsedUp.
  EXPECT_EQ(DoorEnding, DoorEndTimeUsedUp);
}

TEST_F(KitTest, ALocalSessionEndsWhileTheSysopWaits) {
  Allowance(8, 9, 0, 0);
  // 6 of 8 minutes are used before the first wait, so the warning for 3 is passed over and the
  // first one says 2.
  ClockAt(9, 6, 0);
  EnforceTimeLimit(true);
  TestHost.onWait = [] { AdvanceLocalTime(20); };  // no key at all
  EXPECT_EQ(RunToExit([] { ReadByte(); }), 0);
  EXPECT_EQ(TestHost.screen,
            "You have 2 minutes left.\r\nYou have 1 minute left.\r\nYour time is up.\r\n");
  EXPECT_EQ(TestHost.hour * 60 + TestHost.minute, 9 * 60 + 8);
  EXPECT_EQ(DoorEnding, DoorEndTimeUsedUp);
}

TEST_F(KitTest, AWarningInTheMiddleOfALineShowsTheLineAgain) {
  Remote();
  Allowance(5, 9, 0, 0);
  // 119 seconds used is one whole minute, so 4 are left; the next second makes it 3.
  ClockAt(9, 1, 59);
  EnforceTimeLimit(true);
  SimModem[0].toDoor = "ab";
  // Once "ab" is read and the door waits: a second later 3 minutes are
  // left, and then the caller goes on.
  auto waits = std::make_shared<int>(0);
  TestHost.onWait = [waits] {
    if (++*waits == 1) ClockAt(9, 2, 0);
    if (*waits == 2) SimModem[0].toDoor = "c\r";
  };
  EXPECT_EQ(ReadLine(), "abc");
  TestFlushLines();
  // The warning starts on a fresh line and "ab" is written again after it, so the caller's "c"
  // lands behind the text it belongs to.
  EXPECT_EQ(SimModem[0].fromDoor, "ab\r\nYou have 3 minutes left.\r\nabc\r\n");
}

TEST_F(KitTest, WarningsComeAgainAfterTimeIsGiven) {
  TestHost.keys += "x";
  Allowance(5, 9, 0, 0);
  ClockAt(9, 4, 0);
  EnforceTimeLimit(true);
  EXPECT_EQ(ReadByte(), 'x');
  // The 1-minute warning has been given by now. The allowance grows to 10 minutes from 09:00, so
  // 09:07 leaves 3, and that warning must come although a lower one came before.
  AddMinutes(5);  // 6 left
  ClockAt(9, 7, 0);
  TestHost.keys += "y";
  EXPECT_EQ(ReadByte(), 'y');
  EXPECT_EQ(TestHost.screen, "You have 1 minute left.\r\nYou have 3 minutes left.\r\n");
}

TEST_F(KitTest, WithoutEnforcementNothingIsSaidNorEnded) {
  Remote();
  Allowance(5, 9, 0, 0);
  ClockAt(9, 30, 0);
  SimModem[0].toDoor += "k";
  EXPECT_EQ(ReadByte(), 'k');
  EXPECT_EQ(MinutesLeft(), 0);
  // On and off again with no read between: the switch itself writes nothing, even with the time
  // long used up.
  EnforceTimeLimit(true);
  EnforceTimeLimit(false);
  SimModem[0].toDoor += "j";
  EXPECT_EQ(ReadByte(), 'j');
  TestFlushLines();
  EXPECT_EQ(SimModem[0].fromDoor, "");
}

}  // namespace
