// The door kit's input on a real line: tests/doors/kit_input_door.cpp run with
// COM1 on a pty the test holds as the caller, the local screen on another.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/caller_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/folders.h"

namespace {

bool HaveFaketime() {
  return access("/usr/bin/faketime", X_OK) == 0 || access("/usr/local/bin/faketime", X_OK) == 0;
}

TEST(KitDoor, ReadsTheCallersKeysAndALine) {
  TempFolder folder;
  CallerLine caller(CallerLine::Pty);
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv()}, false, KIT_INPUT_DOOR_BINARY});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("ready\r\n")) << caller.Received() << door.Screen();

  caller.Send("\x1b[A");
  EXPECT_TRUE(caller.WaitFor("key 4800\r\n")) << caller.Received();
  // One key's bytes 100 ms apart.
  caller.Send("\x1b");
  usleep(100000);
  caller.Send("OP");
  EXPECT_TRUE(caller.WaitFor("key 3B00\r\n")) << caller.Received();
  // A lone ESC, once 250 ms have passed.
  long sent = NowMs();
  caller.Send("\x1b");
  EXPECT_TRUE(caller.WaitFor("key 001B\r\n")) << caller.Received();
  EXPECT_GE(NowMs() - sent, 250);

  caller.Send("l");
  ASSERT_TRUE(caller.WaitFor("key 006C\r\n"));
  caller.Send("ab\x7f" "c\x1b[D\r");
  EXPECT_TRUE(caller.WaitFor("ab\b \bc\r\nline [ac]\r\n")) << caller.Received();
  EXPECT_TRUE(door.WaitFor("ab\b \bc\r\nline [ac]\r\n")) << door.Screen();  // mirrored

  caller.Send("q");
  EXPECT_TRUE(caller.WaitFor("key 0071\r\ngoodbye Normal\r\n")) << caller.Received();
  EXPECT_EQ(door.Wait(), 0);
}

TEST(KitDoor, WarnsAndEndsWhenTheTimeIsUsedUpUnderFaketime) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  TempFolder folder;
  CallerLine caller(CallerLine::Pty);
  // /Z:5 with no drop file: 3 minutes, 9 seconds at twenty times the speed.
  PtySession door({folder.path(), {"/C:1", "/Z:5"}, {caller.DoorEnv()}, false, KIT_INPUT_DOOR_BINARY},
                  {"faketime", "-f", "+0 x20"});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("ready\r\n", 10000)) << caller.Received() << door.Screen();
  long ready = NowMs();
  // A key every half second (ten seconds of the door's), so that no
  // inactivity ends the door first.
  while (!caller.WaitFor("Your time is up.\r\n", 500) && NowMs() - ready < 20000) caller.Send("k");
  long end = NowMs();
  EXPECT_TRUE(caller.WaitFor("goodbye TimeUsedUp\r\n", 2000)) << caller.Received();
  EXPECT_EQ(door.Wait(), 0);
  const std::string& got = caller.Received();
  std::size_t three = got.find("You have 3 minutes left.\r\n");
  std::size_t two = got.find("You have 2 minutes left.\r\n");
  std::size_t one = got.find("You have 1 minute left.\r\n");
  std::size_t up = got.find("Your time is up.\r\n");
  ASSERT_NE(three, std::string::npos) << got;
  EXPECT_LT(three, two);
  EXPECT_LT(two, one);
  EXPECT_LT(one, up);
  EXPECT_EQ(got.find("\a"), std::string::npos);  // no inactivity bell
  EXPECT_GE(end - ready, 7000);
  EXPECT_LT(end - ready, 12000);
  EXPECT_NE(door.Screen().find("Your time is up.\r\n"), std::string::npos);
}

}  // namespace
