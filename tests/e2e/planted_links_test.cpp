// Two node users share the door folder (setgid 2775, one group). Node 2's
// user plants QUILLBOX.THT, QUILLBOX.ERR or BADWORDS.DAT as a link to a
// private file of node 1's user: node 1's door neither shows, replaces,
// cuts nor reads it, and leaves its folder as it was. The sysop's own link
// (the sysop owns the door folder) works as it always has.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/e2e/shared_host.h"
#include "tests/support/board_text.h"

namespace {

const std::string kSaved = "A Word Of Wisdom From Sysop\r\n \r\noh HECK\r\n";
const std::string kRejected = "Heck is a word in your text that is not wanted on this system! Aborting!";

// A folder's files as they stand: each name's bytes, inode and last write.
struct FileState {
  std::string bytes;
  ino_t inode;
  timespec written;
  bool operator==(const FileState& o) const {
    return bytes == o.bytes && inode == o.inode && written.tv_sec == o.written.tv_sec &&
           written.tv_nsec == o.written.tv_nsec;
  }
};
void PrintTo(const FileState& f, std::ostream* out) { *out << testing::PrintToString(f.bytes); }

std::map<std::string, FileState> FolderState(const std::string& folder) {
  std::map<std::string, FileState> state;
  for (const std::string& name : FilesIn(folder)) {
    struct stat st {};
    lstat((folder + "/" + name).c_str(), &st);
    state[name] = FileState{ReadFile(folder + "/" + name), st.st_ino, st.st_mtim};
  }
  return state;
}

enum Planter { NodeTwo, Sysop };

struct PlantedCase {
  const char* name;
  Planter planter;
  std::string file;               // the link's name in the door folder
  std::string target;             // the bytes of the file it leads to
  std::vector<std::string> args;  // the door's switches
  // The door's screen shows this; with a thought typed (no switches), the
  // caller then saves, unless the text is rejected.
  std::string shown;
  int code;             // the door's exit code
  std::string thought;  // QUILLBOX.THT after the visit ("" when none)
  // The sysop's link: the target after the visit (the log: before its new
  // record).
  std::string targetAfter;
};

void PrintTo(const PlantedCase& c, std::ostream* out) { *out << c.name; }

class PlantedLinks : public ::testing::TestWithParam<PlantedCase> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the node users can only be made by root";
    if (!NodesCanRun()) GTEST_SKIP() << "no node users or no setpriv";
  }
};

// Node 1's visit: the stored thought is shown, and with no switches the
// caller types "oh HECK" and saves it. The door's exit code.
int Visit(PtySession& door, const PlantedCase& c) {
  if (!c.args.empty()) return door.Wait();
  if (!door.WaitFor(kQuestion)) return -1;
  door.Type("y");
  if (!door.WaitFor(kEntry)) return -1;
  door.Type("oh HECK\r");
  if (!door.WaitFor("oh HECK\r\n")) return -1;
  door.Type("\r");
  if (c.code == 0) {
    if (!door.WaitFor(kCommand)) return -1;
    door.Type("s");
  }
  return door.Wait();
}

