// The caller's lines on Linux: naming, opening, reading, writing, waiting
// and closing, whatever the kind of line.
#include "platform/host/line_linux.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Brace-initialised, so that the compiler fills it at build time: with a
// constructor left to run at start-up, it would write every line's pages.
LinuxLine LinuxLines[4] = {};
bool LinuxStdinClosed = false;
bool LinuxStdoutClosed = false;

namespace {

constexpr std::uint8_t kMsrDcd = 0x80;
constexpr std::uint8_t kMsrDsr = 0x20;
constexpr std::uint8_t kMsrCts = 0x10;
constexpr unsigned kPtySlaveMajor = 136;  // /dev/pts/N: majors 136 to 143
// After a pty's reader has read the door's last bytes: its next turn, in
// which a server passes them on (inetutils telnetd to its socket, before it
// sees its child gone and ends the connection).
constexpr int kReaderTurnMs = 100;
constexpr std::size_t kUnixSocketPiece = 4096;  // the most one write gives a Unix socket

// How much of `count` bytes one write gives the line.
std::size_t Piece(const LinuxLine& line, std::size_t count) {
  return line.unixStream && count > kUnixSocketPiece ? kUnixSocketPiece : count;
}

// Every field but the telnet layer's, which TelnetStart sets up for a
// telnet line: the pages of a line that is no telnet's stay untouched.
void ResetLine(LinuxLine& line) {
  line.kind = LinuxLineNone;
  line.stdio = false;
  line.telnet = false;
  line.fd = -1;
  line.outFd = -1;
  line.hungUp = false;
  line.controlling = false;
  line.readerWatch = -1;
  line.readerBehind = false;
  line.termiosSaved = false;
  line.original = termios{};
  line.flagsSaved = false;
  line.originalFlags = 0;
  line.outFlagsSaved = false;
  line.originalOutFlags = 0;
  line.unixStream = false;
  line.noDelaySaved = false;
  line.originalNoDelay = 0;
  line.telnetOutCount = 0;
  line.telnetOutFull = false;
}

// The devices a drop file named (lineSetDefault), below DOOR_COMn.
char lineDefaults[4][32] = {};

void LineSetDefault(int com, const char* device) {
  if (com < 0 || com > 3) return;
  std::snprintf(lineDefaults[com], sizeof lineDefaults[com], "%s", device);
}

// The host device behind COM n+1, as DOOR_COMn names it.
const char* LineName(int com) {
  static char fallback[] = "/dev/ttyS0";
  char variable[] = "DOOR_COM1";
  variable[8] = static_cast<char>('1' + com);
  const char* name = std::getenv(variable);
  if (name != nullptr && name[0] != '\0') return name;
  if (lineDefaults[com][0] != '\0') return lineDefaults[com];
  fallback[9] = static_cast<char>('0' + com);
  return fallback;
}

// "fd:N": true with fd set when the name has that form.
bool PassedDescriptor(std::string_view name, int& fd, bool& valid) {
  if (!name.starts_with("fd:")) return false;
  name.remove_prefix(3);
  valid = !name.empty() && name.size() <= 6;
  fd = 0;
  for (char c : name) {
    if (c < '0' || c > '9') valid = false;
    if (valid) fd = fd * 10 + (c - '0');
  }
  return true;
}

void ReasonFromErrno(Text79& reason) { reason = strerror(errno); }

bool Usable(const LinuxLine& line) { return line.kind != LinuxLineNone && line.fd >= 0 && !line.hungUp; }

// Puts the descriptor back as the line found it: tty modes, TCP_NODELAY,
// file status flags.
void RestoreModes(LinuxLine& line) {
  if (line.kind == LinuxLineSocket) {
    LinuxSocketRestore(line);
  } else {
    LinuxTtyRestore(line);
  }
  if (line.outFlagsSaved) (void)fcntl(line.outFd, F_SETFL, line.originalOutFlags);
  if (line.flagsSaved) (void)fcntl(line.fd, F_SETFL, line.originalFlags);
  line.outFlagsSaved = false;
  line.flagsSaved = false;
}

// A pty counts nothing it holds for its reader (TIOCOUTQ is always 0, and
// tcdrain returns at once), so the door watches the reader read instead:
// each read of the master that leaves at most 128 bytes unread wakes the
// pty's writers, an edge that an edge-triggered epoll on our side sees (our
// own writes make one too, at once, which each write clears). An edge
// after our last write is the reader having read all but what its next
// read takes.
void WatchReader(LinuxLine& line) {
  struct stat st;
  if (line.kind != LinuxLinePty || fstat(line.outFd, &st) != 0 || major(st.st_rdev) < kPtySlaveMajor ||
      major(st.st_rdev) >= kPtySlaveMajor + 8) {
    return;
  }
  line.readerWatch = epoll_create1(EPOLL_CLOEXEC);
  epoll_event event = {EPOLLOUT | EPOLLET, {}};
  if (line.readerWatch >= 0 && epoll_ctl(line.readerWatch, EPOLL_CTL_ADD, line.outFd, &event) != 0) {
    (void)close(line.readerWatch);
    line.readerWatch = -1;
  }
}

// A write to a watched pty: its own edge goes, and the reader has not read
// it yet.
void WroteToReader(LinuxLine& line) {
  if (line.readerWatch < 0) return;
  epoll_event event;
  (void)epoll_wait(line.readerWatch, &event, 1, 0);
  line.readerBehind = true;
}

// Writes what a telnet line holds encoded (whole replies join it first,
// so no reply is ever split by data). False once the line has hung up.
bool TelnetFlush(LinuxLine& line) {
  TelnetLine& t = line.telnetState;
  for (;;) {
    // Replies that came while data waited go after it, each whole: what
    // does not fit now goes once the data before it has.
    std::size_t replies = TelnetWholeReplies(t, kTelnetOutSize - line.telnetOutCount);
    for (std::size_t i = 0; i < replies; ++i) line.telnetOut[line.telnetOutCount++] = t.reply[i];
    TelnetReplySent(t, replies);
    if (line.telnetOutCount == 0 || line.telnetOutFull) return true;
    std::size_t piece = Piece(line, line.telnetOutCount);
    ssize_t n = write(line.outFd, line.telnetOut, piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        line.telnetOutFull = true;
        return true;
      }
      line.hungUp = true;
      return false;
    }
    std::size_t sent = static_cast<std::size_t>(n);
    if (sent > 0) WroteToReader(line);
    std::memmove(line.telnetOut, line.telnetOut + sent, line.telnetOutCount - sent);
    line.telnetOutCount -= sent;
    if (sent < piece) line.telnetOutFull = true;
  }
}

