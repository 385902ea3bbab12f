// The door's start-up as the board runs it, for the tests of DoorInit and
// of the drop-file readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/startup/door_init.h"

// Runs DoorInit on the command line `switches` (the arguments after the
// program's name) as the board does: the caller is "Sysop" until a switch
// or a drop file names one, and the board's file and program names are
// given. Returns the exit code start-up ended the process with, or -1 when
// it succeeded.
int RunDoorInit(const std::vector<std::string>& switches, std::string_view hallOfFameName = "",
                const CharSet& extraSwitches = {});

// A fresh process (TestHostInstall) with what DoorInit has set by the time
// it reads the first switch: its names for the report, the caller "Sysop"
// and a 24-line page. For calling a drop-file reader directly, as DoorInit
// does.
void StartAsDoorInit();
