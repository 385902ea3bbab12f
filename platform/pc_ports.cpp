// I/O ports, interrupt vectors and the devices behind them: four 8250 UARTs
// (COM1-COM4 at 3F8h, 2F8h, 3E8h, 2E8h) wired to the host's lines, and the
// master and slave 8259 (20h/21h, A0h/A1h). Any other port reads FFh and
// ignores writes.
//
// Principles of operation
// - Wiring as on a PC/AT: COM1 and COM3 raise IRQ 4, COM2 and COM4 IRQ 3;
//   the slave's lines 0-7 are IRQ 8-15, cascaded on the master's IRQ 2.
//   A serial card can be jumpered to another line, and a BBS that says so
//   (/I:5:03F8) expects the door to hear it there: a UART is wired to the
//   IRQ whose vector the program hooked last before it first enabled the
//   UART's interrupts, as an interrupt-driven driver installs. Without such
//   a hook, and for IRQ 2 (the cascade), the standard line stands.
//   After power-on the master's mask is B8h (IRQ 0, 1, 2 and 6 open) and the
//   slave's FFh; vectors 08h-0Fh serve the master, 70h-77h the slave.
// - A COM port's host line is opened when the program first enables one of
//   the UART's interrupts (a non-zero IER) or raises OUT2: the writes an
//   interrupt-driven driver makes when it installs. Reading the registers,
//   or writing LCR or MCR with OUT2 low (a hang-up of a port never
//   installed), touches no host device. A line that cannot be opened ends
//   the program at once with one line naming the port, the device and why.
// - Once open, the line follows MCR: DTR and RTS go to the host whenever a
//   write changes them (dropping DTR hangs the line up). Opening itself
//   changes nothing on the line; the BBS hands it over with DTR raised.
// - Received bytes wait in a small buffer here and enter RBR one at a time.
//   When the driver has named the buffer its handler fills
//   (SetReceiveBuffer), a byte enters RBR only while that buffer has room
//   for it, and no more is read from the host than it has room for: the
//   rest of a burst waits in the host's (the kernel's) buffer, and the line
//   is not waited on for input while the driver's buffer is full.
//   At every service boundary (PortsStep) each interrupt line that is
//   raised, unmasked and above every line in service is delivered to the
//   handler on its vector, one after the other, while interrupts are on.
//   The handler runs with interrupts off, as after INTA; they are on again
//   when it returns, as after IRET. A line in service is not delivered
//   again before its end-of-interrupt, so no handler is entered twice.
//   A raised line whose vector holds no handler is masked at its controller
//   and acknowledged, as the AT BIOS's default handler does.
// - The transmit queue goes to the host line in large writes: when it is
//   full, at the idle step (before the local screen's queue, so the
//   caller's copy goes first), before file work begins, and before the
//   line is dropped or closed; then the host waits until the other end has
//   taken it: up to two seconds before DTR drops, within the exit's grace
//   at the close. A line that took nothing is not written again before a
//   wait finds it able to take output, or an idle step in a later timer
//   tick tries it once more: a line that does not say when it has room
//   again (a Unix socket says so only when three quarters of its buffer
//   have drained) is still seen taking bytes.
// - The caller's terminal (how the host line passes text and keys) is the
//   line's; a program that sets it has the transmit queue go in the old
//   form first, as before a drop.
#include "core/pic8259.h"
#include "core/uart8250.h"
#include "platform/bios.h"
#include "platform/host/host.h"
#include "platform/idle.h"
#include "platform/pc.h"
#include "platform/pc_internal.h"
#include "platform/ports.h"

