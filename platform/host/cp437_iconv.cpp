// The code page 437 table from iconv, the source of truth for the code page
// on the host.
#include "platform/host/cp437_iconv.h"

#include <iconv.h>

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
