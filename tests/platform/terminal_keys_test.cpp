// The local terminal's key strings from terminfo, as the key decoder takes
// them.
#include "platform/host/terminal_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <term.h>

#include "tests/support/key_transcript.h"

namespace {

// Shared by every test here, so each one initialises it before its first Decode; a table left by
// another terminal would otherwise answer.
KeyDecoder decoder;

// A capability's string from the machine's terminfo, or "" when absent.
std::string Capability(const char* term, const char* name) {
  // Setting no terminal first keeps setupterm from touching the caller's, and lets the tests check
  // that cur_term is still null afterwards.
  TERMINAL* previous = set_curterm(nullptr);
  int error = 0;
  std::string value;
  // With an error pointer given, setupterm returns a failure instead of printing a message and
  // ending the process.
  if (setupterm(term, -1, &error) == 0) {
    const char* s = tigetstr(name);
    // tigetstr gives null for an absent string and -1 for a name that is no string capability;
    // both leave the value empty. The copy must be made now, as the string belongs to the entry
    // freed next.
    if (s != nullptr && s != reinterpret_cast<const char*>(-1)) value = s;
    // set_curterm hands back the terminal it replaces, so this frees the entry just loaded and
    // leaves the previous one current.
    del_curterm(set_curterm(previous));
  } else {
    set_curterm(previous);
  }
  return value;
}

// The keys are written as Decode prints them: scan code, then character, in hex. F1 is "3B00",
// scan code 3B with no character.
struct TerminfoKey {
  const char* capability;
  const char* keys;
};

const TerminfoKey kCommonKeys[] = {
    {"kf1", "3B00"},   {"kf2", "3C00"},   {"kf3", "3D00"},   {"kf4", "3E00"},  {"kf5", "3F00"},
    {"kf6", "4000"},   {"kf7", "4100"},   {"kf8", "4200"},   {"kf9", "4300"},  {"kf10", "4400"},
    {"kf11", "8500"},  {"kf12", "8600"},  {"kcuu1", "4800"}, {"kcud1", "5000"}, {"kcuf1", "4D00"},
    {"kcub1", "4B00"}, {"khome", "4700"}, {"kend", "4F00"},  {"kich1", "5200"}, {"kdch1", "5300"},
    {"kpp", "4900"},   {"knp", "5100"},   {"kcbt", "0F00"},
};

// xterm numbers its shifted keys twelve to a set.
const TerminfoKey kXtermKeys[] = {
    {"kf13", "5400"}, {"kf21", "5C00"}, {"kf22", "5D00"}, {"kf23", "8700"}, {"kf24", "8800"},
    {"kf25", "5E00"}, {"kf33", "6600"}, {"kf34", "6700"}, {"kf35", "8900"}, {"kf36", "8A00"},
    {"kf45", "6600"}, {"kf49", "6800"}, {"kf57", "7000"}, {"kf58", "7100"}, {"kf59", "8B00"},
    {"kf60", "8C00"}, {"kUP5", "8D00"}, {"kRIT3", "9D00"}, {"kDC", "5300"},
};

// The Linux console's F13-F20 are its Shift-F3 to Shift-F10.
const TerminfoKey kLinuxKeys[] = {
    {"kf13", "5600"}, {"kf14", "5700"}, {"kf19", "5C00"}, {"kf20", "5D00"},
};

void ExpectTerminfoKeys(const char* term, const TerminfoKey* keys, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    std::string s = Capability(term, keys[i].capability);
    // Skipping would let a machine without the entry pass unnoticed, so the callers first assert
    // one capability they know.
    if (s.empty()) continue;  // this entry has no such key
    EXPECT_EQ(Decode(decoder, s), keys[i].keys) << term << " " << keys[i].capability;
  }
}

TEST(KeyDecoderTest, ModifiedF9AndF10AreNeverPlain) {
  KeyDecoderInitForTerm(decoder, "xterm");
  std::vector<std::string> sequences = {"\x1b[33~", "\x1b[34~"};
  // xterm's modifier parameter is one more than a bit sum of Shift 1, Alt 2 and Ctrl 4: '2' is
  // Shift, '5' Ctrl, '8' all three.
  for (char m = '2'; m <= '8'; ++m) {
    sequences.push_back(std::string("\x1b[20;") + m + "~");
    sequences.push_back(std::string("\x1b[21;") + m + "~");
  }
  for (const std::string& s : sequences) {
    std::string keys = Decode(decoder, s);
    // Four hex digits are exactly one key: nothing dropped, and no tail of the sequence typed as
    // text.
    EXPECT_EQ(keys.size(), 4u) << s.substr(1);
    EXPECT_NE(keys, "4300") << s.substr(1);
    EXPECT_NE(keys, "4400") << s.substr(1);
    EXPECT_EQ(keys.substr(2), "00") << s.substr(1);
  }
}

