// Lines on a socket: a Unix socket named by path, or one the BBS passed.
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/host/line_linux.h"

bool LinuxSocketConnect(const char* path, int& fd, Text79& reason) {
  sockaddr_un address;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::size_t length = strlen(path);
  if (length >= sizeof address.sun_path) {
    reason = "socket path too long";
    return false;
  }
  memcpy(address.sun_path, path, length);
  fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    reason = strerror(errno);
    return false;
  }
  // A Unix stream connect completes at once or fails; EAGAIN is a full
  // backlog, which is a failure here too.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    reason = strerror(errno);
    close(fd);
    fd = -1;
    return false;
  }
  return true;
}

void LinuxSocketHangUp(LinuxLine& line) {
  // Both ways, so the other end sees the hang-up even while the BBS keeps
  // its own copy of the descriptor.
  (void)shutdown(line.fd, SHUT_RDWR);
  line.hungUp = true;
}

void LinuxSocketPrepare(LinuxLine& line) {
  sockaddr_storage address;
  socklen_t length = sizeof address;
  if (getsockname(line.fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
  if (address.ss_family == AF_UNIX) {
    int type = 0;
    socklen_t size = sizeof type;
    line.unixStream = getsockopt(line.fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM;
    return;
  }
  if (address.ss_family != AF_INET && address.ss_family != AF_INET6) return;
  int value = 0;
  socklen_t size = sizeof value;
  if (getsockopt(line.fd, IPPROTO_TCP, TCP_NODELAY, &value, &size) != 0) return;
  line.noDelaySaved = true;
  line.originalNoDelay = value;
  int on = 1;
  // Without it the line still works, only with echo a little later.
  (void)setsockopt(line.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void LinuxSocketRestore(LinuxLine& line) {
  if (!line.noDelaySaved || line.fd < 0) return;
  (void)setsockopt(line.fd, IPPROTO_TCP, TCP_NODELAY, &line.originalNoDelay, sizeof line.originalNoDelay);
  line.noDelaySaved = false;
}
