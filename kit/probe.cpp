// What the caller's terminal is: it is asked for its cursor position (a
// terminal that answers takes ANSI), then the cursor is sent as far right
// and down as it goes and asked again (the answer is the screen's size).
// The answers, ESC [ row ; column R, are taken out of the input; what else
// the caller types meanwhile is kept for the next reads.
#include <cstdint>
#include <string_view>

#include "core/screen_model.h"
#include "core/terminal_probe.h"
#include "door/link/carrier.h"
#include "door/link/serial.h"
#include "door/startup/session.h"
#include "kit/input_internal.h"
#include "kit/kit_internal.h"
#include "platform/bios.h"
#include "platform/idle.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

// To the caller alone: the sysop's terminal would answer them on the local
// keyboard. The cursor is saved before the far move and restored after.
constexpr std::string_view kProbe = "\x1b[6n\x1b[s\x1b[999;999H\x1b[6n\x1b[u";

// Sizes a terminal may have: an answer outside them is no size (a hostile
// or broken terminal's, or a report the far move never reached).
constexpr int kMinColumns = 20, kMaxColumns = 255;
constexpr int kMinRows = 10, kMaxRows = 255;

// Ticks to wait for at least ms milliseconds (18.2 ticks a second).
std::uint32_t TicksFor(int ms) {
  if (ms <= 0) return 0;
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(ms) * 1193180u + 65535999u) / 65536000u);
}

}  // namespace

TerminalInfo ProbeTerminal(int timeoutMs) {
  KitNeedStart("ProbeTerminal");
  TerminalInfo info;
  if (DoorSession.LocalOnly) {
    // The sysop's screen, as the local screen model keeps it.
    info.ansi = true;
    info.columns = kScreenColumns;
    info.rows = kScreenRows;
    return info;
  }
  KitOweCursorReports(0, 0);
  for (char c : kProbe) SerialSend(static_cast<std::uint8_t>(c));
  CursorReportReader reader{};
  int reports = 0;
  std::uint32_t start = BiosTickCount();
  std::uint32_t wait = TicksFor(timeoutMs);
  while (reports < 2) {
    if (SerialCharReady()) {
      if (CursorReportByte(reader, SerialReadChar(), KitHoldCallerByte)) {
        ++reports;
        info.ansi = true;
        int rows = reader.Numbers[0];
        int columns = reader.Numbers[1];
        if (reports == 2 && rows >= kMinRows && rows <= kMaxRows && columns >= kMinColumns &&
            columns <= kMaxColumns) {
          info.rows = rows;
          info.columns = columns;
        }
        reader = CursorReportReader{};
      }
      continue;
    }
    if (BiosTickCount() - start >= wait || !DoorCarrierPresent()) break;
    PcIdleUntil(start + wait);
  }
  CursorReportGiveBack(reader, KitHoldCallerByte);
  // The answers not come yet may come after: they are no keys.
  if (reports < 2) KitOweCursorReports(2 - reports, KitNowMs());
  return info;
}

}  // namespace quillbox
