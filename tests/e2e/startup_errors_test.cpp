// The door given a bad command line: the report on the screen, the record in
// QUILLBOX.ERR, and exit code 0 so the BBS carries on.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/support/folders.h"

namespace {

struct BadLine {
  const char* name;
  std::vector<std::string> args;
  std::string error;    // the "ERROR n" line
  std::string message;  // the line after it
};

void PrintTo(const BadLine& c, std::ostream* out) { *out << c.name; }

class StartupError : public ::testing::TestWithParam<BadLine> {};

TEST_P(StartupError, ReportLogAndExitCode) {
  const BadLine& c = GetParam();
  TempFolder folder;
  const std::string old = "earlier record\r\n\r\n";
  folder.Write("QUILLBOX.ERR", old + "\x1a");
  PtySession door({folder.path(), c.args, {}, false});
  ASSERT_TRUE(door.WaitFor("Now returning to BBS.\r\n")) << door.Screen();
  EXPECT_EQ(door.Wait(), 0);

  const std::string& screen = door.Screen();
  // The clear comes first; the terminal also gets the home that the PC's
  // console does by itself.
  const std::string clear = "\x1b[2J\x1b[H";
  std::size_t at = screen.find(clear);
  ASSERT_NE(at, std::string::npos);
  const std::string first = "QUILLBOX version 1.2.\r\n";
  EXPECT_EQ(screen.substr(at + clear.size(), first.size()), first);
  EXPECT_NE(screen.find("Abnormal termination of program:\r\n\r\n" + c.error + "\r\n" + c.message +
                        "\r\n\r\nCheck FERNWICK.DOC for proper installation of this program.\r\n"
                        "Report error message to SysOp.\r\n\r\nError saved in QUILLBOX.ERR.\r\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Leave A Thought"), std::string::npos) << "the door went on";

  // The old text stays, the end-of-file mark gives way to the new record.
  std::string log = folder.Read("QUILLBOX.ERR");
  ASSERT_EQ(log.substr(0, old.size()), old);
  const std::regex record(
      "Abnormal termination of program at([1-9]?[0-9]):([1-5]?[0-9]):([1-5]?[0-9])  "
      "(1?[0-9])/([1-3]?[0-9])/(20[0-9][0-9])\\.\r\n");
  std::string line1 = log.substr(old.size(), log.find("\r\n", old.size()) + 2 - old.size());
  EXPECT_TRUE(std::regex_match(line1, record)) << line1;
  EXPECT_EQ(log.substr(old.size() + line1.size()), c.error + "\r\n" + c.message + "\r\n\r\n");
  EXPECT_FALSE(folder.Exists("QUILLBOX.THT"));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartupError,
    ::testing::Values(
        BadLine{"HallOfFameLimit", {"/X:20"}, "ERROR 12",
                "Hall of Fame limit out of range, must be in 1-19."},
        BadLine{"RefusedKind", {"/3"}, "ERROR 3", "Opus-CBCS 1.13  file format not supported yet."},
        BadLine{"EightArguments", {"/B", "/K", "/Q", "/L", "/N:a", "/J", "/A", "/X:1"}, "ERROR 1",
                "Too many command line arguments."},
        BadLine{"BadPort", {"/I:4:03G8"}, "ERROR 18",
                "03G8 is not a valid Hexadecimal address in /I statement."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
