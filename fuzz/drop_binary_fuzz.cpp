// The binary drop-file parsers: the two record layouts and the fixed one
// (PCBoard.Sys of old and Auntie.Sys), and the caller's other fields of
// each, any bytes, straight from memory.
// Input: [kind index] [unused] bytes...
#include <cstddef>
#include <cstdint>

#include "core/drop_parse.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t* bytes = data + 2;
  std::size_t count = size - 2;
  DropCallerFields caller;
  ParseRecordDropCaller("PO17"[data[0] % 4], bytes, count, caller);
  FuzzCheckText(caller.RealName, "real name");
  FuzzCheckText(caller.Alias, "alias");
  if (caller.Node < 0 || caller.Node > 255 || caller.Baud < 0) FuzzFinding("a node or speed out of range");
  switch (data[0] % 5) {
    case 0:
    case 1:
    case 2: {
      const DropRecordLayout* layout = DropRecordLayoutFor(data[0] % 5 == 0 ? 'P' : 'O');
      RecordDropFields fields;
      ParseDropRecord(*layout, bytes, count, fields);
      FuzzCheckText(fields.Name, "name");
      FuzzCheckText(fields.Info, "info");
      if (layout->Style == StylePCBoardSys && fields.Port.Sign == DropPortCom && fields.Port.ComIndex > 3) {
        FuzzFinding("a COM port past COM4");
      }
      if (fields.PageKnown && fields.PageLength == 255) FuzzFinding("a page length not cut");
      break;
    }
    default: {
      FixedDropFields fields;
      ParseFixedDrop(bytes, count, fields);
      FuzzCheckText(fields.Name, "name");
      if (fields.Name.Length() > 25) FuzzFinding("a name longer than its field");
      break;
    }
  }
  return 0;
}
