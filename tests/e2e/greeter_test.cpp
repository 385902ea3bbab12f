// The example door built on the library, run locally on a terminal.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pty_session.h"
#include "tests/support/folders.h"

namespace {

// Each test here runs the greeter binary on a pty in a temporary folder of its own, then judges it
// by its screen text, its exit code and the error log it leaves or doesn't leave.
TEST(GreeterDoor, GreetsTheCallerByNameAndEndsOnAKey) {
  TempFolder folder;
  PtyOptions options{folder.path(), {"/N:Jane_Doe"}, {}, false, GREETER_BINARY};
  PtySession door(options);
  // The prompt comes after the greeting, so once it shows, the text checked next is already on the
  // screen.
  ASSERT_TRUE(door.WaitFor("Press any key to return to the BBS. ")) << door.Screen();
  // The underscore in /N:Jane_Doe shows as a space, and without a drop file no time limit is
  // given.
  EXPECT_NE(door.Screen().find("\r\nHello, Jane Doe! Welcome to the Greeter.\r\n"
                               "No time limit applies to this visit.\r\n"),
            std::string::npos)
      << door.Screen();
  door.Type("x");
  EXPECT_EQ(door.Wait(), 0);
  // Compared only after Wait, when the door has ended; local modes left changed, such as echo
  // turned off, would fail here.
  EXPECT_EQ(door.ModesNow().c_lflag, door.ModesBefore().c_lflag);
  // A local run writes no error log.
  EXPECT_FALSE(folder.Exists("GREETER.ERR"));
}

TEST(GreeterDoor, ShowsTheMinutesTheDropFileLeaves) {
  TempFolder folder;
  // Door.Sys, short layout: name, port ("0": the caller is local), -, minutes.
  folder.Write("DOOR.SYS", "JANE DOE\r\n0\r\n\r\n30\r\n");
  PtyOptions options{folder.path(), {"/D"}, {}, false, GREETER_BINARY};
  PtySession door(options);
  ASSERT_TRUE(door.WaitFor("Press any key to return to the BBS. ")) << door.Screen();
  EXPECT_NE(door.Screen().find("Hello, JANE DOE! Welcome to the Greeter.\r\n"
                               "You have 28 minutes left.\r\n"),  // two kept back
            std::string::npos)
      << door.Screen();
  door.Type("x");
  EXPECT_EQ(door.Wait(), 0);
}

TEST(GreeterDoor, ReportsAStartUpErrorInItsOwnLog) {
  TempFolder folder;
  PtyOptions options{folder.path(), {"-N"}, {}, false, GREETER_BINARY};
  PtySession door(options);
  // No key is typed: the door ends by itself, and with code 0 even after an error, so only the
  // screen and the log tell of it.
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_NE(door.Screen().find("GREETER version 1.0."), std::string::npos) << door.Screen();
  EXPECT_NE(door.Screen().find("Error saved in GREETER.ERR."), std::string::npos);
  EXPECT_NE(folder.Read("GREETER.ERR").find("ERROR 2\r\n"), std::string::npos);
}

}  // namespace
