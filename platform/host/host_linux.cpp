// The Linux backends of the host table: clock, random source, local screen
// and keyboard, terminal modes, signals, and the idle wait on the keyboard
// and the caller's lines (line_*.cpp).
//
// The local console is the process's standard input and output, unless a
// caller's line is `stdio` (DOOR_COMn=stdio, or telnet:stdio): those then
// belong to the caller, and the console is the terminal DOOR_CONSOLE names
// (a sysop's spare terminal, to watch the visit and use the F-keys), or
// none at all: its output is discarded and its keyboard has no keys (ended
// from the start, so a door running local-only reports it rather than wait
// for ever). A console that cannot be opened ends the program at once with
// a one-line report on standard error.
//
// A console that goes away (its terminal hangs up: EIO on a write, the
// hang-up read from its keyboard, or a SIGHUP for it) is reported to the PC
// (consoleGone), which drops it while a caller is served (consoleDrop).
// A SIGHUP is told apart by its sender (SA_SIGINFO): the kernel sends one
// when a terminal hangs up, to the session leader and, when the leader
// ends, to the foreground group (si_code SI_KERNEL); a shell whose own
// terminal hung up passes it on to its jobs with kill() (SI_USER, from the
// session leader), so a sent one whose controlling terminal shows the
// hang-up is the terminal's too; any other is another process's, as BBS
// software sends when its caller has gone.
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <syslog.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/console_render.h"
#include "core/cp437.h"
#include "platform/host/cp437_iconv.h"
#include "platform/host/host.h"
#include "platform/host/line_linux.h"
#include "platform/host/terminal_keys.h"
#include "platform/pc.h"

HostTable Host;
HostSignals HostSignalsSeen = {0, 0};

