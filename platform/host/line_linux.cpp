// The caller's lines on Linux: naming, opening, reading, writing, waiting
// and closing, whatever the kind of line.
#include "platform/host/line_linux.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

LinuxLine LinuxLines[4];

namespace {

constexpr std::uint8_t kMsrDcd = 0x80;
constexpr std::uint8_t kMsrDsr = 0x20;
constexpr std::uint8_t kMsrCts = 0x10;

void ResetLine(LinuxLine& line) {
  line = LinuxLine{};
  line.fd = -1;
}

// The host device behind COM n+1, as DOOR_COMn names it.
const char* LineName(int com) {
  static char fallback[] = "/dev/ttyS0";
  char variable[] = "DOOR_COM1";
  variable[8] = static_cast<char>('1' + com);
  const char* name = std::getenv(variable);
  if (name != nullptr && name[0] != '\0') return name;
  fallback[9] = static_cast<char>('0' + com);
  return fallback;
}

// "fd:N": true with fd set when the name has that form.
bool PassedDescriptor(std::string_view name, int& fd, bool& valid) {
  if (name.substr(0, 3) != "fd:") return false;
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
  int fd;
  bool valid;
  bool opened;
  if (PassedDescriptor(name, fd, valid)) {
    if (!valid) {
      reason = "not a descriptor number";
      return false;
    }
    opened = OpenPassed(line, fd, reason);
  } else {
    opened = OpenByPath(line, name, reason);
  }
  if (!opened) {
    if (line.flagsSaved) fcntl(line.fd, F_SETFL, line.originalFlags);
    ResetLine(line);
  }
  return opened;
}

bool Usable(const LinuxLine& line) { return line.kind != LinuxLineNone && line.fd >= 0 && !line.hungUp; }

int LineRead(int com, std::uint8_t* bytes, std::size_t capacity) {
  LinuxLine& line = LinuxLines[com];
  if (!Usable(line)) return HostReadEnded;
  ssize_t n = read(line.fd, bytes, capacity);
  if (n > 0) return static_cast<int>(n);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return HostReadNone;
  line.hungUp = true;  // end of input, EIO from a hung-up tty, a reset
  return HostReadEnded;
}

int LineWrite(int com, const std::uint8_t* bytes, std::size_t count) {
  LinuxLine& line = LinuxLines[com];
  if (!Usable(line)) return HostReadEnded;
  ssize_t n = write(line.fd, bytes, count);
  if (n >= 0) return static_cast<int>(n);
  if (errno == EAGAIN || errno == EINTR) return 0;
  line.hungUp = true;  // EPIPE, EIO, ECONNRESET
  return HostReadEnded;
}

std::uint8_t LineModemStatus(int com) {
  LinuxLine& line = LinuxLines[com];
  if (!Usable(line)) return 0;
  if (line.kind == LinuxLineModem) return LinuxTtyModemStatus(line);
  return LinuxStreamModemStatus(line);
}

void LineModemControl(int com, std::uint8_t lines) {
  LinuxLine& line = LinuxLines[com];
  if (!Usable(line)) return;
  if (line.kind == LinuxLineSocket) {
    if ((lines & 0x01) == 0) LinuxSocketHangUp(line);
    return;
  }
  LinuxTtyModemControl(line, lines);
}

bool LineHungUpBySignal(int com) {
  LinuxLine& line = LinuxLines[com];
  if (line.kind == LinuxLineNone || line.kind == LinuxLineSocket || line.fd < 0) return false;
  if (!LinuxTtyIsControlling(line)) return false;
  line.hungUp = true;
  return true;
}

void LineClose(int com) {
  LinuxLine& line = LinuxLines[com];
  if (line.kind == LinuxLineNone) return;
  if (line.fd >= 0) {
    // On the way out nothing can be done about a failure here: a line
    // that hung up refuses its modes, and the process ends anyway.
    if (line.kind != LinuxLineSocket) LinuxTtyRestore(line);
    if (line.flagsSaved) (void)fcntl(line.fd, F_SETFL, line.originalFlags);
    (void)close(line.fd);
  }
  ResetLine(line);
}

}  // namespace

std::uint8_t LinuxStreamModemStatus(LinuxLine& line) {
  pollfd p = {line.fd, POLLOUT, 0};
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
  for (int com = 0; com < 4 && count < capacity; ++com) {
    const LinuxLine& line = LinuxLines[com];
    if (!Usable(line)) continue;
    short events = 0;
    if ((lines.read & (1u << com)) != 0) events |= POLLIN;
    if ((lines.write & (1u << com)) != 0) events |= POLLOUT;
    if (events == 0) continue;
    fds[count] = pollfd{line.fd, events, 0};
    comOf[count] = com;
    ++count;
  }
  return count;
}

void LinuxLineAfterPoll(const pollfd* fds, const int* comOf, int count) {
  for (int k = 0; k < count; ++k) {
    if ((fds[k].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) LinuxLines[comOf[k]].hungUp = true;
  }
}

void LinuxLinesRestoreModes() {
  for (LinuxLine& line : LinuxLines) {
    if (line.kind != LinuxLineNone && line.kind != LinuxLineSocket && line.fd >= 0) {
      LinuxTtyRestore(line);
    }
  }
}

void LinuxLinesInstall(HostTable& host) {
  for (LinuxLine& line : LinuxLines) ResetLine(line);
  host.lineOpen = LineOpen;
  host.lineRead = LineRead;
  host.lineWrite = LineWrite;
  host.lineModemStatus = LineModemStatus;
  host.lineModemControl = LineModemControl;
  host.lineHungUpBySignal = LineHungUpBySignal;
  host.lineClose = LineClose;
}
