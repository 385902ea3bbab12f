// What the kit gives a door for a caller on a UTF-8 terminal: UTF-8 source
// text made code page 437 for Write, and the caller's terminal read and set.
#include <gtest/gtest.h>

#include <string>

#include "quillbox/door.h"
#include "tests/kit/kit_fixture.h"
#include "tests/support/sim_modem.h"

namespace {

using namespace quillbox;

TEST(Cp437FromUtf8, GivesEachCharacterItsByteAndAQuestionMarkForTheRest) {
  const struct {
    const char* name;
    std::string utf8;
    std::string cp437;
  } cases[] = {
      {"ASCII, controls and ANSI as they are", "Hi\r\n\x1b[1;33m\a", "Hi\r\n\x1b[1;33m\a"},
      {"NUL inside", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"accented letters", "na\xc3\xafve caf\xc3\xa9 \xc3\x91", "na\x8bve caf\x82 \xa5"},
      {"box drawing, three bytes each", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97", "\xc9\xcd\xbb"},
      {"shades, Greek, the no-break space", "\xe2\x96\x91\xce\xb1\xc2\xa0", "\xb0\xe0\xff"},
      {"a character the code page lacks", "\xe2\x82\xac 5", "? 5"},
      {"a four-byte character", "\xf0\x9f\x99\x82!", "?!"},
      {"a control's picture is no control", "\xe2\x98\xba", "?"},
      {"a stray continuation byte", "a\x80" "b", "a?b"},
      {"an overlong form, each byte", "\xc0\xaf", "??"},
      {"a character cut short by ASCII", "\xe2\x95" "A", "?A"},
      {"a character cut short by another", "\xe2\xc3\xa9", "?\x82"},
      {"a character cut short by the end", "ok\xe2\x95", "ok?"},
      {"a surrogate", "\xed\xa0\x80", "???"},
      {"code page 437 bytes are no UTF-8", "\x82\xcd", "??"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437FromUtf8(c.utf8), c.cp437) << c.name;
  // Each call starts afresh: the last call's end cut no character short.
  EXPECT_EQ(Cp437FromUtf8("\xc3"), "?");
  EXPECT_EQ(Cp437FromUtf8("\xa9"), "?");
}

// The caller's terminal is the line's: what the line serves is what the
// caller record says, and a door that sets it sets the line's, so the text
// written before goes in the old form. A local door's caller is code page
// 437, whatever is set.
TEST_F(KitTest, TheCallersTerminalIsTheLinesAndADoorMaySetIt) {
  DoorSession.LocalOnly = true;
  SetCallerTerminal(Terminal::Utf8);
  EXPECT_EQ(TheCaller().terminal, Terminal::Pc);

  SetUp();
  Remote();
  EXPECT_EQ(TheCaller().terminal, Terminal::Pc);
  Write("before");
  SetCallerTerminal(Terminal::Utf8);
  ASSERT_EQ(SimModem[0].terminalSets.size(), 1u);
  EXPECT_EQ(SimModem[0].terminalSets[0].sentBefore, SimModem[0].fromDoor.find("before") + 6);
  EXPECT_EQ(TheCaller().terminal, Terminal::Utf8);
  // The line decides late (its detection): the caller record follows.
  SimModem[0].terminal = TerminalPc;
  EXPECT_EQ(TheCaller().terminal, Terminal::Pc);
}

}  // namespace
