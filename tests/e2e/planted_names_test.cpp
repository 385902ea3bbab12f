// Names planted where Save makes its new file: another user of the door
// folder fills it with 100 000 empty files of the shape Save gives its new
// files' names, among them every name that a door making them from its tick
// count would try in the next 54 seconds. A Save still stores the thought
// by a rename and leaves every planted file where it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/e2e/shared_host.h"
#include "tests/support/board_text.h"

namespace {

constexpr std::uint32_t kPlanted = 100000;

// The BIOS tick count as the door reads it: 1193180/65536 ticks a second
// on the monotonic clock.
std::uint64_t TicksNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  unsigned __int128 nanos = static_cast<unsigned __int128>(ts.tv_sec) * 1000000000u + ts.tv_nsec;
  return static_cast<std::uint64_t>(nanos * 1193180u / (65536ull * 1000000000ull));
}

// Names of Save's shape from the tick count times 100 on. The tick count
// times 100 plus the hundredths of a second grows by 1820 a second; with
// the 255 names a Save tried after a first one taken, 100 000 names hold
// every name that such a Save would try in the next 54 seconds.
std::vector<std::string> NamesFromNow() {
  std::uint64_t first = TicksNow() * 100;
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < kPlanted; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "QB%06X.TMP", static_cast<unsigned>((first + i) & 0xFFFFFFu));
    names.push_back(name);
  }
  return names;
}

// Makes each name an empty file in the folder, as `uid` (when it is not
// ours) in a child of its own; true when every one was made.
bool Plant(const std::string& folder, const std::vector<std::string>& names, uid_t uid, gid_t gid) {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (uid != geteuid() && (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
                             setresuid(uid, uid, uid) != 0)) {
      _exit(2);
    }
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) _exit(3);
    for (const std::string& name : names) {
      int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0 || close(fd) != 0) _exit(4);
    }
    _exit(0);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ThoughtOf(const std::string& line) {
  return "A Word Of Wisdom From Sysop\r\n \r\n" + line + "\r\n";
}

// One visit that saves `line`; the door's exit code.
int Save(const SharedFolder& folder, const std::vector<std::string>& asNode, const std::string& line) {
  PtySession door({folder.path(), {}, {}, false, folder.Program()}, asNode);
  if (!door.WaitFor(kQuestion)) {
    ADD_FAILURE() << door.Screen();
    return -1;
  }
  door.Type("y");
  EXPECT_TRUE(door.WaitFor(kEntry)) << door.Screen();
  door.Type(line + "\r");
  EXPECT_TRUE(door.WaitFor(line + "\r\n")) << door.Screen();
  door.Type("\r");
  EXPECT_TRUE(door.WaitFor(kCommand)) << door.Screen();
  door.Type("s");
  int code = door.Wait(10000);
  EXPECT_NE(door.Screen().find("Save!\r\nSaving..."), std::string::npos) << door.Screen();
  return code;
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// As root, node 2 plants the names and node 1 saves, in a folder the nodes
// share; otherwise the one user does both.
TEST(PlantedNames, SaveStillReplacesTheThoughtByARename) {
  bool nodes = NodeUsersReady();
  SharedFolder folder(nodes);
  std::vector<std::string> asNode = nodes ? AsNode(1) : std::vector<std::string>{};
  std::vector<std::string> names = NamesFromNow();
  long start = NowMs();
  ASSERT_TRUE(
      Plant(folder.path(), names, nodes ? NodeUid(2) : geteuid(), nodes ? NodeGroupId() : getegid()));
  std::printf("%u names planted in %ld ms (%s)\n", kPlanted, NowMs() - start,
              nodes ? "by another node's user" : "by the door's own user");
  std::vector<std::string> planted = names;
  planted.push_back("QUILLBOX.THT");
  std::sort(planted.begin(), planted.end());

  // No thought file yet: the new file takes the name.
  start = NowMs();
  EXPECT_EQ(Save(folder, asNode, "the first thought"), 0);
  std::printf("first Save's visit: %ld ms\n", NowMs() - start);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), ThoughtOf("the first thought"));
  EXPECT_TRUE(FilesIn(folder.path()) == planted) << "other files than the planted ones and the thought";

  // The sysop's thought file, which the nodes share: a new file takes its
  // place.
  folder.Write("QUILLBOX.THT", ThoughtOf("the sysop's thought"));
  if (nodes) {
    ASSERT_EQ(chown(folder.At("QUILLBOX.THT").c_str(), NodeUid(1), NodeGroupId()), 0);
    ASSERT_EQ(chmod(folder.At("QUILLBOX.THT").c_str(), 0664), 0);
  }
  ino_t before = InodeOf(folder.At("QUILLBOX.THT"));
  start = NowMs();
  EXPECT_EQ(Save(folder, asNode, "the second thought"), 0);
  std::printf("second Save's visit: %ld ms\n", NowMs() - start);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), ThoughtOf("the second thought"));
  EXPECT_NE(InodeOf(folder.At("QUILLBOX.THT")), before) << "written in place, not replaced by a rename";
  EXPECT_TRUE(FilesIn(folder.path()) == planted) << "other files than the planted ones and the thought";
}

}  // namespace
