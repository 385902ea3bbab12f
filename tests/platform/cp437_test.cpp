#include "platform/host/cp437_iconv.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

std::string Translate(const Cp437Table& t, const std::string& in, std::size_t cap) {
  std::string out(cap, '#');
  const std::size_t n = Cp437ToUtf8(t, reinterpret_cast<const std::uint8_t*>(in.data()), in.size(), out.data(), cap);
  return out.substr(0, n);
}

std::string Translate(const Cp437Table& t, const std::string& in) { return Translate(t, in, 3 * in.size()); }

// The single code point a UTF-8 text of one character holds, or -1.
long DecodeOne(const std::string& u) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(u[i]); };
  if (u.size() == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (u.size() == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80)
    return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return -1;
}

struct Tables {
  Cp437Table iconv{};
  Cp437Table builtIn{};
  bool fromIconv = false;
  Tables() {
    fromIconv = Cp437FromIconv(iconv);
    Cp437InitBuiltIn(builtIn);
  }
};

TEST(Cp437, KnownCharactersInBothTables) {
  struct Case { unsigned char code; const char* utf8; };
  const Case cases[] = {
      {0xCD, "\xE2\x95\x90"},  // U+2550 double horizontal
      {0xC9, "\xE2\x95\x94"},  // U+2554 double down and right
      {0xB3, "\xE2\x94\x82"},  // U+2502 light vertical
      {0xC4, "\xE2\x94\x80"},  // U+2500 light horizontal
      {0xB0, "\xE2\x96\x91"},  // U+2591 light shade
      {0xDB, "\xE2\x96\x88"},  // U+2588 full block
      {0xDF, "\xE2\x96\x80"},  // U+2580 upper half block
      {0x80, "\xC3\x87"},      // U+00C7 C cedilla
      {0x9E, "\xE2\x82\xA7"},  // U+20A7 peseta sign
      {0xE1, "\xC3\x9F"},      // U+00DF sharp s
      {0xE6, "\xC2\xB5"},      // U+00B5 micro sign
      {0xFE, "\xE2\x96\xA0"},  // U+25A0 black square
      {0xFF, "\xC2\xA0"},      // U+00A0 no-break space
  };
  const Tables t;
  for (const auto& c : cases) {
    const std::string in(1, static_cast<char>(c.code));
    EXPECT_EQ(std::string(c.utf8), Translate(t.iconv, in)) << "iconv table, code " << int(c.code);
    EXPECT_EQ(std::string(c.utf8), Translate(t.builtIn, in)) << "built-in table, code " << int(c.code);
  }
}

// B0h-DFh are the shades, box-drawing and block characters: all of them
// land in U+2500..U+259F (Box Drawing and Block Elements).
TEST(Cp437, ShadesAndBoxDrawing) {
  const Tables t;
  for (int code = 0xB0; code <= 0xDF; ++code) {
    const long cp = DecodeOne(Translate(t.builtIn, std::string(1, static_cast<char>(code))));
    EXPECT_GE(cp, 0x2500) << code;
    EXPECT_LE(cp, 0x259F) << code;
  }
}

TEST(Cp437, IconvAndBuiltInAgreeOnAll128) {
  const Tables t;
  if (!t.fromIconv) GTEST_SKIP() << "iconv has no IBM437 here";
  for (int code = 0x80; code <= 0xFF; ++code) {
    const std::string in(1, static_cast<char>(code));
    EXPECT_EQ(Translate(t.iconv, in), Translate(t.builtIn, in)) << "code " << code;
  }
}

TEST(Cp437, AsciiAndEscapeSequencesPassUnchanged) {
  const Tables t;
  std::string ascii;
  for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
  EXPECT_EQ(ascii, Translate(t.iconv, ascii));
  EXPECT_EQ(ascii, Translate(t.builtIn, ascii));

  const std::string screen = "\x1b[2J\x1b[1;31mHi\x1b[25;1H\x1b[s\x1b[u\r\n\x07\b\t"s + '\0';
  EXPECT_EQ(screen, Translate(t.iconv, screen));
}

TEST(Cp437, MixedText) {
  const Tables t;
  EXPECT_EQ("\x1b[1;1H\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n\xC3\x87" "a",
            Translate(t.iconv, "\x1b[1;1H\xC9\xCD\xBB\r\n\x80" "a"));
}

// Output stops before the first character that does not fit whole; the
// bytes past cap are never touched.
TEST(Cp437, NeverOverrunsCap) {
  const Tables t;
  struct Case { std::string in; std::size_t cap; std::string want; };
  const Case cases[] = {
      {"\xCD\xCD", 0, ""},
      {"\xCD\xCD", 2, ""},
      {"\xCD\xCD", 4, "\xE2\x95\x90"},
      {"\xCD\xCD", 6, "\xE2\x95\x90\xE2\x95\x90"},
      {"ab\x80", 3, "ab"},
      {"ab\x80", 4, "ab\xC3\x87"},
      {"abc", 2, "ab"},
  };
  for (const auto& c : cases) {
    std::string buffer(c.cap + 4, '#');
    const std::size_t n = Cp437ToUtf8(t.iconv, reinterpret_cast<const std::uint8_t*>(c.in.data()), c.in.size(), buffer.data(), c.cap);
    EXPECT_EQ(c.want, buffer.substr(0, n)) << "cap " << c.cap;
    EXPECT_EQ(std::string(c.cap - n + 4, '#'), buffer.substr(n)) << "cap " << c.cap;
  }
}

// The glyphs of other charsets as the host's iconv gives them, rendered:
// what each charset has comes through, what it lacks or puts at 80h-9Fh
// (KOI8-R's light boxes and shades) is a stand-in. A charset iconv does not
// know gives no glyphs, and the stand-ins stay.
TEST(Cp437, GlyphsInTheLocalesCharset) {
  const Tables t;
  const std::string in = "\xc9\xcd\xbb\xc4\xb3\xb0\xdb \x14\x15\x01 \x82\xa4\xe1\xf8\xfb\xff";
  const struct {
    const char* charset;
    bool known;
    std::string out;
  } cases[] = {
      {"ISO-8859-1", true, "+=+-|## \xb6\xa7? \xe9\xf1\xdf\xb0?\xa0"},
      {"KOI8-R", true, "\xa5\xa0\xa8-|## ??? ????? "},
      {"ANSI_X3.4-1968", true, "+=+-|## ??? ????? "},
      {"NO-SUCH-CHARSET", false, "+=+-|## ??? ????? "},
  };
  for (const auto& c : cases) {
    ConsoleCharsetGlyphs glyphs;
    EXPECT_EQ(Cp437GlyphsInCharset(c.charset, t.iconv, glyphs), c.known) << c.charset;
    ConsoleRender r;
    ConsoleRenderInit(r, ConsoleCharsetOther, t.iconv);
    ConsoleRenderSetCharset(r, glyphs);
    char out[kConsoleRenderRoom * 2];
    std::size_t taken = 0;
    std::size_t n = ConsoleRenderBytes(r, reinterpret_cast<const std::uint8_t*>(in.data()), in.size(), out,
                                       sizeof out, taken);
    EXPECT_EQ(taken, in.size());
    EXPECT_EQ(std::string(out, n), c.out) << c.charset;
  }
}

TEST(Cp437, EmptyInput) {
  const Tables t;
  char out[1] = {'#'};
  EXPECT_EQ(0u, Cp437ToUtf8(t.iconv, nullptr, 0, out, 0));
  EXPECT_EQ('#', out[0]);
}

}  // namespace
