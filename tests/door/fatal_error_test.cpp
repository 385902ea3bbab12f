// The start-up error report: the screen in its order, the log record, the
// exit code, and the way out when the log or the screen fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>

#include "door/startup/door_init.h"
#include "door/startup/fatal_error.h"
#include "platform/pc.h"
#include "tests/support/start_up.h"
#include "tests/support/test_host.h"

namespace {

// Runs the start-up error report to its exit and compares what it leaves behind: the exit code,
// the captured screen text and the bytes of the log. Report starts each run with an empty screen
// record and hands back the exit code, while Log reads the file from the test's own folder. The
// log is not cleared between runs within a test, so later reports meet what earlier ones left. The
// end-mark cases reuse the same fixture with a parameter for the log's old and surviving content.
class FatalErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartAsDoorInit();
  }
  int Report(std::uint8_t code, const std::string& text = "") {
    TestHost.screen.clear();
    return RunToExit([&] { DoorFatalError(code, text); });
  }
  std::string Log() const { return folder.Read("QUILLBOX.ERR"); }

  TempFolder folder;
};

// The record the test clock gives (9:05:07 on 21 March 2026) for code 12.
const std::string kRecord12 =
    "Abnormal termination of program at9:5:7  3/21/2026.\r\n"
    "ERROR 12\r\n"
    "Hall of Fame limit out of range, must be in 1-19.\r\n"
    "\r\n";

// The whole screen is compared at once, so a line that is missing, added or out of place fails the
// test.
TEST_F(FatalErrorTest, ScreenInItsOrder) {
  EXPECT_EQ(Report(12), 0);
  EXPECT_EQ(TestHost.screen,
            "\x1b[2J"
            "QUILLBOX version 1.2.\r\n"
            "QUILLBOX door library.\r\n"
            "Free software; you may copy and share it.\r\n"
            "Questions go to your sysop.\r\n"
            "\r\n"
            "Abnormal termination of program:\r\n"
            "\r\n"
            "ERROR 12\r\n"
            "Hall of Fame limit out of range, must be in 1-19.\r\n"
            "\r\n"
            "Check FERNWICK.DOC for proper installation of this program.\r\n"
            "Report error message to SysOp.\r\n"
            "\r\n"
            "Error saved in QUILLBOX.ERR.\r\n"
            "Now returning to BBS.\r\n");
}

TEST_F(FatalErrorTest, NewLogHoldsOneRecord) {
  // Without this check a leftover log would turn the test into one of appending.
  ASSERT_FALSE(folder.Exists("QUILLBOX.ERR"));
  EXPECT_EQ(Report(12), 0);
  EXPECT_EQ(Log(), kRecord12);
}

TEST_F(FatalErrorTest, ExistingLogGainsARecordAtTheEnd) {
  const std::string old = "Abnormal termination of program at8:0:0  3/20/2026.\r\nERROR 7\r\n"
                          "Duplicate directives.\r\n\r\n";
  folder.Write("QUILLBOX.ERR", old);
  EXPECT_EQ(Report(12), 0);
  EXPECT_EQ(Log(), old + kRecord12);
}

