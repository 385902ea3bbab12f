// I/O ports, interrupt vectors and the devices behind them.
//
// No device is wired yet: every port reads FFh and ignores writes.
#include "platform/pc.h"
#include "platform/pc_internal.h"

namespace {
InterruptHandler vectors[256] = {};
bool interruptsEnabled = true;
}  // namespace

std::uint8_t PortIn(std::uint16_t) {
  PcStep();
  return 0xFF;
}

void PortOut(std::uint16_t, std::uint8_t) { PcStep(); }

InterruptHandler GetVector(std::uint8_t vector) { return vectors[vector]; }
void SetVector(std::uint8_t vector, InterruptHandler handler) { vectors[vector] = handler; }
void DisableInterrupts() { interruptsEnabled = false; }
void EnableInterrupts() { interruptsEnabled = true; }

void PortsStep() {}
void PortsFlushOutput() {}
void PortsShutdown() {}
int PortsIdleTimeout() { return -1; }
bool PortsTakeHangUp() { return false; }
void PortsReset() {
  for (auto& v : vectors) v = nullptr;
  interruptsEnabled = true;
}
