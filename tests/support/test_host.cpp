/*
 * Replaces the host table with functions that work on TestHost, so that a test scripts the clock,
 * keyboard, random numbers and failures and reads back what the door did. File calls still reach
 * the real file system, some through wrappers that count them or run a test's hook first. Time
 * moves when the door waits or a test calls AdvanceTicks, and an exit becomes an exception that
 * RunToExit catches. TestHostInstall must run before a test sets anything in TestHost or SimModem,
 * since it clears both.
 */
#include "tests/support/test_host.h"

#include "board/thought_board.h"
#include "door/link/caller_input.h"
#include "door/link/end_cause.h"
#include "door/link/serial.h"
#include "door/link/local_keys.h"
#include "door/link/sysop_keys.h"
#include "door/startup/door_init.h"
#include "door/startup/fatal_error.h"
#include "door/startup/session.h"
#include "platform/host/host.h"
#include "platform/pc_internal.h"
#include "tests/support/sim_modem.h"

#include <csignal>
#include <memory>
#include <utility>

TestHostState TestHost;

namespace {

// A tick lasts 65536/1193180 of a second, about 54.9 ms, which is no whole number of nanoseconds;
// keeping the division for later avoids a rounding error that would grow with each tick.
constexpr std::uint64_t kNanosPerTickNumerator = 65536ull * 1000000000ull;

std::uint64_t TestNanos() { return TestHost.nanos; }

// Scripted values come first, then ones worked out from the draw number, so a run repeats exactly.
// With no random source, value is left alone and the draw isn't counted.
bool TestUnpredictable(std::uint32_t& value) {
  if (TestHost.noRandomSource) return false;
  std::size_t draw = static_cast<std::size_t>(TestHost.unpredictableDraws++);
  if (draw < TestHost.unpredictable.size()) {
    value = TestHost.unpredictable[draw];
  } else {
    // An odd multiplier: the low 24 bits differ for 2^24 draws in a row.
    value = static_cast<std::uint32_t>(draw + 1) * 0x9E3779B9u;
  }
  return true;
}

std::uint32_t TestProcessNumber() { return TestHost.processNumber; }

void TestLocalTime(HostDateTime& now) {
  now = HostDateTime{TestHost.year, TestHost.month, TestHost.day, TestHost.hour,
                     TestHost.minute, TestHost.second, 0};
  if (TestHost.onLocalTime) TestHost.onLocalTime();
}

bool TestConsoleWrite(const char* bytes, std::size_t count) {
  // The hook runs before the failure check, so it sees writes that fail too and can itself make
  // this one fail. Failed text never reaches the captured screen.
  if (TestHost.onScreenWrite) TestHost.onScreenWrite(std::string_view(bytes, count));
  if (TestHost.failScreenWrites) return false;
  TestHost.screen.append(bytes, count);
  return true;
}

int TestConsoleRead(std::uint8_t* bytes, std::size_t capacity) {
  // Keys still queued are handed over before the end of the keyboard is reported.
  if (TestHost.keys.empty()) return TestHost.keyboardEnds ? HostReadEnded : HostReadNone;
  std::size_t n = TestHost.keys.size() < capacity ? TestHost.keys.size() : capacity;
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(TestHost.keys[i]);
  TestHost.keys.erase(0, n);
  return static_cast<int>(n);
}

// The test keyboard speaks the built-in sequences only, whatever $TERM says.
void BuiltInKeys(KeyDecoder& decoder) { KeyDecoderInit(decoder); }

bool KeyboardIsTerminal() { return TestHost.keyboardIsTerminal; }

// The idle step of a test: time moves on to the next tick, or through the
// whole time-out.
void TestWait(int timeoutMs, HostWaitLines lines) {
  TestHost.waitTimeouts.push_back(timeoutMs);
  TestHost.waitsForKeys.push_back(lines.keys);
  // The hook runs before the clock moves, so it sees the time at which the wait began.
  if (TestHost.onWait) TestHost.onWait();
  if (TestHost.waitsSleepThrough) {
    TestHost.nanos += static_cast<std::uint64_t>(timeoutMs) * 1000000u;
  } else {
    AdvanceTicks(1);
  }
}

[[noreturn]] void TestExitThrow(int code) { throw TestExit{code}; }

// The platform's own function, saved by TestHostInstall for the wrapper below to call; null until
// then.
DosError (*linuxFileLock)(int, std::uint64_t, std::uint64_t, bool) = nullptr;

DosError TestFileLock(int handle, std::uint64_t start, std::uint64_t length, bool lock) {
  // DosOk from the hook lets the real lock or unlock go ahead; any other answer is returned as the
  // error and the file isn't touched.
  if (TestHost.onFileLock) {
    int answer = TestHost.onFileLock(lock);
    if (answer != DosOk) return static_cast<DosError>(answer);
  }
  return linuxFileLock(handle, start, length, lock);
}

DosError (*linuxFileRead)(int, void*, std::uint32_t, std::uint32_t&) = nullptr;

DosError TestFileRead(int handle, void* buffer, std::uint32_t count, std::uint32_t& got) {
  if (TestHost.onFileRead) TestHost.onFileRead();
  return linuxFileRead(handle, buffer, count, got);
}

DosError (*linuxFolderOpen)(const char*, void*&) = nullptr;
bool (*linuxFindCaseless)(const char*, const char*, char*, std::size_t) = nullptr;

DosError TestFolderOpen(const char* path, void*& search) {
  ++TestHost.folderReads;
  return linuxFolderOpen(path, search);
}

bool TestFindCaseless(const char* dir, const char* want, char* found, std::size_t cap) {
  ++TestHost.folderReads;
  return linuxFindCaseless(dir, want, found, cap);
}

// The scroll region as the sequence a terminal would be sent, on the
// captured screen.
bool TestScrollRows(std::uint8_t bottom) {
  // Rows count from 0 here and from 1 in the sequence: bottom 22 gives "1;23r", while 24 or more
  // frees the whole screen.
  TestHost.screen += bottom >= 24 ? std::string("\x1b[r") : "\x1b[1;" + std::to_string(bottom + 1) + "r";
  return true;
}

// A simulated line can take output when it has room for a byte, unless it
// keeps that to itself.
std::uint8_t TestWritableLines() {
  std::uint8_t lines = 0;
  for (int i = 0; i < 4; ++i) {
    // Bit i stands for SimModem[i]; if only the second line is stalled, the result is 0Dh.
    if (SimModem[i].room != 0 && !SimModem[i].roomUnreported) lines = static_cast<std::uint8_t>(lines | (1u << i));
  }
  return lines;
}

void NoExitGrace(std::uint32_t) {}

bool TestConsoleGone() { return TestHost.consoleGone; }

void TestConsoleDrop(bool screen) {
  TestHost.keyboardDropped = true;
  if (screen) TestHost.screenDropped = true;
}


void CountRestore() { ++TestHost.restores; }

void TestSystemLog(const char* ident, const char* line, std::size_t count, bool fault) {
  TestHost.systemLog.push_back(std::string(fault ? "error " : "info ") + ident + ": " + std::string(line, count));
}

void TestReportAside(const char* bytes, std::size_t count) { TestHost.reportAside.append(bytes, count); }

// The command line TestSetArguments gave, kept while the platform reads it.
std::vector<std::string> arguments;
// These point into the strings of `arguments`, so both live outside the function that fills them.
std::vector<char*> argumentPointers;

}  // namespace

