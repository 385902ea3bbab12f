// Drop-file parsing: the layouts of the fourteen kinds and the caller's
// fields they hold, from the file's lines or bytes. A pure core: the door's
// readers (door/startup/drop_files.h) open and read the files, and apply
// the fields to the session record under the command line's rules.
//
// - Text kinds number their lines from 1. A parser asks its line source for
//   each line it needs, in a fixed order (name, time, page length, port,
//   then the kind's own extra lines), each by number; the source may read
//   the file afresh for every line. A field that does not parse stops the
//   parse with error code 5 ("Error in <file>").
// - Record kinds hold their fields at fixed byte offsets of the file's
//   first 1032 bytes; bytes beyond a short file's end read as 0.
// - A name or an info text never holds a control character: 00h-1Fh and
//   7Fh are removed from each line or field (after a record field's NUL
//   and trailing-space rule) before it is joined to another or cut to its
//   39 characters, since it goes to the sysop's status line and into the
//   thought file. 80h-FFh stay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/text.h"

// ------------------------------------------------------------ text kinds

// Kind-specific steps after the common lines.
enum DropExtra : std::uint8_t {
  ExtraNone,
  ExtraLastName,       // DORINFOn.DEF: line 8 is the last name, joined to line 7
  ExtraChainTxt,       // CHAIN.TXT: line 15 the local sign, "#" line 1 and line 3 the info
  ExtraCallInfoLocal,  // CALLINFO.BBS: "LOCAL" on line 28
  ExtraJumperDat,      // JUMPER.DAT: line 6 joins the name, line 3 is the info
  ExtraInfoLocal,      // INFO.TXT: "LOCAL" on line 2
  ExtraSFDoorsDat,     // SFDOORS.DAT: "#" line 1 the info, line 5 "0" forces local mode
};

inline constexpr std::uint8_t NoLine = 0;

struct TextDropLayout {
  Text79 FileName;              // without directory
  std::uint8_t NameLine;        // line numbers from 1; NoLine for none
  std::uint8_t TimeLine;
  bool TimeInMinutes;           // false: the time line counts seconds
  std::uint8_t PageLine;
  std::uint8_t PortLine;
  std::uint8_t PortColumn;      // character position from 1
  DropExtra Extra;              // kind-specific step after the common ones
};

// The layout of a text kind by its switch letter (upper case), or null. The
// /R entry names "DoorInfo.Def"; the command line puts in the numbered name.
const TextDropLayout* TextDropLayoutFor(char switchLetter);

// What a drop file says of the port: nothing, a local caller, or COM n.
enum DropPortSign : std::uint8_t { DropPortNone, DropPortLocal, DropPortCom };
struct DropPort {
  DropPortSign Sign = DropPortNone;
  std::uint16_t ComIndex = 0;   // COM number minus one; above 3 names no port
  bool Irq3 = false;            // the port's line is IRQ 3 (COM2, COM4)
};

struct TextDropFields {
  bool NameKnown = false;       // the kind has a name line
  Text255 Name;                 // with the extra step's part joined
  bool TimeKnown = false;       // the kind has a time line
  std::int16_t Minutes = 0;     // whole minutes offered, low 16 bits
  bool PageKnown = false;
  std::uint8_t PageLength = 0;  // lines; above 24 one less
  DropPort Port;                // when asked for
  bool InfoKnown = false;
  Text255 Info;
  bool CallerLocal = false;     // a local sign on the port line or an extra line
  bool ForcedLocal = false;     // SFDOORS.DAT: local mode, whatever the switches say
};

// Line n of the drop file (from 1; past the end, empty).
using DropLineSource = Text255 (*)(void* context, std::uint8_t n);

// Parses a text kind. withPort: the port line is read (the command line has
// not chosen the port). Returns 0, or the error code 5 for a field that
// does not parse; the fields read up to then are set.
std::uint8_t ParseTextDrop(const TextDropLayout& layout, bool withPort, DropLineSource lines,
                           void* context, TextDropFields& fields);

// A time line: its value (blanks around it are ignored) as whole minutes.
bool DropTimeMinutes(std::string_view line, bool inMinutes, std::int16_t& minutes);
// A page-length line: its value, one less when above 24.
bool DropPageLength(std::string_view line, std::uint8_t& length);
// A port line: the sign at character `column` (from 1): "0" local, "1"-"4"
// COM1-COM4; anything else, or a shorter line, says nothing.
DropPort DropPortFromLine(std::string_view line, std::uint8_t column);

// ---------------------------------------------------------- record kinds

// The two layouts of the record reader.
enum RecordStyle : std::uint8_t { StylePCBoardSys, StyleLastUserDat };

inline constexpr std::int32_t NoOffset = -1;

struct DropRecordLayout {
  Text79 FileName;
  std::uint16_t NameOffset;     // byte offsets from the start of the file
  std::uint8_t NameLength;      // at most 39
  std::uint16_t TimeOffset;
  std::int32_t PageOffset;      // NoOffset for none
  std::uint16_t PortOffset;
  std::int32_t LocalOffset;     // NoOffset for none
  RecordStyle Style;
};

// The layout of a record kind, 'P' or 'O' (which names "LastUser.Dat"; the
// command line puts in the numbered name), or null.
const DropRecordLayout* DropRecordLayoutFor(char switchLetter);

// Bytes of a record file the parsers look at: every field lies within them.
inline constexpr std::size_t kDropRecordBytes = 4096;

struct RecordDropFields {
  Text39 Name;                  // cut before a NUL, or without trailing spaces; no controls
  std::int16_t Minutes = 0;
  bool PageKnown = false;
  std::uint8_t PageLength = 0;  // as the record stores it, adjusted; above 24 one less
  DropPort Port;
  bool InfoKnown = false;       // LastUser.Dat: the alias field at the start
  Text39 Info;
};

// Parses a record kind from the file's first bytes (size of them; the
// rest reads as 0).
void ParseDropRecord(const DropRecordLayout& layout, const std::uint8_t* bytes, std::size_t size,
                     RecordDropFields& fields);

struct FixedDropFields {
  Text39 Name;                  // 25 bytes at 14: cut at a NUL after the first place
  std::int16_t Minutes = 0;     // the seconds of the MBF single at 76, as minutes
  bool CallerLocal = false;     // byte 10 is "L"
};

// Parses PCBoard.Sys of the old layout (/1) or Auntie.Sys (/7).
void ParseFixedDrop(const std::uint8_t* bytes, std::size_t size, FixedDropFields& fields);
