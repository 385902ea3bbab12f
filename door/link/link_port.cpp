#include "door/link/link_port.h"

#include "door/link/serial.h"
#include "door/startup/session.h"
#include "platform/pc.h"

void DoorOpenPort() {
  if (DoorSession.LocalOnly) return;
  // Every way out of the process, fatal faults and signals included, takes
  // the receive handler off the vector.
  PcAtExit(DoorClosePort);
  SerialInstall();
}

void DoorClosePort() {
  if (!DoorSession.LocalOnly) SerialRemove();
}
