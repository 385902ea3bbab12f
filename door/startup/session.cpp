/*
 * Holds the session record and turns the drop file's offer and the /Z cap into MinutesLeft; the
 * Seen flags let whichever is applied second keep the smaller.
 */
#include "door/startup/session.h"

#include "core/numbers.h"
#include "platform/dos.h"

DoorSessionRecord DoorSession;

void DoorSessionReset() { DoorSession = DoorSessionRecord{}; }

static DoorTimeOfDay TimeOfDayNow() {
  DosTime t = DosGetTime();
  return DoorTimeOfDay{t.hour, t.minute, t.second, t.hundredths};
}

void ApplyTimeAllowance(std::int16_t offered) {
  DoorSession.OfferedMinutes = offered;
  DoorSession.OfferedMinutesKnown = true;
  // Two minutes are kept back for the way out; short allowances get 8.
  std::uint16_t minutes = offered < 10 ? 8 : static_cast<std::uint16_t>(offered - 2);
  DoorSession.TimeLimitActive = true;
  if (DoorSession.SwitchZSeen) {
    minutes = MinWord(minutes, static_cast<std::uint16_t>(DoorSession.MaxDoorMinutes - 2));
  }
  // An offer of 60 leaves 58, cut to 50 here; with /Z at 20 it is already down to 18.
  DoorSession.MinutesLeft = MinWord(minutes, 50);
  DoorSession.StartTime = TimeOfDayNow();
}

void ApplyMaxDoorTime() {
  std::uint16_t cap = static_cast<std::uint16_t>(DoorSession.MaxDoorMinutes - 2);
  // The allowance already set can only shrink, say from 28 to 18 for a /Z of 20, and StartTime
  // stays.
  if (DoorSession.DropFileSeen) {
    DoorSession.MinutesLeft = MinWord(DoorSession.MinutesLeft, cap);
    return;
  }
  DoorSession.TimeLimitActive = true;
  DoorSession.MinutesLeft = MinWord(cap, 50);
  DoorSession.StartTime = TimeOfDayNow();
}
