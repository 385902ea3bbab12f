// The kit's key reads: the caller's sequences decoded into the local
// keyboard's key words, with the 250 ms escape delay; the sysop's extended
// keys given back; ReadByte left raw; what waits and what a flush throws.
#include <string>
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
