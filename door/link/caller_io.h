// Caller input and output.
//
// Every text the door shows goes through DoorWrite: to the caller over the
// serial line first (unless local-only), then to the local screen. Every key
// comes through DoorReadKey, from the caller's receive ring or the local
// keyboard, with the inactivity bell at 60 seconds, the inactivity exit at
// 120 seconds and the carrier-loss exit; in local-only mode it waits without
// limit. Waits poll in the order the tests are stated and call the PC's idle
// step between passes, so a waiting door uses no CPU.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text.h"

// Set by LocalReadKey when the key read was an extended key (character 0);
// cleared at the start of every read and by SysopKey when it discards one.
extern bool LastKeyExtended;

void DoorWrite(std::string_view text, bool endLine);
std::uint8_t DoorReadKey();
void DoorFlushInput();
void DoorOpenPort();
void DoorClosePort();
[[noreturn]] void DoorTimeoutExit(bool ringBell);
// True when the file opens as an existing file for reading and writing.
bool DoorFileExists(std::string_view name);
// True when the file exists, or can be created and erased again.
bool DoorPathValid(std::string_view name);

bool LocalKeyPressed();
std::uint8_t LocalReadKey();

void TickStamp(std::uint32_t& stamp);
// True when more than `seconds` whole seconds (ticks / 18.2) have passed.
bool SecondsElapsed(std::uint32_t stamp, std::uint16_t seconds);
std::uint16_t MinWord(std::uint16_t a, std::uint16_t b);
