// The whole visit on a terminal: the thought typed, screened, listed and
// saved, then shown to the next caller; a kill and a second node during Save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>


#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/support/board_text.h"
#include "tests/support/case_names.h"
#include "tests/support/folders.h"

namespace {

const std::string kName = "A Word Of Wisdom From Sysop\r\n \r\n";

// Answers yes, types the lines and the blank line that ends the entry, and
// waits for the command prompt.
bool TypeThought(PtySession& door, const std::vector<std::string>& lines) {
  if (!door.WaitFor(kQuestion)) return false;
  door.Type("y");
  if (!door.WaitFor(kEntry)) return false;
  for (const std::string& line : lines) {
    std::size_t from = door.Screen().size();
    door.Type(line + "\r");
    if (!door.WaitFor(line + "\r\n", 5000, from)) return false;
  }
  std::size_t from = door.Screen().size();
  door.Type("\r");
  return door.WaitFor(kCommand, 5000, from);
}

// What the next caller is shown.
std::string NextCallerSees(const std::string& folder) {
  PtySession door({folder, {}, {}, false});
  if (!door.WaitFor(kQuestion)) return "<no question>";
  std::string shown = Shown(door.Screen());
  door.Type("n");
  if (door.Wait() != 0) return "<bad exit>";
  return shown;
}

struct VisitCase {
  const char* name;
  bool listPresent;
  std::string list;
  std::string stored;  // the thought file after Save
};

class Visit : public ::testing::TestWithParam<VisitCase> {};

TEST_P(Visit, StoresTheThoughtForTheNextCaller) {
  const VisitCase& c = GetParam();
  TempFolder folder;
  if (c.listPresent) folder.Write("BADWORDS.DAT", c.list);
  {
    PtySession door({folder.path(), {}, {}, false});
    ASSERT_TRUE(TypeThought(door, {"hello world"})) << door.Screen();
    door.Type("s");
    EXPECT_EQ(door.Wait(), 0);
    EXPECT_NE(door.Screen().find(kCommand + "Save!\r\nSaving....\r\n"), std::string::npos)
        << door.Screen();
  }
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), c.stored);
  EXPECT_EQ(NextCallerSees(folder.path()), " \r\n" + c.stored + " \r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Visit,
    ::testing::Values(VisitCase{"NoList", false, "", kName + "hello world\r\n"},
                      VisitCase{"EmptyList", true, "", kName + "Hello World\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST(Visit, ListThenSave) {
  TempFolder folder;
  folder.Write("QUILLBOX.THT", "A Word Of Wisdom From Old\r\n \r\nthe old thought\r\n");
  {
    PtySession door({folder.path(), {}, {}, false});
    ASSERT_TRUE(TypeThought(door, {"first line", "second line"})) << door.Screen();
    std::size_t from = door.Screen().size();
    door.Type("l");
    ASSERT_TRUE(door.WaitFor(kCommand, 5000, from)) << door.Screen();
    EXPECT_NE(door.Screen().find("List!\r\n\r\n" + kName + "first line\r\nsecond line\r\n \r\n" + kCommand,
                                 from),
              std::string::npos)
        << door.Screen();
    door.Type("s");
    EXPECT_EQ(door.Wait(), 0);
  }
  std::string stored = kName + "first line\r\nsecond line\r\n";
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), stored);
  EXPECT_EQ(NextCallerSees(folder.path()), " \r\n" + stored + " \r\n");
}

class UnwantedWord : public ::testing::TestWithParam<std::string> {};

TEST_P(UnwantedWord, EndsTheDoorAndKeepsTheOldThought) {
  TempFolder folder;
  const std::string old = "A Word Of Wisdom From Old\r\n \r\nthe old thought\r\n";
  folder.Write("QUILLBOX.THT", old);
  folder.Write("BADWORDS.DAT", GetParam());
  PtySession door({folder.path(), {}, {}, false});
  ASSERT_TRUE(door.WaitFor(kQuestion));
  door.Type("y");
  ASSERT_TRUE(door.WaitFor(kEntry));
  door.Type("oh HECK\r");
  ASSERT_TRUE(door.WaitFor("oh HECK\r\n"));
  door.Type("\r");
  EXPECT_EQ(door.Wait(), 2);
  EXPECT_NE(
      door.Screen().find("Heck is a word in your text that is not wanted on this system! Aborting!\r\n"),
      std::string::npos)
      << door.Screen();
  EXPECT_EQ(door.Screen().find(kCommand), std::string::npos);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), old);
}

