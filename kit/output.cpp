// Output: texts of any length to both ends, the "more" prompt, colours and
// the screen calls, which honour the caller's ANSI flag; UTF-8 source text
// made code page 437.
#include <cstdint>
#include <string>

#include "core/cp437.h"
#include "core/text.h"
#include "core/utf8.h"
#include "door/link/caller_output.h"
#include "door/link/serial.h"
#include "door/startup/session.h"
#include "kit/kit_internal.h"
#include "platform/bios.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

// The "more" prompt: line ends are counted from the last key the door read
// (or the last clear screen); once the caller has had a page of them, the
// next text waits for a key first.
struct PagingRecord {
  bool on = false;
  std::string prompt = "[More]";
  int lines = 0;           // line ends sent since the last key read or clear screen
  bool stopped = false;    // N or Q at the prompt: nothing more until the next key read
  bool prompting = false;  // the prompt is waiting for its key
};
PagingRecord Paging;

std::string colorSequence;  // the SGR of the kit's last SetColor; empty after ResetColor
// The colours the kit set last (light gray on black until SetColor): pipe
// codes change one half and keep the other.
Color colorForeground = Color::LightGray;
Color colorBackground = Color::Black;
bool lastSentCr = false;    // the last byte sent to the caller was a CR

// Code page 437's reverse look-up, from the built-in copy of the code page,
// made at the first Cp437FromUtf8.
struct SourceText {
  bool ready = false;
  Utf8ToCp437 filter;
};
SourceText sourceText;

constexpr char kMissing = '?';

// Lines in a page before the prompt: the caller's page less the prompt's own.
int PageLines() {
  int lines = TheCaller().pageLength - 1;
  return lines < 1 ? 1 : lines;
}

void MorePrompt() {
  Paging.prompting = true;
  KitSend(Paging.prompt);
  // A key, not a byte: a cursor key's sequence is one key here, and none of
  // its bytes is left for the door's next read.
  int key = ReadKey();
  // The prompt goes again: back to the line's start, blanks over it.
  std::string erase(Paging.prompt.size() + 2, ' ');
  erase.front() = '\r';
  erase.back() = '\r';
  KitSend(erase);
  Paging.prompting = false;
  Paging.lines = 0;
  Paging.stopped = key == 'N' || key == 'n' || key == 'Q' || key == 'q';
}

// PC colour number to ANSI's (SGR 30-37 and 40-47 count red before blue).
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

void KitSend(std::string_view text) {
  if (!text.empty()) lastSentCr = text.back() == '\r';
  if (KitStatusLineGuards()) {
    KitSendAroundStatusLine(text);
    return;
  }
  while (!text.empty()) {
    std::string_view piece = text.substr(0, Text255::kCapacity);
    DoorWrite(piece, false);
    text.remove_prefix(piece.size());
  }
}

std::string KitWithCrLf(std::string_view text, bool afterCr) {
  std::string out;
  out.reserve(text.size() + 8);
  char before = afterCr ? '\r' : '\0';
  for (char c : text) {
    if (c == '\n' && before != '\r') out += '\r';
    out += c;
    before = c;
  }
  return out;
}

void Write(std::string_view text) {
  KitNeedStart("Write");
  // Each LF goes out as CR LF, unless a CR came just before it, in this
  // text or at the end of the last.
  std::string lineEnds;
  if (text.find('\n') != std::string_view::npos) {
    lineEnds = KitWithCrLf(text, lastSentCr);
    text = lineEnds;
  }
  bool cleared = text.find("\x1b[2J") != std::string_view::npos;
  while (!text.empty() && !Paging.stopped) {
    if (Paging.on && !Paging.prompting && Paging.lines >= PageLines()) {
      MorePrompt();
      if (Paging.stopped) break;
    }
    std::size_t end = text.find('\n');
    std::string_view piece = end == std::string_view::npos ? text : text.substr(0, end + 1);
    KitSend(piece);
    if (end != std::string_view::npos) ++Paging.lines;
    text.remove_prefix(piece.size());
  }
  KitStatusLineRefresh(cleared);
}

