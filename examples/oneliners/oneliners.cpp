// One-liners: a wall of one-liners on the QUILLBOX door kit, shared by
// every node of the BBS. The caller sees a title screen (ONELINER.ANS, or
// ONELINER.ASC for a terminal without ANSI) and the last 15 lines callers
// left, in the colours their pipe codes give (|00 to |23), and may add
// lines of their own; each visit leaves one line in the door's log,
// ONELINER.LOG.
//
//   oneliners /N:Jane_Doe         a local test run
//   oneliners /S:/srv/bbs/node1   a call, with the DOOR.SYS the BBS wrote
//
// The wall, ONELINER.DAT in the door's folder, is one line a one-liner:
// the caller's name, a tab and the text as typed, pipe codes and all. Every
// node adds to it at once, each perhaps run by a Unix user of its own in
// one group: quillbox::UpdateFile adds a line under a lock and puts the
// whole new file in the old one's place, so no node's line is lost and a
// node that reads the wall sees it whole. A wall that cannot be read or
// saved costs the caller that line, never the visit.
#include <quillbox/door.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kWallFile = "ONELINER.DAT";
constexpr const char* kTitleScreen = "ONELINER";  // ONELINER.ANS and ONELINER.ASC
constexpr std::size_t kShown = 15;                // one-liners on the screen
constexpr std::size_t kKept = 2000;               // in the file: about 200 KB at the most
constexpr std::size_t kLongest = 60;              // characters a caller may type

struct OneLiner {
  std::string name;
  std::string text;
};

// The visit, for the log line the goodbye hook writes on every way out.
struct Visit {
  std::string name;
  int added = 0;
};
Visit TheVisit;

// Text with its control characters taken out: a tab would end the name's
// field and a line end the record, and an escape sequence stored in the
// wall must not reach another caller's screen.
std::string Cleaned(std::string_view text) {
  std::string clean;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) clean += c;
  }
  return clean;
}

// The last `count` one-liners in the wall's bytes, oldest first. A line
// without its tab or its name, as a hand edit may leave one, is passed over.
std::vector<OneLiner> LastOneLiners(const std::string& bytes, std::size_t count) {
  std::vector<OneLiner> found;  // newest first
  std::size_t end = bytes.size();  // of the line looked at, its LF left out
  if (end > 0 && bytes[end - 1] == '\n') --end;
  while (found.size() < count) {
    std::size_t newline = end == 0 ? std::string::npos : bytes.rfind('\n', end - 1);
    std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    std::string_view line(bytes.data() + start, end - start);
    std::size_t tab = line.find('\t');
    if (tab != std::string_view::npos && tab > 0) {
      found.push_back({Cleaned(line.substr(0, tab)), Cleaned(line.substr(tab + 1))});
    }
    if (newline == std::string::npos) break;
    end = newline;
  }
  return {found.rbegin(), found.rend()};
}

// Adds a one-liner at the wall's end, and lets the oldest go once more
// than kKept are there.
void AddTo(std::string& bytes, const std::string& name, const std::string& text) {
  if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';  // a last line left open ends here
  bytes += Cleaned(name) + '\t' + Cleaned(text) + '\n';
  std::size_t lines = 0;
  for (char c : bytes) lines += c == '\n';
  std::size_t cut = 0;
  for (; lines > kKept; --lines) cut = bytes.find('\n', cut) + 1;
  bytes.erase(0, cut);
}

// The name as text for WriteCodes: its bars doubled, so that a name holding
// "|12" is shown as it is.
std::string Bars(const std::string& name) {
  std::string shown;
  for (char c : name) {
    shown += c;
    if (c == '|') shown += '|';
  }
  return shown;
}

void ShowWall(const std::vector<OneLiner>& wall) {
  if (!quillbox::ShowFile(kTitleScreen)) {
    quillbox::SetColor(quillbox::Color::White, quillbox::Color::Blue);
    quillbox::Write(" ONE-LINERS ");
    quillbox::ResetColor();
    quillbox::WriteLine();
  }
  quillbox::WriteLine();
  if (wall.empty()) quillbox::WriteLine("  The wall is empty: be the first to write on it.");
  for (const OneLiner& line : wall) {
    quillbox::WriteCodes("|16|11" + Bars(line.name) + "|08: |07");
    quillbox::WriteCodes(line.text);  // on its own, so that a bar at its end stays text
    quillbox::ResetColor();
    quillbox::WriteLine();
  }
  quillbox::WriteLine();
}

// The wall as it stands; empty when it cannot be read.
std::vector<OneLiner> LoadWall() {
  std::vector<OneLiner> wall;
  quillbox::UpdateFile(kWallFile, [&wall](std::string& bytes) {
    wall = LastOneLiners(bytes, kShown);
    return false;  // only a look: the file stays as it is
  });
  return wall;
}

// Adds the caller's line; the wall as saved into `wall`. False when the
// line could not be saved (`wall` is then left as it was).
bool AddOneLiner(std::vector<OneLiner>& wall, const std::string& text) {
  return quillbox::UpdateFile(kWallFile, [&](std::string& bytes) {
    AddTo(bytes, TheVisit.name, text);
    wall = LastOneLiners(bytes, kShown);
  });
}

const char* WhyItEnded(quillbox::EndReason reason) {
  switch (reason) {
    case quillbox::EndReason::Normal: return "";
    case quillbox::EndReason::Inactivity: return " (left idle)";
    case quillbox::EndReason::CarrierLost: return " (hung up)";
    case quillbox::EndReason::TimeUsedUp: return " (time used up)";
    case quillbox::EndReason::SysopDropped: return " (dropped by the sysop)";
    case quillbox::EndReason::SysopReturned: return " (sent back by the sysop)";
    case quillbox::EndReason::Signal: return " (ended by a signal)";
    case quillbox::EndReason::Fault: return " (ended by a fault)";
  }
  return "";
}

// Every way out logs the visit.
void Goodbye(quillbox::EndReason reason) {
  std::string added = std::to_string(TheVisit.added) + (TheVisit.added == 1 ? " one-liner" : " one-liners");
  quillbox::Log(TheVisit.name + " added " + added + WhyItEnded(reason));
}

}  // namespace

int main(int argc, char** argv) {
  quillbox::Start(argc, argv, {"ONELINER", "1.0", "ONELINER.DOC", "ONELINER.ERR"});
  TheVisit.name = quillbox::TheCaller().name;
  quillbox::OnGoodbye(Goodbye);
  quillbox::EnforceTimeLimit(true);

  std::vector<OneLiner> wall = LoadWall();
  bool saved = true;
  for (;;) {
    quillbox::ClearScreen();
    ShowWall(wall);
    if (!saved) quillbox::WriteLine("(Your one-liner could not be saved on the wall.)");
    quillbox::WriteLineCodes("|14Your one-liner (||00 to ||23 for colours), or Enter alone to leave:");
    quillbox::ResetColor();
    quillbox::Write("> ");
    std::string text = quillbox::ReadLine({kLongest});
    if (text.empty()) break;
    saved = AddOneLiner(wall, text);
    if (saved) {
      ++TheVisit.added;
    } else {
      wall = LoadWall();
    }
  }
  quillbox::WriteLine("Thanks for stopping by, " + TheVisit.name + ".");
  quillbox::End();
}
