#include "core/cp437.h"

#include "core/utf8.h"

namespace {

// Unicode code points of code page 437, 80h-FFh.
constexpr std::uint16_t kCp437High[128] = {
    // 80h: accented letters
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 90h: accented letters, currency signs
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // A0h: accented letters, ordinals, fractions, quotation marks
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // B0h: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // C0h: box drawing
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // D0h: box drawing and blocks
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // E0h: Greek letters and mathematical signs
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // F0h: mathematical signs, no-break space
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The pictures of 01h-1Fh: faces, card suits, notes, arrows and marks.
constexpr std::uint16_t kCp437Low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr std::uint16_t kCp437House = 0x2302;  // 7Fh

// Every code point above is in U+0080..U+FFFF: two or three UTF-8 bytes.
void EncodeEntry(Cp437Table& t, std::size_t i, std::uint16_t cp) {
  std::uint8_t* u = t.Utf8[i];
  u[0] = u[1] = u[2] = u[3] = 0;
  t.Length[i] = static_cast<std::uint8_t>(Utf8FromCodePoint(cp, u));
}

}  // namespace

void Cp437InitBuiltIn(Cp437Table& t) {
  for (std::size_t i = 0; i < 128; ++i) EncodeEntry(t, i, kCp437High[i]);
}

std::size_t Cp437ToUtf8(const Cp437Table& t, const std::uint8_t* in, std::size_t n, char* out, std::size_t cap) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t c = in[i];
    if (c < 0x80) {
      if (written + 1 > cap) break;
      out[written++] = static_cast<char>(c);
      continue;
    }
    const std::uint8_t* u = t.Utf8[c - 0x80];
    const std::size_t len = t.Length[c - 0x80];
    if (written + len > cap) break;
    for (std::size_t k = 0; k < len; ++k) out[written++] = static_cast<char>(u[k]);
  }
  return written;
}

std::uint16_t Cp437ControlPicture(std::uint8_t c) {
  if (c < 0x20) return kCp437Low[c];
  if (c == 0x7F) return kCp437House;
  return c;
}

void Cp437ReverseInit(Cp437Reverse& r, const Cp437Table& t) {
  // Insertion by code point: 128 entries, once.
  for (std::size_t i = 0; i < 128; ++i) {
    Utf8Decoder d;
    Utf8DecoderReset(d);
    std::uint32_t c = 0;
    Utf8Step step = Utf8More;
    for (std::size_t k = 0; k < t.Length[i] && k < 4 && step == Utf8More; ++k) step = Utf8Decode(d, t.Utf8[i][k], c);
    // An entry that is no one character (iconv gave something odd) is
    // never found: 0 is looked for below 80h only.
    const std::uint16_t cp = step == Utf8Character && c >= 0x80 && c <= 0xFFFF ? static_cast<std::uint16_t>(c) : 0;
    std::size_t at = i;
    for (; at > 0 && r.CodePoint[at - 1] > cp; --at) {
      r.CodePoint[at] = r.CodePoint[at - 1];
      r.Byte[at] = r.Byte[at - 1];
    }
    r.CodePoint[at] = cp;
    r.Byte[at] = static_cast<std::uint8_t>(0x80 + i);
  }
}

bool Cp437FromCodePoint(const Cp437Reverse& r, std::uint32_t c, std::uint8_t& byte) {
  if (c < 0x80) {
    byte = static_cast<std::uint8_t>(c);
    return true;
  }
  std::size_t low = 0;
  std::size_t high = 128;
  while (low < high) {
    std::size_t mid = (low + high) / 2;
    if (r.CodePoint[mid] < c) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low == 128 || r.CodePoint[low] != c) return false;
  byte = r.Byte[low];
  return true;
}

char Cp437StandIn(std::uint8_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  if (c < 0x80) return c == 0 ? ' ' : '?';
  const std::uint16_t cp = kCp437High[c - 0x80];
  switch (cp) {
    case 0x2500:  // light horizontal
      return '-';
    case 0x2550:  // double horizontal
      return '=';
    case 0x2502:  // light vertical
    case 0x2551:  // double vertical
      return '|';
    case 0x00A0:  // no-break space
      return ' ';
    case 0x25A0:  // black square
      return '#';
    default:
      break;
  }
  if (cp >= 0x2500 && cp <= 0x257F) return '+';  // corners, tees, crosses
  if (cp >= 0x2580 && cp <= 0x259F) return '#';  // blocks and shades
  return '?';
}
