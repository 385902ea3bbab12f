/*
 * Answers a command line that asks only for help or the version, with fixed text on standard
 * output and no door start-up. AnswerHelpOrVersion picks the text and WriteAll sends it, turning a
 * failed write into an exit code. A result of 0 or more ends main with that code, while -1 lets
 * the door start.
 */
#include "board/usage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/pc.h"

#ifndef QUILLBOX_VERSION
#error "the build sets QUILLBOX_VERSION to the version it carries (cmake/version.cmake)"
#endif

namespace {

// A view of a literal, which lasts for the whole run, so UsageText can hand it out without a copy.
constexpr std::string_view kUsage =
    "Usage: quillbox [/switch[:value] ...]   (at most 7; the BBS runs it per caller)\n"
    "       quillbox --help | -h | --version\n"
    "Drop file, read from DIR with /x:DIR (one of them):\n"
    "  /1 PCBOARD.SYS (fixed)   /2 JUMPER.DAT     /4 CHAIN.TXT     /5 CURRUSER.BBS\n"
    "  /6 SFDOORS.DAT           /7 AUNTIE.SYS     /D DOOR.SYS (short layout)\n"
    "  /F USERINFO.TXT          /H INFO.TXT       /M NUMBER.TXT    /W CALLINFO.BBS\n"
    "  /O[xx] LASTUSxx.DAT or LASTUSER.DAT        /P PCBOARD.SYS (record)\n"
    "  /R[n] DORINFOn.DEF or DOORINFO.DEF         /S DOOR.SYS (standard layout)\n"
    "  /9 none: the caller is Sysop, local unless /C or /I\n"
    "Caller and line:\n"
    "  /Cn COM port n (1-4)   /Ii:hhhh UART at port hhhh on IRQ i   /L local only\n"
    "  /Nname caller's name (_ for blanks)   /Znn at most nn minutes\n"
    "  /B send only on CTS   /K ignore the carrier   /Q no bells on the local screen\n"
    "  Kept for other doors: /A[n] /Jtext /Xnn /Ypath\n"
    "Environment:\n"
    "  DOOR_COM1..DOOR_COM4   COMn's device: a tty or pty path, fd:N or stdio, with\n"
    "                         telnet: in front for telnet; default /dev/ttyS0..3\n"
    "  DOOR_DRIVE_A..DOOR_DRIVE_Z   the folder behind a DOS drive letter in paths\n"
    "  DOOR_CONSOLE           with a stdio line, the sysop's terminal\n"
    "  DOOR_TERMINAL          the caller's terminal: pc (unset), utf8 or auto\n"
    "Exit codes: 0 normal end, time-out, carrier lost, sysop keys or start-up error\n"
    "  (reported in QUILLBOX.ERR); 1 thought file or bad-word list fault; 2 unwanted\n"
    "  word in the thought; 3 system fault; 128+n ended by signal n\n"
    "Manual: man quillbox, and FERNWICK.DOC in /usr/share/doc/quillbox\n";

// QUILLBOX_VERSION has to be a quoted string, since it is joined to the literals on either side at
// compile time.
constexpr std::string_view kVersion = "QUILLBOX " QUILLBOX_VERSION "\n";

// The whole text on standard output, or a one-line report on standard error
// and the system-fault exit code.
int WriteAll(std::string_view text) {
  // Cleared so that the report below cannot name an error left by an earlier call.
  errno = 0;
  // Standard output may be buffered, so a full disk can show up only at the flush; a short fwrite
  // already counts as failure and skips it.
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  if (written) return 0;
  std::fprintf(stderr, "quillbox: cannot write to standard output: %s\n",
               errno != 0 ? std::strerror(errno) : "nothing written");
  return PcFatalExitCode;
}

}  // namespace

std::string_view UsageText() { return kUsage; }

std::string_view VersionText() { return kVersion; }

int AnswerHelpOrVersion(int argc, char** argv) {
  // The request must be the only argument: "quillbox --help /L" makes argc 3, gives -1 and starts
  // the door.
  if (argc != 2) return -1;
  std::string_view argument = argv[1];
  if (argument == "--help" || argument == "-h") return WriteAll(kUsage);
  if (argument == "--version") return WriteAll(kVersion);
  return -1;
}
