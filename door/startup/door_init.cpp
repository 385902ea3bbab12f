#include "door/startup/door_init.h"

#include "core/numbers.h"
#include "core/text.h"
#include "door/common/file_probes.h"
#include "door/startup/drop_files.h"
#include "door/startup/fatal_error.h"
#include "door/startup/session.h"
#include "platform/pc.h"

DoorInitArguments DoorInitArgs;
DropFileRecord DropFileRead;

namespace {

constexpr int kMaxArguments = 7;

// The argument being handled, as the switch handlers and the drop-file
// readers edit it. Positions in the comments below count from 1 ("/" is 1).
Text255 current;
int currentPosition = 0;  // its place on the command line, 1 to 7

// The name of the last drop file handed to a reader (no directory), for the
// report on a port number the drop file gave that has no COM port.
Text79 dropFileName;

// DOOR32.SYS, when the kit asks for it (DoorInitTakeDoor32).
struct Door32Setting {
  bool taken = false;
  char switchLetter = 0;
};
Door32Setting door32;

[[noreturn]] void Fail(std::uint8_t code) { DoorFatalError(code, ""); }

bool IsHexDigit(char c) {
  c = UpperCase(c);
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

unsigned HexDigitValue(char c) {
  c = UpperCase(c);
  return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A' + 10);
}

// The switch value: what follows the slash and the letter, less one ":".
std::string_view SwitchValue() {
  std::string_view value = TextAfter(current.View(), 2);
  if (!value.empty() && value.front() == ':') value.remove_prefix(1);
  return value;
}

// ------------------------------------------------------------ drop files

// The kind about to be read (a second one ends start-up in its reader).
void Reading(char letter, std::string_view fileName) {
  dropFileName = fileName;
  DropFileRead.Kind = letter;
}

void ReadText(char letter) {
  const TextDropLayout* layout = TextDropLayoutFor(letter);
  if (layout == nullptr) Fail(2);
  Reading(letter, layout->FileName.View());
  ReadTextDropFile(*layout, current.View());
}

// /R1 reads DorInfo1.Def: the node digit at position 3 is taken out of the
// argument, so only the directory follows the letter.
void ReadDorInfo() {
  const TextDropLayout* base = TextDropLayoutFor('R');
  if (base == nullptr) Fail(2);
  TextDropLayout layout = *base;
  if (current.Length() > 2 && current[2] >= '0' && current[2] <= '9') {
    layout.FileName = "DorInfo";
    layout.FileName.Append(current[2]);
    layout.FileName.Append(".Def");
    current.Erase(2, 1);
  }
  Reading('R', layout.FileName.View());
  ReadTextDropFile(layout, current.View());
}

// /O reads LastUSnn.Dat when positions 3 and 4 hold two hexadecimal digits,
// kept as typed and taken out of the argument; otherwise LastUser.Dat.
void ReadLastUser() {
  const DropRecordLayout* base = DropRecordLayoutFor('O');
  if (base == nullptr) Fail(2);
  DropRecordLayout layout = *base;
  if (current.Length() > 3 && IsHexDigit(current[2]) && IsHexDigit(current[3])) {
    layout.FileName = "LastUS";
    layout.FileName.Append(current[2]);
    layout.FileName.Append(current[3]);
    layout.FileName.Append(".Dat");
    current.Erase(2, 2);
  }
  Reading('O', layout.FileName.View());
  ReadDropRecord(layout, current.View());
}

void ReadRecord(char letter) {
  const DropRecordLayout* layout = DropRecordLayoutFor(letter);
  if (layout == nullptr) Fail(2);
  Reading(letter, layout->FileName.View());
  ReadDropRecord(*layout, current.View());
}

void ReadFixed(char letter, std::string_view fileName) {
  Reading(letter, fileName);
  ReadFixedDropFile(fileName, current.View());
}

// /9: no drop file; the program's own directory is kept instead.
void SwitchNine() {
  if (DoorSession.DropFileSeen) Fail(7);
  DoorSession.DropFileSeen = true;
  std::string_view path = PcProgramPath();
  std::size_t slash = path.rfind('/');
  DoorSession.ProgramDir = slash == std::string_view::npos ? std::string_view()
                                                           : TextFirst(path, slash + 1);
}

// ------------------------------------------------------- setting switches

void SwitchA() {
  if (DoorSession.SwitchASeen) Fail(7);
  DoorSession.SwitchASeen = true;
  std::string_view value = SwitchValue();
  if (value.empty()) {
    DoorSession.ATimeLeft = 10;
    return;
  }
  std::int32_t number = 0;
  if (!TextToInteger(value, number)) Fail(19);
  DoorSession.ATimeLeft = static_cast<std::uint16_t>(number);
  if (DoorSession.ATimeLeft < 5) Fail(20);
}

void SwitchB() {
  if (DoorSession.CtsFlow) Fail(7);
  DoorSession.CtsFlow = true;
}

// /C:n: only the last character of the argument counts (/COM2 is COM2).
void SwitchC() {
  if (DoorSession.SwitchCSeen || DoorSession.SwitchISeen) Fail(7);
  if (DoorSession.DropFileLocal) return;
  DoorSession.SwitchCSeen = true;
  if (DoorSession.LocalForced) Fail(16);
  DoorSession.LocalOnly = false;
  char last = current[current.Length() - 1];
  if (last < '1' || last > '4') Fail(13);
  DoorSession.ComIndex = static_cast<std::uint16_t>(last - '1');
}

// /I:i:hhhh: the IRQ line as one hexadecimal digit, then the port base as
// four hexadecimal digits.
void SwitchI() {
  if (DoorSession.SwitchCSeen || DoorSession.SwitchISeen) Fail(7);
  if (DoorSession.DropFileLocal) return;
  DoorSession.SwitchISeen = true;
  if (DoorSession.LocalForced) Fail(16);
  DoorSession.LocalOnly = false;
  std::string_view value = SwitchValue();
  if (value.empty() || !IsHexDigit(value[0])) Fail(17);
  DoorSession.IrqNumber = static_cast<std::uint8_t>(HexDigitValue(value[0]));
  DoorSession.IntVector = IrqVectors[DoorSession.IrqNumber];
  DoorSession.IntMask = IrqMasks[DoorSession.IrqNumber];
  if (value.size() < 2 || value[1] != ':') Fail(17);
  std::string_view port = TextAfter(value, 2);
  if (port.size() != 4) Fail(17);
  Text255 hex("$");
  hex.Append(port);
  std::int32_t number = 0;
  if (!TextToInteger(hex.View(), number)) DoorFatalError(18, port);
  DoorSession.PortBase = static_cast<std::uint16_t>(number);
}

// /J: from position 4 up to and including the first "/", whatever stands at
// position 3.
void SwitchJ() {
  std::string_view text = current.View();
  if (text.size() < 4) {
    DoorSession.JText.Clear();
    return;
  }
  text.remove_prefix(3);
  std::size_t slash = text.find('/');
  if (slash != std::string_view::npos) text = TextFirst(text, slash + 1);
  DoorSession.JText = text;
}

void SwitchK() {
  if (!DoorSession.CarrierCheck) Fail(7);
  DoorSession.CarrierCheck = false;
}

void SwitchL() {
  if (DoorSession.LocalForced) Fail(7);
  DoorSession.LocalForced = true;
}

void SwitchN() {
  if (DoorSession.SwitchNSeen) Fail(7);
  std::string_view value = SwitchValue();
  if (value.empty()) return;
  DoorSession.SwitchNSeen = true;
  DoorSession.CallerNameKnown = true;
  // No control character reaches the name; the cut to 39 comes after.
  Text255 name(value);
  RemoveControlCharacters(name);
  DoorSession.CallerName = name;
  for (std::size_t i = 0; i < DoorSession.CallerName.Length(); ++i) {
    if (DoorSession.CallerName[i] == '_') DoorSession.CallerName.SetAt(i, ' ');
  }
}

void SwitchQ() {
  if (DoorSession.StripLocalBell) Fail(7);
  DoorSession.StripLocalBell = true;
}

void SwitchX() {
  if (DoorSession.HallOfFameLimit < 20) Fail(7);
  if (current.Length() < 3) Fail(2);
  std::int32_t number = 0;
  if (!TextToInteger(SwitchValue(), number)) Fail(11);
  DoorSession.HallOfFameLimit = static_cast<std::uint8_t>(number);
  if (DoorSession.HallOfFameLimit < 1 || DoorSession.HallOfFameLimit > 19) Fail(12);
}

// /Y: a value without "." is a directory that the default name goes into.
void SwitchY() {
  if (DoorSession.SwitchYSeen) Fail(7);
  if (current.Length() < 3) Fail(2);
  DoorSession.SwitchYSeen = true;
  std::string_view value = SwitchValue();
  Text255 path(value);
  if (value.find('.') == std::string_view::npos) {
    if (value.empty() || (value.back() != ':' && value.back() != '\\' && value.back() != '/')) {
      path.Append('\\');
    }
    path.Append(DoorInitArgs.HallOfFameName.View());
  }
  if (!DoorPathValid(path.View())) Fail(8);
  DoorSession.HallOfFamePath = path;
}

void SwitchZ() {
  if (DoorSession.SwitchZSeen) Fail(7);
  if (current.Length() < 3) Fail(2);
  DoorSession.SwitchZSeen = true;
  std::int32_t number = 0;
  if (!TextToInteger(SwitchValue(), number)) Fail(2);
  DoorSession.MaxDoorMinutes = static_cast<std::uint8_t>(number);
  ApplyMaxDoorTime();
}

// A character the library does not know: the calling program's extra
// switches, looked up as typed.
void ExtraSwitch(char typed) {
  unsigned char c = static_cast<unsigned char>(typed);
  if (!DoorInitArgs.ExtraSwitchSet.Has(c)) Fail(2);
  for (int k = 0; k < 6; ++k) {
    if (ExtraSwitchChars[k] != typed) continue;
    if (DoorSession.ExtraSwitchPos[k] != 0) Fail(7);
    DoorSession.ExtraSwitchPos[k] = static_cast<std::uint8_t>(currentPosition);
    return;
  }
}

// DOOR32.SYS as the lone argument, or by the switch the door named: true
// when the argument was that.
bool TakeDoor32() {
  if (!door32.taken) return false;
  char letter = door32.switchLetter;
  bool isSwitch =
      letter != 0 && current.Length() >= 2 && current[0] == '/' && UpperCase(current[1]) == UpperCase(letter);
  // A Linux path begins with "/" as a switch does ("/tmp/door32.sys" and
  // /T): a lone argument ending in DOOR32.SYS is the path, unless it is the
  // switch with its colon.
  bool withColon = isSwitch && current.Length() > 2 && current[2] == ':';
  if (PcArgCount() == 1 && !withColon && IsDoor32FileName(current.View())) {
    Reading(kDoor32Kind, "DOOR32.SYS");
    ReadDoor32File(current.View());
    return true;
  }
  if (!isSwitch) return false;
  Reading(kDoor32Kind, "DOOR32.SYS");
  std::string_view value = SwitchValue();
  if (IsDoor32FileName(value)) {
    if (!DoorPathValid(value)) Fail(9);
    ReadDoor32File(value);
  } else {
    ReadDoor32File(DropFilePath(current.View(), "DOOR32.SYS").View());
  }
  return true;
}

void HandleArgument() {
  if (TakeDoor32()) return;
  if (current.Length() < 2 || current[0] != '/') Fail(2);
  char typed = current[1];
  char letter = UpperCase(typed);
  switch (letter) {
    case '1': ReadFixed('1', "PCBoard.Sys"); break;
    case '7': ReadFixed('7', "Auntie.Sys"); break;
    case '2': case '4': case '5': case '6':
    case 'D': case 'F': case 'H': case 'M': case 'S': case 'W': ReadText(letter); break;
    case 'R': ReadDorInfo(); break;
    case 'O': ReadLastUser(); break;
    case 'P': ReadRecord(letter); break;
    case '0': DoorFatalError(3, "XBBS ");
    case '3': DoorFatalError(3, "Opus-CBCS 1.13 ");
    case '8': DoorFatalError(3, "Sapphire BBS ");
    case 'G': DoorFatalError(3, "Genesis ");
    case 'U': DoorFatalError(3, "UBBS ");
    case '9': SwitchNine(); break;
    case 'A': SwitchA(); break;
    case 'B': SwitchB(); break;
    case 'C': SwitchC(); break;
    case 'I': SwitchI(); break;
    case 'J': SwitchJ(); break;
    case 'K': SwitchK(); break;
    case 'L': SwitchL(); break;
    case 'N': SwitchN(); break;
    case 'Q': SwitchQ(); break;
    case 'X': SwitchX(); break;
    case 'Y': SwitchY(); break;
    case 'Z': SwitchZ(); break;
    default: ExtraSwitch(typed); break;
  }
}

// The port of the COM number chosen by /C or the drop file. A drop file can
// name a port beyond COM4, which has no address in the table: that drop
// file is refused rather than read past the table.
void SetPortFromComIndex() {
  if (DoorSession.ComIndex >= 4) DoorFatalError(10, dropFileName.View());
  DoorSession.PortBase = ComBasePorts[DoorSession.ComIndex];
  DoorSession.IntVector = IrqVectors[DoorSession.IrqNumber];
  DoorSession.IntMask = IrqMasks[DoorSession.IrqNumber];
}

}  // namespace

void DoorInitTakeDoor32(char switchLetter) {
  door32.taken = true;
  door32.switchLetter = switchLetter;
}

void DoorInitReset() {
  door32 = Door32Setting{};
  DoorInitArgs = DoorInitArguments{};
  current.Clear();
  currentPosition = 0;
  dropFileName.Clear();
  DropFileRead = DropFileRecord{};
}

void DoorInit(std::string_view docFileName, std::string_view hallOfFameName,
              std::string_view logFileName, std::string_view programName,
              std::string_view programVersion, const CharSet& extraSwitchSet) {
  DoorInitArgs.DocFileName = docFileName;
  DoorInitArgs.HallOfFameName = hallOfFameName;
  DoorInitArgs.LogFileName = logFileName;
  DoorInitArgs.ProgramName = programName;
  DoorInitArgs.ProgramVersion = programVersion;
  DoorInitArgs.ExtraSwitchSet = extraSwitchSet;

  DoorSession.TimeLimitActive = false;
  DoorSession.CallerNameKnown = false;
  DoorSession.CallerInfoKnown = false;
  DoorSession.PageLength = 24;
  dropFileName.Clear();

  int count = PcArgCount();
  if (count > kMaxArguments) Fail(1);
  for (int i = 1; i <= count; ++i) {
    current = PcArg(i);
    currentPosition = i;
    HandleArgument();
  }

  if (DoorSession.LocalForced && (DoorSession.SwitchCSeen || DoorSession.SwitchISeen)) Fail(16);
  if (DoorSession.LocalForced || DoorSession.DropFileLocal) DoorSession.LocalOnly = true;
  DoorSession.RemoteActive = !DoorSession.LocalOnly;
  if (!DoorSession.LocalOnly && !DoorSession.SwitchISeen) SetPortFromComIndex();
  if (!DoorSession.SwitchYSeen) {
    Text79 path(DoorSession.ProgramDir);
    path.Append(DoorInitArgs.HallOfFameName.View());
    DoorSession.HallOfFamePath = path;
  }
}
