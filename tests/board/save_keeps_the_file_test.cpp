// Save replaces the thought and keeps the file: its links, its other names,
// its permission bits, group and owner; where no new file can stand in for
// it, it is written in place; new files that killed doors left behind are
// erased once they are clearly dead.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "board/thought_board.h"
#include "door/startup/session.h"
#include "platform/pc_faults.h"
#include "tests/support/folders.h"
#include "tests/support/test_host.h"

namespace {

const std::string kStored = "A Word Of Wisdom From Sysop\r\n \r\nthe new thought\r\n";

struct stat Stat(const std::string& path, bool followLinks = true) {
  struct stat st {};
  EXPECT_EQ(followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Sets a file's (or a link's own) last write `seconds` back.
void Age(const std::string& path, long seconds) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - seconds;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class SaveKeepsTheFile : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostInstall();
    DoorSession.CallerName = "Sysop";
    mkdir("store", 0755);
  }
  // Saves "the new thought" as the editor leaves it.
  int Save() {
    for (int slot = 1; slot <= 12; ++slot) ThoughtLines[slot] = " ";
    ThoughtLines[1] = "the new thought";
    ThoughtLines[2].Clear();
    return RunToExit(SaveThought);
  }
  TempFolder folder;
};

// QUILLBOX.THT a link, or a link to a link, into another folder: the file
// at the end of the chain takes the thought and the links stay.
TEST_F(SaveKeepsTheFile, LinkStaysAndItsFileTakesTheThought) {
  folder.Write("store/thought.txt", "old\r\n");
  ASSERT_EQ(symlink("thought.txt", "store/hop"), 0);
  for (const char* link : {"store/thought.txt", "store/hop"}) {
    unlink("QUILLBOX.THT");
    ASSERT_EQ(symlink(link, "QUILLBOX.THT"), 0);
    EXPECT_EQ(Save(), -1) << link;
    EXPECT_TRUE(S_ISLNK(Stat("QUILLBOX.THT", false).st_mode)) << link;
    EXPECT_TRUE(S_ISREG(Stat("store/thought.txt", false).st_mode)) << link;
    EXPECT_EQ(folder.Read("store/thought.txt"), kStored) << link;
    EXPECT_EQ(FilesIn("store"), (std::vector<std::string>{"hop", "thought.txt"})) << link;
    EXPECT_EQ(FilesIn("."), (std::vector<std::string>{"QUILLBOX.THT", "store"})) << link;
  }
}

// A link that leads nowhere is no thought file: the new one takes the
// link's name, and nothing is made where the link pointed.
TEST_F(SaveKeepsTheFile, LinkToNothingIsReplacedNotFollowed) {
  ASSERT_EQ(symlink("store/missing.txt", "QUILLBOX.THT"), 0);
  EXPECT_EQ(Save(), -1);
  EXPECT_TRUE(S_ISREG(Stat("QUILLBOX.THT", false).st_mode));
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), kStored);
  EXPECT_EQ(FilesIn("store"), std::vector<std::string>{});
}

// A thought file with a second name: a rename would leave that name on the
// old thought, so the file is written in place and both names show it.
TEST_F(SaveKeepsTheFile, HardLinkedFileIsWrittenInPlace) {
  folder.Write("QUILLBOX.THT", "an old thought that is longer than the new one\r\n");
  ASSERT_EQ(link("QUILLBOX.THT", "store/copy.tht"), 0);
  ino_t before = Stat("QUILLBOX.THT").st_ino;
  EXPECT_EQ(Save(), -1);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), kStored);
  EXPECT_EQ(folder.Read("store/copy.tht"), kStored);
  EXPECT_EQ(Stat("QUILLBOX.THT").st_ino, before);
  EXPECT_EQ(FilesIn("."), (std::vector<std::string>{"QUILLBOX.THT", "store"}));
}