namespace {

constexpr int kComCount = 4;
constexpr std::uint16_t kComBase[kComCount] = {0x03F8, 0x02F8, 0x03E8, 0x02E8};
constexpr int kComIrq[kComCount] = {4, 3, 4, 3};  // the standard wiring
constexpr std::size_t kInputSize = 512;
constexpr std::uint64_t kDrainNanos = 2000000000u;  // longest wait for a slow line at a drop
constexpr int kDeliveriesPerStep = 4096;            // a handler that never quietens its line
constexpr std::uint8_t kIerAny = 0x0F;
constexpr std::uint8_t kMcrDtr = 0x01;
constexpr std::uint8_t kMcrLines = 0x03;  // DTR, RTS: what the host line sees
constexpr std::uint8_t kMcrOut2 = 0x08;

// The big buffers come last, the UART's queue at the end of `uart` and the
// input after it, so that a port's own fields and its registers share a
// page, and a port touches no page of its buffers before it uses them.
struct ComPort {
  bool poweredOn;        // the port has its power-on state (PowerOn)
  int irq;               // the interrupt line the UART raises, 0-15
  bool openTried;        // the install writes came; never opened twice
  Text79 device;         // the host device behind it, as the open named it
  bool open;             // the host line is open
  bool inputEnded;       // the line hung up: no more bytes come
  bool outputEnded;      // the line hung up: queued bytes go nowhere
  bool outputBlocked;    // the last write took nothing: none is tried again
                         // before the host says the line can take more, or
                         // an idle step in a later tick
  std::uint32_t blockedTick;  // the BIOS tick of that write
  std::uint8_t hostLines;  // DTR/RTS as last given to the host; FFh: not yet
  const volatile std::int16_t* ringCount;  // the driver's receive buffer: bytes held,
  std::int16_t ringSize;                   // and how many it holds; nullptr: none named
  std::size_t inputHead;   // in input: the next byte for RBR
  std::size_t inputCount;  // bytes read from the host, not yet in RBR
  Uart8250 uart;
  std::uint8_t input[kInputSize];
};

ComPort com[kComCount];
Pic8259 master;
Pic8259 slave;
InterruptHandler vectors[256] = {};
bool interruptsEnabled = true;
int lastHookedIrq = -1;  // IRQ of the vector hooked last, until a UART takes it

// The IRQ a vector serves (08h-0Fh master, 70h-77h slave), or -1.
int IrqOfVector(std::uint8_t vector) {
  if (vector >= 0x08 && vector <= 0x0F) return vector - 0x08;
  if (vector >= 0x70 && vector <= 0x77) return vector - 0x70 + 8;
  return -1;
}

// The COM port a driver spoke to last: it talks to one port for millions of
// accesses in a row, and the fast paths below look at it first.
struct ActivePort {
  int index;
  std::uint16_t base;
  ComPort* port;
};
ActivePort active = {0, kComBase[0], &com[0]};

// A port takes its power-on state when the program first reaches it: the
// process starts with every port all zeros (closed, nothing raised, no
// byte held), and a port it never uses keeps its pages untouched. Every
// field but the buffers, which hold bytes only up to their counts.
void PowerOn(int i) {
  ComPort& c = com[i];
  c.poweredOn = true;
  c.irq = kComIrq[i];
  c.openTried = false;
  c.open = false;
  c.inputEnded = false;
  c.outputEnded = false;
  c.outputBlocked = false;
  c.blockedTick = 0;
  c.hostLines = 0;
  c.ringCount = nullptr;
  c.ringSize = 0;
  c.inputHead = 0;
  c.inputCount = 0;
  UartReset(c.uart);
}

// The COM port whose registers hold `port`, or -1.
int ComAt(std::uint16_t port) {
  if (static_cast<unsigned>(port - active.base) < 8u) return active.index;
  for (int i = 0; i < kComCount; ++i) {
    if (port >= kComBase[i] && port < kComBase[i] + 8) {
      if (!com[i].poweredOn) PowerOn(i);
      active = {i, kComBase[i], &com[i]};
      return i;
    }
  }
  return -1;
}

// The transmit queue to the host line, in as few writes as it takes. A
// line that takes nothing is full: no write is tried again until a wait
// finds it able to take output, or an idle step a tick later.
void SendOutput(int i) {
  ComPort& c = com[i];
  if (!c.open || c.outputBlocked) return;
  for (;;) {
    if (c.outputEnded) {
      UartDiscardOutput(c.uart);
      return;
    }
    const std::uint8_t* bytes;
    std::size_t n = UartTakeOutput(c.uart, bytes);
    if (n == 0) return;
    int sent = Host.lineWrite(i, bytes, n);
    if (sent == HostWriteHungUp) {
      c.outputEnded = true;
      continue;
    }
    if (sent <= 0) {
      c.outputBlocked = true;
      c.blockedTick = BiosTickCount();
      return;
    }
    UartOutputSent(c.uart, static_cast<std::size_t>(sent));
  }
}

// After a wait: the lines the host found able to take output are tried again.
void TakeWritable() {
  std::uint8_t writable = Host.writableLines();
  for (int i = 0; i < kComCount; ++i) {
    if ((writable & (1u << i)) != 0) com[i].outputBlocked = false;
  }
}

// Everything queued goes to the host line, until the deadline at most. A
// signal cuts the wait short: the door is asked to end now. True when the
// queue is empty.
bool SendQueued(int i, std::uint64_t deadline) {
  ComPort& c = com[i];
  for (;;) {
    SendOutput(i);
    if (c.uart.QueueCount == 0 || c.outputEnded) return true;
    std::uint64_t now = Host.monotonicNanos();
    if (now >= deadline || HostSignalsSeen.terminate != 0 || HostSignalsSeen.hangUp != 0) return false;
    HostWaitLines lines = {0, static_cast<std::uint8_t>(1u << i), false};
    Host.wait(static_cast<int>((deadline - now + 999999u) / 1000000u), lines);
    TakeWritable();
  }
}

// Before the line drops or closes: everything queued goes to the host line,
// and the host waits until the other end has taken it, until the deadline
// at most.
void DrainOutput(int i, std::uint64_t deadline) {
  if (SendQueued(i, deadline) && !com[i].outputEnded) Host.lineDrain(i, deadline);
}

void OpenLine(int i) {
  ComPort& c = com[i];
  c.openTried = true;
  Text79 device;
  Text79 reason;
  bool opened = Host.lineOpen(i, device, reason);
  c.device = device;
  if (!opened) {
    Text255 what("cannot open COM");
    what.Append(static_cast<char>('1' + i));
    what.Append(" (");
    what.Append(device.View());
    what.Append("): ");
    what.Append(reason.View());
    PcFatal(what.View());
  }
  c.open = true;
  c.hostLines = 0xFF;
}

void FollowModemControl(int i) {
  ComPort& c = com[i];
  std::uint8_t lines = static_cast<std::uint8_t>(c.uart.Mcr & kMcrLines);
  if (!c.open || lines == c.hostLines) return;
  bool dtrFalls = (c.hostLines & kMcrDtr) != 0 && (lines & kMcrDtr) == 0;
  if (dtrFalls) DrainOutput(i, Host.monotonicNanos() + kDrainNanos);
  c.hostLines = lines;
  Host.lineModemControl(i, lines);
}

// The bytes the driver's receive buffer can still take beside RBR's;
// kInputSize when the driver named none.
std::size_t ReceiveRoom(const ComPort& c) {
  if (c.ringCount == nullptr) return kInputSize;
  int room = c.ringSize - *c.ringCount - (c.uart.DataReady ? 1 : 0);
  return room > 0 ? static_cast<std::size_t>(room) : 0;
}

// Reads no more than the driver's buffer has room for: a telnet line's
// bytes are decoded as they are read, and what is read must all be kept.
void PumpInput(int i) {
  ComPort& c = com[i];
  if (!c.open || c.inputEnded || c.inputCount != 0) return;
  std::size_t room = ReceiveRoom(c);
  if (room == 0) return;
  int n = Host.lineRead(i, c.input, room < kInputSize ? room : kInputSize);
  if (n == HostReadEnded) {
    c.inputEnded = true;
    return;
  }
  if (n <= 0) return;
  c.inputHead = 0;
  c.inputCount = static_cast<std::size_t>(n);
}

void LoadReceivers() {
  for (ComPort& c : com) {
    if (c.inputCount != 0 && ReceiveRoom(c) != 0 && UartReceive(c.uart, c.input[c.inputHead])) {
      ++c.inputHead;
      --c.inputCount;
    }
  }
}

void RaiseLines() {
  std::uint16_t irr = 0;
  for (int i = 0; i < kComCount; ++i) {
    if (UartInterruptAsserted(com[i].uart)) irr = static_cast<std::uint16_t>(irr | (1u << com[i].irq));
  }
  slave.Irr = static_cast<std::uint8_t>(irr >> 8);
  master.Irr = static_cast<std::uint8_t>(irr & 0xFF);
  if (PicPending(slave) >= 0) master.Irr = static_cast<std::uint8_t>(master.Irr | 0x04);
}

void DeliverInterrupts() {
  for (int n = 0; n < kDeliveriesPerStep; ++n) {
    LoadReceivers();
    if (!interruptsEnabled) return;
    RaiseLines();
    int line = PicPending(master);
    if (line < 0) return;
    Pic8259* chip = &master;
    int chipLine = line;
    if (line == 2) {  // the cascade: the slave names the line
      chipLine = PicPending(slave);
      chip = &slave;
      PicAcknowledge(slave, chipLine);
    }
    PicAcknowledge(master, line);
    InterruptHandler handler = vectors[static_cast<std::uint8_t>(chip->VectorBase + chipLine)];
    if (handler == nullptr) {
      chip->Imr = static_cast<std::uint8_t>(chip->Imr | (1u << chipLine));
      if (chip == &slave) PicWrite(slave, 0, 0x20);
      PicWrite(master, 0, 0x20);
      continue;
    }
    interruptsEnabled = false;
    handler();
    interruptsEnabled = true;
  }
}

// Every access but the two a sending driver makes for each byte. A read of
// LSR, or of MSR with its interrupt off, changes nothing that could raise
// or deliver an interrupt; every other access may, and asks for a whole
// step at the next boundary.
[[gnu::noinline]] std::uint8_t PortInOther(std::uint16_t port) {
  int i = ComAt(port);
  if (i < 0) {
    PcWantStep();
    if (port == 0x20 || port == 0x21) return PicRead(master, static_cast<std::uint8_t>(port & 1));
    if (port == 0xA0 || port == 0xA1) return PicRead(slave, static_cast<std::uint8_t>(port & 1));
    return 0xFF;
  }
  Uart8250& uart = com[i].uart;
  std::uint8_t offset = static_cast<std::uint8_t>(port - kComBase[i]);
  if (offset == 6) UartSetModemLines(uart, com[i].open ? Host.lineModemStatus(i) : 0);
  if (offset != 5 && !(offset == 6 && (uart.Ier & 0x08) == 0)) PcWantStep();
  return UartRead(uart, offset);
}

}  // namespace