TEST(KeyDecoderTest, TerminfoXterm) {
  ASSERT_EQ(Capability("xterm", "kf9"), "\x1b[20~") << "no xterm terminfo";
  KeyDecoderInitForTerm(decoder, "xterm");
  EXPECT_EQ(cur_term, nullptr) << "the current terminal changed";
  ExpectTerminfoKeys("xterm", kCommonKeys, std::size(kCommonKeys));
  ExpectTerminfoKeys("xterm", kXtermKeys, std::size(kXtermKeys));
  // Strictly below the limit, since a full table cannot be told from one that overflowed.
  EXPECT_LT(decoder.TableCount, kKeyTableMax) << "table filled up: entries may be lost";
}

TEST(KeyDecoderTest, TerminfoLinux) {
  ASSERT_EQ(Capability("linux", "kf1"), "\x1b[[A") << "no linux terminfo";
  KeyDecoderInitForTerm(decoder, "linux");
  ExpectTerminfoKeys("linux", kCommonKeys, std::size(kCommonKeys));
  ExpectTerminfoKeys("linux", kLinuxKeys, std::size(kLinuxKeys));
}

// The VT100 has no F9 key; its terminfo names keypad 7, SS3 w, kf9.
TEST(KeyDecoderTest, TerminfoWinsOverBuiltIns) {
  ASSERT_EQ(Capability("vt100", "kf9"), "\x1bOw") << "no vt100 terminfo";
  KeyDecoderInitForTerm(decoder, "vt100");
  EXPECT_EQ(Decode(decoder, "\x1bOw"), "4300");
  EXPECT_EQ(Decode(decoder, "\x1b[20~"), "4300");
  // A plain init drops the vt100 strings, so the same bytes are keypad 7 again: scan code 47,
  // character '7' (37).
  KeyDecoderInit(decoder);
  EXPECT_EQ(Decode(decoder, "\x1bOw"), "4737");
}

// The entry's Backspace string (xterm ^?, vt100 ^H) is the PC's Backspace
// once the host says what the keyboard speaks, and its Delete the PC's.
TEST(KeyDecoderTest, TerminfoBackspaceErases) {
  KeyDecoderKeyboard keyboard{};
  Cp437InitBuiltIn(keyboard.Cp437);
  for (const char* term : {"xterm", "vt100", "linux"}) {
    std::string kbs = Capability(term, "kbs");
    // One byte exactly; this also fails when the entry is missing.
    ASSERT_EQ(kbs.size(), 1u) << term;
    KeyDecoderInitForTerm(decoder, term, &keyboard);
    EXPECT_EQ(Decode(decoder, kbs), "0E08") << term;
    std::string kdch1 = Capability(term, "kdch1");
    if (!kdch1.empty()) {
      EXPECT_EQ(Decode(decoder, kdch1), "5300") << term;
    }
  }
  KeyDecoderInitForTerm(decoder, "xterm");
  EXPECT_EQ(Decode(decoder, "\x7f"), "0E7F");  // told nothing: bytes as they are
}

TEST(KeyDecoderTest, UnknownTerminalGivesBuiltInsSilently) {
  // The cast gives the list one element type, which a bare nullptr beside string literals would
  // not.
  for (const char* term : {static_cast<const char*>(nullptr), "", "no-such-terminal", "../xterm",
                           "/etc/passwd"}) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    KeyDecoderInitForTerm(decoder, term);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(cur_term, nullptr);
    // One string holds F9 as xterm sends it, F1 as the Linux console does and Down in its SS3
    // form, so the built-ins serve several terminals at once.
    EXPECT_EQ(Decode(decoder, "\x1b[20~\x1b[[A\x1bOB"), "4300 3B00 5000")
        << (term == nullptr ? "null" : term);
  }
}

}  // namespace
