// The guess-the-number example door, played by a caller on a pty line and
// on a telnet socket, as the BBS hands it over with a DOOR.SYS, and in a
// folder where someone else has left links and FIFOs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/caller_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/door_sys.h"
#include "tests/support/folders.h"

namespace {

const std::string kPrompt = "Your guess (1-100, Enter alone gives up): ";
const std::string kAgain = "Play again? [Y/n] ";

// A 52-line DOOR.SYS for JANE DOE on COM1 at node 3, 45 minutes offered,
// with the graphics flag given.
std::string DoorSys(const std::string& graphics) {
  return DoorSysLines({{1, "COM1:"}, {2, "38400"}, {4, "3"}, {10, "JANE DOE"}, {11, "Springfield"},
                       {15, "30"}, {19, "45"}, {20, graphics}, {21, "24"}});
}

// Text no door sends: waiting for it reads for the whole time given.
const std::string kNever = "\x01\x02\x03 never sent";

struct Player {
  std::function<void(const std::string&)> send;
  std::function<const std::string&()> received;
  std::function<void(int)> read;  // reads what comes for up to the milliseconds given
  pid_t door;
  std::string enter = "\r";      // what Enter sends (a telnet client: CR NUL)
};

Player OnLine(CallerLine& caller, pid_t door, const std::string& enter) {
  return {[&caller](const std::string& s) { caller.Send(s); }, [&caller]() -> const std::string& { return caller.Received(); },
          [&caller](int ms) { caller.WaitFor(kNever, ms); }, door, enter};
}

Player AtKeyboard(PtySession& session) {
  return {[&session](const std::string& s) { session.Type(s); },
          [&session]() -> const std::string& { return session.Screen(); },
          [&session](int ms) { session.WaitFor(kNever, ms); }, session.Pid()};
}

// One game by halving the range: the guesses it took, or 0 when the door
// stopped answering as the game goes.
int PlayByHalving(const Player& player) {
  int low = 1, high = 100;
  for (int guesses = 1; guesses <= 8; ++guesses) {
    WaitUntilDoorIdle(player.door);
    int guess = (low + high) / 2;
    std::size_t from = player.received().size();
    player.send(std::to_string(guess) + player.enter);
    for (long end = NowMs() + 5000;; player.read(20)) {
      std::string answer = player.received().substr(from);
      if (answer.find("Right! You took " + std::to_string(guesses)) != std::string::npos &&
          answer.find(kAgain) != std::string::npos) {
        return guesses;
      }
      if (answer.find(kPrompt) != std::string::npos) {
        if (answer.find("Too high.") != std::string::npos) high = guess - 1;
        if (answer.find("Too low.") != std::string::npos) low = guess + 1;
        break;
      }
      if (NowMs() > end) return 0;
    }
  }
  return 0;
}

class GuessDoor : public ::testing::TestWithParam<CallerLine::Kind> {
 protected:
  std::string Enter() const { return GetParam() == CallerLine::TelnetSocket ? std::string("\r\0", 2) : "\r"; }
};

TEST_P(GuessDoor, ACallerPlaysAndMakesTheHighScoreTable) {
  TempFolder folder;
  folder.Write("node/DOOR.SYS", DoorSys("GR"));
  CallerLine caller(GetParam());
  PtySession door({folder.path(), {"/S:" + folder.path() + "/node"}, {caller.DoorEnv()}, false, GUESS_BINARY});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor("Welcome, JANE DOE! I am thinking of a number from 1 to 100.\r\n")) << caller.Received();
  ASSERT_TRUE(caller.WaitFor("(nobody yet)"));
  ASSERT_TRUE(caller.WaitFor("You have 43 minutes left."));  // two kept back
  EXPECT_NE(caller.Received().find("\x1b[0;1;37;44m GUESS THE NUMBER \x1b[0m"), std::string::npos);

  int guesses = PlayByHalving(OnLine(caller, door.Pid(), Enter()));
  ASSERT_GT(guesses, 0) << caller.Received();
  ASSERT_TRUE(caller.WaitFor(kAgain)) << caller.Received();
  EXPECT_EQ(folder.Read("GUESS.TOP"), std::to_string(guesses) + " JANE DOE\ngames 1\n");
  EXPECT_NE(caller.Received().find(std::string(guesses < 10 ? "    " : "   ") + std::to_string(guesses) +
                                   "  JANE DOE\r\n"),
            std::string::npos);

  WaitUntilDoorIdle(door.Pid());
  caller.Send("n");
  ASSERT_TRUE(caller.WaitFor("Thanks for playing, JANE DOE.\r\n")) << caller.Received();
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_FALSE(folder.Exists("GUESS.TMP"));
  // The sysop watched it all, with a status line of the caller, the node and
  // the time left, kept out of the scrolling and given back at the end.
  const std::string& screen = door.Screen();
  EXPECT_NE(screen.find("Welcome, JANE DOE!"), std::string::npos);
  EXPECT_NE(screen.find("\x1b[1;24r"), std::string::npos);
  EXPECT_NE(screen.find("\x1b[25;1H\x1b[0;7m JANE DOE   Node 3   Time left 43 min"), std::string::npos) << screen;
  EXPECT_NE(screen.rfind("\x1b[r"), std::string::npos);
  EXPECT_GT(screen.rfind("\x1b[r"), screen.find("Thanks for playing"));
  EXPECT_EQ(caller.Received().find(" JANE DOE   Node 3"), std::string::npos);  // the sysop's alone
}

