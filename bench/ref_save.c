// The save reference: blocked in read() on its standard input, as cat is,
// until a byte comes; then it does a Save's file work in the current folder
// and ends: a new file named from its PID, made exclusively, the bytes of
// FILE written and committed, renamed over QUILLBOX.THT.
// Usage: ref_save FILE
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: ref_save FILE\n");
    return 2;
  }
  int file = open(argv[1], O_RDONLY);
  if (file < 0) {
    perror(argv[1]);
    return 1;
  }
  static char bytes[4096];
  ssize_t count = read(file, bytes, sizeof bytes);
  close(file);
  if (count < 0) return 1;
  char byte;
  if (read(0, &byte, 1) != 1) return 1;
  char name[16];
  snprintf(name, sizeof name, "QB%06X.TMP", (unsigned)getpid() & 0xFFFFFFu);
  int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) {
    perror(name);
    return 1;
  }
  if (write(fd, bytes, (size_t)count) != count || fsync(fd) != 0 || close(fd) != 0) return 1;
  if (rename(name, "QUILLBOX.THT") != 0) {
    perror("QUILLBOX.THT");
    return 1;
  }
  return 0;
}
