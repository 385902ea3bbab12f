// Faults on the caller's line over a whole remote visit on COM1, by count:
// the carrier drops after the Nth byte the door sent; SIGTERM or SIGHUP
// arrives at the Nth step; a file operation fails. After each run the exit
// code is one the door gives, the receive handler is off its vector, the
// terminals were put back, and the thought file is the old one, the new
// one, or (after a carrier loss during Save) the new one's first lines.
// Then hostile callers: every byte at every prompt, 100 KiB at once, keys
// far ahead of the echo.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "board/thought_board.h"
#include "door/link/serial.h"
#include "door/startup/session.h"
#include "platform/pc.h"
#include "platform/pc_faults.h"
#include "platform/ports.h"
#include "tests/support/board_text.h"
#include "tests/support/folders.h"
#include "tests/support/hostile_keys.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

namespace {

const std::string kOldThought = "A Word Of Wisdom From Old Caller\r\n \r\nOld Thought\r\n";
const std::string kHeader = "A Word Of Wisdom From Jane Doe\r\n \r\n";
const std::vector<std::string> kNewLines = {"First Line Of It", "Second Line Of It"};
const std::string kBadWords = "darn\r\nheck\r\n";

struct Outcome {
  int code;
  std::string thought;  // the thought file afterwards ("<none>" when absent)
  std::vector<std::string> files;
  std::size_t sent;
  std::uint32_t steps;
  bool handlerLeft;
  int restores;         // times the terminals were put back
};

std::string NewThought(std::size_t lines) {
  std::string s = kHeader;
  for (std::size_t i = 0; i < lines && i < kNewLines.size(); ++i) s += kNewLines[i] + "\r\n";
  return s;
}

// One remote visit: y, two lines, a blank line, Save. Keys come only from
// the caller; the local keyboard stays silent.
template <typename Plan>
Outcome RemoteVisit(std::vector<std::string> keys, Plan plan) {
  for (const std::string& name : FilesIn()) unlink(name.c_str());
  WriteFile("QUILLBOX.THT", kOldThought);
  WriteFile("BADWORDS.DAT", kBadWords);
  TestHostInstall();
  TestSetArguments({"/C:1", "/N:Jane_Doe"});
  CallerTypesWhenAsked(std::move(keys));
  plan();
  Outcome out;
  out.code = RunToExit(RunThoughtBoard);
  out.sent = SimModem[0].fromDoor.size();
  out.steps = PcFaults.steps;
  out.handlerLeft = GetVector(DoorSession.IntVector) == SerialInterrupt;
  out.restores = TestHost.restores;
  out.files = FilesIn();
  out.thought = PathExists("QUILLBOX.THT") ? ReadFile("QUILLBOX.THT") : "<none>";
  return out;
}

template <typename Plan>
Outcome RemoteVisit(Plan plan) {
  return RemoteVisit({"y", "first line of IT\rsecond line of it\r\r", "s"}, plan);
}

void ExpectSound(const Outcome& out, const std::set<int>& codes, const std::string& what) {
  EXPECT_TRUE(codes.count(out.code) != 0) << what << ": exit code " << out.code;
  EXPECT_FALSE(out.handlerLeft) << what << ": the receive handler stayed on its vector";
  EXPECT_GE(out.restores, 1) << what << ": the terminals were not put back";
  bool allowed = out.thought == kOldThought;
  for (std::size_t k = 1; k <= kNewLines.size(); ++k) allowed = allowed || out.thought == NewThought(k);
  EXPECT_TRUE(allowed) << what << ": thought file " << testing::PrintToString(out.thought);
  for (const std::string& name : out.files) {
    EXPECT_TRUE(name == "QUILLBOX.THT" || name == "BADWORDS.DAT") << what << ": left " << name;
  }
}

class LineFaults : public ::testing::Test {
 protected:
  TempFolder folder;
};

TEST_F(LineFaults, TheRemoteVisitSaves) {
  Outcome out = RemoteVisit([] {});
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(out.thought, NewThought(2));
  EXPECT_FALSE(out.handlerLeft);
  EXPECT_GT(out.sent, 200u);
}

// The caller hangs up after the Nth byte the door sent, for every N up to
// the whole visit's output: the carrier-loss exit or the normal end, 0.
TEST_F(LineFaults, CarrierDropsAfterEveryByteSent) {
  const std::size_t total = RemoteVisit([] {}).sent;
  for (std::size_t n = 0; n <= total; ++n) {
    Outcome out = RemoteVisit([n] { SimModem[0].hangUpAfter = n; });
    ExpectSound(out, {0}, "carrier lost after byte " + std::to_string(n));
  }
}

// SIGTERM at the Nth step ends the door with 128 + 15; once the door is on
// its way out (closing the line) the exit under way finishes with its code.
TEST_F(LineFaults, SigtermAtEveryStep) {
  const std::uint32_t steps = RemoteVisit([] {}).steps;
  int terminated = 0;
  for (std::uint32_t n = 1; n <= steps; n += 1) {
    Outcome out = RemoteVisit([n] {
      PcFaults.signalAt = n;
      PcFaults.signal = SIGTERM;
    });
    ExpectSound(out, {0, 128 + SIGTERM}, "SIGTERM at step " + std::to_string(n));
    if (out.code == 128 + SIGTERM) ++terminated;
  }
  EXPECT_GT(terminated, static_cast<int>(steps) * 9 / 10);
}

// SIGHUP on the line that is the controlling terminal is the caller hanging
// up: the carrier goes, and the door ends through the carrier-loss exit.
TEST_F(LineFaults, SighupAtEveryStep) {
  const std::uint32_t steps = RemoteVisit([] {}).steps;
  for (std::uint32_t n = 1; n <= steps; n += 1) {
    Outcome out = RemoteVisit([n] {
      SimModem[0].controlling = true;
      PcFaults.signalAt = n;
      PcFaults.signal = SIGHUP;
    });
    ExpectSound(out, {0}, "SIGHUP at step " + std::to_string(n));
  }
}

// The local console goes away (its terminal hangs up) at the Nth write to
// the local screen, for every N of the visit: the door drops it and the
// caller's visit ends as it would, saved. A local-only door still ends
// at once with the screen report.
TEST_F(LineFaults, TheConsoleGoingAwayAtEveryScreenWriteLeavesTheCallerToSave) {
  int total = 0;
  RemoteVisit([&total] { TestHost.onScreenWrite = [&total](std::string_view) { ++total; }; });
  ASSERT_GT(total, 10);
  for (int n = 1; n <= total; ++n) {
    int writes = 0;
    int afterDrop = 0;
    Outcome out = RemoteVisit([n, &writes, &afterDrop] {
      TestHost.onScreenWrite = [n, &writes, &afterDrop](std::string_view) {
        if (TestHost.screenDropped) ++afterDrop;
        if (++writes == n) TestHost.consoleGone = TestHost.failScreenWrites = true;
      };
    });
    ExpectSound(out, {0}, "console gone at screen write " + std::to_string(n));
    EXPECT_EQ(out.thought, NewThought(2)) << "console gone at screen write " << n;
    EXPECT_TRUE(TestHost.screenDropped && TestHost.keyboardDropped) << n;
    EXPECT_EQ(afterDrop, 0) << n;
  }
  for (const std::string& name : FilesIn()) unlink(name.c_str());
  TestHostInstall();
  TypeWhenAsked({"y"});
  TestHost.onScreenWrite = [](std::string_view) { TestHost.consoleGone = TestHost.failScreenWrites = true; };
  EXPECT_EQ(RunToExit(RunThoughtBoard), PcFatalExitCode);
  EXPECT_FALSE(TestHost.screenDropped);
}

TEST_F(LineFaults, EveryFileOperationFailingOnce) {
  const std::uint32_t total = RemoteVisit([] {}).steps ? PcFaults.fileOperations : 0;
  ASSERT_GT(total, 10u);
  for (std::uint32_t n = 1; n <= total; ++n) {
    Outcome out = RemoteVisit([n] { PcFaults.fileFailAt = n; });
    // A bad-word list whose existence test fails is no list: the text is
    // then stored as typed.
    bool unscreened = out.thought == kHeader + "first line of IT\r\nsecond line of it\r\n";
    if (unscreened) out.thought = NewThought(2);
    ExpectSound(out, {0, 1, 3}, "file operation " + std::to_string(n));
  }
}

// ------------------------------------------------------------ hostile callers

class HostileCaller : public ::testing::TestWithParam<unsigned> {
 protected:
  TempFolder folder;
};

TEST_P(HostileCaller, EveryByteAtEveryPrompt) {
  unsigned seed = GetParam();
  Outcome out = RemoteVisit({AllBytesShuffled(seed, "yYnN") + "y",
                             AllBytesShuffled(seed + 1, "\r\x1b") + "\r\r",
                             AllBytesShuffled(seed + 2, "qQaAsSlL") + "s"},
                            [] {});
  ASSERT_EQ(out.code, 0) << TestHost.screen;
  const std::string& sent = SimModem[0].fromDoor;
  std::size_t question = sent.find(kQuestion);
  ASSERT_NE(question, std::string::npos);
  EXPECT_EQ(sent.substr(question + kQuestion.size(), 6), "Yes!\r\n");
  std::size_t command = sent.find(kCommand);
  ASSERT_NE(command, std::string::npos);
  EXPECT_EQ(sent.substr(command + kCommand.size(), 7), "Save!\r\n");
  std::vector<std::string> lines = CrLfLines(out.thought);
  ASSERT_GE(lines.size(), 3u);
  for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_LE(lines[i].size(), 70u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HostileCaller, ::testing::Values(5u, 6u, 77u));

// 100 KiB sent at once, at the question and in the editor: what the ring
// cannot take is dropped, the door keeps working, the entry ends by itself
// after ten lines and the thought is saved. The words hold none of the
// review's command letters, so what is left of them is ignored there.
TEST_F(LineFaults, HundredKibibytesAtOnce) {
  std::string noise = RandomBytesWithout(100 * 1024, 3, "yYnN");
  std::string words;
  while (words.size() < 100 * 1024) words += "the big brown fox jumped over the toy dog ";
  Outcome out = RemoteVisit({noise, "y", words, "s"}, [] {});
  ASSERT_EQ(out.code, 0) << TestHost.screen.substr(0, 300);
  EXPECT_NE(SimModem[0].fromDoor.find("Thats It! 10 Lines Max!"), std::string::npos);
  std::vector<std::string> lines = CrLfLines(out.thought);
  ASSERT_EQ(lines.size(), 12u);
  for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_LE(lines[i].size(), 70u);
  EXPECT_FALSE(out.handlerLeft);
}

// The caller's line takes the door's output one byte a write while the
// caller has sent the whole thought at once: the echo falls far behind the
// keys, and the same thought is stored (normalised by the bad-word screen).
TEST_F(LineFaults, KeysFarAheadOfTheEcho) {
  std::string lines;
  for (int i = 1; i <= 9; ++i) lines += "line number " + std::to_string(i) + " of the thought\r";
  Outcome out = RemoteVisit({"y", lines + "\r", "s"}, [] { SimModem[0].chunk = 1; });
  ASSERT_EQ(out.code, 0);
  std::vector<std::string> stored = CrLfLines(out.thought);
  ASSERT_EQ(stored.size(), 11u);
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(stored[1 + i], "Line Number " + std::to_string(i) + " Of The Thought");
  }
  EXPECT_NE(SimModem[0].fromDoor.find("line number 9 of the thought\r\n"), std::string::npos);
}

}  // namespace
