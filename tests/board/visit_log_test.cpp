// The visit's line in the system log, one for each way a visit ends, and
// the start-up error's line; what a caller typed cannot forge a line.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "board/thought_board.h"
#include "platform/pc.h"
#include "platform/pc_faults.h"
#include "tests/support/case_names.h"
#include "tests/support/door_sys.h"
#include "tests/support/folders.h"
#include "tests/support/sim_modem.h"
#include "tests/support/start_up.h"
#include "tests/support/test_host.h"

namespace {

const std::string kOld = "A Word Of Wisdom From Old Caller\r\n \r\nOld\r\n";
const std::string kCaller = "info quillbox: node -, caller \"Jane Doe\", line /dev/sim: ";

struct VisitCase {
  const char* name;
  bool stored;                        // QUILLBOX.THT is there
  std::vector<std::string> keys;      // the caller's, each when asked
  std::function<void()> arrange;      // after the host is installed
  int exitCode;
  std::string line;                   // the one line logged
};

class VisitLog : public ::testing::TestWithParam<VisitCase> {};

TEST_P(VisitLog, OneLineTellsHowTheVisitEnded) {
  const VisitCase& c = GetParam();
  TempFolder folder;
  if (c.stored) folder.Write(ThoughtFileName, kOld);
  folder.Write(BadWordFileName, "darn\r\n");
  TestHostInstall();
  TestSetArguments({"/C:1", "/N:Jane_Doe"});
  CallerTypesWhenAsked(c.keys);
  if (c.arrange) c.arrange();
  EXPECT_EQ(RunToExit(RunThoughtBoard), c.exitCode);
  EXPECT_EQ(TestHost.systemLog, std::vector<std::string>{c.line});
  EXPECT_EQ(TestHost.reportAside, "");
}

// Runs `then` at the first wait for a key: the thought has been shown.
std::function<void()> AtTheQuestion(std::function<void()> then) {
  return [then] {
    TestHost.onWait = [then] {
      std::function<void()> once = then;  // the hook goes with its captures
      TestHost.onWait = nullptr;
      once();
    };
  };
}

// The sysop presses a key at the local keyboard once the door waits.
std::function<void()> SysopPresses(const std::string& key) {
  return AtTheQuestion([key] {
    TestHost.keyboardIsTerminal = true;
    TestHost.keys = key;
  });
}

INSTANTIATE_TEST_SUITE_P(
    Ends, VisitLog,
    ::testing::Values(
        VisitCase{"SawTheThought", true, {"n"}, nullptr, 0, kCaller + "saw the thought, left no thought"},
        VisitCase{"LeftOneLine", false, {"y", "hello\r\r", "s"}, nullptr, 0,
                  kCaller + "saw no thought, left a thought of 1 line"},
        VisitCase{"LeftThreeLines", true, {"y", "one\rtwo\rthree\r\r", "s"}, nullptr, 0,
                  kCaller + "saw the thought, left a thought of 3 lines"},
        VisitCase{"Aborted", true, {"y", "hello\r\r", "a"}, nullptr, 0, kCaller + "saw the thought, aborted the thought"},
        VisitCase{"Quit", true, {"y", "hello\r\r", "q"}, nullptr, 0, kCaller + "saw the thought, quit without saving"},
        VisitCase{"ScreenedOut", true, {"y", "darn it\r\r"}, nullptr, 2,
                  kCaller + "saw the thought, screened out (an unwanted word)"},
        VisitCase{"TimedOut", true, {}, nullptr, 0, kCaller + "saw the thought, timed out"},
        VisitCase{"CarrierLost", true, {}, AtTheQuestion([] { SimModem[0].carrier = false; }), 0,
                  kCaller + "saw the thought, carrier lost"},
        VisitCase{"SysopDropped", true, {}, SysopPresses("\x1b[20~"), 0,
                  kCaller + "saw the thought, dropped by the sysop (F9)"},
        VisitCase{"SysopReturned", true, {}, SysopPresses("\x1b[21~"), 0,
                  kCaller + "saw the thought, returned to the BBS by the sysop (F10)"},
        VisitCase{"Signal", true, {}, AtTheQuestion([] {
                    PcFaults.signalAt = PcFaults.steps + 1;
                    PcFaults.signal = SIGTERM;
                  }), 128 + SIGTERM,
                  kCaller + "saw the thought, ended by signal 15"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VisitLogLine, NamesTheDropFilesNodeAndALocalVisit) {
  TempFolder folder;
  folder.Write("DOOR.SYS", DoorSysLines({{1, "COM1:"}, {4, "7"}, {10, "ANN LEE"}, {19, "30"}, {21, "24"}}));
  TestHostInstall();
  TestSetArguments({"/S"});
  CallerTypesWhenAsked({"n"});
  EXPECT_EQ(RunToExit(RunThoughtBoard), 0);
  EXPECT_EQ(TestHost.systemLog,
            std::vector<std::string>{"info quillbox: node 7, caller \"ANN LEE\", line /dev/sim: saw no thought, "
                                     "left no thought"});

  TestHostInstall();
  TestSetArguments({"/N:Bob"});
  TypeWhenAsked({"n"});
  EXPECT_EQ(RunToExit(RunThoughtBoard), 0);
  EXPECT_EQ(TestHost.systemLog,
            std::vector<std::string>{"info quillbox: node -, caller \"Bob\", line local: saw no thought, left no thought"});
}

// A fault that ends the visit is logged with its reason, then the visit.
TEST(VisitLogLine, AFaultIsLoggedWithItsReason) {
  TempFolder folder;
  TestHostInstall();
  TestSetArguments({"/C:1", "/N:Jane_Doe"});
  SimModem[0].openError = "No such device";
  EXPECT_EQ(RunToExit(RunThoughtBoard), PcFatalExitCode);
  EXPECT_EQ(TestHost.systemLog, (std::vector<std::string>{"error quillbox: cannot open COM1 (/dev/sim): No such device",
                                                          kCaller + "ended by a fault (exit status 3)"}));
}

// A start-up error is logged as an error, once, and set aside for standard
// error (where the host shows it when no local screen does); no visit line
// follows it.
TEST(VisitLogLine, StartUpErrorIsOneErrorLine) {
  TempFolder folder;
  TestHostInstall();
  EXPECT_EQ(RunDoorInit({"/Q", "/Q"}), 0);
  EXPECT_EQ(TestHost.systemLog, std::vector<std::string>{"error quillbox: start-up error 7: Duplicate directives."});
  EXPECT_EQ(TestHost.reportAside, "QUILLBOX: start-up error 7: Duplicate directives.\n");
  TestHostInstall();
  TestSetArguments({"/S:NOWHERE"});
  EXPECT_EQ(RunToExit(RunThoughtBoard), 0);
  EXPECT_EQ(TestHost.systemLog, std::vector<std::string>{"error quillbox: start-up error 9: NOWHERE\\ is not a valid path."});
}

// Control characters never reach the log, wherever the text came from;
// code page 437 is handed on for the host to write in UTF-8.
TEST(VisitLogLine, ControlCharactersBecomeQuestionMarks) {
  TestHostInstall();
  const char bytes[] = "a\x1b[2J\r\nb\x07\x7F\x00z\x82" "c";
  PcSystemLog(std::string_view(bytes, sizeof bytes - 1), false);
  PcStartupFault(std::string("x\ny\x1b", 4));
  EXPECT_EQ(TestHost.systemLog, (std::vector<std::string>{"info quillbox: a?[2J??b???z\x82" "c", "error quillbox: x?y?"}));
  EXPECT_EQ(TestHost.reportAside, "QUILLBOX: x?y?\n");
}

}  // namespace
