// The host side of the virtual PC: what its services are wired to on Linux.
// Inside platform/ and the test support only; a door program never sees it.
//
// The PC-side services (platform/pc.h and its neighbours) reach the host
// only through the one table below, filled with the Linux backends by
// PcStart. Tests replace entries (a test clock, a scripted keyboard, a
// captured screen, a simulated modem) without touching anything above the
// platform, as SQLite's syscall table allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/key_decoder.h"
#include "core/terminal_filter.h"
#include "core/text.h"
#include "platform/dos.h"

struct HostDateTime {
  int year, month, day, hour, minute, second, hundredths;
};

// Result of a non-blocking read of the local keyboard or a line.
enum HostReadResult : int { HostReadNone = 0, HostReadEnded = -1 };
// Result of a non-blocking write to a line that has hung up.
enum HostWriteResult : int { HostWriteHungUp = -1 };

// What the idle step waits on: the lines (bit n stands for COM n+1), and
// the local keyboard.
struct HostWaitLines {
  std::uint8_t read;   // input wanted
  std::uint8_t write;  // output queued
  bool keys;           // a key wanted: the BIOS buffer has room for one
};

// How a file is opened: an existing one for reading, or for reading and
// writing; created empty (replacing one of the name); created only when no
// file has the name; for appending (reading and writing, every write at
// the end, O_APPEND), made new when there is none.
enum HostOpenKind : std::uint8_t {
  HostOpenRead,
  HostOpenReadWrite,
  HostOpenCreate,
  HostOpenCreateNew,
  HostOpenAppend,
};

struct HostTable {
  // Monotonic clock in nanoseconds.
  std::uint64_t (*monotonicNanos)();
  // Local time of day and date.
  void (*localTime)(HostDateTime& now);
  // A number from the kernel's random source, which no other process can
  // work out; false when the host has none. Not the PC's pseudo-random
  // generator, which starts from the same seed on every run.
  bool (*unpredictable)(std::uint32_t& value);
  // The process's ID, which no other live process of the host's PID
  // namespace has.
  std::uint32_t (*processNumber)();

  // Writes all bytes (code page 437 with the door's ANSI sequences) to the
  // local screen, waiting for a screen slow to take them; false on failure,
  // or when a termination signal or the end of the way out's grace stopped
  // the wait.
  bool (*consoleWrite)(const char* bytes, std::size_t count);
  // True once the local console's terminal has gone away: a write to its
  // screen met EIO, or its keyboard (on the screen's terminal) read the
  // hang-up, or a SIGHUP told of it (takeHangUpSignal).
  bool (*consoleGone)();
  // The PC goes on without its local keyboard, and without its screen too
  // when `screen` is set: neither is read or written again (a fatal report
  // goes to standard error), and the terminal gets its modes back now.
  void (*consoleDrop)(bool screen);
  // Sets the local terminal's scroll region to rows 1 to bottom+1 (DECSTBM;
  // bottom 24 or more: the whole screen). The PC's own service, not bytes
  // of the door's text, which never set it. False on failure.
  bool (*consoleScrollRows)(std::uint8_t bottom);
  // True when the PC may gather screen output and hand it over in large
  // writes (before every wait and on the way out); false when each write is
  // to reach the screen at once.
  bool consoleQueued;
  // Writes a fatal fault's report where the sysop will see it: the local
  // screen, or standard error when there is none; false on failure.
  bool (*fatalReport)(const char* bytes, std::size_t count);
  // Writes one line (no control characters; code page 437) to the system
  // log under `ident`: a notice, or with `fault` an error. Best effort.
  void (*systemLog)(const char* ident, const char* line, std::size_t count, bool fault);
  // Writes a start-up error's one-line report to standard error when the
  // door has no local screen (none, or /dev/null) and standard error is
  // not a caller's line; nothing otherwise. Best effort.
  void (*reportAside)(const char* bytes, std::size_t count);
  // Non-blocking read of local keyboard bytes: count read, HostReadNone,
  // or HostReadEnded when no key can ever come again.
  int (*consoleRead)(std::uint8_t* bytes, std::size_t capacity);
  // True when the keyboard is a terminal whose bytes need decoding.
  bool (*consoleIsTerminal)();
  // Builds the key decoder for the keyboard's terminal (its own key
  // strings, then the built-in ones).
  void (*consoleKeyDecoderInit)(KeyDecoder& decoder);
  // Sleeps until a local key may be ready (when lines.keys), a line in
  // lines.read has input, a line in lines.write can take output, any open
  // line hangs up, a signal comes, or timeoutMs passes. A line in either
  // set that has hung up already ends the wait at once.
  void (*wait)(int timeoutMs, HostWaitLines lines);
  // The lines the last wait found able to take output, or hung up, so that
  // a write finds out which (bit n: COM n+1).
  std::uint8_t (*writableLines)();
  // Service boundaries between two looks at the host's input while nothing
  // else asks for one (1: every boundary looks).
  std::uint32_t boundariesPerLook;
  // The process is on its way out: from now on no write waits longer than
  // graceMs for a screen or line that takes nothing.
  void (*beginExit)(std::uint32_t graceMs);
  // Ends the process (the test backend unwinds to the test instead).
  void (*exit)(int code);
  // Puts terminals back in the modes they had; safe to call more than once.
  void (*restoreTerminals)();

