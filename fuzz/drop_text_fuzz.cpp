// The text drop-file parser, every kind, and the caller's other fields
// of each, any bytes, straight from memory.
// Input: [kind index] [flags] bytes... With flag 2 or 4 (the command line
// chose the port: /C or /L) the port line is not read; with flag 8 the
// bytes are a DOOR32.SYS.
#include <cstddef>
#include <cstdint>

#include "core/drop_parse.h"
#include "core/text_lines.h"
#include "fuzz/fuzz_support.h"

namespace {

const char kKinds[] = {'2', '4', '5', '6', 'D', 'F', 'H', 'M', 'R', 'R', 'S', 'W'};

struct Lines {
  const std::uint8_t* data;
  std::size_t size;
  int asked;
};

// Line n read afresh from the start, as the door's reader does.
Text255 LineOf(void* context, std::uint8_t n) {
  Lines& lines = *static_cast<Lines*>(context);
  if (n < 1 || n > 29) FuzzFinding("a line no layout names");
  ++lines.asked;
  TextBytes bytes{lines.data, lines.size};
  Text255 line;
  for (std::uint8_t i = 0; i < n; ++i) ReadTextLineFrom(bytes, TextLinesEndAtLf, line);
  return line;
}

// Line n for the caller's other fields, which lie further down.
Text255 AnyLineOf(void* context, std::uint8_t n) {
  Lines& lines = *static_cast<Lines*>(context);
  if (n < 1 || n > 36) FuzzFinding("a line no kind's other fields name");
  TextBytes bytes{lines.data, lines.size};
  Text255 line;
  for (std::uint8_t i = 0; i < n; ++i) ReadTextLineFrom(bytes, TextLinesEndAtLf, line);
  return line;
}

void CheckCallerFields(const DropCallerFields& f) {
  FuzzCheckText(f.RealName, "real name");
  FuzzCheckText(f.Alias, "alias");
  FuzzCheckText(f.Location, "location");
  if (f.Node < 0 || f.Security < 0 || f.Baud < 0) FuzzFinding("a negative number from a field");
  if (!f.AnsiKnown && f.Ansi) FuzzFinding("an ANSI flag said without a field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  if ((data[1] & 8) != 0) {
    Lines door32{data + 2, size - 2, 0};
    Door32Fields fields;
    std::uint8_t error = ParseDoor32Drop(AnyLineOf, &door32, fields);
    if (error != 0 && error != 5) FuzzFinding("an error code the DOOR32.SYS parser does not give");
    if (error == 0) {
      FuzzCheckText(fields.Name, "DOOR32.SYS name");
      if (fields.Comm > Door32Telnet) FuzzFinding("a comm type past telnet");
      if (fields.Handle < -1 || fields.Handle > 999999) FuzzFinding("a handle past six digits");
      for (std::size_t i = 0; i < fields.Name.Length(); ++i) {
        if (IsControlCharacter(fields.Name[i])) FuzzFinding("a control character in the DOOR32.SYS name");
      }
    }
    DropCallerFields caller;
    ParseDoor32Caller(AnyLineOf, &door32, caller);
    CheckCallerFields(caller);
    FuzzCheckText(caller.BbsName, "BBS id");
    if (caller.UserNumber < 0) FuzzFinding("a negative record number");
    return 0;
  }
  char kind = kKinds[data[0] % sizeof kKinds];
  Lines any{data + 2, size - 2, 0};
  DropCallerFields caller;
  ParseTextDropCaller(kind, AnyLineOf, &any, caller);
  CheckCallerFields(caller);
  const TextDropLayout* layout = TextDropLayoutFor(kind);
  if (layout == nullptr) FuzzFinding("a kind without a layout");
  bool withPort = (data[1] & 6) == 0;
  Lines lines{data + 2, size - 2, 0};
  TextDropFields fields;
  std::uint8_t error = ParseTextDrop(*layout, withPort, LineOf, &lines, fields);
  if (error != 0 && error != 5) FuzzFinding("an error code the parser does not give");
  if (lines.asked > 8) FuzzFinding("more lines read than any kind has fields");
  if (error != 0) return 0;
  FuzzCheckText(fields.Name, "name");
  FuzzCheckText(fields.Info, "info");
  if (fields.Port.Sign == DropPortCom && fields.Port.ComIndex > 3) FuzzFinding("a COM port past COM4");
  if (fields.Port.Sign != DropPortNone && !withPort) FuzzFinding("a port read that was not asked for");
  if (fields.PageKnown && fields.PageLength == 255) FuzzFinding("a page length not cut");
  return 0;
}
