// The caller's time allowance: the minutes left by the local clock, and,
// when the door asks for it, the warnings at 3, 2 and 1 minutes and the end
// when none is left.
#include <cstdint>
#include <string>

#include "door/link/caller_input.h"
#include "door/link/end_cause.h"
#include "door/link/link_port.h"
#include "door/startup/session.h"
#include "kit/input_internal.h"
#include "kit/kit_internal.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

constexpr std::int32_t kHundredthsPerMinute = 60 * 100;
constexpr std::int32_t kHundredthsPerDay = 24 * 60 * kHundredthsPerMinute;

std::int32_t Hundredths(std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                        std::uint16_t hundredths) {
  return ((hour * 60 + minute) * 60 + second) * 100 + hundredths;
}

// Hundredths of a second since the allowance was set. The time of day
// restarts at midnight: a time of day far before the start is the next day.
// One a little before it is a clock set back, and counts as no time passed.
std::int32_t SinceAllowanceSet() {
  const DoorTimeOfDay& start = DoorSession.StartTime;
  DosTime now = DosGetTime();
  std::int32_t since = Hundredths(now.hour, now.minute, now.second, now.hundredths) -
                       Hundredths(start.hour, start.minute, start.second, start.hundredths);
  if (since <= -kHundredthsPerDay / 2) since += kHundredthsPerDay;
  return since < 0 ? 0 : since;
}

[[noreturn]] void TimeUsedUp() {
  DoorEnding = DoorEndTimeUsedUp;
  KitMessageLine("Your time is up.");
  DoorClosePort();
  PcExit(0);
}

// The warning's text for this many minutes: the door's, each "{}" the
// number, or the kit's own.
std::string WarningText(int minutes) {
  std::string number = std::to_string(minutes);
  if (!KitInput.warningTextSet) {
    return "You have " + number + (minutes == 1 ? " minute left." : " minutes left.");
  }
  std::string text;
  std::string_view rest = KitInput.warningText;
  std::size_t at = rest.find("{}");
  while (at != std::string_view::npos) {
    text += rest.substr(0, at);
    text += number;
    rest.remove_prefix(at + 2);
    at = rest.find("{}");
  }
  text += rest;
  return text;
}

void Warn(int minutes) {
  KitInput.lastWarning = minutes;
  std::string text = WarningText(minutes);
  if (!text.empty()) KitMessageLine(text);
  if (KitInput.warningHook != nullptr) KitInput.warningHook(minutes);
  KitRedrawLine();
}

}  // namespace

int MinutesLeft() {
  KitNeedStart("MinutesLeft");
  if (!DoorSession.TimeLimitActive) return -1;
  // The allowance less the whole minutes used: 0 once all of it is used.
  std::int32_t left = static_cast<std::int32_t>(DoorSession.MinutesLeft) + KitInput.addedMinutes -
                      SinceAllowanceSet() / kHundredthsPerMinute;
  return left < 0 ? 0 : static_cast<int>(left);
}

void EnforceTimeLimit(bool on) {
  KitNeedStart("EnforceTimeLimit");
  KitInput.timeLimitOn = on;
  KitInstallInputHooks();
  // A caller who comes in with fewer than 3 minutes hears of it now, not
  // at the first key wait, which may be a screen or more away.
  int left = MinutesLeft();
  if (on && left > 0 && left < 3 && KitInput.lastWarning != left) Warn(left);
}

int OfferedMinutes() {
  KitNeedStart("OfferedMinutes");
  return DoorSession.OfferedMinutesKnown ? DoorSession.OfferedMinutes : -1;
}

void SetTimeWarning(std::string_view text) {
  KitNeedStart("SetTimeWarning");
  KitInput.warningText = std::string(text);
  KitInput.warningTextSet = true;
}

void OnTimeWarning(void (*hook)(int minutesLeft)) {
  KitNeedStart("OnTimeWarning");
  KitInput.warningHook = hook;
}

void AddMinutes(int minutes) {
  KitNeedStart("AddMinutes");
  KitInput.addedMinutes += minutes;
  // Time given: the warnings come again as it runs out.
  if (minutes > 0) KitInput.lastWarning = 0;
}

void KitWaitPass() {
  // Not while the sysop chats with the caller, nor once the door is ending.
  if (KitInput.chatting || PcExitCode() >= 0) return;
  // The status line's time left stays current while the door waits.
  KitWaiting();
  if (!KitInput.timeLimitOn) return;
  int left = MinutesLeft();
  if (left < 0) return;
  if (left == 0) TimeUsedUp();
  // Each warning once, until time is given (AddMinutes) or more than 3
  // minutes are left again.
  if (left > 3) {
    KitInput.lastWarning = 0;
  } else if (KitInput.lastWarning == 0 || left < KitInput.lastWarning) {
    Warn(left);
  }
}

}  // namespace quillbox
