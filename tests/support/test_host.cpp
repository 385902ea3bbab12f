#include "tests/support/test_host.h"

#include "board/thought_board.h"
#include "door/link/serial.h"
#include "door/link/local_keys.h"
#include "door/startup/door_init.h"
#include "door/startup/fatal_error.h"
#include "door/startup/session.h"
#include "platform/host/host.h"
#include "platform/pc_internal.h"
#include "tests/support/sim_modem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

TestHostState TestHost;

namespace {

constexpr std::uint64_t kNanosPerTickNumerator = 65536ull * 1000000000ull;

std::uint64_t TestNanos() { return TestHost.nanos; }

void TestLocalTime(HostDateTime& now) {
  now = HostDateTime{TestHost.year, TestHost.month, TestHost.day, TestHost.hour,
                     TestHost.minute, TestHost.second, 0};
}

bool TestConsoleWrite(const char* bytes, std::size_t count) {
  if (TestHost.onScreenWrite) TestHost.onScreenWrite();
  if (TestHost.failScreenWrites) return false;
  TestHost.screen.append(bytes, count);
  return true;
}

int TestConsoleRead(std::uint8_t* bytes, std::size_t capacity) {
  if (TestHost.keys.empty()) return TestHost.keyboardEnds ? HostReadEnded : HostReadNone;
  std::size_t n = TestHost.keys.size() < capacity ? TestHost.keys.size() : capacity;
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(TestHost.keys[i]);
  TestHost.keys.erase(0, n);
  return static_cast<int>(n);
}

// The test keyboard speaks the built-in sequences only, whatever $TERM says.
void BuiltInKeys(KeyDecoder& decoder) { KeyDecoderInit(decoder); }

bool KeyboardIsTerminal() { return TestHost.keyboardIsTerminal; }

// The idle step of a test: time moves on to the next tick.
void TestWait(int, HostWaitLines) {
  if (TestHost.onWait) TestHost.onWait();
  AdvanceTicks(1);
}

[[noreturn]] void TestExitThrow(int code) { throw TestExit{code}; }

// A simulated line can take output when it has room for a byte.
std::uint8_t TestWritableLines() {
  std::uint8_t lines = 0;
  for (int i = 0; i < 4; ++i) {
    if (SimModem[i].room != 0) lines = static_cast<std::uint8_t>(lines | (1u << i));
  }
  return lines;
}

void NoExitGrace(bool) {}

void NoRestore() {}

}  // namespace

void AdvanceTicks(std::uint32_t ticks) {
  // Land exactly on the next tick boundary, then on whole ticks after it.
  unsigned __int128 now = TestHost.nanos;
  unsigned __int128 tick = now * 1193180u / kNanosPerTickNumerator + ticks;
  TestHost.nanos = static_cast<std::uint64_t>((tick * kNanosPerTickNumerator + 1193179u) / 1193180u);
}

void TestHostInstall() {
  TestHost = TestHostState{};
  Host.monotonicNanos = TestNanos;
  Host.localTime = TestLocalTime;
  Host.consoleWrite = TestConsoleWrite;
  Host.fatalReport = TestConsoleWrite;
  Host.consoleRead = TestConsoleRead;
  Host.consoleIsTerminal = KeyboardIsTerminal;
  Host.consoleKeyDecoderInit = BuiltInKeys;
  Host.wait = TestWait;
  Host.writableLines = TestWritableLines;
  Host.boundariesPerLook = 1;
  Host.beginExit = NoExitGrace;
  Host.consoleQueued = false;
  Host.exit = TestExitThrow;
  Host.restoreTerminals = NoRestore;
  HostSignalsSeen.hangUp = 0;
  HostSignalsSeen.terminate = 0;
  LinuxFilesInstall(Host);
  SimModemInstall();
  HostSetArguments(0, nullptr);
  PcReset();
  DoorSessionReset();
  DoorInitReset();
  FatalErrorReset();
  SerialReset();
  LocalKeysReset();
  ThoughtBoardReset();
}

int RunToExit(const std::function<void()>& body) {
  try {
    body();
  } catch (const TestExit& e) {
    return e.code;
  }
  return -1;
}

TempFolder::TempFolder() {
  char cwd[4096];
  previous_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
  char pattern[] = "/tmp/quillbox-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  path_ = made ? made : "/tmp";
  if (chdir(path_.c_str()) != 0) std::abort();
}

TempFolder::~TempFolder() {
  if (chdir(previous_.c_str()) != 0) std::abort();
  std::string command = "rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0) std::abort();
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempFolder::Read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempFolder::Exists(const std::string& name) const {
  struct stat st;
  return stat((path_ + "/" + name).c_str(), &st) == 0;
}