bool TelnetPending(const LinuxLine& line) {
  return line.telnet && (line.telnetOutCount > 0 || line.telnetState.replyCount > 0);
}

// A drain's wait goes on: the deadline has not passed, no signal asks the
// door to end now. The milliseconds left, at most `most`; 0 when it ends.
int DrainTimeLeft(std::uint64_t deadline, int most) {
  if (HostSignalsSeen.terminate != 0 || HostSignalsSeen.hangUp != 0) return 0;
  std::uint64_t now = Host.monotonicNanos();
  if (now >= deadline) return 0;
  std::uint64_t left = (deadline - now + 999999u) / 1000000u;
  return left < static_cast<std::uint64_t>(most) ? static_cast<int>(left) : most;
}

// Sleeps on the line for up to ms, or until it can take output (POLLOUT, when
// asked) or hangs up; false once it has hung up.
bool SleepOnLine(LinuxLine& line, short events, int ms) {
  pollfd p = {line.outFd, events, 0};
  if (poll(&p, 1, ms) <= 0) return true;
  if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    line.hungUp = true;
    return false;
  }
  if ((p.revents & POLLOUT) != 0) line.telnetOutFull = false;
  return true;
}

// A watched pty: waits for the reader to read what the door wrote last
// (the edge), then gives it its next turn. A hang-up ends the wait.
void AwaitReader(LinuxLine& line, std::uint64_t deadline) {
  while (line.readerBehind) {
    int ms = DrainTimeLeft(deadline, 16);
    if (ms == 0) return;
    // The epoll is itself pollable: the door sleeps in poll, as everywhere.
    pollfd p = {line.readerWatch, POLLIN, 0};
    epoll_event event;
    if (poll(&p, 1, ms) <= 0 || epoll_wait(line.readerWatch, &event, 1, 0) <= 0) continue;
    if ((event.events & (EPOLLHUP | EPOLLERR)) != 0) {
      line.hungUp = true;
      return;
    }
    line.readerBehind = false;
  }
  int ms = DrainTimeLeft(deadline, kReaderTurnMs);
  if (ms > 0) (void)SleepOnLine(line, 0, ms);
}