namespace {

constexpr int kNoConsole = -1;
constexpr int kErrorFd = 2;

int keyboardFd = 0;  // kNoConsole: no keys
int screenFd = 1;    // kNoConsole: output discarded

struct ConsoleModes {
  bool saved;
  termios original;
};
ConsoleModes console = {false, {}};
bool keyboardIsTerminal = false;
bool screenDiscards = false;  // the local screen is /dev/null: nothing to show
bool keyboardSpeaksUtf8 = false;
bool keyboardEnded = false;
bool screenIsTerminal = false;    // its EIO is a hang-up
bool keyboardOnScreen = false;    // keyboard and screen are one terminal
bool consoleControls = false;     // the keyboard is the controlling terminal
bool consoleHungUp = false;       // the console's terminal has gone away

std::uint64_t LinuxMonotonicNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

// getrandom waits only until the kernel's pool is first filled, at boot; a
// signal during that wait is no reason to give up.
bool LinuxUnpredictable(std::uint32_t& value) {
  ssize_t got;
  do {
    got = getrandom(&value, sizeof value, 0);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof value);
}

std::uint32_t LinuxProcessNumber() { return static_cast<std::uint32_t>(getpid()); }

void LinuxLocalTime(HostDateTime& now) {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm parts;
  localtime_r(&ts.tv_sec, &parts);
  now.year = parts.tm_year + 1900;
  now.month = parts.tm_mon + 1;
  now.day = parts.tm_mday;
  now.hour = parts.tm_hour;
  now.minute = parts.tm_min;
  now.second = parts.tm_sec;
  now.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
}

// Set once the process is on its way out; from then on an interval timer
// cuts every wait of a write short after the grace (see LinuxBeginExit).
volatile sig_atomic_t exitGraceOver = 0;
bool exiting = false;

// Writes every byte, waiting as long as a slow screen needs. The wait ends
// early, with false, when a termination signal comes (the door then ends
// as it asks) or, on the way out, when the grace for a screen that takes
// nothing is over.
bool WriteAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    // A signal cuts a write that blocks short, and it may have placed part
    // of the bytes: the flags are looked at before every write.
    if (HostSignalsSeen.terminate != 0 || exitGraceOver != 0) {
      errno = EINTR;
      return false;
    }
    ssize_t n = write(fd, bytes, count);
    if (n < 0) {
      if (errno != EINTR && errno != EAGAIN) return false;
      if (errno == EAGAIN) {
        pollfd p = {fd, POLLOUT, 0};
        (void)poll(&p, 1, 1000);
      }
      continue;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// A look at the keyboard costs a system call, and the PC looks at every
// service boundary: a program busy sending to its caller crosses millions
// of them a second. After a look finds nothing, the next kQuietLooks looks
// answer "nothing" at once; each idle wait's poll says afresh.
constexpr int kQuietLooks = 256;
int keyboardQuietLooks = 0;

int LinuxConsoleRead(std::uint8_t* bytes, std::size_t capacity) {
  if (keyboardEnded) return HostReadEnded;
  if (keyboardQuietLooks > 0) {
    --keyboardQuietLooks;
    return HostReadNone;
  }
  pollfd p = {keyboardFd, POLLIN, 0};
  int ready = poll(&p, 1, 0);
  if (ready <= 0) {
    keyboardQuietLooks = kQuietLooks;
    return HostReadNone;
  }
  if ((p.revents & POLLNVAL) != 0) {
    keyboardEnded = true;
    return HostReadEnded;
  }
  ssize_t n = read(keyboardFd, bytes, capacity);
  if (n > 0) return static_cast<int>(n);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return HostReadNone;
  // End of input, or the terminal hung up (a raw terminal reads 0 or EIO
  // only then): the screen on the same terminal is gone with it.
  keyboardEnded = true;
  if (keyboardOnScreen) consoleHungUp = true;
  return HostReadEnded;
}

// A write to the local screen; EIO from its terminal is the terminal gone.
bool WriteScreen(const char* bytes, std::size_t count) {
  if (WriteAll(screenFd, bytes, count)) return true;
  if (errno == EIO && screenIsTerminal) consoleHungUp = true;
  return false;
}

// The PC's console (ANSI.SYS) homes the cursor when it clears the screen;
// an xterm-like terminal does not. The home is added after every clear so
// that the sysop sees what the door drew, where the door's cursor model
// says it is.
bool WriteHomed(const char* bytes, std::size_t count) {
  std::string_view rest(bytes, count);
  constexpr std::string_view kClear = "\x1b[2J";
  for (std::size_t at; (at = rest.find(kClear)) != std::string_view::npos;) {
    if (!WriteScreen(rest.data(), at + kClear.size()) || !WriteScreen("\x1b[H", 3)) return false;
    rest.remove_prefix(at + kClear.size());
  }
  return WriteScreen(rest.data(), rest.size());
}

// The sysop's screen, from the door's bytes to the terminal's:
//
//   the PC's screen queue (code page 437, ANSI.SYS sequences)
//     -> the renderer (core/console_render.h): only what the PC's console
//        acts on; each glyph in the screen's character set; CR LF where
//        the PC's cursor has wrapped at once after column 80 and the
//        terminal's waits (before a control or a sequence, and when the
//        bytes handed over end there)
//     -> WriteHomed: a home after each clear, as ANSI.SYS does
//     -> the terminal
//
// The character set is the locale's (LC_CTYPE, nl_langinfo(CODESET)),
// chosen once at start-up: UTF-8 as it is; ASCII (the C locale, which BBS
// software that clears the environment leaves) with ASCII stand-ins for
// what it lacks; any other through iconv, with the stand-ins where that
// charset lacks a character. A screen that is not a terminal gets the PC's
// own bytes. The tables that need iconv are built at the first byte that
// needs them, not at start-up. The scrolling rows (LinuxConsoleScrollRows)
// go to the terminal beside this flow.
ConsoleRender render;
bool renderReady = false;
bool renderHasHostGlyphs = false;  // the glyphs iconv gives are in place
ConsoleCharset screenCharset = ConsoleCharsetPc;
char screenCodeset[64] = "";  // ConsoleCharsetOther: its iconv name

// Whether bytes hold a glyph that the built-in start does not show as the
// host's iconv would: 80h-FFh on a UTF-8 screen; on another charset also
// the pictures of the C0 bytes and 7Fh (BEL, BS, HT, LF, CR and ESC act).
bool NeedsHostGlyphs(const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto c = static_cast<std::uint8_t>(bytes[i]);
    if (c >= 0x80) return true;
    if (screenCharset == ConsoleCharsetOther && (c == 0x7F || (c > 0 && c < 0x20 && c != 0x07 && c != 0x08 &&
                                                               c != 0x09 && c != 0x0A && c != 0x0D && c != 0x1B))) {
      return true;
    }
  }
  return false;
}

void SetHostGlyphs() {
  renderHasHostGlyphs = true;
  if (screenCharset == ConsoleCharsetUtf8) {
    ConsoleRenderSetUtf8Table(render, Cp437ForHost());
    return;
  }
  // A charset iconv cannot convert to keeps the ASCII stand-ins.
  static ConsoleCharsetGlyphs glyphs;
  if (Cp437GlyphsInCharset(screenCodeset, Cp437ForHost(), glyphs)) ConsoleRenderSetCharset(render, glyphs);
}

bool LinuxConsoleWrite(const char* bytes, std::size_t count) {
  // A screen that is /dev/null shows nothing: the bytes need no rendering.
  if (screenFd == kNoConsole || screenDiscards) return true;
  if (!renderReady) {
    // The code page's own copy until a byte that needs iconv first comes:
    // building the host's table costs the start-up a millisecond.
    static Cp437Table builtIn;
    Cp437InitBuiltIn(builtIn);
    ConsoleRenderInit(render, screenCharset, builtIn);
    renderReady = true;
  }
  if (!renderHasHostGlyphs && (screenCharset == ConsoleCharsetUtf8 || screenCharset == ConsoleCharsetOther) &&
      NeedsHostGlyphs(bytes, count)) {
    SetHostGlyphs();
  }
  // The PC hands over its screen queue (16 KiB) at a time: one write each.
  static char out[4 * 16384 + kConsoleRenderRoom];
  while (count > 0) {
    std::size_t taken = 0;
    std::size_t n = ConsoleRenderBytes(render, reinterpret_cast<const std::uint8_t*>(bytes), count, out,
                                       sizeof out, taken);
    if (!WriteHomed(out, n)) return false;
    bytes += taken;
    count -= taken;
  }
  // The door waits now, or writes the rest later: the terminal's cursor
  // stands where the PC's does meanwhile.
  std::size_t n = ConsoleRenderSettle(render, out, sizeof out);
  return n == 0 || WriteAll(screenFd, out, n);
}

bool LinuxConsoleScrollRows(std::uint8_t bottom) {
  if (screenFd == kNoConsole || screenDiscards) return true;
  if (bottom >= 24) return WriteScreen("\x1b[r", 3);  // DECSTBM: the whole screen
  char sequence[12];
  int n = snprintf(sequence, sizeof sequence, "\x1b[1;%ur", static_cast<unsigned>(bottom) + 1u);
  return n > 0 && WriteScreen(sequence, static_cast<std::size_t>(n));
}

// A fatal report goes to the local screen; with none, or when the screen
// cannot be written (the fault may be that very write), to standard error,
// where a BBS keeps what its doors say. A sequence the door's output left
// open (an OSC never ended) must not swallow it.
bool LinuxFatalReport(const char* bytes, std::size_t count) {
  if (screenFd != kNoConsole && !screenDiscards) {
    if (renderReady) ConsoleRenderReset(render);
    if (LinuxConsoleWrite(bytes, count)) return true;
  }
  return WriteAll(kErrorFd, bytes, count);
}

// The system log is syslog(3), which the journal takes under systemd. The
// facility is LOG_DAEMON: the door is a service a BBS, inetd or systemd
// starts for a caller, with no user of its own at a terminal. Never
// LOG_CONS or LOG_PERROR: the console and standard error may be the
// caller's line.
void LinuxSystemLog(const char* ident, const char* line, std::size_t count, bool fault) {
  static bool opened = false;
  if (!opened) {
    openlog(ident, LOG_PID, LOG_DAEMON);
    opened = true;
  }
  // Code page 437 in UTF-8, as the journal and a syslog file show text.
  char text[3 * 255 + 1];
  if (count > 255) count = 255;
  std::size_t n = Cp437ToUtf8(Cp437ForHost(), reinterpret_cast<const std::uint8_t*>(line), count, text,
                              sizeof text - 1);
  text[n] = '\0';
  syslog(fault ? LOG_ERR : LOG_INFO, "%s", text);
}

// True when standard error is the journal's stream, as systemd says in
// JOURNAL_STREAM ("device:inode" of that stream): the system log's line
// already reaches the journal.
bool StandardErrorIsTheJournal() {
  const char* stream = std::getenv("JOURNAL_STREAM");
  struct stat st;
  if (stream == nullptr || fstat(kErrorFd, &st) != 0) return false;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  return std::sscanf(stream, "%llu:%llu", &device, &inode) == 2 && device == st.st_dev && inode == st.st_ino;
}

// Where the local screen is none (a stdio line without DOOR_CONSOLE, or a
// closed standard output) or /dev/null, a start-up error would reach no
// one: standard error gets it (the BBS's own log, a terminal), unless that
// is the caller's line, as a BBS's forkpty() and inetd make it, or the
// journal, which has it from the system log.
void LinuxReportAside(const char* bytes, std::size_t count) {
  if (screenFd != kNoConsole && !screenDiscards) return;
  if (LinuxIsACallersLine(kErrorFd) || StandardErrorIsTheJournal()) return;
  (void)WriteAll(kErrorFd, bytes, count);
}

bool LinuxConsoleIsTerminal() { return keyboardIsTerminal; }

bool LinuxConsoleGone() { return consoleHungUp; }

void LinuxConsoleDrop(bool screen) {
  keyboardEnded = true;
  if (screen) screenFd = kNoConsole;
  // A terminal that is still there (a SIGHUP can drop a console whose
  // terminal lives on) gets its modes back at once; one that hung up
  // refuses them, to no harm.
  if (console.saved) (void)tcsetattr(keyboardFd, TCSANOW, &console.original);
}

// The keyboard speaks as its terminal does: Backspace sends the tty's
// VERASE (and its terminfo kbs), text comes in the locale's encoding.
void LinuxConsoleKeyDecoderInit(KeyDecoder& decoder) {
  static KeyDecoderKeyboard keyboard;
  keyboard = KeyDecoderKeyboard{};
  if (console.saved && console.original.c_cc[VERASE] != _POSIX_VDISABLE) {
    keyboard.EraseBytes[keyboard.EraseCount++] = console.original.c_cc[VERASE];
  }
  keyboard.Utf8 = keyboardSpeaksUtf8;
  keyboard.Cp437 = Cp437ForHost();
  KeyDecoderInitForTerm(decoder, std::getenv("TERM"), &keyboard);
}

std::uint8_t writable = 0;  // the lines the last wait found writable

void LinuxWait(int timeoutMs, HostWaitLines lines) {
  constexpr int kMost = 9;  // the keyboard; each line's input, and stdio's output
  pollfd fds[kMost];
  int comOf[kMost];
  int count = 0;
  keyboardQuietLooks = 0;
  int lineDue = LinuxTerminalsDueMs();
  if (lineDue >= 0 && (timeoutMs < 0 || lineDue < timeoutMs)) timeoutMs = lineDue;
  // A keyboard whose key the BIOS buffer has no room for is not looked at:
  // the key waits in the terminal, and the wait does not end for it.
  if (!keyboardEnded && lines.keys) fds[count++] = pollfd{keyboardFd, POLLIN, 0};
  int first = count;
  count += LinuxLinePollFds(fds + first, comOf + first, kMost - first, lines);
  // A line that has hung up already: its write or read reports it now.
  std::uint8_t gone = LinuxLinesGone(lines);
  // EINTR (a signal) simply ends the wait; the next step looks at it. The
  // signals the step looks at are held back from the look at their flags
  // until the poll, so that one coming in between still ends the poll. On
  // the way out no step takes them in: the flags stay set, and every wait
  // sleeps.
  sigset_t held;
  sigset_t usual;
  sigemptyset(&held);
  sigaddset(&held, SIGHUP);
  sigaddset(&held, SIGTERM);
  sigaddset(&held, SIGINT);
  sigprocmask(SIG_BLOCK, &held, &usual);
  int ready = -1;
  if (exiting || (HostSignalsSeen.hangUp == 0 && HostSignalsSeen.terminate == 0)) {
    int waitMs = gone != 0 ? 0 : timeoutMs;
    timespec timeout = {waitMs / 1000, static_cast<long>(waitMs % 1000) * 1000000L};
    ready = ppoll(fds, static_cast<nfds_t>(count), waitMs < 0 ? nullptr : &timeout, &usual);
  }
  sigprocmask(SIG_SETMASK, &usual, nullptr);
  writable = gone;
  if (ready < 0) return;
  // The poll has just looked: a keyboard it found quiet is not looked at
  // again at once.
  if (first == 1 && fds[0].revents == 0) keyboardQuietLooks = kQuietLooks;
  writable = static_cast<std::uint8_t>(writable | LinuxLineAfterPoll(fds + first, comOf + first, count - first));
}

std::uint8_t LinuxWritableLines() { return writable; }

// TCSANOW: what was written has been processed already, and a screen that
// takes nothing must not hold the way out.
void LinuxRestoreTerminals() {
  if (console.saved) tcsetattr(keyboardFd, TCSANOW, &console.original);
}

void OnExitGrace(int) { exitGraceOver = 1; }

// On the way out every wait of a write gets the grace the PC gives. The
// timer's signal cuts a write that blocks in the kernel; it repeats, so
// every later one is cut too.
void LinuxBeginExit(std::uint32_t graceMs) {
  if (exiting) return;
  exiting = true;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnExitGrace;
  sigaction(SIGALRM, &action, nullptr);
  itimerval grace = {};
  grace.it_value.tv_sec = static_cast<time_t>(graceMs / 1000);
  grace.it_value.tv_usec = static_cast<suseconds_t>(graceMs % 1000 * 1000);
  grace.it_interval.tv_usec = 100000;
  setitimer(ITIMER_REAL, &grace, nullptr);
}

[[noreturn]] void LinuxExit(int code) { std::exit(code); }

void OnTerminate(int signal) { HostSignalsSeen.terminate = signal; }

// One of the SIGHUPs seen since the last look came from the kernel
// (SI_KERNEL: a terminal hung up); the others (SI_USER, SI_QUEUE,
// SI_TKILL) a process sent.
volatile sig_atomic_t hangUpFromKernel = 0;

void OnHangUp(int, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code > 0) hangUpFromKernel = 1;
  HostSignalsSeen.hangUp = 1;
}

