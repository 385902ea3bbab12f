// The sysop's extra keys: F1 chat, F3 and F4 time, the door's hook for the
// other function keys; all off until the door asks.
#include <memory>
#include <string>
#include <vector>

#include "tests/kit/kit_fixture.h"

namespace {

using namespace quillbox;

// Keys as an xterm sends them.
const std::string kF1 = "\x1bOP";
const std::string kF2 = "\x1bOQ";
const std::string kF3 = "\x1bOR";
const std::string kF4 = "\x1bOS";
const std::string kF5 = "\x1b[15~";
const std::string kF10 = "\x1b[21~";
const std::string kUp = "\x1b[A";

TEST_F(KitTest, TimeKeysGiveAndTakeFiveMinutes) {
  struct {
    const char* name;
    bool timeKeys;
    std::string keys;
    std::vector<int> read;  // what ReadByte gives until the x
    int left;
  } cases[] = {
      {"off: discarded, as ever", false, kF3 + "x", {0, 'x'}, 10},
      {"F3 twice, F4 once", true, kF3 + kF3 + kF4 + "x", {'x'}, 15},
      {"F4 past what is left", true, kF4 + kF4 + kF4 + "x", {'x'}, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    DoorSession.TimeLimitActive = true;
    DoorSession.MinutesLeft = 10;
    DoorSession.StartTime = {9, 5, 7, 0};  // the test clock's time
    EnableSysopKeys(false, c.timeKeys);
    TestHost.keyboardIsTerminal = true;
    TestHost.keys = c.keys;
    std::vector<int> read;
    do {
      read.push_back(ReadByte());
    } while (read.back() != 'x');
    EXPECT_EQ(read, c.read) << c.name;
    EXPECT_EQ(MinutesLeft(), c.left) << c.name;
  }
}

std::vector<int> hooked;
bool TakeF2(int key) {
  hooked.push_back(key);
  return key == KeyF2;
}

TEST_F(KitTest, OtherFunctionKeysGoToTheDoorsHook) {
  hooked.clear();
  OnSysopKey(TakeF2);
  TestHost.keyboardIsTerminal = true;
  // F1 too, with chat off; a cursor key is no function key.
  TestHost.keys = kF2 + kF5 + kF1 + kUp + "q";
  std::vector<int> read;
  for (int i = 0; i < 4; ++i) read.push_back(ReadKey());
  EXPECT_EQ(read, (std::vector<int>{KeyF5, KeyF1, KeyUp, 'q'}));
  EXPECT_EQ(hooked, (std::vector<int>{KeyF2, KeyF5, KeyF1}));
  // F10 never reaches it.
  TestHost.keys = kF10;
  EXPECT_EQ(RunToExit([] { ReadByte(); }), 0);
  EXPECT_EQ(hooked.size(), 3u);
}

// A remote chat: once it has begun, and after a silence of 15 idle steps of
// 200 ticks each (far past the inactivity limit), the caller types "hi"
// and Enter, then the sysop types "yo" and sysopLast.
void ChatScript(const std::string& sysopLast) {
  auto step = std::make_shared<int>(0);
  auto silent = std::make_shared<int>(0);
  TestHost.onWait = [step, silent, sysopLast] {
    TestFlushLines();
    const std::string& sent = SimModem[0].fromDoor;
    bool chatting = sent.find("chat with you.\r\n") != std::string::npos;
    if (*step == 0 && chatting && ++*silent > 15) {
      SimModem[0].toDoor = "hi\x1b[A\r";  // the caller's Up is left out
      ++*step;
    } else if (*step == 1 && sent.find("hi\r\n") != std::string::npos) {
      TestHost.keys = "yo" + sysopLast;
      ++*step;
    }
    if (*step < 2) AdvanceTicks(200);
  };
}

TEST_F(KitTest, F1ChatsUntilTheSysopsEscAndTheWaitAfterCountsAfresh) {
  Remote();
  EnableSysopKeys(true, false);
  TestHost.keyboardIsTerminal = true;
  TestHost.keys = kF1;
  ChatScript("\x1b");
  std::uint32_t chatEnded = 0;
  std::uint32_t bell = 0;
  TestHost.onScreenWrite = [&](std::string_view bytes) {
    if (bytes.find("The chat has ended.") != std::string_view::npos) chatEnded = BiosTickCount();
    if (bytes == "\a" && bell == 0) bell = BiosTickCount();
  };
  std::uint32_t start = BiosTickCount();
  EXPECT_EQ(RunToExit([] { ReadByte(); }), 0);
  const std::string shown =
      "The SysOp wants to chat with you.\r\n"
      "hi\r\n"
      "yo\r\n"
      "The chat has ended.\r\n";
  EXPECT_EQ(SimModem[0].fromDoor, shown + "\a\a\r\n");
  EXPECT_EQ(TestHost.screen.substr(0, shown.size()), shown);
  // No time-out in the chat, which ran past 120 seconds; the bell and the
  // time-out count from its end.
  EXPECT_GT(chatEnded - start, 2203u);
  EXPECT_EQ(bell - chatEnded, 1111u);
  EXPECT_EQ(BiosTickCount() - chatEnded, 2203u);
  EXPECT_EQ(DoorEnding, DoorEndInactivity);
}

TEST_F(KitTest, F10EndsTheDoorInTheMiddleOfAChat) {
  Remote();
  EnableSysopKeys(true, false);
  TestHost.keyboardIsTerminal = true;
  TestHost.keys = kF1;
  ChatScript(kF10);
  EXPECT_EQ(RunToExit([] { ReadKey(); }), 0);
  EXPECT_EQ(DoorEnding, DoorEndSysopReturn);
  EXPECT_NE(SimModem[0].fromDoor.find("yo\x1b[1;1H\x1b[2JThe SysOp has terminated this program."),
            std::string::npos)
      << SimModem[0].fromDoor;
}

TEST_F(KitTest, AChatEndsOnTheCallersHangUp) {
  Remote();
  EnableSysopKeys(true, false);
  TestHost.keyboardIsTerminal = true;
  TestHost.keys = kF1;
  TestHost.onWait = [] { SimModem[0].carrier = false; };
  EXPECT_EQ(RunToExit([] { ReadByte(); }), 0);
  EXPECT_EQ(DoorEnding, DoorEndCarrier);
}

}  // namespace
