// Door start-up: DoorInit reads the BBS's command line, one argument after
// the other; each switch takes effect when it is met and a drop-file switch
// reads the drop file at once. After the last argument it settles local or
// remote operation and the port settings. Every fault ends the process
// through DoorFatalError; DoorInit returns only when start-up succeeded.
#pragma once

#include <string_view>

#include "door/startup/init_arguments.h"

// Back to a fresh process's state (tests).
void DoorInitReset();

void DoorInit(std::string_view docFileName, std::string_view hallOfFameName,
              std::string_view logFileName, std::string_view programName,
              std::string_view programVersion, const CharSet& extraSwitchSet);

// DOOR32.SYS for the door kit, which calls this before DoorInit (QUILLBOX
// itself does not): DoorInit then reads that file from a lone argument
// whose last part is DOOR32.SYS (any case), as BBS software on Linux
// starts such a door, and from the switch given (0: none), whose value is
// the file or the folder that holds it.
void DoorInitTakeDoor32(char switchLetter);