// Waits until the line's other end has taken what it was given: what the
// telnet layer holds goes first, then the kernel's output queue empties.
// Nothing reports an emptied queue, so it is looked at after sleeps that
// grow from 1 ms to 16 ms: a fast line ends the wait at once, a stalled one
// costs some 60 looks a second until the deadline.
void LineDrain(int com, std::uint64_t deadline) {
  LinuxLine& line = LinuxLines[com];
  while (Usable(line) && TelnetFlush(line) && TelnetPending(line)) {
    int ms = DrainTimeLeft(deadline, 100);
    if (ms == 0 || !SleepOnLine(line, POLLOUT, ms)) return;
  }
  if (!Usable(line)) return;
  unsigned long request = line.kind == LinuxLineSocket ? SIOCOUTQ : TIOCOUTQ;
  for (int step = 1;; step = step < 16 ? step * 2 : 16) {
    int queued = 0;
    if (ioctl(line.outFd, request, &queued) != 0 || queued <= 0) break;
    int ms = DrainTimeLeft(deadline, step);
    if (ms == 0 || !SleepOnLine(line, 0, ms)) return;
  }
  if (line.readerWatch >= 0) AwaitReader(line, deadline);
}

// DTR low on a stdio pty: the door lets go of its caller's terminal. The
// standard descriptors get /dev/null in its place (descriptor 2 too when it
// is the same terminal), so the other end sees the hang-up, and no file the
// door opens later lands on descriptor 0 or 1.
void LetGoOfStdio(LinuxLine& line) {
  RestoreModes(line);
  struct stat tty;
  struct stat err;
  bool errToo = fstat(0, &tty) == 0 && fstat(2, &err) == 0 && S_ISCHR(err.st_mode) &&
                err.st_rdev == tty.st_rdev;
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    // A failure leaves the descriptor on the terminal: the hang-up then
    // comes when the door ends.
    (void)dup2(null, 0);
    (void)dup2(null, 1);
    if (errToo) (void)dup2(null, 2);
    if (null > 2) (void)close(null);
  }
  line.fd = -1;
  line.hungUp = true;
}

bool OpenByPath(LinuxLine& line, const char* path, Text79& reason) {
  struct stat st;
  if (stat(path, &st) != 0) {
    ReasonFromErrno(reason);
    return false;
  }
  if (S_ISSOCK(st.st_mode)) {
    if (!LinuxSocketConnect(path, line.fd, reason)) return false;
    line.kind = LinuxLineSocket;
    return true;
  }
  line.fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (line.fd < 0) {
    ReasonFromErrno(reason);
    return false;
  }
  if (isatty(line.fd) != 1) {
    close(line.fd);
    line.fd = -1;
    reason = "not a terminal or a socket";
    return false;
  }
  return LinuxTtyPrepare(line, reason);
}

// Standard input and output: a terminal (the pty a BBS made with forkpty,
// or a serial line a getty gave it) or a socket (inetd's way).
bool OpenStdio(LinuxLine& line, Text79& reason) {
  if (LinuxStdinClosed || LinuxStdoutClosed) {
    reason = LinuxStdinClosed ? "standard input is closed" : "standard output is closed";
    return false;
  }
  struct stat st;
  if (fstat(0, &st) != 0 || fstat(1, &st) != 0) {
    ReasonFromErrno(reason);
    return false;
  }
  bool socket = S_ISSOCK(st.st_mode);
  if (!socket && isatty(0) != 1) {
    reason = "standard input is not a terminal or a socket";
    return false;
  }
  // Both flags are read before either is set: the two descriptors usually
  // share one open file.
  int inFlags = fcntl(0, F_GETFL);
  int outFlags = fcntl(1, F_GETFL);
  if (inFlags < 0 || outFlags < 0) {
    ReasonFromErrno(reason);
    return false;
  }
  line.stdio = true;
  line.fd = 0;
  line.outFd = 1;
  line.flagsSaved = true;
  line.originalFlags = inFlags;
  line.outFlagsSaved = true;
  line.originalOutFlags = outFlags;
  if (fcntl(0, F_SETFL, inFlags | O_NONBLOCK) != 0 || fcntl(1, F_SETFL, outFlags | O_NONBLOCK) != 0) {
    ReasonFromErrno(reason);
    return false;
  }
  if (socket) {
    line.kind = LinuxLineSocket;
    return true;
  }
  return LinuxTtyPrepare(line, reason);
}

