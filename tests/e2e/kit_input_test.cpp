// The door kit's input on a real line: tests/doors/kit_input_door.cpp run with
// COM1 on a pty the test holds as the caller, the local screen on another.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "kit/quillbox/door.h"  // the key values, as a door names them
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

// A caller holding one key sequence open: ESC [, then a digit every 100 ms
// until the caller has received `text` or `ms` have passed. The time the
// text came, or -1.
long EndlessSequenceUntil(CallerLine& caller, const std::string& text, long ms,
                          const std::function<void(long sinceStart)>& each = nullptr) {
  long start = NowMs();
  caller.Send("\x1b[");
  while (NowMs() - start < ms) {
    if (caller.WaitFor(text, 100)) return NowMs();
    caller.Send("1");
    if (each) each(NowMs() - start);
  }
  return -1;
}

struct KeyCase {
  const char* name;
  const char* bytes;
  int key;
};

// Each terminal's keys as its caller types them: the values of the kit's
// header.
const KeyCase kTerminalKeys[] = {
    {"SyncTERM End", "\x1b[K", quillbox::KeyEnd},
    {"SyncTERM PgUp", "\x1b[V", quillbox::KeyPageUp},
    {"SyncTERM PgDn", "\x1b[U", quillbox::KeyPageDown},
    {"SyncTERM Insert", "\x1b[@", quillbox::KeyInsert},
    {"SyncTERM Home", "\x1b[H", quillbox::KeyHome},
    {"SyncTERM F1", "\x1b[11~", quillbox::KeyF1},
    {"older SyncTERM F5", "\x1bOt", quillbox::KeyF5},
    {"SyncTERM F11", "\x1b[23~", quillbox::KeyF11},
    {"xterm Down", "\x1b[B", quillbox::KeyDown},
    {"xterm Left, application cursor", "\x1bOD", quillbox::KeyLeft},
    {"xterm End", "\x1b[F", quillbox::KeyEnd},
    {"xterm F4", "\x1bOS", quillbox::KeyF4},
    {"xterm F12", "\x1b[24~", quillbox::KeyF12},
    {"VT220 Find", "\x1b[1~", quillbox::KeyHome},
    {"VT220 Remove", "\x1b[3~", quillbox::KeyDelete},
    {"VT220 Next Screen", "\x1b[6~", quillbox::KeyPageDown},
    {"VT220 F10", "\x1b[21~", quillbox::KeyF10},
    {"xterm Shift-F1", "\x1b[1;2P", quillbox::KeyShiftF1},
    {"xterm Ctrl-F5", "\x1b[15;5~", quillbox::KeyCtrlF5},
    {"xterm Alt-F12", "\x1b[24;3~", quillbox::KeyAltF12},
    {"xterm Ctrl-Up", "\x1b[1;5A", quillbox::KeyCtrlUp},
    {"xterm Alt-PgDn", "\x1b[6;3~", quillbox::KeyAltPageDown},
    {"xterm Ctrl-Delete", "\x1b[3;5~", quillbox::KeyCtrlDelete},
    {"Linux console Shift-F3", "\x1b[25~", quillbox::KeyShiftF3},
    {"xterm Shift-Tab", "\x1b[Z", quillbox::KeyShiftTab},
};

// kit_input_door on the caller's line, given the keys one at a time: each
// is named as the expected key, then the q ends the door.
void ExpectKeysRead(CallerLine& caller, const std::vector<std::string>& env, const KeyCase* keys,
                    std::size_t count) {
  TempFolder folder;
  std::vector<std::string> doorEnv = env;
  doorEnv.insert(doorEnv.begin(), caller.DoorEnv());
  PtySession door({folder.path(), {"/C:1"}, doorEnv, false, KIT_INPUT_DOOR_BINARY});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("ready\r\n")) << caller.Received() << door.Screen();
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t from = caller.Received().size();
    caller.Send(keys[i].bytes);
    char expected[16];
    std::snprintf(expected, sizeof expected, "key %04X\r\n", keys[i].key);
    EXPECT_TRUE(caller.WaitFor(expected, 5000, from)) << keys[i].name << ": " << caller.Received().substr(from);
  }
  caller.Send("q");
  EXPECT_TRUE(caller.WaitFor("goodbye Normal\r\n")) << caller.Received();
  EXPECT_EQ(door.Wait(), 0);
}

