// The sysop's F9 and F10 typed at the local console, as the terminal sends
// them, while a caller on a real line waits at the question.
#include <gtest/gtest.h>
#include <time.h>

#include <string>

#include "tests/e2e/caller_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/board_text.h"
#include "tests/support/folders.h"

namespace {

// A caller on a socket as COM1, at the question on both ends.
class SysopKeysAtTheConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    caller.DoorStarted();
    ASSERT_TRUE(caller.WaitFor(kQuestion));
    ASSERT_TRUE(door.WaitFor(kQuestion));
    before = caller.Received().size();
  }
  TempFolder folder;
  CallerLine caller{CallerLine::Socket};
  PtySession door{{folder.path(), {"/C:1"}, {caller.DoorEnv()}, false}};
  std::size_t before = 0;  // what the caller had received at the question
};

TEST_F(SysopKeysAtTheConsole, F10HandsTheCallerBackWithTheLineUp) {
  door.Type("\x1b[21~");  // F10 on xterm
  ASSERT_TRUE(caller.WaitFor("Please standby as control returns to the BBS."));
  EXPECT_EQ(caller.Received().substr(before),
            "\x1b[1;1H\x1b[2JThe SysOp has terminated this program.\r\n"
            "Please standby as control returns to the BBS.");
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_NE(door.Screen().find("The SysOp has terminated this program."), std::string::npos);
}

TEST_F(SysopKeysAtTheConsole, F9SendsNoiseAndDropsTheCaller) {
  door.Type("\x1b[20~");  // F9 on xterm
  ASSERT_TRUE(caller.WaitFor("\a"));
  long bell = NowMs();
  std::string noise = caller.Received().substr(before);
  noise.pop_back();
  EXPECT_GE(noise.size(), 8u);
  EXPECT_LE(noise.size(), 22u);
  for (unsigned char c : noise) EXPECT_TRUE(c >= 33 && c <= 254) << int(c);
  EXPECT_TRUE(caller.WaitForHangUp());
  EXPECT_EQ(door.Wait(6000), 0);
  // The modem line is held down for more than 2 seconds (55 ticks) first.
  EXPECT_GE(NowMs() - bell, 2900);
}

}  // namespace
