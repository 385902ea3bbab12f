// The virtual PC: the DOS, BIOS and hardware services the door is written
// against, provided on Linux.
//
// Principles of operation
// - One flow of control, no threads. Every service below is an "instruction
//   boundary" of the virtual PC: on entry it takes in what the host has
//   delivered (local keys, bytes on a caller's line, signals) and lets a
//   raised interrupt line reach its handler, unless interrupts are off.
// - DOS file services take DOS names ("C:\BBS\Door.Sys"). A name is mapped to
//   a host path here and only here: "\" and "/" both separate, a drive prefix
//   X: maps to $DOOR_DRIVE_X when set and is dropped otherwise, and a path
//   component that does not exist as written is matched without regard to
//   case. Each service returns a DOS result code; DosOk is 0.
// - The BIOS tick count runs at 18.2065 Hz from the host's monotonic clock;
//   it does not restart at midnight.
// - The local screen is the host's standard output (or the console named for
//   a stdio line). Everything written to it also feeds a model of an 80x25
//   ANSI console, from which the BIOS cursor position is answered.
// - The local keyboard is the host's standard input, decoded into BIOS key
//   words (scan code << 8 | character) in a 16-slot buffer.
// - I/O ports reach the emulated devices: 8250 UARTs at 3F8h, 2F8h, 3E8h and
//   2E8h (COM1-COM4, IRQ 4, 3, 4, 3), each wired to the host line named by
//   DOOR_COMn and opened when the program enables the UART's interrupt or
//   raises OUT2; the master 8259 at 20h/21h and the slave at A0h/A1h. Any
//   other port reads FFh. A raised, unmasked line reaches the handler on its
//   vector at the next service boundary while interrupts are on, and not
//   again before its end-of-interrupt.
// - PcIdle is the PC's HLT: it pushes out queued line output and sleeps in
//   the host until a local key or line input arrives, a stalled line can
//   take output, or the next timer tick is due.
// - PcExit runs the exit hooks (the door closes its link there), restores
//   every terminal the PC changed, and ends the process. Signals and fatal
//   faults leave the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text.h"

// ---------------------------------------------------------------- DOS files

enum DosError : std::uint16_t {
  DosOk = 0,
  DosFileNotFound = 2,
  DosPathNotFound = 3,
  DosTooManyFiles = 4,
  DosAccessDenied = 5,
  DosInvalidHandle = 6,
  DosWriteFault = 29,
  DosReadFault = 30,
  DosGeneralFailure = 31,
  DosDiskFull = 39,
  DosFileExistsError = 80,
};

using DosHandle = int;

enum DosOpenMode : std::uint8_t { DosReadOnly, DosReadWrite };

DosError DosOpen(std::string_view name, DosOpenMode mode, DosHandle& handle);
// Creates the file empty, replacing one of that name; opened read-write.
DosError DosCreate(std::string_view name, DosHandle& handle);
// Creates the file only if no file of that name exists (DOS function 5Bh).
DosError DosCreateNew(std::string_view name, DosHandle& handle);
DosError DosRead(DosHandle handle, void* buffer, std::uint32_t count, std::uint32_t& got);
// A write that cannot place every byte (a full disk) is DosDiskFull.
DosError DosWrite(DosHandle handle, const void* buffer, std::uint32_t count);
DosError DosSeek(DosHandle handle, std::uint32_t position);
DosError DosSeekEnd(DosHandle handle, std::uint32_t& position);
DosError DosFileSize(DosHandle handle, std::uint32_t& size);
// Cuts the file at the current position (DOS: a write of zero bytes).
DosError DosTruncateHere(DosHandle handle);
// Forces the file's data to the disk (DOS function 68h, commit file).
DosError DosCommit(DosHandle handle);
DosError DosClose(DosHandle handle);
DosError DosErase(std::string_view name);
// Renames, replacing a file of the new name in one step.
DosError DosRename(std::string_view from, std::string_view to);
// The host's own words for the last failed file service, for fatal reports.
const char* DosLastErrorText();

// The host path a DOS name maps to (exposed for tests and reports).
bool DosHostPath(std::string_view name, char* out, std::size_t cap);

// Text files read line by line, through a 4096-byte buffer.
//
// A line ends at CR (13), and one LF (10) right after the CR is skipped. With
// DosLinesEndAtLf a lone LF ends a line too (files written on Linux). Ctrl-Z
// (26) or the physical end ends the file, and a Ctrl-Z is never passed. A line
// longer than 255 characters keeps its first 255 and the rest is skipped. A
// read at the end gives an empty line. A failed read is remembered in
// `error` (the first one sticks) and ends the data.
enum DosLineEnds : std::uint8_t { DosLinesEndAtCr, DosLinesEndAtLf };

