// The kit's terminal probe (ProbeTerminal) against any answer. The first
// byte times the probe out after byte * 8 ms; the rest is what the caller's
// end sends, on the schedule of FuzzCallerRead, from the moment the probe
// starts. Once the probe is done the rest comes at once and is read back
// with ReadByte, after the seconds in which the kit still takes out late
// answers (the probe's own work is checked here; late answers by the kit's
// tests). The probe must take out the first reports of the
// input, whole (ESC [ row ; column R, up to 4 digits each: the first
// complete ones found from the left), two at most, and nothing else:
// the bytes read back are the input without them, in order. A report whose
// bytes all came well before the time-out is always taken, and the probe
// ends in time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "door/link/end_cause.h"
#include "door/link/link_port.h"
#include "door/startup/session.h"
#include "fuzz/fuzz_support.h"
#include "kit/input_internal.h"
#include "platform/bios.h"
#include "quillbox/door.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

namespace {

// The kit holds 1024 bytes read ahead; a probe answer beyond that is no
// terminal's.
constexpr std::size_t kMaxBytes = 1000;

const std::string kProbe = "\x1b[6n\x1b[s\x1b[999;999H\x1b[6n\x1b[u";

struct Report {
  std::size_t start, end;  // [start, end) in the input
  int row, column;
};

// The number of up to 4 digits at bytes[at], or -1; at moves past it.
int Number(const std::string& bytes, std::size_t& at) {
  int value = 0;
  std::size_t digits = 0;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
    if (++digits > 4) return -1;
    value = value * 10 + (bytes[at++] - '0');
  }
  return digits == 0 ? -1 : value;
}

std::vector<Report> Reports(const std::string& bytes) {
  std::vector<Report> found;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t at = i;
    if (bytes[at] == 27 && at + 1 < bytes.size() && bytes[at + 1] == '[') {
      at += 2;
      int row = Number(bytes, at);
      if (row >= 0 && at < bytes.size() && bytes[at] == ';') {
        ++at;
        int column = Number(bytes, at);
        if (column >= 0 && at < bytes.size() && bytes[at] == 'R') {
          found.push_back({i, at + 1, row, column});
          i = at + 1;
          continue;
        }
      }
    }
    ++i;
  }
  return found;
}

std::string Without(const std::string& bytes, const std::vector<Report>& reports, std::size_t count) {
  std::string rest;
  std::size_t at = 0;
  for (std::size_t k = 0; k < count; ++k) {
    rest += bytes.substr(at, reports[k].start - at);
    at = reports[k].end;
  }
  return rest + bytes.substr(at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FuzzInput input;
  FuzzKitRemoteCaller();

  int timeoutMs = data[0] * 8;
  FuzzCallerRead(data + 1, size - 1, kMaxBytes);
  std::string bytes;
  for (const FuzzCallerEvent& e : FuzzCaller.events) {
    if (!e.mark) bytes += static_cast<char>(e.byte);
  }

  quillbox::TerminalInfo info;
  std::uint32_t startTick = 0;
  std::uint32_t endTick = 0;
  std::string readBack;
  int code = FuzzRun([&] {
    startTick = BiosTickCount();
    FuzzCallerStart();
    info = quillbox::ProbeTerminal(timeoutMs);
    endTick = BiosTickCount();
    FuzzCallerSendRest();
    TestHost.onWait = nullptr;
    AdvanceTicks(static_cast<std::uint32_t>((quillbox::kLateReportMs + 1000) * 1193180ull / 65536000ull));
    while (quillbox::KeyWaiting() && readBack.size() <= bytes.size()) {
      readBack += static_cast<char>(quillbox::ReadByte());
    }
  });
  if (code != -1) FuzzFinding("the probe or the reads after it ended the door");
  TestFlushLines();
  if (SimModem[0].fromDoor != kProbe) FuzzFinding("the probe sent something else");
  if (!TestHost.screen.empty()) FuzzFinding("the probe wrote to the sysop's screen");
  if (!SimModem[0].toDoor.empty()) FuzzFinding("bytes left on the line");

  // Ticks of the wait, rounded up; a byte that comes on the last pass is
  // still read, so a tick more may go by.
  std::uint32_t waitTicks =
      static_cast<std::uint32_t>((static_cast<std::uint64_t>(timeoutMs) * 1193180u + 65535999u) / 65536000u);
  if (endTick - startTick > waitTicks + 1) FuzzFinding("the probe waited past its time-out");

  std::vector<Report> reports = Reports(bytes);
  std::size_t taken = 3;
  for (std::size_t k = 0; k <= 2 && k <= reports.size(); ++k) {
    if (readBack == Without(bytes, reports, k)) taken = k;
  }
  if (taken == 3) FuzzFinding("the bytes read back are not the input without its first reports");
  if (info.ansi != (taken > 0)) FuzzFinding("ANSI reported against the reports taken");
  // A size no terminal has (outside 20 to 255 columns, 10 to 255 rows) is
  // not believed.
  bool believed = taken == 2 && reports[1].column >= 20 && reports[1].column <= 255 && reports[1].row >= 10 &&
                  reports[1].row <= 255;
  int wantRows = believed ? reports[1].row : 0;
  int wantColumns = believed ? reports[1].column : 0;
  if (info.rows != wantRows || info.columns != wantColumns) FuzzFinding("a size that is not the second report's");

  // A report whose last byte was due three ticks before the time-out came
  // in time.
  std::size_t inTime = 0;
  std::size_t index = 0;
  std::vector<std::uint32_t> due;
  for (const FuzzCallerEvent& e : FuzzCaller.events) {
    if (!e.mark) due.push_back(e.dueMs);
  }
  for (const Report& r : reports) {
    if (index++ >= 2) break;
    if (due[r.end - 1] + 165 < static_cast<std::uint32_t>(timeoutMs)) ++inTime;
  }
  if (taken < inTime) FuzzFinding("a report that came in time was not taken");
  return 0;
}
