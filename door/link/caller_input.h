// Caller input: every key comes through DoorReadKey, from the caller's
// receive ring or the local keyboard, with the inactivity bell at 60
// seconds, the inactivity exit at 120 seconds and the carrier-loss exit; in
// local-only mode it waits without limit. Waits poll in the order the tests
// are stated and call the PC's idle step between passes, so a waiting door
// uses no CPU.
#pragma once

#include <cstdint>

// Waits for one key. A received character goes before a local key; the
// sysop's extended local keys go to SysopKey (F9 and F10 end the door, any
// other gives character 0).
std::uint8_t DoorReadKey();
// Where the key DoorReadKey gave last came from: true for a character off
// the caller's line, false for a local key.
extern bool LastKeyFromCaller;
// After DoorReadKey gave the caller's ESC: true when it began one of the
// terminal's key sequences (a cursor, editing or function key), whose other
// bytes are then taken off the ring, so the key does nothing. Only a line
// that hands such sequences over whole says so (a UTF-8 caller's, which
// holds a lone ESC back for the key gap, core/terminal_filter.h): there an
// ESC with '[' or 'O' already behind it is a key. On any other line, or
// after any other key, false and nothing is taken: ESC is Escape.
bool DoorTakeKeySequence();
// A program's own work while a key wait waits (a time allowance to watch,
// say): when set, it runs at the start of every pass of DoorReadKey's waits
// and of LocalReadKey's, before their tests; it may write, and may end the
// door. Null unless the program sets it, and then the waits are as above.
extern void (*DoorWaitHook)();
// Discards waiting local keys (extended ones without effect) and, unless
// local-only, the received characters.
void DoorFlushInput();
// Back to a fresh process's state: no hook, no key read yet (tests).
void DoorInputReset();
