// The sysop's screen and keyboard as a real terminal emulator has them:
// the door runs in a tmux pane (Debian package tmux) with clipboard
// writes allowed (set-clipboard on), and the test reads the pane, its
// title and tmux's paste buffers. A thought file that would set the title,
// write the clipboard or shift the character set does none of it; the
// caller still gets every byte of it. The screen wraps as a PC's does.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/caller_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/folders.h"

namespace {

const std::string kQuestion = "Leave A Thought Or Comment For The Next Caller? [y/N]: ";

// A number tmux printed, or -1.
int Number(const std::string& text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return -1;
  return std::atoi(text.c_str());
}

std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A tmux server of the test's own, one pane of 80x25 running the door.
class TmuxPane {
 public:
  TmuxPane(const TempFolder& folder, bool utf8, const std::vector<std::string>& doorEnv,
           const std::vector<std::string>& args)
      : folder_(folder), socket_(folder.path() + "/tmux.sock"), utf8_(utf8) {
    folder.Write("tmux.conf", "set -g set-clipboard on\nset -g remain-on-exit on\n");
    // The shell keeps the door's exit status, which tmux does not always
    // know of a dead pane.
    std::vector<std::string> command = {"new-session", "-d", "-x", "80", "-y", "25", "-c", folder.path(),
                                        "env", "LANG=" + Lang()};
    for (const std::string& e : doorEnv) command.push_back(e);
    command.push_back("sh");
    command.push_back("-c");
    command.push_back("\"$0\" \"$@\"; echo $? >exit-status");
    command.push_back(QUILLBOX_BINARY);
    for (const std::string& a : args) command.push_back(a);
    Tmux(command, "-f " + Quoted(folder.path() + "/tmux.conf"));
  }
  ~TmuxPane() { Tmux({"kill-server"}); }

