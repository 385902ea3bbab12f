// The code page 437 table from iconv, the source of truth for the code page
// on the host, and the glyphs of the locale's character set.
#include "platform/host/cp437_iconv.h"

#include <iconv.h>

#include "core/utf8.h"

namespace {

// One byte through iconv; true when it gave one non-ASCII character of at
// most three bytes (what the 3*n output promise needs).
bool ConvertEntry(iconv_t cd, std::uint8_t code, std::uint8_t* utf8, std::uint8_t& length) {
  char in[1] = {static_cast<char>(code)};
  char out[8] = {};
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = 1;
  std::size_t outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return false;
  const std::size_t got = sizeof out - outLeft;
  if (inLeft != 0 || got < 2 || got > 3) return false;
  for (std::size_t k = 0; k < 4; ++k) utf8[k] = k < got ? static_cast<std::uint8_t>(out[k]) : 0;
  length = static_cast<std::uint8_t>(got);
  return true;
}

}  // namespace

bool Cp437FromIconv(Cp437Table& t) {
  iconv_t cd = iconv_open("UTF-8", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    Cp437InitBuiltIn(t);
    return false;
  }
  bool ok = true;
  for (std::size_t i = 0; i < 128 && ok; ++i) {
    ok = ConvertEntry(cd, static_cast<std::uint8_t>(0x80 + i), t.Utf8[i], t.Length[i]);
  }
  iconv_close(cd);
  if (!ok) Cp437InitBuiltIn(t);
  return ok;
}

bool Cp437GlyphsInCharset(const char* charset, const Cp437Table& table, ConsoleCharsetGlyphs& glyphs) {
  glyphs = ConsoleCharsetGlyphs{};
  iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  for (std::size_t c = 1; c < 256; ++c) {
    if (c >= 0x20 && c < 0x7F) continue;
    std::uint8_t utf8[4];
    std::size_t length;
    if (c < 0x80) {
      length = Utf8FromCodePoint(Cp437ControlPicture(static_cast<std::uint8_t>(c)), utf8);
    } else {
      length = table.Length[c - 0x80];
      for (std::size_t k = 0; k < 4; ++k) utf8[k] = table.Utf8[c - 0x80][k];
    }
    char in[4];
    for (std::size_t k = 0; k < length; ++k) in[k] = static_cast<char>(utf8[k]);
    char out[16];
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = length;
    std::size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A charset that lacks the character fails the conversion (EILSEQ);
    // one that shifts state for it (an ESC, SO or SI) is caught by the
    // renderer, which takes no control byte. What it takes must be whole.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) continue;
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) continue;
    const std::size_t got = sizeof out - outLeft;
    if (got == 0 || got > 4) continue;
    for (std::size_t k = 0; k < got; ++k) glyphs.Bytes[c][k] = static_cast<std::uint8_t>(out[k]);
    glyphs.Length[c] = static_cast<std::uint8_t>(got);
  }
  iconv_close(cd);
  return true;
}

const Cp437Table& Cp437ForHost() {
  static Cp437Table table;
  static bool built = false;
  if (!built) {
    Cp437FromIconv(table);
    built = true;
  }
  return table;
}
