// The virtual PC: the DOS, BIOS and hardware services the door is written
// against, provided on Linux. This header is the process: starting the PC,
// the program's arguments, the random sources and the one way out. The
// services live beside it: dos.h (files, time), bios.h (ticks, keyboard,
// video cursor, local screen), ports.h (I/O ports, vectors, interrupts) and
// idle.h (the service boundary and the idle step).
//
// - PcStart powers the PC on, wired to the Linux host: the local console
//   (raw mode on a terminal, restored on every way out), the clock, the
//   signals and the caller's lines (opened when the door installs its
//   driver). A door program calls it first, with main's arguments.
// - PcSystemLog and PcStartupFault tell the sysop who was not watching:
//   the host's system log (syslog; the journal under systemd), never the
//   caller's line.
// - PcExit runs the exit hooks (the door closes its link there), restores
//   every terminal the PC changed, and ends the process. Signals and fatal
//   faults leave the same way.
#pragma once

#include <cstdint>
#include <string_view>

// Starts the virtual PC on the Linux host with the program's arguments.
void PcStart(int argc, char** argv);

int PcArgCount();
std::string_view PcArg(int index);  // 1-based, as ParamStr
// The full path of the program's own file, with "/" separators.
std::string_view PcProgramPath();
// Pseudo-random integer below bound, from a fixed-seed generator.
std::uint16_t PcRandom(std::uint16_t bound);
// A number from the host's random source, which no other process can work
// out or choose: for names that no one may take first. False when the host
// has none.
bool PcUnpredictable(std::uint32_t& value);
// The process's number on the host: no other process running there at the
// same time has it (on Linux, its PID, within its PID namespace). For names
// that no other door may pick while this one runs.
std::uint32_t PcProcessNumber();

// Hooks run once, newest first, on every way out of the process.
void PcAtExit(void (*hook)());
[[noreturn]] void PcExit(int code);
// PcExit's work without the end: the hooks, the line and the terminals,
// each once, for a process that the C library is already ending (a door
// program that returned from main or called exit). Goes on with what is
// left when PcExit has begun; does nothing once it is done.
void PcFinishExit(int code);
// The code the process is ending with, once PcExit has begun (an exit hook
// may look); -1 before.
int PcExitCode();
// A failed checked operation: a one-line report on the local screen (and
// the system log), then PcExit with PcFatalExitCode. The report begins with the program's name:
// "QUILLBOX" unless a door has set its own.
void PcSetReportName(std::string_view name);
inline constexpr int PcFatalExitCode = 3;
[[noreturn]] void PcFatal(std::string_view what);
// A failed file service: PcFatal with "cannot <action> <file>: " and the
// host's reason for the last failure.
[[noreturn]] void PcFileFatal(std::string_view action, std::string_view file);

// One line in the host's system log, under the program's name in lower
// case ("quillbox"): a visit's notice, or (fault) an error. Control
// characters become "?", so that nothing a caller typed or a drop file
// held can forge a line or work a terminal that shows the log; code page
// 437 reaches the log in UTF-8. Best effort: a host without a log loses it.
void PcSystemLog(std::string_view line, bool fault = false);
// A start-up error the sysop must hear of: in the system log as a fault
// and, when the door has no local screen, on standard error too ("QUILLBOX:
// " and the line), unless standard error is a caller's line.
void PcStartupFault(std::string_view line);
