/*
 * Port writes either step an initialisation sequence or change the mask and in-service state that
 * PicPending weighs against the request lines. The caller sets Irr, asks PicPending, and hands a
 * non-negative answer to PicAcknowledge; a later EOI through PicWrite frees that line again.
 */
#include "core/pic8259.h"

void PicReset(Pic8259& pic, std::uint8_t vectorBase, std::uint8_t mask) {
  pic = Pic8259{};
  pic.Imr = mask;
  pic.VectorBase = vectorBase;
}

std::uint8_t PicRead(Pic8259& pic, std::uint8_t offset) {
  if (offset == 1) return pic.Imr;
  return pic.ReadIsr ? pic.Isr : pic.Irr;
}

void PicWrite(Pic8259& pic, std::uint8_t offset, std::uint8_t value) {
  if (offset == 0) {
    if ((value & 0x10) != 0) {  // ICW1
      pic.Imr = 0;
      pic.Isr = 0;
      pic.ReadIsr = false;
      pic.InitWantsIcw4 = (value & 0x01) != 0;
      pic.InitStep = 2;
      return;
    }
    if ((value & 0x18) == 0x08) {  // OCW3
      // Without bit 1 the earlier choice stands, so 08h changes nothing.
      if ((value & 0x02) != 0) pic.ReadIsr = (value & 0x01) != 0;
      return;
    }
    // OCW2
    if (value == 0x20) {  // non-specific EOI
      for (int line = 0; line < 8; ++line) {
        if ((pic.Isr & (1u << line)) != 0) {
          pic.Isr = static_cast<std::uint8_t>(pic.Isr & ~(1u << line));
          return;
        }
      }
      return;
    }
    if ((value & 0xF8) == 0x60) {  // specific EOI
      pic.Isr = static_cast<std::uint8_t>(pic.Isr & ~(1u << (value & 7)));
    }
    return;
  }
  switch (pic.InitStep) {
    case 2:
      pic.VectorBase = static_cast<std::uint8_t>(value & 0xF8);
      pic.InitStep = 3;
      return;
    case 3:
      // ICW3 only advances the sequence; its cascade wiring is not kept.
      pic.InitStep = pic.InitWantsIcw4 ? 4 : 0;
      return;
    case 4:
      pic.InitStep = 0;
      return;
    default:
      pic.Imr = value;
  }
}

int PicPending(const Pic8259& pic) {
  if (pic.InitStep != 0) return -1;
  for (int line = 0; line < 8; ++line) {
    std::uint8_t bit = static_cast<std::uint8_t>(1u << line);
    if ((pic.Isr & bit) != 0) return -1;  // this and every lower priority wait
    if ((pic.Irr & bit) != 0 && (pic.Imr & bit) == 0) return line;
  }
  return -1;
}

void PicAcknowledge(Pic8259& pic, int line) {
  // Irr is left as the caller set it; line must be 0 to 7.
  pic.Isr = static_cast<std::uint8_t>(pic.Isr | (1u << line));
}
