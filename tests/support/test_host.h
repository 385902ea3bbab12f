// Test backends for the virtual PC: a clock the test advances, a scripted
// keyboard, a captured local screen, the simulated modem on every COM port
// (sim_modem.h), and an exit that unwinds back to the test instead of
// ending the process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct TestExit {
  int code;
};

struct TestHostState {
  std::uint64_t nanos = 0;          // the monotonic clock
  std::string screen;               // every byte written to the local screen
  std::string keys;                 // bytes still to be typed at the keyboard
  bool keyboardEnds = false;        // after `keys`, the keyboard has ended
  bool keyboardIsTerminal = false;  // keys are terminal bytes to decode (F10 = "\x1b[21~")
  bool failScreenWrites = false;    // every local screen write fails
  int year = 2026, month = 3, day = 21, hour = 9, minute = 5, second = 7;
  std::function<void()> onWait;     // runs at every idle step, before the clock moves
  std::function<void()> onScreenWrite;  // runs at every local screen write, before it lands
};

extern TestHostState TestHost;

// Resets the virtual PC, the door library's and the board's state to those
// of a fresh process and wires the test backends in.
void TestHostInstall();

// Runs body; returns the exit code it ended the process with, or -1 when it
// returned.
int RunToExit(const std::function<void()>& body);

// Advances the clock by whole BIOS ticks.
void AdvanceTicks(std::uint32_t ticks);

// A fresh temporary folder, made the current directory for the test's life.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
  std::string previous_;
};
