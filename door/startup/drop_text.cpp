// Text drop-file reader: the caller's name, time left, page length and port
// or local sign from the numbered lines of the BBS's drop file.
//
// Every value is fetched by its own ReadDropLine, which reads the file again
// from its start; there is no cache of lines. Lines end at CR, CR LF or a lone
// LF (BBS software on Linux writes LF alone, or mixes both in one file), and
// a Ctrl-Z ends the file.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/numbers.h"
#include "door/common/file_probes.h"
#include "door/startup/drop_files.h"
#include "door/startup/fatal_error.h"
#include "door/startup/session.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/pc.h"

namespace {

struct TextKind {
  char letter;
  TextDropLayout layout;
};

// Name, time (unit), page and port lines of each text kind, and its extra step.
const TextKind kTextKinds[] = {
    {'2', {"Jumper.Dat", 5, 8, true, NoLine, 9, 4, ExtraJumperDat}},
    {'4', {"Chain.Txt", 2, 16, false, 10, 21, 1, ExtraChainTxt}},
    {'5', {"CurrUser.BBS", 1, 13, true, NoLine, 6, 1, ExtraNone}},
    {'6', {"SFDoors.Dat", 2, 7, true, NoLine, 6, 1, ExtraSFDoorsDat}},
    {'D', {"Door.Sys", 1, 4, true, NoLine, 2, 1, ExtraNone}},
    {'F', {"UserInfo.Txt", 1, 4, false, NoLine, 5, 1, ExtraNone}},
    {'H', {"Info.Txt", 1, 7, true, NoLine, 3, 1, ExtraInfoLocal}},
    {'M', {"Number.Txt", 1, 4, false, NoLine, 5, 1, ExtraNone}},
    {'R', {"DoorInfo.Def", 7, 12, true, NoLine, 4, 4, ExtraLastName}},
    {'S', {"Door.Sys", 10, 19, true, 21, 1, 4, ExtraNone}},
    {'W', {"CallInfo.BBS", 1, 5, true, 23, 29, 4, ExtraCallInfoLocal}},
};

// The drop file being read: open only inside ReadTextDropFile.
DosTextFile DropFile;
Text79 DropPath;

[[noreturn]] void DropFileFault(std::string_view action) {
  Text255 file("the drop file ");
  file.Append(DropPath.View());
  PcFileFatal(action, file.View());
}

// Line n of the drop file, read afresh from the start of the file.
Text255 ReadDropLine(std::uint8_t n) {
  DosError e = DropFile.open ? DosTextRewind(DropFile)
                             : DosTextOpen(DropFile, DropPath.View(), DosLinesEndAtLf);
  if (e != DosOk) DropFileFault("open");
  Text255 line;
  for (std::uint8_t i = 0; i < n; ++i) DosTextReadLine(DropFile, line);
  if (DropFile.error != DosOk) DoorFatalError(5, DropPath.View());
  return line;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool Contains(const Text255& line, std::string_view word) {
  return line.View().find(word) != std::string_view::npos;
}

// Name, a space and more, cut to the name's capacity.
void AppendToName(const Text255& more) {
  Text255 joined(DoorSession.CallerName);
  joined.Append(' ');
  joined.Append(more.View());
  DoorSession.CallerName = joined;
}

void TakeTime(const TextDropLayout& layout) {
  if (layout.TimeLine == NoLine) {
    DoorSession.TimeLimitActive = false;
    return;
  }
  Text255 line = ReadDropLine(layout.TimeLine);
  double value = 0;
  if (!TextToReal(Trimmed(line.View()), value)) DoorFatalError(5, DropPath.View());
  ApplyTimeAllowance(WholeMinutes(value, layout.TimeInMinutes));
}

void TakePageLength(const TextDropLayout& layout) {
  if (layout.PageLine == NoLine) return;
  Text255 line = ReadDropLine(layout.PageLine);
  std::int32_t value = 0;
  if (!TextToInteger(Trimmed(line.View()), value)) DoorFatalError(5, DropPath.View());
  DoorSession.PageLength = static_cast<std::uint8_t>(value);
  if (DoorSession.PageLength > 24) --DoorSession.PageLength;
}

// A port line shorter than the port column gives no port information.
void TakePort(const TextDropLayout& layout) {
  if (DoorSession.SwitchCSeen || DoorSession.SwitchISeen || DoorSession.LocalForced) return;
  Text255 line = ReadDropLine(layout.PortLine);
  if (line.Length() < layout.PortColumn) return;
  char sign = line[layout.PortColumn - 1u];
  if (sign == '0') {
    DoorSession.DropFileLocal = true;
  } else if (sign >= '1' && sign <= '4') {
    DoorSession.LocalOnly = false;
    DoorSession.ComIndex = static_cast<std::uint16_t>(sign - '1');
    if (sign == '2' || sign == '4') DoorSession.IrqNumber = 3;
  }
}

void RunExtraStep(DropExtra extra) {
  switch (extra) {
    case ExtraNone:
      break;
    case ExtraLastName:
      AppendToName(ReadDropLine(8));
      break;
    case ExtraChainTxt: {
      Text255 local = ReadDropLine(15);
      std::string_view sign = local.View();
      while (!sign.empty() && sign.front() == ' ') sign.remove_prefix(1);
      if (!sign.empty() && sign.front() == '0') DoorSession.DropFileLocal = true;
      DoorSession.CallerInfoKnown = true;
      DoorSession.CallerInfo = ReadDropLine(3);
      Text255 info("#");
      info.Append(ReadDropLine(1).View());
      info.Append(' ');
      info.Append(DoorSession.CallerInfo.View());
      DoorSession.CallerInfo = info;
      break;
    }
    case ExtraCallInfoLocal:
      if (Contains(ReadDropLine(28), "LOCAL")) DoorSession.DropFileLocal = true;
      break;
    case ExtraJumperDat:
      AppendToName(ReadDropLine(6));
      DoorSession.CallerInfoKnown = true;
      DoorSession.CallerInfo = ReadDropLine(3);
      break;
    case ExtraInfoLocal:
      if (Contains(ReadDropLine(2), "LOCAL")) DoorSession.DropFileLocal = true;
      break;
    case ExtraSFDoorsDat: {
      DoorSession.CallerInfoKnown = true;
      Text255 info("#");
      info.Append(ReadDropLine(1).View());
      DoorSession.CallerInfo = info;
      if (ReadDropLine(5) == "0") {
        DoorSession.LocalForced = true;
        ConsoleWrite("Local Mode Recognized!\r\n");
      }
      break;
    }
  }
}

}  // namespace

const TextDropLayout* TextDropLayoutFor(char switchLetter) {
  for (const TextKind& kind : kTextKinds) {
    if (kind.letter == switchLetter) return &kind.layout;
  }
  return nullptr;
}

Text79 DropFilePath(std::string_view switchText, std::string_view fileName) {
  if (switchText.size() <= 2) return Text79(fileName);
  Text255 directory(switchText.substr(2));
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

void ReadTextDropFile(const TextDropLayout& layout, std::string_view switchText) {
  if (DoorSession.DropFileSeen) DoorFatalError(7, "");
  DoorSession.DropFileSeen = true;
  DropPath = DropFilePath(switchText, layout.FileName.View());
  if (!DoorFileExists(DropPath.View())) DoorFatalError(4, DropPath.View());
  DropFile = DosTextFile{};

  if (layout.NameLine != NoLine) {
    DoorSession.CallerName = ReadDropLine(layout.NameLine);
    DoorSession.CallerNameKnown = true;
  } else {
    DoorSession.CallerNameKnown = false;
  }
  TakeTime(layout);
  TakePageLength(layout);
  TakePort(layout);
  RunExtraStep(layout.Extra);

  if (DropFile.open && DosTextClose(DropFile) != DosOk) DropFileFault("close");
}
