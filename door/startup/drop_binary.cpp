// Binary drop-file readers: the door's half. The whole file is read into
// one buffer; the parser (core/drop_parse.h) picks the fields out of it and
// they go into the session record under the command line's rules.
#include "core/drop_parse.h"
#include "door/common/file_probes.h"
#include "door/startup/drop_files.h"
#include "door/startup/fatal_error.h"
#include "door/startup/session.h"
#include "platform/dos.h"
#include "platform/pc.h"

namespace {

// The drop file's bytes; every field lies within the first 1032.
std::uint8_t DropBuffer[kDropRecordBytes];
std::uint32_t DropSize = 0;

// Loading common to both readers: the duplicate test, the path, the
// existence test, then the file's bytes into DropBuffer.
void LoadDropFile(std::string_view fileName, std::string_view switchText) {
  if (DoorSession.DropFileSeen) DoorFatalError(7, "");
  DoorSession.DropFileSeen = true;
  Text79 path = DropFilePath(switchText, fileName);
  if (!DoorFileExists(path.View())) DoorFatalError(4, path.View());
  DropFileRead.Path = path;

  DosHandle handle;
  if (DosOpen(path.View(), DosReadOnly, handle) != DosOk) DropFileFault("open", path.View());
  std::uint64_t size = 0;
  if (DosFileSize(handle, size) != DosOk) DropFileFault("size", path.View());
  if (size > sizeof DropBuffer) size = sizeof DropBuffer;
  DropSize = 0;  // fewer bytes than asked is no error
  if (DosRead(handle, DropBuffer, static_cast<std::uint32_t>(size), DropSize) != DosOk) {
    DropFileFault("read", path.View());
  }
  if (DosClose(handle) != DosOk) DropFileFault("close", path.View());
}

bool PortChosenBySwitch() {
  return DoorSession.SwitchCSeen || DoorSession.SwitchISeen || DoorSession.LocalForced;
}

void ApplyPort(const DropPort& port) {
  if (port.Sign == DropPortLocal) {
    DoorSession.DropFileLocal = true;
  } else if (port.Sign == DropPortCom) {
    DoorSession.LocalOnly = false;
    DoorSession.ComIndex = port.ComIndex;
    if (port.Irq3) DoorSession.IrqNumber = 3;
  }
}

}  // namespace

void ReadDropRecord(const DropRecordLayout& layout, std::string_view switchText) {
  LoadDropFile(layout.FileName.View(), switchText);
  RecordDropFields fields;
  ParseDropRecord(layout, DropBuffer, DropSize, fields);

  if (!DoorSession.SwitchNSeen) {
    DoorSession.CallerName = fields.Name;
    DoorSession.CallerNameKnown = true;
  } else {
    DoorSession.CallerNameKnown = false;
  }
  ApplyTimeAllowance(fields.Minutes);
  if (fields.PageKnown) DoorSession.PageLength = fields.PageLength;
  if (!PortChosenBySwitch()) ApplyPort(fields.Port);

  // LastUser.Dat's alias: the caller info beside a name, or the name itself
  // when the record has none.
  if (fields.InfoKnown) {
    DoorSession.CallerInfo = fields.Info;
    if (!DoorSession.CallerInfo.Empty()) {
      if (!DoorSession.CallerName.Empty()) {
        DoorSession.CallerInfoKnown = true;
      } else {
        DoorSession.CallerName = DoorSession.CallerInfo;
      }
    }
  }
}

void ReadFixedDropFile(std::string_view fileName, std::string_view switchText) {
  LoadDropFile(fileName, switchText);
  FixedDropFields fields;
  ParseFixedDrop(DropBuffer, DropSize, fields);

  // The name is taken even after /N.
  DoorSession.CallerName = fields.Name;
  DoorSession.CallerNameKnown = true;
  ApplyTimeAllowance(fields.Minutes);
  if (!PortChosenBySwitch() && fields.CallerLocal) DoorSession.DropFileLocal = true;
}
