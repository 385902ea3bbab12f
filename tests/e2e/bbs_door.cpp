/*
 * Starts a door as a child process on a new pty and plays the caller through the master side. What
 * the door sends gathers in received_, so WaitFor can find text that an earlier wait has already
 * read. The test also keeps a descriptor on the slave to read the terminal modes, and must drop it
 * before a hang-up can show on the master. SpareTerminal is a second pty without a child.
 */
#include "tests/e2e/bbs_door.h"
#include "tests/e2e/child_io.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

BbsDoor::BbsDoor(const BbsDoorOptions& options) {
  winsize size = {25, 80, 0, 0};
  child_.pid = forkpty(&master_, nullptr, nullptr, &size);
  if (child_.pid < 0) std::abort();
  if (child_.pid == 0) {
    ExecDoor(options);
  }
  // A copy of the master leaked into a later child would keep the line up after CloseMaster.
  if (fcntl(master_, F_SETFD, FD_CLOEXEC) != 0) std::abort();
  slaveKeep_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveKeep_ >= 0) tcgetattr(slaveKeep_, &before_);
}

BbsDoor::~BbsDoor() {
  KillChild(child_);
  if (master_ >= 0) close(master_);
  if (slaveKeep_ >= 0) close(slaveKeep_);
}

void BbsDoor::Send(const std::string& bytes) { WriteAll(master_, bytes); }

void BbsDoor::Drain(int timeoutMs) { ReadInto(master_, received_, timeoutMs); }

bool BbsDoor::WaitFor(const std::string& text, int timeoutMs, std::size_t from) {
  return ReadUntil(received_, text, from, timeoutMs, [this](int ms) { Drain(ms); });
}

void WaitUntilDoorIdle(pid_t pid) {
  // The system call it is blocked in: poll (7) or ppoll (271) on x86-64.
  std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  // At most 2000 / 5 = 400 looks, then it returns without a result.
  for (int waited = 0; waited < 2000; waited += 5) {
    std::ifstream in(path);
    long call = -1;
    if (!(in >> call)) {
      // Not readable here: a pause long enough for the door to get there.
      usleep(200000);
      return;
    }
    if (call == 7 || call == 271) return;
    usleep(5000);
  }
}

void BbsDoor::WaitUntilIdle() { WaitUntilDoorIdle(child_.pid); }

bool BbsDoor::WaitForHangUp(int timeoutMs) {
  // While the test itself holds the slave, the master can't report the hang-up. ModesNow returns
  // zeroed modes from here on.
  if (slaveKeep_ >= 0) close(slaveKeep_);
  slaveKeep_ = -1;
  long end = NowMs() + timeoutMs;
  while (NowMs() < end) {
    pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return true;
    received_.append(buf, static_cast<std::size_t>(n));
  }
  return false;
}

void BbsDoor::CloseMaster() {
  if (master_ >= 0) close(master_);
  // Marked closed so that the destructor doesn't close a number the system may have given out
  // again.
  master_ = -1;
  // The test's look at the modes goes too: nothing holds the pty now.
  if (slaveKeep_ >= 0) close(slaveKeep_);
  slaveKeep_ = -1;
}

int BbsDoor::Wait(int timeoutMs) {
  // Draining goes on during the wait, since a door blocked on a full pty could not exit.
  return WaitForExit(child_, timeoutMs, [this](int ms) { Drain(ms); });
}

termios BbsDoor::ModesNow() const {
  termios now{};
  if (slaveKeep_ >= 0) tcgetattr(slaveKeep_, &now);
  return now;
}

SpareTerminal::SpareTerminal() {
  winsize size = {25, 80, 0, 0};
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
  // Neither end crosses exec, so a door reaches this terminal by opening Path().
  if (fcntl(master_, F_SETFD, FD_CLOEXEC) != 0 || fcntl(slave_, F_SETFD, FD_CLOEXEC) != 0) std::abort();
  tcgetattr(slave_, &before_);
  path_ = ttyname(slave_);
}

SpareTerminal::~SpareTerminal() {
  if (master_ >= 0) close(master_);
  close(slave_);
}

void SpareTerminal::Type(const std::string& bytes) { WriteAll(master_, bytes); }

void SpareTerminal::Close() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

bool SpareTerminal::WaitFor(const std::string& text, int timeoutMs) {
  return ReadUntil(screen_, text, 0, timeoutMs, [this](int ms) { ReadInto(master_, screen_, ms); });
}

termios SpareTerminal::ModesNow() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}
