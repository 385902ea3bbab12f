// The caller's terminal on a real line (DOOR_TERMINAL): a UTF-8 caller on a
// pty and on a telnet socket sees the door's code page 437 as Unicode and
// types in UTF-8, its keys arriving whole; with auto the terminal is asked
// what it is, by telnet or by the cursor; unset, pc and a value the door
// does not know.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/caller_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/telnet_bytes.h"
#include "tests/support/board_text.h"
#include "tests/support/case_names.h"
#include "tests/support/folders.h"

namespace {

const std::string kName = "A Word Of Wisdom From Sysop\r\n \r\n";
const std::string kStored = "A Word Of Wisdom From Zo\x89\r\n \r\nCaf\x82 au lait\r\n";
const std::string kShownUtf8 = "Caf\xC3\xA9 au lait";
const std::string kShownCp437 = "Caf\x82 au lait";
const std::string kCursorQuestion = "\x1b[s\x1b[6n\xC3\xA9\x1b[6n\x1b[u  \x1b[u";

std::string Repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Every clear screen the caller got is followed by the cursor's home.
bool EveryClearHomes(const std::string& received) {
  for (std::size_t at = received.find("\x1b[2J"); at != std::string::npos; at = received.find("\x1b[2J", at + 1)) {
    if (received.compare(at + 4, 3, "\x1b[H") != 0) return false;
  }
  return true;
}

class Utf8Caller : public ::testing::TestWithParam<CallerLine::Kind> {};

// The rule of the entry screen, the stored thought, and a line typed with
// an accented letter, a DEL to rub out, an arrow key and Enter, then a
// lone ESC to end the entry.
TEST_P(Utf8Caller, SeesUnicodeTypesUtf8AndTheThoughtIsCodePage437) {
  TempFolder folder;
  folder.Write("QUILLBOX.THT", kStored);
  CallerLine caller(GetParam());
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv(), "DOOR_TERMINAL=utf8"}, true});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor(kQuestion)) << caller.Received();
  EXPECT_NE(caller.Received().find(kShownUtf8), std::string::npos) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("y");
  ASSERT_TRUE(caller.WaitFor(kEntry + "\r\n" + Repeated("\xE2\x95\x90", 70) + "\r\n")) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("na\xC3\xAFvex\x7f\x1b[D\r");
  ASSERT_TRUE(caller.WaitFor("na\xC3\xAFvex\b \b\r\n")) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  long sent = NowMs();
  caller.Send("\x1b");
  ASSERT_TRUE(caller.WaitFor(kCommand)) << caller.Received();
  EXPECT_GE(NowMs() - sent, 240);  // the key gap: an ESC alone is Escape only then
  WaitUntilDoorIdle(door.Pid());
  caller.Send("s");
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), kName + "na\x8Bve\r\n");
  EXPECT_GE(Occurrences(caller.Received(), "\x1b[2J"), 1u);
  EXPECT_TRUE(EveryClearHomes(caller.Received())) << caller.Received();
  EXPECT_EQ(caller.Received().find('\xCD'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Lines, Utf8Caller, ::testing::Values(CallerLine::Pty, CallerLine::TelnetSocket),
                         [](const auto& info) { return info.param == CallerLine::Pty ? "Pty" : "Telnet"; });

// Thirteen long lines of box drawing, three bytes each in UTF-8, to a
// caller who reads nothing for a while through small socket buffers: the
// line takes the door's text a part at a time, cut anywhere, and every
// character arrives whole.
TEST(Utf8Caller, WhoStallsGetsEveryCharacterWhole) {
  std::string line = "Caf\x82 " + std::string(200, '\xCD') + " \xB0\xB1\xB2";
  std::string lineUtf8 = "Caf\xC3\xA9 " + Repeated("\xE2\x95\x90", 200) + " \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93";
  std::string thought = "A Word Of Wisdom From Zo\x89\r\n \r\n";
  for (int i = 0; i < 13; ++i) thought += line + "\r\n";
  TempFolder folder;
  folder.Write("QUILLBOX.THT", thought);
  CallerLine caller(CallerLine::TelnetSocket);
  caller.LimitBuffers(2048);
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv(), "DOOR_TERMINAL=utf8"}, true});
  caller.DoorStarted();
  usleep(500000);
  ASSERT_TRUE(caller.WaitFor(kQuestion)) << caller.Received().size();
  EXPECT_EQ(Occurrences(caller.Received(), lineUtf8 + "\r\n"), 13u);
  WaitUntilDoorIdle(door.Pid());
  caller.Send("n");
  EXPECT_EQ(door.Wait(), 0);
}

struct TelnetCallerCase {
  const char* name;
  const char* type;
  std::string shown;
};

class AutoTelnetCaller : public ::testing::TestWithParam<TelnetCallerCase> {};

