// A caller's cursor and function keys over a whole remote visit. A UTF-8
// caller's line hands each over whole, so at the question, in the editor and
// at the command prompt such a key does nothing; on a PC caller's line its
// ESC is Escape and its other bytes are keys, as they always were (so the A
// of Up aborts the thought).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/thought_board.h"
#include "tests/support/folders.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

namespace {

const std::string kOld = "A Word Of Wisdom From Old Caller\r\n \r\nOld\r\n";

std::string Visit(TerminalKind kind) {
  WriteFile(ThoughtFileName, kOld);
  TestHostInstall();
  TestSetArguments({"/C:1"});
  // The keypad's 9, then y; a line with Left and F1 in it; Up, then s.
  CallerTypesWhenAsked({"\x1bOyy", "ab\x1b[Dc\x1bOPd\r\r", "\x1b[As"});
  SimModem[0].terminal = kind;
  EXPECT_EQ(RunToExit(RunThoughtBoard), 0);
  return ReadFile(ThoughtFileName);
}

TEST(CallersKeys, DoNothingOnAUtf8CallersLine) {
  TempFolder folder;
  EXPECT_EQ(Visit(TerminalUtf8), "A Word Of Wisdom From Sysop\r\n \r\nabcd\r\n");
  EXPECT_NE(SimModem[0].fromDoor.find("Save!"), std::string::npos);
}

TEST(CallersKeys, AreBytesOnAPcCallersLine) {
  TempFolder folder;
  EXPECT_EQ(Visit(TerminalPc), kOld);
  EXPECT_NE(SimModem[0].fromDoor.find("Abort!"), std::string::npos);
}

}  // namespace