bool OpenPassed(LinuxLine& line, int fd, Text79& reason) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    ReasonFromErrno(reason);
    return false;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) {
    ReasonFromErrno(reason);
    return false;
  }
  bool socket = S_ISSOCK(st.st_mode);
  if (!socket && isatty(fd) != 1) {
    reason = "not a terminal or a socket";
    return false;
  }
  line.fd = fd;
  line.flagsSaved = true;
  line.originalFlags = flags;
  if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    ReasonFromErrno(reason);
    line.flagsSaved = false;
    line.fd = -1;
    return false;
  }
  if (socket) {
    line.kind = LinuxLineSocket;
    return true;
  }
  return LinuxTtyPrepare(line, reason);
}

bool LineOpen(int com, Text79& device, Text79& reason) {
  LinuxLine& line = LinuxLines[com];
  ResetLine(line);
  const char* name = LineName(com);
  device = name;
  constexpr std::string_view kTelnet = "telnet:";
  bool telnet = std::string_view(name).starts_with(kTelnet);
  if (telnet) name += kTelnet.size();
  int fd;
  bool valid;
  bool opened;
  if (std::string_view(name) == "stdio") {
    opened = OpenStdio(line, reason);
  } else if (PassedDescriptor(name, fd, valid)) {
    if (!valid) {
      reason = "not a descriptor number";
      return false;
    }
    opened = OpenPassed(line, fd, reason);
  } else {
    opened = OpenByPath(line, name, reason);
  }
  if (!opened) {
    if (line.outFlagsSaved) fcntl(line.outFd, F_SETFL, line.originalOutFlags);
    if (line.flagsSaved) fcntl(line.fd, F_SETFL, line.originalFlags);
    ResetLine(line);
    return false;
  }
  if (line.outFd < 0) line.outFd = line.fd;
  if (line.kind == LinuxLineSocket) LinuxSocketPrepare(line);
  // Known now: a tty that has hung up no longer says whose it was.
  line.controlling = line.kind != LinuxLineSocket && LinuxTtyIsControlling(line);
  WatchReader(line);
  if (telnet) {
    line.telnet = true;
    TelnetStart(line.telnetState);
    TelnetFlush(line);
  }
  return true;
}

// A read costs a system call, and the UART's owner reads at every service
// boundary: a door sending to its caller crosses millions of them a second.
// After a read finds nothing, the next kQuietReads reads of that line
// answer "nothing" at once; each idle wait's poll says afresh
// (LinuxLinePollFds, LinuxLineAfterPoll).
constexpr int kQuietReads = 256;
int quietReads[4] = {};

int LineRead(int com, std::uint8_t* bytes, std::size_t capacity) {
  LinuxLine& line = LinuxLines[com];
  if (!Usable(line)) return HostReadEnded;
  if (quietReads[com] > 0) {
    --quietReads[com];
    return HostReadNone;
  }
  ssize_t n = read(line.fd, bytes, capacity);
  if (n > 0) {
    if (!line.telnet) return static_cast<int>(n);
    std::size_t data = TelnetReceive(line.telnetState, bytes, static_cast<std::size_t>(n), bytes);
    // Answers go at once; a hang-up found here shows at the next read.
    TelnetFlush(line);
    return static_cast<int>(data);
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
    quietReads[com] = kQuietReads;
    return HostReadNone;
  }
  line.hungUp = true;  // end of input, EIO from a hung-up tty, a reset
  return HostReadEnded;
}

