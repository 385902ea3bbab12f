#include "core/console_render.h"

#include "core/utf8.h"

namespace {

constexpr char kEsc = '\x1b';

void SetGlyph(ConsoleRender& r, std::size_t c, const std::uint8_t* bytes, std::size_t length) {
  if (length == 0 || length > 4) {
    bytes = reinterpret_cast<const std::uint8_t*>("?");
    length = 1;
  }
  for (std::size_t k = 0; k < 4; ++k) r.Glyph[c][k] = k < length ? bytes[k] : 0;
  r.GlyphLength[c] = static_cast<std::uint8_t>(length);
}

bool IsPicture(std::size_t c) { return c < 0x20 || c == 0x7F; }

void SetStandIn(ConsoleRender& r, std::size_t c) {
  const auto standIn = static_cast<std::uint8_t>(Cp437StandIn(static_cast<std::uint8_t>(c)));
  SetGlyph(r, c, &standIn, 1);
}

// A byte a terminal in another charset shows as (part of) a character, not
// a C0 or C1 control it acts on.
bool Printable(std::uint8_t b) { return (b >= 0x20 && b < 0x7F) || b >= 0xA0; }

// SGR parameters ANSI.SYS acts on: reset, bold, underline, blink, reverse,
// concealed, and the eight foreground and background colours.
bool AnsiSysAttribute(unsigned v) {
  return v == 0 || v == 1 || v == 4 || v == 5 || v == 7 || v == 8 || (v >= 30 && v <= 37) ||
         (v >= 40 && v <= 47);
}

struct Writer {
  char* out;
  std::size_t at;
  void Put(char c) { out[at++] = c; }
  void Number(std::uint16_t v) {
    if (v == kConsoleParamMissing) return;
    char digits[5];
    std::size_t k = 0;
    do {
      digits[k++] = static_cast<char>('0' + v % 10u);
      v = static_cast<std::uint16_t>(v / 10u);
    } while (v != 0);
    while (k > 0) Put(digits[--k]);
  }
  // ESC [, the first `count` parameters as given, the final.
  void Sequence(const ConsoleParser& p, std::size_t count, char final) {
    Put(kEsc);
    Put('[');
    if (count > p.ParamCount) count = p.ParamCount;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) Put(';');
      Number(p.Params[i]);
    }
    Put(final);
  }
};

void WriteSgr(const ConsoleParser& p, Writer& w) {
  if (p.ParamCount == 0) {
    w.Sequence(p, 0, 'm');
    return;
  }
  std::size_t start = w.at;
  w.Put(kEsc);
  w.Put('[');
  bool any = false;
  for (std::size_t i = 0; i < p.ParamCount; ++i) {
    std::uint16_t v = p.Params[i];
    if (!AnsiSysAttribute(v == kConsoleParamMissing ? 0u : v)) continue;
    if (any) w.Put(';');
    w.Number(v);
    any = true;
  }
  w.Put('m');
  if (!any) w.at = start;  // nothing of it is ANSI.SYS's: dropped
}

void WriteSequence(const ConsoleParser& p, char final, Writer& w) {
  switch (final) {
    case 'H':
    case 'f':
      w.Sequence(p, 2, final);
      break;
    case 'A':
    case 'B':
    case 'C':
    case 'D':
      w.Sequence(p, 1, final);
      break;
    case 'J':  // only ED 2 comes through
      w.Put(kEsc);
      w.Put('[');
      w.Put('2');
      w.Put('J');
      break;
    case 'm':
      WriteSgr(p, w);
      break;
    default:  // s, u, K
      w.Sequence(p, 0, final);
      break;
  }
}

}  // namespace

void ConsoleRenderInit(ConsoleRender& r, ConsoleCharset charset, const Cp437Table& table) {
  ConsoleParserReset(r.Parser);
  ScreenModelReset(r.Terminal, ScreenWrapPending);
  for (std::size_t c = 0; c < 256; ++c) {
    std::uint8_t bytes[4];
    if (c == 0) {
      SetGlyph(r, c, reinterpret_cast<const std::uint8_t*>(" "), 1);
    } else if (c >= 0x20 && c < 0x7F) {
      bytes[0] = static_cast<std::uint8_t>(c);
      SetGlyph(r, c, bytes, 1);
    } else if (charset == ConsoleCharsetPc) {
      // The PC's bytes as a file keeps them: A0h-FFh as they are; 80h-9Fh
      // would be C1 controls to an 8-bit terminal that shows the file, and
      // the pictures are not there to show.
      bytes[0] = c >= 0xA0 ? static_cast<std::uint8_t>(c) : static_cast<std::uint8_t>('?');
      SetGlyph(r, c, bytes, 1);
    } else if (charset != ConsoleCharsetUtf8) {
      SetStandIn(r, c);
    } else if (IsPicture(c)) {
      std::size_t n = Utf8FromCodePoint(Cp437ControlPicture(static_cast<std::uint8_t>(c)), bytes);
      SetGlyph(r, c, bytes, n);
    } else {
      SetGlyph(r, c, table.Utf8[c - 0x80], table.Length[c - 0x80]);
    }
  }
}

