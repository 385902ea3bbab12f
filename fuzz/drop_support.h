// The drop-file targets: the input picks the switch and a few companion
// switches, then gives the drop file's bytes; DoorInit reads it.
#pragma once

#include <cstddef>
#include <cstdint>

struct DropKind {
  const char* option;    // the switch that names the kind ("/D", "/R1")
  const char* fileName;  // the file it reads in the current folder
};

// Input: [kind index] [companion flags] bytes... Flags: 1 /N before the
// switch, 2 /C:2 before it, 4 /L after it, 8 the switch names the folder
// (":." after the letter). Ends like the command-line target.
void RunDropFile(const DropKind* kinds, std::size_t kindCount, const std::uint8_t* data,
                 std::size_t size);
