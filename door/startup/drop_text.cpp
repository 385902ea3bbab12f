// Text drop-file reader: the door's half. The fields come from the parser
// (core/drop_parse.h); here the file is read and the fields go into the
// session record under the command line's rules.
//
// Every line the parser asks for is read afresh from the start of the file;
// there is no cache of lines. Lines end at CR, CR LF or a lone LF (BBS
// software on Linux writes LF alone, or mixes both in one file), and a
// Ctrl-Z ends the file.
#include "core/drop_parse.h"
#include "core/text.h"
#include "door/common/file_probes.h"
#include "door/startup/drop_files.h"
#include "door/startup/fatal_error.h"
#include "door/startup/session.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/pc.h"

namespace {

// The drop file being read: open only inside ReadTextDropFile.
DosTextFile DropFile;
Text79 DropPath;

// Line n of the drop file, read afresh from the start of the file; the
// file is opened at the first line asked for.
Text255 ReadDropLine(void*, std::uint8_t n) {
  if (!DropFile.open) {
    OpenTextDropFile(DropFile, DropPath.View());
  } else if (DosTextRewind(DropFile) != DosOk) {
    DropFileFault("open", DropPath.View());
  }
  Text255 line;
  for (std::uint8_t i = 0; i < n; ++i) DosTextReadLine(DropFile, line);
  if (DropFile.error != DosOk) DoorFatalError(5, DropPath.View());
  return line;
}

void ApplyFields(const TextDropFields& fields) {
  DoorSession.CallerNameKnown = fields.NameKnown;
  if (fields.NameKnown) DoorSession.CallerName = fields.Name;
  if (fields.TimeKnown) {
    ApplyTimeAllowance(fields.Minutes);
  } else {
    DoorSession.TimeLimitActive = false;
  }
  if (fields.PageKnown) DoorSession.PageLength = fields.PageLength;
  if (fields.Port.Sign == DropPortCom) {
    DoorSession.LocalOnly = false;
    DoorSession.ComIndex = fields.Port.ComIndex;
    if (fields.Port.Irq3) DoorSession.IrqNumber = 3;
  }
  if (fields.CallerLocal) DoorSession.DropFileLocal = true;
  if (fields.InfoKnown) {
    DoorSession.CallerInfoKnown = true;
    DoorSession.CallerInfo = fields.Info;
  }
  if (fields.ForcedLocal) {
    DoorSession.LocalForced = true;
    ConsoleWrite("Local Mode Recognized!\r\n");
  }
}

}  // namespace

void ReadTextDropFile(const TextDropLayout& layout, std::string_view switchText) {
  if (DoorSession.DropFileSeen) DoorFatalError(7, "");
  DoorSession.DropFileSeen = true;
  DropPath = DropFilePath(switchText, layout.FileName.View());
  if (!DoorFileExists(DropPath.View())) DoorFatalError(4, DropPath.View());
  DropFileRead.Path = DropPath;
  DropFile = DosTextFile{};

  bool withPort = !(DoorSession.SwitchCSeen || DoorSession.SwitchISeen || DoorSession.LocalForced);
  TextDropFields fields;
  std::uint8_t error = ParseTextDrop(layout, withPort, ReadDropLine, nullptr, fields);
  if (error != 0) DoorFatalError(error, DropPath.View());
  ApplyFields(fields);

  if (DropFile.open && DosTextClose(DropFile) != DosOk) DropFileFault("close", DropPath.View());
}

void DropFileFault(std::string_view action, std::string_view path) {
  Text255 file("the drop file ");
  file.Append(path);
  PcFileFatal(action, file.View());
}

void OpenTextDropFile(DosTextFile& file, std::string_view path) {
  if (DosTextOpen(file, path, DosLinesEndAtLf) != DosOk) DropFileFault("open", path);
  std::uint64_t size = 0;
  if (DosFileSize(file.handle, size) != DosOk) DropFileFault("size", path);
  if (size > kLongestTextDropFile) DoorFatalError(5, path);
}

Text79 DropFilePath(std::string_view switchText, std::string_view fileName) {
  if (switchText.size() <= 2) return Text79(fileName);
  Text255 directory(TextAfter(switchText, 2));
  if (directory[0] == ':') directory.Erase(0, 1);
  char last = directory.Empty() ? '\0' : directory[directory.Length() - 1];
  // A Linux directory may end in "/", which separates as a backslash does.
  if (last != ':' && last != '\\' && last != '/') directory.Append('\\');
  Text255 full(directory);
  full.Append(fileName);
  Text79 path(full);
  if (!DoorPathValid(path.View())) DoorFatalError(9, directory.View());
  return path;
}
