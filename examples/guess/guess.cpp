// Guess: a number-guessing door on the QUILLBOX door kit. The caller,
// named by the drop file, guesses a number from 1 to 100; the fewest
// guesses go into a high-score file, GUESS.TOP, in the door's directory.
// The time left is shown each round and enforced, and the sysop sees the
// caller, the node and the time left on a status line of their own.
//
//   guess /N:Jane_Doe         a local test run
//   guess /S:/srv/bbs/node1   a call, with the DOOR.SYS the BBS wrote
//
// The high-score file is shared by every node of the BBS, each perhaps run
// by a Unix user of its own in one group: quillbox::UpdateFile reads and
// replaces it under a lock, so that two nodes saving at once both keep
// their scores, and a node that reads it sees a whole table. Someone else's
// link or FIFO under its name is neither followed nor waited for. A table
// that cannot be read or saved costs the caller the table, never the game.
#include <quillbox/door.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kScoreFile = "GUESS.TOP";
constexpr std::size_t kScoresKept = 5;

struct Score {
  int guesses;
  std::string name;
};

// GUESS.TOP: one line a score, the guesses, a blank and the name, fewest
// first; then "games N", the games won here so far.
struct Table {
  std::vector<Score> scores;
  long games = 0;
};

// A number of digits alone, at most 9 of them; -1 otherwise.
long NumberFrom(const std::string& text) {
  if (text.empty() || text.size() > 9) return -1;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

Table TableFrom(const std::string& text) {
  Table table;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    std::size_t blank = line.find(' ');
    if (blank == std::string::npos || blank == 0) continue;
    long number = NumberFrom(line.substr(0, blank));
    if (line.compare(0, blank, "games") == 0) {
      long games = NumberFrom(line.substr(blank + 1));
      if (games >= 0) table.games = games;
    } else if (number > 0 && number <= 1000 && table.scores.size() < kScoresKept) {
      table.scores.push_back({static_cast<int>(number), line.substr(blank + 1)});
    }
  }
  return table;
}

std::string TextOf(const Table& table) {
  std::string text;
  for (const Score& s : table.scores) text += std::to_string(s.guesses) + ' ' + s.name + '\n';
  return text + "games " + std::to_string(table.games) + '\n';
}

// The table as it stands; empty when it cannot be read.
Table LoadTable() {
  Table table;
  quillbox::UpdateFile(kScoreFile, [&table](std::string& bytes) {
    table = TableFrom(bytes);
    return false;  // only a look: the file stays as it is
  });
  return table;
}

// One more game won, and the score in its place when it makes the table.
// The table as saved into `table`; false when it could not be saved.
bool SaveGame(Table& table, int guesses, const std::string& name) {
  return quillbox::UpdateFile(kScoreFile, [&](std::string& bytes) {
    table = TableFrom(bytes);
    ++table.games;
    std::size_t at = 0;
    while (at < table.scores.size() && table.scores[at].guesses <= guesses) ++at;
    if (at < kScoresKept) {
      table.scores.insert(table.scores.begin() + static_cast<long>(at), Score{guesses, name});
      if (table.scores.size() > kScoresKept) table.scores.pop_back();
    }
    bytes = TextOf(table);
  });
}

void ShowScores(const Table& table) {
  quillbox::SetColor(quillbox::Color::Yellow);
  quillbox::WriteLine("Fewest guesses:");
  quillbox::ResetColor();
  if (table.scores.empty()) quillbox::WriteLine("  (nobody yet)");
  for (const Score& s : table.scores) {
    std::string guesses = std::to_string(s.guesses);
    if (guesses.size() < 3) guesses.insert(0, 3 - guesses.size(), ' ');
    quillbox::WriteLine("  " + guesses + "  " + s.name);
  }
  if (table.games > 0) {
    quillbox::WriteLine("  " + std::to_string(table.games) + (table.games == 1 ? " game" : " games") +
                        " won here so far.");
  }
}

void ShowTimeLeft() {
  int minutes = quillbox::MinutesLeft();
  if (minutes < 0) return;
  quillbox::SetColor(quillbox::Color::LightCyan);
  quillbox::WriteLine("You have " + std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes") + " left.");
  quillbox::ResetColor();
}

// A whole number from 1 to 100, or 0 for anything else.
int GuessFrom(const std::string& text) {
  if (text.empty() || text.size() > 3) return 0;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 100 ? value : 0;
}

// One game; the guesses it took, or 0 when the caller gave up.
int PlayOnce() {
  int secret = static_cast<int>(quillbox::Random(100)) + 1;
  for (int guesses = 1;; ++guesses) {
    ShowTimeLeft();
    quillbox::Write("Your guess (1-100, Enter alone gives up): ");
    std::string line = quillbox::ReadLine({3});
    if (line.empty()) return 0;
    int guess = GuessFrom(line);
    if (guess == 0) {
      quillbox::WriteLine("That is not a number from 1 to 100.");
      --guesses;
      continue;
    }
    if (guess == secret) return guesses;
    quillbox::SetColor(quillbox::Color::LightRed);
    quillbox::WriteLine(guess > secret ? "Too high." : "Too low.");
    quillbox::ResetColor();
  }
}

void Goodbye(quillbox::EndReason reason) {
  if (reason == quillbox::EndReason::TimeUsedUp) {
    quillbox::ResetColor();
    quillbox::WriteLine();
    quillbox::WriteLine("Your time is used up. Back to the BBS you go!");
  }
}

}  // namespace

int main(int argc, char** argv) {
  quillbox::Start(argc, argv, {"GUESS", "1.0", "GUESS.DOC", "GUESS.ERR"});
  quillbox::OnGoodbye(Goodbye);
  quillbox::EnforceTimeLimit(true);
  quillbox::KeepStatusLine(true);
  quillbox::SeedRandom(0);  // a new number each visit

  const quillbox::Caller& caller = quillbox::TheCaller();
  quillbox::ClearScreen();
  quillbox::SetColor(quillbox::Color::White, quillbox::Color::Blue);
  quillbox::Write(" GUESS THE NUMBER ");
  quillbox::ResetColor();
  quillbox::WriteLine();
  quillbox::WriteLine();
  quillbox::WriteLine("Welcome, " + caller.name + "! I am thinking of a number from 1 to 100.");
  ShowScores(LoadTable());

  for (;;) {
    quillbox::WriteLine();
    int guesses = PlayOnce();
    if (guesses > 0) {
      quillbox::SetColor(quillbox::Color::LightGreen);
      quillbox::WriteLine("Right! You took " + std::to_string(guesses) + (guesses == 1 ? " guess." : " guesses."));
      quillbox::ResetColor();
      Table table;
      if (!SaveGame(table, guesses, caller.name)) quillbox::WriteLine("(The high-score table could not be saved.)");
      ShowScores(table);
    }
    quillbox::Write("Play again? [Y/n] ");
    std::uint8_t key = quillbox::ReadByte();
    quillbox::WriteLine();
    if (key == 'n' || key == 'N') break;
  }
  quillbox::WriteLine("Thanks for playing, " + caller.name + ".");
  quillbox::End();
}
