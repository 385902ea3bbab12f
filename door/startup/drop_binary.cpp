// Binary drop-file readers: the caller's name, time left and port or local
// sign picked out of fixed places of a record file. The whole file is read
// into one buffer first; bytes beyond the end of a short file read as 0.
#include <cmath>

#include "core/numbers.h"
#include "door/common/file_probes.h"
#include "door/startup/drop_files.h"
#include "door/startup/fatal_error.h"
#include "door/startup/session.h"
#include "platform/dos.h"
#include "platform/pc.h"

namespace {

const DropRecordLayout kPCBoardSys = {"PCBoard.Sys", 84, 25, 61, NoOffset, 125, NoOffset,
                                      StylePCBoardSys};
const DropRecordLayout kLastUserDat = {"LastUser.Dat", 104, 32, 1030, 173, 1026, 1024,
                                       StyleLastUserDat};

// The drop file's bytes; every field lies within the first 1032.
std::uint8_t DropBuffer[4096];

[[noreturn]] void DropFileFault(std::string_view action, const Text79& path) {
  Text255 file("the drop file ");
  file.Append(path.View());
  PcFileFatal(action, file.View());
}

// Loading common to both readers: the duplicate test, the path, the
// existence test, then the file's bytes into DropBuffer.
void LoadDropFile(std::string_view fileName, std::string_view switchText) {
  if (DoorSession.DropFileSeen) DoorFatalError(7, "");
  DoorSession.DropFileSeen = true;
  Text79 path = DropFilePath(switchText, fileName);
  if (!DoorFileExists(path.View())) DoorFatalError(4, path.View());

  for (std::uint8_t& byte : DropBuffer) byte = 0;
  DosHandle handle;
  if (DosOpen(path.View(), DosReadOnly, handle) != DosOk) {
    DropFileFault("open", path);
  }
  std::uint32_t size = 0;
  if (DosFileSize(handle, size) != DosOk) DropFileFault("size", path);
  if (size > sizeof DropBuffer) size = sizeof DropBuffer;
  std::uint32_t got = 0;  // fewer bytes than asked is no error
  if (DosRead(handle, DropBuffer, size, got) != DosOk) {
    DropFileFault("read", path);
  }
  if (DosClose(handle) != DosOk) DropFileFault("close", path);
}

std::string_view BufferText(std::uint16_t offset, std::uint8_t length) {
  return std::string_view(reinterpret_cast<const char*>(DropBuffer) + offset, length);
}

// A text field: cut before its first NUL when it holds one, otherwise
// without its trailing spaces.
template <std::size_t N>
void TakeTextField(Text<N>& destination, std::uint16_t offset, std::uint8_t length) {
  destination = BufferText(offset, length);
  std::string_view text = destination.View();
  std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) {
    destination.Truncate(nul);
    return;
  }
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  destination.Truncate(text.size());
}

std::int16_t BufferInt16(std::uint16_t offset) {
  return static_cast<std::int16_t>(DropBuffer[offset] | (DropBuffer[offset + 1] << 8));
}

bool PortChosenBySwitch() {
  return DoorSession.SwitchCSeen || DoorSession.SwitchISeen || DoorSession.LocalForced;
}

void SelectPort(std::uint16_t comIndex, bool irq3) {
  DoorSession.LocalOnly = false;
  DoorSession.ComIndex = comIndex;
  if (irq3) DoorSession.IrqNumber = 3;
}

}  // namespace

const DropRecordLayout* DropRecordLayoutFor(char switchLetter) {
  if (switchLetter == 'P') return &kPCBoardSys;
  if (switchLetter == 'O') return &kLastUserDat;
  return nullptr;
}

void ReadDropRecord(const DropRecordLayout& layout, std::string_view switchText) {
  LoadDropFile(layout.FileName.View(), switchText);

  if (!DoorSession.SwitchNSeen) {
    TakeTextField(DoorSession.CallerName, layout.NameOffset, layout.NameLength);
    DoorSession.CallerNameKnown = true;
  } else {
    DoorSession.CallerNameKnown = false;
  }

  ApplyTimeAllowance(BufferInt16(layout.TimeOffset));

  if (layout.PageOffset != NoOffset) {
    DoorSession.PageLength = DropBuffer[layout.PageOffset];
    if (layout.Style == StyleLastUserDat) {
      DoorSession.PageLength = static_cast<std::uint8_t>(DoorSession.PageLength + 2);
    }
    if (DoorSession.PageLength > 24) --DoorSession.PageLength;
  }

  if (!PortChosenBySwitch()) {
    std::uint8_t port = DropBuffer[layout.PortOffset];
    if (layout.Style == StyleLastUserDat) {
      // The local byte decides; the port byte counts from 0 and is stored
      // as it stands (a number above 3 names no port and is refused when
      // the port is set up).
      if (layout.LocalOffset != NoOffset && DropBuffer[layout.LocalOffset] == 0) {
        DoorSession.DropFileLocal = true;
      } else {
        SelectPort(port, port == 1 || port == 3);
      }
    } else if (port == 0 || port == '0' || port == 'L') {
      DoorSession.DropFileLocal = true;
    } else if (port >= 1 && port <= 4) {
      SelectPort(static_cast<std::uint16_t>(port - 1), port == 2 || port == 4);
    } else if (port >= '1' && port <= '4') {
      SelectPort(static_cast<std::uint16_t>(port - '1'), port == '2' || port == '4');
    }
  }

  if (layout.Style == StyleLastUserDat) {
    TakeTextField(DoorSession.CallerInfo, 0, 36);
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

  // The name is taken even after /N. A NUL in its first place does not cut
  // it; only its trailing spaces go then.
  DoorSession.CallerName = BufferText(14, 25);
  std::string_view name = DoorSession.CallerName.View();
  std::size_t nul = name.find('\0');
  if (nul != std::string_view::npos && nul >= 1) {
    DoorSession.CallerName.Truncate(nul);
  } else {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    DoorSession.CallerName.Truncate(name.size());
  }
  DoorSession.CallerNameKnown = true;

  ApplyTimeAllowance(WholeMinutes(MbfSingleToReal(DropBuffer + 76), false));

  if (!PortChosenBySwitch() && DropBuffer[10] == 'L') DoorSession.DropFileLocal = true;
}
