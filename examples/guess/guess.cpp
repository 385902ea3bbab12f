// Guess: a number-guessing door on the QUILLBOX door kit. The caller,
// named by the drop file, guesses a number from 1 to 100; the fewest
// guesses go into a high-score file, GUESS.TOP, in the door's directory.
// The time left is shown each round and enforced, and the sysop sees the
// caller, the node and the time left on a status line of their own.
//
//   guess /N:Jane_Doe         a local test run
//   guess /S:/srv/bbs/node1   a call, with the DOOR.SYS the BBS wrote
//
// The high-score file is the door's own, a Linux file named as written;
// every operation on it is checked, and a file that cannot be read or saved
// costs the caller the table, never the game.
//
// Several nodes may share the door's folder, each run by a user of its own,
// and anyone who can write the folder can leave a symbolic link or a FIFO
// under the table's name. Followed, a link to a file of yours would show it
// to the caller, or have the caller's name written into it; a FIFO would
// hold the door before its first prompt. So the table is read only when it
// is a regular file, opened without following a link or waiting on a FIFO,
// and saved through a temporary file of a name no one can guess, made
// afresh, which then takes the table's name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <quillbox/door.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kScoreFile = "GUESS.TOP";
constexpr std::size_t kScoresKept = 5;
constexpr std::size_t kScoreFileMax = 4096;  // read at most: five scores take far less

struct Score {
  int guesses;
  std::string name;
};

// GUESS.TOP's text, at most kScoreFileMax bytes of it, or "" when it is not
// there, cannot be read, or is anything but a regular file. O_NOFOLLOW
// refuses a link; O_NONBLOCK lets a FIFO open at once, for fstat to turn it
// away with anything else that is not a regular file; reads then wait as
// usual.
std::string ReadScoreFile() {
  int fd = open(kScoreFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  struct stat info;
  int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flags >= 0 &&
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
    char buffer[kScoreFileMax];
    ssize_t got;
    while (text.size() < kScoreFileMax && (got = read(fd, buffer, kScoreFileMax - text.size())) != 0) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        text.clear();  // a read failed: the table is not to be trusted
        break;
      }
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }
  (void)close(fd);  // read only: nothing is lost if closing fails
  return text;
}

// GUESS.TOP: one line a score, the guesses, a blank and the name, fewest
// first. A missing or unreadable file is an empty table.
std::vector<Score> LoadScores() {
  std::vector<Score> scores;
  std::string text = ReadScoreFile();
  std::size_t start = 0;
  while (scores.size() < kScoresKept && start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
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
  return scores;
}

// A new file of a random name, GUESS-<16 hex digits>.TMP, made for this
// save alone: O_EXCL fails on any name that is already there, a link
// included, and then another name is drawn. -1 when none could be made.
int CreateTempFile(std::string& name) {
  for (int tries = 0; tries < 100; ++tries) {
    unsigned char random[8];
    if (getentropy(random, sizeof random) != 0) return -1;
    char text[32];
    std::snprintf(text, sizeof text, "GUESS-%02X%02X%02X%02X%02X%02X%02X%02X.TMP", random[0], random[1],
                  random[2], random[3], random[4], random[5], random[6], random[7]);
    int fd = open(text, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      name = text;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// All of text, or false.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// Written whole to a temporary file, which then takes the table's place
// (rename replaces whatever has the name, a link or a FIFO too, never what
// a link points at): a failure leaves the old table as it was.
bool SaveScores(const std::vector<Score>& scores) {
  std::string text;
  for (const Score& s : scores) text += std::to_string(s.guesses) + ' ' + s.name + '\n';
  std::string temp;
  int fd = CreateTempFile(temp);
  if (fd < 0) return false;
  bool written = WriteAll(fd, text) && fsync(fd) == 0;
  if (close(fd) != 0) written = false;
  if (!written || rename(temp.c_str(), kScoreFile) != 0) {
    (void)unlink(temp.c_str());  // the file this save made; nothing more to do if it stays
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