TEST_P(PlantedLinks, OnlyTheSysopsLinkIsFollowed) {
  const PlantedCase& c = GetParam();
  SharedFolder folder(true);
  // The folder the link leads into, beside the door folder: node 1's home
  // with a private file, or the sysop's store. Each holds a new file that
  // a killed Save left two hours ago.
  const std::string place = folder.At(c.planter == NodeTwo ? "../home" : "../sysop");
  const std::string target = place + "/" + (c.planter == NodeTwo ? ".bashrc" : "STORE.DAT");
  ASSERT_EQ(mkdir(place.c_str(), 0700), 0);
  WriteFile(target, c.target);
  WriteFile(place + "/QB123456.TMP", "left by a killed Save");
  timespec old[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (place + "/QB123456.TMP").c_str(), old, 0), 0);
  const std::string link = folder.At(c.file);
  if (c.planter == NodeTwo) {
    for (const std::string& file : {place, target, place + "/QB123456.TMP"}) {
      ASSERT_EQ(chown(file.c_str(), NodeUid(1), NodeUid(1)), 0);
    }
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), NodeUid(2), NodeGroupId()), 0);
  } else {
    // The sysop's store, shared as the door folder is; the link is the
    // sysop's, who owns the door folder.
    for (const std::string& file : {place, target, place + "/QB123456.TMP"}) {
      ASSERT_EQ(chown(file.c_str(), 0, NodeGroupId()), 0);
    }
    ASSERT_EQ(chmod(place.c_str(), 02775), 0);
    ASSERT_EQ(chmod(target.c_str(), 0664), 0);
    ASSERT_EQ(symlink("../sysop/STORE.DAT", link.c_str()), 0);
  }
  std::map<std::string, FileState> before = FolderState(place);

  PtySession door({folder.path(), c.args, {}, false, folder.Program()}, AsNode(1));
  EXPECT_EQ(Visit(door, c), c.code) << door.Screen();
  EXPECT_NE(door.Screen().find(c.shown), std::string::npos) << door.Screen();

  if (c.planter == NodeTwo) {
    EXPECT_EQ(door.Screen().find("hunter2"), std::string::npos) << "the target was shown";
    EXPECT_EQ(FolderState(place), before) << "the target's folder was touched";
    // Save and the log replace the link itself; the list is never written.
    EXPECT_EQ(IsLink(link), c.file == "BADWORDS.DAT");
  } else {
    EXPECT_TRUE(IsLink(link)) << "the sysop's link stays";
    // A Save through the link tidies the folder it saves in.
    EXPECT_EQ(PathExists(place + "/QB123456.TMP"), c.file != "QUILLBOX.THT");
  }
  if (c.file == "QUILLBOX.ERR") {
    // What the log held before (up to its end mark), then one whole record:
    // in the link's place, or in the file the sysop's link leads to.
    std::string log = c.planter == NodeTwo ? folder.Read(c.file) : ReadFile(target);
    EXPECT_EQ(log.substr(0, c.targetAfter.size()), c.targetAfter);
    LogCount count = CountRecords(log.substr(c.targetAfter.size()));
    EXPECT_EQ(count.whole, 1) << testing::PrintToString(log);
    EXPECT_TRUE(count.torn.empty()) << testing::PrintToString(log);
  } else if (c.planter == Sysop) {
    EXPECT_EQ(ReadFile(target), c.targetAfter);
  }
  if (!c.thought.empty()) {
    EXPECT_EQ(folder.Read("QUILLBOX.THT"), c.thought);
  }
}

const std::string kSecret = "export TOKEN=hunter2\n";
const std::string kSysopsThought = "A Word Of Wisdom From Sysop\r\n \r\nthe sysop's thought\r\n";
const std::string kNoThought = "No Thought Found, Why Not Leave One?\r\n" + kQuestion;

INSTANTIATE_TEST_SUITE_P(
    Files, PlantedLinks,
    ::testing::Values(
        PlantedCase{"ThoughtFileOfNodeTwo", NodeTwo, "QUILLBOX.THT", kSecret, {}, kNoThought, 0, kSaved, ""},
        PlantedCase{"ThoughtFileOfTheSysop", Sysop, "QUILLBOX.THT", kSysopsThought, {},
                    "the sysop's thought\r\n", 0, kSaved, kSaved},
        PlantedCase{"ErrorLogOfNodeTwo", NodeTwo, "QUILLBOX.ERR", kSecret + "\x1a", {"/Q", "/Q"},
                    "Now returning to BBS.", 0, "", ""},
        PlantedCase{"ErrorLogOfTheSysop", Sysop, "QUILLBOX.ERR", "old record\r\n\x1a", {"/Q", "/Q"},
                    "Now returning to BBS.", 0, "", "old record\r\n"},
        PlantedCase{"BadWordListOfNodeTwo", NodeTwo, "BADWORDS.DAT", "heck\r\n" + kSecret, {}, kCommand, 0,
                    kSaved, ""},
        PlantedCase{"BadWordListOfTheSysop", Sysop, "BADWORDS.DAT", "heck\r\n", {}, kRejected, 2, "",
                    "heck\r\n"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
