// The local keyboard, as the door reads it: BIOS key words, with the
// extended keys (character 0) flagged.
#pragma once

#include <cstdint>

// Set by LocalReadKey when the key read was an extended key (character 0);
// cleared at the start of every read and by SysopKey when it discards one.
extern bool LastKeyExtended;

// True when a key waits in the BIOS keyboard buffer.
bool LocalKeyPressed();
// Waits for a local key: its character, or for an extended key its scan
// code with LastKeyExtended set. A keyboard that has ended (end of piped
// input, a hung-up terminal) can give no key: the door then ends with a
// fatal report rather than wait for ever. A program's DoorWaitHook
// (caller_input.h) runs on every pass of the wait.
std::uint8_t LocalReadKey();
// Back to a fresh process's state (tests).
void LocalKeysReset();
