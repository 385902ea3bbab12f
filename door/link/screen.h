// Screen control: cursor positioning inside a window, saving and restoring
// the cursor at both ends, and the sysop's status line on the local screen.
#pragma once

#include <cstdint>

void DoorSaveCursor();
void DoorRestoreCursor();
void DoorStatusLine();
