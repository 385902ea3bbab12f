// The local screen's renderer. The first byte picks the terminal's
// character set (UTF-8, ASCII, another before its glyphs come, or no
// terminal) and the output buffer's size; the rest is rendered whole and in
// pieces (their lengths taken from the input itself), which must give the
// same bytes. Whatever comes in, what goes out holds no control but BEL,
// BS, HT, LF, CR and ESC [ sequences, no byte 80h-9Fh but within UTF-8, no
// byte from 80h in ASCII and no C1 character in UTF-8; and where each glyph
// is one byte, an xterm-like terminal's cursor, fed the output, ends where
// the PC's does fed the input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/console_render.h"
#include "core/screen_model.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string Render(ConsoleRender& r, const std::uint8_t* in, std::size_t n, std::size_t cap) {
  std::string out;
  std::unique_ptr<char[]> buffer(new char[cap]);
  std::size_t at = 0;
  while (at < n) {
    std::size_t taken = 0;
    std::size_t written = ConsoleRenderBytes(r, in + at, n - at, buffer.get(), cap, taken);
    if (written > cap) FuzzFinding("output past its buffer");
    if (taken == 0) FuzzFinding("no progress with room enough");
    out.append(buffer.get(), written);
    at += taken;
  }
  return out;
}

void CheckOutput(const std::string& out, ConsoleCharset charset) {
  const bool utf8 = charset == ConsoleCharsetUtf8;
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    unsigned char next = i + 1 < out.size() ? static_cast<unsigned char>(out[i + 1]) : 0;
    if (c == 0x1B && next != '[') FuzzFinding("an ESC that does not begin a CSI");
    if (c < 0x20 && c != 0x07 && c != 0x08 && c != 0x09 && c != 0x0A && c != 0x0D && c != 0x1B) {
      FuzzFinding("a C0 control that acts on a terminal");
    }
    if (c == 0x7F) FuzzFinding("DEL reached the terminal");
    if (!utf8 && c >= 0x80 && c <= 0x9F) FuzzFinding("a C1 control for an 8-bit terminal");
    if (utf8 && c == 0xC2 && next >= 0x80 && next <= 0x9F) FuzzFinding("a C1 control in UTF-8");
    if (charset != ConsoleCharsetUtf8 && charset != ConsoleCharsetPc && c >= 0x80) {
      FuzzFinding("a byte from 80h to an ASCII screen");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto charset = static_cast<ConsoleCharset>(data[0] & 3);
  const std::size_t cap = kConsoleRenderRoom + (data[0] >> 2);
  const std::size_t n = size - 1;
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[n == 0 ? 1 : n]);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = data[i + 1];

  Cp437Table table;
  Cp437InitBuiltIn(table);
  ConsoleRender whole;
  ConsoleRenderInit(whole, charset, table);
  std::string once = Render(whole, bytes.get(), n, cap);
  CheckOutput(once, charset);

  ConsoleRender pieces;
  ConsoleRenderInit(pieces, charset, table);
  std::string split;
  std::size_t at = 0;
  while (at < n) {
    std::size_t k = 1 + bytes[at] % 5;
    if (k > n - at) k = n - at;
    split += Render(pieces, bytes.get() + at, k, cap);
    at += k;
  }
  if (split != once) FuzzFinding("a split input renders otherwise than the whole one");

  if (charset != ConsoleCharsetUtf8) {
    char settle[2];
    once.append(settle, ConsoleRenderSettle(whole, settle, sizeof settle));
    ScreenModel pc, terminal;
    ScreenModelReset(pc);
    ScreenModelReset(terminal, ScreenWrapPending);
    ScreenModelFeed(pc, bytes.get(), n);
    ScreenModelFeed(terminal, reinterpret_cast<const std::uint8_t*>(once.data()), once.size());
    if (pc.Row != terminal.Row || pc.Column != terminal.Column || pc.WrapPending != terminal.WrapPending ||
        pc.SavedRow != terminal.SavedRow || pc.SavedColumn != terminal.SavedColumn) {
      FuzzFinding("the terminal's cursor differs from the model's");
    }
  }
  return 0;
}