std::uint8_t PortIn(std::uint16_t port) {
  PcStep();
  // LSR of the port in use: the poll before every byte.
  if (port == active.base + 5u) return UartLineStatus(active.port->uart);
  return PortInOther(port);
}

namespace {

[[gnu::noinline]] void PortOutOther(std::uint16_t port, std::uint8_t value) {
  int i = ComAt(port);
  if (i < 0) {
    PcWantStep();
    if (port == 0x20 || port == 0x21) PicWrite(master, static_cast<std::uint8_t>(port & 1), value);
    if (port == 0xA0 || port == 0xA1) PicWrite(slave, static_cast<std::uint8_t>(port & 1), value);
    return;
  }
  ComPort& c = com[i];
  std::uint8_t offset = static_cast<std::uint8_t>(port - kComBase[i]);
  UartWrite(c.uart, offset, value);
  bool dlab = (c.uart.Lcr & 0x80) != 0;
  // A byte into THR changes nothing a step looks at, unless the THRE
  // interrupt is on.
  if (offset != 0 || dlab || (c.uart.Ier & 0x02) != 0) PcWantStep();
  if (offset == 0 && !dlab && UartQueueFull(c.uart)) SendOutput(i);
  if ((offset == 1 || offset == 4) && !c.openTried &&
      ((c.uart.Ier & kIerAny) != 0 || (c.uart.Mcr & kMcrOut2) != 0)) {
    if (lastHookedIrq >= 0 && lastHookedIrq != 2) c.irq = lastHookedIrq;
    lastHookedIrq = -1;
    OpenLine(i);
  }
  if (offset == 4) FollowModemControl(i);
}

}  // namespace

