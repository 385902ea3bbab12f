#include "tests/e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

PtySession::PtySession(const PtyOptions& options, const std::vector<std::string>& wrapper) {
  int slave = -1;
  winsize size = {25, 80, 0, 0};
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) std::abort();
  // A sysop's terminal in its usual cooked mode.
  tcgetattr(slave, &before_);
  pid_ = fork();
  if (pid_ == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    close(master_);
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm", 1);
    setenv("LANG", options.utf8 ? "C.UTF-8" : "C", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    for (const std::string& e : options.env) putenv(strdup(e.c_str()));
    const char* program = options.program.empty() ? QUILLBOX_BINARY : options.program.c_str();
    std::vector<char*> argv;
    for (const std::string& w : wrapper) argv.push_back(strdup(w.c_str()));
    argv.push_back(strdup(program));
    for (const std::string& a : options.args) argv.push_back(strdup(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  slaveKeep_ = slave;
}

PtySession::~PtySession() {
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slaveKeep_ >= 0) close(slaveKeep_);
}

void PtySession::Type(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void PtySession::Drain(int timeoutMs) {
  pollfd p = {master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buf[4096];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n > 0) screen_.append(buf, static_cast<std::size_t>(n));
}

bool PtySession::WaitFor(const std::string& text, int timeoutMs) {
  long end = NowMs() + timeoutMs;
  while (screen_.find(text) == std::string::npos) {
    long left = end - NowMs();
    if (left <= 0) return false;
    Drain(static_cast<int>(left < 50 ? left : 50));
  }
  return true;
}

int PtySession::Wait(int timeoutMs) {
  long end = NowMs() + timeoutMs;
  while (!reaped_) {
    Drain(10);
    pid_t r = waitpid(pid_, &status_, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      break;
    }
    if (NowMs() > end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      reaped_ = true;
      return -1;
    }
  }
  for (int i = 0; i < 5; ++i) Drain(5);
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

termios PtySession::ModesNow() const {
  termios now{};
  tcgetattr(slaveKeep_, &now);
  return now;
}
