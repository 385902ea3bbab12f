#include "tests/e2e/child_io.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

bool ReadUntil(const std::string& received, const std::string& text, std::size_t from,
               int timeoutMs, const std::function<void(int)>& read) {
  long end = NowMs() + timeoutMs;
  while (received.find(text, from) == std::string::npos) {
    long left = end - NowMs();
    if (left <= 0) return false;
    read(static_cast<int>(left < 50 ? left : 50));
  }
  return true;
}

bool ReapChild(pid_t pid, int timeoutMs, int& status, const std::function<void(int)>& read) {
  long end = NowMs() + timeoutMs;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (NowMs() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    read(10);
  }
  return true;
}
