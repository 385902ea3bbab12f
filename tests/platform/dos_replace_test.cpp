// The DOS services a replacement rests on: a folder searched by wildcard,
// a name's chain of links followed, a new file made to stand in for an old.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/pc_faults.h"
#include "tests/support/test_host.h"

namespace {

// Every file a search finds, with the seconds since it was written.
std::map<std::string, std::uint32_t> Found(const std::string& pattern) {
  std::map<std::string, std::uint32_t> found;
  DosFindRecord record;
  DosError result = DosFindFirst(pattern, record);
  for (; result == DosOk; result = DosFindNext(record)) found[std::string(record.name.View())] = record.secondsSinceWrite;
  EXPECT_EQ(result, DosNoMoreFiles) << pattern;
  EXPECT_EQ(record.search, nullptr) << "the ended search still holds its folder";
  return found;
}

std::vector<std::string> Names(const std::map<std::string, std::uint32_t>& found) {
  std::vector<std::string> names;
  for (const auto& [name, age] : found) names.push_back(name);
  return names;
}

using V = std::vector<std::string>;

TEST(DosFind, WildcardsFindRegularFilesOnly) {
  TestHostInstall();
  TempFolder folder;
  mkdir("sub", 0755);
  mkdir("QB000009.TMP", 0755);  // a folder of a matching name
  for (const char* name : {"QB000001.TMP", "qb000002.tmp", "QB1.TMP", "OTHER.DAT", "sub/QB000003.TMP"}) {
    folder.Write(name, "x");
  }
  ASSERT_EQ(symlink("QB000001.TMP", "QB000004.TMP"), 0);
  ASSERT_EQ(mkfifo("QB000005.TMP", 0644), 0);
  EXPECT_EQ(Names(Found("QB??????.TMP")), (V{"QB000001.TMP", "qb000002.tmp"}));
  EXPECT_EQ(Names(Found("QB*.TMP")), (V{"QB000001.TMP", "QB1.TMP", "qb000002.tmp"}));
  EXPECT_EQ(Names(Found("*.DAT")), (V{"OTHER.DAT"}));
  EXPECT_EQ(Names(Found("*")), (V{"OTHER.DAT", "QB000001.TMP", "QB1.TMP", "qb000002.tmp"}));
  EXPECT_EQ(Names(Found("SUB\\QB*")), (V{"QB000003.TMP"}));
  EXPECT_EQ(Names(Found(folder.path() + "/sub/*.TMP")), (V{"QB000003.TMP"}));
  EXPECT_EQ(Names(Found("NONE.*")), V{});
  DosFindRecord record;
  EXPECT_NE(DosFindFirst("NOFOLDER\\*", record), DosOk);
}

TEST(DosFind, GivesTheSecondsSinceTheLastWrite) {
  TestHostInstall();
  TempFolder folder;
  folder.Write("OLD.DAT", "x");
  folder.Write("NEW.DAT", "x");
  timespec times[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "OLD.DAT", times, 0), 0);
  auto found = Found("*.DAT");
  EXPECT_GE(found["OLD.DAT"], 7200u);
  EXPECT_LT(found["OLD.DAT"], 7300u);
  EXPECT_LT(found["NEW.DAT"], 100u);
}

TEST(DosFind, EndedEarlyLetsGoOfTheFolder) {
  TestHostInstall();
  TempFolder folder;
  folder.Write("A.DAT", "x");
  folder.Write("B.DAT", "x");
  DosFindRecord record;
  ASSERT_EQ(DosFindFirst("*.DAT", record), DosOk);
  DosFindClose(record);
  EXPECT_EQ(record.search, nullptr);
  EXPECT_EQ(DosFindNext(record), DosNoMoreFiles);
  PcFaults.fileKinds = DosOpFind;
  PcFaults.fileFailAt = PcFaults.fileOperations + 2;  // the DosFindNext after this DosFindFirst
  ASSERT_EQ(DosFindFirst("*.DAT", record), DosOk);
  EXPECT_EQ(DosFindNext(record), DosGeneralFailure);
  EXPECT_EQ(record.search, nullptr) << "a failed search holds its folder";
}

