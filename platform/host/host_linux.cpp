// The Linux backends of the host table: clock, local screen and keyboard on
// the process's standard input and output, terminal modes, signals, and the
// idle wait on the keyboard and the caller's lines (line_*.cpp).
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/host/host.h"
#include "platform/host/line_linux.h"

HostTable Host;
HostSignals HostSignalsSeen = {0, 0};

namespace {

constexpr int kKeyboardFd = 0;
constexpr int kScreenFd = 1;

struct ConsoleModes {
  bool saved;
  termios original;
};
ConsoleModes console = {false, {}};
bool keyboardIsTerminal = false;
bool screenWantsUtf8 = false;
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

bool WriteAll(const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t n = write(kScreenFd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p = {kScreenFd, POLLOUT, 0};
        poll(&p, 1, 1000);
        continue;
      }
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

int LinuxConsoleRead(std::uint8_t* bytes, std::size_t capacity) {
  if (keyboardEnded) return HostReadEnded;
  pollfd p = {kKeyboardFd, POLLIN, 0};
  int ready = poll(&p, 1, 0);
  if (ready <= 0) return HostReadNone;
  if ((p.revents & POLLNVAL) != 0) {
    keyboardEnded = true;
    return HostReadEnded;
  }
  ssize_t n = read(kKeyboardFd, bytes, capacity);
  if (n > 0) return static_cast<int>(n);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return HostReadNone;
  keyboardEnded = true;  // end of input, or the terminal hung up (EIO)
  return HostReadEnded;
}

// The PC's console (ANSI.SYS) homes the cursor when it clears the screen;
// an xterm-like terminal does not. The home is added after every clear so
// that the sysop sees what the door drew, where the door's cursor model
// says it is.
bool LinuxConsoleWrite(const char* bytes, std::size_t count) {
  std::string_view rest(bytes, count);
  constexpr std::string_view kClear = "\x1b[2J";
  for (std::size_t at; (at = rest.find(kClear)) != std::string_view::npos;) {
    if (!WriteAll(rest.data(), at + kClear.size()) || !WriteAll("\x1b[H", 3)) return false;
    rest.remove_prefix(at + kClear.size());
  }
  return WriteAll(rest.data(), rest.size());
}

bool LinuxConsoleIsTerminal() { return keyboardIsTerminal; }
bool LinuxConsoleWantsUtf8() { return screenWantsUtf8; }

void LinuxWait(int timeoutMs, HostWaitLines lines) {
  pollfd fds[5];
  int comOf[5];
  int count = 0;
  if (!keyboardEnded) fds[count++] = pollfd{kKeyboardFd, POLLIN, 0};
  int first = count;
  count += LinuxLinePollFds(fds + first, comOf + first, 5 - first, lines);
  // EINTR (a signal) simply ends the wait; the next step looks at it.
  if (poll(fds, static_cast<nfds_t>(count), timeoutMs) > 0) {
    LinuxLineAfterPoll(fds + first, comOf + first, count - first);
  }
}

void LinuxRestoreTerminals() {
  if (console.saved) tcsetattr(kKeyboardFd, TCSADRAIN, &console.original);
}

[[noreturn]] void LinuxExit(int code) { std::exit(code); }

void OnTerminate(int signal) { HostSignalsSeen.terminate = signal; }
void OnHangUp(int) { HostSignalsSeen.hangUp = 1; }

// A crash still gives the sysop the terminal back as it was.
void OnCrash(int signal) {
  if (console.saved) tcsetattr(kKeyboardFd, TCSANOW, &console.original);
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

void SetUpConsole() {
  keyboardIsTerminal = isatty(kKeyboardFd) == 1;
  if (keyboardIsTerminal && tcgetattr(kKeyboardFd, &console.original) == 0) {
    console.saved = true;
    termios raw = console.original;
    // No echo, no line editing, no signal keys; CR stays CR; no output
    // translation, so the local screen sees exactly the door's bytes.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(kKeyboardFd, TCSADRAIN, &raw);
  }
  setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  screenWantsUtf8 = isatty(kScreenFd) == 1 && codeset != nullptr && strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

void HostLinuxInstall(int argc, char** argv) {
  Host.monotonicNanos = LinuxMonotonicNanos;
  Host.localTime = LinuxLocalTime;
  Host.consoleWrite = LinuxConsoleWrite;
  Host.consoleRead = LinuxConsoleRead;
  Host.consoleIsTerminal = LinuxConsoleIsTerminal;
  Host.consoleWantsUtf8 = LinuxConsoleWantsUtf8;
  Host.wait = LinuxWait;
  Host.exit = LinuxExit;
  Host.restoreTerminals = LinuxRestoreTerminals;
  LinuxLinesInstall(Host);
  HostSetArguments(argc, argv);
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  PcSetProgramPath(n > 0 ? std::string_view(path, static_cast<std::size_t>(n))
                         : std::string_view(argc > 0 ? argv[0] : ""));
  SetUpSignals();
  SetUpConsole();
}
