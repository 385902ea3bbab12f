#include "door/link/screen.h"

#include "door/link/caller_io.h"

void DoorSaveCursor() { DoorWrite("\x1b[s", false); }
void DoorRestoreCursor() { DoorWrite("\x1b[u", false); }
void DoorStatusLine() { DoorWrite("\x1b[2J", false); }