INSTANTIATE_TEST_SUITE_P(Lists, UnwantedWord,
                         ::testing::Values("heck\r\n", "darn\nheck\n", "darn\r\nheck\x1a"));

// ------------------------------------------------- a kill and a second node

// Stops the door where it stands, traced. False when it could not be.
bool StopTraced(pid_t pid) {
  if (ptrace(PTRACE_SEIZE, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) return false;
  if (ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid;
}

// Lets the traced door run until it is about to make one of `calls`, and
// leaves it stopped there. False when it ended first.
bool StopBeforeSystemCall(pid_t pid, const std::vector<long>& calls) {
  int status = 0;
  long deliver = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, pid, nullptr, deliver) != 0) return false;
    deliver = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return false;
    int signal = WSTOPSIG(status);
    if (signal == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info info{};
      if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) return false;
      if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
      for (long call : calls) {
        if (static_cast<long>(info.entry.nr) == call) return true;
      }
      continue;
    }
    if ((status >> 16) == PTRACE_EVENT_STOP) continue;
    deliver = signal;  // a signal for the door: pass it on
  }
}

const std::vector<long> kRenameCalls = {SYS_rename, SYS_renameat, SYS_renameat2};

struct KillCase {
  const char* name;
  std::vector<long> calls;
};

class KillDuringSave : public ::testing::TestWithParam<KillCase> {};

// SIGKILL cannot be caught: the new file stays behind, but the thought file
// is never touched before the new one is complete.
TEST_P(KillDuringSave, LeavesThePreviousThoughtWhole) {
  TempFolder folder;
  const std::string old = "A Word Of Wisdom From Old\r\n \r\nthe old thought\r\n";
  folder.Write("QUILLBOX.THT", old);
  PtySession door({folder.path(), {}, {}, false});
  ASSERT_TRUE(TypeThought(door, {"the new thought", "line two"})) << door.Screen();
  // Stopped before the key is typed, so that the Save cannot be done before
  // the trace is in place.
  ASSERT_TRUE(StopTraced(door.Pid()));
  door.Type("s");
  ASSERT_TRUE(StopBeforeSystemCall(door.Pid(), GetParam().calls));
  kill(door.Pid(), SIGKILL);
  EXPECT_EQ(door.Wait(), -1);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), old);
  EXPECT_EQ(NextCallerSees(folder.path()), " \r\n" + old + " \r\n");
}

INSTANTIATE_TEST_SUITE_P(Points, KillDuringSave,
                         ::testing::Values(KillCase{"AtTheCommit", {SYS_fsync}},
                                           KillCase{"AtTheRename", kRenameCalls}),
                         [](const auto& info) { return info.param.name; });

// Node A is held just before it puts its thought in place while node B
// saves; then A goes on. Each leaves its own thought whole, A's last.
TEST(TwoNodes, SavingAtOnceLeaveOneThoughtWhole) {
  TempFolder folder;
  PtySession a({folder.path(), {}, {}, false});
  PtySession b({folder.path(), {}, {}, false});
  ASSERT_TRUE(TypeThought(a, {"from node a"})) << a.Screen();
  ASSERT_TRUE(TypeThought(b, {"from node b", "second line of b"})) << b.Screen();
  ASSERT_TRUE(StopTraced(a.Pid()));
  a.Type("s");
  ASSERT_TRUE(StopBeforeSystemCall(a.Pid(), kRenameCalls));
  b.Type("s");
  EXPECT_EQ(b.Wait(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), kName + "from node b\r\nsecond line of b\r\n");
  ASSERT_EQ(ptrace(PTRACE_DETACH, a.Pid(), nullptr, nullptr), 0);
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), kName + "from node a\r\n");
  EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{"QUILLBOX.THT"});
}

TEST(TwoNodes, SavesTypedTogether) {
  TempFolder folder;
  PtySession a({folder.path(), {}, {}, false});
  PtySession b({folder.path(), {}, {}, false});
  ASSERT_TRUE(TypeThought(a, {"from node a"}));
  ASSERT_TRUE(TypeThought(b, {"from node b"}));
  a.Type("s");
  b.Type("s");
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Wait(), 0);
  std::string stored = folder.Read("QUILLBOX.THT");
  EXPECT_TRUE(stored == kName + "from node a\r\n" || stored == kName + "from node b\r\n") << stored;
  EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{"QUILLBOX.THT"});
}

}  // namespace
