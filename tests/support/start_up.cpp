/*
 * Starts the door for a test, either through the whole of DoorInit or by setting the state its
 * drop-file readers expect.
 */
#include "tests/support/start_up.h"

#include "door/startup/session.h"
#include "tests/support/test_host.h"

int RunDoorInit(const std::vector<std::string>& switches, std::string_view hallOfFameName,
                const CharSet& extraSwitches) {
  TestSetArguments(switches);
  DoorSession.CallerName = "Sysop";
  return RunToExit([&] {
    DoorInit("FERNWICK.DOC", hallOfFameName, "QUILLBOX.ERR", "QUILLBOX", "1.2", extraSwitches);
  });
}

void StartAsDoorInit() {
  // The install resets the session and start-up state, so it has to come before the values set
  // below.
  TestHostInstall();
  DoorInitArgs.DocFileName = "FERNWICK.DOC";
  DoorInitArgs.LogFileName = "QUILLBOX.ERR";
  DoorInitArgs.ProgramName = "QUILLBOX";
  DoorInitArgs.ProgramVersion = "1.2";
  DoorSession.CallerName = "Sysop";
  DoorSession.PageLength = 24;
}