TEST_P(GuessDoor, ACallerWithoutAnsiGetsPlainText) {
  TempFolder folder;
  folder.Write("node/DOOR.SYS", DoorSys("NG"));
  CallerLine caller(GetParam());
  PtySession door({folder.path(), {"/S:" + folder.path() + "/node"}, {caller.DoorEnv()}, false, GUESS_BINARY});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor(kPrompt)) << caller.Received();
  WaitUntilDoorIdle(door.Pid());
  caller.Send(Enter());  // gives up
  ASSERT_TRUE(caller.WaitFor(kAgain));
  WaitUntilDoorIdle(door.Pid());
  caller.Send("n");
  ASSERT_TRUE(caller.WaitFor("Thanks for playing, JANE DOE.\r\n"));
  EXPECT_EQ(door.Wait(), 0);
  // A form feed cleared the caller's screen; no escape sequence came.
  EXPECT_NE(caller.Received().find("\f GUESS THE NUMBER \r\n"), std::string::npos) << caller.Received();
  EXPECT_EQ(caller.Received().find('\x1b'), std::string::npos) << caller.Received();
  EXPECT_FALSE(folder.Exists("GUESS.TOP"));
}

INSTANTIATE_TEST_SUITE_P(Lines, GuessDoor, ::testing::Values(CallerLine::Pty, CallerLine::TelnetSocket),
                         [](const auto& info) { return info.param == CallerLine::Pty ? "Pty" : "TelnetSocket"; });

TEST(GuessDoorLocal, AnAllowanceUsedUpEndsTheGameWithTheGoodbye) {
  TempFolder folder;
  // /Z:2 leaves no minutes at all: the first key wait ends the door.
  PtySession door({folder.path(), {"/N:Jane_Doe", "/Z:2"}, {}, false, GUESS_BINARY});
  ASSERT_TRUE(door.WaitFor("You have 0 minutes left.")) << door.Screen();
  ASSERT_TRUE(door.WaitFor("Your time is used up. Back to the BBS you go!\r\n")) << door.Screen();
  EXPECT_EQ(door.Wait(), 0);
}

TEST(GuessDoorLocal, ATableThatCannotBeSavedCostsTheTableNotTheGame) {
  TempFolder folder;
  folder.Write("GUESS.TOP/blocker", "");  // a folder in the table's place: no file takes its name
  PtySession door({folder.path(), {"/N:Jane_Doe"}, {}, false, GUESS_BINARY});
  ASSERT_TRUE(door.WaitFor(kPrompt)) << door.Screen();
  int guesses = PlayByHalving(AtKeyboard(door));
  ASSERT_GT(guesses, 0) << door.Screen();
  EXPECT_NE(door.Screen().find("(The high-score table could not be saved.)"), std::string::npos);
  WaitUntilDoorIdle(door.Pid());
  door.Type("n");
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_TRUE(folder.Exists("GUESS.TOP/blocker"));
  // The save's own file is gone; the lock file stays for the next save.
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"GUESS.TOP", "GUESS.TOP.LCK"}));
}

// What another user of a shared folder can leave where the table goes: a
// link to a file of the door's user outside the folder, as the table or as
// a name a save might once have used, or a FIFO as the table. A link is
// another user's only when root can give it one (lchown); the door's own
// links are followed, as the sysop's are.
TEST(GuessDoorLocal, APlantedLinkOrFifoIsNeitherFollowedNorWaitedFor) {
  struct {
    const char* name;
    const char* planted;
    bool fifo;
  } cases[] = {
      {"a link as the table", "GUESS.TOP", false},
      {"a link as GUESS.TMP", "GUESS.TMP", false},
      {"a FIFO as the table", "GUESS.TOP", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.fifo && geteuid() != 0) continue;  // no link of another user can be made
    TempFolder outside;
    outside.Write(".profile", "1 A SECRET\n");  // a score line, were it read as the table
    TempFolder folder;
    std::string planted = folder.path() + "/" + c.planted;
    if (c.fifo) {
      ASSERT_EQ(mkfifo(planted.c_str(), 0666), 0);
    } else {
      ASSERT_EQ(symlink((outside.path() + "/.profile").c_str(), planted.c_str()), 0);
      ASSERT_EQ(lchown(planted.c_str(), 65534, 65534), 0);  // nobody's
    }
    PtySession door({folder.path(), {"/N:Jane_Doe"}, {}, false, GUESS_BINARY});
    ASSERT_TRUE(door.WaitFor(kPrompt)) << door.Screen();
    EXPECT_NE(door.Screen().find("(nobody yet)"), std::string::npos) << door.Screen();
    int guesses = PlayByHalving(AtKeyboard(door));
    ASSERT_GT(guesses, 0) << door.Screen();
    WaitUntilDoorIdle(door.Pid());
    door.Type("n");
    EXPECT_EQ(door.Wait(), 0);
    EXPECT_EQ(door.Screen().find("A SECRET"), std::string::npos) << door.Screen();
    EXPECT_EQ(outside.Read(".profile"), "1 A SECRET\n");
    struct stat table {};
    ASSERT_EQ(lstat((folder.path() + "/GUESS.TOP").c_str(), &table), 0);
    if (c.fifo) {
      // Not a file: it is not read, and the table is not saved over it.
      EXPECT_TRUE(S_ISFIFO(table.st_mode));
      EXPECT_NE(door.Screen().find("(The high-score table could not be saved.)"), std::string::npos);
    } else {
      // The table is a file of its own in the link's place.
      EXPECT_TRUE(S_ISREG(table.st_mode));
      EXPECT_EQ(folder.Read("GUESS.TOP"), std::to_string(guesses) + " Jane Doe\ngames 1\n");
    }
    for (const std::string& name : folder.Files()) {
      EXPECT_TRUE(name == "GUESS.TOP" || name == "GUESS.TOP.LCK" || name == c.planted) << name;
    }
  }
}

}  // namespace
