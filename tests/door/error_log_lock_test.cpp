// The error log's lock: taken before the look at the log's end, given up
// once the record's last line is written; a file system without locks
// still gets the record, a failed lock ends the door.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdint>

#include <string>
#include <vector>

#include "door/startup/door_init.h"
#include "door/startup/fatal_error.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "platform/pc_faults.h"
#include "tests/support/start_up.h"
#include "tests/support/test_host.h"

namespace {

const std::string kRecord =
    "Abnormal termination of program at9:5:7  3/21/2026.\r\nERROR 7\r\nDuplicate directives.\r\n\r\n";

// Each lock call: taken or given up, and the log's size at that moment.
struct LockCall {
  bool lock;
  long long logSize;
};
std::vector<LockCall> LockCalls;
DosError LockAnswer = DosOk;

long long LogSize() {
  struct stat st;
  return stat("QUILLBOX.ERR", &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}


class ErrorLogLock : public ::testing::Test {
 protected:
  void SetUp() override {
    StartAsDoorInit();
    TestHost.onFileLock = [](bool lock) {
      LockCalls.push_back({lock, LogSize()});
      return static_cast<int>(LockAnswer);
    };
    LockCalls.clear();
    LockAnswer = DosOk;
  }
  int Report() {
    return RunToExit([] { DoorFatalError(7, ""); });
  }
  TempFolder folder;
};

// The lock covers the end-mark check (the mark is still there when it is
// taken) and the whole record (it is all there when the lock goes).
TEST_F(ErrorLogLock, HeldFromTheEndCheckToTheRecordsLastLine) {
  folder.Write("QUILLBOX.ERR", "old\r\n\x1a");
  EXPECT_EQ(Report(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.ERR"), "old\r\n" + kRecord);
  ASSERT_EQ(LockCalls.size(), 2u);
  EXPECT_TRUE(LockCalls[0].lock);
  EXPECT_EQ(LockCalls[0].logSize, 6);
  EXPECT_FALSE(LockCalls[1].lock);
  EXPECT_EQ(LockCalls[1].logSize, static_cast<long long>(5 + kRecord.size()));
}

// A new log is made and locked the same way.
TEST_F(ErrorLogLock, NewLogIsLockedToo) {
  EXPECT_EQ(Report(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.ERR"), kRecord);
  ASSERT_EQ(LockCalls.size(), 2u);
  EXPECT_EQ(LockCalls[0].logSize, 0);
}

// An NFS mount without a lock manager: the record is written unlocked.
TEST_F(ErrorLogLock, NoLocksOnTheFileSystemStillLogs) {
  LockAnswer = DosInvalidFunction;
  EXPECT_EQ(Report(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.ERR"), kRecord);
  EXPECT_EQ(LockCalls.size(), 1u) << "nothing to give up";
}

// Another program holds the log locked for good: after three seconds the
// record goes in all the same, after what the log holds (an end mark is
// left: cutting there unlocked could cut another door's record), and the
// door goes back to the BBS.
TEST_F(ErrorLogLock, HeldByAnotherTheRecordGoesInAfterThreeSeconds) {
  folder.Write("QUILLBOX.ERR", "old\r\n\x1a");
  LockAnswer = DosLockViolation;
  std::uint64_t began = TestHost.nanos;
  EXPECT_EQ(Report(), 0);
  double waited = static_cast<double>(TestHost.nanos - began) / 1e9;
  EXPECT_GE(waited, 3.0);
  EXPECT_LT(waited, 3.2);
  EXPECT_EQ(folder.Read("QUILLBOX.ERR"), "old\r\n\x1a" + kRecord);
  EXPECT_GT(LockCalls.size(), 10u);
  for (const LockCall& call : LockCalls) EXPECT_TRUE(call.lock) << "a lock not had is not given up";
}

// A termination during the wait ends the door at once.
TEST_F(ErrorLogLock, SignalDuringTheWaitEndsTheDoor) {
  TestHost.onFileLock = [](bool lock) {
    LockCalls.push_back({lock, LogSize()});
    if (LockCalls.size() == 3) TestRaiseSignal(SIGTERM);
    return static_cast<int>(DosLockViolation);
  };
  EXPECT_EQ(Report(), 128 + SIGTERM);
  EXPECT_EQ(LockCalls.size(), 3u);
  EXPECT_EQ(folder.Read("QUILLBOX.ERR"), "");
}

// The record is one write, so that one from a door that could not have
// the lock still lands whole.
TEST_F(ErrorLogLock, RecordIsOneWrite) {
  PcFaults.fileKinds = DosOpWrite;
  EXPECT_EQ(Report(), 0);
  EXPECT_EQ(PcFaults.fileOperations, 1u);
  EXPECT_EQ(folder.Read("QUILLBOX.ERR"), kRecord);
}

TEST_F(ErrorLogLock, FailedLockEndsTheDoorBeforeTheRecord) {
  PcFaults.fileKinds = DosOpLock;
  PcFaults.fileFailAt = 1;
  EXPECT_EQ(Report(), PcFatalExitCode);
  EXPECT_NE(TestHost.screen.find("cannot lock the error log QUILLBOX.ERR"), std::string::npos)
      << TestHost.screen;
  EXPECT_EQ(folder.Read("QUILLBOX.ERR"), "");
}

}  // namespace
