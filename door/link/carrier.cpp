/*
 * Reads the modem status afresh on each call; with checking off, a stalled send gives up only at
 * its 60-second limit.
 */
#include "door/link/carrier.h"

#include "door/link/uart_registers.h"
#include "door/startup/session.h"
#include "platform/ports.h"

bool DoorCarrierPresent() {
  if (DoorSession.LocalOnly) return true;
  if (!DoorSession.CarrierCheck) return true;
  return (PortIn(static_cast<std::uint16_t>(DoorSession.PortBase + UartMsr)) & MsrDcd) != 0;
}