int LineWrite(int com, const std::uint8_t* bytes, std::size_t count) {
  LinuxLine& line = LinuxLines[com];
  if (!Usable(line)) return HostWriteHungUp;
  if (line.telnet) {
    // The port writes when a wait has found room, or to try once more at
    // the idle step; either way the encoded bytes are tried first.
    line.telnetOutFull = false;
    if (!TelnetFlush(line)) return HostWriteHungUp;
    if (line.telnetOutFull) return 0;
    std::size_t taken;
    line.telnetOutCount += TelnetEncode(bytes, count, line.telnetOut + line.telnetOutCount,
                                        kTelnetOutSize - line.telnetOutCount, taken);
    if (!TelnetFlush(line)) return HostWriteHungUp;
    return static_cast<int>(taken);
  }
  ssize_t n = write(line.outFd, bytes, Piece(line, count));
  if (n > 0) WroteToReader(line);
  if (n >= 0) return static_cast<int>(n);
  if (errno == EAGAIN || errno == EINTR) return 0;
  line.hungUp = true;  // EPIPE, EIO, ECONNRESET
  return HostWriteHungUp;
}

// TIOCMGET answers on a modem line only; poll() says nothing of its DCD.
bool LineCarrierPolled(int com) { return LinuxLines[com].kind == LinuxLineModem && !LinuxLines[com].hungUp; }

std::uint8_t LineModemStatus(int com) {
  LinuxLine& line = LinuxLines[com];
  if (!Usable(line)) return 0;
  if (line.kind == LinuxLineModem) return LinuxTtyModemStatus(line);
  return LinuxStreamModemStatus(line);
}

void LineModemControl(int com, std::uint8_t lines) {
  LinuxLine& line = LinuxLines[com];
  if (!Usable(line)) return;
  // The PC has drained the line (lineDrain) before DTR drops.
  bool dtrLow = (lines & 0x01) == 0;
  if (dtrLow && line.stdio && line.kind == LinuxLinePty) {
    LetGoOfStdio(line);
    return;
  }
  if (line.kind == LinuxLineSocket) {
    if ((lines & 0x01) == 0) LinuxSocketHangUp(line);
    return;
  }
  LinuxTtyModemControl(line, lines);
}

void LineClose(int com) {
  LinuxLine& line = LinuxLines[com];
  if (line.kind == LinuxLineNone) return;
  if (line.readerWatch >= 0) (void)close(line.readerWatch);
  if (line.fd >= 0) {
    // On the way out nothing can be done about a failure here: a line
    // that hung up refuses its modes, and the process ends anyway.
    RestoreModes(line);
    // Standard input and output stay open: they are the process's own.
    if (!line.stdio) (void)close(line.fd);
  }
  ResetLine(line);
}

}  // namespace

bool LinuxIsACallersLine(int fd) {
  struct stat it;
  if (fstat(fd, &it) != 0) return false;
  auto same = [&it](const struct stat& other) {
    return (it.st_dev == other.st_dev && it.st_ino == other.st_ino) ||
           (S_ISCHR(it.st_mode) && S_ISCHR(other.st_mode) && it.st_rdev == other.st_rdev);
  };
  for (int com = 0; com < 4; ++com) {
    std::string_view name = LineName(com);
    if (name.starts_with("telnet:")) name.remove_prefix(7);
    struct stat line;
    int passed;
    bool valid;
    if (name == "stdio") {
      if ((fstat(0, &line) == 0 && same(line)) || (fstat(1, &line) == 0 && same(line))) return true;
    } else if (PassedDescriptor(name, passed, valid)) {
      if (valid && fstat(passed, &line) == 0 && same(line)) return true;
    } else if (stat(name.data(), &line) == 0 && same(line)) {  // a suffix of a C string: ends in NUL
      return true;
    }
  }
  return false;
}

std::uint8_t LinuxStreamModemStatus(LinuxLine& line) {
  pollfd p = {line.outFd, POLLOUT, 0};
  int ready = poll(&p, 1, 0);
  if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    line.hungUp = true;
    return 0;
  }
  std::uint8_t status = kMsrDcd | kMsrDsr;
  if (ready > 0 && (p.revents & POLLOUT) != 0) status |= kMsrCts;
  return status;
}

