#include "tests/support/sim_modem.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/bios.h"
#include "platform/host/host.h"
#include "tests/support/test_host.h"

SimModemLine SimModem[4];

namespace {

bool SimOpen(int com, Text79& device, Text79& reason) {
  SimModemLine& line = SimModem[com];
  device = line.device.c_str();
  if (!line.openError.empty()) {
    reason = line.openError.c_str();
    return false;
  }
  // Counts successful opens only; a refused one has returned above with the device name and reason
  // filled in.
  ++line.opens;
  line.open = true;
  return true;
}

int SimRead(int com, std::uint8_t* bytes, std::size_t capacity) {
  SimModemLine& line = SimModem[com];
  if (!line.carrier) return HostReadNone;
  std::size_t n = line.toDoor.size() < capacity ? line.toDoor.size() : capacity;
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(line.toDoor[i]);
  line.toDoor.erase(0, n);
  return static_cast<int>(n);
}

int SimWrite(int com, const std::uint8_t* bytes, std::size_t count) {
  SimModemLine& line = SimModem[com];
  ++line.writeAttempts;
  std::size_t sent = line.fromDoor.size();
  // With hangUpAfter 10 and 8 bytes sent, a 5-byte write takes only 2; that makes 10, and carrier
  // drops below.
  std::size_t beforeHangUp = sent < line.hangUpAfter ? line.hangUpAfter - sent : 0;
  std::size_t n = std::min({count, line.room, line.chunk, beforeHangUp});
  if (n > 0) {
    line.fromDoor.append(reinterpret_cast<const char*>(bytes), n);
    // The largest size_t means a line that never stalls, so it must not be counted down.
    if (line.room != static_cast<std::size_t>(-1)) line.room -= n;
    ++line.writes;
  }
  if (line.fromDoor.size() >= line.hangUpAfter) line.carrier = false;
  return static_cast<int>(n);
}

std::uint8_t SimModemStatus(int com) {
  const SimModemLine& line = SimModem[com];
  // Carrier sets bits 7 and 5 together and CTS sets bit 4: B0h with both, A0h with carrier alone,
  // 10h with CTS alone.
  return static_cast<std::uint8_t>((line.carrier ? 0xA0 : 0x00) | (line.cts ? 0x10 : 0x00));
}

void SimModemControlLines(int com, std::uint8_t lines) {
  SimModemLine& line = SimModem[com];
  line.controls.push_back(SimModemControl{BiosTickCount(), lines, line.fromDoor.size()});
  if ((lines & 0x01) == 0) line.carrier = false;
}

// A SIGHUP is the terminal's: the line that is the controlling terminal
// loses its carrier; with none, the console is the one gone.
bool SimTakeHangUp() {
  bool mine = false;
  for (SimModemLine& line : SimModem) {
    if (!line.open || !line.controlling) continue;
    line.carrier = false;
    mine = true;
  }
  if (!mine) TestHost.consoleGone = true;
  return mine;
}

bool SimCarrierPolled(int com) { return !SimModem[com].carrierReported; }

// Everything the door wrote was taken at once.
void SimDrain(int, std::uint64_t) {}

void SimClose(int com) { SimModem[com].open = false; }

void SimSetTerminal(int com, TerminalKind kind) {
  SimModemLine& line = SimModem[com];
  line.terminal = kind;
  line.terminalSets.push_back(SimModemTerminalSet{kind, line.fromDoor.size()});
}

CallerTerminal SimTerminal(int com) { return CallerTerminal{SimModem[com].terminal, 0, 0}; }

}  // namespace

void SimModemInstall() {
  for (SimModemLine& line : SimModem) line = SimModemLine{};
  Host.lineOpen = SimOpen;
  Host.lineRead = SimRead;
  Host.lineWrite = SimWrite;
  Host.lineModemStatus = SimModemStatus;
  Host.lineCarrierPolled = SimCarrierPolled;
  Host.lineModemControl = SimModemControlLines;
  Host.lineDrain = SimDrain;
  Host.lineClose = SimClose;
  Host.takeHangUpSignal = SimTakeHangUp;
  Host.lineSetTerminal = SimSetTerminal;
  Host.lineTerminal = SimTerminal;
}

void CallerTypesWhenAsked(std::vector<std::string> groups) {
  auto left = std::make_shared<std::vector<std::string>>(std::move(groups));
  // std::function may copy the lambda, so the copies share one list through the pointer. This
  // takes the same hook as TypeWhenAsked, so whichever is called last replaces the other.
  TestHost.onWait = [left] {
    if (!SimModem[0].toDoor.empty() || left->empty()) return;
    SimModem[0].toDoor = left->front();
    left->erase(left->begin());
  };
}