void WriteLine(std::string_view text) {
  KitNeedStart("WriteLine");
  Write(text);
  Write("\r\n");
}

std::string Cp437FromUtf8(std::string_view utf8) {
  if (!sourceText.ready) {
    Cp437Table table;
    Cp437InitBuiltIn(table);
    Utf8ToCp437Init(sourceText.filter, table);
    sourceText.ready = true;
  }
  Utf8Decoder& d = sourceText.filter.Decoder;
  Utf8DecoderReset(d);
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    auto byte = static_cast<std::uint8_t>(c);
    // A character begun that this byte cannot go on with is dropped by the
    // decoder, which then takes the byte afresh: the dropped one is a '?'.
    if (d.Need > 0 && (byte < d.Low || byte > d.High)) out += kMissing;
    std::uint32_t codePoint = 0;
    Utf8Step step = Utf8Decode(d, byte, codePoint);
    if (step == Utf8More) continue;
    std::uint8_t cp437 = 0;
    if (step == Utf8Character && Cp437FromCodePoint(sourceText.filter.Reverse, codePoint, cp437)) {
      out += static_cast<char>(cp437);
    } else {
      out += kMissing;
    }
  }
  if (d.Need > 0) out += kMissing;  // cut short by the text's end
  return out;
}

void SetPaging(bool on, std::string_view prompt) {
  KitNeedStart("SetPaging");
  Paging.on = on;
  Paging.prompt = std::string(prompt);
  Paging.lines = 0;
  Paging.stopped = false;
}

void KitKeyTaken() {
  Paging.lines = 0;
  Paging.stopped = false;
  KitStatusLineRefresh(false);
}

void SetColor(Color foreground, Color background) {
  KitNeedStart("SetColor");
  colorForeground = foreground;
  colorBackground = background;
  if (!TheCaller().ansi) return;
  int fg = static_cast<int>(foreground) & 15;
  int bg = static_cast<int>(background) & 7;  // ANSI.SYS has no bright backgrounds
  // SGR - ECMA-48 8.3.117: 0 resets, 1 is the bright half of the colours.
  std::string sequence = fg >= 8 ? "\x1b[0;1;3" : "\x1b[0;3";
  sequence += static_cast<char>('0' + kAnsiColor[fg & 7]);
  sequence += ";4";
  sequence += static_cast<char>('0' + kAnsiColor[bg]);
  sequence += 'm';
  colorSequence = sequence;
  KitSend(sequence);
}

void ResetColor() {
  KitNeedStart("ResetColor");
  colorForeground = Color::LightGray;
  colorBackground = Color::Black;
  if (!TheCaller().ansi) return;
  colorSequence.clear();
  KitSend("\x1b[0m");
}

std::string_view KitColorSequence() { return colorSequence; }

Color KitForeground() { return colorForeground; }
Color KitBackground() { return colorBackground; }

void ClearScreen() {
  KitNeedStart("ClearScreen");
  if (TheCaller().ansi) {
    // ED 2 clears; the cursor goes home, which ANSI.SYS does by itself and
    // an xterm-like terminal does not.
    KitSend("\x1b[2J\x1b[H");
  } else {
    // A plain terminal clears on a form feed; the sysop's console is ANSI.
    if (!DoorSession.LocalOnly) SerialSend(12);
    if (DoorSession.LocalOnly || DoorSession.RemoteActive) ConsoleWrite("\x1b[2J");
  }
  Paging.lines = 0;
  KitStatusLineRefresh(true);
}

void MoveCursor(int column, int row) {
  KitNeedStart("MoveCursor");
  if (!TheCaller().ansi) return;
  auto clamp = [](int v) { return v < 1 ? 1 : v > 255 ? 255 : v; };
  // CUP, ECMA-48 8.3.21: ESC [ row ; column H, through the kit's output,
  // which keeps it off the status line.
  KitSend("\x1b[" + std::to_string(clamp(row)) + ";" + std::to_string(clamp(column)) + "H");
}

}  // namespace quillbox
