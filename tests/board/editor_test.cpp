// The line editor as transcripts: the keys typed, the slots they leave and
// every byte echoed (local-only, so the local screen is the echo).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/thought_board.h"
#include "door/link/link_port.h"
#include "door/link/local_keys.h"
#include "door/startup/session.h"
#include "platform/bios.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

namespace {

const std::string kCaution = "\x1b[s\r\n\r\nCAUTION! This Is Your Last Line.\r\n\x1b[u";
const std::string kTenLinesMax = "\r\nThats It! 10 Lines Max!            \r\n";
const std::string kWords = "123456789 123456789 123456789 123456789 123456789 123456789 ";  // 60

std::string Erase(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\b \b";
  return s;
}

// Slots 1 to 12 after the entry: the given ones, then single spaces.
std::vector<std::string> Slots(std::vector<std::string> given) {
  while (given.size() < 12) given.push_back(" ");
  return given;
}

std::string NineLines() {
  std::string s;
  for (int i = 1; i <= 9; ++i) s += "line " + std::to_string(i) + "\r";
  return s;
}

std::vector<std::string> NineSlots() {
  std::vector<std::string> v;
  for (int i = 1; i <= 9; ++i) v.push_back("line " + std::to_string(i));
  return v;
}

std::string NineEchoed() {
  std::string s;
  for (int i = 1; i <= 9; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

// Every key typed on line 10 is preceded by the caution.
std::string OnLastLine(const std::string& keysEchoed) {
  std::string s;
  for (char c : keysEchoed) s += kCaution + c;
  return s;
}

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Transcript {
  const char* name;
  std::string keys;
  std::vector<std::string> slots;  // 1 to 12
  std::string echoed;
  std::string keysLeft;            // typed but never read
};

void PrintTo(const Transcript& t, std::ostream* os) { *os << t.name; }

// The keys still waiting at the keyboard, taken from it.
std::string KeysLeft() {
  std::string left;
  while (LocalKeyPressed()) left += static_cast<char>(LocalReadKey());
  return left;
}

// Runs the editor as the entry screen does: slots 1 to 12 cleared to a
// space, line 1, the entry not finished.
void RunEditor(const std::string& keys) {
  TestHostInstall();
  TestHost.keys = keys;
  TestHost.keyboardEnds = true;  // a key the transcript lacks is a fault, not a hang
  for (int i = 1; i <= 12; ++i) ThoughtLines[i] = " ";
  ThoughtLines[13] = "kept";
  CurrentLine = 1;
  EntryFinished = false;
  ASSERT_EQ(RunToExit(EditThought), -1) << TestHost.screen;
}

class EditorTranscript : public ::testing::TestWithParam<Transcript> {};

TEST_P(EditorTranscript, SlotsAndEcho) {
  const Transcript& t = GetParam();
  RunEditor(t.keys);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(ThoughtLines[i].View(), t.slots[i - 1]) << "slot " << i;
    EXPECT_LE(ThoughtLines[i].Length(), 70u) << "slot " << i;
  }
  EXPECT_EQ(ThoughtLines[13].View(), "kept");
  EXPECT_EQ(TestHost.screen, t.echoed);
  EXPECT_EQ(KeysLeft(), t.keysLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorTranscript,
    ::testing::Values(
        // 75 characters: the word crossing column 70 is erased, the line
        // ends at its last space, the word starts line 2 and typing goes on.
        Transcript{"WordCrossingColumn70", kWords + "abcdefghijklmno\r\r",
                   Slots({kWords, "abcdefghijklmno", "", ""}),
                   kWords + "abcdefghij" + Erase(10) + "\r\n" + "abcdefghij" + "klmno" +
                       "\r\n\r\n\r\n",
                   ""},
        Transcript{"SpaceAs70thCharacter", std::string(69, 'a') + " b\r\r",
                   Slots({std::string(69, 'a') + " ", "b", "", ""}),
                   std::string(69, 'a') + " \r\nb\r\n\r\n\r\n", ""},
        Transcript{"WordCrossingColumn70OnLine10IsDropped", NineLines() + kWords + "abcdefghijkl",
                   Slots(With(NineSlots(), {kWords, ""})),
                   NineEchoed() + OnLastLine(kWords + "abcdefghij") + Erase(10) + "\r\n" +
                       kTenLinesMax,
                   "kl"},
        Transcript{"SpaceAs70thCharacterOnLine10", NineLines() + std::string(69, 'a') + " z",
                   Slots(With(NineSlots(), {std::string(69, 'a') + " ", ""})),
                   NineEchoed() + OnLastLine(std::string(69, 'a') + " ") + "\r\n" + kTenLinesMax,
                   "z"},
        Transcript{"TenLinesByEnter", NineLines() + "ten\rx",
                   Slots(With(NineSlots(), {"ten", ""})),
                   NineEchoed() + OnLastLine("ten") + kCaution + "\r\n" + kTenLinesMax, "x"},
        Transcript{"EnterOnTheEmptyFirstLine", "\rx", Slots({"", ""}), "\r\n\r\n", "x"},
        Transcript{"BlankLineOnLine10", NineLines() + "\r", Slots(With(NineSlots(), {"", ""})),
                   NineEchoed() + kCaution + "\r\n\r\n", ""},
        Transcript{"EscapeOnLine3", "one\rtwo\rthr\x1bz", Slots({"one", "two", "thr"}),
                   "one\r\ntwo\r\nthr", "z"},
        Transcript{"EscapeOnAnEmptyLine", "one\r\x1b", Slots({"one", ""}), "one\r\n", ""},
        Transcript{"BackspaceOnAnEmptyLine", "\b\bab\b\r\r", Slots({"a", "", ""}),
                   Erase(2) + "ab" + Erase(1) + "\r\n\r\n\r\n", ""},
        Transcript{"BackspaceIntoTheCarriedWordNotTheLineAbove",
                   kWords + "abcdefghij" + std::string(12, '\b') + "k\r\r",
                   Slots({kWords, "k", "", ""}),
                   kWords + "abcdefghij" + Erase(10) + "\r\n" + "abcdefghij" + Erase(12) + "k" +
                       "\r\n\r\n\r\n",
                   ""},
        Transcript{"DelTabAndLineFeedStoredAsTyped", "a\x7f\t\nb\r\r",
                   Slots({"a\x7f\t\nb", "", ""}), "a\x7f\t\nb\r\n\r\n\r\n", ""},
        // No space in 70 characters: broken at 70, nothing carried.
        Transcript{"SeventyCharacterWord", std::string(70, 'w') + "xy\r\r",
                   Slots({std::string(70, 'w'), "xy", "", ""}),
                   std::string(70, 'w') + "\r\nxy\r\n\r\n\r\n", ""},
        Transcript{"CarriedWordPlusTypingWithNoSpace", " " + std::string(69, 'c') + "de\r\r",
                   Slots({" ", std::string(69, 'c') + "d", "e", "", ""}),
                   " " + std::string(69, 'c') + Erase(69) + "\r\n" + std::string(69, 'c') + "d" +
                       "\r\ne\r\n\r\n\r\n",
                   ""}),
    [](const auto& info) { return info.param.name; });

// Ten full lines of words: every wrap carries, the tenth line's word is
// dropped, and nothing ever passes 70 characters.
TEST(EditThought, LongTextFillsTenLines) {
  std::string keys;
  for (int i = 0; i < 100; ++i) keys += "lorem ipsum dolor sit amet ";
  RunEditor(keys);
  EXPECT_TRUE(EntryFinished);
  EXPECT_EQ(CurrentLine, 11);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_FALSE(ThoughtLines[i].Empty()) << i;
    EXPECT_EQ(ThoughtLines[i][ThoughtLines[i].Length() - 1], ' ') << i;
  }
  EXPECT_TRUE(ThoughtLines[11].Empty());
  EXPECT_EQ(ThoughtLines[12].View(), " ");
  EXPECT_NE(TestHost.screen.find(kTenLinesMax), std::string::npos);
  EXPECT_EQ(TestHost.screen.substr(TestHost.screen.size() - kTenLinesMax.size()), kTenLinesMax);
}

// The caution stands two lines below the line being typed, and the cursor
// goes back to where the caller types, on the local screen's cursor model.
TEST(EditThought, CautionLeavesTheCursorWhereTheCallerTypes) {
  for (bool remote : {false, true}) {
    TestHostInstall();
    if (remote) {
      DoorSession.LocalOnly = false;
      DoorSession.RemoteActive = true;
      DoorOpenPort();
    }
    TestHost.keys = NineLines() + "abc\x1b";
    for (int i = 1; i <= 12; ++i) ThoughtLines[i] = " ";
    CurrentLine = 1;
    EntryFinished = false;
    ASSERT_EQ(RunToExit(EditThought), -1);
    std::uint8_t row, column;
    BiosGetCursor(row, column);
    EXPECT_EQ(row, 9) << remote;  // the tenth screen line, 0-based
    EXPECT_EQ(column, 3) << remote;
    EXPECT_EQ(ThoughtLines[10].View(), "abc");
    // The last caution; remote, the local cursor is also put back by a
    // position sequence to where it was read at the save.
    std::string last = kCaution + (remote ? "\x1b[10;4H" : "");
    EXPECT_EQ(TestHost.screen.substr(TestHost.screen.size() - last.size()), last) << remote;
  }
}

// A caller's cursor and function keys: on a UTF-8 caller's line, which
// hands each over whole, they do nothing and a lone ESC still ends the
// entry; on a PC caller's line an ESC is Escape at once, as it always was.
TEST(EditThought, ACallersKeysDoNothingOnAUtf8Line) {
  for (TerminalKind kind : {TerminalUtf8, TerminalPc}) {
    TestHostInstall();
    DoorSession.LocalOnly = false;
    DoorSession.RemoteActive = true;
    DoorOpenPort();
    SimModem[0].terminal = kind;
    SimModem[0].toDoor = "ab\x1b[Dc\x1bOPd\x1b[1;5Ce\x1b[[Af\r\x1b";
    for (int i = 1; i <= 12; ++i) ThoughtLines[i] = " ";
    CurrentLine = 1;
    EntryFinished = false;
    ASSERT_EQ(RunToExit(EditThought), -1);
    if (kind == TerminalUtf8) {
      EXPECT_EQ(ThoughtLines[1].View(), "abcdef");
      EXPECT_EQ(CurrentLine, 2);
      EXPECT_EQ(ThoughtLines[2].View(), "");  // the lone ESC ended it there
      EXPECT_EQ(SimModem[0].toDoor, "");
    } else {
      EXPECT_EQ(ThoughtLines[1].View(), "ab");
      EXPECT_EQ(CurrentLine, 1);
    }
    EXPECT_FALSE(EntryFinished);
  }
}

}  // namespace
