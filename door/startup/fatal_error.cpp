#include "door/startup/fatal_error.h"

#include "door/link/caller_io.h"
#include "platform/pc.h"

void LogFatalError(std::string_view message) {
  ConsoleWrite(message);
  ConsoleWrite("\r\n");
}

void DoorFatalError(std::uint8_t code, std::string_view text) {
  (void)text;
  Text255 line("ERROR ");
  char digits[4];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + code % 10);
    code = static_cast<std::uint8_t>(code / 10);
  } while (code != 0);
  while (n > 0) line.Append(digits[--n]);
  ConsoleWrite(line.View());
  ConsoleWrite("\r\n");
  PcExit(0);
}
