// 8259A programmable interrupt controller model: one chip; the PC has a
// master at 20h/21h and a slave at A0h/A1h cascaded on the master's IRQ 2.
//
// How it works
// - A pure core: the devices' request lines go in (IRR, set by the caller
//   before it asks), the line to serve comes out; it knows no ports and no
//   clock.
// - Fully nested mode, as the PC BIOS programs it: line 0 has the highest
//   priority, line 7 the lowest. A request is served when it is not masked
//   (IMR bit clear) and no line of the same or a higher priority is in
//   service (ISR), so a line never interrupts its own handler before that
//   handler's end-of-interrupt.
// - Port offset 1 (21h/A1h) reads and writes IMR (OCW1). Offset 0 (20h/A0h)
//   takes OCW2 (20h non-specific EOI: clears the highest-priority ISR bit;
//   60h+n specific EOI: clears bit n) and OCW3 (0Ah: reads give IRR, 0Bh:
//   reads give ISR). An ICW1 (bit 4 set) starts the initialisation
//   sequence: ICW2 (vector base, low 3 bits ignored), ICW3, and ICW4 when
//   ICW1 asks for it, each written to offset 1; it clears IMR and ISR.
// - Requests are level-triggered: IRR is what the devices assert now.
#pragma once

#include <cstdint>

struct Pic8259 {
  std::uint8_t Imr;         // interrupt mask register: bit set = line masked
  std::uint8_t Isr;         // in-service register: bit set = handler running
  std::uint8_t Irr;         // interrupt request register: lines asserted now
  std::uint8_t VectorBase;  // vector of line 0 (ICW2): 08h master, 70h slave
  bool ReadIsr;             // OCW3: offset 0 reads ISR rather than IRR
  std::uint8_t InitStep;    // 0: operating; 2, 3, 4: the ICW expected next
  bool InitWantsIcw4;       // ICW1 bit 0
};

void PicReset(Pic8259& pic, std::uint8_t vectorBase, std::uint8_t mask);
std::uint8_t PicRead(Pic8259& pic, std::uint8_t offset);
void PicWrite(Pic8259& pic, std::uint8_t offset, std::uint8_t value);
// The line to serve now (0-7): requested, not masked, and above every line
// in service; -1 when there is none.
int PicPending(const Pic8259& pic);
// The processor takes the interrupt of `line`: it goes in service.
void PicAcknowledge(Pic8259& pic, int line);
