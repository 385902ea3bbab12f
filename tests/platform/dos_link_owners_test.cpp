// Symbolic links in folders that others may write: a link is followed only
// when the door's user or the owner of the link's folder made it, each link
// of a chain judged where it sits; any other is a file that is not there.
// Each case runs the services as another effective user, so only root can
// run them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "tests/support/test_host.h"

namespace {

constexpr uid_t kRoot = 0, kDoor = 4101, kSysop = 4102, kOther = 4103;

// One link of a chain: the owner of its folder, and its own.
struct Hop {
  uid_t folderOwner;
  uid_t linkOwner;
};

struct LinkCase {
  const char* name;
  uid_t user;             // the door's effective user
  std::vector<Hop> hops;  // f0/LINK leads to f1/LINK ... and the last to home/file.txt
  int stopsAt;            // the first link not followed; -1: the chain is followed
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

// The services run as `user` while this lives; the real and saved user
// stay root, which takes the process back.
class EffectiveUser {
 public:
  explicit EffectiveUser(uid_t user) { EXPECT_EQ(seteuid(user), 0); }
  ~EffectiveUser() { EXPECT_EQ(seteuid(0), 0); }
  EffectiveUser(const EffectiveUser&) = delete;
  EffectiveUser& operator=(const EffectiveUser&) = delete;
};

class LinkOwners : public ::testing::TestWithParam<LinkCase> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make links of other users";
    TestHostInstall();
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  }
  TempFolder folder;
};

// The folder and the name of hop i, and where the walk stands there.
std::string Folder(std::size_t i) {
  // Appended, not "f" + to_string: GCC 12's optimiser takes that for an
  // overlapping copy.
  std::string name = "f";
  name += std::to_string(i);
  return name;
}
std::string WalkedTo(std::size_t hop) {
  std::string path = "f0/";
  for (std::size_t i = 1; i <= hop; ++i) path += "../" + Folder(i) + "/";
  return path;
}

// Each folder may be written by anyone (not sticky), so only the rule
// keeps a service from a link.
TEST_P(LinkOwners, FollowedOnlyWhenTheUserOrTheFolderOwnerMadeIt) {
  const LinkCase& c = GetParam();
  ASSERT_EQ(mkdir("home", 0777), 0);
  ASSERT_EQ(chmod("home", 0777), 0);
  folder.Write("home/file.txt", "the target\r\n");
  ASSERT_EQ(chmod("home/file.txt", 0666), 0);
  ASSERT_EQ(chown("home/file.txt", kDoor, 0), 0);
  for (std::size_t i = 0; i < c.hops.size(); ++i) {
    std::string dir = Folder(i);
    ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    ASSERT_EQ(chown(dir.c_str(), c.hops[i].folderOwner, 0), 0);
    std::string next = i + 1 < c.hops.size() ? "../" + Folder(i + 1) + "/LINK" : "../home/file.txt";
    std::string link = dir + "/LINK";
    ASSERT_EQ(symlink(next.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), c.hops[i].linkOwner, 0), 0);
  }

  DosError opened, followed, appended;
  Text255 target;
  {
    EffectiveUser as(c.user);
    DosHandle h = -1;
    opened = DosOpen("f0/LINK", DosReadOnly, h);
    if (opened == DosOk) {
      EXPECT_EQ(DosClose(h), DosOk);
    }
    followed = DosFollowLinks("f0/LINK", target);
    appended = DosOpenAppend("f0/LINK", h);
    if (appended == DosOk) {
      EXPECT_EQ(DosWrite(h, "new\r\n", 5), DosOk);
      EXPECT_EQ(DosClose(h), DosOk);
    }
  }

  EXPECT_EQ(followed, DosOk);
  EXPECT_EQ(appended, DosOk);
  struct stat st;
  if (c.stopsAt < 0) {
    EXPECT_EQ(opened, DosOk);
    EXPECT_EQ(target.View(), WalkedTo(c.hops.size() - 1) + "../home/file.txt");
    EXPECT_EQ(folder.Read("home/file.txt"), "the target\r\nnew\r\n");
    for (std::size_t i = 0; i < c.hops.size(); ++i) {
      ASSERT_EQ(lstat((Folder(i) + "/LINK").c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << "link " << i;
    }
    return;
  }
  // The link not followed is a file that is not there: the open finds
  // nothing, it stands for itself, and the append makes a new file in its
  // place. The target is untouched.
  std::size_t stop = static_cast<std::size_t>(c.stopsAt);
  EXPECT_EQ(opened, DosFileNotFound);
  EXPECT_EQ(target.View(), WalkedTo(stop) + "LINK");
  EXPECT_EQ(folder.Read("home/file.txt"), "the target\r\n");
  std::string replaced = Folder(stop) + "/LINK";
  ASSERT_EQ(lstat(replaced.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_uid, c.user);
  EXPECT_EQ(folder.Read(replaced), "new\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkOwners,
    ::testing::Values(
        LinkCase{"TheUsersOwn", kDoor, {{kSysop, kDoor}}, -1},
        LinkCase{"TheFolderOwners", kDoor, {{kSysop, kSysop}}, -1},
        LinkCase{"AStrangersOwnFolderAndLink", kDoor, {{kOther, kOther}}, -1},
        LinkCase{"AnotherUsersInTheSysopsFolder", kDoor, {{kSysop, kOther}}, 0},
        LinkCase{"AnotherUsersInTheUsersOwnFolder", kDoor, {{kDoor, kOther}}, 0},
        LinkCase{"RootFollowsNoStrangersLink", kRoot, {{kSysop, kOther}}, 0},
        LinkCase{"RootsOwn", kRoot, {{kSysop, kRoot}}, -1},
        LinkCase{"ChainOfTrustedLinks", kDoor, {{kSysop, kSysop}, {kDoor, kDoor}}, -1},
        LinkCase{"ChainThatMeetsAPlantedLink", kDoor, {{kSysop, kSysop}, {kSysop, kOther}}, 1},
        LinkCase{"ChainThatStartsWithAPlantedLink", kDoor, {{kSysop, kOther}, {kSysop, kSysop}}, 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace
