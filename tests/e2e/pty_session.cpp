/*
 * Starts a door in a child on a pty of its own and plays the person at it: keys go in at the
 * master, and output piles up in screen_. WaitFor and Wait both hand Drain to their wait loops, so
 * output is gathered during either.
 */
#include "tests/e2e/pty_session.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/e2e/bbs_door.h"
#include "tests/support/board_text.h"

PtySession::PtySession(const PtyOptions& options, const std::vector<std::string>& wrapper) {
  int slave = -1;
  winsize size = {25, 80, 0, 0};
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) std::abort();
  // A sysop's terminal in its usual cooked mode.
  tcgetattr(slave, &before_);
  child_.pid = fork();
  if (child_.pid == 0) {
    // TIOCSCTTY needs a session leader without a controlling terminal, which setsid makes of the
    // child.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    close(master_);
    ExecDoor(options, wrapper);
  }
  slaveKeep_ = slave;
}

PtySession::~PtySession() {
  KillChild(child_);
  if (master_ >= 0) close(master_);
  if (slaveKeep_ >= 0) close(slaveKeep_);
}

void PtySession::Type(const std::string& bytes) { WriteAll(master_, bytes); }

void PtySession::CloseTerminal() {
  if (master_ >= 0) close(master_);
  // The destructor closes only descriptors not below 0, so -1 keeps it from closing this number
  // again.
  master_ = -1;
}

void PtySession::Drain(int timeoutMs) { ReadInto(master_, screen_, timeoutMs); }

bool PtySession::WaitFor(const std::string& text, int timeoutMs, std::size_t from) {
  return ReadUntil(screen_, text, from, timeoutMs, [this](int ms) { Drain(ms); });
}

int PtySession::Wait(int timeoutMs) {
  return WaitForExit(child_, timeoutMs, [this](int ms) { Drain(ms); });
}

termios PtySession::ModesNow() const {
  termios now{};
  tcgetattr(slaveKeep_, &now);
  return now;
}

bool LeaveAThoughtAndSave(PtySession& client, const std::string& program, const std::string& line) {
  // The door is not the client's own child, so its pid is looked up; it serves to wait for
  // idleness before each key.
  pid_t door = ProcessRunning(program);
  if (door <= 0) return false;
  WaitUntilDoorIdle(door);
  client.Type("y");
  if (!client.WaitFor(kEntry)) return false;
  WaitUntilDoorIdle(door);
  client.Type(line + "\r");
  if (!client.WaitFor(line + "\r\n")) return false;
  WaitUntilDoorIdle(door);
  client.Type("\r");
  if (!client.WaitFor(kCommand)) return false;
  WaitUntilDoorIdle(door);
  client.Type("s");
  return true;
}
