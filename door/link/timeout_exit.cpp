/*
 * Ends the door on a timeout or lost carrier, storing the cause in DoorEnding before it writes the
 * farewell.
 */
#include "door/link/timeout_exit.h"

#include "door/link/caller_output.h"
#include "door/link/carrier.h"
#include "door/link/end_cause.h"
#include "door/link/link_port.h"
#include "platform/bios.h"
#include "platform/pc.h"

DoorEndCause DoorEnding = DoorEndUnknown;

void DoorTimeoutExit(bool ringBell) {
  DoorEnding = DoorCarrierPresent() ? DoorEndInactivity : DoorEndCarrier;
  if (ringBell) DoorWrite("\a", true);
  ConsoleWrite("\x1b[2J");
  ConsoleWrite("Program timeout.  ");
  ConsoleWrite(DoorCarrierPresent() ? "No input for 2 minutes." : "Carrier Dropped.");
  ConsoleWrite("\r\n");
  ConsoleWrite("Returning control to BBS.");
  ConsoleWrite("\r\n");
  // Must precede PcExit: control does not come back from there, so a later close would never run.
  DoorClosePort();
  PcExit(0);
}
