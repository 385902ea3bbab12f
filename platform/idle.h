// The service boundary and the idle step of the virtual PC.
//
// One flow of control, no threads. Every PC service is an "instruction
// boundary": on entry it takes in what the host has delivered (local keys,
// bytes on a caller's line, signals) and lets a raised interrupt line reach
// its handler, unless interrupts are off. The idle step is the PC's HLT: it
// pushes out queued line output and sleeps in the host until a local key or
// line input arrives, a stalled line can take output, or the next timer
// tick is due.
#pragma once

#include <cstdint>

// Runs at each service boundary; public so that a tight poll loop that makes
// no other platform call still lets the PC take in input. A boundary that
// has nothing to look at costs one decrement: the PC takes a whole step
// (input, signals, interrupts) when a service has changed what a step looks
// at, after every wait, and otherwise every so many boundaries (the host
// says how many; the test host: every one).
extern std::uint32_t PcBoundariesToStep;
void PcStepNow();
inline void PcStep() {
  if (--PcBoundariesToStep == 0) PcStepNow();
}

// A program's look at its own rules during work that makes no wait (a
// file read line by line, a folder searched): when set, the file services
// run it at their boundary every few timer ticks (about five times a
// second) for as long as the work goes on, so that the sysop's keys still
// act during it. It may write, and may end the program. It is not run from
// inside itself, nor once the process is on its way out.
extern void (*PcWorkHook)();

// HLT: flush queued line output, then sleep until input, room on a
// stalled line, or the next tick.
void PcIdle();
// HLT for a program whose loop only waits for input or for a tick count of
// its own: as PcIdle, but with no input the sleep runs on past the next
// tick up to BIOS tick `tick` (the next tick when that has passed). While
// a line's carrier is a modem's DCD, which no host event reports, the sleep
// is about a second at most, so that a carrier lost shows within a second;
// on every other line its hang-up ends the sleep. A door waiting for a key
// then wakes only at its own deadline, which is what many idle nodes on one
// host cost.
void PcIdleUntil(std::uint32_t tick);
