// Nodes run as different Unix users who share the door folder through a
// group, as sysops set them up: each node's Save keeps the thought file
// the others can write, and a folder a node may not write still takes the
// thought through the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/e2e/shared_host.h"

namespace {

const std::string kQuestion = "Leave A Thought Or Comment For The Next Caller? [y/N]: ";
const std::string kEntry = "ENTER Your Message, Comment, Or Thought Now. A Blank Line To End!";
const std::string kCommand = "ENTER COMMAND: <Q>uit, <A>bort, <S>ave, <L>ist: ";

std::string ThoughtOf(const std::string& name, const std::string& line) {
  return "A Word Of Wisdom From " + name + "\r\n \r\n" + line + "\r\n";
}

// One visit as node `node`: the stored thought must be `shown`; the caller
// leaves `line`. The door's exit code.
int Visit(const SharedFolder& folder, int node, const std::string& shown, const std::string& line) {
  std::string name = "Node_" + std::to_string(node);
  PtySession door({folder.path(), {"/N:" + name}, {}, false, folder.Program()}, AsNode(node));
  if (!door.WaitFor(kQuestion)) {
    ADD_FAILURE() << door.Screen();
    return -1;
  }
  EXPECT_NE(door.Screen().find(shown), std::string::npos) << "node " << node << " shows: " << door.Screen();
  door.Type("y");
  if (!door.WaitFor(kEntry)) return -1;
  std::size_t from = door.Screen().size();
  door.Type(line + "\r");
  if (!door.WaitFor(line + "\r\n", 5000, from)) return -1;
  from = door.Screen().size();
  door.Type("\r");
  if (!door.WaitFor(kCommand, 5000, from)) return -1;
  door.Type("s");
  int code = door.Wait();
  EXPECT_NE(door.Screen().find("Save!\r\nSaving..."), std::string::npos) << door.Screen();
  return code;
}

class SharedNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the node users can only be made by root";
    ASSERT_TRUE(NodeUsersReady());
  }
};

// Ten saves, the nodes taking turns: each is stored, each node is shown the
// other's thought, and the file stays 0664 in the nodes' group.
TEST_F(SharedNodes, TakingTurnsEveryThoughtIsStoredAndShown) {
  SharedFolder folder(true);
  std::string stored = ThoughtOf("Sysop", "the sysop's first thought");
  folder.Write("QUILLBOX.THT", stored);
  ASSERT_EQ(chown(folder.At("QUILLBOX.THT").c_str(), NodeUid(1), NodeGroupId()), 0);
  ASSERT_EQ(chmod(folder.At("QUILLBOX.THT").c_str(), 0664), 0);

  for (int save = 1; save <= 10; ++save) {
    int node = 2 - save % 2;
    std::string line = "thought " + std::to_string(save) + " from node " + std::to_string(node);
    ASSERT_EQ(Visit(folder, node, stored, line), 0) << "save " << save;
    stored = ThoughtOf("Node " + std::to_string(node), line);
    EXPECT_EQ(folder.Read("QUILLBOX.THT"), stored) << "save " << save;
    struct stat st;
    ASSERT_EQ(stat(folder.At("QUILLBOX.THT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u) << "save " << save;
    EXPECT_EQ(st.st_gid, NodeGroupId()) << "save " << save;
    EXPECT_EQ(st.st_uid, NodeUid(node)) << "a node may not give the file away";
  }
  EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{"QUILLBOX.THT"});
}

// The sysop's recipe as written: a setgid 2775 folder and nothing in it
// yet, nodes with the umask 022. The first Save makes the thought file,
// and a start-up error the log, shared with the group: each node reads and
// replaces the other's thought from the first save on, and both nodes'
// errors land in the one log.
TEST_F(SharedNodes, FromTheFirstSaveInAnEmptySetgidFolder) {
  SharedFolder folder(true);
  auto expectShared = [&](const std::string& name, uid_t owner) {
    struct stat st;
    ASSERT_EQ(stat(folder.At(name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 07777, 0664u) << name;
    EXPECT_EQ(st.st_gid, NodeGroupId()) << name;
    EXPECT_EQ(st.st_uid, owner) << name;
  };
  ASSERT_EQ(Visit(folder, 1, "No Thought Found, Why Not Leave One?", "the first thought"), 0);
  expectShared("QUILLBOX.THT", NodeUid(1));
  std::string stored = ThoughtOf("Node 1", "the first thought");
  for (int save = 2; save <= 4; ++save) {
    int node = 2 - save % 2;
    std::string line = "thought " + std::to_string(save);
    ASSERT_EQ(Visit(folder, node, stored, line), 0) << "save " << save;
    stored = ThoughtOf("Node " + std::to_string(node), line);
    EXPECT_EQ(folder.Read("QUILLBOX.THT"), stored) << "save " << save;
    expectShared("QUILLBOX.THT", NodeUid(node));
  }

  for (int node : {1, 2}) {
    PtySession door({folder.path(), {"/Q", "/Q"}, {}, false, folder.Program()}, AsNode(node));
    EXPECT_TRUE(door.WaitFor("Error saved in QUILLBOX.ERR.")) << "node " << node << ": " << door.Screen();
    EXPECT_EQ(door.Wait(), 0) << "node " << node << ": " << door.Screen();
  }
  expectShared("QUILLBOX.ERR", NodeUid(1));
  LogCount records = CountRecords(folder.Read("QUILLBOX.ERR"));
  EXPECT_EQ(records.whole, 2);
  EXPECT_EQ(records.torn, std::vector<std::string>{});
  EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"QUILLBOX.ERR", "QUILLBOX.THT"}));
}

// A log another node made before the folder was shared that way (0644)
// is one this node cannot open, and the report says so.
TEST_F(SharedNodes, AnotherNodesLogThatCannotBeWrittenIsNotOneToCreate) {
  SharedFolder folder(true);
  folder.Write("QUILLBOX.ERR", "");
  ASSERT_EQ(chown(folder.At("QUILLBOX.ERR").c_str(), NodeUid(1), NodeGroupId()), 0);
  ASSERT_EQ(chmod(folder.At("QUILLBOX.ERR").c_str(), 0644), 0);
  PtySession door({folder.path(), {"/Q", "/Q"}, {}, false, folder.Program()}, AsNode(2));
  EXPECT_TRUE(door.WaitFor("cannot open the error log QUILLBOX.ERR: Permission denied")) << door.Screen();
  EXPECT_EQ(door.Wait(), 3);
  EXPECT_EQ(door.Screen().find("cannot create"), std::string::npos) << door.Screen();
}

// The folder is the sysop's alone; the thought file the nodes may write.
// No new file can be made beside it, so the thought is written into it.
TEST_F(SharedNodes, FolderTheNodeMayNotWriteStillTakesTheThought) {
  SharedFolder folder(true);
  std::string old = ThoughtOf("Sysop", "the sysop's thought");
  folder.Write("QUILLBOX.THT", old);
  ASSERT_EQ(chown(folder.At("QUILLBOX.THT").c_str(), 0, NodeGroupId()), 0);
  ASSERT_EQ(chmod(folder.At("QUILLBOX.THT").c_str(), 0664), 0);
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  struct stat before;
  ASSERT_EQ(stat(folder.At("QUILLBOX.THT").c_str(), &before), 0);

  ASSERT_EQ(Visit(folder, 1, old, "saved through the file"), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), ThoughtOf("Node 1", "saved through the file"));
  struct stat after;
  ASSERT_EQ(stat(folder.At("QUILLBOX.THT").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{"QUILLBOX.THT"});
}

}  // namespace
