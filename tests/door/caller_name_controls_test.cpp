// What start-up makes the caller's name of, wherever it comes from: /N or a
// drop file read from disk. No control character reaches the session
// record, so none reaches the status line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/link/screen.h"
#include "door/startup/door_init.h"
#include "door/startup/session.h"
#include "tests/support/start_up.h"
#include "tests/support/test_host.h"

namespace {

using namespace std::string_literals;

// What the status line shows after the door cleared the screen.
std::string StatusLine() {
  DoorSession.LocalOnly = false;
  DoorSession.RemoteActive = true;
  TestHost.screen.clear();
  DoorStatusLine();
  return TestHost.screen;
}

TEST(CallerNameControls, NameSwitch) {
  struct {
    std::string value, name;
  } cases[] = {
      {"Jo\x1b]52;c;aGk=\x07hn_Doe", "Jo]52;c;aGk=hn Doe"},
      {"\x0e\x05\x7f\x82mile", "\x82mile"},
      // The cut to 39 comes after the controls are gone.
      {std::string(50, '\x07') + "Ann_Reader", "Ann Reader"},
      {"\x01\x02\x03", ""},
  };
  for (const auto& c : cases) {
    TestHostInstall();
    TempFolder folder;
    ASSERT_EQ(RunDoorInit({"/N:" + c.value}), -1) << TestHost.screen;
    EXPECT_EQ(DoorSession.CallerName.View(), c.name);
    EXPECT_TRUE(DoorSession.CallerNameKnown);
  }
}

// DOOR.SYS line 10 and LastUser.Dat's alias (the name when the record has
// none), read from their files, reach the status line without their
// controls; the printable rest stays.
TEST(CallerNameControls, DropFilesReachTheStatusLineClean) {
  {
    TestHostInstall();
    TempFolder folder;
    std::string doorSys;
    for (int n = 1; n <= 21; ++n) {
      std::string line = n == 1 ? "COM0:" : n == 19 || n == 21 ? "24" : "x";
      if (n == 10) line = "\x1b]52;c;aGk=\x07JOHN\x1b]0;t\x07 DOE\x1b[2J";
      doorSys += line + "\r\n";
    }
    folder.Write("DOOR.SYS", doorSys);
    ASSERT_EQ(RunDoorInit({"/S"}), -1) << TestHost.screen;
    EXPECT_EQ(DoorSession.CallerName.View(), "]52;c;aGk=JOHN]0;t DOE[2J");
    EXPECT_EQ(StatusLine(), "\x1b[2J\x1b[s\x1b[25;1HCurrent Player : ]52;c;aGk=JOHN]0;t DOE[2J\x1b[u\x1b[1;1H");
  }
  {
    TestHostInstall();
    TempFolder folder;
    std::string record(1100, '\0');
    record.replace(0, 36, "\x1b[31mALIAS\x0e" + std::string(25, ' '));
    record[1024] = 1;  // remote, COM1
    folder.Write("LASTUSER.DAT", record);
    ASSERT_EQ(RunDoorInit({"/O"}), -1) << TestHost.screen;
    EXPECT_EQ(DoorSession.CallerName.View(), "[31mALIAS");
  }
}

}  // namespace