struct DosTextFile {
  DosHandle handle = -1;
  bool open = false;
  DosLineEnds lineEnds = DosLinesEndAtCr;
  std::uint8_t buffer[4096] = {};
  std::uint32_t position = 0;  // next unread byte in buffer
  std::uint32_t filled = 0;    // bytes held in buffer
  bool physicalEnd = false;    // the host file has no more bytes
  DosError error = DosOk;      // first read failure
};

DosError DosTextOpen(DosTextFile& file, std::string_view name, DosLineEnds lineEnds);
DosError DosTextRewind(DosTextFile& file);
bool DosTextEof(DosTextFile& file);
void DosTextReadLine(DosTextFile& file, Text255& line);
DosError DosTextClose(DosTextFile& file);

// ------------------------------------------------------------ time and date

struct DosTime {
  std::uint16_t hour, minute, second, hundredths;
};
struct DosDate {
  std::uint16_t year, month, day;
};
DosTime DosGetTime();
DosDate DosGetDate();

// ------------------------------------------------------------------- BIOS

// Timer ticks, 18.2065 a second, one consistent 32-bit value.
std::uint32_t BiosTickCount();

// Keyboard buffer (BIOS data area 0040:001Ah head, 001Ch tail).
bool BiosKeyBufferNotEmpty();  // head differs from tail
// Interrupt 16h, AH=01h: true (zero flag clear) when a key waits; key gets it.
bool BiosKeyPeek(std::uint16_t& key);
// Interrupt 16h, AH=00h: takes the next key, waiting (idle) until one comes.
// Returns false at once when the keyboard has ended and no key is left.
bool BiosKeyRead(std::uint16_t& key);
// The local keyboard can give no more keys (end of input, hung up, or none).
bool BiosKeyboardEnded();

// Video, interrupt 10h page 0: cursor position, both 0-based.
void BiosGetCursor(std::uint8_t& row, std::uint8_t& column);
// Sets the cursor; a position sequence goes to the local screen.
void BiosSetCursor(std::uint8_t row, std::uint8_t column);

// The local screen (DOS standard output). Every write is checked: a failure
// is fatal. Writes are complete when the call returns (no buffering).
void ConsoleWrite(std::string_view bytes);

// ------------------------------------------------------ ports and interrupts

std::uint8_t PortIn(std::uint16_t port);
void PortOut(std::uint16_t port, std::uint8_t value);

using InterruptHandler = void (*)();
InterruptHandler GetVector(std::uint8_t vector);  // DOS function 35h
void SetVector(std::uint8_t vector, InterruptHandler handler);  // DOS function 25h
void DisableInterrupts();  // CLI
void EnableInterrupts();   // STI

// HLT: flush queued line output, then sleep until input, room on a
// stalled line, or the next tick.
void PcIdle();
// HLT for a program whose loop only waits for input or for a tick count of
// its own: as PcIdle, but with no input the sleep runs on past the next
// tick up to BIOS tick `tick` (the next tick when that has passed), and at
// most about a second. A door waiting for a key wakes once a second in
// place of 18 times, which is what many idle nodes on one host cost.
void PcIdleUntil(std::uint32_t tick);

// ------------------------------------------------------------------ process

int PcArgCount();
std::string_view PcArg(int index);  // 1-based, as ParamStr
// The full path of the program's own file, with "/" separators.
std::string_view PcProgramPath();
// Pseudo-random integer below bound, from a fixed-seed generator.
std::uint16_t PcRandom(std::uint16_t bound);

// Hooks run once, newest first, on every way out of the process.
void PcAtExit(void (*hook)());
[[noreturn]] void PcExit(int code);
// A failed checked operation: a one-line report on the local screen, then
// PcExit with PcFatalExitCode.
inline constexpr int PcFatalExitCode = 3;
[[noreturn]] void PcFatal(std::string_view what);
// A failed file service: PcFatal with "cannot <action> <file>: " and the
// host's reason for the last failure.
[[noreturn]] void PcFileFatal(std::string_view action, std::string_view file);

// Runs at each service boundary; public so that a tight poll loop that makes
// no other platform call still lets the PC take in input.
void PcStep();