int LinuxLinePollFds(pollfd* fds, int* comOf, int capacity, HostWaitLines lines) {
  int count = 0;
  for (int& quiet : quietReads) quiet = 0;
  for (int com = 0; com < 4 && count < capacity; ++com) {
    const LinuxLine& line = LinuxLines[com];
    if (!Usable(line)) continue;
    // Watched for a hang-up even when nothing is wanted of it: POLLHUP and
    // POLLERR come unasked, a socket's end of input is asked for.
    short events = line.kind == LinuxLineSocket ? POLLRDHUP : 0;
    if ((lines.read & (1u << com)) != 0) events |= POLLIN;
    bool output = (lines.write & (1u << com)) != 0 && !LinuxTerminalHoldsOutput(com);
    if (output || TelnetPending(line)) {
      if (line.outFd == line.fd) {
        events |= POLLOUT;
      } else {
        // stdio: output is waited on at standard output.
        if (count + 1 >= capacity) break;
        fds[count] = pollfd{line.outFd, POLLOUT, 0};
        comOf[count] = com;
        ++count;
      }
    }
    fds[count] = pollfd{line.fd, events, 0};
    comOf[count] = com;
    ++count;
  }
  return count;
}

std::uint8_t LinuxLineAfterPoll(const pollfd* fds, const int* comOf, int count) {
  std::uint8_t writable = 0;
  for (int k = 0; k < count; ++k) {
    LinuxLine& line = LinuxLines[comOf[k]];
    if ((fds[k].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) line.hungUp = true;
    // The caller's end of input while no input was wanted (the port has no
    // room for it): no read will come to find it, and it is the hang-up.
    // A read that was wanted takes what came before the end first.
    if ((fds[k].revents & POLLRDHUP) != 0 && (fds[k].events & POLLIN) == 0) line.hungUp = true;
    if ((fds[k].revents & (POLLOUT | POLLHUP | POLLERR)) != 0 || line.hungUp) {
      writable = static_cast<std::uint8_t>(writable | (1u << comOf[k]));
    }
    // The poll has just looked: a line it found without input is not read
    // again at once.
    if ((fds[k].events & POLLIN) != 0 && (fds[k].revents & POLLIN) == 0) quietReads[comOf[k]] = kQuietReads;
    if ((fds[k].revents & (POLLOUT | POLLHUP | POLLERR)) != 0) line.telnetOutFull = false;
    if ((fds[k].revents & POLLOUT) != 0 && Usable(line) && TelnetPending(line)) TelnetFlush(line);
  }
  return writable;
}

bool LinuxLinesControllingShowsHangUp() {
  bool shows = false;
  for (const LinuxLine& line : LinuxLines) {
    if (!line.controlling || line.fd < 0) continue;
    pollfd p = {line.fd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0) shows = true;
  }
  return shows;
}

bool LinuxLinesTakeTerminalHangUp() {
  bool mine = false;
  for (LinuxLine& line : LinuxLines) {
    if (line.kind == LinuxLineNone || !line.controlling) continue;
    line.hungUp = true;
    mine = true;
  }
  return mine;
}

bool LinuxLinesHangUpAll() {
  bool any = false;
  for (LinuxLine& line : LinuxLines) {
    if (line.kind == LinuxLineNone) continue;
    line.hungUp = true;
    any = true;
  }
  return any;
}

std::uint8_t LinuxLinesGone(HostWaitLines lines) {
  std::uint8_t gone = 0;
  for (int com = 0; com < 4; ++com) {
    const LinuxLine& line = LinuxLines[com];
    bool asked = ((lines.read | lines.write) & (1u << com)) != 0;
    if (asked && line.kind != LinuxLineNone && !Usable(line)) gone = static_cast<std::uint8_t>(gone | (1u << com));
  }
  return gone;
}

void LinuxLinesRestoreModes() {
  // tcsetattr, setsockopt and fcntl are all async-signal-safe.
  for (LinuxLine& line : LinuxLines) {
    if (line.kind != LinuxLineNone && line.fd >= 0) RestoreModes(line);
  }
}

// A line never opened is all zeros, as the process starts with it: kind
// LinuxLineNone, which everything that looks at a line asks first. So no
// page of a line the door never opens is touched.
void LinuxLinesInstall(HostTable& host) {
  host.lineSetDefault = LineSetDefault;
  host.lineOpen = LineOpen;
  host.lineRead = LineRead;
  host.lineWrite = LineWrite;
  host.lineModemStatus = LineModemStatus;
  host.lineCarrierPolled = LineCarrierPolled;
  host.lineModemControl = LineModemControl;
  host.lineDrain = LineDrain;
  host.lineClose = LineClose;
  LinuxTerminalInstall(host);
}
