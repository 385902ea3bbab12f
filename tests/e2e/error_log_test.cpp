// QUILLBOX.ERR on a busy host: a misconfigured door fails on every node at
// once, another program holds the log locked, and a log that has grown
// past 4 GiB still gains its record at the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/e2e/shared_host.h"

namespace {

// Starts one door with a duplicated switch, its output to /dev/null. With
// a gate, the door starts once the gate's pipe reads end of file.
pid_t StartFailingDoor(const SharedFolder& folder, int gate = -1, int gateWriteEnd = -1) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(folder.path().c_str()) != 0) _exit(126);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (gate >= 0) {
      close(gateWriteEnd);
      char c;
      (void)!read(gate, &c, 1);
    }
    execl(folder.Program().c_str(), "quillbox", "/Q", "/Q", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Starts `count` doors with a duplicated switch at the same moment: each
// waits on a pipe that the test closes once all of them stand ready. True
// when every one ended with exit code 0.
bool FailTogether(const SharedFolder& folder, int count) {
  int gate[2];
  if (pipe(gate) != 0) return false;
  std::vector<pid_t> doors;
  for (int i = 0; i < count; ++i) {
    pid_t pid = StartFailingDoor(folder, gate[0], gate[1]);
    if (pid > 0) doors.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);
  bool allZero = static_cast<int>(doors.size()) == count;
  for (pid_t pid : doors) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) allZero = false;
  }
  return allZero;
}

TEST(ErrorLog, SixtyFourDoorsFailingAtOnceEachAddOneWholeRecord) {
  SharedFolder folder;
  constexpr int kDoors = 64, kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_TRUE(FailTogether(folder, kDoors)) << "round " << round;
  }
  LogCount count = CountRecords(folder.Read("QUILLBOX.ERR"));
  std::printf("%d doors at once, %d rounds: %d whole records, %zu torn\n", kDoors, kRounds, count.whole,
              count.torn.size());
  EXPECT_EQ(count.whole, kDoors * kRounds);
  EXPECT_TRUE(count.torn.empty()) << testing::PrintToString(count.torn.front());
}

// Waits up to five seconds: the exit status, or -1 while the door still runs.
int ExitWithin5s(pid_t pid) {
  int status = 0;
  for (int waited = 0; waited < 5000; waited += 10) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    usleep(10000);
  }
  return -1;
}

// Another program holds the log locked: the door waits for it, and a
// SIGTERM still ends the door while it waits.
TEST(ErrorLog, DoorWaitsForAHeldLogAndStillEndsOnSigterm) {
  SharedFolder folder;
  folder.Write("QUILLBOX.ERR", "");
  int fd = open(folder.At("QUILLBOX.ERR").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct flock region {};
  region.l_type = F_WRLCK;
  region.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(fd, F_SETLK, &region), 0);

  pid_t terminated = StartFailingDoor(folder);
  pid_t released = StartFailingDoor(folder);
  usleep(300000);
  int status = 0;
  EXPECT_EQ(waitpid(terminated, &status, WNOHANG), 0) << "the door did not wait for the lock";
  kill(terminated, SIGTERM);
  EXPECT_EQ(ExitWithin5s(terminated), 128 + SIGTERM);
  EXPECT_EQ(folder.Read("QUILLBOX.ERR"), "");

  region.l_type = F_UNLCK;
  ASSERT_EQ(fcntl(fd, F_SETLK, &region), 0);
  close(fd);
  EXPECT_EQ(ExitWithin5s(released), 0);
  LogCount count = CountRecords(folder.Read("QUILLBOX.ERR"));
  EXPECT_EQ(count.whole, 1);
  EXPECT_TRUE(count.torn.empty());
}

