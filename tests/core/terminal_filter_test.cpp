// A UTF-8 caller's line: what each key the caller's terminal sends reaches
// the door as, and when (a sequence in one burst, a lone ESC after the key
// gap), and what the door's code page 437 text is sent as.
#include "core/terminal_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_names.h"

namespace {

// The caller's bytes as the line reads them: each piece at its time.
struct Piece {
  std::uint32_t ms;
  std::string bytes;
};

struct KeysCase {
  const char* name;
  std::vector<Piece> pieces;
  // What each read gave the door, in order, "|" after each; then, after
  // "~", what a look at the key gap's end gave (at the last piece's time
  // plus the gap).
  std::string door;
};

std::string DoorGets(const std::vector<Piece>& pieces) {
  static Cp437Table table;
  Cp437InitBuiltIn(table);
  TerminalKeysIn f;
  TerminalKeysInit(f, table);
  std::string door;
  std::uint8_t out[256];
  std::uint32_t last = 0;
  for (const Piece& p : pieces) {
    // A look just before the piece lets nothing go that is not due.
    std::size_t early = TerminalKeysTick(f, p.ms, out);
    door.append(reinterpret_cast<const char*>(out), early);
    std::size_t n = TerminalKeysBytes(f, reinterpret_cast<const std::uint8_t*>(p.bytes.data()), p.bytes.size(),
                                      p.ms, out);
    EXPECT_LE(n, p.bytes.size() + kTerminalKeysExtra);
    door.append(reinterpret_cast<const char*>(out), n);
    door += '|';
    last = p.ms;
  }
  std::size_t before = TerminalKeysTick(f, last + kTerminalKeyGapMs - 1, out);
  EXPECT_EQ(before, 0u) << "let go before the gap";
  door += '~';
  std::size_t n = TerminalKeysTick(f, last + kTerminalKeyGapMs, out);
  door.append(reinterpret_cast<const char*>(out), n);
  EXPECT_EQ(TerminalKeysDueMs(f, last + kTerminalKeyGapMs), -1);
  return door;
}

class Utf8CallerKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(Utf8CallerKeys, ReachTheDoorAsCodePage437AndWholeKeys) { EXPECT_EQ(DoorGets(GetParam().pieces), GetParam().door); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8CallerKeys,
    ::testing::Values(
        // Text: one code page 437 byte for each character it has.
        KeysCase{"Ascii", {{0, "Hello, 1 2 3"}}, "Hello, 1 2 3|~"},
        KeysCase{"AccentedLetters", {{0, "na\xC3\xAFve \xC3\xA9t\xC3\xA9"}}, "na\x8Bve \x82t\x82|~"},
        KeysCase{"LineDrawingAndGreek", {{0, "\xE2\x95\x90\xCE\xB1\xE2\x96\x88"}}, "\xCD\xE0\xDB|~"},
        KeysCase{"CharacterCutAcrossReads", {{0, "a\xC3"}, {5, "\xAF" "b"}}, "a|\x8B" "b|~"},
        KeysCase{"CharacterTheCodePageLacksGivesNone", {{0, "a\xE2\x82\xAC" "b\xF0\x9F\x98\x80" "c"}}, "abc|~"},
        KeysCase{"MalformedGivesNothing", {{0, "a\xC3(b\x80\xFF" "c\xC0\xAF" "d"}}, "a(bcd|~"},
        KeysCase{"ControlsStay", {{0, std::string("\r\n\t\a\x08\x01", 6)}}, std::string("\r\n\t\a\x08\x01|~", 8)},
        // Backspace.
        KeysCase{"DelIsBackspace", {{0, "ab\x7F"}}, "ab\x08|~"},
        // Keys, whole in one burst whether they come whole or in pieces.
        KeysCase{"ArrowWhole", {{0, "x\x1b[Dy"}}, "x\x1b[Dy|~"},
        KeysCase{"ArrowInPieces", {{0, "\x1b"}, {100, "["}, {340, "A"}}, "||\x1b[A|~"},
        KeysCase{"TwoKeysInOneRead", {{0, "\x1b[A\x1b[B"}}, "\x1b[A\x1b[B|~"},
        KeysCase{"ModifiedArrow", {{0, "\x1b[1;5C"}}, "\x1b[1;5C|~"},
        KeysCase{"XtermF1AndF5", {{0, "\x1bOP\x1b[15~"}}, "\x1bOP\x1b[15~|~"},
        KeysCase{"XtermF11F12ShiftedF1", {{0, "\x1b[23~\x1b[24~\x1b[1;2P"}}, "\x1b[23~\x1b[24~\x1b[1;2P|~"},
        KeysCase{"Vt220InsertDeletePageUp", {{0, "\x1b[2~\x1b[3~\x1b[5~"}}, "\x1b[2~\x1b[3~\x1b[5~|~"},
        KeysCase{"LinuxConsoleF1AndF5", {{0, "\x1b[[A\x1b[[E"}}, "\x1b[[A\x1b[[E|~"},
        KeysCase{"PuttyF1AndHome", {{0, "\x1b[11~\x1b[1~"}}, "\x1b[11~\x1b[1~|~"},
        KeysCase{"SynctermEndPageUpPageDownInsertF5",
                 {{0, "\x1b[K\x1b[V\x1b[U\x1b[@\x1bOt"}}, "\x1b[K\x1b[V\x1b[U\x1b[@\x1bOt|~"},
        KeysCase{"KeypadEnterInApplicationMode", {{0, "\x1bOM"}}, "\x1bOM|~"},
        // A key's bytes are never decoded as text: a character begun before
        // it is dropped.
        KeysCase{"CharacterBegunThenKey", {{0, "\xC3\x1b[A"}}, "\x1b[A|~"},
        // A lone ESC waits for the gap, then goes alone.
        KeysCase{"LoneEsc", {{0, "\x1b"}}, "|~\x1b"},
        KeysCase{"LoneEscThenALaterKey", {{0, "\x1b"}, {260, "a"}}, "|\x1b" "a|~"},
        // An ESC followed by what starts no key goes at once; the byte is
        // taken afresh.
        KeysCase{"EscThenLetter", {{0, "\x1bx"}}, "\x1bx|~"},
        KeysCase{"EscEscThenArrow", {{0, "\x1b\x1b[A"}}, "\x1b\x1b[A|~"},
        KeysCase{"EscThenUtf8", {{0, "\x1b\xC3\xA9"}}, "\x1b\x82|~"},
        // A sequence cut short goes as it came.
        KeysCase{"CutShortByAControl", {{0, "\x1b[1\r"}}, "\x1b[1\r|~"},
        KeysCase{"CutShortByTheGap", {{0, "\x1b[1;"}}, "|~\x1b[1;"},
        KeysCase{"TooLong", {{0, "\x1b[" + std::string(20, '1') + "~"}}, "\x1b[" + std::string(20, '1') + "~|~"}),
    [](const auto& info) { return info.param.name; });

TEST(Utf8CallerKeys, TheGapCountsFromTheLastByte) {
  // Each byte 200 ms after the one before: one slow key, not three.
  EXPECT_EQ(DoorGets({{0, "\x1b"}, {200, "["}, {400, "1"}, {600, "~"}}), "|||\x1b[1~|~");
}

struct TextCase {
  const char* name;
  std::string door;
  std::string caller;
};

class Utf8CallerText : public ::testing::TestWithParam<TextCase> {};

TEST_P(Utf8CallerText, IsSentAsUnicode) {
  static Cp437Table table;
  Cp437InitBuiltIn(table);
  TerminalTextOut f;
  TerminalTextInit(f, table);
  std::string caller;
  for (char c : GetParam().door) {
    std::uint8_t out[kTerminalTextMost];
    std::size_t n = TerminalTextByte(f, static_cast<std::uint8_t>(c), out);
    caller.append(reinterpret_cast<const char*>(out), n);
  }
  EXPECT_EQ(caller, GetParam().caller);
  // All at once, the same.
  TerminalTextInit(f, table);
  std::string whole(GetParam().door.size() * kTerminalTextMost, '\0');
  std::size_t n = TerminalTextBytes(f, reinterpret_cast<const std::uint8_t*>(GetParam().door.data()),
                                    GetParam().door.size(), reinterpret_cast<std::uint8_t*>(whole.data()));
  EXPECT_EQ(whole.substr(0, n), GetParam().caller);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8CallerText,
    ::testing::Values(TextCase{"Ascii", "Hello, caller.", "Hello, caller."},
                      TextCase{"RuleOfDoubleLines", std::string(3, '\xCD'), "\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90"},
                      TextCase{"Letters", "na\x8Bve \x82t\x82", "na\xC3\xAFve \xC3\xA9t\xC3\xA9"},
                      TextCase{"Top", "\xFF\xFE\x80", "\xC2\xA0\xE2\x96\xA0\xC3\x87"},
                      TextCase{"ControlsStayControls", std::string("\a\b\t\r\n\x01\x1A\x7F\0", 9),
                               std::string("\a\b\t\r\n\x01\x1A\x7F\0", 9)},
                      TextCase{"SequencesUnchanged", "\x1b[1;31m\x1b[10;4H\x1b[s\x1b[u\x1b[K",
                               "\x1b[1;31m\x1b[10;4H\x1b[s\x1b[u\x1b[K"},
                      TextCase{"ClearHomes", "a\x1b[2Jb", "a\x1b[2J\x1b[Hb"},
                      TextCase{"EveryClearHomes", "\x1b[2J\x1b[2J", "\x1b[2J\x1b[H\x1b[2J\x1b[H"},
                      TextCase{"OtherErasesDoNot", "\x1b[J\x1b[0J\x1b[12J\x1b[2K\x1b[22J\x1b[2;J",
                               "\x1b[J\x1b[0J\x1b[12J\x1b[2K\x1b[22J\x1b[2;J"},
                      TextCase{"NotACsi", "\x1b" "2J\x1b\x1b[2J", "\x1b" "2J\x1b\x1b[2J\x1b[H"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
