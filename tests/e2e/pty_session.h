// Runs build/quillbox the way a sysop does: on a terminal (a pty whose
// master the test holds), in a working folder, with an environment, and
// reads the screen as it is written.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

#include "tests/e2e/child_io.h"

using PtyOptions = DoorOptions;

class PtySession {
 public:
  // wrapper: a command the door runs under ({"faketime", "-f", "+0 x20"}).
  explicit PtySession(const PtyOptions& options, const std::vector<std::string>& wrapper = {});
  ~PtySession();

  // Types bytes at the local keyboard.
  void Type(const std::string& bytes);
  // The sysop closes the terminal (its master): the terminal hangs up, and
  // the door, its session leader, gets the kernel's SIGHUP.
  void CloseTerminal();
  // Reads until the screen output holds `text` at or after `from` (true) or
  // timeoutMs passes.
  bool WaitFor(const std::string& text, int timeoutMs = 5000, std::size_t from = 0);
  // Waits for the process to end; returns its exit code, or -1 on a
  // signal or when it is still running after timeoutMs (it is then killed).
  int Wait(int timeoutMs = 5000);
  // Every byte the door wrote to its terminal so far.
  const std::string& Screen() const { return screen_; }
  // The terminal modes now, and as they were before the door started.
  termios ModesNow() const;
  const termios& ModesBefore() const { return before_; }
  pid_t Pid() const { return child_.pid; }

 private:
  void Drain(int timeoutMs);
  int master_ = -1;
  int slaveKeep_ = -1;  // keeps the terminal alive to read its modes at the end
  Child child_;
  std::string screen_;
  termios before_{};
};

// A caller on a real client (telnet, ssh) whose screen is `client`, at the
// door's first question: leaves `line` as the thought and saves, each key
// typed once the door waits for it. The door is the process that runs
// `program`. False, with the rest not typed, when the door is not found or
// a prompt does not come.
bool LeaveAThoughtAndSave(PtySession& client, const std::string& program, const std::string& line);
