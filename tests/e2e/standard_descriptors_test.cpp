// The door started without some of its standard descriptors, and after a
// crash. A descriptor 0 to 2 the door was started without is never taken
// by a line or a file; a crash puts the caller's descriptor back as the
// BBS gave it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/caller_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/board_text.h"
#include "tests/support/folders.h"

namespace {



// The door run by a shell with some of its descriptors closed ("<&-").
std::vector<std::string> Closing(const std::string& redirections) {
  return {"sh", "-c", "exec \"$0\" \"$@\" " + redirections};
}

// What the door's descriptor fd is, as /proc shows it.
std::string DescriptorOf(pid_t pid, int fd) {
  std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  char target[PATH_MAX];
  ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

// A line named by path, standard output closed: the caller gets each text
// once, not the local copy too.
TEST(StandardDescriptors, ClosedOutputGivesTheCallerOneCopy) {
  TempFolder folder;
  CallerLine line(CallerLine::Pty);
  PtySession door({folder.path(), {"/C:1"}, {line.DoorEnv()}}, Closing(">&-"));
  ASSERT_TRUE(line.WaitFor(kQuestion)) << line.Received();
  EXPECT_EQ(DescriptorOf(door.Pid(), 1), "/dev/null");
  WaitUntilDoorIdle(door.Pid());
  line.Send("n");
  EXPECT_TRUE(line.WaitFor("No!\r\n \r\n\r\n")) << line.Received();  // the door's way out waits for it
  EXPECT_EQ(door.Wait(), 0);
  line.WaitFor("nothing more comes", 300);
  EXPECT_EQ(Occurrences(line.Received(), kTitle), 1u) << line.Received();
  EXPECT_EQ(Occurrences(line.Received(), kQuestion), 1u);
  EXPECT_EQ(Occurrences(line.Received(), "No!"), 1u);
  EXPECT_EQ(door.Screen(), "");  // standard error: nothing to report
}

// A line named by path, standard input closed: the line is not where the
// keyboard was, so nothing from it is taken as a local key.
TEST(StandardDescriptors, ClosedInputIsNoKeyboard) {
  TempFolder folder;
  CallerLine line(CallerLine::Pty);
  PtySession door({folder.path(), {"/C:1"}, {line.DoorEnv()}}, Closing("<&-"));
  ASSERT_TRUE(line.WaitFor(kQuestion)) << line.Received();
  EXPECT_EQ(DescriptorOf(door.Pid(), 0), "/dev/null");
  WaitUntilDoorIdle(door.Pid());
  line.Send("y");
  ASSERT_TRUE(line.WaitFor("A Blank Line To End!")) << line.Received();
  WaitUntilDoorIdle(door.Pid());
  line.Send("in order\r\r");
  ASSERT_TRUE(line.WaitFor("<L>ist: ")) << line.Received();
  WaitUntilDoorIdle(door.Pid());
  line.Send("s");
  EXPECT_TRUE(line.WaitFor("Saving....\r\n")) << line.Received();  // the door's way out waits for it
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), "A Word Of Wisdom From Sysop\r\n \r\nin order\r\n");
  EXPECT_NE(door.Screen().find(kQuestion), std::string::npos);  // the screen is still there
}

// Local-only with standard output closed: no one can see the door, and the
// report of it reaches standard error.
TEST(StandardDescriptors, LocalOnlyWithoutAScreenReportsOnStandardError) {
  TempFolder folder;
  PtySession door({folder.path(), {}, {}}, Closing(">&-"));
  EXPECT_EQ(door.Wait(), 3);
  EXPECT_NE(door.Screen().find("\r\nQUILLBOX: "), std::string::npos) << door.Screen();
  EXPECT_EQ(door.Screen().find(kTitle), std::string::npos);
}

bool NonBlocking(int fd) { return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0; }

// Reads fd until `text` came or timeoutMs passed.
bool ReadUntil(int fd, std::string& into, const std::string& text, int timeoutMs = 5000) {
  long end = NowMs() + timeoutMs;
  while (into.find(text) == std::string::npos && NowMs() < end) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
  }
  return into.find(text) != std::string::npos;
}

// The door on a terminal (descriptors 0 to 2, controlling), with whatever
// descriptors of the test are not close-on-exec.
pid_t StartDoor(int terminal, const std::string& folder, const std::vector<std::string>& env) {
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(terminal, TIOCSCTTY, 0);
    dup2(terminal, 0);
    dup2(terminal, 1);
    dup2(terminal, 2);
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C", 1);
    for (const std::string& e : env) putenv(strdup(e.c_str()));
    execl(QUILLBOX_BINARY, QUILLBOX_BINARY, "/C:1", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Crashes the door; true when it died of the signal.
bool Crash(pid_t pid) {
  WaitUntilDoorIdle(pid);
  kill(pid, SIGSEGV);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
}

// The BBS's socket (fd:N): the test holds the door's end too, the same open
// file, and sees its flags.
TEST(CrashRestores, ThePassedSocketIsBlockingAgain) {
  TempFolder folder;
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  int doorEnd = dup(ends[1]);  // without close-on-exec: the door inherits it
  ASSERT_GE(doorEnd, 0);
  int console[2];
  ASSERT_EQ(openpty(&console[0], &console[1], nullptr, nullptr, nullptr), 0);
  fcntl(console[0], F_SETFD, FD_CLOEXEC);
  fcntl(console[1], F_SETFD, FD_CLOEXEC);
  pid_t pid = StartDoor(console[1], folder.path(), {"DOOR_COM1=fd:" + std::to_string(doorEnd)});
  EXPECT_FALSE(NonBlocking(ends[1]));
  std::string received;
  ASSERT_TRUE(ReadUntil(ends[0], received, kQuestion));
  EXPECT_TRUE(NonBlocking(ends[1]));  // the door's, while it runs
  EXPECT_TRUE(Crash(pid));
  EXPECT_FALSE(NonBlocking(ends[1]));
  for (int fd : {ends[0], ends[1], doorEnd, console[0], console[1]}) close(fd);
}

// A stdio line: the door's standard input and output are the pty the test
// holds; the crash leaves them blocking, in the modes they had.
TEST(CrashRestores, TheStdioPtyIsBlockingAgain) {
  TempFolder folder;
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  termios before;
  tcgetattr(slave, &before);
  pid_t pid = StartDoor(slave, folder.path(), {"DOOR_COM1=stdio"});
  std::string received;
  ASSERT_TRUE(ReadUntil(master, received, kQuestion));
  EXPECT_TRUE(NonBlocking(slave));
  EXPECT_TRUE(Crash(pid));
  EXPECT_FALSE(NonBlocking(slave));
  termios after;
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  close(master);
  close(slave);
}

}  // namespace
