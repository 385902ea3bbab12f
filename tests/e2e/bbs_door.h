// The door started the way Linux BBS software (Synchronet, ENiGMA, Mystic)
// starts a native door: forkpty() makes a pty whose slave is the door's
// standard input, output and error and its controlling terminal, left in
// the cooked mode forkpty() gives it; the test holds the master as the
// BBS does, and is the caller through it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

#include "tests/e2e/child_io.h"

using BbsDoorOptions = DoorOptions;

class BbsDoor {
 public:
  explicit BbsDoor(const BbsDoorOptions& options);
  ~BbsDoor();

  // The caller types.
  void Send(const std::string& bytes);
  // Reads until the caller has received `text` at or after `from` (true),
  // or timeoutMs passes.
  bool WaitFor(const std::string& text, int timeoutMs = 5000, std::size_t from = 0);
  const std::string& Received() const { return received_; }
  // Waits (up to two seconds) until the door sleeps in its idle step. The
  // door throws away keys typed ahead of a prompt, as on the PC; a key
  // typed once it waits is kept.
  void WaitUntilIdle();
  // Reads until the door has let go of the pty (the master reads EIO once
  // no one holds the slave): true, or false when timeoutMs passes. The
  // test's own look at the modes goes first.
  bool WaitForHangUp(int timeoutMs = 5000);
  // The BBS closes the master: the caller is gone.
  void CloseMaster();
  // Waits for the door to end; its exit code, or -1 on a signal or when it
  // is still running after timeoutMs (it is then killed).
  int Wait(int timeoutMs = 5000);
  // The pty's modes now, and as forkpty() made them.
  termios ModesNow() const;
  const termios& ModesBefore() const { return before_; }
  pid_t Pid() const { return child_.pid; }

 private:
  void Drain(int timeoutMs);
  int master_ = -1;
  int slaveKeep_ = -1;  // the test's own look at the pty's modes
  Child child_;
  std::string received_;
  termios before_{};
};

// Waits (up to two seconds) until the door with this pid sleeps in its
// idle step, waiting for a key.
void WaitUntilDoorIdle(pid_t pid);

// A second pty for DOOR_CONSOLE: the sysop's spare terminal, in cooked mode.
class SpareTerminal {
 public:
  SpareTerminal();
  ~SpareTerminal();
  std::string Path() const { return path_; }
  void Type(const std::string& bytes);
  bool WaitFor(const std::string& text, int timeoutMs = 5000);
  // The sysop closes the terminal (its master): it hangs up under the door.
  void Close();
  const std::string& Screen() const { return screen_; }
  termios ModesNow() const;
  const termios& ModesBefore() const { return before_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::string screen_;
  termios before_{};
};
