// What a calling program tells DoorInit about itself, kept for the start-up
// error report: the files it names and the extra switches it takes.
#pragma once

#include <cstdint>

#include "core/text.h"

// A set of byte values: the extra switch characters a calling program takes.
struct CharSet {
  std::uint8_t bits[32] = {};
  void Add(unsigned char c) { bits[c >> 3] = static_cast<std::uint8_t>(bits[c >> 3] | (1u << (c & 7))); }
  bool Has(unsigned char c) const { return (bits[c >> 3] & (1u << (c & 7))) != 0; }
};

// DoorInit's own copies of its arguments, kept for the fatal report.
struct DoorInitArguments {
  Text79 DocFileName;
  Text79 HallOfFameName;
  Text79 LogFileName;
  Text255 ProgramName;
  Text255 ProgramVersion;
  CharSet ExtraSwitchSet;
};
extern DoorInitArguments DoorInitArgs;