  // Files, by host path (the DOS services map the names). Each returns a
  // DOS result code; fileErrorText gives the host's words for the last
  // failure. Symbolic links are followed by the rule of platform/dos.h: a
  // link that is not followed is a file that is not there.
  DosError (*fileOpen)(const char* path, HostOpenKind kind, int& handle);
  // Makes a new file (as HostOpenCreateNew) to take the place of `like`:
  // like's permission bits, group and (where allowed) owner. Fails with no
  // file left when the group cannot be given or like has hard links.
  DosError (*fileCreateLike)(const char* path, const char* like, int& handle);
  // Follows a chain of symbolic links to the name of what it leads to, or
  // of its first link that is not followed (cap bytes with the NUL); a name
  // that is no link is copied as it is.
  DosError (*fileFollowLinks)(const char* path, char* target, std::size_t cap);
  // Reads a folder: the next regular file (links not followed), its size
  // and the seconds since it was written; DosNoMoreFiles at the end.
  DosError (*folderOpen)(const char* path, void*& search);
  DosError (*folderNext)(void* search, char* name, std::size_t cap, std::uint64_t& size,
                         std::uint32_t& secondsSinceWrite);
  void (*folderClose)(void* search);
  DosError (*fileRead)(int handle, void* buffer, std::uint32_t count, std::uint32_t& got);
  // Writes every byte; one that cannot place them all (a full disk) fails.
  DosError (*fileWrite)(int handle, const void* buffer, std::uint32_t count);
  DosError (*fileSeek)(int handle, std::uint64_t position);
  DosError (*fileSeekEnd)(int handle, std::uint64_t& position);
  DosError (*fileSize)(int handle, std::uint64_t& size);
  DosError (*fileTruncateHere)(int handle);
  DosError (*fileCommit)(int handle);
  // Forces the folder that holds path to the disk (its names: a new file, a
  // rename).
  DosError (*folderCommit)(const char* path);
  // Takes (lock) or gives up a write lock on bytes start to start+length-1
  // (length 0: to any end), at once: DosLockViolation, never a wait, while
  // another process holds any of them; DosInvalidFunction where the file
  // system keeps no locks.
  DosError (*fileLock)(int handle, std::uint64_t start, std::uint64_t length, bool lock);
  DosError (*fileClose)(int handle);
  DosError (*fileErase)(const char* path);
  // Renames, replacing a file of the new name in one step.
  DosError (*fileRename)(const char* from, const char* to);
  // True when something of that name exists (a link is not followed).
  bool (*pathExists)(const char* path);
  // An entry of dir whose name matches want without regard to case: its
  // real name goes to found (cap bytes with the NUL).
  bool (*findCaseless)(const char* dir, const char* want, char* found, std::size_t cap);
  const char* (*fileErrorText)();
  // The failure of a name that maps to no host path that fits.
  DosError (*nameTooLong)();