// Links followed one by one, each relative one from its own folder.
TEST(DosFollowLinks, EndsAtTheFileItself) {
  TestHostInstall();
  TempFolder folder;
  mkdir("a", 0755);
  mkdir("b", 0755);
  folder.Write("b/file.txt", "x");
  ASSERT_EQ(symlink("../b/file.txt", "a/one"), 0);
  ASSERT_EQ(symlink("a/one", "TWO.LNK"), 0);
  ASSERT_EQ(symlink((folder.path() + "/TWO.LNK").c_str(), "b/abs"), 0);
  ASSERT_EQ(symlink("b/missing", "DEAD.LNK"), 0);
  ASSERT_EQ(symlink("LOOP.LNK", "LOOP.LNK"), 0);
  struct {
    const char* name;
    DosError result;
    std::string target;
  } cases[] = {
      {"b/file.txt", DosOk, "b/file.txt"},
      {"B\\FILE.TXT", DosOk, "b/file.txt"},  // the host's own names
      {"a/one", DosOk, "a/../b/file.txt"},
      {"two.lnk", DosOk, "a/../b/file.txt"},
      {"b/abs", DosOk, folder.path() + "/a/../b/file.txt"},
      {"DEAD.LNK", DosFileNotFound, ""},
      {"NONE.TXT", DosFileNotFound, ""},
      {"LOOP.LNK", DosGeneralFailure, ""},
  };
  for (const auto& c : cases) {
    Text255 target;
    EXPECT_EQ(DosFollowLinks(c.name, target), c.result) << c.name;
    EXPECT_EQ(target.View(), c.target) << c.name;
  }
}

// As many links as the kernel follows in one path: a chain of 40 leads to
// its file, for the walk as for open(2); one of 41 is a loop for both.
TEST(DosFollowLinks, FollowsFortyLinksAsTheKernelDoes) {
  TestHostInstall();
  TempFolder folder;
  folder.Write("FILE.TXT", "x");
  std::string previous = "FILE.TXT";
  for (int i = 1; i <= 41; ++i) {
    std::string name = "L";  // appended: GCC 12 takes "L" + to_string for an overlapping copy
    name += std::to_string(i);
    ASSERT_EQ(symlink(previous.c_str(), name.c_str()), 0);
    previous = name;
  }
  struct {
    const char* name;
    bool leads;
  } cases[] = {{"L39", true}, {"L40", true}, {"L41", false}};
  for (const auto& c : cases) {
    int fd = open(c.name, O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(fd >= 0, c.leads) << c.name << ": the kernel";
    if (fd >= 0) close(fd);
    Text255 target;
    EXPECT_EQ(DosFollowLinks(c.name, target) == DosOk, c.leads) << c.name;
    if (c.leads) {
      EXPECT_EQ(target.View(), "FILE.TXT") << c.name;
    }
    DosHandle h = -1;
    EXPECT_EQ(DosOpen(c.name, DosReadOnly, h) == DosOk, c.leads) << c.name;
    if (h >= 0) {
      EXPECT_EQ(DosClose(h), DosOk);
    }
  }
}

// A new file for the place of an old one takes its bits; one that cannot
// stand in for it is not left behind.
TEST(DosCreateNewLike, TakesTheOldFilesBitsOrLeavesNothing) {
  TestHostInstall();
  TempFolder folder;
  folder.Write("OLD.DAT", "old");
  ASSERT_EQ(chmod("OLD.DAT", 0640), 0);
  DosHandle h = -1;
  ASSERT_EQ(DosCreateNewLike("NEW.DAT", "OLD.DAT", h), DosOk);
  EXPECT_EQ(DosClose(h), DosOk);
  struct stat st;
  ASSERT_EQ(stat("NEW.DAT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(DosCreateNewLike("NEW.DAT", "OLD.DAT", h), DosFileExistsError);

  ASSERT_EQ(link("OLD.DAT", "SECOND.NAM"), 0);
  EXPECT_EQ(DosCreateNewLike("NEWER.DAT", "OLD.DAT", h), DosAccessDenied);
  EXPECT_FALSE(folder.Exists("NEWER.DAT"));
  EXPECT_EQ(DosCreateNewLike("NEWER.DAT", "MISSING.DAT", h), DosFileNotFound);
  EXPECT_FALSE(folder.Exists("NEWER.DAT"));
}

}  // namespace
