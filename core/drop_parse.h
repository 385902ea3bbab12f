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
// - Beside the fields start-up takes, many kinds say more of the caller
//   (node, access level, real name and handle, location, line speed,
//   graphics). Those are parsed on their own, for a door that asks, from
//   lines or bytes start-up never reads, and best effort: a field the kind
//   does not hold or that does not parse is left unknown, never an error.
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

// ------------------------------------------------- the caller's other fields

// What a drop file says of the caller beyond the fields above. Each field
// keeps its value here when the kind does not hold it or its text does not
// parse.
struct DropCallerFields {
  Text39 RealName;             // the real name, where the kind keeps one beside a handle
  Text39 Alias;                // the handle, where the kind keeps one
  Text39 Location;             // where the caller calls from ("city, state")
  std::int32_t Node = 0;       // the BBS's node number; 0 unknown
  std::int32_t Security = 0;   // the caller's access level; 0 unknown
  std::int32_t Baud = 0;       // the line's speed in bit/s; 0 local or unknown
  bool AnsiKnown = false;      // the kind has a graphics flag and it said yes or no
  bool Ansi = false;           // the caller's terminal takes ANSI
  Text39 BbsName;              // the BBS software, where the kind names it
  std::int32_t UserNumber = 0; // the caller's record number at the BBS; 0 unknown
};

// The fields of a text kind (its switch letter, upper case), asking the line
// source for the lines that hold them; a kind with none asks for nothing.
//   DOOR.SYS (/S):     2 speed, 4 node, 10 real name, 11 location,
//                      15 level, 20 graphics "GR" or "RIP" / "NG" or "7E",
//                      36 handle (the 52-line form)
//   DORINFOn.DEF (/R): 5 speed ("38400 BAUD,N,8,1"), 9 location,
//                      10 graphics 0 / 1 and up, 11 level
//   CHAIN.TXT (/4):    2 handle, 3 real name, 11 level, 14 graphics 1 / 0,
//                      20 speed ("KB": local)
//   CALLINFO.BBS (/W): 2 speed code, 3 location, 4 level,
//                      6 "COLOR" / "MONO", 35 node
//   SFDOORS.DAT (/6):  5 speed, 10 "TRUE" / "FALSE", 11 level, 24 node,
//                      32 location
// Numbers are the leading digits of a line (blanks before them ignored).
void ParseTextDropCaller(char kind, DropLineSource lines, void* context, DropCallerFields& fields);

// The fields of a record kind ('P', 'O', '1', '7') from the file's first
// bytes (size of them; the rest reads as 0).
//   PCBOARD.SYS (/P):  11 graphics 'Y' / 'N' or '7', 18 connect speed
//                      (5 characters, "Local"), 111 node (a byte; blank
//                      without a network)
//   LASTUSER.DAT (/O): the text at 0 is the handle and the name at 104 the
//                      real name, when both are there
//   PCBOARD.SYS (/1) and AUNTIE.SYS (/7): 10 speed (4 characters, "Loca"),
//                      56 graphics "-1" / " 0"
void ParseRecordDropCaller(char kind, const std::uint8_t* bytes, std::size_t size,
                           DropCallerFields& fields);

// The node number a numbered kind carries in its file name: the digit of
// DORINFOn.DEF (/R) or the two hexadecimal digits of LASTUSnn.DAT (/O),
// matched without regard to case; 0 for any other name or kind.
std::int32_t DropNodeFromFileName(char kind, std::string_view fileName);

// ------------------------------------------------------------- DOOR32.SYS

// DOOR32.SYS, the drop file of BBS software that hands a door the caller's
// line as an open handle (Mystic, Synchronet, ENiGMA, Talisman, EleBBS);
// on Linux it is named door32.sys and its lines end in LF. Eleven lines:
//   1 comm type: 0 local, 1 serial, 2 telnet   2 the comm or socket handle
//   3 speed in bit/s    4 the BBS id (software and version)
//   5 the caller's record number    6 real name    7 handle
//   8 security level    9 minutes left
//   10 emulation: 0 ASCII, 1 ANSI, 2 AVATAR, 3 RIP, 4 Max Graphics
//   11 node
enum Door32Comm : std::uint8_t { Door32Local = 0, Door32Serial = 1, Door32Telnet = 2 };

struct Door32Fields {
  Door32Comm Comm = Door32Local;
  std::int32_t Handle = -1;    // the descriptor the BBS passed; -1 when line 2 holds none
  std::int16_t Minutes = 0;    // whole minutes left, low 16 bits
  Text39 Name;                 // the real name, the handle when there is none; no controls
};

// True when the last part of a path (after "/", "\\" or ":") is DOOR32.SYS,
// whatever its case.
bool IsDoor32FileName(std::string_view path);

// Start-up's fields. 0, or error code 5 when the comm type is none of the
// three or the minutes do not parse. A handle of more than six digits, or
// none, is -1.
std::uint8_t ParseDoor32Drop(DropLineSource lines, void* context, Door32Fields& fields);
// The caller's other fields: real name, handle, level, node, speed, the
// BBS id, the record number, and ANSI from the emulation (1 to 4 take it,
// 0 does not, anything else says nothing).
void ParseDoor32Caller(DropLineSource lines, void* context, DropCallerFields& fields);
