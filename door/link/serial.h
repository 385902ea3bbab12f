// Serial port driver: one 8250-family UART at DoorSession.PortBase, its
// interrupt line on the 8259.
//
// Principles of operation
// - Receiving is by interrupt. SerialInterrupt, on the port's vector, takes
//   at most one byte per interrupt from RBR into ReceiveRing (1024 bytes).
//   When the ring is full the newest byte is read and dropped; the bytes
//   held stay. The main flow drains the ring with SerialReadChar. The ring
//   is named to the PC at install (SetReceiveBuffer), which hands the UART
//   a byte only while the ring has room: the rest of a burst waits on the
//   line, so in practice nothing reaches a full ring.
// - The handler alone stores bytes and moves the write position; the main
//   flow alone moves the read position. Count changes by one indivisible
//   step on each side; SerialFlush holds the receive interrupt off while it
//   sets the write position and the count together.
// - Sending is by polling LSR's THRE bit (and MSR's CTS with /B), testing the
//   carrier and the clock on every unsuccessful poll, with the PC's idle step
//   between polls: a busy transmitter sleeps until the line can take output
//   (or input, a signal, the next carrier look or the 60-second mark comes),
//   so a stalled line costs no CPU. A byte that cannot go for more than 60
//   seconds ends the door.
// - The line is opened on the master 8259 by ANDing IntMask into its mask.
//   IRQ 8-15 (vectors 70h-77h) sit on the slave behind the master's cascade
//   line: their own bit is cleared in the slave's mask as well, and every
//   end-of-interrupt goes to the slave first, then to the master.
// - The line's speed and format are never touched. DTR, RTS and OUT2 go up
//   at install and stay up at removal, so the line survives the hand-back to
//   the BBS; only SerialHangUp drops them.
#pragma once

#include <cstdint>

struct ReceiveRingRecord {
  std::uint8_t buffer[1024];      // positions 1 to 1024 are buffer[0..1023]
  std::int16_t size;              // 1024 once installed
  volatile std::int16_t count;    // bytes held, 0 to 1024
  std::uint16_t writePosition;    // 1-based: where the next received byte goes
  std::uint16_t readPosition;     // 1-based: the oldest byte held
};

extern ReceiveRingRecord ReceiveRing;

void SerialInstall();
void SerialRemove();
void SerialSend(std::uint8_t byte);
bool SerialCharReady();
std::uint8_t SerialReadChar();
// The oldest byte held, left in the ring; false when the ring is empty.
bool SerialPeekChar(std::uint8_t& byte);
void SerialFlush();
void SerialHangUp();
void SerialInterrupt();
// Back to a fresh process's state: no driver installed, no vector saved
// (tests).
void SerialReset();