TEST_P(AutoTelnetCaller, IsServedAsItsTerminalTypeSays) {
  TempFolder folder;
  folder.Write("QUILLBOX.THT", kStored);
  CallerLine caller(CallerLine::TelnetSocket);
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv(), "DOOR_TERMINAL=auto"}, true});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor(Bytes({IAC, DO, TTYPE, IAC, DO, NAWS}))) << caller.Received();
  caller.Send(Bytes({IAC, WILL, TTYPE, IAC, WILL, NAWS, IAC, SB, NAWS, 0, 80, 0, 24, IAC, SE}));
  ASSERT_TRUE(caller.WaitFor(Bytes({IAC, SB, TTYPE, 1, IAC, SE}))) << caller.Received();
  caller.Send(Bytes({IAC, SB, TTYPE, 0}) + GetParam().type + Bytes({IAC, SE}));
  ASSERT_TRUE(caller.WaitFor(kQuestion)) << caller.Received();
  EXPECT_NE(caller.Received().find(GetParam().shown), std::string::npos) << caller.Received();
  EXPECT_EQ(caller.Received().find("\x1b[6n"), std::string::npos);  // the name was enough
  WaitUntilDoorIdle(door.Pid());
  caller.Send("n");
  EXPECT_EQ(door.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Types, AutoTelnetCaller,
                         ::testing::Values(TelnetCallerCase{"Xterm", "xterm-256color", kShownUtf8},
                                           TelnetCallerCase{"AnsiBbs", "ANSI-BBS", kShownCp437}),
                         [](const auto& info) { return info.param.name; });

struct CursorCallerCase {
  const char* name;
  std::string answers;
  std::string shown;
};

class AutoPtyCaller : public ::testing::TestWithParam<CursorCallerCase> {};

// The caller's terminal as the test plays it: it answers each cursor
// question with where its cursor is.
TEST_P(AutoPtyCaller, IsToldApartByItsCursorAnswers) {
  TempFolder folder;
  folder.Write("QUILLBOX.THT", kStored);
  CallerLine caller(CallerLine::Pty);
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv(), "DOOR_TERMINAL=auto"}, true});
  ASSERT_TRUE(caller.WaitFor(kCursorQuestion)) << caller.Received();
  EXPECT_EQ(caller.Received().find(kTitle), std::string::npos);  // the door's output waits for the verdict
  caller.Send(GetParam().answers);
  ASSERT_TRUE(caller.WaitFor(kQuestion)) << caller.Received();
  EXPECT_NE(caller.Received().find(GetParam().shown), std::string::npos) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send("n");
  EXPECT_EQ(door.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, AutoPtyCaller,
                         ::testing::Values(CursorCallerCase{"Utf8", "\x1b[3;1R\x1b[3;2R", kShownUtf8},
                                           CursorCallerCase{"EightBit", "\x1b[3;1R\x1b[3;3R", kShownCp437}),
                         [](const auto& info) { return info.param.name; });

// A terminal that never answers, on a stdio pty as a BBS gives it: served
// as a PC caller, within two seconds of the start.
TEST(AutoStdioCaller, ThatNeverAnswersIsAPcCallerWithinTwoSeconds) {
  TempFolder folder;
  folder.Write("QUILLBOX.THT", kStored);
  long start = NowMs();
  BbsDoor door({folder.path(), {"/C:1"}, {"DOOR_COM1=stdio", "DOOR_TERMINAL=auto"}, true});
  ASSERT_TRUE(door.WaitFor(kQuestion)) << door.Received();
  EXPECT_LT(NowMs() - start, 2000);
  EXPECT_NE(door.Received().find(kCursorQuestion), std::string::npos);
  EXPECT_NE(door.Received().find(kShownCp437), std::string::npos) << door.Received();
  door.WaitUntilIdle();
  door.Send("n");
  EXPECT_EQ(door.Wait(), 0);
}

// Unset and pc: the caller gets the same bytes, the door's own.
TEST(PcCaller, UnsetAndPcAreTheSameVisit) {
  std::string got[2];
  for (int run = 0; run < 2; ++run) {
    TempFolder folder;
    folder.Write("QUILLBOX.THT", kStored);
    CallerLine caller(CallerLine::Pty);
    std::vector<std::string> env = {caller.DoorEnv()};
    if (run == 1) env.push_back("DOOR_TERMINAL=pc");
    PtySession door({folder.path(), {"/C:1"}, env, true});
    ASSERT_TRUE(caller.WaitFor(kQuestion));
    WaitUntilDoorIdle(door.Pid());
    caller.Send("y");
    ASSERT_TRUE(caller.WaitFor(std::string(70, '\xCD') + "\r\n"));
    WaitUntilDoorIdle(door.Pid());
    caller.Send("na\xC3\xAFve\x7f\r\r");
    ASSERT_TRUE(caller.WaitFor(kCommand));
    WaitUntilDoorIdle(door.Pid());
    caller.Send("s");
    EXPECT_EQ(door.Wait(), 0);
    EXPECT_EQ(folder.Read("QUILLBOX.THT"), kName + "na\xC3\xAFve\x7f\r\n");
    got[run] = caller.Received();
  }
  EXPECT_EQ(got[0], got[1]);
}

TEST(UnknownTerminal, EndsTheDoorWithAReportThatNamesIt) {
  TempFolder folder;
  CallerLine caller(CallerLine::Pty);
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv(), "DOOR_TERMINAL=utf-9"}, true});
  EXPECT_EQ(door.Wait(), 3);
  EXPECT_NE(door.Screen().find("): DOOR_TERMINAL is \"utf-9\", not pc, utf8 or auto\r\n"), std::string::npos)
      << door.Screen();
  EXPECT_EQ(caller.Received(), "");
}

}  // namespace
