// Drop-file readers: the BBS describes the caller in a drop file of its own
// kind; DoorInit names the kind by its switch and the reader reads the file
// at once, parses it (core/drop_parse.h) and fills the caller fields of
// DoorSession. A fault ends the process through DoorFatalError or, for a
// failed file operation, PcFileFatal.
//
// The switch text handed to a reader is the command-line argument that named
// the kind ("/D:C:\BBS"), with the node digit or hexadecimal pair of the
// numbered kinds already taken out, so that what follows the letter is only
// the optional directory.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/drop_parse.h"
#include "core/text.h"
#include "platform/dos.h"

// A text drop file is a few dozen short lines (a DOOR.SYS is under 2 KB);
// one longer than this is no drop file of any kind: start-up rejects it as
// a file in error (code 5) without reading a line of it.
inline constexpr std::uint64_t kLongestTextDropFile = 1048576;

void ReadTextDropFile(const TextDropLayout& layout, std::string_view switchText);
void ReadDropRecord(const DropRecordLayout& layout, std::string_view switchText);
void ReadFixedDropFile(std::string_view fileName, std::string_view switchText);
// Reads DOOR32.SYS at the path (core/drop_parse.h): the caller, the
// allowance, a local caller or the handle's line on COM1.
void ReadDoor32File(std::string_view path);

// DropFileRead.Kind for DOOR32.SYS, which no switch letter names.
inline constexpr char kDoor32Kind = '#';

// A failed operation on the drop file at the path: PcFileFatal, naming it.
[[noreturn]] void DropFileFault(std::string_view action, std::string_view path);
// Opens a text drop file (lines end at CR, CR LF or LF); one too long to
// be a drop file (kLongestTextDropFile) is in error, code 5, before any
// line of it is read.
void OpenTextDropFile(DosTextFile& file, std::string_view path);

// The drop file's path from the directory in the switch text; ends the
// process with code 9 when that directory is not usable.
Text79 DropFilePath(std::string_view switchText, std::string_view fileName);

// The drop file start-up read: its kind (the switch letter, upper case; 0
// when start-up read none), set by DoorInit, and the path the reader found
// it at.
struct DropFileRecord {
  char Kind = 0;
  Text79 Path;
};
extern DropFileRecord DropFileRead;

// The caller's other fields (core/drop_parse.h), read afresh from that file
// for a program that asks once start-up is over. Best effort: with no drop
// file, or a file that cannot be opened or read now, the fields stay
// unknown; nothing ends the process and the session is not touched.
void ReadDropCallerFields(DropCallerFields& fields);
