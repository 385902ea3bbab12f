/*
 * Measures waits as wrapping 32-bit differences between BIOS tick counts.
 */
#include "door/common/ticks.h"

#include "platform/bios.h"

void TickStamp(std::uint32_t& stamp) { stamp = BiosTickCount(); }

bool SecondsElapsed(std::uint32_t stamp, std::uint16_t seconds) {
  std::int32_t ticks = static_cast<std::int32_t>(BiosTickCount() - stamp);
  // Divided by 18.2 and truncated toward zero, in integers: ticks * 10 / 182.
  std::int64_t elapsed = static_cast<std::int64_t>(ticks) * 10 / 182;
  // For 60 seconds, 1110 ticks give 60, not yet more; 1111 give 61.
  return elapsed > static_cast<std::int64_t>(seconds);
}

std::uint32_t WakeWithin(std::uint32_t due, std::uint32_t ticks) {
  std::uint32_t wake = BiosTickCount() + ticks;
  // The signed difference keeps the order right across a wrap; a due already past comes back
  // unchanged.
  return static_cast<std::int32_t>(wake - due) < 0 ? wake : due;
}
