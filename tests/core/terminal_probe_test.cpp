// DOOR_TERMINAL=auto: which terminal names and which cursor answers give a
// UTF-8 caller, what the caller is sent, and that answers never reach the
// door while what else the caller types does.
#include "core/terminal_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_names.h"

namespace {

// A cursor position report gives row and column, so asking before and after C3 A9 measures how
// wide the terminal drew those two bytes: one column when they are taken together as é, two when
// each byte is drawn as a character. The cursor is saved first and restored afterwards, and two
// blanks then wipe either width before the second restore.
const std::string kQuestion = "\x1b[s\x1b[6n\xC3\xA9\x1b[6n\x1b[u  \x1b[u";

struct NameCase {
  const char* name;
  const char* type;
  // When false, the name settles nothing and the kind in the same row is not compared.
  bool known;
  TerminalKind kind;
};

class TerminalName : public ::testing::TestWithParam<NameCase> {};

TEST_P(TerminalName, DecidesOrLeavesItToTheCursor) {
  // Starts as the opposite of what is expected, so a function that never sets its second argument
  // fails the row.
  bool known = !GetParam().known;
  TerminalKind kind = TerminalKindOfName(GetParam().type, known);
  EXPECT_EQ(known, GetParam().known);
  if (known) {
    EXPECT_EQ(kind, GetParam().kind);
  }
}

// Rows differ in case because the match ignores it. "sterm" is left to the cursor although it
// begins with "st", so that short name must not be matched as a mere prefix.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalName,
    ::testing::Values(NameCase{"Xterm256", "xterm-256color", true, TerminalUtf8},
                      NameCase{"XtermInCapitals", "XTERM", true, TerminalUtf8},
                      NameCase{"Screen", "screen.xterm-256color", true, TerminalUtf8},
                      NameCase{"Tmux", "tmux-256color", true, TerminalUtf8},
                      NameCase{"Rxvt", "rxvt-unicode-256color", true, TerminalUtf8},
                      NameCase{"St", "st", true, TerminalUtf8},
                      NameCase{"Ansi", "ANSI", true, TerminalPc},
                      NameCase{"AnsiBbs", "ansi-bbs", true, TerminalPc},
                      NameCase{"Syncterm", "SyncTERM", true, TerminalPc},
                      NameCase{"Cterm", "CTerm", true, TerminalPc},
                      NameCase{"Pcansi", "PCANSI", true, TerminalPc},
                      NameCase{"Vt220", "VT220", false, TerminalPc},
                      NameCase{"Vt100", "vt100", false, TerminalPc},
                      NameCase{"Linux", "linux", false, TerminalPc},
                      NameCase{"Sterm", "sterm", false, TerminalPc},
                      NameCase{"Empty", "", false, TerminalPc}),
    [](const auto& info) { return info.param.name; });

// Takes the queued bytes and sets the count to zero, so the next call shows only what was queued
// in between.
std::string Out(TerminalProbe& p) {
  std::string out(reinterpret_cast<const char*>(p.Out), p.OutCount);
  p.OutCount = 0;
  return out;
}

// Leaves the count alone, so the kept bytes add up over the whole test, across phases.
std::string Kept(const TerminalProbe& p) { return std::string(reinterpret_cast<const char*>(p.Kept), p.KeptCount); }

void Input(TerminalProbe& p, const std::string& bytes, std::uint32_t ms) {
  TerminalProbeInput(p, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), ms);
}

struct AnswerCase {
  const char* name;
  std::string answers;  // what the caller sends back, all at once
  TerminalKind kind;
  std::string kept;     // what reaches the door
};

class CursorAnswers : public ::testing::TestWithParam<AnswerCase> {};

// The row's answers arrive 100 ms after the question. Columns 10 then 11 differ by one and give
// UTF-8; 10 then 12 differ by two and give a PC caller.
TEST_P(CursorAnswers, TellTheTerminalApart) {
  TerminalProbe p;
  TerminalProbeStart(p, false, 1000);
  EXPECT_EQ(Out(p), kQuestion);
  EXPECT_EQ(TerminalProbeDueMs(p, 1000), static_cast<int>(kProbeCursorMs));
  Input(p, GetParam().answers, 1100);
  // Lands exactly on the deadline, which ends the rows with fewer than two answers. A probe
  // already done by its second answer must not be changed by it.
  TerminalProbeTick(p, 1000 + kProbeCursorMs);
  ASSERT_EQ(p.Phase, ProbeDone);
  EXPECT_EQ(p.Result, GetParam().kind);
  EXPECT_EQ(Kept(p), GetParam().kept);
  // A finished probe has no deadline left, which is told as -1 whatever the time.
  EXPECT_EQ(TerminalProbeDueMs(p, 5000), -1);
}

// A change of row is no one-column move, so a wrap from column 80 to column 1 gives a PC caller.
// In the last row a cursor key and a report broken off by a carriage return both pass to the door
// whole, while the two true reports are taken out.
INSTANTIATE_TEST_SUITE_P(
    Cases, CursorAnswers,
    ::testing::Values(
        AnswerCase{"Utf8MovedOneColumn", "\x1b[5;10R\x1b[5;11R", TerminalUtf8, ""},
        AnswerCase{"EightBitMovedTwo", "\x1b[5;10R\x1b[5;12R", TerminalPc, ""},
        AnswerCase{"WrappedToTheNextRow", "\x1b[5;80R\x1b[6;1R", TerminalPc, ""},
        AnswerCase{"OneAnswerOnly", "\x1b[5;10R", TerminalPc, ""},
        AnswerCase{"NoAnswer", "", TerminalPc, ""},
        AnswerCase{"KeysAroundTheAnswers", "a\x1b[1;1Rb\x1b[1;2Rc", TerminalUtf8, "abc"},
        AnswerCase{"KeysThatLookLikeAnswersAreKept", "\x1b[A\x1b[1;\r\x1b[12;1R\x1b[12;2R",
                   TerminalUtf8, "\x1b[A\x1b[1;\r"}),
    [](const auto& info) { return info.param.name; });