void PortOut(std::uint16_t port, std::uint8_t value) {
  PcStep();
  // THR of the port in use, with DLAB clear and its interrupt off: the byte
  // joins the queue, which goes to the line when full. Nothing else changes.
  Uart8250& uart = active.port->uart;
  if (port == active.base && (uart.Lcr & 0x80) == 0 && (uart.Ier & 0x02) == 0) {
    UartTransmit(uart, value);
    if (UartQueueFull(uart)) SendOutput(active.index);
    return;
  }
  PortOutOther(port, value);
}

namespace {

// The COM port whose base is `base`, with its line open; -1 otherwise.
int OpenComAt(std::uint16_t base) {
  for (int i = 0; i < kComCount; ++i) {
    if (kComBase[i] == base) return com[i].open ? i : -1;
  }
  return -1;
}

}  // namespace

std::string_view PortLineName(std::uint16_t base) {
  for (int i = 0; i < kComCount; ++i) {
    if (kComBase[i] == base) return com[i].openTried ? com[i].device.View() : std::string_view();
  }
  return {};
}

CallerTerminal PortLineTerminal(std::uint16_t base) {
  int i = OpenComAt(base);
  if (i < 0 || Host.lineTerminal == nullptr) return CallerTerminal{TerminalPc, 0, 0};
  return Host.lineTerminal(i);
}

