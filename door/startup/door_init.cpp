#include "door/startup/door_init.h"

#include "door/startup/session.h"
#include "platform/pc.h"

namespace {

// Interim, until the full switch reader: /C[:]n selects COM n (the last
// character, 1 to 4) and makes the door remote.
void TakeComSwitches() {
  for (int i = 1; i <= PcArgCount(); ++i) {
    std::string_view argument = PcArg(i);
    if (argument.size() < 2 || argument[0] != '/' || (argument[1] != 'C' && argument[1] != 'c')) continue;
    char digit = argument.back();
    if (digit < '1' || digit > '4') continue;
    DoorSession.SwitchCSeen = true;
    DoorSession.LocalOnly = false;
    DoorSession.ComIndex = static_cast<std::uint16_t>(digit - '1');
  }
}

}  // namespace

DoorInitArguments DoorInitArgs;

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
  TakeComSwitches();

  if (DoorSession.LocalForced || DoorSession.DropFileLocal) DoorSession.LocalOnly = true;
  DoorSession.RemoteActive = !DoorSession.LocalOnly;
  if (!DoorSession.LocalOnly && !DoorSession.SwitchISeen) {
    DoorSession.PortBase = ComBasePorts[DoorSession.ComIndex];
    DoorSession.IntVector = IrqVectors[DoorSession.IrqNumber];
    DoorSession.IntMask = IrqMasks[DoorSession.IrqNumber];
  }
  if (!DoorSession.SwitchYSeen) {
    Text79 path(DoorSession.ProgramDir);
    path.Append(DoorInitArgs.HallOfFameName.View());
    DoorSession.HallOfFamePath = path;
  }
}
