// Files far beyond any real one, made sparse so that they cost no disk: a
// thought file of one 20 GB line of NULs, a 300 MB DOOR.SYS. The door cuts
// the one and rejects the other without reading them through, so it never
// goes deaf: the caller sees the title at once and a hang-up ends the door
// within a second, on a pty line and on a stdio line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/caller_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/board_text.h"
#include "tests/support/folders.h"

namespace {

void MakeSparse(const TempFolder& folder, const std::string& name, long long size) {
  folder.Write(name, "");
  ASSERT_EQ(truncate((folder.path() + "/" + name).c_str(), size), 0);
}

enum LineKind { PtyLine, StdioLine };

class HugeThoughtFile : public ::testing::TestWithParam<LineKind> {};

TEST_P(HugeThoughtFile, TheCallerSeesTheTitleAndAHangUpEndsTheDoorWithinASecond) {
  TempFolder folder;
  MakeSparse(folder, "QUILLBOX.THT", 20LL << 30);
  long start = NowMs();
  long title = -1, question = -1, hungUp = -1;
  int code = -2;
  if (GetParam() == PtyLine) {
    CallerLine caller(CallerLine::Pty);
    PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv()}, false});
    caller.DoorStarted();
    EXPECT_TRUE(caller.WaitFor(kTitle, 2000)) << caller.Received();
    title = NowMs() - start;
    EXPECT_TRUE(caller.WaitFor(kQuestion, 2000));
    question = NowMs() - start;
    hungUp = NowMs();
    caller.HangUp();
    code = door.Wait(1000);
    EXPECT_NE(door.Screen().find("Program timeout.  Carrier Dropped."), std::string::npos);
  } else {
    BbsDoor door({folder.path(), {"/C:1"}, {"DOOR_COM1=stdio"}});
    EXPECT_TRUE(door.WaitFor(kTitle, 2000)) << door.Received();
    title = NowMs() - start;
    EXPECT_TRUE(door.WaitFor(kQuestion, 2000));
    question = NowMs() - start;
    hungUp = NowMs();
    door.CloseMaster();
    code = door.Wait(1000);
  }
  long ended = NowMs() - hungUp;
  std::printf("20 GB thought file, %s line: title after %ld ms, question after %ld ms, "
              "end %ld ms after the hang-up\n",
              GetParam() == PtyLine ? "pty" : "stdio", title, question, ended);
  EXPECT_EQ(code, 0);
  EXPECT_LT(ended, 1000);
}

INSTANTIATE_TEST_SUITE_P(Lines, HugeThoughtFile, ::testing::Values(PtyLine, StdioLine),
                         [](const auto& info) { return info.param == PtyLine ? "Pty" : "Stdio"; });

TEST(HugeDropFile, IsRejectedWithinASecond) {
  TempFolder folder;
  MakeSparse(folder, "DOOR.SYS", 300LL << 20);
  long start = NowMs();
  PtySession door({folder.path(), {"/S"}, {}, false});
  EXPECT_TRUE(door.WaitFor("ERROR 5\r\nError in Door.Sys.  Check implementation.\r\n", 1000)) << door.Screen();
  long took = NowMs() - start;
  std::printf("300 MB DOOR.SYS: rejected after %ld ms\n", took);
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_LT(took, 1000);
}

}  // namespace