void PortSetLineDefault(std::uint16_t comIndex, std::string_view device) {
  if (comIndex > 3 || Host.lineSetDefault == nullptr) return;
  char name[32];
  if (device.size() >= sizeof name) return;
  device.copy(name, device.size());
  name[device.size()] = '\0';
  Host.lineSetDefault(comIndex, name);
}

void PortSetLineTerminal(std::uint16_t base, TerminalKind kind) {
  int i = OpenComAt(base);
  if (i < 0 || Host.lineSetTerminal == nullptr) return;
  // The host line turns bytes into the caller's form as it takes them, so
  // what it has taken is in the old form already.
  (void)SendQueued(i, Host.monotonicNanos() + kDrainNanos);
  Host.lineSetTerminal(i, kind);
}

InterruptHandler GetVector(std::uint8_t vector) { return vectors[vector]; }
void SetVector(std::uint8_t vector, InterruptHandler handler) {
  PcWantStep();
  vectors[vector] = handler;
  if (handler != nullptr && IrqOfVector(vector) >= 0) lastHookedIrq = IrqOfVector(vector);
}
void DisableInterrupts() { interruptsEnabled = false; }
void SetReceiveBuffer(std::uint16_t portBase, const volatile std::int16_t* count, std::int16_t size) {
  PcWantStep();
  int i = ComAt(portBase);
  if (i < 0) return;
  com[i].ringCount = count;
  com[i].ringSize = size;
}
void EnableInterrupts() {
  interruptsEnabled = true;
  PcWantStep();
}

void PortsStep() {
  for (int i = 0; i < kComCount; ++i) {
    PumpInput(i);
    if (UartQueueFull(com[i].uart)) SendOutput(i);
  }
  DeliverInterrupts();
}

void PortsAfterWait() { TakeWritable(); }

// The idle step: a line that took nothing in an earlier tick is tried
// once more, which is how progress shows on a line whose wait does not
// report it. (One that took nothing in this tick has just said so.)
bool PortsFlushOutput() {
  bool moved = false;
  std::uint32_t tick = BiosTickCount();
  for (int i = 0; i < kComCount; ++i) {
    ComPort& c = com[i];
    bool blocked = c.outputBlocked;
    std::size_t queued = c.uart.QueueCount;
    if (blocked && c.blockedTick != tick) c.outputBlocked = false;
    SendOutput(i);
    if (blocked && c.uart.QueueCount < queued) moved = true;
  }
  return moved;
}

// The way out: every line is drained within the exit's grace, then let go.
void PortsShutdown() {
  std::uint64_t deadline = PcGraceEnds();
  for (int i = 0; i < kComCount; ++i) {
    if (!com[i].open) continue;
    DrainOutput(i, deadline);
    Host.lineClose(i);
    com[i].open = false;
  }
}

HostWaitLines PortsWaitLines() {
  HostWaitLines lines = {0, 0, false};
  for (int i = 0; i < kComCount; ++i) {
    const ComPort& c = com[i];
    if (!c.open) continue;
    std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
    if (!c.inputEnded && c.inputCount == 0 && ReceiveRoom(c) != 0) {
      lines.read = static_cast<std::uint8_t>(lines.read | bit);
    }
    if (!c.outputEnded && c.uart.QueueCount != 0) lines.write = static_cast<std::uint8_t>(lines.write | bit);
  }
  return lines;
}

bool PortsLineOpen() {
  for (const ComPort& c : com) {
    if (c.open) return true;
  }
  return false;
}

bool PortsCarrierPolled() {
  for (int i = 0; i < kComCount; ++i) {
    if (com[i].open && Host.lineCarrierPolled(i)) return true;
  }
  return false;
}

void PortsReset() {
  for (auto& v : vectors) v = nullptr;
  interruptsEnabled = true;
  PicReset(master, 0x08, 0xB8);
  PicReset(slave, 0x70, 0xFF);
  lastHookedIrq = -1;
  // Each port powers on again at its first access; COM1, which the fast
  // paths start with, at once. A port never reached is not written.
  for (ComPort& c : com) {
    if (c.poweredOn) c.poweredOn = false;
  }
  PowerOn(0);
  active = {0, kComBase[0], &com[0]};
}

namespace {
// Power-on state for the program; tests reset it again through PcReset.
const bool portsPoweredOn = (PortsReset(), true);
}  // namespace
