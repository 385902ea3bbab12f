// 8250 UART model: the eight registers a PC program sees at a COM port's
// base address, with the line side left to its owner.
//
// How it works
// - A pure core: register reads and writes go in; the owner moves bytes
//   between the model and the host line (UartReceive, UartTakeOutput,
//   UartOutputSent), tells it the modem lines (UartSetModemLines) and reads
//   its interrupt output (UartInterruptAsserted). It touches no fd and no
//   clock.
// - Registers, offsets from the base (DLAB is LCR bit 7):
//   +0 RBR (read) / THR (write); with DLAB, the divisor latch low byte DLL
//   +1 IER (01h received data, 02h THRE, 04h line status, 08h modem status);
//      with DLAB, the divisor latch high byte DLM
//   +2 IIR (read): 01h no interrupt, else the highest source: 06h line
//      status, 04h received data, 02h THRE, 00h modem status. The 8250 has
//      no FIFO control register; writes here are ignored.
//   +3 LCR, +4 MCR (01h DTR, 02h RTS, 04h OUT1, 08h OUT2, 10h loop),
//   +5 LSR (01h data ready, 02h overrun, 20h THRE, 40h TEMT),
//   +6 MSR (80h DCD, 40h RI, 20h DSR, 10h CTS; low nibble the changes since
//      the last read: 08h DDCD, 04h TERI, 02h DDSR, 01h DCTS), +7 SCR.
// - The divisor latch and the line format in LCR are kept as written and
//   read back, but never applied: the host line keeps the speed and format
//   it had. Loop-back mode (MCR 10h) is kept as a bit and not modelled.
// - The transmitter is a queue of UartQueueSize bytes standing in for the
//   shift register and the wire: a THR write appends, the owner sends the
//   queue to the host line in large writes. THRE reads set while the queue
//   has room, so a line that takes nothing fills the queue and a program
//   polling THRE waits, as it would behind a real stalled transmitter.
//   A byte written while THRE is clear takes the place of the newest queued
//   byte, as a real 8250's THR is overwritten.
//   TEMT reads set when the queue is empty.
// - The receiver holds one byte in RBR. The owner offers the next byte only
//   when RBR is empty (UartReceive refuses otherwise); the host keeps the
//   rest, so the model never overruns.
// - The interrupt output is asserted while some enabled source is pending
//   and OUT2 is raised: on the PC, OUT2 gates the UART's IRQ onto the bus.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t UartQueueSize = 16384;

struct Uart8250 {
  std::uint8_t Ier;            // IER, low 4 bits
  std::uint8_t Lcr;            // LCR; bit 7 DLAB
  std::uint8_t Mcr;            // MCR, low 5 bits
  std::uint8_t Scr;            // scratch register
  std::uint8_t Dll, Dlm;       // divisor latch, kept but never applied
  std::uint8_t Rbr;            // last received byte
  bool DataReady;              // RBR holds an unread byte
  std::uint8_t ModemLines;     // MSR high nibble as the line gives it
  std::uint8_t ModemChanges;   // MSR low nibble, cleared by an MSR read
  bool ThreInterrupt;          // the THRE interrupt is pending
  std::size_t QueueHead;
  std::size_t QueueCount;      // bytes waiting to be sent
  // Transmit queue, oldest at QueueHead; only its first QueueCount bytes
  // from there hold anything. Last, so that the registers share a page.
  std::uint8_t Queue[UartQueueSize];
};

// Power-on state: 8 data bits, no parity, 1 stop bit; divisor 000Ch (9600
// bps); every enable and modem-control bit off; the queue empty. The
// queue's bytes are not written: a port that sends nothing never touches
// its pages.
void UartReset(Uart8250& uart);
std::uint8_t UartRead(Uart8250& uart, std::uint8_t offset);
void UartWrite(Uart8250& uart, std::uint8_t offset, std::uint8_t value);

// The line delivers a byte; false (nothing changes) while RBR is full.
bool UartReceive(Uart8250& uart, std::uint8_t byte);
// The line's DCD, RI, DSR and CTS, as MSR bits 80h, 40h, 20h, 10h.
void UartSetModemLines(Uart8250& uart, std::uint8_t lines);
bool UartInterruptAsserted(const Uart8250& uart);

inline bool UartQueueFull(const Uart8250& uart) { return uart.QueueCount == UartQueueSize; }
// LSR as a read of +5 gives it (DR, THRE, TEMT), for the poll a sending
// driver makes before every byte.
inline std::uint8_t UartLineStatus(const Uart8250& uart) {
  return static_cast<std::uint8_t>((uart.DataReady ? 0x01 : 0) | (UartQueueFull(uart) ? 0 : 0x20) |
                                   (uart.QueueCount == 0 ? 0x40 : 0));
}
// A byte into THR (UartWrite at +0 with DLAB clear), inline for the driver
// that sends every byte so. A byte written while THRE is clear takes the
// place of the newest queued byte, as a real 8250's THR is overwritten.
inline void UartTransmit(Uart8250& uart, std::uint8_t value) {
  if (UartQueueFull(uart)) {
    uart.Queue[(uart.QueueHead + uart.QueueCount - 1) % UartQueueSize] = value;
    uart.ThreInterrupt = false;
    return;
  }
  uart.Queue[(uart.QueueHead + uart.QueueCount) % UartQueueSize] = value;
  ++uart.QueueCount;
  uart.ThreInterrupt = !UartQueueFull(uart);
}
// The oldest queued bytes that lie in one piece; returns their count.
std::size_t UartTakeOutput(const Uart8250& uart, const std::uint8_t*& bytes);
// The first `count` bytes of the queue have gone to the line.
void UartOutputSent(Uart8250& uart, std::size_t count);
// The line is gone: the queued bytes go nowhere.
void UartDiscardOutput(Uart8250& uart);
