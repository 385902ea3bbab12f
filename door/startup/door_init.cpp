#include "door/startup/door_init.h"

#include "door/startup/session.h"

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

  if (DoorSession.LocalForced || DoorSession.DropFileLocal) DoorSession.LocalOnly = true;
  DoorSession.RemoteActive = !DoorSession.LocalOnly;
  if (!DoorSession.SwitchYSeen) {
    Text79 path(DoorSession.ProgramDir);
    path.Append(DoorInitArgs.HallOfFameName.View());
    DoorSession.HallOfFamePath = path;
  }
}
