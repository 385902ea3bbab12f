// ProbeTerminal: the questions to the caller's terminal, its answers taken
// out of the input, the keys typed meanwhile kept in order.
#include <memory>
#include <string>

#include "tests/kit/kit_fixture.h"

namespace {

using namespace quillbox;

const std::string kProbe = "\x1b[6n\x1b[s\x1b[999;999H\x1b[6n\x1b[u";

// A terminal that answers once it has the questions: `answer` in two parts,
// a tick apart, so that a report may be split.
void TerminalAnswers(const std::string& first, const std::string& second) {
  auto step = std::make_shared<int>(0);
  TestHost.onWait = [step, first, second] {
    if (SimModem[0].fromDoor != kProbe) return;
    if (*step == 0) SimModem[0].toDoor += first;
    if (*step == 1) SimModem[0].toDoor += second;
    ++*step;
  };
}

TEST_F(KitTest, ProbeTerminalReadsTheAnswersAndKeepsTheKeys) {
  Remote();
  TerminalAnswers("x\x1b[A\x1b[5;1R\x1b[2", "4;80Ry");
  TerminalInfo info = ProbeTerminal(1000);
  EXPECT_TRUE(info.ansi);
  EXPECT_EQ(info.columns, 80);
  EXPECT_EQ(info.rows, 24);
  EXPECT_EQ(SimModem[0].fromDoor, kProbe);
  EXPECT_EQ(TestHost.screen, "");  // the sysop's terminal is not asked
  TestHost.onWait = nullptr;
  SimModem[0].toDoor += "z";
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(ReadKey(), KeyUp);
  EXPECT_EQ(ReadKey(), 'y');
  EXPECT_EQ(ReadKey(), 'z');
}

TEST_F(KitTest, ProbeTerminalGivesUpOnASilentTerminal) {
  Remote();
  // The caller types meanwhile, the start of a sequence last; the host
  // sleeps as long as the door asks.
  TerminalAnswers("q\x1b[1", "");
  TestHost.waitsSleepThrough = true;
  std::uint32_t start = KitNowMs();
  TerminalInfo info = ProbeTerminal(1000);
  std::uint32_t waited = KitNowMs() - start;
  EXPECT_FALSE(info.ansi);
  EXPECT_EQ(info.columns, 0);
  EXPECT_EQ(info.rows, 0);
  EXPECT_GE(waited, 1000u);
  EXPECT_LT(waited, 1000u + 55u);
  EXPECT_LE(TestHost.waitTimeouts.size(), 2u);  // it slept, not polled
  TestHost.onWait = nullptr;
  TestHost.waitsSleepThrough = false;
  std::string typed;
  for (int i = 0; i < 4; ++i) typed += static_cast<char>(ReadByte());
  EXPECT_EQ(typed, "q\x1b[1");
}

TEST_F(KitTest, ProbeTerminalWithOneAnswerKnowsAnsiButNoSize) {
  Remote();
  TerminalAnswers("\x1b[3;7R", "");
  TerminalInfo info = ProbeTerminal(500);
  EXPECT_TRUE(info.ansi);
  EXPECT_EQ(info.columns, 0);
  EXPECT_EQ(info.rows, 0);
}

TEST_F(KitTest, ALateAnswerIsNoKeyWaiting) {
  // The terminal answers once the probe has given up: the answers are no
  // key, so a door that reads only when a key waits is not held up.
  Remote();
  TerminalAnswers("", "");
  TerminalInfo info = ProbeTerminal(200);
  EXPECT_FALSE(info.ansi);
  TestHost.onWait = nullptr;
  SimModem[0].toDoor = "\x1b[1;1R";
  EXPECT_FALSE(KeyWaiting());
  SimModem[0].toDoor = "\x1b[24;80Rk";
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadByte(), 'k');
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KitTest, ProbeTerminalLocallyAsksNothing) {
  TerminalInfo info = ProbeTerminal();
  EXPECT_TRUE(info.ansi);
  EXPECT_EQ(info.columns, 80);
  EXPECT_EQ(info.rows, 25);
  EXPECT_EQ(TestHost.screen, "");
  EXPECT_TRUE(TestHost.waitTimeouts.empty());
}

}  // namespace
