// The one-liner wall example door: four nodes writing on one wall at once,
// as two Unix users of one group when root can make them (one user
// otherwise), and a visit by a caller with ANSI and by one without, who
// must get no escape byte from the title screen, the pipe codes or a
// stored line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/caller_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/shared_host.h"
#include "tests/e2e/shared_nodes.h"
#include "tests/support/door_sys.h"
#include "tests/support/folders.h"

namespace {

const std::string kPrompt = "or Enter alone to leave:";
const std::string kTitleScreens[] = {"ONELINER.ANS", "ONELINER.ASC"};

std::string Shipped(const std::string& name) { return ReadFile(std::string(ONELINERS_SOURCE_DIR) + "/" + name); }

// ------------------------------------------------------------ many nodes

constexpr int kNodes = 4;
constexpr int kLines = 300;

const std::regex kWallLine(R"(Node ([1-4])\tline (\d+) of node ([1-4]))");

// The wall as a reader without the lock finds it: whole when it ends with
// its last line's end and every line is one a node wrote.
bool WallWhole(const std::string& text) {
  if (text.empty()) return true;
  if (text.back() != '\n') return false;
  std::istringstream lines(text);
  std::string line;
  std::smatch parts;
  while (std::getline(lines, line)) {
    if (!std::regex_match(line, parts, kWallLine) || parts[1] != parts[3]) return false;
  }
  return true;
}

// Writes `lines` one-liners, each once the door asks for it, then leaves.
// "" when all went as the door goes, or what went wrong.
std::string WriteLines(PtySession& door, int node, int lines) {
  if (!door.WaitFor(kPrompt)) return "no first prompt";
  for (int n = 1; n <= lines; ++n) {
    std::size_t from = door.Screen().size();
    door.Type("line " + std::to_string(n) + " of node " + std::to_string(node) + "\r");
    if (!door.WaitFor(kPrompt, 5000, from)) return "no prompt after line " + std::to_string(n);
    if (door.Screen().find("could not be saved", from) != std::string::npos) return "line " + std::to_string(n) + " not saved";
  }
  door.Type("\r");
  return "";
}

TEST(OneLiners, FourNodesWritingAtOnceLoseNoLineAndNeverTearTheWall) {
  bool asUsers = geteuid() == 0 && NodesCanRun();
  SharedFolder folder(asUsers, ONELINERS_BINARY);
  for (const std::string& screen : kTitleScreens) folder.Write(screen, Shipped(screen));
  std::string wall = folder.At("ONELINER.DAT");

  std::vector<std::unique_ptr<PtySession>> doors = StartNodes(folder, kNodes, asUsers);
  SharedFileWatch watch(wall, WallWhole);

  long started = NowMs();
  std::vector<std::string> failures(kNodes);
  std::vector<std::thread> writers;
  for (int i = 0; i < kNodes; ++i) {
    writers.emplace_back([&, i] { failures[i] = WriteLines(*doors[i], i + 1, kLines); });
  }
  for (std::thread& t : writers) t.join();
  long took = NowMs() - started;
  watch.Stop();

  for (int i = 0; i < kNodes; ++i) {
    const std::string& screen = doors[i]->Screen();
    EXPECT_EQ(failures[i], "") << "node " << i + 1 << ": " << screen.substr(screen.size() > 600 ? screen.size() - 600 : 0);
    EXPECT_EQ(doors[i]->Wait(), 0) << "node " << i + 1;
  }
  std::cout << kNodes << " nodes (" << (asUsers ? 2 : 1) << " users) x " << kLines << " one-liners in " << took
            << " ms; " << watch.Reads() << " reads of the wall without the lock\n";
  EXPECT_EQ(watch.Torn(), 0) << watch.TornExample();
  EXPECT_GT(watch.Reads(), 0);

  // Every node's lines are there, each once, in the order it wrote them.
  std::string text = folder.Read("ONELINER.DAT");
  EXPECT_TRUE(WallWhole(text));
  std::map<int, std::vector<int>> written;
  std::istringstream lines(text);
  std::string line;
  std::smatch parts;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, parts, kWallLine)) written[std::stoi(parts[1])].push_back(std::stoi(parts[2]));
  }
  std::vector<int> expected;
  for (int n = 1; n <= kLines; ++n) expected.push_back(n);
  for (int node = 1; node <= kNodes; ++node) EXPECT_EQ(written[node], expected) << "node " << node;

  // One log line a visit, each whole.
  std::string log = folder.Read("ONELINER.LOG");
  for (int node = 1; node <= kNodes; ++node) {
    EXPECT_TRUE(std::regex_search(log, std::regex(R"((^|\n)\d{4}-\d\d-\d\d \d\d:\d\d:\d\d ONELINER node 0: Node )" +
                                                  std::to_string(node) + R"( added 300 one-liners\r\n)")))
        << log;
  }
  EXPECT_EQ(Occurrences(log, "\r\n"), static_cast<std::size_t>(kNodes)) << log;

  // Nothing of the updates is left beside the wall but its lock file; in the
  // nodes' folder the wall, its lock and the log stay writable by the group,
  // so that either user's node can go on.
  EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"ONELINER.ANS", "ONELINER.ASC", "ONELINER.DAT",
                                                              "ONELINER.DAT.LCK", "ONELINER.LOG"}));
  if (asUsers) {
    for (const char* name : {"ONELINER.DAT", "ONELINER.DAT.LCK", "ONELINER.LOG"}) {
      struct stat st {};
      ASSERT_EQ(stat(folder.At(name).c_str(), &st), 0) << name;
      EXPECT_EQ(st.st_gid, NodeGroupId()) << name;
      EXPECT_NE(st.st_mode & S_IWGRP, 0u) << name;
    }
  }
}

