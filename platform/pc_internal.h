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
// A SIGHUP arrived: the devices say whether it was for a caller's line.
bool PortsTakeHangUp();

// The keyboard (pc_bios.cpp): the keyboard interrupt moves host bytes into
// the BIOS buffer; a SIGHUP for the local terminal ends the keyboard; the
// decoder's escape timer bounds the idle sleep (ms, -1: none).
void BiosKeyboardStep();
void BiosKeyboardHangUp();
int BiosKeyboardTimeout();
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

// The process is on its way out (PcExit has begun).
bool PcExiting();

// Back to the state of a fresh process (tests only).
void PcReset();
void PortsReset();
void BiosReset();
void IdleReset();
