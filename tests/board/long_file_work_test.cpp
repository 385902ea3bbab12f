// Long file work on a slow disk: a thought file or a bad-word list of many
// lines, each read of the disk taking 20 ms. The door still hears the
// sysop's F10, the caller's hang-up and a termination signal within a
// second of reading, and ends as it does when it waits for a key.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "board/thought_board.h"
#include "door/link/link_port.h"
#include "door/startup/session.h"
#include "tests/support/folders.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

namespace {

constexpr std::uint64_t kReadNanos = 20000000;  // each read of the disk: 20 ms
constexpr int kEventAtRead = 20;

enum Event { SysopF10, CallerHangsUp, Sigterm };
enum Work { ShowingTheThought, ScreeningTheList };

struct WorkCase {
  const char* name;
  Work work;
  Event event;
  int code;             // the exit code
  const char* shownAt;  // what the local screen shows at its end
};

void PrintTo(const WorkCase& c, std::ostream* out) { *out << c.name; }

class LongFileWork : public ::testing::TestWithParam<WorkCase> {};

TEST_P(LongFileWork, HearsTheSysopTheCallerAndSignalsWithinASecond) {
  const WorkCase& c = GetParam();
  TempFolder folder;
  TestHostInstall();
  DoorSession.CallerName = "Sysop";
  DoorSession.LocalOnly = false;
  DoorSession.RemoteActive = true;
  DoorOpenPort();
  // 20 000 lines, about 120 reads: over two seconds of disk.
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "zzzzzzzzzzzzzzzzzzzzzz\r\n";
  folder.Write(c.work == ShowingTheThought ? ThoughtFileName : BadWordFileName, lines);
  ClearThoughtLines();
  ThoughtLines[1] = "hello";
  ThoughtLines[2].Clear();

  TestHost.keyboardIsTerminal = true;
  int reads = 0;
  TestHost.onFileRead = [&] {
    TestHost.nanos += kReadNanos;
    if (++reads != kEventAtRead) return;
    if (c.event == SysopF10) TestHost.keys = "\x1b[21~";
    if (c.event == CallerHangsUp) SimModem[0].carrier = false;
    if (c.event == Sigterm) TestRaiseSignal(SIGTERM);
  };
  int code = RunToExit(c.work == ShowingTheThought ? ShowStoredThought : ReviewThought);
  const std::string& screen = TestHost.screen;
  std::string last = screen.substr(screen.size() > 200 ? screen.size() - 200 : 0);
  EXPECT_EQ(code, c.code) << last;
  EXPECT_NE(last.find(c.shownAt), std::string::npos) << last;
  // No read of the file after the second that followed the event.
  ASSERT_GE(reads, kEventAtRead);
  EXPECT_LE(static_cast<std::uint64_t>(reads - kEventAtRead) * kReadNanos, 1000000000u)
      << reads - kEventAtRead << " reads after the event";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongFileWork,
    ::testing::Values(
        WorkCase{"ThoughtF10", ShowingTheThought, SysopF10, 0, "The SysOp has terminated this program."},
        WorkCase{"ThoughtHangUp", ShowingTheThought, CallerHangsUp, 0, "Carrier Dropped."},
        WorkCase{"ThoughtSigterm", ShowingTheThought, Sigterm, 128 + SIGTERM, "zzzz"},
        WorkCase{"ListF10", ScreeningTheList, SysopF10, 0, "The SysOp has terminated this program."},
        WorkCase{"ListHangUp", ScreeningTheList, CallerHangsUp, 0, "Carrier Dropped."},
        WorkCase{"ListSigterm", ScreeningTheList, Sigterm, 128 + SIGTERM, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
