// The caller's other fields, read again from the drop file start-up read,
// when a program asks for them after start-up. Start-up itself never reads
// these lines and bytes: what it reads, and every fault it reports, stay as
// they are. Here a file that cannot be read now gives no fields, and no
// fault ends the door.
#include "core/drop_parse.h"
#include "door/startup/drop_files.h"
#include "platform/dos.h"

namespace {

// A line the parser asks for, read afresh from the start of the file; a
// file that failed to open or to read gives empty lines.
struct CallerLines {
  DosTextFile file;
  bool failed = false;
};
CallerLines Lines;

Text255 CallerLine(void*, std::uint8_t n) {
  Text255 line;
  if (Lines.failed || DosTextRewind(Lines.file) != DosOk) {
    Lines.failed = true;
    return line;
  }
  for (std::uint8_t i = 0; i < n; ++i) DosTextReadLine(Lines.file, line);
  if (Lines.file.error != DosOk) {
    Lines.failed = true;
    line.Clear();
  }
  return line;
}

void ReadTextFields(DropCallerFields& fields) {
  Lines = CallerLines{};
  if (DosTextOpen(Lines.file, DropFileRead.Path.View(), DosLinesEndAtLf) != DosOk) return;
  // A file grown past any drop file since start-up read it gives nothing.
  std::uint64_t size = 0;
  if (DosFileSize(Lines.file.handle, size) != DosOk || size > kLongestTextDropFile) Lines.failed = true;
  if (DropFileRead.Kind == kDoor32Kind) {
    ParseDoor32Caller(CallerLine, nullptr, fields);
  } else {
    ParseTextDropCaller(DropFileRead.Kind, CallerLine, nullptr, fields);
  }
  if (DosTextClose(Lines.file) != DosOk || Lines.failed) fields = DropCallerFields{};
}

void ReadRecordFields(DropCallerFields& fields) {
  static std::uint8_t bytes[kDropRecordBytes];
  DosHandle handle;
  if (DosOpen(DropFileRead.Path.View(), DosReadOnly, handle) != DosOk) return;
  std::uint32_t got = 0;
  bool read = DosRead(handle, bytes, sizeof bytes, got) == DosOk;
  if (DosClose(handle) != DosOk || !read) return;
  ParseRecordDropCaller(DropFileRead.Kind, bytes, got, fields);
}

// The file's own name, after the last separator of the path.
std::string_view FileName(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : TextAfter(path, cut + 1);
}

}  // namespace

void ReadDropCallerFields(DropCallerFields& fields) {
  fields = DropCallerFields{};
  if (DropFileRead.Kind == 0) return;
  if (DropFileRead.Kind == kDoor32Kind || TextDropLayoutFor(DropFileRead.Kind) != nullptr) {
    ReadTextFields(fields);
  } else {
    ReadRecordFields(fields);
  }
  if (fields.Node == 0) fields.Node = DropNodeFromFileName(DropFileRead.Kind, FileName(DropFileRead.Path.View()));
}
