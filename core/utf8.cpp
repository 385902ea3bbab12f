/*
 * Decodes and encodes UTF-8 and filters it down to code page 437. Utf8Decode keeps a begun
 * character in the Utf8Decoder record, where Begin sets how many continuation bytes follow and
 * which range the first of them must lie in. Utf8ToCp437Byte looks each finished character up in
 * the reverse table, so Utf8ToCp437Init comes before the first byte.
 */
#include "core/utf8.h"

namespace {

// Begins a character at lead byte b; false when b leads none.
bool Begin(Utf8Decoder& d, std::uint8_t b) {
  // The full continuation range; the four special lead bytes below narrow it for the second byte
  // only, as Utf8Decode widens it again after that.
  d.Low = 0x80;
  d.High = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    d.CodePoint = b & 0x1Fu;
    d.Need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    d.CodePoint = b & 0x0Fu;
    d.Need = 2;
    if (b == 0xE0) d.Low = 0xA0;   // below: overlong
    if (b == 0xED) d.High = 0x9F;  // above: surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    d.CodePoint = b & 0x07u;
    d.Need = 3;
    if (b == 0xF0) d.Low = 0x90;   // below: overlong
    if (b == 0xF4) d.High = 0x8F;  // above: past 10FFFFh
  } else {
    d.Need = 0;
    return false;
  }
  return true;
}

}  // namespace

void Utf8DecoderReset(Utf8Decoder& d) { d = Utf8Decoder{0, 0, 0x80, 0xBF}; }

Utf8Step Utf8Decode(Utf8Decoder& d, std::uint8_t byte, std::uint32_t& codePoint) {
  if (d.Need > 0) {
    if (byte >= d.Low && byte <= d.High) {
      // Each continuation byte adds six bits: E2h 82h ACh goes 02h, 82h, 20ACh.
      d.CodePoint = d.CodePoint << 6 | (byte & 0x3Fu);
      d.Low = 0x80;
      d.High = 0xBF;
      if (--d.Need > 0) return Utf8More;
      codePoint = d.CodePoint;
      return Utf8Character;
    }
    d.Need = 0;  // cut short: dropped, and the byte taken afresh
  }
  if (byte < 0x80) {
    codePoint = byte;
    return Utf8Character;
  }
  return Begin(d, byte) ? Utf8More : Utf8Malformed;
}

std::size_t Utf8FromCodePoint(std::uint32_t c, std::uint8_t* out) {
  // The limits 80h, 800h and 10000h are the first values that need more than 7, 11 and 16 bits.
  if (c < 0x80) {
    out[0] = static_cast<std::uint8_t>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
    out[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
    out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<std::uint8_t>(0xF0 | (c >> 18));
  out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  return 4;
}

void Utf8ToCp437Init(Utf8ToCp437& f, const Cp437Table& table) {
  Utf8DecoderReset(f.Decoder);
  Cp437ReverseInit(f.Reverse, table);
}

// The reverse table stays as it is; only the begun character is lost.
void Utf8ToCp437Reset(Utf8ToCp437& f) { Utf8DecoderReset(f.Decoder); }

bool Utf8ToCp437Byte(Utf8ToCp437& f, std::uint8_t in, std::uint8_t& out) {
  std::uint32_t c = 0;
  // A begun character and a malformed byte both end here, with out left unset.
  if (Utf8Decode(f.Decoder, in, c) != Utf8Character) return false;
  return Cp437FromCodePoint(f.Reverse, c, out);
}

std::size_t Utf8ToCp437Bytes(Utf8ToCp437& f, const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t b;
    // At most one byte is written for each one read, so written never passes i and converting in
    // place overwrites no unread input.
    if (Utf8ToCp437Byte(f, in[i], b)) out[written++] = b;
  }
  return written;
}