// ------------------------------------------------------------ one caller

// A wall of 20 one-liners: the oldest ones plain, then pipe codes (a bar
// at the end of the text), then escape sequences someone wrote into the
// file by hand.
std::string SeededWall() {
  std::string wall;
  for (int n = 1; n <= 18; ++n) wall += "Ann\tline " + std::string(n < 10 ? "0" : "") + std::to_string(n) + "\n";
  return wall + "Bob\t|12Red |14and yellow|\nMallory\t\x1b[2Jwiped\x1b[25;1H out\n";
}

// A caller on a socket, with a DOOR.SYS that gives ANSI or not, at a
// wall the title screens and SeededWall's lines stand on.
struct Visit {
  TempFolder folder;
  CallerLine caller{CallerLine::Socket};
  PtySession door;
  explicit Visit(bool ansi) : door(Options(folder, ansi, caller)) { caller.DoorStarted(); }
  static DoorOptions Options(TempFolder& f, bool ansi, CallerLine& caller) {
    for (const std::string& screen : kTitleScreens) f.Write(screen, Shipped(screen));
    f.Write("ONELINER.DAT", SeededWall());
    f.Write("node/DOOR.SYS", DoorSysLines({{1, "COM1:"}, {2, "38400"}, {10, "JANE DOE"}, {19, "45"},
                                           {20, ansi ? "GR" : "NG"}, {21, "24"}}));
    return {f.path(), {"/S:" + f.path() + "/node"}, {caller.DoorEnv()}, false, ONELINERS_BINARY};
  }
  // The caller adds `text`, then leaves; the door's exit code (-2 when it
  // did not ask again, -3 when it kept the line). What the caller saw of
  // the wall after the line went on it: from `redrawn`.
  int AddAndLeave(const std::string& text) {
    std::size_t from = caller.Received().size();
    caller.Send(text + "\r");
    if (!caller.WaitFor(kPrompt, 5000, from)) return -2;
    redrawn = from;
    caller.Send("\r");
    if (!caller.WaitForHangUp()) return -3;  // all the caller was sent, to the last byte
    return door.Wait();
  }
  std::size_t redrawn = 0;
};