TEST(CursorAnswers, AreWaitedForASecond) {
  TerminalProbe p;
  TerminalProbeStart(p, false, 0);
  Input(p, "\x1b[3;7R", 10);
  // One millisecond before the limit, a single answer must leave the probe waiting.
  TerminalProbeTick(p, kProbeCursorMs - 1);
  EXPECT_EQ(p.Phase, ProbeCursor);
  // The report is split over two calls, so its beginning has to survive in the probe between them.
  // Columns 7 and 8 then give UTF-8 with no further tick.
  Input(p, "\x1b[3;", kProbeCursorMs - 1);
  // Answered in pieces, the second within the second.
  Input(p, "8R", kProbeCursorMs - 1);
  ASSERT_EQ(p.Phase, ProbeDone);
  EXPECT_EQ(p.Result, TerminalUtf8);
}

TEST(CursorAnswers, AnEndedLineIsAPcCaller) {
  TerminalProbe p;
  TerminalProbeStart(p, false, 0);
  Input(p, "k\x1b[3", 10);
  // Ends the probe without waiting for the deadline. The bytes held back as a possible report are
  // released behind the "k", in the order they were typed.
  TerminalProbeEnd(p);
  EXPECT_EQ(p.Phase, ProbeDone);
  EXPECT_EQ(p.Result, TerminalPc);
  EXPECT_EQ(Kept(p), "k\x1b[3");  // a report begun was no report
}

struct TelnetCase {
  const char* name;
  TelnetTypeAnswer answer;
  const char* type;
  // True when the telnet answer leaves the matter open and the probe has to go on to the cursor
  // question.
  bool asksTheCursor;
  TerminalKind kind;  // when it does not
};

class TelnetTerminalType : public ::testing::TestWithParam<TelnetCase> {};

TEST_P(TelnetTerminalType, DecidesOrAsksTheCursor) {
  TerminalProbe p;
  TerminalProbeStart(p, true, 0);
  EXPECT_EQ(Out(p), "");  // the telnet line asks for the type
  Input(p, "x", 5);       // typed meanwhile
  // An answer still awaited must neither decide anything nor start the cursor question.
  TerminalProbeTerminalType(p, TelnetTypeAwaited, "", 100);
  EXPECT_EQ(p.Phase, ProbeTelnet);
  TerminalProbeTerminalType(p, GetParam().answer, GetParam().type, 200);
  if (GetParam().asksTheCursor) {
    EXPECT_EQ(p.Phase, ProbeCursor);
    EXPECT_EQ(Out(p), kQuestion);
    // The full cursor wait runs from the answer at 200, not from the start at 0.
    EXPECT_EQ(TerminalProbeDueMs(p, 200), static_cast<int>(kProbeCursorMs));
  } else {
    EXPECT_EQ(p.Phase, ProbeDone);
    EXPECT_EQ(p.Result, GetParam().kind);
    EXPECT_EQ(Out(p), "");
  }
  EXPECT_EQ(Kept(p), "x");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetTerminalType,
    ::testing::Values(TelnetCase{"Xterm", TelnetTypeNamed, "XTERM-256COLOR", false, TerminalUtf8},
                      TelnetCase{"AnsiBbs", TelnetTypeNamed, "ANSI-BBS", false, TerminalPc},
                      TelnetCase{"Vt220", TelnetTypeNamed, "VT220", true, TerminalPc},
                      TelnetCase{"Refused", TelnetTypeRefused, "", true, TerminalPc}),
    [](const auto& info) { return info.param.name; });

TEST(TelnetTerminalType, NoAnswerInHalfASecondAsksTheCursor) {
  TerminalProbe p;
  TerminalProbeStart(p, true, 0);
  // The telnet wait counts down from the start, so 100 ms later that much less is left.
  EXPECT_EQ(TerminalProbeDueMs(p, 100), static_cast<int>(kProbeTelnetMs - 100));
  TerminalProbeTick(p, kProbeTelnetMs - 1);
  EXPECT_EQ(p.Phase, ProbeTelnet);
  TerminalProbeTick(p, kProbeTelnetMs);
  EXPECT_EQ(Out(p), kQuestion);
  // A name that comes after that changes nothing; the cursor decides.
  TerminalProbeTerminalType(p, TelnetTypeNamed, "xterm", kProbeTelnetMs + 10);
  EXPECT_EQ(p.Phase, ProbeCursor);
  // The cursor wait began when the telnet wait ran out, so the two add up. The late "xterm" would
  // have meant UTF-8; a PC result shows that it was ignored.
  TerminalProbeTick(p, kProbeTelnetMs + kProbeCursorMs);
  EXPECT_EQ(p.Phase, ProbeDone);
  EXPECT_EQ(p.Result, TerminalPc);
}

}  // namespace