  // What a tmux command printed.
  std::string Tmux(const std::vector<std::string>& args, const std::string& options = "") const {
    std::string line = "env -u TMUX LANG=" + Lang() + " tmux " + (utf8_ ? "-u " : "") + "-S " +
                       Quoted(socket_) + " " + options;
    for (const std::string& a : args) line += " " + Quoted(a);
    std::string out;
    FILE* p = popen((line + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return out;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
    return out;
  }
  // The pane's text, with its colours as SGR sequences.
  std::string Capture() const { return Tmux({"capture-pane", "-p", "-e"}); }
  bool WaitFor(const std::string& text, int timeoutMs = 5000) const {
    for (long end = NowMs() + timeoutMs; NowMs() < end; usleep(20000)) {
      if (Capture().find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string Format(const std::string& format) const { return Tmux({"display", "-p", format}); }
  // The door: the one child of the pane's shell.
  pid_t DoorPid() const {
    std::string shell = std::to_string(Number(Format("#{pane_pid}")));
    std::string children;
    for (long end = NowMs() + 5000; children.empty() && NowMs() < end; usleep(10000)) {
      std::ifstream in("/proc/" + shell + "/task/" + shell + "/children");
      std::getline(in, children);
    }
    return Number(children);
  }
  // The door's exit status once it has ended, or -1.
  int WaitForExit(int timeoutMs = 5000) const {
    for (long end = NowMs() + timeoutMs; NowMs() < end; usleep(20000)) {
      int status = Number(folder_.Read("exit-status"));
      if (status >= 0) return status;
    }
    return -1;
  }
  // Keys typed at the pane once the door waits for them.
  void Keys(const std::vector<std::string>& keys, bool literal = false) const {
    WaitUntilDoorIdle(DoorPid());
    std::vector<std::string> args = {"send-keys"};
    if (literal) args.push_back("-l");
    for (const std::string& k : keys) args.push_back(k);
    Tmux(args);
  }

 private:
  std::string Lang() const { return utf8_ ? "C.UTF-8" : "C"; }
  const TempFolder& folder_;
  std::string socket_;
  bool utf8_;
};

// SO, ENQ, 9Bh (CSI on an 8-bit terminal), 9Dh (OSC), an OSC 52 clipboard
// write, an OSC 0 title, red text, and an OSC 2 title never ended (which
// must not hide what the door shows after it).
const std::string kThought =
    "A Word Of Wisdom From Mallory\r\n \r\n"
    "SO[\x0e] ENQ[\x05] CSI[\x9b] OSC[\x9d]\r\n"
    "clip\x1b]52;c;cHduZWQ=\x07 title\x1b]0;pwned\x07 end\r\n"
    "\x1b[31mred\x1b[0m plain\r\n"
    "dangling\x1b]2;never ended\r\n";

class TmuxConsole : public ::testing::TestWithParam<bool> {};

TEST_P(TmuxConsole, AHostileThoughtWorksNothingButColour) {
  const bool utf8 = GetParam();
  TempFolder folder;
  folder.Write("QUILLBOX.THT", kThought);
  CallerLine line(CallerLine::Pty);
  TmuxPane pane(folder, utf8, {line.DoorEnv()}, {"/C:1"});
  ASSERT_TRUE(pane.WaitFor("Leave A Thought")) << pane.Capture();
  ASSERT_TRUE(line.WaitFor(kQuestion)) << line.Received();

  std::string screen = pane.Capture();
  EXPECT_NE(screen.find(utf8 ? "SO[\u266b] ENQ[\u2663] CSI[\u00a2] OSC[\u00a5]" : "SO[?] ENQ[?] CSI[?] OSC[?]"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("clip title end"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\x1b[31mred"), std::string::npos) << screen;
  EXPECT_NE(screen.find("dangling\n"), std::string::npos) << screen;
  EXPECT_EQ(pane.Format("#{pane_title}"), pane.Format("#{host}"));
  EXPECT_EQ(pane.Tmux({"list-buffers"}), "");
  // The caller's copy is the file, byte for byte.
  EXPECT_NE(line.Received().find(kThought), std::string::npos) << line.Received();

  line.Send("n");
  EXPECT_TRUE(line.WaitFor("No!\r\n \r\n\r\n")) << line.Received();  // the door's way out waits for it
  EXPECT_EQ(pane.WaitForExit(), 0) << pane.Capture();
}

INSTANTIATE_TEST_SUITE_P(Locales, TmuxConsole, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Utf8" : "C"; });

// A stored line of exactly 80 characters: the PC's cursor wraps at once
// after column 80, so the line end after it leaves an empty row, in either
// locale; a line of 79 leaves none.
TEST_P(TmuxConsole, ALineOfEightyLeavesAnEmptyRow) {
  const bool utf8 = GetParam();
  TempFolder folder;
  std::string eighty;
  for (int i = 0; i < 8; ++i) eighty += "0123456789";
  folder.Write("QUILLBOX.THT", "A Word Of Wisdom From Ada\r\n" + eighty + "\r\nafter\r\n" + eighty.substr(1) +
                                   "\r\nlast\r\n");
  TmuxPane pane(folder, utf8, {}, {});
  ASSERT_TRUE(pane.WaitFor("Leave A Thought")) << pane.Capture();
  std::string screen = pane.Capture();
  EXPECT_NE(screen.find("\n" + eighty + "\n\nafter\n" + eighty.substr(1) + "\nlast\n"), std::string::npos)
      << screen;
  pane.Keys({"n"});
  EXPECT_EQ(pane.WaitForExit(), 0) << pane.Capture();
}

// The sysop types in the editor: tmux's BSpace (DEL, as the pane's
// terminal sends it) erases, and e acute typed in UTF-8 is stored as the
// PC's 82h.
TEST(TmuxKeyboard, BackspaceErasesAndUtf8IsStoredAsCodePage437) {
  TempFolder folder;
  TmuxPane pane(folder, true, {}, {});
  ASSERT_TRUE(pane.WaitFor("Leave A Thought")) << pane.Capture();
  pane.Keys({"y"});
  ASSERT_TRUE(pane.WaitFor("A Blank Line To End!")) << pane.Capture();
  pane.Keys({"cafx"}, true);
  pane.Keys({"BSpace"});
  pane.Keys({"\u00e9"}, true);
  pane.Keys({"Enter"});
  pane.Keys({"Enter"});
  ASSERT_TRUE(pane.WaitFor("<L>ist:")) << pane.Capture();
  EXPECT_NE(pane.Capture().find("caf\u00e9"), std::string::npos) << pane.Capture();
  pane.Keys({"s"});
  EXPECT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), "A Word Of Wisdom From Sysop\r\n \r\ncaf\x82\r\n");
}

// A DOOR.SYS whose name line holds an OSC 52 clipboard write, an OSC 0
// title and a clear screen: the status line and the stored thought's
// first line get the name's printable rest, and no control byte.
TEST(TmuxConsoleName, ADropFileNameWorksNothing) {
  TempFolder folder;
  std::string doorSys;
  for (int n = 1; n <= 52; ++n) {
    std::string field = n == 1 ? "COM1:" : n == 19 ? "45" : n == 21 ? "24" : "x";
    if (n == 10) field = "\x1b]52;c;cHduZWQ=\x07JOHN\x1b]0;pwned\x07 DOE\x1b[2J";
    doorSys += field + "\r\n";
  }
  folder.Write("DOOR.SYS", doorSys);
  const std::string name = "]52;c;cHduZWQ=JOHN]0;pwned DOE[2J";
  CallerLine line(CallerLine::Pty);
  TmuxPane pane(folder, true, {line.DoorEnv()}, {"/S:" + folder.path()});
  ASSERT_TRUE(line.WaitFor(kQuestion)) << line.Received();
  WaitUntilDoorIdle(pane.DoorPid());
  line.Send("y");
  ASSERT_TRUE(pane.WaitFor("Current Player : " + name)) << pane.Capture();
  std::string screen = pane.Capture();
  EXPECT_EQ(screen.substr(screen.rfind('\n', screen.size() - 2) + 1), "Current Player : " + name + "\n");
  EXPECT_EQ(pane.Format("#{pane_title}"), pane.Format("#{host}"));
  EXPECT_EQ(pane.Tmux({"list-buffers"}), "");
  ASSERT_TRUE(line.WaitFor("A Blank Line To End!")) << line.Received();
  WaitUntilDoorIdle(pane.DoorPid());
  line.Send("hello\r\r");
  ASSERT_TRUE(line.WaitFor("<L>ist: ")) << line.Received();
  WaitUntilDoorIdle(pane.DoorPid());
  line.Send("s");
  EXPECT_TRUE(line.WaitFor("Saving....\r\n")) << line.Received();  // the door's way out waits for it
  EXPECT_EQ(pane.WaitForExit(), 0) << pane.Capture();
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), "A Word Of Wisdom From " + name + "\r\n \r\nhello\r\n");
}

}  // namespace