void AdvanceTicks(std::uint32_t ticks) {
  // Land exactly on the next tick boundary, then on whole ticks after it.
  unsigned __int128 now = TestHost.nanos;
  // 128 bits are needed because nanos times 1193180 would overflow 64 bits after little more than
  // four hours.
  unsigned __int128 tick = now * 1193180u / kNanosPerTickNumerator + ticks;
  // Rounds up, so that the new time already counts as the new tick. One tick from zero gives
  // 54925494 ns; rounded down, it would still divide back to tick 0.
  TestHost.nanos = static_cast<std::uint64_t>((tick * kNanosPerTickNumerator + 1193179u) / 1193180u);
}

void TestHostInstall() {
  TestHost = TestHostState{};
  Host.monotonicNanos = TestNanos;
  Host.localTime = TestLocalTime;
  Host.unpredictable = TestUnpredictable;
  Host.processNumber = TestProcessNumber;
  Host.consoleWrite = TestConsoleWrite;
  Host.fatalReport = TestConsoleWrite;
  Host.consoleRead = TestConsoleRead;
  Host.consoleGone = TestConsoleGone;
  Host.consoleDrop = TestConsoleDrop;
  Host.consoleIsTerminal = KeyboardIsTerminal;
  Host.consoleKeyDecoderInit = BuiltInKeys;
  Host.wait = TestWait;
  Host.writableLines = TestWritableLines;
  Host.boundariesPerLook = 1;
  Host.beginExit = NoExitGrace;
  Host.consoleQueued = false;
  Host.consoleScrollRows = TestScrollRows;
  Host.exit = TestExitThrow;
  Host.restoreTerminals = CountRestore;
  Host.systemLog = TestSystemLog;
  Host.reportAside = TestReportAside;
  HostSignalsSeen.hangUp = 0;
  HostSignalsSeen.terminate = 0;
  // Puts the platform's file calls back before they are saved below. Without this, a second
  // install would save the wrappers from the first, and each would call itself without end.
  LinuxFilesInstall(Host);
  linuxFileLock = Host.fileLock;
  Host.fileLock = TestFileLock;
  linuxFileRead = Host.fileRead;
  Host.fileRead = TestFileRead;
  linuxFolderOpen = Host.folderOpen;
  Host.folderOpen = TestFolderOpen;
  linuxFindCaseless = Host.findCaseless;
  Host.findCaseless = TestFindCaseless;
  SimModemInstall();
  HostSetArguments(0, nullptr);
  // The resets from here on follow the table's wiring, so anything they ask of the host reaches
  // the test's functions.
  PcReset();
  DoorSessionReset();
  DoorInitReset();
  FatalErrorReset();
  SerialReset();
  LocalKeysReset();
  DoorInputReset();
  SysopKeysReset();
  DoorEnding = DoorEndUnknown;
  ThoughtBoardReset();
}

