// The start-up error report: clears the local screen, shows which program
// failed with the error code, its message and where to look, appends a dated
// four-line record to the error log, and ends the process with exit code 0
// (the BBS cannot tell a start-up failure from a normal end). Reachable only
// while DoorInit runs, before the link is open: the caller sees nothing.
// The system log gets the code and message first (PcStartupFault), and so
// does standard error when no local screen shows the report.
#pragma once

#include <cstdint>
#include <string_view>

[[noreturn]] void DoorFatalError(std::uint8_t code, std::string_view text);
// Writes the log record and shows the message (inside DoorFatalError).
void LogFatalError(std::string_view message);
// Back to a fresh process's state (tests).
void FatalErrorReset();
