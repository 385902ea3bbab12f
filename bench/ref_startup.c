// The start-up reference: opens a tty (a pty's slave), makes it raw, writes
// the bytes of a file to it in one go, then waits, as a door waits at its
// first question, until the other end hangs up or a signal ends it.
// Usage: ref_startup /dev/pts/N FILE
#include <fcntl.h>
#include <stdio.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: ref_startup TTY FILE\n");
    return 2;
  }
  int fd = open(argv[1], O_RDWR | O_NOCTTY);
  if (fd < 0) {
    perror(argv[1]);
    return 1;
  }
  struct termios modes;
  if (tcgetattr(fd, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(fd, TCSANOW, &modes);
  }
  int file = open(argv[2], O_RDONLY);
  if (file < 0) {
    perror(argv[2]);
    return 1;
  }
  static char bytes[65536];
  ssize_t count = read(file, bytes, sizeof bytes);
  if (count < 0) {
    perror(argv[2]);
    return 1;
  }
  close(file);
  for (ssize_t done = 0; done < count;) {
    ssize_t n = write(fd, bytes + done, (size_t)(count - done));
    if (n <= 0) return 1;
    done += n;
  }
  char byte;
  while (read(fd, &byte, 1) > 0) {
  }
  return 0;
}
