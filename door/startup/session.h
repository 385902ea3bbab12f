// The door session record: who the caller is, how long the caller may stay,
// which serial port and interrupt line carry the call, and how output is
// mirrored. One program-wide instance, DoorSession, filled once by DoorInit
// (command line and drop file, in argument order) and read by everyone
// after; only the window and saved-cursor fields change later.
#pragma once

#include <cstdint>

#include "core/text.h"

struct DoorTimeOfDay {
  std::uint16_t hour;        // 0-23
  std::uint16_t minute;
  std::uint16_t second;
  std::uint16_t hundredths;  // hundredths of a second
};

struct DoorSessionRecord {
  // Caller identity.
  Text39 CallerName;                // the caller's name
  bool CallerNameKnown = false;     // the name came from the drop file or /N
  Text39 CallerInfo;                // second text about the caller, for the status line
  bool CallerInfoKnown = false;     // CallerInfo holds a value
  std::uint8_t PageLength = 0;      // caller's screen length in lines; DoorInit sets 24

  // Time allowance, kept for the calling program.
  std::uint16_t MinutesLeft = 0;    // whole minutes the caller may stay in the door
  bool TimeLimitActive = false;     // a time allowance applies
  DoorTimeOfDay StartTime = {0, 0, 0, 0};  // when the allowance was set
  std::uint8_t MaxDoorMinutes = 0;  // /Z: the longest the door may run, minutes
  std::int16_t OfferedMinutes = 0;  // the minutes the drop file offered, as it wrote them
  bool OfferedMinutesKnown = false; // a drop file offered minutes

  // Link and port.
  bool LocalOnly = true;            // no remote caller; the serial port is not touched
  bool RemoteActive = false;        // a remote caller is attached (the opposite of LocalOnly)
  bool StripLocalBell = false;      // /Q: bells removed from the local copy
  bool CtsFlow = false;             // /B: send only while the modem asserts CTS
  bool CarrierCheck = true;         // carrier loss is detected; /K clears it
  std::uint16_t ComIndex = 0;       // COM port number minus one, 0-3
  std::uint8_t IrqNumber = 4;       // interrupt request line, 0-15
  std::uint16_t PortBase = 0x03F8;  // base I/O address of the UART
  std::uint16_t IntVector = 0x0C;   // interrupt vector of the port's IRQ (0-255)
  std::uint8_t IntMask = 0xEF;      // ANDed into the master 8259's mask to open the IRQ

  // Screen control: window origin and size (1-based), saved local cursor.
  std::uint8_t WindowCol = 1;
  std::uint8_t WindowRow = 1;
  std::uint8_t SavedCursorCol = 1;
  std::uint8_t SavedCursorRow = 1;
  std::uint8_t WindowWidth = 0;     // at most 80; not consulted before DoorSetWindow
  std::uint8_t WindowHeight = 0;    // at most 24; not consulted before DoorSetWindow

  // Start-up bookkeeping, read only while DoorInit runs.
  bool DropFileSeen = false;        // a drop-file switch or /9 was met
  bool DropFileLocal = false;       // the drop file says the caller is local
  bool LocalForced = false;         // /L, or a drop file that forces local mode
  bool SwitchCSeen = false;
  bool SwitchISeen = false;
  bool SwitchNSeen = false;         // /N with a non-empty name
  bool SwitchASeen = false;
  bool SwitchYSeen = false;
  bool SwitchZSeen = false;

  // Values kept for the calling program.
  Text79 ProgramDir;                // the program's directory, with its trailing separator (/9)
  Text79 HallOfFamePath;            // path of the Hall of Fame file
  std::uint8_t HallOfFameLimit = 20;  // /X value 1-19; 20: not given
  std::uint16_t ATimeLeft = 10;     // /A value, at least 5
  Text255 JText;                    // the /J text
  std::uint8_t ExtraSwitchPos[6] = {0, 0, 0, 0, 0, 0};  // argument position of + - = ] [ .
};

extern DoorSessionRecord DoorSession;

// Back to a fresh process's record (tests).
void DoorSessionReset();

// Base address of COM1 to COM4, indexed by ComIndex.
inline constexpr std::uint16_t ComBasePorts[4] = {0x03F8, 0x02F8, 0x03E8, 0x02E8};
// Interrupt vector of IRQ 0 to 15.
inline constexpr std::uint8_t IrqVectors[16] = {0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
                                                0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77};
// Master 8259 mask value of IRQ 0 to 15; IRQ 8-15 open the cascade line (IRQ 2).
inline constexpr std::uint8_t IrqMasks[16] = {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F,
                                              0xFB, 0xFB, 0xFB, 0xFB, 0xFB, 0xFB, 0xFB, 0xFB};
// The extra switch characters whose positions ExtraSwitchPos keeps, in order.
inline constexpr char ExtraSwitchChars[6] = {'+', '-', '=', ']', '[', '.'};

// Sets the allowance from the whole minutes a drop file offers (16-bit signed).
void ApplyTimeAllowance(std::int16_t minutes);
// Applies the /Z value in MaxDoorMinutes to the allowance.
void ApplyMaxDoorTime();
