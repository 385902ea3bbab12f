// The UTF-8 codec: what each byte sequence decodes to (Unicode's table of
// well-formed sequences, and every way to break it), that a text cut
// anywhere decodes the same, the encoder, and the filter to code page 437.
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The characters bytes decode to, as "U+XXXX" words, and "!" for each byte
// that is malformed.
std::string Decoded(Utf8Decoder& d, const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    std::uint32_t cp = 0xDEADu;
    Utf8Step step = Utf8Decode(d, static_cast<std::uint8_t>(c), cp);
    if (step == Utf8More) continue;
    if (!out.empty()) out += ' ';
    if (step == Utf8Malformed) {
      out += '!';
      continue;
    }
    char word[12];
    std::snprintf(word, sizeof word, "U+%04X", static_cast<unsigned>(cp));
    out += word;
  }
  return out;
}

std::string Decoded(const std::string& bytes) {
  Utf8Decoder d;
  Utf8DecoderReset(d);
  return Decoded(d, bytes);
}

struct Case {
  const char* what;
  std::string bytes;
  const char* decoded;
};

const Case kCases[] = {
    // Well-formed, one to four bytes, at the ends of each range.
    {"ASCII", std::string("a\0\x7f", 3), "U+0061 U+0000 U+007F"},
    {"two bytes", "\xc2\x80\xc3\xa9\xdf\xbf", "U+0080 U+00E9 U+07FF"},
    {"three bytes", "\xe0\xa0\x80\xe2\x95\x90\xef\xbf\xbf", "U+0800 U+2550 U+FFFF"},
    {"three bytes around the surrogates", "\xed\x9f\xbf\xee\x80\x80", "U+D7FF U+E000"},
    {"four bytes", "\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf", "U+10000 U+1F600 U+10FFFF"},
    // Overlong forms: malformed at the first byte that shows it (a lead
    // byte that begins a character gives nothing yet, and is dropped).
    {"C0h and C1h lead nothing", "\xc0\x80\xc1\xbf", "! ! ! !"},
    {"E0h below A0h", "\xe0\x80\x80\xe0\x9f\xbf", "! ! ! !"},
    {"F0h below 90h", "\xf0\x8f\xbf\xbf", "! ! !"},
    // Surrogates and code points past 10FFFFh.
    {"EDh A0h-BFh are surrogates", "\xed\xa0\x80\xed\xbf\xbf", "! ! ! !"},
    {"F4h 90h and up is past 10FFFFh", "\xf4\x90\x80\x80", "! ! !"},
    {"F5h-FFh lead nothing", "\xf5\xf8\xfe\xff", "! ! ! !"},
    // Stray continuation bytes and characters cut short.
    {"a continuation byte with nothing begun", "\x80\xbf" "a", "! ! U+0061"},
    {"one too many", "\xc3\xa9\xa9", "U+00E9 !"},
    {"cut short by ASCII: dropped, the ASCII kept", "\xe2\x95" "a", "U+0061"},
    {"cut short by a lead byte, which begins afresh", "\xe2\xc3\xa9", "U+00E9"},
    {"cut short by a malformed byte", "\xf0\x9f\xff", "!"},
    {"cut short at the end gives nothing yet", "a\xf0\x9f\x98", "U+0061"},
};

TEST(Utf8, Table) {
  for (const Case& c : kCases) EXPECT_EQ(Decoded(c.bytes), c.decoded) << c.what;
}

// The state is the record: a text fed in two pieces, cut at every point,
// decodes as it does whole.
TEST(Utf8, CutAnywhere) {
  for (const Case& c : kCases) {
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      Utf8Decoder d;
      Utf8DecoderReset(d);
      std::string first = Decoded(d, c.bytes.substr(0, cut));
      std::string second = Decoded(d, c.bytes.substr(cut));
      std::string joined = first.empty() || second.empty() ? first + second : first + " " + second;
      EXPECT_EQ(joined, c.decoded) << c.what << ", cut at " << cut;
    }
  }
}

// Every code point encodes to the form the decoder takes back whole.
TEST(Utf8, EncodeDecodesBack) {
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; cp += cp < 0x3000 ? 1 : 97) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::uint8_t bytes[4];
    std::size_t n = Utf8FromCodePoint(cp, bytes);
    ASSERT_EQ(n, cp < 0x80 ? 1u : cp < 0x800 ? 2u : cp < 0x10000 ? 3u : 4u) << cp;
    Utf8Decoder d;
    Utf8DecoderReset(d);
    std::uint32_t got = 0;
    for (std::size_t k = 0; k < n; ++k) {
      ASSERT_EQ(Utf8Decode(d, bytes[k], got), k + 1 == n ? Utf8Character : Utf8More) << cp;
    }
    ASSERT_EQ(got, cp);
  }
}

// The byte filter: UTF-8 in, code page 437 out, one byte a character.
TEST(Utf8, ToCodePage437) {
  Cp437Table table;
  Cp437InitBuiltIn(table);
  Utf8ToCp437 f;
  Utf8ToCp437Init(f, table);
  const struct {
    const char* what;
    std::string in;
    std::string out;
  } cases[] = {
      {"ASCII and controls as they are", "a\x1b[A\r\x7f", "a\x1b[A\r\x7f"},
      {"na\xc3\xafve, a box, a shade, a no-break space", "na\xc3\xafve \xe2\x95\x94\xe2\x96\x91\xc2\xa0",
       "na\x8bve \xc9\xb0\xff"},
      {"the first and last of the code page", "\xc3\x87\xe2\x96\xa0", "\x80\xfe"},
      {"characters it lacks give nothing", "\xe2\x82\xac\xf0\x9f\x98\x80\xc2\x85" "a", "a"},
      {"malformed bytes give nothing", "\xc0\xaf\xed\xa0\x80\xff" "b", "b"},
  };
  for (const auto& c : cases) {
    std::string out(c.in.size(), '\0');
    std::size_t n = Utf8ToCp437Bytes(f, reinterpret_cast<const std::uint8_t*>(c.in.data()), c.in.size(),
                                     reinterpret_cast<std::uint8_t*>(out.data()));
    out.resize(n);
    EXPECT_EQ(out, c.out) << c.what;
  }
  // Every byte of the code page comes back from its own UTF-8.
  for (int b = 0x80; b < 0x100; ++b) {
    std::uint8_t got = 0;
    const std::uint8_t* u = table.Utf8[b - 0x80];
    for (std::size_t k = 0; k < table.Length[b - 0x80]; ++k) {
      EXPECT_EQ(Utf8ToCp437Byte(f, u[k], got), k + 1 == table.Length[b - 0x80]) << b;
    }
    EXPECT_EQ(got, b);
  }
  // A reset drops a character begun.
  std::uint8_t got = 0;
  EXPECT_FALSE(Utf8ToCp437Byte(f, 0xc3, got));
  Utf8ToCp437Reset(f);
  EXPECT_FALSE(Utf8ToCp437Byte(f, 0xa9, got));
}

}  // namespace
