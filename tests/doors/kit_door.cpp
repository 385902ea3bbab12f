// A door on the kit for the end-to-end tests: each run shows one of the
// kit's features, chosen by the extra switch /+ (for example
// "kit_door /+paging /S:node"), so that the tests see each one as a caller
// and a sysop do.
#include <quillbox/door.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/doors/reason_name.h"

namespace {

// The hook tells the caller, who may still be there, and leaves a file,
// which shows it ran when the caller is not.
void Goodbye(quillbox::EndReason reason) {
  quillbox::WriteLine(std::string("Goodbye: ") + ReasonName(reason));
  std::ofstream file("GOODBYE.TXT");
  file << ReasonName(reason) << '\n';
  file.close();
  if (!file) quillbox::WriteLine("GOODBYE.TXT could not be written");
}

void ShowCaller() {
  const quillbox::Caller& c = quillbox::TheCaller();
  quillbox::WriteLine("name=" + c.name + "|real=" + c.realName + "|alias=" + c.alias + "|location=" + c.location +
                      "|node=" + std::to_string(c.node) + "|level=" + std::to_string(c.securityLevel) +
                      "|baud=" + std::to_string(c.baud) + "|local=" + (c.local ? "1" : "0") +
                      "|ansi=" + (c.ansi ? "1" : "0") + "|page=" + std::to_string(c.pageLength));
}

void ShowScreenCalls() {
  quillbox::SetColor(quillbox::Color::Yellow, quillbox::Color::Blue);
  quillbox::Write("colour");
  quillbox::ResetColor();
  quillbox::MoveCursor(10, 5);
  quillbox::ClearScreen();
  // Longer than one library write takes.
  quillbox::WriteLine(std::string(600, 'x') + "end");
}

// Text written as UTF-8 in this source file, through Cp437FromUtf8: a
// frame, accented letters, and a sign code page 437 lacks. Then the
// caller's terminal as the line serves it.
void ShowText() {
  quillbox::WriteLine(quillbox::Cp437FromUtf8("\u2554\u2550\u2557 Caf\u00e9, na\u00efve, 5 \u20ac"));
  bool utf8 = quillbox::TheCaller().terminal == quillbox::Terminal::Utf8;
  quillbox::WriteLine(std::string("terminal=") + (utf8 ? "utf8" : "pc"));
}

// A page and more of numbered lines, then a question after them.
void ShowPaging() {
  quillbox::SetPaging(true);
  for (int n = 1; n <= 30; ++n) quillbox::WriteLine("line " + std::to_string(n));
  quillbox::Write("done? ");
  quillbox::ReadByte();
  quillbox::WriteLine("after the key");
}

void ShowRandom(const std::string& how) {
  std::string numbers;
  if (how == "seeded") quillbox::SeedRandom(42);
  if (how == "clock") quillbox::SeedRandom(0);
  int count = how == "many" ? 100000 : 5;
  for (int i = 0; i < count; ++i) {
    std::uint32_t n = quillbox::Random(1000);
    if (i < 5) numbers += std::to_string(n) + " ";
  }
  quillbox::WriteLine("random: " + numbers);
}

// The terminal's answers, then every key the caller types named ("key
// 4800") until a q.
void ShowProbe() {
  quillbox::TerminalInfo info = quillbox::ProbeTerminal(300);
  quillbox::WriteLine("ansi=" + std::to_string(info.ansi ? 1 : 0) + " columns=" + std::to_string(info.columns) +
                      " rows=" + std::to_string(info.rows));
  for (;;) {
    int key = quillbox::ReadKey();
    char text[16];
    std::snprintf(text, sizeof text, "key %04X", key);
    quillbox::WriteLine(text);
    if (key == 'q') break;
  }
}

// Texts that would move onto the sysop's status line: a stored line's
// cursor placement, a long cursor down, the door's own cursor move, a
// placement split between two texts.
void ShowStatusLine() {
  quillbox::KeepStatusLine(true);
  quillbox::WriteLine("\x1b[25;1HEVIL");
  quillbox::Write("\x1b[99B");
  quillbox::WriteLine("DOWN");
  quillbox::MoveCursor(1, 25);
  quillbox::WriteLine("MOVED");
  // A placement split between two texts.
  quillbox::Write("\x1b[25");
  quillbox::WriteLine(";1HSPLIT");
  // The sysop's side alone is kept off it too.
  quillbox::WriteSysop("\x1b[25;1HASIDE\r\n");
}

// What the command line and the drop file gave beside the caller.
void ShowFields() {
  std::string positions;
  for (char c : std::string(quillbox::kFreeSwitchLetters) + std::string(quillbox::kFreeSwitchMarks)) {
    int at = quillbox::ExtraSwitchPosition(c);
    if (at > 0) positions += std::string(1, c) + std::to_string(at);
  }
  quillbox::WriteLine("offered=" + std::to_string(quillbox::OfferedMinutes()) + "|left=" +
                      std::to_string(quillbox::MinutesLeft()) + "|fame=" + std::string(quillbox::HallOfFamePath()) +
                      "|limit=" + std::to_string(quillbox::HallOfFameLimit()) + "|switches=" + positions);
}

// A door that ends without End: from main, or through exit, with the
// status line's scroll region set on the sysop's screen.
int EndWithout(const std::string& how) {
  quillbox::OnGoodbye(Goodbye);
  quillbox::KeepStatusLine(true);
  quillbox::WriteLine("leaving by " + how);
  if (how == "exit") std::exit(0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The door's slips before Start, or in a second Start.
  std::string first = argc > 1 ? argv[1] : "";
  if (first == "/+early") quillbox::WriteLine("before Start");
  if (first == "/+earlyread") quillbox::ReadKey();
  if (first == "/+earlyupdate") quillbox::UpdateFile("EARLY.DAT", [](std::string& bytes) { bytes += "x"; });
  if (first == "/+earlylog") quillbox::Log("before Start");
  // Every switch character the kit leaves free is the door's.
  static const std::string free = std::string(quillbox::kFreeSwitchMarks) + std::string(quillbox::kFreeSwitchLetters);
  quillbox::Start(argc, argv, {"KITDOOR", "1.0", "KITDOOR.DOC", "KITDOOR.ERR", "FAME.DAT", free});
  if (first == "/+twice") {
    quillbox::OnGoodbye(Goodbye);
    quillbox::Start(argc, argv, {"KITDOOR", "1.0", "KITDOOR.DOC", "KITDOOR.ERR", "", "+"});
  }
  int at = quillbox::ExtraSwitchPosition('+');
  std::string show = at > 0 ? std::string(quillbox::Argument(at).substr(2)) : "";

  if (show == "caller") {
    ShowCaller();
  } else if (show == "screen") {
    ShowScreenCalls();
  } else if (show == "text") {
    ShowText();
  } else if (show == "paging") {
    ShowPaging();
  } else if (show.rfind("random", 0) == 0) {
    ShowRandom(show.substr(6));
  } else if (show == "fields") {
    ShowFields();
  } else if (show == "probe") {
    ShowProbe();
  } else if (show == "status") {
    ShowStatusLine();
  } else if (show == "return" || show == "exit") {
    return EndWithout(show);
  } else if (show == "lines") {
    // Line ends as a door may write them: LF alone, CR LF, a CR at the
    // end of one text and the LF at the start of the next.
    quillbox::Write("one\ntwo\r\nthree\r");
    quillbox::Write("\nfour\n\nfive\n");
  } else if (show == "goodbye") {
    quillbox::OnGoodbye(Goodbye);
    quillbox::WriteLine("waiting");
    for (;;) {
      if (quillbox::ReadByte() == 'q') break;
    }
  } else {
    quillbox::WriteLine("no such show: " + show);
    quillbox::End(1);
  }
  // Ready to go: the sysop or the caller may still press a key (F9 after
  // the random numbers).
  quillbox::WriteLine("press a key");
  quillbox::ReadByte();
  quillbox::End();
}
