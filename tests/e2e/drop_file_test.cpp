// The door started by a BBS with a drop file: /S on a directory holding a
// full 52-line DOOR.SYS, as the BBS writes it on DOS and on Linux.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>

#include "tests/e2e/pty_session.h"
#include "tests/support/board_text.h"
#include "tests/support/case_names.h"
#include "tests/support/door_sys.h"
#include "tests/support/folders.h"

namespace {

// The full DOOR.SYS of a local caller.
std::string DoorSys(const std::string& end, bool mixed = false) {
  return FullDoorSys("COM0:", end, mixed);
}

struct DoorSysCase {
  const char* name;
  const char* fileName;
  std::string bytes;
};

class DoorSysRun : public ::testing::TestWithParam<DoorSysCase> {};

TEST_P(DoorSysRun, StartsWithoutAnError) {
  const DoorSysCase& c = GetParam();
  TempFolder folder;
  mkdir((folder.path() + "/bbs").c_str(), 0755);
  folder.Write(std::string("bbs/") + c.fileName, c.bytes);
  PtySession door({folder.path(), {"/S:" + folder.path() + "/bbs"}, {}, false});
  ASSERT_TRUE(door.WaitFor(kQuestion)) << door.Screen();
  EXPECT_EQ(door.Screen().find("ERROR"), std::string::npos) << door.Screen();
  door.Type("n");
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_FALSE(folder.Exists("QUILLBOX.ERR"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorSysRun,
    ::testing::Values(DoorSysCase{"CrLf", "DOOR.SYS", DoorSys("\r\n")},
                      DoorSysCase{"LfOnly", "DOOR.SYS", DoorSys("\n")},
                      DoorSysCase{"MixedLineEnds", "DOOR.SYS", DoorSys("\r\n", true)},
                      DoorSysCase{"LowerCaseName", "door.sys", DoorSys("\n")}),
    [](const auto& info) { return info.param.name; });

TEST(DropFileRun, MissingDoorSysIsReportedAndLogged) {
  TempFolder folder;
  mkdir((folder.path() + "/bbs").c_str(), 0755);
  std::string directory = folder.path() + "/bbs";
  PtySession door({folder.path(), {"/S:" + directory}, {}, false});
  std::string message =
      "Unable to find " + directory + "\\Door.Sys.  Check implementation or notify Sysop.";
  EXPECT_TRUE(door.WaitFor(message)) << door.Screen();
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_NE(folder.Read("QUILLBOX.ERR").find("ERROR 4\r\n" + message + "\r\n"), std::string::npos);
}

// The drop file's name reaches the stored thought. Needs the line editor
// and the review's Save; enable once both are in.
TEST(DropFileRun, CallerNameHeadsTheSavedThought) {
  TempFolder folder;
  mkdir((folder.path() + "/bbs").c_str(), 0755);
  folder.Write("bbs/DOOR.SYS", DoorSys("\n"));
  PtySession door({folder.path(), {"/S:" + folder.path() + "/bbs"}, {}, false});
  ASSERT_TRUE(door.WaitFor(kQuestion)) << door.Screen();
  door.Type("y");
  ASSERT_TRUE(door.WaitFor("A Blank Line To End!")) << door.Screen();
  door.Type("Hello there\r\r");
  ASSERT_TRUE(door.WaitFor("ENTER COMMAND: <Q>uit, <A>bort, <S>ave, <L>ist: ")) << door.Screen();
  door.Type("s");
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT").substr(0, 32), "A Word Of Wisdom From JOHN DOE\r\n");
}

}  // namespace
