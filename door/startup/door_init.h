// Door start-up: DoorInit reads the BBS's command line, one argument after
// the other; each switch takes effect when it is met and a drop-file switch
// reads the drop file at once. After the last argument it settles local or
// remote operation and the port settings. Every fault ends the process
// through DoorFatalError; DoorInit returns only when start-up succeeded.
#pragma once

#include <cstdint>
#include <string_view>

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

// Back to a fresh process's state (tests).
void DoorInitReset();

void DoorInit(std::string_view docFileName, std::string_view hallOfFameName,
              std::string_view logFileName, std::string_view programName,
              std::string_view programVersion, const CharSet& extraSwitchSet);
