// The door as a sysop runs it locally, on a terminal: the stored thought and
// the question.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/board_text.h"
#include "tests/support/case_names.h"
#include "tests/support/folders.h"

namespace {

struct ThoughtCase {
  const char* name;
  bool present;
  std::string bytes;
  bool readOnly;
  std::string shown;  // the lines between the title and the question
};

std::string FifteenLines() {
  std::string s;
  for (int i = 1; i <= 15; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

std::string FifteenShown() {
  std::string s = " \r\n";
  for (int i = 1; i <= 15; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s + " \r\n";
}

class StoredThought : public ::testing::TestWithParam<ThoughtCase> {};

TEST_P(StoredThought, IsShownBeforeTheQuestion) {
  const ThoughtCase& c = GetParam();
  TempFolder folder;
  if (c.present) {
    folder.Write("QUILLBOX.THT", c.bytes);
    if (c.readOnly) chmod((folder.path() + "/QUILLBOX.THT").c_str(), 0444);
  }
  PtySession door({folder.path(), {}, {}, false});
  ASSERT_TRUE(door.WaitFor(kQuestion)) << door.Screen();
  EXPECT_EQ(Shown(door.Screen()), c.shown);
  EXPECT_EQ(door.Screen().substr(0, 2), "\r\n");  // an empty line comes first
  door.Type("n");
  EXPECT_EQ(door.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredThought,
    ::testing::Values(
        ThoughtCase{"NoFile", false, "", false, " \r\nNo Thought Found, Why Not Leave One?\r\n"},
        ThoughtCase{"EmptyFile", true, "", false, " \r\n\r\n \r\n"},
        ThoughtCase{"FifteenLines", true, FifteenLines(), false, FifteenShown()},
        ThoughtCase{"LongLine", true, std::string(300, 'a') + "\r\nnext\r\n", false,
                    " \r\n" + std::string(255, 'a') + "\r\nnext\r\n \r\n"},
        ThoughtCase{"LineFeedsOnly", true, "one\ntwo\nthree\n", false,
                    " \r\none\ntwo\nthree\n\r\n \r\n"},
        ThoughtCase{"CtrlZ", true, "one\r\ntw\x1ao\r\nthree\r\n", false,
                    " \r\none\r\ntw\r\n \r\n"},
        ThoughtCase{"ReadOnlyFile", true, "secret\r\n", true,
                    " \r\nNo Thought Found, Why Not Leave One?\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST(Question, OnlyYesOrNoAnswers) {
  TempFolder folder;
  PtySession door({folder.path(), {}, {}, false});
  ASSERT_TRUE(door.WaitFor(kQuestion));
  std::size_t before = door.Screen().size();
  door.Type("\r \x1b" "x5");
  usleep(300000);
  door.WaitFor("never", 200);
  EXPECT_EQ(door.Screen().size(), before);  // nothing echoed
  door.Type("N");
  ASSERT_TRUE(door.WaitFor("No!\r\n \r\n\r\n"));
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_FALSE(folder.Exists("QUILLBOX.THT"));
}

TEST(Terminal, ModesAreRestoredOnTheWayOut) {
  TempFolder folder;
  PtySession door({folder.path(), {}, {}, false});
  ASSERT_TRUE(door.WaitFor(kQuestion));
  termios during = door.ModesNow();
  EXPECT_EQ(during.c_lflag & ICANON, 0u);  // raw while the door runs
  door.Type("n");
  EXPECT_EQ(door.Wait(), 0);
  termios after = door.ModesNow();
  EXPECT_EQ(after.c_lflag, door.ModesBefore().c_lflag);
  EXPECT_EQ(after.c_iflag, door.ModesBefore().c_iflag);
  EXPECT_EQ(after.c_oflag, door.ModesBefore().c_oflag);
}

TEST(Terminal, SigtermRestoresModes) {
  TempFolder folder;
  PtySession door({folder.path(), {}, {}, false});
  ASSERT_TRUE(door.WaitFor(kQuestion));
  kill(door.Pid(), SIGTERM);
  EXPECT_EQ(door.Wait(), 128 + SIGTERM);
  EXPECT_EQ(door.ModesNow().c_lflag, door.ModesBefore().c_lflag);
}

TEST(Screen, CodePage437BecomesUtf8OnAUtf8Terminal) {
  TempFolder folder;
  PtySession door({folder.path(), {}, {}, true});
  ASSERT_TRUE(door.WaitFor(kQuestion));
  door.Type("y");
  ASSERT_TRUE(door.WaitFor("\xE2\x95\x90\xE2\x95\x90"));  // the rule, U+2550
  EXPECT_EQ(door.Screen().find('\xCD'), std::string::npos);
  door.Type("\x1b");
  ASSERT_TRUE(door.WaitFor("ENTER COMMAND"));
  door.Type("q");
  EXPECT_EQ(door.Wait(), 0);
}

}  // namespace

namespace {

// Runs the door with its standard input from a pipe that delivers `keys`
// once the door is waiting (keys typed ahead are flushed, as on the PC);
// returns the exit code and what it wrote.
int RunWithPipedKeys(const std::string& folder, const std::string& keys, std::string& output) {
  std::string command = "cd '" + folder + "' && (sleep 0.5; printf '%s' '" + keys + "') | " QUILLBOX_BINARY " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PipedKeyboard, EveryByteIsAKey) {
  TempFolder folder;
  std::string output;
  EXPECT_EQ(RunWithPipedKeys(folder.path(), "x\\033n", output), 0);
  EXPECT_NE(output.find(kQuestion + "No!\r\n"), std::string::npos);
}

TEST(PipedKeyboard, EndOfInputIsReportedNotWaitedOn) {
  TempFolder folder;
  std::string output;
  EXPECT_EQ(RunWithPipedKeys(folder.path(), "x", output), 3);
  EXPECT_NE(output.find("QUILLBOX: the local keyboard has closed"), std::string::npos);
}

// Under LANG=C (a BBS that clears the environment) the sysop's terminal
// gets ASCII alone: the stored thought's boxes, shades and letters, the
// editor's rule and a high byte typed at the keyboard are their stand-ins,
// and the thought is stored as code page 437 all the same. Every byte the
// terminal got is looked at.
TEST(Screen, AsciiAloneUnderTheCLocale) {
  TempFolder folder;
  folder.Write("QUILLBOX.THT", "A Word Of Wisdom From Ada\r\n \r\n\xc9\xcd\xcd\xbb caf\x82 \xb0\xb1\xb2\xdb "
                               "\x9b[31m \x01 \xe0\xff!\r\n");
  PtySession door({folder.path(), {}, {}, false});
  ASSERT_TRUE(door.WaitFor(kQuestion)) << door.Screen();
  EXPECT_NE(door.Screen().find("+==+ caf? #### ?[31m ? ? !\r\n"), std::string::npos) << door.Screen();
  door.Type("y");
  ASSERT_TRUE(door.WaitFor(std::string(70, '=') + "\r\n")) << door.Screen();
  WaitUntilDoorIdle(door.Pid());
  door.Type("na\x8bve\r");
  ASSERT_TRUE(door.WaitFor("na?ve\r\n")) << door.Screen();
  WaitUntilDoorIdle(door.Pid());
  door.Type("\r");
  ASSERT_TRUE(door.WaitFor(kCommand)) << door.Screen();
  WaitUntilDoorIdle(door.Pid());
  door.Type("s");
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), "A Word Of Wisdom From Sysop\r\n \r\nna\x8bve\r\n");
  const std::string& screen = door.Screen();
  for (std::size_t i = 0; i < screen.size(); ++i) {
    ASSERT_LT(static_cast<unsigned char>(screen[i]), 0x80u) << "at " << i << ": " << screen;
  }
}

}  // namespace
