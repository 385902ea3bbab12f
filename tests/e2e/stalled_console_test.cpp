// A local screen nobody reads (a stalled pane, a DOOR_CONSOLE no one
// watches): the door's writes to it block, and a signal still ends the door
// at once with the terminal restored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/pty_session.h"
#include "tests/support/folders.h"

namespace {

// A thought file far longer than a terminal's buffer: showing it fills the
// screen's pty while the test reads nothing.
std::string LongThoughtFile() {
  std::string file = "A Word Of Wisdom From Sysop\r\n \r\n";
  while (file.size() < (256u << 10)) file += std::string(70, 'w') + "\r\n";
  return file;
}

TEST(StalledConsole, SigtermEndsTheDoorWhileItsScreenWriteBlocks) {
  TempFolder folder;
  folder.Write("QUILLBOX.THT", LongThoughtFile());
  PtySession door({folder.path(), {}, {}});
  usleep(500 * 1000);  // the door is blocked on its screen by now
  long start = NowMs();
  ASSERT_EQ(kill(door.Pid(), SIGTERM), 0);
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(door.Pid(), &status, WNOHANG)) == 0 && NowMs() - start < 5000) usleep(1000);
  long took = NowMs() - start;
  ASSERT_EQ(ended, door.Pid()) << "the door did not end within 5 s of SIGTERM";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  EXPECT_LT(took, 1000) << "SIGTERM took " << took << " ms";
  termios now = door.ModesNow();
  EXPECT_EQ(now.c_lflag, door.ModesBefore().c_lflag);
  EXPECT_EQ(now.c_iflag, door.ModesBefore().c_iflag);
  EXPECT_EQ(now.c_oflag, door.ModesBefore().c_oflag);
}

}  // namespace