// True when the console is the controlling terminal and shows the hang-up.
bool ConsoleShowsHangUp() {
  if (!consoleControls || keyboardFd == kNoConsole) return false;
  pollfd p = {keyboardFd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
}

// A terminal's hang-up is for the controlling terminal: a caller's line, or
// else the console. One a process sent while the terminals are there: the
// caller is gone.
bool LinuxTakeHangUpSignal() {
  bool fromKernel = hangUpFromKernel != 0;
  hangUpFromKernel = 0;
  bool terminal = fromKernel || LinuxLinesControllingShowsHangUp() || ConsoleShowsHangUp();
  if (terminal) {
    if (LinuxLinesTakeTerminalHangUp()) return true;
    consoleHungUp = true;
    return false;
  }
  return LinuxLinesHangUpAll();
}

// A crash still gives the sysop the terminal back as it was, and the BBS
// its line's descriptor (tty modes, and no O_NONBLOCK left on a socket or
// pty it still holds).
void OnCrash(int signal) {
  if (console.saved) tcsetattr(keyboardFd, TCSANOW, &console.original);
  LinuxLinesRestoreModes();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void SetUpSignals() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnTerminate;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  action.sa_sigaction = OnHangUp;
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGHUP, &action, nullptr);
  action.sa_flags = 0;
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
  action.sa_handler = OnCrash;
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGSEGV, &action, nullptr);
  sigaction(SIGBUS, &action, nullptr);
  sigaction(SIGABRT, &action, nullptr);
  sigaction(SIGFPE, &action, nullptr);
}

