// The process: arguments, the program's own path, the random sources, and
// the one way out.
#include <cstdlib>

#include "platform/bios.h"
#include "platform/host/host.h"
#include "platform/pc.h"
#include "platform/pc_faults.h"
#include "platform/pc_internal.h"

namespace {

constexpr int kMaxArgs = 64;
std::string_view args[kMaxArgs + 1];
int argCount = 0;
char programPath[4096] = "";

constexpr int kMaxHooks = 8;
void (*hooks[kMaxHooks])() = {};
int hookCount = 0;
bool exiting = false;
int exitCode = 0;
// The way out's grace: how long a screen or line that takes nothing may
// hold it, a quarter of a second after a termination signal, two seconds
// otherwise (a slow line or screen then still gets its last bytes).
constexpr std::uint32_t kGraceMs = 2000;
constexpr std::uint32_t kSignalGraceMs = 250;
std::uint64_t graceEnds = 0;  // monotonic nanoseconds
bool portsShut = false;
bool terminalsRestored = false;

std::uint32_t randomState = 0x2545F491u;  // fixed seed: the door never seeds from the clock

Text39 reportName("QUILLBOX");  // the program's name in a fatal report

}  // namespace

void HostSetArguments(int argc, char** argv) {
  argCount = 0;
  for (int i = 1; i < argc && argCount < kMaxArgs; ++i) args[++argCount] = argv[i];
}

void PcSetProgramPath(std::string_view path) {
  std::size_t n = path.size() < sizeof programPath - 1 ? path.size() : sizeof programPath - 1;
  for (std::size_t i = 0; i < n; ++i) programPath[i] = path[i];
  programPath[n] = '\0';
}

int PcArgCount() { return argCount; }

std::string_view PcArg(int index) {
  if (index < 1 || index > argCount) return {};
  return args[index];
}

std::string_view PcProgramPath() { return programPath; }

std::uint16_t PcRandom(std::uint16_t bound) {
  if (bound == 0) return 0;
  // xorshift32
  randomState ^= randomState << 13;
  randomState ^= randomState >> 17;
  randomState ^= randomState << 5;
  return static_cast<std::uint16_t>(randomState % bound);
}

bool PcUnpredictable(std::uint32_t& value) { return Host.unpredictable(value); }

std::uint32_t PcProcessNumber() { return Host.processNumber(); }

void PcAtExit(void (*hook)()) {
  for (int i = 0; i < hookCount; ++i) {
    if (hooks[i] == hook) return;
  }
  if (hookCount < kMaxHooks) hooks[hookCount++] = hook;
}

// A fault inside the exit work itself (a hook or the shutdown calling
// PcFatal) comes back in here: it finishes what is left of that work, each
// part once, rather than leave the terminals and the line as they were.
void PcFinishExit(int code) {
  if (!exiting) {
    std::uint32_t grace = code >= 128 ? kSignalGraceMs : kGraceMs;
    graceEnds = Host.monotonicNanos() + static_cast<std::uint64_t>(grace) * 1000000u;
    Host.beginExit(grace);
    exitCode = code;
  }
  exiting = true;
  while (hookCount > 0) hooks[--hookCount]();
  // What the door showed last reaches the screen; a screen that cannot
  // take it does not hold the way out.
  (void)BiosFlushScreen();
  if (!portsShut) {
    portsShut = true;
    PortsShutdown();
  }
  if (!terminalsRestored) {
    terminalsRestored = true;
    Host.restoreTerminals();
  }
}

void PcExit(int code) {
  PcFinishExit(code);
  Host.exit(code);
  std::abort();  // the host's exit does not come back
}

void PcSetReportName(std::string_view name) { reportName = name; }

bool PcExiting() { return exiting; }

int PcExitCode() { return exiting ? exitCode : -1; }

std::uint64_t PcGraceEnds() { return graceEnds; }

void PcFatal(std::string_view what) {
  static bool reporting = false;
  if (!reporting && !exiting) {
    reporting = true;
    // The sysop who was not watching finds it in the system log.
    PcSystemLog(what, true);
    Text255 line;
    line.Set("\r\n");
    line.Append(reportName.View());
    line.Append(": ");
    line.Append(what);
    line.Append("\r\n");
    // The report is best effort: the screen itself may be what failed.
    // What the screen was given before goes first.
    (void)BiosFlushScreen();
    Host.fatalReport(line.View().data(), line.Length());
  }
  reporting = false;
  PcExit(PcFatalExitCode);
}

namespace {

// Every control character becomes "?".
void ReplaceControls(Text255& text) {
  for (std::size_t i = 0; i < text.Length(); ++i) {
    if (IsControlCharacter(text[i])) text.SetAt(i, '?');
  }
}

}  // namespace

void PcSystemLog(std::string_view line, bool fault) {
  // The ident stays where openlog(3) can keep pointing at it.
  static char ident[Text39::kCapacity + 1];
  std::size_t n = 0;
  for (char c : reportName.View()) ident[n++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  ident[n] = '\0';
  Text255 safe(line);
  ReplaceControls(safe);
  Host.systemLog(ident, safe.View().data(), safe.Length(), fault);
}

void PcStartupFault(std::string_view line) {
  PcSystemLog(line, true);
  Text255 report(reportName.View());
  report.Append(": ");
  report.Append(line);
  ReplaceControls(report);
  report.Truncate(Text255::kCapacity - 1);  // room for the line end
  report.Append('\n');
  Host.reportAside(report.View().data(), report.Length());
}

void PcReset() {
  hookCount = 0;
  exiting = false;
  graceEnds = 0;
  portsShut = false;
  terminalsRestored = false;
  randomState = 0x2545F491u;
  reportName = "QUILLBOX";
  PcFaults = PcFaultPlan{};
  IdleReset();
  BiosReset();
  PortsReset();
}
