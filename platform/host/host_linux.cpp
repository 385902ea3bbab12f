// The Linux backends of the host table: clock, local screen and keyboard,
// terminal modes, signals, and the idle wait on the keyboard and the
// caller's lines (line_*.cpp).
//
// The local console is the process's standard input and output, unless a
// caller's line is `stdio` (DOOR_COMn=stdio, or telnet:stdio): those then
// belong to the caller, and the console is the terminal DOOR_CONSOLE names
// (a sysop's spare terminal, to watch the visit and use the F-keys), or
// none at all: its output is discarded and its keyboard has no keys (ended
// from the start, so a door running local-only reports it rather than wait
// for ever). A console that cannot be opened ends the program at once with
// a one-line report on standard error.
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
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
bool screenWantsUtf8 = false;
bool screenDiscards = false;  // the local screen is /dev/null: nothing to show
bool keyboardSpeaksUtf8 = false;
bool keyboardEnded = false;

std::uint64_t LinuxMonotonicNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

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
    if (HostSignalsSeen.terminate != 0 || exitGraceOver != 0) return false;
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
  keyboardEnded = true;  // end of input, or the terminal hung up (EIO)
  return HostReadEnded;
}

// The PC's console (ANSI.SYS) homes the cursor when it clears the screen;
// an xterm-like terminal does not. The home is added after every clear so
// that the sysop sees what the door drew, where the door's cursor model
// says it is.
bool WriteHomed(const char* bytes, std::size_t count) {
  std::string_view rest(bytes, count);
  constexpr std::string_view kClear = "\x1b[2J";
  for (std::size_t at; (at = rest.find(kClear)) != std::string_view::npos;) {
    if (!WriteAll(screenFd, rest.data(), at + kClear.size()) || !WriteAll(screenFd, "\x1b[H", 3)) return false;
    rest.remove_prefix(at + kClear.size());
  }
  return WriteAll(screenFd, rest.data(), rest.size());
}

// The terminal is shown what the PC's screen would show
// (core/console_render.h): code page 437 as UTF-8 on a UTF-8 terminal, and
// no control or sequence the PC's console would not act on.
ConsoleRender render;
bool renderReady = false;
bool renderHasHostTable = false;  // 80h-FFh as iconv gives them

// Code page 437 as the host's iconv has it, built once.
const Cp437Table& Cp437ForHost() {
  static Cp437Table cp437;
  static bool built = false;
  if (!built) {
    Cp437FromIconv(cp437);
    built = true;
  }
  return cp437;
}

bool LinuxConsoleWrite(const char* bytes, std::size_t count) {
  // A screen that is /dev/null shows nothing: the bytes need no rendering.
  if (screenFd == kNoConsole || screenDiscards) return true;
  if (!renderReady) {
    // The code page's own copy until a byte 80h-FFh first comes: building
    // the host's table (iconv's) costs the start-up a millisecond.
    static Cp437Table builtIn;
    Cp437InitBuiltIn(builtIn);
    ConsoleRenderInit(render, screenWantsUtf8, builtIn);
    renderReady = true;
  }
  if (screenWantsUtf8 && !renderHasHostTable) {
    for (std::size_t i = 0; i < count; ++i) {
      if (static_cast<std::uint8_t>(bytes[i]) >= 0x80) {
        ConsoleRenderSetUtf8Table(render, Cp437ForHost());
        renderHasHostTable = true;
        break;
      }
    }
  }
  // The PC hands over its screen queue (16 KiB) at a time: one write each.
  static char out[3 * 16384 + kConsoleRenderRoom];
  while (count > 0) {
    std::size_t taken = 0;
    std::size_t n = ConsoleRenderBytes(render, reinterpret_cast<const std::uint8_t*>(bytes), count, out,
                                       sizeof out, taken);
    if (!WriteHomed(out, n)) return false;
    bytes += taken;
    count -= taken;
  }
  return true;
}

bool LinuxConsoleScrollRows(std::uint8_t bottom) {
  if (screenFd == kNoConsole || screenDiscards) return true;
  if (bottom >= 24) return WriteAll(screenFd, "\x1b[r", 3);  // DECSTBM: the whole screen
  char sequence[12];
  int n = snprintf(sequence, sizeof sequence, "\x1b[1;%ur", static_cast<unsigned>(bottom) + 1u);
  return n > 0 && WriteAll(screenFd, sequence, static_cast<std::size_t>(n));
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

bool LinuxConsoleIsTerminal() { return keyboardIsTerminal; }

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
  if (!keyboardEnded) fds[count++] = pollfd{keyboardFd, POLLIN, 0};
  int first = count;
  count += LinuxLinePollFds(fds + first, comOf + first, kMost - first, lines);
  // EINTR (a signal) simply ends the wait; the next step looks at it.
  int ready = poll(fds, static_cast<nfds_t>(count), timeoutMs);
  writable = 0;
  if (ready < 0) return;
  // The poll has just looked: a keyboard it found quiet is not looked at
  // again at once.
  if (first == 1 && fds[0].revents == 0) keyboardQuietLooks = kQuietLooks;
  writable = LinuxLineAfterPoll(fds + first, comOf + first, count - first);
}

std::uint8_t LinuxWritableLines() { return writable; }

// TCSANOW: what was written has been processed already, and a screen that
// takes nothing must not hold the way out.
void LinuxRestoreTerminals() {
  if (console.saved) tcsetattr(keyboardFd, TCSANOW, &console.original);
}

void OnExitGrace(int) { exitGraceOver = 1; }

// On the way out every wait of a write gets a grace: a quarter of a second
// after a termination signal, two seconds otherwise (a slow line or screen
// then still gets its last bytes). The timer's signal cuts a write that
// blocks in the kernel; it repeats, so every later one is cut too.
void LinuxBeginExit(bool onSignal) {
  if (exiting) return;
  exiting = true;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnExitGrace;
  sigaction(SIGALRM, &action, nullptr);
  itimerval grace = {};
  grace.it_value.tv_usec = onSignal ? 250000 : 0;
  grace.it_value.tv_sec = onSignal ? 0 : 2;
  grace.it_interval.tv_usec = 100000;
  setitimer(ITIMER_REAL, &grace, nullptr);
}

[[noreturn]] void LinuxExit(int code) { std::exit(code); }

void OnTerminate(int signal) { HostSignalsSeen.terminate = signal; }
void OnHangUp(int) { HostSignalsSeen.hangUp = 1; }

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
  action.sa_handler = OnHangUp;
  sigaction(SIGHUP, &action, nullptr);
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
    if (value.substr(0, 7) == "telnet:") value.remove_prefix(7);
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
  bool utf8 = codeset != nullptr && strcmp(codeset, "UTF-8") == 0;
  screenWantsUtf8 = utf8 && screenFd != kNoConsole && isatty(screenFd) == 1;
  struct stat screen;
  struct stat null;
  screenDiscards = screenFd != kNoConsole && fstat(screenFd, &screen) == 0 && S_ISCHR(screen.st_mode) &&
                   stat("/dev/null", &null) == 0 && screen.st_rdev == null.st_rdev;
  keyboardSpeaksUtf8 = utf8 && keyboardIsTerminal;
}

}  // namespace

void HostLinuxInstall(int argc, char** argv) {
  KeepStandardDescriptors();
  Host.monotonicNanos = LinuxMonotonicNanos;
  Host.localTime = LinuxLocalTime;
  Host.consoleWrite = LinuxConsoleWrite;
  Host.consoleRead = LinuxConsoleRead;
  Host.consoleIsTerminal = LinuxConsoleIsTerminal;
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
