// Faults by count over a whole visit, as SQLite's test_syscall loops do:
// the visit is run once to count its file operations and service steps,
// then again for every N with the Nth file operation failing (once, or from
// then on), or with SIGTERM or SIGHUP arriving at the Nth step. After each
// run the process ended with a code the door gives, the terminals were put
// back, and the thought file is the old one or the new one, whole, with no
// temporary file beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "board/thought_board.h"
#include "platform/dos.h"
#include "platform/pc_faults.h"
#include "tests/support/folders.h"
#include "tests/support/test_host.h"

namespace {

const std::string kOldThought = "A Word Of Wisdom From Old Caller\r\n \r\nOld Thought\r\n";
const std::string kNewThought = "A Word Of Wisdom From Jane Doe\r\n \r\nHello World, Again\r\n";
// A bad-word list whose existence test fails reads as no list: the text is
// then stored as typed, unscreened.
const std::string kNewUnscreened = "A Word Of Wisdom From Jane Doe\r\n \r\nhello world, AGAIN\r\n";
const std::string kBadWords = "darn\r\nheck\r\n";

struct Outcome {
  int code;
  std::string thought;  // the thought file afterwards ("<none>" when absent)
  std::vector<std::string> files;
  std::uint32_t fileOperations;
  std::uint32_t steps;
  std::uint32_t fileFailures;
  int restores;         // times the terminals were put back
};

// One whole local visit: the stored thought, y, a line, a blank line, Save.
// `plan` sets up the faults on the fresh PC.
template <typename Plan>
Outcome Visit(Plan plan) {
  for (const std::string& name : FilesIn()) unlink(name.c_str());
  WriteFile("QUILLBOX.THT", kOldThought);
  WriteFile("BADWORDS.DAT", kBadWords);
  TestHostInstall();
  TestSetArguments({"/L", "/N:Jane_Doe"});
  TypeWhenAsked({"y", "hello world, AGAIN\r\r", "s"});
  plan();
  Outcome out;
  out.code = RunToExit(RunThoughtBoard);
  out.fileOperations = PcFaults.fileOperations;
  out.steps = PcFaults.steps;
  out.fileFailures = PcFaults.fileFailures;
  out.restores = TestHost.restores;
  out.files = FilesIn();
  out.thought = PathExists("QUILLBOX.THT") ? ReadFile("QUILLBOX.THT") : "<none>";
  return out;
}

// What every run must leave, whatever failed.
void ExpectSound(const Outcome& out, std::set<int> codes, bool tempFileAllowed, const std::string& what) {
  EXPECT_TRUE(codes.count(out.code) != 0) << what << ": exit code " << out.code;
  EXPECT_GE(out.restores, 1) << what << ": the terminals were not put back";
  EXPECT_TRUE(out.thought == kOldThought || out.thought == kNewThought || out.thought == kNewUnscreened)
      << what << ": thought file " << testing::PrintToString(out.thought);
  if (!tempFileAllowed) {
    for (const std::string& name : out.files) {
      EXPECT_TRUE(name == "QUILLBOX.THT" || name == "BADWORDS.DAT") << what << ": left " << name;
    }
  }
}

class FaultInjection : public ::testing::Test {
 protected:
  TempFolder folder;
};

TEST_F(FaultInjection, TheVisitSavesWithoutFaults) {
  Outcome out = Visit([] {});
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(out.thought, kNewThought);
  EXPECT_EQ(out.fileFailures, 0u);
  EXPECT_GT(out.fileOperations, 10u);
  EXPECT_GT(out.steps, 100u);
  std::printf("a visit: %u file operations, %u steps\n", out.fileOperations, out.steps);
}

// The Nth file operation fails once. Exit codes: 0 for a visit that went on
// (a failed existence test reads as an absent file), 1 for a thought file or
// bad-word list that cannot be opened or created, 3 for any other failure.
TEST_F(FaultInjection, EveryFileOperationFailingOnce) {
  const std::uint32_t total = Visit([] {}).fileOperations;
  for (std::uint32_t n = 1; n <= total; ++n) {
    Outcome out = Visit([n] { PcFaults.fileFailAt = n; });
    ExpectSound(out, {0, 1, 3}, false, "operation " + std::to_string(n) + " of " + std::to_string(total));
    EXPECT_EQ(out.fileFailures, 1u);
  }
}

// From the Nth on, every file operation fails: erasing the temporary file
// fails too, so one may be left; the thought file is still never torn.
TEST_F(FaultInjection, EveryFileOperationFailingFromNOn) {
  const std::uint32_t total = Visit([] {}).fileOperations;
  for (std::uint32_t n = 1; n <= total; ++n) {
    Outcome out = Visit([n] {
      PcFaults.fileFailAt = n;
      PcFaults.fileFailPersists = true;
    });
    ExpectSound(out, {0, 1, 3}, true, "operations from " + std::to_string(n));
  }
}

// A full disk: from the Nth write on every write (and commit) fails, part-way,
// with DosDiskFull. Save reports it and the previous thought stays.
TEST_F(FaultInjection, FullDiskDuringSaveKeepsThePreviousThought) {
  const std::uint32_t writes = Visit([] { PcFaults.fileKinds = DosOpWrite | DosOpCommit; }).fileOperations;
  ASSERT_GE(writes, 4u);  // the lines of the new thought, and its commit
  for (std::uint32_t n = 1; n <= writes; ++n) {
    Outcome out = Visit([n] {
      PcFaults.fileKinds = DosOpWrite | DosOpCommit;
      PcFaults.fileFailAt = n;
      PcFaults.fileFailPersists = true;
      PcFaults.fileError = DosDiskFull;
    });
    ExpectSound(out, {3}, false, "writes from " + std::to_string(n));
    EXPECT_EQ(out.thought, kOldThought) << "writes from " << n;
  }
}

// SIGTERM at the Nth step ends the door with 128 + 15 wherever it stands.
TEST_F(FaultInjection, SigtermAtEveryStep) {
  const std::uint32_t steps = Visit([] {}).steps;
  for (std::uint32_t n = 1; n <= steps; ++n) {
    Outcome out = Visit([n] {
      PcFaults.signalAt = n;
      PcFaults.signal = SIGTERM;
    });
    ExpectSound(out, {128 + SIGTERM}, false, "SIGTERM at step " + std::to_string(n));
  }
}

// SIGHUP on a local door ends its keyboard: the next key read ends the
// door with the keyboard report (3), or the visit had read its last key.
TEST_F(FaultInjection, SighupAtEveryStep) {
  const std::uint32_t steps = Visit([] {}).steps;
  for (std::uint32_t n = 1; n <= steps; ++n) {
    Outcome out = Visit([n] {
      PcFaults.signalAt = n;
      PcFaults.signal = SIGHUP;
    });
    ExpectSound(out, {0, 3}, false, "SIGHUP at step " + std::to_string(n));
  }
}

}  // namespace
