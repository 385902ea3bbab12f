// The local screen's renderer: PC bytes in, terminal bytes out. Transcripts
// for a UTF-8 terminal and for a screen that is no terminal (the PC's
// bytes), the glyphs of each charset, splits, the edge of the row, and the
// rule that what reaches the terminal moves its cursor where the PC's
// cursor goes.
#include "core/console_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/screen_model.h"
#include "core/utf8.h"

namespace {

using namespace std::string_literals;

struct Transcript {
  const char* what;
  std::string in;
  std::string utf8;   // to a UTF-8 terminal
  std::string eight;  // to a screen that is no terminal: the PC's bytes
};

const Transcript kTranscripts[] = {
    // What acts, as on the PC.
    {"text", "Hello", "Hello", "Hello"},
    {"BEL BS HT LF CR", "a\a\b\t\n\rb", "a\a\b\t\n\rb", "a\a\b\t\n\rb"},
    // Other C0 bytes and DEL are pictures, NUL a blank.
    {"SO and SI are pictures, not charset shifts", "\x0e\x0f", "\u266b\u263c", "??"},
    {"ENQ asks for no answerback", "\x05", "\u2663", "?"},
    {"VT and FF are pictures, as on the PC", "\x0b\x0c", "\u2642\u2640", "??"},
    {"the first and last C0 pictures", "\x01\x1f", "\u263a\u25bc", "??"},
    {"DEL", "\x7f", "\u2302", "?"},
    {"NUL is a blank", "a\0b"s, "a b", "a b"},
    {"CAN and SUB in text are pictures", "\x18\x1a", "\u2191\u2192", "??"},
    // 80h-FFh: code page 437, and never a C1 control on an 8-bit terminal.
    {"accented letters and boxes", "\x82\xc9\xcd", "\u00e9\u2554\u2550", "?\xc9\xcd"},
    {"80h-9Fh: 9Bh CSI, 9Dh OSC, 90h DCS", "\x9b" "31m\x9d" "0;t\x07\x90", "\u00a2" "31m\u00a5" "0;t\a\u00c9",
     "?31m?0;t\a?"},
    {"A0h-FFh", "\xa0\xff", "\u00e1\u00a0", "\xa0\xff"},
    // ANSI.SYS's sequences pass.
    {"the door's own", "\x1b[2J\x1b[s\x1b[25;1HName\x1b[u\x1b[K", "\x1b[2J\x1b[s\x1b[25;1HName\x1b[u\x1b[K",
     "\x1b[2J\x1b[s\x1b[25;1HName\x1b[u\x1b[K"},
    {"CUP forms", "\x1b[H\x1b[5H\x1b[;7H\x1b[0;0f\x1b[007;08H", "\x1b[H\x1b[5H\x1b[;7H\x1b[0;0f\x1b[7;8H",
     "\x1b[H\x1b[5H\x1b[;7H\x1b[0;0f\x1b[7;8H"},
    {"CUP keeps two parameters", "\x1b[1;2;3H", "\x1b[1;2H", "\x1b[1;2H"},
    {"moves", "\x1b[A\x1b[2B\x1b[3C\x1b[4;9D", "\x1b[A\x1b[2B\x1b[3C\x1b[4D", "\x1b[A\x1b[2B\x1b[3C\x1b[4D"},
    {"saturated parameter", "\x1b[99999999A", "\x1b[9999A", "\x1b[9999A"},
    {"SGR as ANSI.SYS knows it", "\x1b[0;1;4;5;7;8;31;47m\x1b[m\x1b[;31m", "\x1b[0;1;4;5;7;8;31;47m\x1b[m\x1b[;31m",
     "\x1b[0;1;4;5;7;8;31;47m\x1b[m\x1b[;31m"},
    {"SGR parameters ANSI.SYS lacks go one by one", "\x1b[38;5;196m\x1b[2;3;9;90;31m", "\x1b[5m\x1b[31m",
     "\x1b[5m\x1b[31m"},
    {"SGR left with nothing is dropped, not a reset", "\x1b[38;2;9;9;9m\x1b[3m", "", ""},
    {"ED 2 only, in one form", "\x1b[02J\x1b[2;1J\x1b[J\x1b[1J\x1b[3J", "\x1b[2J\x1b[2J", "\x1b[2J\x1b[2J"},
    {"EL to the end of the line only", "\x1b[0K\x1b[1K\x1b[2K", "\x1b[K", "\x1b[K"},
    // Every other sequence is dropped whole.
    {"OSC 52 clipboard write, BEL-ended", "a\x1b]52;c;aGVsbG8=\x07z", "az", "az"},
    {"OSC 0 title, ST-ended", "a\x1b]0;owned\x1b\\z", "az", "az"},
    {"DCS, APC, PM, SOS", "\x1bPq#0;1\x1b\\\x1b_x\x1b\\\x1b^y\x1b\\\x1bXz\x1b\\.", ".", "."},
    {"a string holds C0 bytes and high bytes", "\x1b]0;a\tb\x0e\x9b" "6n\x07.", ".", "."},
    {"a line end abandons a string, and acts", "\x1b]0;title\r\nnext", "\r\nnext", "\r\nnext"},
    {"a dangling ESC ends at the line end", "ab\x1b\r\nLine\x1b[2\nK", "ab\r\nLine\nK", "ab\r\nLine\nK"},
    {"ESC in a string ends it and begins a sequence", "\x1b]0;t\x1b[31mx", "\x1b[31mx", "\x1b[31mx"},
    {"CAN abandons a string", "\x1b]0;t\x18x", "x", "x"},
    {"queries", "\x1b[6n\x1b[c\x1b[>c\x1b[5n\x1b[21t\x1b[?6n", "", ""},
    {"private modes and ANSI.SYS's screen modes", "\x1b[?25l\x1b[?1049h\x1b[=7h\x1b[=3h", "", ""},
    {"key reassignment, quoted texts and all", "\x1b[0;59;\"dir\";13p\x1b[\"a;Hb\"p.", ".", "."},
    {"character set switches", "\x1b(0q\x1b)0\x1b*B", "q", "q"},
    {"other ESC finals", "\x1b" "7\x1b" "8\x1b" "c\x1b=\x1b>\x1bM.", ".", "."},
    {"intermediates and sub-parameters", "\x1b[2 q\x1b[1:2H\x1b[4:3m", "", ""},
    {"scroll region and line insert", "\x1b[1;5r\x1b[L\x1b[2M", "", ""},
    // Sequences interrupted.
    {"a C0 byte inside a sequence acts and the sequence goes on", "\x1b[2\b;3H", "\b\x1b[2;3H", "\b\x1b[2;3H"},
    {"a picture inside a sequence shows at once", "\x1b[3\x0e" "1m", "\u266b\x1b[31m", "?\x1b[31m"},
    {"CAN abandons a CSI", "\x1b[5\x18H", "H", "H"},
    {"ESC restarts", "\x1b[5\x1b[3;3H", "\x1b[3;3H", "\x1b[3;3H"},
    {"a high byte ends a CSI and goes with it", "\x1b[5\x9bH", "H", "H"},
    {"DEL inside a CSI is ignored", "\x1b[3\x7f" "1m", "\x1b[31m", "\x1b[31m"},
    {"a lone ESC at the end shows nothing yet", "ab\x1b", "ab", "ab"},
};

ConsoleRender MakeRender(ConsoleCharset charset) {
  Cp437Table table;
  Cp437InitBuiltIn(table);
  ConsoleRender r;
  ConsoleRenderInit(r, charset, table);
  return r;
}

ConsoleRender MakeRender(bool utf8) { return MakeRender(utf8 ? ConsoleCharsetUtf8 : ConsoleCharsetPc); }

std::string Render(ConsoleRender& r, const std::string& in) {
  std::string out;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(in.data());
  std::size_t at = 0;
  char buffer[kConsoleRenderRoom * 2];
  do {
    std::size_t taken = 0;
    std::size_t n = ConsoleRenderBytes(r, bytes + at, in.size() - at, buffer, sizeof buffer, taken);
    out.append(buffer, n);
    at += taken;
  } while (at < in.size());
  return out;
}

TEST(ConsoleRender, Transcripts) {
  for (const auto& t : kTranscripts) {
    ConsoleRender utf8 = MakeRender(true);
    ConsoleRender eight = MakeRender(false);
    EXPECT_EQ(Render(utf8, t.in), t.utf8) << t.what;
    EXPECT_EQ(Render(eight, t.in), t.eight) << t.what;
  }
}

// Split at every point, a piece per call: the same bytes come out.
TEST(ConsoleRender, SplitsAnywhere) {
  for (const auto& t : kTranscripts) {
    for (std::size_t cut = 0; cut <= t.in.size(); ++cut) {
      ConsoleRender r = MakeRender(true);
      std::string out = Render(r, t.in.substr(0, cut));
      out += Render(r, t.in.substr(cut));
      EXPECT_EQ(out, t.utf8) << t.what << ", cut at " << cut;
    }
  }
}

// Whether a piece of output ends whole: no sequence begun and left open,
// no UTF-8 character cut.
bool EndsWhole(const std::string& piece) {
  std::size_t esc = piece.rfind('\x1b');
  if (esc != std::string::npos) {
    bool ended = false;
    for (std::size_t i = esc + 2; i < piece.size(); ++i) ended = ended || (piece[i] >= 0x40 && piece[i] <= 0x7e);
    if (!ended) return false;
  }
  std::size_t lead = piece.size();
  while (lead > 0 && (static_cast<unsigned char>(piece[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return lead == piece.size();
  unsigned char c = static_cast<unsigned char>(piece[lead - 1]);
  std::size_t need = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  return piece.size() - lead == need;
}

// A small output buffer is filled piece by piece, never with half a
// sequence or half a character.
TEST(ConsoleRender, PiecesAreNeverSplit) {
  std::string in;
  for (int i = 0; i < 40; ++i) in += "\x1b[1;4;5;7;31;47m\xc9\x0e" "ab\x1b[24;80H";
  ConsoleRender r = MakeRender(true);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(in.data());
  std::size_t at = 0;
  std::string whole;
  int pieces = 0;
  while (at < in.size()) {
    char buffer[kConsoleRenderRoom + 5];
    std::size_t taken = 0;
    std::size_t n = ConsoleRenderBytes(r, bytes + at, in.size() - at, buffer, sizeof buffer, taken);
    ASSERT_GT(taken, 0u);
    std::string piece(buffer, n);
    EXPECT_TRUE(EndsWhole(piece)) << pieces;
    whole += piece;
    at += taken;
    ++pieces;
  }
  EXPECT_GT(pieces, 40);
  ConsoleRender once = MakeRender(true);
  EXPECT_EQ(whole, Render(once, in));
}

// Fed the terminal's bytes, an xterm-like terminal's cursor (pending wrap)
// must stand where the PC's does fed the PC's, after every piece: what
// the terminal is shown moves its cursor as the PC's moves, at the edge of
// the row too (in ASCII every glyph is one byte, so the model can read the
// output as it stands).
TEST(ConsoleRender, TheTerminalsCursorFollowsThePcs) {
  std::vector<std::string> pieces;
  for (const auto& t : kTranscripts) pieces.push_back(t.in + "\x18");  // CAN ends whatever was left open
  std::string every;
  for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
  pieces.push_back(every);
  pieces.push_back("\x1b[13;40H\x1b[s" + std::string(200, 'x'));
  pieces.push_back("\x1b[u\x1b]0;x\x07y");
  pieces.push_back("\x1b[1;1H" + std::string(80, '\xcd') + "\r\n" + std::string(79, 'x') + "\r\n");
  pieces.push_back("\x1b[25;75H" + std::string(6, '\xb0') + "\x1b[25;80H\x1b[sy\x1b[u\x0e");
  pieces.push_back("\x1b[24;80Hz\tq\x1b[2J");
  ConsoleRender r = MakeRender(ConsoleCharsetAscii);
  ScreenModel pc, terminal;
  ScreenModelReset(pc);
  ScreenModelReset(terminal, ScreenWrapPending);
  auto follow = [&](const std::string& piece) {
    std::string out = Render(r, piece);
    char settle[2];
    out.append(settle, ConsoleRenderSettle(r, settle, sizeof settle));
    for (char c : piece) ScreenModelFeed(pc, reinterpret_cast<const std::uint8_t*>(&c), 1);
    ScreenModelFeed(terminal, reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
    EXPECT_EQ(pc.Row, terminal.Row) << piece;
    EXPECT_EQ(pc.Column, terminal.Column) << piece;
    EXPECT_EQ(pc.SavedRow, terminal.SavedRow) << piece;
    EXPECT_EQ(pc.SavedColumn, terminal.SavedColumn) << piece;
  };
  for (const std::string& piece : pieces) follow(piece);
  // The status line keeps the bottom row out of the scrolling: the rows
  // above it scroll at the edge of row 23, and row 24 does not.
  ScreenModelSetScrollRows(pc, 23);
  ScreenModelSetScrollRows(terminal, 23);
  follow("\x1b[24;1H" + std::string(80, 'x') + "\r\nnext" + std::string(150, 'y') + "\b");
  follow("\x1b[25;1H" + std::string(80, 's') + "\x1b[K" + std::string(90, 't'));
}

// Column 80 written: the PC's cursor is on the next row, the terminal's
// waits at the edge. A glyph, BEL or SGR next does the same on both; before
// anything else CR LF takes the terminal where the PC is, so a stored line
// of exactly 80 leaves an empty row as on the PC. Text that never stops at
// the edge is as it was; the CR LF owed when the bytes end comes from
// ConsoleRenderSettle.
TEST(ConsoleRender, TheEdgeOfTheRow) {
  const std::string eighty(80, 'x');
  const struct {
    const char* what;
    std::string in, out;
    bool owed;  // the bytes end at the edge
  } cases[] = {
      {"a line of 80 and CR LF", eighty + "\r\nnext", eighty + "\r\n\r\nnext", false},
      {"a line of 79 and CR LF", eighty.substr(1) + "\r\nnext", eighty.substr(1) + "\r\nnext", false},
      {"a line of 100 and CR LF", eighty + "abc\r\n", eighty + "abc\r\n", false},
      {"a line of 160", eighty + eighty, eighty + eighty, true},
      {"80, BS", eighty + "\b", eighty + "\r\n\b", false},
      {"80, EL", eighty + "\x1b[K", eighty + "\r\n\x1b[K", false},
      {"80, CUP (the PC has scrolled at the bottom)", eighty + "\x1b[5;5H", eighty + "\r\n\x1b[5;5H", false},
      {"80, a dropped OSC, CR", eighty + "\x1b]0;t\x07\r", eighty + "\r\n\r", false},
      {"80, BEL and SGR wait with the terminal", eighty + "\a\x1b[31m", eighty + "\a\x1b[31m", true},
      {"80, SGR, a glyph", eighty + "\x1b[31mz\r", eighty + "\x1b[31mz\r", false},
      {"a picture and a box at the edge", "\x1b[3;79H\x0e\xcd\n", "\x1b[3;79H\u266b\u2550\r\n\n", false},
      {"a glyph after CUP to column 80", "\x1b[1;80Hy", "\x1b[1;80Hy", true},
      {"tab and CUF stop short of the edge", "\x1b[1;75H\t\x1b[9Cy", "\x1b[1;75H\t\x1b[9Cy", true},
  };
  for (const auto& c : cases) {
    ConsoleRender r = MakeRender(ConsoleCharsetUtf8);
    EXPECT_EQ(Render(r, c.in), c.out) << c.what;
    char settle[4];
    EXPECT_EQ(std::string(settle, ConsoleRenderSettle(r, settle, sizeof settle)), c.owed ? "\r\n" : "") << c.what;
    EXPECT_EQ(ConsoleRenderSettle(r, settle, sizeof settle), 0u) << c.what;
    for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
      ConsoleRender split = MakeRender(ConsoleCharsetUtf8);
      std::string out = Render(split, c.in.substr(0, cut));
      out += Render(split, c.in.substr(cut));
      EXPECT_EQ(out, c.out) << c.what << ", cut at " << cut;
    }
  }
}

// The glyphs the host's iconv would give, by hand: ISO-8859-1 has the
// Latin letters, signs and two of the pictures (14h is a pilcrow, 15h a
// section sign) but no box or block; KOI8-R has boxes and blocks, some of
// them at 80h-9Fh, which an 8-bit terminal takes as C1 controls.
ConsoleCharsetGlyphs Latin1() {
  Cp437Table table;
  Cp437InitBuiltIn(table);
  ConsoleCharsetGlyphs g{};
  for (int c = 0x80; c < 0x100; ++c) {
    Utf8Decoder d;
    Utf8DecoderReset(d);
    std::uint32_t cp = 0;
    for (std::size_t k = 0; k < table.Length[c - 0x80]; ++k) Utf8Decode(d, table.Utf8[c - 0x80][k], cp);
    if (cp >= 0xA0 && cp <= 0xFF) {
      g.Bytes[c][0] = static_cast<std::uint8_t>(cp);
      g.Length[c] = 1;
    }
  }
  g.Bytes[0x14][0] = 0xB6;
  g.Bytes[0x15][0] = 0xA7;
  g.Length[0x14] = g.Length[0x15] = 1;
  return g;
}

ConsoleCharsetGlyphs Koi8R() {
  ConsoleCharsetGlyphs g{};
  const struct {
    std::uint8_t pc, koi;
  } kSome[] = {{0xCD, 0xA0}, {0xC9, 0xA5}, {0xC4, 0x80}, {0xB3, 0x81}, {0xB0, 0x90}, {0xDB, 0x8D}, {0xFB, 0x96}};
  for (const auto& k : kSome) {
    g.Bytes[k.pc][0] = k.koi;
    g.Length[k.pc] = 1;
  }
  // A converter that shifts state for a character, or gives a control,
  // is not taken either.
  const std::uint8_t shifted[4] = {0x1b, '(', 'B', 'x'};
  for (std::size_t k = 0; k < 4; ++k) g.Bytes[0xE0][k] = shifted[k];
  g.Length[0xE0] = 4;
  g.Bytes[0x01][0] = 0x0e;
  g.Length[0x01] = 1;
  return g;
}

ConsoleRender MakeRender(const ConsoleCharsetGlyphs& glyphs) {
  ConsoleRender r = MakeRender(ConsoleCharsetOther);
  ConsoleRenderSetCharset(r, glyphs);
  return r;
}

// One text in each character set: a box, a rule, a shade and a block, a
// face, the pictures ISO-8859-1 has, accented letters, a no-break space,
// and 9Bh (a cent sign, and CSI to an 8-bit terminal).
TEST(ConsoleRender, GlyphsInEachCharset) {
  const std::string in = "\xc9\xcd\xbb\xb3\xc4\xb0\xdb\xdf\xfe|\x01\x14\x15|\x82\xa4\xe1\xfb\xff|\x9b|\xe0.";
  const struct {
    const char* charset;
    ConsoleRender render;
    std::string out;
  } cases[] = {
      {"UTF-8", MakeRender(ConsoleCharsetUtf8),
       "\u2554\u2550\u2557\u2502\u2500\u2591\u2588\u2580\u25a0|\u263a\u00b6\u00a7|\u00e9\u00f1\u00df\u221a\u00a0|"
       "\u00a2|\u03b1."},
      {"ASCII", MakeRender(ConsoleCharsetAscii), "+=+|-####|???|???? |?|?."},
      {"another charset before its glyphs come", MakeRender(ConsoleCharsetOther), "+=+|-####|???|???? |?|?."},
      {"ISO-8859-1", MakeRender(Latin1()), "+=+|-####|?\xb6\xa7|\xe9\xf1\xdf?\xa0|\xa2|?."},
      {"KOI8-R", MakeRender(Koi8R()), "\xa5\xa0+|-####|???|???? |?|?."},
      {"no terminal: the PC's bytes", MakeRender(ConsoleCharsetPc),
       "\xc9\xcd\xbb\xb3\xc4\xb0\xdb\xdf\xfe|???|?\xa4\xe1\xfb\xff|?|\xe0."},
  };
  for (auto c : cases) EXPECT_EQ(Render(c.render, in), c.out) << c.charset;
}

// Whatever comes in, no byte 80h-9Fh and no control but BEL BS HT LF CR
// and ESC [ goes out to an 8-bit terminal, even when its charset would put
// a character there; a UTF-8 one gets no C1 control in UTF-8 either, and
// an ASCII one no byte from 80h.
TEST(ConsoleRender, NoControlLeaves) {
  std::string all;
  for (int a = 0; a < 256; ++a) {
    for (int b : {0x1b, int('['), int(']'), 0x07, 0x9b, int('P')}) {
      all += static_cast<char>(b);
      all += static_cast<char>(a);
    }
  }
  const struct {
    ConsoleRender render;
    bool utf8, ascii;
  } screens[] = {{MakeRender(ConsoleCharsetPc), false, false},
                 {MakeRender(ConsoleCharsetUtf8), true, false},
                 {MakeRender(ConsoleCharsetAscii), false, true},
                 {MakeRender(Koi8R()), false, false}};
  for (auto screen : screens) {
    const bool utf8 = screen.utf8;
    const bool ascii = screen.ascii;
    std::string out = Render(screen.render, all) + " ";
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(out[i]);
      unsigned char next = static_cast<unsigned char>(out[i + 1]);
      EXPECT_TRUE(c != 0x1b || next == '[') << i;
      EXPECT_TRUE(c >= 0x20 || std::string("\a\b\t\n\r\x1b").find(static_cast<char>(c)) != std::string::npos) << i;
      EXPECT_TRUE(c != 0x7f) << i;
      EXPECT_TRUE(utf8 || c < 0x80 || c > 0x9f) << i;
      EXPECT_TRUE(!utf8 || c != 0xC2 || next >= 0xA0) << i;
      EXPECT_TRUE(!ascii || c < 0x80) << i;
    }
  }
}

}  // namespace