// A descriptor 0 to 2 the door was started without is given /dev/null, so
// that no line or file the door opens later lands on it: a line opened as
// descriptor 1 would get the local copy of everything as well, one opened
// as descriptor 0 would be read as the local keyboard. Which ones were
// closed is remembered: no screen, no keyboard.
bool standardClosed[3] = {false, false, false};

void KeepStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    standardClosed[fd] = true;
    int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      (void)dup2(null, fd);
      (void)close(null);
    }
  }
  LinuxStdinClosed = standardClosed[0];
  LinuxStdoutClosed = standardClosed[1];
}

// True when DOOR_COM1..DOOR_COM4 gives standard input and output to a
// caller.
bool StdioIsALine() {
  char variable[] = "DOOR_COM1";
  for (char n = '1'; n <= '4'; ++n) {
    variable[8] = n;
    const char* name = std::getenv(variable);
    if (name == nullptr) continue;
    std::string_view value(name);
    if (value.starts_with("telnet:")) value.remove_prefix(7);
    if (value == "stdio") return true;
  }
  return false;
}

// With a stdio line: the console is DOOR_CONSOLE's terminal, or none.
// False with `reason` set when it names one that cannot be opened.
bool ChooseConsole(Text79& path, Text79& reason) {
  if (!StdioIsALine()) {
    // Without standard output there is no local console at all: no screen,
    // and no keys, which nobody watching could be pressing (a local-only
    // door then reports that no key can come, on standard error). Without
    // standard input there are no keys.
    if (standardClosed[1]) screenFd = kNoConsole;
    if (standardClosed[0] || standardClosed[1]) {
      keyboardFd = kNoConsole;
      keyboardEnded = true;
    }
    return true;
  }
  keyboardFd = kNoConsole;
  screenFd = kNoConsole;
  keyboardEnded = true;
  const char* name = std::getenv("DOOR_CONSOLE");
  if (name == nullptr || name[0] == '\0') return true;
  path = name;
  int fd = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = strerror(errno);
    return false;
  }
  keyboardFd = fd;
  screenFd = fd;
  keyboardEnded = false;
  return true;
}

