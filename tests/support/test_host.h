// Test backends for the virtual PC: a clock the test advances, a scripted
// keyboard, a captured local screen, the simulated modem on every COM port
// (sim_modem.h), and an exit that unwinds back to the test instead of
// ending the process. Tests reach the host through this header only; the
// host table itself stays the platform's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/folders.h"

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
  bool consoleGone = false;         // the console's terminal has hung up (see Host.consoleGone)
  bool keyboardDropped = false;     // the PC let go of the console's keyboard
  bool screenDropped = false;       // ... and of its screen
  int year = 2026, month = 3, day = 21, hour = 9, minute = 5, second = 7;
  // The host's random source: these numbers first, in order, then a
  // sequence of its own, the same in every test, with no name of Save's
  // twice in it; none at all once noRandomSource is set.
  std::vector<std::uint32_t> unpredictable;
  bool noRandomSource = false;
  int unpredictableDraws = 0;       // numbers the door has drawn
  std::uint32_t processNumber = 0x4D2;  // the process's ID
  // An idle step moves the clock on to the next tick; with this set it
  // sleeps its whole time-out instead, as a host on which nothing arrives.
  bool waitsSleepThrough = false;
  std::vector<int> waitTimeouts;    // the time-out each idle step asked for, in ms
  std::vector<bool> waitsForKeys;   // whether each idle step wanted a local key
  int restores = 0;                 // times the terminals were put back
  // Lines the door gave the system log, each "info <ident>: <line>" or
  // "error <ident>: <line>", and what it set aside for standard error.
  std::vector<std::string> systemLog;
  std::string reportAside;
  std::function<void()> onWait;     // runs at every idle step, before the clock moves
  // Runs at every local screen write with its bytes, before they land.
  std::function<void(std::string_view bytes)> onScreenWrite;
  std::function<void()> onLocalTime;  // runs after every reading of the time of day
  // Runs at every lock or unlock of a file region, before the host's own;
  // an answer other than DosOk is the result instead (the host is not asked).
  std::function<int(bool lock)> onFileLock;
  // Runs at every read of a file, before the host's own (a slow disk may
  // move the clock on here).
  std::function<void()> onFileRead;
  // Reads of a folder: searches, and looks for a name in another case.
  int folderReads = 0;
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

// Keys typed at the local keyboard as the door asks for them: each group
// when the door next waits with nothing typed (the door flushes keys typed
// ahead before each question, so a group typed earlier would be lost).
// After the last group the keyboard ends, unless keyboardStaysOpen; onGroup
// runs as each group is typed. Runs as TestHost.onWait.
void TypeWhenAsked(std::vector<std::string> groups, bool keyboardStaysOpen = false,
                   std::function<void(const std::string& group)> onGroup = nullptr);
// Each key of `keys` as a group of its own, typed one at a time.
std::vector<std::string> OneByOne(const std::string& keys);

// The program's command line: the switches after its name. The strings are
// kept here for as long as the platform reads them.
void TestSetArguments(const std::vector<std::string>& switches);
// The full path of the program's own file, as the host would find it.
void TestSetProgramPath(std::string_view path);
// A signal arrives as its handler records it: SIGHUP the hang-up, any other
// the termination. The PC acts on it at its next service boundary.
void TestRaiseSignal(int signal);
// Pushes the output queued for every line out to the host line now, as the
// idle step and the way out do.
void TestFlushLines();
