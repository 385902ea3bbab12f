#include "tests/e2e/pty_session.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

PtySession::PtySession(const PtyOptions& options, const std::vector<std::string>& wrapper) {
  int slave = -1;
  winsize size = {25, 80, 0, 0};
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) std::abort();
  // A sysop's terminal in its usual cooked mode.
  tcgetattr(slave, &before_);
  child_.pid = fork();
  if (child_.pid == 0) {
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
  KillChild(child_);
  if (master_ >= 0) close(master_);
  if (slaveKeep_ >= 0) close(slaveKeep_);
}

void PtySession::Type(const std::string& bytes) { WriteAll(master_, bytes); }

void PtySession::Drain(int timeoutMs) { ReadInto(master_, screen_, timeoutMs); }

bool PtySession::WaitFor(const std::string& text, int timeoutMs) {
  return ReadUntil(screen_, text, 0, timeoutMs, [this](int ms) { Drain(ms); });
}

int PtySession::Wait(int timeoutMs) {
  return WaitForExit(child_, timeoutMs, [this](int ms) { Drain(ms); });
}

termios PtySession::ModesNow() const {
  termios now{};
  tcgetattr(slaveKeep_, &now);
  return now;
}