void SetUpConsole() {
  keyboardIsTerminal = keyboardFd != kNoConsole && isatty(keyboardFd) == 1;
  if (keyboardIsTerminal && tcgetattr(keyboardFd, &console.original) == 0) {
    console.saved = true;
    termios raw = console.original;
    // No echo, no line editing, no signal keys; CR stays CR; no output
    // translation, so the local screen sees exactly the door's bytes.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(keyboardFd, TCSADRAIN, &raw);
  }
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) codeset = "";
  bool utf8 = strcmp(codeset, "UTF-8") == 0;
  screenIsTerminal = screenFd != kNoConsole && isatty(screenFd) == 1;
  if (!screenIsTerminal) {
    screenCharset = ConsoleCharsetPc;
  } else if (utf8) {
    screenCharset = ConsoleCharsetUtf8;
  } else if (codeset[0] == '\0' || strcmp(codeset, "ANSI_X3.4-1968") == 0 || strcmp(codeset, "ASCII") == 0 ||
             strcmp(codeset, "US-ASCII") == 0 || strlen(codeset) >= sizeof screenCodeset) {
    screenCharset = ConsoleCharsetAscii;
  } else {
    screenCharset = ConsoleCharsetOther;
    memcpy(screenCodeset, codeset, strlen(codeset) + 1);
  }
  struct stat screen;
  struct stat null;
  bool screenKnown = screenFd != kNoConsole && fstat(screenFd, &screen) == 0;
  screenDiscards = screenKnown && S_ISCHR(screen.st_mode) && stat("/dev/null", &null) == 0 &&
                   screen.st_rdev == null.st_rdev;
  keyboardSpeaksUtf8 = utf8 && keyboardIsTerminal;
  struct stat keys;
  keyboardOnScreen = screenIsTerminal && keyboardIsTerminal && screenKnown && fstat(keyboardFd, &keys) == 0 &&
                     screen.st_rdev == keys.st_rdev;
  // Known now: a terminal that has hung up no longer says whose it was.
  consoleControls = keyboardIsTerminal && tcgetsid(keyboardFd) == getsid(0);
}

}  // namespace

