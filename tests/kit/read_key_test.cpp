// The kit's key reads: the caller's sequences decoded into the local
// keyboard's key words, with the 250 ms escape delay; the sysop's extended
// keys given back; ReadByte left raw; what waits and what a flush throws.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc.h"
#include "tests/kit/kit_fixture.h"

namespace {

using namespace quillbox;

std::vector<int> ReadKeys(std::size_t count) {
  std::vector<int> keys;
  for (std::size_t i = 0; i < count; ++i) keys.push_back(ReadKey());
  return keys;
}

struct SequenceCase {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

TEST_F(KitTest, ReadKeyDecodesTheCallersSequences) {
  const SequenceCase cases[] = {
      {"xterm Up", "\x1b[A", {KeyUp}},
      {"SS3 F1", "\x1bOP", {KeyF1}},
      {"the caller's F10 is a key, not the sysop's", "\x1b[21~", {KeyF10}},
      {"VT220 Delete", "\x1b[3~", {KeyDelete}},
      {"F11 and F12", "\x1b[23~\x1b[24~", {KeyF11, KeyF12}},
      {"SyncTERM End, PgUp, PgDn, Insert", "\x1b[K\x1b[V\x1b[U\x1b[@", {KeyEnd, KeyPageUp, KeyPageDown, KeyInsert}},
      {"older SyncTERM F5, not keypad 4", "\x1bOt", {KeyF5}},
      {"Ctrl-Up", "\x1b[1;5A", {0x8D00}},
      {"ESC and a letter", "\x1bx", {27, 'x'}},
      {"ESC before a sequence", "\x1b\x1b[B", {27, KeyDown}},
      {"an unknown sequence is swallowed", "\x1b[99;9Xz", {'z'}},
      {"plain bytes as they came", std::string("a\x7f\r\0\xe9", 5), {'a', 127, 13, 0, 0xE9}},
  };
  for (const SequenceCase& c : cases) {
    SetUp();
    Remote();
    SimModem[0].toDoor = c.bytes;
    EXPECT_EQ(ReadKeys(c.keys.size()), c.keys) << c.name;
    EXPECT_FALSE(KeyWaiting()) << c.name;
  }
}

TEST_F(KitTest, ReadKeyWaitsUpTo250MsForTheRestOfASequence) {
  // Split 220 ms apart: still one key.
  Remote();
  SimModem[0].toDoor += "\x1b";
  CallerSendsAt({{200, "[A"}});
  EXPECT_EQ(ReadKey(), KeyUp);

  // Past the delay: ESC, then the rest as typed.
  SetUp();
  Remote();
  SimModem[0].toDoor += "\x1b";
  CallerSendsAt({{350, "[A"}});
  EXPECT_EQ(ReadKeys(3), (std::vector<int>{27, '[', 'A'}));

  // A lone ESC is 27 once the delay has passed, however late in its tick
  // the ESC came (the clock knows it to the tick: one more is waited), and
  // the door slept through it, an idle step a tick.
  SetUp();
  Remote();
  SimModem[0].toDoor += "\x1b";
  std::uint32_t start = KitNowMs();
  EXPECT_EQ(ReadKey(), 27);
  std::uint32_t waited = KitNowMs() - start;
  EXPECT_GE(waited, 250u + 55u);
  EXPECT_LT(waited, 250u + 2 * 55u);
  EXPECT_EQ(TestHost.waitTimeouts.size(), 6u);
}

// A UTF-8 caller's line has held a lone ESC for the key gap already and
// hands each sequence over whole: the kit types a lone ESC at once, and
// what came whole is still one key.
TEST_F(KitTest, ALoneEscOnAUtf8LineIsEscAtOnce) {
  Remote();
  SimModem[0].terminal = TerminalUtf8;
  SimModem[0].toDoor += "\x1b";
  std::uint32_t start = KitNowMs();
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_LT(KitNowMs() - start, 55u);
  EXPECT_FALSE(KeyWaiting());

  const SequenceCase cases[] = {
      {"a key", "\x1b[A", {KeyUp}},
      {"ESC before a key", "\x1b\x1b[B", {27, KeyDown}},
      {"ESC and a letter", "\x1bx", {27, 'x'}},
      {"a sequence cut short", "\x1b[", {27, '['}},
      {"an unknown sequence is swallowed", "\x1b[99;9Xz", {'z'}},
  };
  for (const SequenceCase& c : cases) {
    SetUp();
    Remote();
    SimModem[0].terminal = TerminalUtf8;
    SimModem[0].toDoor = c.bytes;
    start = KitNowMs();
    EXPECT_EQ(ReadKeys(c.keys.size()), c.keys) << c.name;
    EXPECT_LT(KitNowMs() - start, 55u) << c.name;
    EXPECT_FALSE(KeyWaiting()) << c.name;
  }
}

// A caller's endless stream: ESC [, then a digit every `everyMs`, for ten
// seconds.
void EndlessSequence(std::uint32_t everyMs) {
  std::vector<std::pair<std::uint32_t, std::string>> script = {{0, "\x1b["}};
  for (std::uint32_t ms = everyMs; ms < 10000; ms += everyMs) script.push_back({ms, "1"});
  CallerSendsAt(script);
}

TEST_F(KitTest, NoStreamHoldsACallersSequenceOpen) {
  struct {
    const char* name;
    std::uint32_t everyMs;
    std::uint32_t cutMs;  // the digit after this is the first key
  } cases[] = {
      {"a digit every 100 ms: cut at 16 bytes", 100, 1400},
      {"every 250 ms, each within the gap: cut at the whole time", 250, 8 * (250 + 55)},
  };
  for (const auto& c : cases) {
    SetUp();
    Remote();
    std::uint32_t start = KitNowMs();
    EndlessSequence(c.everyMs);
    EXPECT_EQ(ReadKey(), '1') << c.name;
    std::uint32_t took = KitNowMs() - start;
    EXPECT_GT(took, c.cutMs) << c.name;
    EXPECT_LE(took, c.cutMs + c.everyMs + 55) << c.name;
  }
}

TEST_F(KitTest, TheDoorsRulesActInTheMiddleOfACallersSequence) {
  struct {
    const char* name;
    std::function<void()> at300Ms;
    DoorEndCause ending;
  } cases[] = {
      {"the sysop's F10", [] { TestHost.keys += "\x1b[21~"; }, DoorEndSysopReturn},
      {"the time allowance used up", [] { AdvanceLocalTime(60); }, DoorEndTimeUsedUp},
  };
  for (const auto& c : cases) {
    SetUp();
    Remote();
    TestHost.keyboardIsTerminal = true;
    DoorSession.TimeLimitActive = true;
    DoorSession.MinutesLeft = 1;
    DoorSession.StartTime = {9, 5, 7, 0};  // the test clock's time
    EnforceTimeLimit(true);
    std::uint32_t start = KitNowMs();
    EndlessSequence(100);
    auto caller = TestHost.onWait;
    auto done = std::make_shared<bool>(false);
    TestHost.onWait = [caller, done, start, &c] {
      caller();
      if (!*done && KitNowMs() - start >= 300) {
        c.at300Ms();
        *done = true;
      }
    };
    EXPECT_EQ(RunToExit([] { ReadKey(); }), 0) << c.name;
    EXPECT_EQ(DoorEnding, c.ending) << c.name;
    // Long before the decoder gives the sequence up.
    EXPECT_LT(KitNowMs() - start, 500u) << c.name;
  }
}

TEST_F(KitTest, ASysopsKeyInTheMiddleOfACallersSequenceLeavesItWhole) {
  Remote();
  TestHost.keyboardIsTerminal = true;
  SimModem[0].toDoor = "\x1b[2";
  CallerSendsAt({{200, "0~"}});
  auto typed = std::make_shared<bool>(false);
  TestHost.onWait = [caller = TestHost.onWait, typed] {
    if (!*typed) TestHost.keys = "s";
    *typed = true;
    caller();
  };
  EXPECT_EQ(ReadKeys(2), (std::vector<int>{'s', KeyF9}));
}

TEST_F(KitTest, ReadKeyGivesTheSysopsExtendedKeys) {
  TestHost.keyboardIsTerminal = true;
  TestHost.keys = "\x1b[A\x1bOP\x1b[6~q";
  EXPECT_EQ(ReadKeys(4), (std::vector<int>{KeyUp, KeyF1, KeyPageDown, 'q'}));
  // F9 and F10 still end the door.
  TestHost.keys = "\x1b[21~";
  EXPECT_EQ(RunToExit([] { ReadKey(); }), 0);
  EXPECT_EQ(DoorEnding, DoorEndSysopReturn);
}

TEST_F(KitTest, ReadByteIsTheRawRead) {
  Remote();
  SimModem[0].toDoor = "\x1b[A";
  TestHost.keyboardIsTerminal = true;
  TestHost.keys = "\x1b[A";  // the sysop's Up: character 0, as DoorReadKey gives it
  std::vector<int> bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(ReadByte());
  EXPECT_EQ(bytes, (std::vector<int>{27, '[', 'A', 0}));
}

TEST_F(KitTest, KeyWaitingAndFlushKeysSeeEveryKeyTheKitHolds) {
  Remote();
  EXPECT_FALSE(KeyWaiting());
  SimModem[0].toDoor = "\x1bxy";
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 27);  // 'x' waits in the decoder, 'y' on the line
  EXPECT_TRUE(KeyWaiting());
  TestHost.keys += "k";
  KitHoldCallerByte('h');
  FlushKeys();
  EXPECT_FALSE(KeyWaiting());
  SimModem[0].toDoor += "z";
  EXPECT_EQ(ReadKey(), 'z');
}

int readWhileEnding = -1;

TEST_F(KitTest, AReadWhileTheDoorEndsGetsNoKey) {
  Remote();
  readWhileEnding = -1;
  PcAtExit([] {
    readWhileEnding = ReadKey();
    if (!ReadLine().empty()) readWhileEnding = -2;
  });
  EXPECT_EQ(RunToExit([] { PcExit(0); }), 0);
  EXPECT_EQ(readWhileEnding, 0);
}

}  // namespace
