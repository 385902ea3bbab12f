// The host side of the virtual PC: what its services are wired to on Linux.
//
// The PC-side services (platform/pc.h) reach the host only through the one
// table below, filled with the Linux backends at start-up. Tests replace
// entries (a test clock, a scripted keyboard, a captured screen) without
// touching anything above the platform, as SQLite's syscall table allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct HostDateTime {
  int year, month, day, hour, minute, second, hundredths;
};

// Result of a non-blocking read of the local keyboard.
enum HostReadResult : int { HostReadNone = 0, HostReadEnded = -1 };

struct HostTable {
  // Monotonic clock in nanoseconds.
  std::uint64_t (*monotonicNanos)();
  // Local time of day and date.
  void (*localTime)(HostDateTime& now);
  // Writes all bytes to the local screen; false on failure.
  bool (*consoleWrite)(const char* bytes, std::size_t count);
  // Non-blocking read of local keyboard bytes: count read, HostReadNone,
  // or HostReadEnded when no key can ever come again.
  int (*consoleRead)(std::uint8_t* bytes, std::size_t capacity);
  // True when the keyboard is a terminal whose bytes need decoding.
  bool (*consoleIsTerminal)();
  // True when the local screen wants UTF-8 in place of code page 437.
  bool (*consoleWantsUtf8)();
  // Sleeps until local or line input may be ready, or timeoutMs passes.
  void (*wait)(int timeoutMs);
  // Ends the process (the test backend unwinds to the test instead).
  void (*exit)(int code);
  // Puts terminals back in the modes they had; safe to call more than once.
  void (*restoreTerminals)();
};

extern HostTable Host;

// Fills Host with the Linux backends and prepares the console (raw mode on a
// terminal, signal handlers). Called once by the program's entry.
void HostLinuxInstall(int argc, char** argv);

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