void HostLinuxInstall(int argc, char** argv) {
  KeepStandardDescriptors();
  Host.monotonicNanos = LinuxMonotonicNanos;
  Host.localTime = LinuxLocalTime;
  Host.unpredictable = LinuxUnpredictable;
  Host.systemLog = LinuxSystemLog;
  Host.processNumber = LinuxProcessNumber;
  Host.consoleWrite = LinuxConsoleWrite;
  Host.consoleRead = LinuxConsoleRead;
  Host.consoleIsTerminal = LinuxConsoleIsTerminal;
  Host.consoleGone = LinuxConsoleGone;
  Host.consoleDrop = LinuxConsoleDrop;
  Host.takeHangUpSignal = LinuxTakeHangUpSignal;
  Host.consoleKeyDecoderInit = LinuxConsoleKeyDecoderInit;
  Host.wait = LinuxWait;
  Host.writableLines = LinuxWritableLines;
  Host.boundariesPerLook = 64;
  Host.beginExit = LinuxBeginExit;
  Host.consoleQueued = true;
  Host.consoleScrollRows = LinuxConsoleScrollRows;
  Host.exit = LinuxExit;
  Host.restoreTerminals = LinuxRestoreTerminals;
  Host.fatalReport = LinuxFatalReport;
  Host.reportAside = LinuxReportAside;
  LinuxFilesInstall(Host);
  LinuxLinesInstall(Host);
  HostSetArguments(argc, argv);
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  PcSetProgramPath(n > 0 ? std::string_view(path, static_cast<std::size_t>(n))
                         : std::string_view(argc > 0 ? argv[0] : ""));
  SetUpSignals();
  Text79 console;
  Text79 reason;
  bool opened = ChooseConsole(console, reason);
  setlocale(LC_CTYPE, "");
  if (!opened) {
    Text255 what("cannot open the local console (");
    what.Append(console.View());
    what.Append("): ");
    what.Append(reason.View());
    PcFatal(what.View());
  }
  SetUpConsole();
}

void PcStart(int argc, char** argv) { HostLinuxInstall(argc, argv); }
