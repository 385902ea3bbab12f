// Names that are not plain files: a FIFO, a link to a device, a link that
// leads nowhere. The door treats each as a file it cannot open, at once,
// and creates or erases nothing through a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/e2e/shared_host.h"

namespace {

const std::string kQuestion = "Leave A Thought Or Comment For The Next Caller? [y/N]: ";
const std::string kEntry = "ENTER Your Message, Comment, Or Thought Now. A Blank Line To End!";
const std::string kCommand = "ENTER COMMAND: <Q>uit, <A>bort, <S>ave, <L>ist: ";

// What a name is made into before the door starts.
enum Kind { Fifo, LinkToDevZero, LinkToNowhere };

void Make(const SharedFolder& folder, Kind kind, const std::string& name) {
  std::string path = folder.At(name);
  if (kind == Fifo) {
    ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
  } else if (kind == LinkToDevZero) {
    ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
  } else {
    // The target's folder exists and may be written: only the link keeps
    // the door from making the target.
    mkdir(folder.At("elsewhere").c_str(), 0777);
    std::string depth;
    for (char c : name) depth += c == '/' ? "../" : "";
    ASSERT_EQ(symlink((depth + "../door/elsewhere/TARGET.DAT").c_str(), path.c_str()), 0);
  }
}

struct StartCase {
  const char* name;
  Kind kind;
  std::string file;  // in the door folder
  std::vector<std::string> args;
  std::string report;  // the code and the message the start-up shows
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class SpecialDropFile : public ::testing::TestWithParam<StartCase> {};

// Start-up goes on as for a file that cannot be opened: a drop file in the
// door's folder is not found (4); in a folder of its own, the name is one
// that can neither be opened nor made, so the path test fails (9), as for a
// read-only drop file; a Hall of Fame file is not valid (8).
TEST_P(SpecialDropFile, IsAFileThatCannotBeOpened) {
  const StartCase& c = GetParam();
  SharedFolder folder;
  mkdir(folder.At("node").c_str(), 0755);
  Make(folder, c.kind, c.file);
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(a == "NODE" ? "/S:" + folder.At("node") : a);
  std::string report = c.report;
  if (std::size_t at = report.find("NODE"); at != std::string::npos) report.replace(at, 4, folder.At("node"));

  long start = NowMs();
  PtySession door({folder.path(), args, {}, false, folder.Program()});
  EXPECT_TRUE(door.WaitFor("Abnormal termination of program:\r\n\r\n" + report + "\r\n")) << door.Screen();
  long took = NowMs() - start;
  EXPECT_EQ(door.Wait(), 0);
  std::printf("%s: reported after %ld ms\n", c.name, took);

  EXPECT_TRUE(Present(folder.At(c.file))) << "the name was removed";
  if (c.kind == LinkToNowhere) {
    EXPECT_TRUE(IsLink(folder.At(c.file)));
    EXPECT_EQ(FilesIn(folder.At("elsewhere")), std::vector<std::string>{}) << "the link's target was made";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialDropFile,
    ::testing::Values(
        StartCase{"DoorSysFifo", Fifo, "DOOR.SYS", {"/S"},
                  "ERROR 4\r\nUnable to find Door.Sys.  Check implementation or notify Sysop."},
        StartCase{"DoorSysLinkToDevZero", LinkToDevZero, "DOOR.SYS", {"/S"},
                  "ERROR 4\r\nUnable to find Door.Sys.  Check implementation or notify Sysop."},
        StartCase{"DoorSysLinkToNowhere", LinkToNowhere, "DOOR.SYS", {"/S"},
                  "ERROR 4\r\nUnable to find Door.Sys.  Check implementation or notify Sysop."},
        StartCase{"DoorSysFifoInItsFolder", Fifo, "node/DOOR.SYS", {"NODE"},
                  "ERROR 9\r\nNODE\\ is not a valid path."},
        StartCase{"DoorSysLinkToDevZeroInItsFolder", LinkToDevZero, "node/DOOR.SYS", {"NODE"},
                  "ERROR 9\r\nNODE\\ is not a valid path."},
        StartCase{"DoorSysLinkToNowhereInItsFolder", LinkToNowhere, "node/DOOR.SYS", {"NODE"},
                  "ERROR 9\r\nNODE\\ is not a valid path."},
        StartCase{"HallOfFameFifo", Fifo, "FAME.DAT", {"/Y:FAME.DAT"},
                  "ERROR 8\r\nPath/Filename for Hall of Fame is not valid."},
        StartCase{"HallOfFameLinkToNowhere", LinkToNowhere, "FAME.DAT", {"/Y:FAME.DAT"},
                  "ERROR 8\r\nPath/Filename for Hall of Fame is not valid."}),
    [](const auto& info) { return info.param.name; });

// An error log named by a link that leads nowhere cannot be made: the
// report stops with the fault, and nothing is made where the link points.
TEST(SpecialErrorLog, LinkToNothingIsNotFollowed) {
  SharedFolder folder;
  Make(folder, LinkToNowhere, "QUILLBOX.ERR");
  PtySession door({folder.path(), {"/Q", "/Q"}, {}, false, folder.Program()});
  EXPECT_TRUE(door.WaitFor("cannot create the error log QUILLBOX.ERR")) << door.Screen();
  EXPECT_EQ(door.Wait(), 3);
  EXPECT_TRUE(IsLink(folder.At("QUILLBOX.ERR")));
  EXPECT_EQ(FilesIn(folder.At("elsewhere")), std::vector<std::string>{});
}

// A thought file that is a FIFO or leads to a device is no thought.
TEST(SpecialThoughtFile, ShowsNoThought) {
  for (Kind kind : {Fifo, LinkToDevZero}) {
    SharedFolder folder;
    Make(folder, kind, "QUILLBOX.THT");
    long start = NowMs();
    PtySession door({folder.path(), {}, {}, false, folder.Program()});
    EXPECT_TRUE(door.WaitFor("No Thought Found, Why Not Leave One?\r\n" + kQuestion)) << door.Screen();
    std::printf("thought file (%s): question after %ld ms\n", kind == Fifo ? "FIFO" : "link to /dev/zero",
                NowMs() - start);
    door.Type("n");
    EXPECT_EQ(door.Wait(), 0);
    EXPECT_TRUE(Present(folder.At("QUILLBOX.THT")));
  }
}

// A bad-word list that is a FIFO is no list: the thought is stored as typed.
TEST(SpecialBadWordList, ScreensNothing) {
  SharedFolder folder;
  Make(folder, Fifo, "BADWORDS.DAT");
  PtySession door({folder.path(), {}, {}, false, folder.Program()});
  ASSERT_TRUE(door.WaitFor(kQuestion)) << door.Screen();
  door.Type("y");
  ASSERT_TRUE(door.WaitFor(kEntry)) << door.Screen();
  door.Type("oh HECK\r");
  ASSERT_TRUE(door.WaitFor("oh HECK\r\n")) << door.Screen();
  long start = NowMs();
  door.Type("\r");
  EXPECT_TRUE(door.WaitFor(kCommand)) << door.Screen();
  std::printf("bad-word list (FIFO): prompt after %ld ms\n", NowMs() - start);
  door.Type("s");
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), "A Word Of Wisdom From Sysop\r\n \r\noh HECK\r\n");
}

}  // namespace
