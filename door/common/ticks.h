// The door's timer: stamps of the BIOS tick count and whole seconds since
// one. A stamp is a 32-bit copy of the tick count; differences are taken as
// signed 32-bit values, so a wait never hangs when the count wraps.
#pragma once

#include <cstdint>

// Stores the current tick count in stamp.
void TickStamp(std::uint32_t& stamp);
// True when more than `seconds` whole seconds (ticks / 18.2, truncated) have
// passed since stamp: for 60 seconds at 1111 ticks, for 120 at 2203.
bool SecondsElapsed(std::uint32_t stamp, std::uint16_t seconds);
// The tick count a wait for `due` sleeps to when it is to look again at
// least every `ticks`: that many from now, or due when it comes sooner.
std::uint32_t WakeWithin(std::uint32_t due, std::uint32_t ticks);
