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

// Lines the idle step waits on; bit n stands for COM n+1.
struct HostWaitLines {
  std::uint8_t read;   // input wanted
  std::uint8_t write;  // output queued
};

// How a file is opened: an existing one for reading, or for reading and
// writing; created empty (replacing one of the name); created only when no
// file has the name.
enum HostOpenKind : std::uint8_t { HostOpenRead, HostOpenReadWrite, HostOpenCreate, HostOpenCreateNew };

struct HostTable {
  // Monotonic clock in nanoseconds.
  std::uint64_t (*monotonicNanos)();
  // Local time of day and date.
  void (*localTime)(HostDateTime& now);

  // Writes all bytes (code page 437 with the door's ANSI sequences) to the
  // local screen, waiting for a screen slow to take them; false on failure,
  // or when a termination signal or the end of the way out's grace stopped
  // the wait.
  bool (*consoleWrite)(const char* bytes, std::size_t count);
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
  // Non-blocking read of local keyboard bytes: count read, HostReadNone,
  // or HostReadEnded when no key can ever come again.
  int (*consoleRead)(std::uint8_t* bytes, std::size_t capacity);
  // True when the keyboard is a terminal whose bytes need decoding.
  bool (*consoleIsTerminal)();
  // Builds the key decoder for the keyboard's terminal (its own key
  // strings, then the built-in ones).
  void (*consoleKeyDecoderInit)(KeyDecoder& decoder);
  // Sleeps until a local key may be ready, a line in lines.read has input
  // (or hangs up), a line in lines.write can take output, a signal comes,
  // or timeoutMs passes.
  void (*wait)(int timeoutMs, HostWaitLines lines);
  // The lines the last wait found able to take output (bit n: COM n+1).
  std::uint8_t (*writableLines)();
  // Service boundaries between two looks at the host's input while nothing
  // else asks for one (1: every boundary looks).
  std::uint32_t boundariesPerLook;
  // The process is on its way out: from now on no write waits longer than
  // a short grace for a screen or line that takes nothing (shorter when a
  // signal ends the door).
  void (*beginExit)(bool onSignal);
  // Ends the process (the test backend unwinds to the test instead).
  void (*exit)(int code);
  // Puts terminals back in the modes they had; safe to call more than once.
  void (*restoreTerminals)();

  // Files, by host path (the DOS services map the names). Each returns a
  // DOS result code; fileErrorText gives the host's words for the last
  // failure.
  DosError (*fileOpen)(const char* path, HostOpenKind kind, int& handle);
  // Makes a new file (as HostOpenCreateNew) to take the place of `like`:
  // like's permission bits, group and (where allowed) owner. Fails with no
  // file left when the group cannot be given or like has hard links.
  DosError (*fileCreateLike)(const char* path, const char* like, int& handle);
  // Follows a chain of symbolic links to the name of what it leads to (cap
  // bytes with the NUL); a name that is no link is copied as it is.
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
  // Takes (lock) or gives up a write lock on bytes start to start+length-1
  // (length 0: to any end), waiting while another process holds any of
  // them. A wait cut short by a signal is DosLockViolation, so that the
  // caller can take the signal in and wait again; DosInvalidFunction where
  // the file system keeps no locks.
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
  // DTR (01h) and RTS (02h) as the UART's MCR now holds them; called when
  // they change. Dropping DTR hangs the line up.
  void (*lineModemControl)(int com, std::uint8_t lines);
  // A SIGHUP arrived: true when this line is the process's controlling
  // terminal, which then counts as hung up.
  bool (*lineHungUpBySignal)(int com);
  // Puts the line back in the modes it had and lets it go; DTR stays as it
  // is.
  void (*lineClose)(int com);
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
  volatile int hangUp;     // SIGHUP
  volatile int terminate;  // SIGTERM or SIGINT
};
extern HostSignals HostSignalsSeen;
