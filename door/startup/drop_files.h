// Drop-file readers: the BBS describes the caller in a drop file of its own
// kind; DoorInit names the kind by its switch and the reader fills the
// caller fields of DoorSession at once.
//
// The switch text handed to a reader is the command-line argument that named
// the kind ("/D:C:\BBS"), with the node digit or hexadecimal pair of the
// numbered kinds already taken out, so that what follows the letter is only
// the optional directory.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/text.h"

// Text kinds: values taken from numbered lines.
enum DropExtra : std::uint8_t {
  ExtraNone,
  ExtraLastName,
  ExtraChainTxt,
  ExtraCallInfoLocal,
  ExtraJumperDat,
  ExtraInfoLocal,
  ExtraSFDoorsDat,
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

// Binary kinds read by the record reader.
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


// The layout of a text kind by its switch letter (upper case), or null. The
// /R entry names "DoorInfo.Def"; DoorInit puts in the numbered name.
const TextDropLayout* TextDropLayoutFor(char switchLetter);
// The layout of a record kind, 'P' or 'O' (which names "LastUser.Dat";
// DoorInit puts in the numbered name), or null.
const DropRecordLayout* DropRecordLayoutFor(char switchLetter);

void ReadTextDropFile(const TextDropLayout& layout, std::string_view switchText);
void ReadDropRecord(const DropRecordLayout& layout, std::string_view switchText);
void ReadFixedDropFile(std::string_view fileName, std::string_view switchText);

// A drop file's time as a real number: an optional sign, decimal digits, an
// optional fraction and exponent, nothing else (no blanks). False for any
// other text, an empty one, or a value beyond the range of a real.
bool TextToReal(std::string_view text, double& value);
// The whole minutes of a drop file's time (in minutes, or in seconds divided
// by 60), truncated toward zero and kept to its low 16 bits.
std::int16_t WholeMinutes(double time, bool inMinutes);
// The value of a Microsoft Binary Format single (4 bytes, exponent last).
double MbfSingleToReal(const std::uint8_t bytes[4]);

// The drop file's path from the directory in the switch text; ends the
// process with code 9 when that directory is not usable.
Text79 DropFilePath(std::string_view switchText, std::string_view fileName);
