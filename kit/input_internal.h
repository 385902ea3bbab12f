// The wiring between the kit's input, time and sysop-key files. Not
// installed.
//
// Every key the kit gives comes through one path (input.cpp): the caller's
// keys the decoder has ready, then caller bytes a terminal probe took off
// the line ahead of the door, then the library's key wait (DoorReadKey),
// which carries the door's rules. While that wait waits, the kit's pass
// (KitWaitPass) watches the time allowance; the sysop's extended keys reach
// the kit through the library's sysop-key hook (KitSysopKey).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quillbox/door.h"

namespace quillbox {

// The kit's input settings and where its reads stand: one instance.
struct KitInputRecord {
  bool timeLimitOn = false;     // EnforceTimeLimit(true)
  int addedMinutes = 0;         // what AddMinutes has given and taken
  int lastWarning = 0;          // minutes the last time warning named; 0: none since more were left
  bool chatKey = false;         // F1 chats
  bool timeKeys = false;        // F3 and F4 give and take five minutes
  bool (*sysopHook)(int key) = nullptr;  // OnSysopKey
  void (*chatEndedHook)() = nullptr;     // OnChatEnded
  void (*warningHook)(int minutesLeft) = nullptr;  // OnTimeWarning
  bool warningTextSet = false;           // SetTimeWarning gave the text
  std::string warningText;               // its text, "{}" for the minutes
  bool chatting = false;        // a chat is under way
  std::string* line = nullptr;  // the line ReadLine is reading, while it does
  const LineOptions* lineOptions = nullptr;
};
extern KitInputRecord KitInput;

// The kit's milliseconds, from the BIOS tick count (18.2 a second).
std::uint32_t KitNowMs();

// A caller's byte taken off the line before the door read it (probe.cpp):
// kept, in order, for the next reads.
void KitHoldCallerByte(std::uint8_t byte);
// The next caller byte that is already there, held or on the line, without
// waiting; false when none is.
bool KitCallerByteNow(std::uint8_t& byte);

// Cursor reports a terminal probe gave up waiting for (count), which may
// still come, up to kLateReportMs after it gave up (ms, KitNowMs): each that
// comes is taken out of the caller's keys.
inline constexpr std::uint32_t kLateReportMs = 10000;
void KitOweCursorReports(int count, std::uint32_t sinceMs);

// The caller's key decoder (the caller's table, KeyDecoderInitCaller: the
// local keyboard's built-in sequences and SyncTERM's and PuTTY's keys; a
// 250 ms escape delay, eight of them for a whole sequence): a byte in; the
// next key out once one is decoded (pending bytes whose delay has passed
// are typed first); drained empty.
void KitDecodeCallerByte(std::uint8_t byte);
bool KitDecodedKey(std::uint16_t& keyWord);
bool KitDecoderWaiting();
void KitDecoderDrain();

// The library's sysop-key hook pointed at the kit. Idempotent.
void KitInstallInputHooks();

// The kit's work on each pass of a key wait, and on entry to every kit read.
void KitWaitPass();

// The sysop's extended key (scan << 8) at the local keyboard, during a key
// wait: chat, the time keys, the door's hook (sysop_extra.cpp). True when
// one of them took the key.
bool KitSysopKeyTaken(int key);

// A text of the kit's own on a line of its own at both ends: CR LF first
// unless the cursor stands in the first column, CR LF after.
void KitMessageLine(std::string_view text);
// The line ReadLine is editing is shown again after a kit message broke
// into it (a time warning, a chat); nothing when no line is being read.
void KitRedrawLine();

// Back to a fresh process's state (tests).
void KitInputReset();

}  // namespace quillbox
