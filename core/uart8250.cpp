/*
 * Turns register reads and writes into changes of one Uart8250 record, and works out the interrupt
 * output from that record on demand instead of storing it. Received bytes pass through the single
 * RBR slot; sent bytes pass through the ring in Queue, which UartTakeOutput shows and
 * UartOutputSent then frees. UartReset has to run first, since the record gives its fields no
 * initial values.
 */
#include "core/uart8250.h"

namespace {

constexpr std::uint8_t kIerReceived = 0x01;
constexpr std::uint8_t kIerThre = 0x02;
constexpr std::uint8_t kIerModem = 0x08;
constexpr std::uint8_t kLcrDlab = 0x80;
constexpr std::uint8_t kMcrOut2 = 0x08;
constexpr std::uint8_t kMsrRi = 0x40;

bool Dlab(const Uart8250& uart) { return (uart.Lcr & kLcrDlab) != 0; }

// The tests run from highest priority to lowest, so an unread byte hides a pending THRE until RBR
// is read. Nothing is cleared here, so UartInterruptAsserted can ask without acknowledging
// anything.
std::uint8_t Identify(const Uart8250& uart) {
  // Line status (06h) never arises: the model cannot overrun.
  if ((uart.Ier & kIerReceived) != 0 && uart.DataReady) return 0x04;
  if ((uart.Ier & kIerThre) != 0 && uart.ThreInterrupt) return 0x02;
  if ((uart.Ier & kIerModem) != 0 && uart.ModemChanges != 0) return 0x00;
  return 0x01;
}

}  // namespace

void UartReset(Uart8250& uart) {
  uart.Ier = 0;
  uart.Lcr = 0x03;
  uart.Mcr = 0;
  uart.Scr = 0;
  uart.Dll = 0x0C;
  uart.Dlm = 0;
  uart.Rbr = 0;
  uart.DataReady = false;
  uart.ModemLines = 0;
  uart.ModemChanges = 0;
  uart.ThreInterrupt = false;
  uart.QueueHead = 0;
  uart.QueueCount = 0;
}

std::uint8_t UartRead(Uart8250& uart, std::uint8_t offset) {
  switch (offset & 7) {
    case 0:
      if (Dlab(uart)) return uart.Dll;
      uart.DataReady = false;
      return uart.Rbr;
    case 1:
      return Dlab(uart) ? uart.Dlm : uart.Ier;
    case 2: {
      std::uint8_t id = Identify(uart);
      // Only a THRE that was reported is acknowledged: if IIR gave 04h, the THRE interrupt stays
      // pending for a later read.
      if (id == 0x02) uart.ThreInterrupt = false;  // reading IIR acknowledges THRE
      return id;
    }
    case 3:
      return uart.Lcr;
    case 4:
      return uart.Mcr;
    case 5:
      return UartLineStatus(uart);
    case 6: {
      std::uint8_t msr = static_cast<std::uint8_t>(uart.ModemLines | uart.ModemChanges);
      uart.ModemChanges = 0;
      return msr;
    }
    default:
      return uart.Scr;
  }
}

void UartWrite(Uart8250& uart, std::uint8_t offset, std::uint8_t value) {
  switch (offset & 7) {
    case 0:
      if (Dlab(uart)) {
        uart.Dll = value;
        return;
      }
      UartTransmit(uart, value);
      return;
    case 1:
      if (Dlab(uart)) {
        uart.Dlm = value;
        return;
      }
      // Enabling the THRE interrupt while THRE is set raises it at once.
      if ((value & kIerThre) != 0 && (uart.Ier & kIerThre) == 0 && !UartQueueFull(uart)) {
        uart.ThreInterrupt = true;
      }
      // Stored last, because the test above needs the old enable bit to see it go from 0 to 1.
      uart.Ier = static_cast<std::uint8_t>(value & 0x0F);
      return;
    case 3:
      uart.Lcr = value;
      return;
    case 4:
      uart.Mcr = static_cast<std::uint8_t>(value & 0x1F);
      return;
    case 7:
      uart.Scr = value;
      return;
    default:
      return;  // +2 (no FCR on the 8250), +5 and +6 (factory test)
  }
}

bool UartReceive(Uart8250& uart, std::uint8_t byte) {
  if (uart.DataReady) return false;
  uart.Rbr = byte;
  uart.DataReady = true;
  return true;
}

void UartSetModemLines(Uart8250& uart, std::uint8_t lines) {
  lines &= 0xF0;
  // Changes pile up until MSR is read: CTS that rises and falls between two reads still leaves
  // DCTS set.
  std::uint8_t changed = static_cast<std::uint8_t>(lines ^ uart.ModemLines);
  if ((changed & 0x80) != 0) uart.ModemChanges |= 0x08;                      // DDCD
  // RI counts only when it falls: 40h to 0 sets TERI, 0 to 40h sets nothing.
  if ((changed & kMsrRi) != 0 && (lines & kMsrRi) == 0) uart.ModemChanges |= 0x04;  // TERI
  if ((changed & 0x20) != 0) uart.ModemChanges |= 0x02;                      // DDSR
  if ((changed & 0x10) != 0) uart.ModemChanges |= 0x01;                      // DCTS
  uart.ModemLines = lines;
}

bool UartInterruptAsserted(const Uart8250& uart) {
  return (uart.Mcr & kMcrOut2) != 0 && Identify(uart) != 0x01;
}

std::size_t UartTakeOutput(const Uart8250& uart, const std::uint8_t*& bytes) {
  bytes = uart.Queue + uart.QueueHead;
  // The ring may wrap: with QueueHead 16380 and 10 bytes queued, this gives 4, and the other 6
  // come after UartOutputSent(4) moves the head to 0.
  std::size_t toEnd = UartQueueSize - uart.QueueHead;
  return uart.QueueCount < toEnd ? uart.QueueCount : toEnd;
}

void UartOutputSent(Uart8250& uart, std::size_t count) {
  // QueueCount is unsigned, so a larger count would wrap it below zero.
  if (count > uart.QueueCount) count = uart.QueueCount;
  bool wasFull = UartQueueFull(uart);
  uart.QueueHead = (uart.QueueHead + count) % UartQueueSize;
  uart.QueueCount -= count;
  // An empty queue restarts at the front, so the next bytes lie in one piece.
  if (uart.QueueCount == 0) uart.QueueHead = 0;
  // Only the step from full to having room raises THRE here; while there was room, UartTransmit
  // had raised it already.
  if (wasFull && count > 0) uart.ThreInterrupt = true;
}

void UartDiscardOutput(Uart8250& uart) { UartOutputSent(uart, uart.QueueCount); }
