// The test's side of the programs it starts: its own clock, whole writes to
// a terminal or socket, reading until a text has come, and waiting for a
// child to end.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

// Milliseconds on the monotonic clock, for the tests' own deadlines.
long NowMs();

// Writes every byte to fd (as far as it takes them).
void WriteAll(int fd, const std::string& bytes);

// Reads with `read` (which reads for up to the milliseconds it is given
// into `received`) until `received` holds `text` at or after `from` (true),
// or timeoutMs passes (false).
bool ReadUntil(const std::string& received, const std::string& text, std::size_t from,
               int timeoutMs, const std::function<void(int)>& read);

// Waits up to timeoutMs for the child `pid` to end, reading its output with
// `read` meanwhile. True when it ended (`status` is its wait status); false
// when it was still running: it is then killed and reaped.
bool ReapChild(pid_t pid, int timeoutMs, int& status, const std::function<void(int)>& read);
