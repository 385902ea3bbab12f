// A whole DOOR.SYS as BBS software writes it, for the drop-file tests at
// every level.
#pragma once

#include <map>
#include <string>

// A 52-line DOOR.SYS (the GAP layout) of a caller named JOHN DOE with 45
// minutes left and a 24-line screen, on `port` (line 1: "COM2:", or
// "COM0:" for a local caller); every other line is "field n". Each line
// ends in `end`; with `mixed`, every third one in LF alone instead.
inline std::string FullDoorSys(const std::string& port, const std::string& end = "\r\n",
                               bool mixed = false) {
  std::string bytes;
  for (int n = 1; n <= 52; ++n) {
    std::string line = "field " + std::to_string(n);
    if (n == 1) line = port;
    if (n == 10) line = "JOHN DOE";
    if (n == 19) line = "45";
    if (n == 21) line = "24";
    bytes += line + (mixed && n % 3 == 0 ? "\n" : end);
  }
  return bytes;
}

// A DOOR.SYS of `count` lines, CR LF after each, blank but for the lines
// given (numbered from 1).
inline std::string DoorSysLines(const std::map<int, std::string>& lines, int count = 52) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) {
    auto line = lines.find(n);
    bytes += (line == lines.end() ? std::string() : line->second) + "\r\n";
  }
  return bytes;
}
