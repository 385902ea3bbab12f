// The caller's line under faults, with build/quillbox on real lines: a
// caller who hangs up in the middle of a long thought, one who reads very
// slowly, one who has stopped reading while the sysop types, and one who
// pastes far more than the receive ring holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/caller_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/board_text.h"
#include "tests/support/folders.h"

namespace {

const std::string kName = "A Word Of Wisdom From Sysop\r\n \r\n";
const std::string kMark = "A quarter of a megabyte in.";
const std::string kNever = "\x01 never shown";

// A stored thought of about a megabyte, far more than a line's buffers
// hold, with a mark a quarter of the way in.
std::string LongThought() {
  std::string file = kName;
  while (file.size() < (1u << 20)) {
    file += std::string(70, 'w') + "\r\n";
    if (file.size() >= (256u << 10) && file.size() < (256u << 10) + 72) file += kMark + "\r\n";
  }
  return file;
}

// Reads the caller's line and the local screen by turns until the caller
// has `text`, so that the door goes on sending to both.
bool CallerWaitsFor(CallerLine& caller, PtySession& door, const std::string& text, int timeoutMs) {
  long end = NowMs() + timeoutMs;
  while (!caller.WaitFor(text, 10)) {
    door.WaitFor(kNever, 1);
    if (NowMs() > end) return false;
  }
  return true;
}

// CPU time the process has used, user and system, in milliseconds.
long CpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t at = stat.rfind(')');
  if (at == std::string::npos) return -1;
  std::istringstream fields(stat.substr(at + 2));
  std::string field;
  long utime = 0, stime = 0;
  // Fields 3 to 15 of the line; utime and stime are the 14th and 15th.
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stol(field);
    if (n == 15) stime = std::stol(field);
  }
  return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

bool HaveFaketime() {
  return access("/usr/bin/faketime", X_OK) == 0 || access("/usr/local/bin/faketime", X_OK) == 0;
}

TEST(HangUpWhileSending, OnAPtyEndsTheDoorAtOnce) {
  TempFolder folder;
  folder.Write("QUILLBOX.THT", LongThought());
  CallerLine caller(CallerLine::Pty);
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv()}, false});
  ASSERT_TRUE(CallerWaitsFor(caller, door, kMark, 10000));
  long at = NowMs();
  caller.HangUp();
  EXPECT_EQ(door.Wait(5000), 0);
  EXPECT_LT(NowMs() - at, 500);
  EXPECT_NE(door.Screen().find("Program timeout.  Carrier Dropped."), std::string::npos);
}

TEST(HangUpWhileSending, OnAStdioLineEndsTheDoorAtOnce) {
  TempFolder folder;
  folder.Write("QUILLBOX.THT", LongThought());
  BbsDoor door({folder.path(), {"/C:1"}, {"DOOR_COM1=stdio"}});
  ASSERT_TRUE(door.WaitFor(kMark, 10000));
  long at = NowMs();
  door.CloseMaster();
  EXPECT_EQ(door.Wait(5000), 0);
  EXPECT_LT(NowMs() - at, 500);
}

TEST(SlowCaller, OnAUnixSocketReadingEightKibEveryHalfMinuteIsServed) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  TempFolder folder;
  std::string thought = LongThought();
  folder.Write("QUILLBOX.THT", thought);
  CallerLine caller(CallerLine::Socket);
  // Twenty times the speed: half a minute is 1.5 s.
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv()}, false}, {"faketime", "-f", "+0 x20"});
  caller.DoorStarted();
  door.WaitFor(kNever, 1000);  // the socket fills and the door waits on it
  // Five reads of 8 KiB, 30 door-seconds apart: 150 door-seconds in all.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(caller.Take(8192), 8192u);
    door.WaitFor(kNever, 1500);  // the local screen is read meanwhile
  }
  EXPECT_EQ(door.Screen().find("Program timeout."), std::string::npos) << "dropped as a stalled line";
  ASSERT_TRUE(CallerWaitsFor(caller, door, kQuestion, 20000));
  EXPECT_NE(caller.Received().find(thought), std::string::npos);  // the whole thought, in order
  caller.Send("n");
  EXPECT_EQ(door.Wait(), 0);
}

TEST(StalledCaller, LocalKeysBeyondTheBiosBufferCostNoCpu) {
  TempFolder folder;
  folder.Write("QUILLBOX.THT", LongThought());
  CallerLine caller(CallerLine::Pty);  // never read: the line fills and stalls
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv()}, false});
  door.WaitFor(kNever, 1000);
  WaitUntilDoorIdle(door.Pid());
  door.Type(std::string(20, 'a'));  // 15 fit in the BIOS buffer
  door.WaitFor(kNever, 300);
  long before = CpuMs(door.Pid());
  door.WaitFor(kNever, 5000);
  long used = CpuMs(door.Pid()) - before;
  EXPECT_LE(used, 50) << "ms of CPU in 5 s";  // 1% of a core
  EXPECT_EQ(door.Screen().find("Program timeout."), std::string::npos);
}

class Paste : public ::testing::TestWithParam<CallerLine::Kind> {};

TEST_P(Paste, OfFourThousandBytesIntoTheEditorArrivesWhole) {
  TempFolder folder;
  CallerLine caller(GetParam());
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv()}, false});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor(kQuestion)) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("y");
  ASSERT_TRUE(caller.WaitFor(kEntry));
  WaitUntilDoorIdle(door.Pid());
  // 1996 letters each taken back by a Backspace, then a word and Enter: one
  // byte lost and the line holds more than the word, or not the word.
  std::string paste;
  for (int i = 0; i < 1996; ++i) paste += std::string(1, static_cast<char>('a' + i % 26)) + "\b";
  paste += "thought\r";
  ASSERT_EQ(paste.size(), 4000u);
  if (GetParam() == CallerLine::TelnetSocket) paste += '\0';  // telnet's Enter is CR NUL
  std::size_t from = caller.Received().size();
  caller.Send(paste);
  ASSERT_TRUE(CallerWaitsFor(caller, door, "thought\r\n", 10000)) << caller.Received().substr(from).size();
  caller.Send("\r");
  ASSERT_TRUE(CallerWaitsFor(caller, door, kCommand, 5000));
  WaitUntilDoorIdle(door.Pid());
  caller.Send("s");
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), kName + "thought\r\n");
}

INSTANTIATE_TEST_SUITE_P(Lines, Paste, ::testing::Values(CallerLine::Pty, CallerLine::TelnetSocket),
                         [](const auto& info) { return info.param == CallerLine::Pty ? "Pty" : "TelnetSocket"; });

}  // namespace
