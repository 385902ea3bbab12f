// Hostile typing at the local keyboard over a whole visit: every byte from
// 0 to 255, shuffled, at each prompt; 100 KiB at once; keys typed faster
// than the door echoes them. The door ignores what a prompt does not take,
// keeps every line within the editor's 70 columns, and stores the thought.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/thought_board.h"
#include "tests/support/board_text.h"
#include "tests/support/folders.h"
#include "tests/support/hostile_keys.h"
#include "tests/support/test_host.h"

namespace {

int Visit(std::vector<std::string> groups) {
  TestHostInstall();
  TypeWhenAsked(std::move(groups));
  return RunToExit(RunThoughtBoard);
}

class HostileKeys : public ::testing::TestWithParam<unsigned> {
 protected:
  TempFolder folder;
};

// At the question and the command prompt every byte but the answers is
// ignored and echoes nothing; in the editor every byte but Enter and Escape
// is typed. Then the entry ends and the thought is saved.
TEST_P(HostileKeys, EveryByteAtEveryPrompt) {
  unsigned seed = GetParam();
  folder.Write(ThoughtFileName, "A Word Of Wisdom From Someone\r\n \r\nOld\r\n");
  std::string atQuestion = AllBytesShuffled(seed, "yYnN");
  std::string inEditor = AllBytesShuffled(seed + 1, "\r\x1b");
  std::string atCommand = AllBytesShuffled(seed + 2, "qQaAsSlL");
  ASSERT_EQ(Visit({atQuestion + "y", inEditor + "\r\r", atCommand + "s"}), 0) << TestHost.screen;

  std::size_t question = TestHost.screen.find(kQuestion);
  ASSERT_NE(question, std::string::npos);
  EXPECT_EQ(TestHost.screen.substr(question + kQuestion.size(), 6), "Yes!\r\n");
  std::size_t command = TestHost.screen.find(kCommand);
  ASSERT_NE(command, std::string::npos);
  EXPECT_EQ(TestHost.screen.substr(command + kCommand.size(), 7), "Save!\r\n");

  std::vector<std::string> lines = CrLfLines(folder.Read(ThoughtFileName));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "A Word Of Wisdom From Sysop");
  std::size_t typed = 0;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 70u) << "line " << i;
    typed += lines[i].size();
  }
  // 254 bytes typed; Backspaces take some back, never more than were typed.
  EXPECT_GT(typed, 0u);
  EXPECT_LE(typed, 254u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HostileKeys, ::testing::Values(1u, 2u, 3u, 42u, 1999u));

// 100 KiB at once at the question, then 100 KiB of words in the editor: the
// question ignores them all, the editor stops itself after ten lines, the
// rest is flushed, and the thought is saved.
TEST(HostileKeysAtOnce, HundredKibibytes) {
  TempFolder folder;
  std::string noise = RandomBytesWithout(100 * 1024, 7, "yYnN");
  std::string words;
  while (words.size() < 100 * 1024) words += "lorem ipsum dolor sit amet ";
  ASSERT_EQ(Visit({noise + "y", words, "s"}), 0) << TestHost.screen.substr(0, 400);
  EXPECT_NE(TestHost.screen.find("Thats It! 10 Lines Max!"), std::string::npos);
  std::vector<std::string> lines = CrLfLines(folder.Read(ThoughtFileName));
  ASSERT_EQ(lines.size(), 2u + 10u);  // ten lines; the empty slot 11 ends the thought
  for (std::size_t i = 2; i < 12; ++i) {
    EXPECT_LE(lines[i].size(), 70u);
    EXPECT_GE(lines[i].size(), 60u);
  }
}

// The editor gives the same slots and the same echo whether the keys come
// one at a time or all at once, ahead of every echo.
TEST(HostileKeysAtOnce, FasterThanTheEcho) {
  std::string keys;
  std::mt19937 random(11);
  const std::string alphabet = "abc de\bfg hij\b\bk lmnop qrs tuv wxyz ";
  for (int i = 0; i < 900; ++i) keys += alphabet[random() % alphabet.size()];
  keys += "\r\r";

  auto run = [&](bool oneAtATime) {
    TestHostInstall();
    for (int i = 1; i <= 12; ++i) ThoughtLines[i] = " ";
    CurrentLine = 1;
    EntryFinished = false;
    if (oneAtATime) {
      TypeWhenAsked(OneByOne(keys));
    } else {
      TestHost.keys = keys;
      TestHost.keyboardEnds = true;
    }
    EXPECT_EQ(RunToExit(EditThought), -1);
    std::vector<std::string> slots;
    for (int i = 1; i <= 12; ++i) slots.emplace_back(ThoughtLines[i].View());
    return std::make_pair(slots, TestHost.screen);
  };
  auto slow = run(true);
  auto fast = run(false);
  EXPECT_EQ(fast.first, slow.first);
  EXPECT_EQ(fast.second, slow.second);
}

}  // namespace
