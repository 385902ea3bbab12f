// ReadLine: what the caller types, what both ends see of it.
#include <string>

#include "tests/kit/kit_fixture.h"

namespace {

using namespace quillbox;

struct LineCase {
  const char* name;
  LineOptions options;
  std::string typed;
  std::string line;  // what ReadLine gives
  std::string echo;  // what the caller (and the sysop's screen) got
};

LineOptions Max(std::size_t n) {
  LineOptions o;
  o.maxLength = n;
  return o;
}
LineOptions Masked(char mask) {
  LineOptions o;
  o.echo = false;
  o.mask = mask;
  return o;
}
LineOptions Upper() {
  LineOptions o;
  o.upperCase = true;
  return o;
}

TEST_F(KitTest, ReadLineEchoesAndEdits) {
  const LineCase cases[] = {
      {"Backspace and DEL erase", {}, "abc\bd\x7f\r", "ab", "abc\b \bd\b \b\r\n"},
      {"nothing to erase", {}, "\b\x7f\r", "", "\r\n"},
      {"maxLength", Max(3), "abcd\r", "abc", "abc\r\n"},
      {"masked", Masked('*'), "pw\bx\r", "px", "**\b \b*\r\n"},
      {"echo off, no mask", Masked('\0'), "pw\bx\r", "px", "\r\n"},
      {"upper case", Upper(), "aZ1\r", "AZ1", "AZ1\r\n"},
      {"cursor keys and control characters are no text", {}, "a\x1b[Db\t\n\r", "ab", "ab\r\n"},
      {"code page 437 is text", {}, "\x82t\xe9\r", "\x82t\xe9", "\x82t\xe9\r\n"},
      // As a UTF-8 caller's line gives "naive" with its diaeresis: one byte a
      // character, to count and to erase.
      {"a code page 437 character is one", Max(4), "na\x8bve\b\b\r", "na", "na\x8bv\b \b\b \b\r\n"},
  };
  for (const LineCase& c : cases) {
    SetUp();
    Remote();
    SimModem[0].toDoor = c.typed;
    EXPECT_EQ(ReadLine(c.options), c.line) << c.name;
    TestFlushLines();
    EXPECT_EQ(SimModem[0].fromDoor, c.echo) << c.name;
    EXPECT_EQ(TestHost.screen, c.echo) << c.name;
  }
}

TEST_F(KitTest, ReadLineTakesTheSysopsKeysToo) {
  TestHost.keyboardIsTerminal = true;
  TestHost.keys = "hi\x1b[Dx\x7f\r";  // the sysop's DEL is Ctrl-Backspace
  EXPECT_EQ(ReadLine(), "hi");
  EXPECT_EQ(TestHost.screen, "hix\b \b\r\n");
}

TEST_F(KitTest, ReadLineKeepsTheDoorsRules) {
  Remote();
  SimModem[0].toDoor = "ab";
  EXPECT_EQ(RunToExit([] { ReadLine(); }), 0);
  EXPECT_EQ(SimModem[0].fromDoor, "ab\a\a\r\n");  // the bell, then the time-out
  EXPECT_EQ(DoorEnding, DoorEndInactivity);
}

}  // namespace