// Root may give the new file every part of the old one's identity.
TEST_F(SaveKeepsTheFile, NewFileHasTheOldModeGroupAndOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file another owner";
  for (mode_t mode : {0664, 0640, 0600}) {
    folder.Write("QUILLBOX.THT", "old\r\n");
    ASSERT_EQ(chown("QUILLBOX.THT", 4321, 5432), 0);
    ASSERT_EQ(chmod("QUILLBOX.THT", mode), 0);
    ino_t before = Stat("QUILLBOX.THT").st_ino;
    EXPECT_EQ(Save(), -1);
    struct stat after = Stat("QUILLBOX.THT");
    EXPECT_NE(after.st_ino, before) << "replaced by a rename";
    EXPECT_EQ(after.st_mode & 07777, mode);
    EXPECT_EQ(after.st_uid, 4321u);
    EXPECT_EQ(after.st_gid, 5432u);
    EXPECT_EQ(folder.Read("QUILLBOX.THT"), kStored);
  }
}

// No new file can be made (the folder is not the node's to write, here the
// create fails as it then does): the thought is written into the file.
TEST_F(SaveKeepsTheFile, NoNewFileWritesInPlace) {
  folder.Write("QUILLBOX.THT", "an old thought that is longer than the new one\r\n");
  ino_t before = Stat("QUILLBOX.THT").st_ino;
  PcFaults.fileKinds = DosOpCreate;
  PcFaults.fileFailAt = 1;
  PcFaults.fileFailPersists = true;
  PcFaults.fileError = DosAccessDenied;
  EXPECT_EQ(Save(), -1);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), kStored);
  EXPECT_EQ(Stat("QUILLBOX.THT").st_ino, before);
  EXPECT_EQ(FilesIn("."), (std::vector<std::string>{"QUILLBOX.THT", "store"}));
}

// New files of Save's names that have lain unwritten for more than an hour
// are a killed door's; they go. Everything else stays: a live Save's file,
// other names, links.
TEST_F(SaveKeepsTheFile, DeadNewFilesAreErased) {
  folder.Write("QUILLBOX.THT", "old\r\n");
  struct Left {
    const char* name;
    long age;
    bool link;
    bool stays;
  } left[] = {
      {"QB00ABCD.TMP", 7200, false, false},  {"qb00abce.tmp", 3700, false, false},
      {"QB00ABCF.TMP", 600, false, true},    {"QBXYZ123.TMP", 7200, false, true},
      {"QB00ABC.TMP", 7200, false, true},    {"QB00AB10.DAT", 7200, false, true},
      {"QB00AB11.TMP", 7200, true, true},
  };
  folder.Write("store/target", "a file a link leads to");
  for (const Left& l : left) {
    if (l.link) {
      ASSERT_EQ(symlink("store/target", l.name), 0);
    } else {
      folder.Write(l.name, "left over");
    }
    Age(l.name, l.age);
  }
  EXPECT_EQ(Save(), -1);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), kStored);
  for (const Left& l : left) {
    struct stat st;
    EXPECT_EQ(lstat(l.name, &st) == 0, l.stays) << l.name;
  }
  EXPECT_TRUE(S_ISLNK(Stat("QB00AB11.TMP", false).st_mode));
  EXPECT_EQ(FilesIn("store"), std::vector<std::string>{"target"});
}

// The folder of a linked thought file is tidied, as that is where Save
// makes its new file.
TEST_F(SaveKeepsTheFile, DeadNewFilesBesideTheLinkedFileAreErased) {
  folder.Write("store/thought.txt", "old\r\n");
  folder.Write("store/QB123456.TMP", "left over");
  Age("store/QB123456.TMP", 7200);
  ASSERT_EQ(symlink("store/thought.txt", "QUILLBOX.THT"), 0);
  EXPECT_EQ(Save(), -1);
  EXPECT_EQ(FilesIn("store"), std::vector<std::string>{"thought.txt"});
}

}  // namespace