void ConsoleRenderSetUtf8Table(ConsoleRender& r, const Cp437Table& table) {
  for (std::size_t c = 0x80; c < 256; ++c) SetGlyph(r, c, table.Utf8[c - 0x80], table.Length[c - 0x80]);
}

void ConsoleRenderSetCharset(ConsoleRender& r, const ConsoleCharsetGlyphs& glyphs) {
  for (std::size_t c = 1; c < 256; ++c) {
    if (c >= 0x20 && c < 0x7F) continue;
    const std::size_t length = glyphs.Length[c];
    bool shown = length >= 1 && length <= 4;
    for (std::size_t k = 0; shown && k < length; ++k) shown = Printable(glyphs.Bytes[c][k]);
    if (shown) {
      SetGlyph(r, c, glyphs.Bytes[c], length);
    } else {
      SetStandIn(r, c);
    }
  }
}

void ConsoleRenderReset(ConsoleRender& r) { ConsoleParserReset(r.Parser); }

namespace {

// Where the terminal left a wrap pending after column 80, the PC's cursor
// went on to the next row at once (and scrolled there, at the bottom): CR LF
// takes the terminal there too.
void Settle(ConsoleRender& r, Writer& w) {
  if (!r.Terminal.WrapPending) return;
  w.Put('\r');
  w.Put('\n');
  static constexpr std::uint8_t kLineEnd[2] = {'\r', '\n'};
  ScreenModelFeed(r.Terminal, kLineEnd, 2);
}

// A glyph, BEL and SGR do the same after the terminal's pending wrap as
// after the PC's wrap; every other control and sequence moves the cursor
// from where it stands, or erases there.
bool NeedsSettling(const ConsoleEvent& e) {
  if (e.Kind == ConsoleControl) return e.Byte != 0x07;
  return e.Kind == ConsoleSequence && e.Byte != 'm';
}

}  // namespace

std::size_t ConsoleRenderBytes(ConsoleRender& r, const std::uint8_t* in, std::size_t n, char* out,
                               std::size_t cap, std::size_t& consumed) {
  Writer w{out, 0};
  std::size_t i = 0;
  while (i < n && cap - w.at >= kConsoleRenderRoom) {
    // Plain text in ground, 20h-7Eh, is its own glyph on every terminal: a
    // run of it is copied as it stands.
    if (r.Parser.State == ConsoleParseGround) {
      std::size_t room = cap - w.at - kConsoleRenderRoom + 1;
      std::size_t limit = n - i < room ? n - i : room;
      std::size_t k = 0;
      while (k < limit && in[i + k] >= 0x20 && in[i + k] < 0x7F) ++k;
      for (std::size_t j = 0; j < k; ++j) out[w.at + j] = static_cast<char>(in[i + j]);
      ScreenModelGlyphs(r.Terminal, k);
      w.at += k;
      i += k;
      if (i == n || cap - w.at < kConsoleRenderRoom) break;
    }
    const std::uint8_t c = in[i++];
    ConsoleEvent e = ConsoleParse(r.Parser, c);
    if (NeedsSettling(e)) Settle(r, w);
    ScreenModelTake(r.Terminal, e, r.Parser);
    switch (e.Kind) {
      case ConsoleGlyph:
        for (std::size_t k = 0; k < r.GlyphLength[e.Byte]; ++k) w.Put(static_cast<char>(r.Glyph[e.Byte][k]));
        break;
      case ConsoleControl:
        w.Put(static_cast<char>(e.Byte));
        break;
      case ConsoleSequence:
        WriteSequence(r.Parser, static_cast<char>(e.Byte), w);
        break;
      case ConsoleNothing:
        break;
    }
  }
  consumed = i;
  return w.at;
}

std::size_t ConsoleRenderSettle(ConsoleRender& r, char* out, std::size_t cap) {
  if (cap < 2) return 0;
  Writer w{out, 0};
  Settle(r, w);
  return w.at;
}
