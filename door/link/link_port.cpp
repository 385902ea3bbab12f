#include "door/link/link_port.h"

#include "door/link/serial.h"
#include "door/link/sysop_keys.h"
#include "door/startup/session.h"
#include "platform/idle.h"
#include "platform/pc.h"

void DoorOpenPort() {
  // From now on the sysop's keys act during long file work too.
  PcWorkHook = SysopKeysDuringWork;
  if (DoorSession.LocalOnly) return;
  // Every way out of the process, fatal faults and signals included, takes
  // the receive handler off the vector.
  PcAtExit(DoorClosePort);
  SerialInstall();
}

void DoorClosePort() {
  if (!DoorSession.LocalOnly) SerialRemove();
}