class KitDoorLine : public ::testing::TestWithParam<CallerLine::Kind> {};

TEST_P(KitDoorLine, ReadsTheKeysOfSyncTermXtermAndTheVt220) {
  CallerLine caller(GetParam());
  ExpectKeysRead(caller, {}, kTerminalKeys, std::size(kTerminalKeys));
}

// A UTF-8 caller's line hands each key sequence over whole: the same keys,
// and a typed character and Backspace (DEL) in code page 437.
TEST(KitDoorUtf8Line, ReadsTheKeysOfSyncTermXtermAndTheVt220) {
  std::vector<KeyCase> keys(std::begin(kTerminalKeys), std::end(kTerminalKeys));
  keys.push_back({"e acute in UTF-8", "\xc3\xa9", 0x82});
  keys.push_back({"Backspace as DEL", "\x7f", 0x08});
  keys.push_back({"a lone ESC, once the line's key gap has passed", "\x1b", 0x1B});
  CallerLine caller(CallerLine::Pty);
  ExpectKeysRead(caller, {"DOOR_TERMINAL=utf8"}, keys.data(), keys.size());
}

TEST_P(KitDoorLine, TheSysopsF10ActsInTheMiddleOfAnEndlessSequence) {
  TempFolder folder;
  CallerLine caller(GetParam());
  PtySession door({folder.path(), {"/C:1"}, {caller.DoorEnv()}, false, KIT_INPUT_DOOR_BINARY});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("ready\r\n")) << caller.Received() << door.Screen();
  long typed = -1;
  long ended = EndlessSequenceUntil(caller, "goodbye SysopReturned\r\n", 4000, [&](long since) {
    if (typed < 0 && since >= 500) {
      door.Type("\x1b[21~");  // F10 on xterm
      typed = NowMs();
    }
  });
  ASSERT_GT(ended, 0) << caller.Received();
  EXPECT_LT(ended - typed, 1000);
  EXPECT_NE(caller.Received().find("The SysOp has terminated this program.\r\n"), std::string::npos);
  // Nothing of the sequence was a key before the F10.
  EXPECT_EQ(caller.Received().find("key "), std::string::npos) << caller.Received();
  EXPECT_EQ(door.Wait(), 0);
}

TEST_P(KitDoorLine, TheTimeLimitActsInTheMiddleOfAnEndlessSequenceUnderFaketime) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  TempFolder folder;
  CallerLine caller(GetParam());
  // /Z:3: one minute, three seconds at twenty times the speed of the time of
  // day; the key gaps keep to the real clock.
  PtySession door({folder.path(), {"/C:1", "/Z:3"}, {caller.DoorEnv(), "FAKETIME_DONT_FAKE_MONOTONIC=1"}, false,
                   KIT_INPUT_DOOR_BINARY},
                  {"faketime", "-f", "+0 x20"});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("ready\r\n", 10000)) << caller.Received() << door.Screen();
  long ready = NowMs();
  long ended = EndlessSequenceUntil(caller, "goodbye TimeUsedUp\r\n", 8000);
  ASSERT_GT(ended, 0) << caller.Received();
  EXPECT_LT(ended - ready, 3000 + 2000);
  EXPECT_NE(caller.Received().find("Your time is up.\r\n"), std::string::npos);
  EXPECT_EQ(door.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, KitDoorLine, ::testing::Values(CallerLine::Pty, CallerLine::Socket),
                         [](const auto& info) { return info.param == CallerLine::Pty ? "Pty" : "Socket"; });

}  // namespace
