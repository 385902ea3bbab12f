// Telnet as the tests write it and look for it on a caller's line: bytes
// from a list of values, and the protocol's commands and options.
#pragma once

#include <initializer_list>
#include <string>

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

inline constexpr int IAC = 255, WILL = 251, WONT = 252, DO = 253, DONT = 254, SB = 250, SE = 240;
// ECHO_OPTION: termios.h has a macro ECHO.
inline constexpr int BINARY = 0, ECHO_OPTION = 1, SGA = 3, TTYPE = 24, NAWS = 31;
