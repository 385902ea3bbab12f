// The simulated modem: the host line behind each COM port in unit tests.
//
// The test plays the caller and the modem: it puts bytes on the line
// (toDoor), reads what the door sent (fromDoor), sets carrier and CTS,
// limits how much the line takes before it stalls (room) and in one write
// (chunk), hangs up after a number of bytes the door sent, makes the open
// fail, and reads back every change of DTR and RTS with the tick it came
// at. As a modem set to hang up on DTR, it drops carrier when DTR drops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/terminal_filter.h"

struct SimModemControl {
  std::uint32_t tick;   // BIOS tick count when the UART changed the lines
  std::uint8_t lines;   // DTR 01h, RTS 02h
  std::size_t sentBefore;  // bytes the door had sent by then
};

// A change of the caller's terminal the door made.
struct SimModemTerminalSet {
  TerminalKind kind;
  std::size_t sentBefore;  // bytes the door had sent by then
};

struct SimModemLine {
  std::string device = "/dev/sim";   // the name the line reports
  std::string openError;             // non-empty: the open fails with this reason
  int opens = 0;                     // times the door opened the line
  bool open = false;                 // open and not yet closed
  bool carrier = true;               // DCD
  // The carrier's loss wakes a wait, as a pty's or a socket's hang-up does;
  // otherwise it is a modem's DCD, which the door must look at.
  bool carrierReported = false;
  bool cts = true;                   // CTS
  std::string toDoor;                // the caller's bytes not yet read by the door
  std::string fromDoor;              // every byte the door sent
  std::size_t room = static_cast<std::size_t>(-1);  // bytes the line takes before it stalls
  std::size_t chunk = static_cast<std::size_t>(-1);  // bytes one write takes at the most
  // A wait never finds the line able to take output, though it may: only a
  // write finds out (a Unix socket until three quarters of its buffer have
  // drained).
  bool roomUnreported = false;
  // The caller hangs up (carrier drops) once the door has sent this many
  // bytes; the line takes no more after that.
  std::size_t hangUpAfter = static_cast<std::size_t>(-1);
  int writes = 0;                    // host writes that took bytes
  int writeAttempts = 0;             // host writes tried, whether they took bytes or none
  std::vector<SimModemControl> controls;  // DTR/RTS history
  bool controlling = false;          // the line is the process's controlling terminal
  // The caller's terminal as the line serves it (bytes pass as they are
  // either way: a UTF-8 line hands key sequences over whole, which the
  // test does by sending them in one piece), and every change of it.
  TerminalKind terminal = TerminalPc;
  std::vector<SimModemTerminalSet> terminalSets;
};

extern SimModemLine SimModem[4];

// Fresh modems on all four ports, wired into the host table.
void SimModemInstall();

// The caller's keys on the line of COM1, each group sent when the door next
// waits with nothing of the caller's left to read (the door flushes what
// came ahead before each question). Runs as TestHost.onWait.
void CallerTypesWhenAsked(std::vector<std::string> groups);
