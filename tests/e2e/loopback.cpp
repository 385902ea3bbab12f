#include "tests/e2e/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A socket bound to a port of 127.0.0.1 the kernel picks, listening when
// asked; -1 when any step fails.
int BindLoopback(int& port, bool listening) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Zeroing leaves sin_port at 0, which asks bind for a free port; getsockname then reads back the
  // real one.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || (listening && listen(fd, 1) != 0) ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  // A failed call leaves the caller's port untouched.
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

int ListenOnLoopback(int& port) { return BindLoopback(port, true); }

int FreeLoopbackPort() {
  int port = -1;
  int fd = BindLoopback(port, false);
  if (fd < 0) return -1;
  close(fd);
  return port;
}

int AcceptOnce(int listening) {
  pollfd p = {listening, POLLIN, 0};
  // Timeout (0) and poll error (-1) both yield -1.
  int connection = poll(&p, 1, 5000) == 1 ? accept4(listening, nullptr, nullptr, 0) : -1;
  close(listening);
  return connection;
}
