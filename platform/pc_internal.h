// Wiring between the PC-side services inside platform/. Not for the door.
#pragma once

#include <cstdint>

#include "platform/host/host.h"
#include "platform/idle.h"

// Ports and devices (pc_ports.cpp): take in line input, raise and deliver
// interrupts; push queued line output to the host; shut the lines down on
// the way out (output flushed, host modes restored, DTR as the door left it).
void PortsStep();
// The idle step's flush; a line that took nothing before is tried again.
// True when such a line took bytes now: its transmitter has room.
bool PortsFlushOutput();
// After a wait: the lines the host found writable may be written again.
void PortsAfterWait();
void PortsShutdown();
// The lines the idle step should wake for: input the UARTs can take, and
// output waiting in a transmit queue.
HostWaitLines PortsWaitLines();
// A caller's line is open: the door serves a caller (a lost console is
// then dropped, not fatal).
bool PortsLineOpen();
// An open line's carrier is a modem's DCD, which the PC learns of only by
// looking (Host.lineCarrierPolled).
bool PortsCarrierPolled();

// The keyboard (pc_bios.cpp): the keyboard interrupt moves host bytes into
// the BIOS buffer; the decoder's escape timer bounds the idle sleep (ms,
// -1: none).
void BiosKeyboardStep();
int BiosKeyboardTimeout();
// The local console went away (its terminal hung up, or a SIGHUP was for
// it): the keyboard ends; while a caller is served the screen goes too and
// the door carries on for the caller, otherwise a later write to the screen
// fails as before.
void BiosConsoleLost();
// The keyboard interrupt could take a key now: the buffer has room, and the
// keyboard has not ended. The idle step looks at the keyboard only then.
bool BiosKeyboardWantsKeys();

// A PC service that changed what a step looks at (a register that can raise
// or deliver an interrupt, a vector, a key taken from the buffer): the next
// service boundary takes a whole step however soon it comes.
inline void PcWantStep() { PcBoundariesToStep = 1; }

// The local screen's queue (pc_bios.cpp) goes to the host: before every
// wait, on the way out, and before a fatal report. False when the host
// could not write it (the bytes are dropped).
bool BiosFlushScreen();
// The same, with a failure fatal as every failed screen write is (unless a
// termination signal stopped it: the door then ends as the signal asks).
void BiosFlushScreenChecked();
// A termination signal seen and not yet acted on ends the door now, as the
// service boundary would (pc_idle.cpp); for a write the signal cut short.
void PcTakeTermination();

// A file service's boundary (pc_idle.cpp). File services make no wait and
// a slow file system may take long over each, so besides the counted step
// the PC takes a whole one at the first file service of every timer tick,
// and the program's work hook has its look every few ticks.
void PcFileBoundary();
// File work is about to begin (an open, a search): what the caller's line
// and the local screen have queued goes first, so that neither waits
// behind the work for the next wait.
void PcBeforeFileWork();

// The process is on its way out (PcExit has begun).
bool PcExiting();
// When the way out's grace ends (monotonic nanoseconds): the lines are
// drained until then at most.
std::uint64_t PcGraceEnds();

// Back to the state of a fresh process (tests only).
void PcReset();
void PortsReset();
void BiosReset();
void IdleReset();