  // The caller's lines, one behind each COM port (com 0-3 for COM1-COM4).
  // The device behind COM com+1 when DOOR_COMn names none, in DOOR_COMn's
  // forms ("telnet:fd:5"): a drop file's own word for where the caller is;
  // "" gives the default back. Applies to the next lineOpen.
  void (*lineSetDefault)(int com, const char* device);
  // Opens the line; on failure `reason` says why. `device` is set either
  // way to the host device's name, for reports.
  bool (*lineOpen)(int com, Text79& device, Text79& reason);
  // Non-blocking read: count read, HostReadNone, or HostReadEnded once the
  // line has hung up.
  int (*lineRead)(int com, std::uint8_t* bytes, std::size_t capacity);
  // Non-blocking write: bytes taken (0 when the line takes none now), or
  // HostWriteHungUp once the line has hung up (the bytes go nowhere).
  int (*lineWrite)(int com, const std::uint8_t* bytes, std::size_t count);
  // The modem lines in MSR bits: DCD 80h, RI 40h, DSR 20h, CTS 10h.
  std::uint8_t (*lineModemStatus)(int com);
  // True when the line's carrier is a modem's DCD (a serial port's), whose
  // loss no wait reports: it is known only by looking (lineModemStatus).
  // On every other line the hang-up ends a wait by itself.
  bool (*lineCarrierPolled)(int com);
  // DTR (01h) and RTS (02h) as the UART's MCR now holds them; called when
  // they change. Dropping DTR hangs the line up.
  void (*lineModemControl)(int com, std::uint8_t lines);
  // Waits until the line's other end has taken what the line was given
  // (bytes the host still holds, then the kernel's output queue where the
  // kernel counts one), until `deadline` (monotonic nanoseconds) at most; a
  // signal or the line's hang-up cuts the wait short.
  void (*lineDrain)(int com, std::uint64_t deadline);
  // Puts the line back in the modes it had and lets it go; DTR stays as it
  // is.
  void (*lineClose)(int com);

  // A SIGHUP arrived (HostSignalsSeen.hangUp). One from a terminal that hung
  // up (the kernel's, or a shell's passing its own on) is for the process's
  // controlling terminal: when that is a caller's line, the line counts as
  // hung up and the answer is true; otherwise it is the local console's, and
  // the answer false (consoleGone turns true). One another process sent
  // while the terminals are there (as BBS software does when its caller has
  // gone) hangs up every open caller's line: true, or false with none open.
  bool (*takeHangUpSignal)();

  // The caller's terminal on an open line: how the line passes the door's
  // text and the caller's keys (core/terminal_filter.h), and the window's
  // size when the terminal told it. Every change goes through
  // lineSetTerminal, whoever decides it (DOOR_TERMINAL at the open, the
  // line's own probe, a door): it applies to the next byte each way, so
  // output handed over before it goes in the old form.
  void (*lineSetTerminal)(int com, TerminalKind kind);
  CallerTerminal (*lineTerminal)(int com);
};

extern HostTable Host;

// Fills Host with the Linux backends and prepares the console (raw mode on a
// terminal, signal handlers). PcStart calls it.
void HostLinuxInstall(int argc, char** argv);
// The Linux file backend alone (the test host uses it too).
void LinuxFilesInstall(HostTable& host);

// The program's arguments, as the host gave them (argv[1..]).
void HostSetArguments(int argc, char** argv);
// The full path of the running program (from /proc/self/exe).
void PcSetProgramPath(std::string_view path);

// Signals seen since the last look, set by the handlers.
struct HostSignals {
  volatile int hangUp;     // SIGHUP (takeHangUpSignal tells what it means)
  volatile int terminate;  // SIGTERM or SIGINT
};
extern HostSignals HostSignalsSeen;
