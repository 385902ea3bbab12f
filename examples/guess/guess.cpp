// Guess: a number-guessing door on the QUILLBOX door kit. The caller,
// named by the drop file, guesses a number from 1 to 100; the fewest
// guesses go into a high-score file, GUESS.TOP, in the door's directory.
// The time left is shown each round and enforced, and the sysop sees the
// caller, the node and the time left on a status line of their own.
//
//   guess /N:Jane_Doe         a local test run
//   guess /S:/srv/bbs/node1   a call, with the DOOR.SYS the BBS wrote
//
// The high-score file is the door's own, a Linux file named as written, so
// the standard library reads and writes it; every operation is checked, and
// a file that cannot be read or saved costs the caller the table, never the
// game.
#include <quillbox/door.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kScoreFile = "GUESS.TOP";
constexpr const char* kScoreTemp = "GUESS.TMP";
constexpr std::size_t kScoresKept = 5;

struct Score {
  int guesses;
  std::string name;
};

// GUESS.TOP: one line a score, the guesses, a blank and the name, fewest
// first. A missing or unreadable file is an empty table.
std::vector<Score> LoadScores() {
  std::vector<Score> scores;
  std::ifstream in(kScoreFile);
  if (!in.is_open()) return scores;
  std::string line;
  while (scores.size() < kScoresKept && std::getline(in, line)) {
    std::size_t blank = line.find(' ');
    if (blank == std::string::npos || blank == 0) continue;
    int guesses = 0;
    for (std::size_t i = 0; i < blank; ++i) {
      if (line[i] < '0' || line[i] > '9' || guesses > 1000) {
        guesses = 0;
        break;
      }
      guesses = guesses * 10 + (line[i] - '0');
    }
    if (guesses > 0) scores.push_back({guesses, line.substr(blank + 1)});
  }
  if (in.bad()) scores.clear();  // a read failed: the table is not to be trusted
  return scores;
}

// Written whole to a temporary file, which then takes the table's place: a
// failure leaves the old table as it was.
bool SaveScores(const std::vector<Score>& scores) {
  {
    std::ofstream out(kScoreTemp, std::ios::trunc);
    for (const Score& s : scores) out << s.guesses << ' ' << s.name << '\n';
    out.close();
    if (!out) {
      (void)std::remove(kScoreTemp);  // what of it was written; there may be nothing to remove
      return false;
    }
  }
  if (std::rename(kScoreTemp, kScoreFile) != 0) {
    (void)std::remove(kScoreTemp);
    return false;
  }
  return true;
}

// The table with this game in its place; true when it made the table.
bool AddScore(std::vector<Score>& scores, int guesses, const std::string& name) {
  std::size_t at = 0;
  while (at < scores.size() && scores[at].guesses <= guesses) ++at;
  if (at >= kScoresKept) return false;
  scores.insert(scores.begin() + static_cast<long>(at), Score{guesses, name});
  if (scores.size() > kScoresKept) scores.pop_back();
  return true;
}

void ShowScores(const std::vector<Score>& scores) {
  quillbox::SetColor(quillbox::Color::Yellow);
  quillbox::WriteLine("Fewest guesses:");
  quillbox::ResetColor();
  if (scores.empty()) quillbox::WriteLine("  (nobody yet)");
  for (const Score& s : scores) {
    std::string guesses = std::to_string(s.guesses);
    quillbox::WriteLine("  " + std::string(3 - guesses.size(), ' ') + guesses + "  " + s.name);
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
  ShowScores(LoadScores());

  for (;;) {
    quillbox::WriteLine();
    int guesses = PlayOnce();
    if (guesses > 0) {
      quillbox::SetColor(quillbox::Color::LightGreen);
      quillbox::WriteLine("Right! You took " + std::to_string(guesses) + (guesses == 1 ? " guess." : " guesses."));
      quillbox::ResetColor();
      std::vector<Score> scores = LoadScores();
      if (AddScore(scores, guesses, caller.name)) {
        if (!SaveScores(scores)) quillbox::WriteLine("(The high-score table could not be saved.)");
      }
      ShowScores(scores);
    }
    quillbox::Write("Play again? [Y/n] ");
    std::uint8_t key = quillbox::ReadByte();
    quillbox::WriteLine();
    if (key == 'n' || key == 'N') break;
  }
  quillbox::WriteLine("Thanks for playing, " + caller.name + ".");
  quillbox::End();
}
