#include "core/terminal_filter.h"

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kDel = 127;

bool Parameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }     // ECMA-48 5.4: 0-9 : ; < = > ?
bool Intermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }  // space to /
bool Final(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }         // @ to ~

// The held bytes go as they are.
std::size_t LetGo(TerminalKeysIn& f, std::uint8_t* out) {
  std::size_t n = f.HeldCount;
  for (std::size_t i = 0; i < n; ++i) out[i] = f.Held[i];
  f.HeldCount = 0;
  return n;
}

enum TextPhase : std::uint8_t { kPlain, kAfterEsc, kInCsi };

}  // namespace

void EscapeSequenceBegin(EscapeSequence& s) { s = EscapeSequence{EscapeAfterEsc, 1}; }

EscapeStep EscapeSequenceTake(EscapeSequence& s, std::uint8_t b) {
  if (s.Length >= kEscapeSequenceMost) return EscapeNotPart;
  EscapeStep step = EscapeNotPart;
  switch (s.Phase) {
    case EscapeAfterEsc:
      if (b == '[') {
        s.Phase = EscapeCsi;
        step = EscapeMore;
      } else if (b == 'O') {
        s.Phase = EscapeSs3;
        step = EscapeMore;
      }
      break;
    case EscapeCsi:
      if (b == '[' && s.Length == 2) {
        s.Phase = EscapeLinuxFunction;
        step = EscapeMore;
      } else if (Parameter(b)) {
        step = EscapeMore;
      } else if (Intermediate(b)) {
        s.Phase = EscapeIntermediate;
        step = EscapeMore;
      } else if (Final(b)) {
        step = EscapeEnd;
      }
      break;
    case EscapeIntermediate:
      if (Intermediate(b)) {
        step = EscapeMore;
      } else if (Final(b)) {
        step = EscapeEnd;
      }
      break;
    case EscapeLinuxFunction:
      if (Final(b)) step = EscapeEnd;
      break;
    case EscapeSs3:
      if (Parameter(b)) {
        step = EscapeMore;
      } else if (Final(b)) {
        step = EscapeEnd;
      }
      break;
  }
  if (step != EscapeNotPart) ++s.Length;
  return step;
}

void TerminalKeysInit(TerminalKeysIn& f, const Cp437Table& table) {
  Utf8ToCp437Init(f.Text, table);
  f.HeldCount = 0;
  f.LastMs = 0;
  EscapeSequenceBegin(f.Sequence);
}

std::size_t TerminalKeysBytes(TerminalKeysIn& f, const std::uint8_t* in, std::size_t n, std::uint32_t nowMs,
                              std::uint8_t* out) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t b = in[i];
    if (f.HeldCount > 0) {
      EscapeStep step = EscapeSequenceTake(f.Sequence, b);
      if (step != EscapeNotPart) {
        f.Held[f.HeldCount++] = b;
        f.LastMs = nowMs;
        if (step == EscapeEnd) written += LetGo(f, out + written);
        continue;
      }
      // No sequence after all: what was held goes as it came, and this
      // byte is taken afresh.
      written += LetGo(f, out + written);
    }
    if (b == kEsc) {
      // A character begun cannot go on past a key.
      Utf8ToCp437Reset(f.Text);
      EscapeSequenceBegin(f.Sequence);
      f.Held[0] = b;
      f.HeldCount = 1;
      f.LastMs = nowMs;
      continue;
    }
    std::uint8_t c;
    if (!Utf8ToCp437Byte(f.Text, b, c)) continue;
    out[written++] = c == kDel ? kBackspace : c;
  }
  return written;
}

std::size_t TerminalKeysTick(TerminalKeysIn& f, std::uint32_t nowMs, std::uint8_t* out) {
  if (f.HeldCount == 0 || nowMs - f.LastMs < kTerminalKeyGapMs) return 0;
  return LetGo(f, out);
}

int TerminalKeysDueMs(const TerminalKeysIn& f, std::uint32_t nowMs) {
  if (f.HeldCount == 0) return -1;
  std::uint32_t waited = nowMs - f.LastMs;
  return waited >= kTerminalKeyGapMs ? 0 : static_cast<int>(kTerminalKeyGapMs - waited);
}

void TerminalTextInit(TerminalTextOut& f, const Cp437Table& table) {
  f.Table = &table;
  f.Phase = kPlain;
  f.CsiBytes = 0;
  f.OnlyTwo = false;
}

std::size_t TerminalTextByte(TerminalTextOut& f, std::uint8_t b, std::uint8_t* out) {
  if (b >= 0x80) {
    // A byte from 80h is a glyph, in a sequence too (which it cuts short).
    f.Phase = kPlain;
    const std::size_t i = b - 0x80u;
    for (std::size_t k = 0; k < f.Table->Length[i]; ++k) out[k] = f.Table->Utf8[i][k];
    return f.Table->Length[i];
  }
  out[0] = b;
  switch (f.Phase) {
    case kPlain:
      if (b == kEsc) f.Phase = kAfterEsc;
      return 1;
    case kAfterEsc:
      f.Phase = b == '[' ? kInCsi : (b == kEsc ? kAfterEsc : kPlain);
      f.CsiBytes = 0;
      f.OnlyTwo = false;
      return 1;
    default:
      break;
  }
  // In a CSI sequence. C0 controls inside one act and leave it going, as
  // on a VT100; ESC starts another.
  if (b == kEsc) {
    f.Phase = kAfterEsc;
    return 1;
  }
  if (b < 0x20) return 1;
  if (!Final(b)) {
    // OnlyTwo holds while the sequence so far is exactly ESC [ 2.
    if (f.CsiBytes < 2) ++f.CsiBytes;
    f.OnlyTwo = f.CsiBytes == 1 && b == '2';
    return 1;
  }
  f.Phase = kPlain;
  if (b == 'J' && f.OnlyTwo) {
    // ED 2 (erase the whole display) and then CUP, the home that ANSI.SYS
    // gives with its clear.
    out[1] = kEsc;
    out[2] = '[';
    out[3] = 'H';
    return 4;
  }
  return 1;
}

std::size_t TerminalTextBytes(TerminalTextOut& f, const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t b = in[i];
    // Plain ASCII text, most of what a door writes, is itself.
    if (f.Phase == kPlain && b < 0x80 && b != kEsc) {
      out[written++] = b;
      continue;
    }
    written += TerminalTextByte(f, b, out + written);
  }
  return written;
}
