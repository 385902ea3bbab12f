// Why the library is ending the door, for a program that wants to know on
// its way out (an exit hook): set by the library's own ways out just before
// they end the process, and left alone otherwise.
#pragma once

#include <cstdint>

enum DoorEndCause : std::uint8_t {
  DoorEndUnknown,     // none of the library's own ways out
  DoorEndInactivity,  // no key for 120 seconds, or a transmitter stalled for 60
  DoorEndCarrier,     // the carrier dropped
  DoorEndSysopDrop,   // F9
  DoorEndSysopReturn, // F10
  DoorEndTimeUsedUp,  // the time allowance ran out (a program that enforces it)
};

extern DoorEndCause DoorEnding;