TEST(OneLiners, ACallerWithAnsiSeesTheArtTheColoursAndTheLastFifteen) {
  Visit visit(true);
  ASSERT_TRUE(visit.caller.WaitFor(kPrompt)) << visit.caller.Received();
  const std::string& seen = visit.caller.Received();
  std::string art = Shipped("ONELINER.ANS");
  art.erase(art.find('\x1a'));
  EXPECT_NE(seen.find(art), std::string::npos) << seen;
  EXPECT_EQ(seen.find("SAUCE"), std::string::npos);
  EXPECT_EQ(seen.find("COMNT"), std::string::npos);
  EXPECT_EQ(seen.find('\x1a'), std::string::npos);
  // The last fifteen, oldest first, in the colours their codes give.
  EXPECT_EQ(seen.find("line 05"), std::string::npos) << seen;
  ASSERT_NE(seen.find("line 06"), std::string::npos) << seen;
  EXPECT_LT(seen.find("line 06"), seen.find("line 18"));
  EXPECT_NE(seen.find("\x1b[0;1;31;40mRed \x1b[0;1;33;40mand yellow|"), std::string::npos) << seen;
  // A stored sequence is not passed on.
  EXPECT_NE(seen.find("[2Jwiped[25;1H out"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("\x1b[25;1H"), std::string::npos);

  EXPECT_EQ(visit.AddAndLeave("|10Hello there"), 0);
  EXPECT_NE(visit.caller.Received().find("\x1b[0;1;32;40mHello there", visit.redrawn), std::string::npos)
      << visit.caller.Received().substr(visit.redrawn);
  EXPECT_EQ(visit.folder.Read("ONELINER.DAT"), SeededWall() + "JANE DOE\t|10Hello there\n");
  EXPECT_TRUE(std::regex_match(visit.folder.Read("ONELINER.LOG"),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d ONELINER node 0: JANE DOE added 1 one-liner\r\n)")))
      << visit.folder.Read("ONELINER.LOG");
}

TEST(OneLiners, ACallerWithoutAnsiGetsNoEscapeByte) {
  Visit visit(false);
  ASSERT_TRUE(visit.caller.WaitFor(kPrompt)) << visit.caller.Received();
  EXPECT_NE(visit.caller.Received().find(Shipped("ONELINER.ASC")), std::string::npos) << visit.caller.Received();
  EXPECT_NE(visit.caller.Received().find("Bob: Red and yellow|\r\n"), std::string::npos) << visit.caller.Received();
  EXPECT_EQ(visit.AddAndLeave("|10Hello |17there"), 0);
  const std::string& seen = visit.caller.Received();
  EXPECT_NE(seen.find("JANE DOE: Hello there\r\n", visit.redrawn), std::string::npos) << seen.substr(visit.redrawn);
  EXPECT_NE(seen.find("Thanks for stopping by, JANE DOE."), std::string::npos) << seen;
  EXPECT_EQ(seen.find('\x1b'), std::string::npos) << seen;
  EXPECT_EQ(visit.folder.Read("ONELINER.DAT"), SeededWall() + "JANE DOE\t|10Hello |17there\n");
}

// A visit that ends another way is logged too, with the way it ended.
TEST(OneLiners, ACallerWhoHangsUpIsLogged) {
  Visit visit(true);
  ASSERT_TRUE(visit.caller.WaitFor(kPrompt)) << visit.caller.Received();
  std::size_t from = visit.caller.Received().size();
  visit.caller.Send("first\r");
  ASSERT_TRUE(visit.caller.WaitFor(kPrompt, 5000, from));
  visit.caller.HangUp();
  EXPECT_EQ(visit.door.Wait(), 0);
  std::string log = visit.folder.Read("ONELINER.LOG");
  EXPECT_NE(log.find(" ONELINER node 0: JANE DOE added 1 one-liner (hung up)\r\n"), std::string::npos) << log;
  EXPECT_EQ(Occurrences(log, "\r\n"), 1u) << log;
}

// The wall keeps its newest 2000 one-liners: the oldest goes as a new one
// comes, and a last line a hand edit left without its end stays, ended.
TEST(OneLiners, TheWallKeepsItsNewestTwoThousand) {
  TempFolder folder;
  std::string wall;
  for (int n = 1; n < 2000; ++n) wall += "Ann\tline " + std::to_string(n) + "\n";
  folder.Write("ONELINER.DAT", wall + "Zed\tno end");
  CallerLine caller(CallerLine::Socket);
  PtySession door({folder.path(), {"/C:1", "/N:Jane_Doe"}, {caller.DoorEnv()}, false, ONELINERS_BINARY});
  caller.DoorStarted();
  ASSERT_TRUE(caller.WaitFor(kPrompt)) << caller.Received();
  EXPECT_NE(caller.Received().find("no end"), std::string::npos) << caller.Received();
  std::size_t from = caller.Received().size();
  caller.Send("the newest\r");
  ASSERT_TRUE(caller.WaitFor(kPrompt, 5000, from));
  caller.Send("\r");
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_EQ(folder.Read("ONELINER.DAT"), wall.substr(wall.find('\n') + 1) + "Zed\tno end\nJane Doe\tthe newest\n");
}

}  // namespace
