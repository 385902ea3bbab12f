// The sysop's keys at the local keyboard: F9 (scan code 43h) sends line
// noise and drops the caller, F10 (44h) shows the termination notice and
// hands the caller back to the BBS. Every other extended key is discarded,
// once a program's DoorSysopKeyHook (when set) has seen it.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t ScanF9 = 0x43;
inline constexpr std::uint8_t ScanF10 = 0x44;

// Given the scan code of an extended local key: ends the process (F9, F10)
// or sets the key to character 0 and clears LastKeyExtended.
void SysopKey(std::uint8_t& key);
// A program's own use of the sysop's other extended keys: when set, SysopKey
// hands it the scan code of every key but F9 and F10 before it discards the
// key. Null unless the program sets it, and then the key is only discarded.
extern void (*DoorSysopKeyHook)(std::uint8_t scan);
// The caller's terminal takes no ANSI (a program told so by its drop file):
// the F10 notice then comes to the caller as plain lines, with no clear and
// no cursor moves. False unless a program sets it.
extern bool DoorCallerPlain;
// During work that makes no wait (a long file read, a long list
// screened): F9 or F10 among the local keys waiting acts at once, as
// DoorReadKey would have it act once it came to it; every other key stays
// for the reads to come. DoorOpenPort makes it the PC's work hook
// (platform/idle.h).
void SysopKeysDuringWork();
// Back to a fresh process's state: no hook (tests).
void SysopKeysReset();