// Another node's user holds the log locked and keeps it: this node's
// start-up error still returns to the BBS, after the lock's wait of three
// seconds, with its record whole in the log.
TEST(ErrorLog, LockAnotherNodeKeepsDoesNotHangTheDoor) {
  if (geteuid() != 0) GTEST_SKIP() << "the node users can only be made by root";
  if (!NodesCanRun()) GTEST_SKIP() << "no node users or no setpriv";
  SharedFolder folder(true);
  folder.Write("QUILLBOX.ERR", "");
  ASSERT_EQ(chown(folder.At("QUILLBOX.ERR").c_str(), NodeUid(2), NodeGroupId()), 0);
  ASSERT_EQ(chmod(folder.At("QUILLBOX.ERR").c_str(), 0664), 0);
  int ready[2], hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  pid_t holder = fork();
  if (holder == 0) {
    close(ready[0]);
    close(hold[1]);
    int fd = BecomeNode(2) ? open(folder.At("QUILLBOX.ERR").c_str(), O_RDWR) : -1;
    struct flock region {};
    region.l_type = F_WRLCK;
    region.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_SETLK, &region) != 0) _exit(1);
    (void)!write(ready[1], "L", 1);
    char c;
    (void)!read(hold[0], &c, 1);  // until the test closes its end
    _exit(0);
  }
  close(ready[1]);
  close(hold[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1) << "the other node could not lock the log";
  close(ready[0]);

  long start = NowMs();
  PtySession door({folder.path(), {"/Q", "/Q"}, {}, false, folder.Program()}, AsNode(1));
  int code = door.Wait(5000);
  long took = NowMs() - start;
  close(hold[1]);
  int status = 0;
  waitpid(holder, &status, 0);
  std::printf("log held by another node: back to the BBS after %ld ms\n", took);
  EXPECT_EQ(code, 0) << door.Screen();
  EXPECT_NE(door.Screen().find("Now returning to BBS."), std::string::npos) << door.Screen();
  LogCount count = CountRecords(folder.Read("QUILLBOX.ERR"));
  EXPECT_EQ(count.whole, 1);
  EXPECT_TRUE(count.torn.empty()) << testing::PrintToString(count.torn);
}

struct LargeLogCase {
  const char* name;
  std::string head;  // the first bytes; the rest up to 4 GiB + 40 is a hole
};

void PrintTo(const LargeLogCase& c, std::ostream* out) { *out << c.name; }

class LargeLog : public ::testing::TestWithParam<LargeLogCase> {};

// A log of 4 GiB and 40 bytes, sparse: the record goes after its last byte,
// and an end-of-file mark far from the end is not where it starts.
TEST_P(LargeLog, GainsTheRecordAtItsTrueEnd) {
  SharedFolder folder;
  const std::string& head = GetParam().head;
  const off_t size = (off_t{1} << 32) + 40;
  folder.Write("QUILLBOX.ERR", head);
  ASSERT_EQ(truncate(folder.At("QUILLBOX.ERR").c_str(), size), 0);
  ASSERT_TRUE(FailTogether(folder, 1));

  int fd = open(folder.At("QUILLBOX.ERR").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  std::string start(head.size(), '\0');
  ASSERT_EQ(pread(fd, start.data(), start.size(), 0), static_cast<ssize_t>(start.size()));
  std::string record(200, '\0');
  ssize_t got = pread(fd, record.data(), record.size(), size);
  close(fd);
  ASSERT_GT(got, 0) << "the log is " << st.st_size << " bytes";
  record.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(start, head) << "the start of the log was changed";
  EXPECT_EQ(st.st_size, size + static_cast<off_t>(record.size()));
  LogCount count = CountRecords(record);
  EXPECT_EQ(count.whole, 1) << testing::PrintToString(record);
  EXPECT_TRUE(count.torn.empty());
}

INSTANTIATE_TEST_SUITE_P(Heads, LargeLog,
                         ::testing::Values(LargeLogCase{"Plain", "earlier record\r\n\r\n"},
                                           LargeLogCase{"EndMarkNearTheStart", "earlier\r\n\x1a"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
