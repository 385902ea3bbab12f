// BIOS services of the virtual PC: the timer tick count, the keyboard
// buffer, the video cursor, and the local screen (DOS standard output).
//
// - The tick count runs at 18.2065 Hz from the host's monotonic clock; it
//   does not restart at midnight.
// - The local keyboard is the host's standard input (or the console named
//   for a stdio line), decoded into BIOS key words (scan code << 8 |
//   character) in a 16-slot buffer.
// - Everything written to the local screen also feeds a model of an 80x25
//   ANSI console, from which the BIOS cursor position is answered.
#pragma once

#include <cstdint>
#include <string_view>

// Timer ticks, 18.2065 a second, one consistent 32-bit value.
std::uint32_t BiosTickCount();

// Keyboard buffer (BIOS data area 0040:001Ah head, 001Ch tail).
bool BiosKeyBufferNotEmpty();  // head differs from tail
// Interrupt 16h, AH=01h: true (zero flag clear) when a key waits; key gets it.
bool BiosKeyPeek(std::uint16_t& key);
// Interrupt 16h, AH=00h: takes the next key, waiting (idle) until one comes.
// Returns false at once when the keyboard has ended and no key is left.
bool BiosKeyRead(std::uint16_t& key);
// The local keyboard can give no more keys (end of input, hung up, or none).
bool BiosKeyboardEnded();
// The buffer read in place, as a program may read the BIOS data area: the
// index-th key waiting (0: the one interrupt 16h gives next) goes to key
// and stays in the buffer; false when fewer keys wait.
bool BiosKeyWaiting(std::uint8_t index, std::uint16_t& key);

// Video, interrupt 10h page 0: cursor position, both 0-based.
void BiosGetCursor(std::uint8_t& row, std::uint8_t& column);
// Sets the cursor; a position sequence goes to the local screen.
void BiosSetCursor(std::uint8_t row, std::uint8_t column);
// The local screen scrolls rows 0 to bottom only (0-based; 24, the whole
// screen, again): the rows below stay put, as a status line does. The
// console's scroll region (DECSTBM, "\e[top;bottomr", or "\e[r" for the
// whole screen) goes to the local screen, and the cursor is put back where
// it was, as the region sequence homes it.
void BiosSetScrollRows(std::uint8_t bottom);

// The local screen (DOS standard output). Every write is checked: a failure
// is fatal. The bytes may wait in a queue, which goes to the screen when it
// fills, before the door waits or sleeps, and on the way out; the screen
// keeps their order.
void ConsoleWrite(std::string_view bytes);
