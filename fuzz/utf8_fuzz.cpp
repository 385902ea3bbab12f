// The UTF-8 codec. The input is decoded whole and in pieces (their lengths
// taken from the input itself), which must give the same characters; every
// character decoded is a Unicode scalar value whose UTF-8 form is the very
// bytes it came from; and the filter to code page 437 gives no more bytes
// than it takes, each the code page's byte of a character decoded.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/utf8.h"
#include "fuzz/fuzz_support.h"

namespace {

// The characters, and for each the offset just past its last byte.
struct Decoded {
  std::vector<std::uint32_t> characters;
  std::vector<std::size_t> ends;
};

void Take(Utf8Decoder& d, const std::uint8_t* bytes, std::size_t at, std::size_t n, Decoded& out) {
  for (std::size_t i = at; i < at + n; ++i) {
    std::uint32_t c = 0;
    Utf8Step step = Utf8Decode(d, bytes[i], c);
    if (step > Utf8Malformed) FuzzFinding("a step out of range");
    if (d.Need > 3) FuzzFinding("more continuation bytes awaited than a character has");
    if (step != Utf8Character) continue;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) FuzzFinding("a code point that is no character");
    out.characters.push_back(c);
    out.ends.push_back(i + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size == 0 ? 1 : size]);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = data[i];

  Utf8Decoder d;
  Utf8DecoderReset(d);
  Decoded whole;
  Take(d, bytes.get(), 0, size, whole);

  Utf8DecoderReset(d);
  Decoded pieces;
  for (std::size_t at = 0; at < size;) {
    std::size_t n = 1 + bytes[at] % 5;
    if (n > size - at) n = size - at;
    Take(d, bytes.get(), at, n, pieces);
    at += n;
  }
  if (pieces.characters != whole.characters) FuzzFinding("a text in pieces decodes otherwise than whole");

  for (std::size_t k = 0; k < whole.characters.size(); ++k) {
    std::uint8_t form[4];
    std::size_t n = Utf8FromCodePoint(whole.characters[k], form);
    if (n > whole.ends[k]) FuzzFinding("a character from fewer bytes than its form");
    for (std::size_t j = 0; j < n; ++j) {
      if (form[j] != bytes[whole.ends[k] - n + j]) FuzzFinding("a character decoded from bytes not its form");
    }
  }

  Cp437Table table;
  Cp437InitBuiltIn(table);
  Utf8ToCp437 filter;
  Utf8ToCp437Init(filter, table);
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size == 0 ? 1 : size]);
  std::size_t n = Utf8ToCp437Bytes(filter, bytes.get(), size, out.get());
  if (n > whole.characters.size()) FuzzFinding("more code page 437 bytes than characters");
  std::size_t next = 0;
  for (std::size_t j = 0; j < n; ++j) {
    // Each byte out is the code page's byte of one character decoded, in order.
    bool found = false;
    for (; next < whole.characters.size() && !found; ++next) {
      std::uint32_t c = whole.characters[next];
      if (out[j] < 0x80) {
        found = c == out[j];
      } else {
        const std::uint8_t* u = table.Utf8[out[j] - 0x80];
        std::uint8_t form[4];
        std::size_t length = Utf8FromCodePoint(c, form);
        found = length == table.Length[out[j] - 0x80] && std::memcmp(form, u, length) == 0;
      }
    }
    if (!found) FuzzFinding("a code page 437 byte of no character decoded");
  }
  return 0;
}
