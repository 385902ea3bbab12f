// The throughput door: a door on the library that writes text lines to the
// caller through DoorWrite as fast as the library sends them, then hands the
// caller back. THROUGHPUT_BYTES (default 1 MiB) is the exact count written.
// Line k is 78 printable characters starting at ' ' + k mod 95, ending CR LF;
// the last line is cut short so that the total comes out exact.
//
//   DOOR_COM1=/dev/pts/N throughput_door /C:1
#include <cstdlib>
#include <string_view>

#include "door/link/caller_output.h"
#include "door/link/link_port.h"
#include "door/startup/door_init.h"
#include "door/startup/session.h"
#include "platform/pc.h"

namespace {

constexpr long kDefaultBytes = 1L << 20;
constexpr int kTextWidth = 78;

long ByteCount() {
  const char* text = std::getenv("THROUGHPUT_BYTES");
  if (text == nullptr) return kDefaultBytes;
  long count = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9' || count > (1L << 40)) return kDefaultBytes;
    count = count * 10 + (*p - '0');
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  PcStart(argc, argv);
  DoorSession.CallerName = "Sysop";
  DoorInit("THRUPUT.DOC", "", "THRUPUT.ERR", "THRUPUT", "1.0", CharSet{});
  DoorOpenPort();

  // Every line is a window on one pattern of the 95 printable characters
  // twice over, so that making the lines costs next to nothing beside
  // sending them.
  char pattern[95 + kTextWidth];
  for (int i = 0; i < 95 + kTextWidth; ++i) pattern[i] = static_cast<char>(' ' + i % 95);
  long left = ByteCount();
  for (long k = 0; left > 0; ++k) {
    long width = left >= kTextWidth + 2 ? kTextWidth : left - 2;
    if (left == 1) {
      DoorWrite("!", false);
      left = 0;
    } else {
      DoorWrite(std::string_view(pattern + k % 95, static_cast<std::size_t>(width)), true);
      left -= width + 2;
    }
  }

  DoorClosePort();
  PcExit(0);
}
