// Caller output and input in local-only mode, the timer, the file tests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/numbers.h"
#include "door/common/file_probes.h"
#include "door/common/ticks.h"
#include "door/link/caller_input.h"
#include "door/link/caller_output.h"
#include "door/startup/session.h"
#include "platform/bios.h"
#include "platform/pc.h"
#include "tests/support/test_host.h"

namespace {

// The flag puts CR LF after the text, even when the text is empty, so the line end here comes from
// the first call.
TEST(DoorWrite, LocalCopyAndLineEnd) {
  TestHostInstall();
  DoorWrite("", true);
  DoorWrite("abc", false);
  EXPECT_EQ(TestHost.screen, "\r\nabc");
}

// In the literal, \a is a whole escape, so the text is a, bell, b, bell. A text of bells alone
// leaves nothing on the screen.
TEST(DoorWrite, StripLocalBell) {
  TestHostInstall();
  DoorSession.StripLocalBell = true;
  DoorWrite("a\ab\a", true);
  DoorWrite("\a\a", false);
  EXPECT_EQ(TestHost.screen, "ab\r\n");
}

TEST(DoorReadKey, LocalOnlyWaitsWithoutLimit) {
  TestHostInstall();
  int waits = 0;
  TestHost.onWait = [&] {
    if (++waits == 5000) TestHost.keys += "x";  // typed long after 120 seconds
  };
  EXPECT_EQ(DoorReadKey(), 'x');
  EXPECT_EQ(TestHost.screen, "");  // no bell, no time-out
}

TEST(DoorReadKey, KeyboardThatEndedIsAFatalFault) {
  TestHostInstall();
  // Without the fatal exit, a read that waits without limit would never return.
  TestHost.keyboardEnds = true;
  EXPECT_EQ(RunToExit([] { DoorReadKey(); }), PcFatalExitCode);
  EXPECT_NE(TestHost.screen.find("keyboard"), std::string::npos);
}

TEST(DoorFlushInput, DiscardsWaitingKeys) {
  TestHostInstall();
  TestHost.keys = "abc";
  DoorFlushInput();
  // Added after the flush, so reading it first shows that the older keys went and later ones stay.
  TestHost.keys += "d";
  EXPECT_EQ(DoorReadKey(), 'd');
}

// The limit must be passed by a whole second. At about 18.2065 ticks a second, 61 seconds are
// about 1110.6 ticks, so for a limit of 60, 1110 is too early and 1111 is enough; for a limit of
// 2, three seconds are about 54.6.
TEST(SecondsElapsed, Thresholds) {
  TestHostInstall();
  struct {
    std::uint32_t ticks;
    std::uint16_t seconds;
    bool elapsed;
  } cases[] = {{1110, 60, false}, {1111, 60, true}, {2202, 120, false},
               {2203, 120, true}, {54, 2, false},   {55, 2, true}};
  for (const auto& c : cases) {
    // Puts the clock back so that each row counts from the same tick.
    TestHost.nanos = 0;
    std::uint32_t stamp;
    TickStamp(stamp);
    AdvanceTicks(c.ticks);
    EXPECT_EQ(SecondsElapsed(stamp, c.seconds), c.elapsed) << c.ticks;
  }
  // A stamp later than now counts as no time passed.
  std::uint32_t later = BiosTickCount() + 100;
  // A plain unsigned difference would wrap to a huge elapsed time; even a limit of 0 must stay
  // unreached.
  EXPECT_FALSE(SecondsElapsed(later, 0));
}

TEST(TickCount, RunsAtThePcRate) {
  TestHostInstall();
  TestHost.nanos = 3600ull * 1000000000ull;  // one hour
  // Also more than 65535, so the count must not be cut to 16 bits.
  EXPECT_EQ(BiosTickCount(), 65543u);         // 3600 * 1193180 / 65536
}

TEST(MinWord, Unsigned) {
  EXPECT_EQ(MinWord(80, 100), 80);
  // Read as signed 16-bit, 65535 would be -1 and wrongly the smaller.
  EXPECT_EQ(MinWord(65535, 1), 1);
}

TEST(FileTests, ExistsAndPathValid) {
  TestHostInstall();
  TempFolder folder;
  folder.Write("RW.DAT", "x");
  folder.Write("RO.DAT", "x");
  chmod((folder.path() + "/RO.DAT").c_str(), 0444);
  EXPECT_TRUE(DoorFileExists("RW.DAT"));
  EXPECT_TRUE(DoorFileExists("rw.dat"));
  EXPECT_FALSE(DoorFileExists("RO.DAT"));  // read-only counts as absent
  EXPECT_FALSE(DoorFileExists("NONE.DAT"));
  EXPECT_TRUE(DoorPathValid("NEW.DAT"));
  EXPECT_FALSE(folder.Exists("NEW.DAT"));  // the test leaves no file
  EXPECT_TRUE(DoorPathValid("RW.DAT"));
  // Testing a path that names an existing file must not empty it.
  EXPECT_EQ(folder.Read("RW.DAT"), "x");
  EXPECT_FALSE(DoorPathValid("NODIR\\NEW.DAT"));
}

}  // namespace
