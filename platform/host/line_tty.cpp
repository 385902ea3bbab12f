// Lines on a tty: a serial device with real modem lines, or a pty.
#include <errno.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/host/line_linux.h"

namespace {

constexpr std::uint8_t kMsrDcd = 0x80;
constexpr std::uint8_t kMsrRi = 0x40;
constexpr std::uint8_t kMsrDsr = 0x20;
constexpr std::uint8_t kMsrCts = 0x10;

}  // namespace

bool LinuxTtyPrepare(LinuxLine& line, Text79& reason) {
  if (tcgetattr(line.fd, &line.original) != 0) {
    reason = strerror(errno);
    return false;
  }
  line.termiosSaved = true;
  termios raw = line.original;
  // Bytes pass as they are, both ways. c_cflag (speed, character format,
  // modem control) stays as the BBS set it.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY | IMAXBEL | IUCLC);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(line.fd, TCSANOW, &raw) != 0) {
    reason = strerror(errno);
    return false;
  }
  int bits;
  line.kind = ioctl(line.fd, TIOCMGET, &bits) == 0 ? LinuxLineModem : LinuxLinePty;
  return true;
}

std::uint8_t LinuxTtyModemStatus(LinuxLine& line) {
  int bits;
  if (ioctl(line.fd, TIOCMGET, &bits) != 0) return 0;  // hung up: EIO
  std::uint8_t status = 0;
  if ((bits & TIOCM_CAR) != 0) status |= kMsrDcd;
  if ((bits & TIOCM_RNG) != 0) status |= kMsrRi;
  if ((bits & TIOCM_DSR) != 0) status |= kMsrDsr;
  if ((bits & TIOCM_CTS) != 0) status |= kMsrCts;
  return status;
}

void LinuxTtyModemControl(LinuxLine& line, std::uint8_t lines) {
  if (line.kind == LinuxLinePty) {
    if ((lines & 0x01) != 0) return;
    // DTR low on a pty: let go of it, so the other end sees the hang-up.
    LinuxTtyRestore(line);
    (void)close(line.fd);
    line.fd = -1;
    line.hungUp = true;
    return;
  }
  int raise = ((lines & 0x01) != 0 ? TIOCM_DTR : 0) | ((lines & 0x02) != 0 ? TIOCM_RTS : 0);
  int drop = (TIOCM_DTR | TIOCM_RTS) & ~raise;
  // A failure means the device is gone; its carrier then reads low.
  if (raise != 0) (void)ioctl(line.fd, TIOCMBIS, &raise);
  if (drop != 0) (void)ioctl(line.fd, TIOCMBIC, &drop);
}

void LinuxTtyRestore(LinuxLine& line) {
  if (!line.termiosSaved || line.fd < 0) return;
  // TCSANOW: output still in the driver was processed when it was written,
  // and a line held by flow control must not hold the door's exit.
  (void)tcsetattr(line.fd, TCSANOW, &line.original);
  line.termiosSaved = false;
}

bool LinuxTtyIsControlling(const LinuxLine& line) {
  pid_t session = tcgetsid(line.fd);
  return session != -1 && session == getsid(0);
}