// Only TestExit is caught; another exception passes through to the test.
int RunToExit(const std::function<void()>& body) {
  try {
    body();
  } catch (const TestExit& e) {
    return e.code;
  }
  return -1;
}

void TypeWhenAsked(std::vector<std::string> groups, bool keyboardStaysOpen,
                   std::function<void(const std::string& group)> onGroup) {
  auto left = std::make_shared<std::vector<std::string>>(std::move(groups));
  TestHost.onWait = [left, keyboardStaysOpen, onGroup] {
    // One group goes out per wait, and only once the last has been read. With groups "Y" and "N",
    // the first wait gives Y, the next with no keys left gives N, and the one after ends the
    // keyboard unless it is to stay open.
    if (!TestHost.keys.empty() || TestHost.keyboardEnds) return;
    if (left->empty()) {
      if (!keyboardStaysOpen) TestHost.keyboardEnds = true;
      return;
    }
    // Called before the keys are queued, so the test can look at the screen as it stood when the
    // door asked.
    if (onGroup) onGroup(left->front());
    TestHost.keys = left->front();
    left->erase(left->begin());
  };
}

std::vector<std::string> OneByOne(const std::string& keys) {
  std::vector<std::string> groups;
  for (char key : keys) groups.emplace_back(1, key);
  return groups;
}

void TestSetArguments(const std::vector<std::string>& switches) {
  arguments.assign(1, "quillbox");
  arguments.insert(arguments.end(), switches.begin(), switches.end());
  argumentPointers.clear();
  // Pointers are taken only once the list is complete, since growing the vector can move its
  // strings. The closing null is what a C argv ends with.
  for (std::string& argument : arguments) argumentPointers.push_back(argument.data());
  argumentPointers.push_back(nullptr);
  HostSetArguments(static_cast<int>(arguments.size()), argumentPointers.data());
}

void TestSetProgramPath(std::string_view path) { PcSetProgramPath(path); }

// Sets the flag that marks a signal as seen, without raising a real one; whatever isn't SIGHUP is
// stored by number as a request to terminate.
void TestRaiseSignal(int signal) {
  if (signal == SIGHUP) {
    HostSignalsSeen.hangUp = 1;
  } else {
    HostSignalsSeen.terminate = signal;
  }
}

void TestFlushLines() { PortsFlushOutput(); }
