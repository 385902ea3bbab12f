// The guess door on four nodes at once, in one folder, as two Unix users of
// one group when root can make them (one user otherwise): hundreds of games
// each, every game won counted in the shared table and the fewest guesses
// of them all kept, while a reader that takes no lock reads the table over
// and over and never finds it torn.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/e2e/shared_host.h"
#include "tests/e2e/shared_nodes.h"

namespace {

const std::string kPrompt = "Your guess (1-100, Enter alone gives up): ";
const std::string kAgain = "Play again? [Y/n] ";
const std::string kNever = "\x01\x02\x03 never sent";

constexpr int kNodes = 4;
constexpr int kGames = 300;

// The whole of `text` from `from`, once one of the two stands there; which
// one came first (1 or 2), 0 when neither came within 5 seconds.
int WaitForEither(PtySession& door, std::size_t from, const std::string& one, const std::string& two) {
  for (long end = NowMs() + 5000; NowMs() < end; door.WaitFor(kNever, 1)) {
    std::size_t a = door.Screen().find(one, from);
    std::size_t b = door.Screen().find(two, from);
    if (a != std::string::npos || b != std::string::npos) return a <= b ? 1 : 2;
  }
  return 0;
}

// Plays `games` games by halving the range, then says no to another; each
// game's guesses go to `scores`. "" when all went as the door goes, or
// what went wrong.
std::string PlayGames(PtySession& door, int games, std::vector<int>& scores) {
  if (!door.WaitFor(kPrompt)) return "no first prompt";
  for (int game = 1; game <= games; ++game) {
    int low = 1, high = 100;
    for (int guesses = 1;; ++guesses) {
      if (guesses > 8) return "game " + std::to_string(game) + " went past 7 guesses";
      int guess = (low + high) / 2;
      std::size_t from = door.Screen().size();
      door.Type(std::to_string(guess) + "\r");
      int came = WaitForEither(door, from, kAgain, kPrompt);
      if (came == 0) return "game " + std::to_string(game) + ": no answer to " + std::to_string(guess);
      std::string answer = door.Screen().substr(from);
      if (came == 1) {
        if (answer.find("Right! You took " + std::to_string(guesses)) == std::string::npos) return "not right";
        if (answer.find("could not be saved") != std::string::npos) return "a save failed";
        scores.push_back(guesses);
        break;
      }
      if (answer.find("Too high.") != std::string::npos) high = guess - 1;
      if (answer.find("Too low.") != std::string::npos) low = guess + 1;
    }
    std::size_t from = door.Screen().size();
    door.Type(game < games ? "y" : "n");
    if (game < games && !door.WaitFor(kPrompt, 5000, from)) return "no prompt after game " + std::to_string(game);
  }
  return "";
}

// The table as a reader without the lock finds it: whole when each line is
// a score ("12 Node 3") or the games line, and the games line ends it.
bool TableWhole(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  std::istringstream lines(text);
  std::string line;
  bool games = false;
  while (std::getline(lines, line)) {
    if (games) return false;  // something after the last line
    if (line.rfind("games ", 0) == 0) {
      games = true;
    } else if (line.find(" Node ") == std::string::npos) {
      return false;
    }
  }
  return games;
}

TEST(GuessNodes, FourNodesPlayingAtOnceKeepEveryGameAndNeverTearTheTable) {
  bool asUsers = geteuid() == 0 && NodesCanRun();
  SharedFolder folder(asUsers, GUESS_BINARY);
  std::string table = folder.At("GUESS.TOP");

  std::vector<std::unique_ptr<PtySession>> doors = StartNodes(folder, kNodes, asUsers);
  SharedFileWatch watch(table, TableWhole);

  long started = NowMs();
  std::vector<std::vector<int>> scores(kNodes);
  std::vector<std::string> failures(kNodes);
  std::vector<std::thread> players;
  for (int i = 0; i < kNodes; ++i) {
    players.emplace_back([&, i] { failures[i] = PlayGames(*doors[i], kGames, scores[i]); });
  }
  for (std::thread& t : players) t.join();
  long took = NowMs() - started;
  watch.Stop();

  for (int i = 0; i < kNodes; ++i) {
    EXPECT_EQ(failures[i], "") << "node " << i + 1 << ": " << doors[i]->Screen().substr(
                                      doors[i]->Screen().size() > 600 ? doors[i]->Screen().size() - 600 : 0);
    EXPECT_EQ(doors[i]->Wait(), 0) << "node " << i + 1;
  }
  std::cout << kNodes << " nodes (" << (asUsers ? 2 : 1) << " users) x " << kGames << " games in " << took
            << " ms; " << watch.Reads()
            << " reads of the table without the lock\n";
  EXPECT_EQ(watch.Torn(), 0) << watch.TornExample();
  EXPECT_GT(watch.Reads(), 0);

  // Every game won is counted, and the table holds the fewest guesses of
  // all of them.
  std::string text = folder.Read("GUESS.TOP");
  EXPECT_NE(text.find("games " + std::to_string(kNodes * kGames) + "\n"), std::string::npos) << text;
  std::vector<int> all;
  for (const auto& s : scores) all.insert(all.end(), s.begin(), s.end());
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kNodes * kGames));
  std::sort(all.begin(), all.end());
  std::istringstream lines(text);
  std::string line;
  std::vector<int> kept;
  while (std::getline(lines, line)) {
    if (line.rfind("games ", 0) != 0) kept.push_back(std::stoi(line));
  }
  EXPECT_EQ(kept, std::vector<int>(all.begin(), all.begin() + 5)) << text;

  // Nothing of the saves is left but the table and its lock file; in the
  // nodes' folder both stay in the nodes' group, the lock file writable by
  // the group, so that either user's node can take it.
  EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"GUESS.TOP", "GUESS.TOP.LCK"}));
  if (asUsers) {
    struct stat top {}, lock {};
    ASSERT_EQ(stat(table.c_str(), &top), 0);
    ASSERT_EQ(stat(folder.At("GUESS.TOP.LCK").c_str(), &lock), 0);
    EXPECT_EQ(top.st_gid, NodeGroupId());
    EXPECT_NE(top.st_mode & S_IWGRP, 0u);
    EXPECT_EQ(lock.st_gid, NodeGroupId());
    EXPECT_NE(lock.st_mode & S_IWGRP, 0u);
  }
}

}  // namespace
