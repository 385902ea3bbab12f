// The test's side of the programs it starts: its own clock, whole writes to
// a terminal or socket, reading until a text has come, and waiting for a
// child to end.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// How a door is started: where, with what, and how its terminal is set.
struct DoorOptions {
  std::string folder;                    // working folder of the door
  std::vector<std::string> args;         // command-line switches
  std::vector<std::string> env;          // extra NAME=VALUE entries
  bool utf8 = false;                     // LANG=C.UTF-8 rather than LANG=C
  std::string program = "";              // the program to run; empty: build/quillbox
};

// In the child, once its terminal is in place: enters the folder, sets the
// environment a sysop's xterm gives, and runs the program (under `wrapper`,
// a command such as {"faketime", "-f", "+0 x20"}, when one is given). Ends
// the child with 126 when the folder cannot be entered, 127 when the
// program cannot be run.
[[noreturn]] void ExecDoor(const DoorOptions& options, const std::vector<std::string>& wrapper = {});

// How many times `what` stands in `in` (overlapping ones counted).
std::size_t Occurrences(const std::string& in, const std::string& what);

// Milliseconds on the monotonic clock, for the tests' own deadlines.
long NowMs();

// Writes every byte to fd (as far as it takes them).
void WriteAll(int fd, const std::string& bytes);

// Reads what waits on fd within timeoutMs into `into`. Returns what read
// gave: the count appended, 0 at the end of a socket's stream, -1 on an
// error such as EIO from a pty no one else holds; or -1 when nothing came
// in time. An end or an error is waited out for 10 ms, so that a loop on a
// line that is gone does not spin; so is a closed fd (-1) for timeoutMs.
long ReadInto(int fd, std::string& into, int timeoutMs);

// Reads with `read` (which reads for up to the milliseconds it is given
// into `received`) until `received` holds `text` at or after `from` (true),
// or timeoutMs passes (false).
bool ReadUntil(const std::string& received, const std::string& text, std::size_t from,
               int timeoutMs, const std::function<void(int)>& read);

// The first process running `program` (its /proc/PID/exe, a full path),
// as soon as one is; -1 when none comes within timeoutMs. For a door that
// a server the test started runs in turn (sshd, telnetd, inetd).
pid_t ProcessRunning(const std::string& program, int timeoutMs = 5000);
// The first child of `parent` (a server that forks one for each
// connection), as soon as it has one; -1 when none comes within 5 s.
pid_t ChildOf(pid_t parent);

// A program the test started.
struct Child {
  pid_t pid = -1;
  bool reaped = false;
  int status = 0;  // its wait status, once reaped
};

// Waits up to timeoutMs for the child to end, reading its output with
// `read` meanwhile and for a little after, for what it wrote last. Its exit
// code, or -1 when a signal ended it or it was still running (it is then
// killed). Once the child is reaped, it only reads and gives the code again.
int WaitForExit(Child& child, int timeoutMs, const std::function<void(int)>& read);
// Kills and reaps the child if it is still running.
void KillChild(Child& child);
