/*
 * Holds the caller's end of a door's line and builds the DOOR_COM1 entry that names the other end.
 * A pty is passed by path and a socket by an inherited descriptor number, which decides what may
 * cross exec. For a socket the order is LimitBuffers if wanted, start the door, DoorStarted, then
 * traffic.
 */
#include "tests/e2e/caller_line.h"
#include "tests/e2e/child_io.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace {

void CloseOnExec(int fd) {
  if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) std::abort();
}

}  // namespace

CallerLine::CallerLine(Kind kind) : kind_(kind) {
  if (kind == Pty) {
    if (openpty(&fd_, &other_, nullptr, nullptr, nullptr) != 0) std::abort();
    CloseOnExec(fd_);
    CloseOnExec(other_);
    tcgetattr(other_, &before_);
    env_ = std::string("DOOR_COM1=") + ttyname(other_);
  } else {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
    fd_ = ends[0];
    other_ = ends[1];
    // The number in env_ means something to the door only if this descriptor survives exec.
    if (fcntl(other_, F_SETFD, 0) != 0) std::abort();  // the door inherits this end
    env_ = std::string(kind == TelnetSocket ? "DOOR_COM1=telnet:fd:" : "DOOR_COM1=fd:") +
           std::to_string(other_);
  }
}

CallerLine::~CallerLine() {
  if (fd_ >= 0) close(fd_);
  if (other_ >= 0) close(other_);
}

void CallerLine::LimitBuffers(int bytes) {
  if (!IsSocket()) return;
  // Both settings act on the path from door to caller: what the caller's end queues and what the
  // door's end may have unsent.
  setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  setsockopt(other_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

void CallerLine::DoorStarted() {
  // While the test keeps this copy, the door's exit would not end the stream on fd_.
  if (IsSocket() && other_ >= 0) {
    close(other_);
    other_ = -1;
  }
}

void CallerLine::Send(const std::string& bytes) { WriteAll(fd_, bytes); }

void CallerLine::Drain(int timeoutMs) {
  // A pty never sets ended_, so WaitForHangUp on one runs out its time and returns false.
  if (ReadInto(fd_, received_, timeoutMs) == 0 && IsSocket()) ended_ = true;
}

bool CallerLine::WaitForHangUp(int timeoutMs) {
  for (int waited = 0; !ended_ && waited < timeoutMs; waited += 10) Drain(10);
  return ended_;
}

bool CallerLine::WaitFor(const std::string& text, int timeoutMs, std::size_t from) {
  return ReadUntil(received_, text, from, timeoutMs, [this](int ms) { Drain(ms); });
}

std::size_t CallerLine::Take(std::size_t count, int timeoutMs) {
  std::size_t got = 0;
  long end = NowMs() + timeoutMs;
  while (got < count && fd_ >= 0) {
    long left = end - NowMs();
    pollfd p = {fd_, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[4096];
    // For a count of 5000, a full first read of 4096 leaves 904 to ask for, so nothing beyond
    // count leaves the kernel's buffer.
    std::size_t want = count - got < sizeof buf ? count - got : sizeof buf;
    ssize_t n = read(fd_, buf, want);
    if (n <= 0) break;
    received_.append(buf, static_cast<std::size_t>(n));
    got += static_cast<std::size_t>(n);
  }
  return got;
}

void CallerLine::HangUp() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

termios CallerLine::ModesNow() const {
  termios now{};
  if (kind_ == Pty) tcgetattr(other_, &now);
  return now;
}
