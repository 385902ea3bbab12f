// What the caller's terminal is: it is asked for its cursor position (a
// terminal that answers takes ANSI), then the cursor is sent as far right
// and down as it goes and asked again (the answer is the screen's size).
// The answers, ESC [ row ; column R, are taken out of the input; what else
// the caller types meanwhile is kept for the next reads.
#include <cstdint>
#include <string_view>

#include "core/screen_model.h"
#include "door/link/carrier.h"
#include "door/link/serial.h"
#include "door/startup/session.h"
#include "kit/input_internal.h"
#include "platform/bios.h"
#include "platform/idle.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

// To the caller alone: the sysop's terminal would answer them on the local
// keyboard. The cursor is saved before the far move and restored after.
constexpr std::string_view kProbe = "\x1b[6n\x1b[s\x1b[999;999H\x1b[6n\x1b[u";

constexpr int kDigitsMax = 4;

// A cursor position report being read, byte by byte.
struct ReportReader {
  std::uint8_t bytes[2 + kDigitsMax + 1 + kDigitsMax];  // all but the final R
  std::uint8_t count;
  int numbers[2];  // row, column
  int field;       // the number being read
  int digits;      // its digits so far
};

// The bytes read so far are no report: back to the input, in order.
void GiveBack(ReportReader& r) {
  for (std::uint8_t i = 0; i < r.count; ++i) KitHoldCallerByte(r.bytes[i]);
  r = ReportReader{};
}

// Takes one byte; true when it ends a report (its numbers in r.numbers).
bool ReadReportByte(ReportReader& r, std::uint8_t byte) {
  bool digit = byte >= '0' && byte <= '9';
  if (r.count == 0) {
    if (byte == 27) {
      r.bytes[r.count++] = byte;
    } else {
      KitHoldCallerByte(byte);
    }
    return false;
  }
  if (r.count == 1 && byte == '[') {
    r.bytes[r.count++] = byte;
    return false;
  }
  if (r.count >= 2) {
    if (digit && r.digits < kDigitsMax) {
      r.bytes[r.count++] = byte;
      r.numbers[r.field] = r.numbers[r.field] * 10 + (byte - '0');
      ++r.digits;
      return false;
    }
    if (byte == ';' && r.field == 0 && r.digits > 0) {
      r.bytes[r.count++] = byte;
      r.field = 1;
      r.digits = 0;
      return false;
    }
    if (byte == 'R' && r.field == 1 && r.digits > 0) return true;
  }
  // Not a report after all; the byte may start one.
  GiveBack(r);
  return ReadReportByte(r, byte);
}

// Ticks to wait for at least ms milliseconds (18.2 ticks a second).
std::uint32_t TicksFor(int ms) {
  if (ms <= 0) return 0;
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(ms) * 1193180u + 65535999u) / 65536000u);
}

}  // namespace

TerminalInfo ProbeTerminal(int timeoutMs) {
  TerminalInfo info;
  if (DoorSession.LocalOnly) {
    // The sysop's screen, as the local screen model keeps it.
    info.ansi = true;
    info.columns = kScreenColumns;
    info.rows = kScreenRows;
    return info;
  }
  for (char c : kProbe) SerialSend(static_cast<std::uint8_t>(c));
  ReportReader reader{};
  int reports = 0;
  std::uint32_t start = BiosTickCount();
  std::uint32_t wait = TicksFor(timeoutMs);
  while (reports < 2) {
    if (SerialCharReady()) {
      if (ReadReportByte(reader, SerialReadChar())) {
        ++reports;
        info.ansi = true;
        if (reports == 2) {
          info.rows = reader.numbers[0];
          info.columns = reader.numbers[1];
        }
        reader = ReportReader{};
      }
      continue;
    }
    if (BiosTickCount() - start >= wait || !DoorCarrierPresent()) break;
    PcIdleUntil(start + wait);
  }
  GiveBack(reader);
  return info;
}

}  // namespace quillbox