// The name also becomes the test's name in the instantiation, so it must be unique and hold only
// characters GoogleTest accepts.
struct EndMarkCase {
  const char* name;
  std::string before;  // the log as it was
  std::string kept;    // what stays in front of the new record
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EndMarkCase; otherwise a failure prints the struct's raw bytes.
void PrintTo(const EndMarkCase& c, std::ostream* out) { *out << c.name; }

// FatalErrorTest already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EndMarkTest : public FatalErrorTest, public ::testing::WithParamInterface<EndMarkCase> {};

TEST_P(EndMarkTest, NewRecordStartsAtTheMark) {
  folder.Write("QUILLBOX.ERR", GetParam().before);
  EXPECT_EQ(Report(12), 0);
  EXPECT_EQ(Log(), GetParam().kept + kRecord12);
}

const std::string kLong(200, 'x');

// Two cases pin the edge of the 128 bytes searched. With 127 letters after the mark the log has
// 129 bytes, so the last 128 begin at offset 1, on the mark, and it is cut there. With 128 letters
// it has 130, they begin at offset 2, and the mark stays with everything after it.
INSTANTIATE_TEST_SUITE_P(
    Logs, EndMarkTest,
    ::testing::Values(
        EndMarkCase{"MarkAtTheEnd", "old\r\n\x1a", "old\r\n"},
        EndMarkCase{"MarkOnly", "\x1a", ""},
        EndMarkCase{"FirstMarkOfTwo", "old\r\n\x1a" "junk\x1a", "old\r\n"},
        EndMarkCase{"TextAfterTheMarkIsDropped", "old\r\n\x1aleft over", "old\r\n"},
        EndMarkCase{"MarkFirstOfTheLast128", "a\x1a" + std::string(127, 'y'), "a"},
        EndMarkCase{"MarkBeforeTheLast128Stays", "a\x1a" + std::string(128, 'y'),
                    "a\x1a" + std::string(128, 'y')},
        EndMarkCase{"LongLogMarkAtTheEnd", kLong + "\x1a", kLong}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FatalErrorTest, TwoRunsTwoRecordsInOrder) {
  EXPECT_EQ(Report(12), 0);
  TestHostInstall();  // a second process
  // Set after the install, as the second run needs the log name in place before it reports.
  DoorInitArgs.LogFileName = "QUILLBOX.ERR";
  TestHost.hour = 23;
  TestHost.minute = 59;
  TestHost.second = 0;
  TestHost.month = 12;
  TestHost.day = 1;
  TestHost.year = 2027;
  // The text's trailing space is kept, which gives the two spaces before "file" in the record.
  EXPECT_EQ(Report(3, "Opus-CBCS 1.13 "), 0);
  EXPECT_EQ(Log(), kRecord12 +
                       "Abnormal termination of program at23:59:0  12/1/2027.\r\n"
                       "ERROR 3\r\n"
                       "Opus-CBCS 1.13  file format not supported yet.\r\n"
                       "\r\n");
}

TEST_F(FatalErrorTest, TextGoesIntoTheMessageOnScreenAndInTheLog) {
  EXPECT_EQ(Report(4, "C:\\BBS\\Door.Sys"), 0);
  const std::string message = "Unable to find C:\\BBS\\Door.Sys.  Check implementation or notify Sysop.";
  EXPECT_NE(TestHost.screen.find("\r\nERROR 4\r\n" + message + "\r\n\r\nCheck "), std::string::npos);
  EXPECT_EQ(Log(), "Abnormal termination of program at9:5:7  3/21/2026.\r\nERROR 4\r\n" + message +
                       "\r\n\r\n");
}

TEST_F(FatalErrorTest, EveryCodeEndsWithExitCodeZero) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int code = 0; code <= 255; ++code) {
    EXPECT_EQ(Report(static_cast<std::uint8_t>(code), "t"), 0) << code;
  }
}

TEST_F(FatalErrorTest, CodeWithoutMessageShowsNoneAndLogsNothing) {
  for (std::uint8_t code : {6, 14, 15, 22, 255}) {
    // Written afresh for each code, so a record wrongly added for one cannot upset the check of
    // the next.
    folder.Write("QUILLBOX.ERR", "old\r\n");
    EXPECT_EQ(Report(code), 0);
    // With no message, a single empty line stands between the ERROR line and the advice.
    std::string shown = "\r\nERROR " + std::to_string(code) + "\r\n\r\nCheck FERNWICK.DOC";
    EXPECT_NE(TestHost.screen.find(shown), std::string::npos) << TestHost.screen;
    EXPECT_EQ(Log(), "old\r\n") << int{code};
  }
}

TEST_F(FatalErrorTest, ReadOnlyLogEndsWithAFault) {
  folder.Write("QUILLBOX.ERR", "old\r\n");
  chmod((folder.path() + "/QUILLBOX.ERR").c_str(), 0444);
  EXPECT_EQ(Report(12), PcFatalExitCode);
  EXPECT_EQ(Log(), "old\r\n");
  EXPECT_NE(TestHost.screen.find("QUILLBOX.ERR"), std::string::npos);
  // The log's name alone would also match the "Error saved in" line of a finished report; the
  // absent ERROR line rules that out.
  EXPECT_EQ(TestHost.screen.find("ERROR 12"), std::string::npos) << "the report stops at once";
}

TEST_F(FatalErrorTest, LogInAMissingFolderEndsWithAFault) {
  DoorInitArgs.LogFileName = "NOFOLDER\\QUILLBOX.ERR";
  EXPECT_EQ(Report(12), PcFatalExitCode);
  EXPECT_FALSE(folder.Exists("NOFOLDER"));
}

TEST_F(FatalErrorTest, ScreenThatFailsEndsWithAFault) {
  TestHost.failScreenWrites = true;
  EXPECT_EQ(Report(12), PcFatalExitCode);
  EXPECT_FALSE(folder.Exists("QUILLBOX.ERR"));  // the screen is cleared before the log opens
}

}  // namespace
