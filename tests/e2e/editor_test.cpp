// The door as a sysop runs it locally: answering yes and typing a thought
// whose words wrap at column 70.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/pty_session.h"
#include "tests/support/folders.h"

namespace {

std::string Erase(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\b \b";
  return s;
}

TEST(Editor, WrappingThoughtOnTheLocalScreen) {
  TempFolder folder;
  PtySession door({folder.path(), {}, {}, false});
  ASSERT_TRUE(door.WaitFor("Leave A Thought Or Comment For The Next Caller? [y/N]: ")) << door.Screen();
  door.Type("y");
  const std::string rule(70, '=');  // the rule of CDh, as the C locale's ASCII shows it
  ASSERT_TRUE(door.WaitFor(rule + "\r\n")) << door.Screen();
  EXPECT_NE(door.Screen().find("Yes!\r\n\x1b[2J"), std::string::npos);  // the entry screen is cleared

  // 75 characters of words: the word crossing column 70 is erased and shown
  // again at the start of line 2.
  const std::string words = "Every good thought deserves a reader, and this door keeps ";  // 58
  ASSERT_EQ(words.size(), 58u);
  door.Type(words + "ideas carefully. \r");
  const std::string echoed = words + "ideas " + "carefu" + Erase(6) + "\r\n" + "carefu" + "lly. " +
                             "\r\n";
  ASSERT_TRUE(door.WaitFor(echoed)) << door.Screen();
  std::size_t start = door.Screen().find(rule + "\r\n") + rule.size() + 2;
  EXPECT_EQ(door.Screen().substr(start), echoed);

  // A blank line ends the entry: one line end for Enter, one for the break.
  door.Type("\r");
  ASSERT_TRUE(door.WaitFor(echoed + "\r\n\r\n")) << door.Screen();
  kill(door.Pid(), SIGTERM);
  door.Wait();
}

}  // namespace
