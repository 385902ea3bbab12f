#include "core/console_parse.h"

namespace {

constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kBs = 0x08;
constexpr std::uint8_t kHt = 0x09;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kCan = 0x18;
constexpr std::uint8_t kSub = 0x1A;
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kDel = 0x7F;

constexpr ConsoleEvent kNothing = {ConsoleNothing, 0};

// A C0 byte, in ground or inside an ESC or CSI sequence: the BIOS teletype
// acts on BEL, BS, LF and CR, DOS on HT; every other one is a picture.
ConsoleEvent C0(std::uint8_t c) {
  switch (c) {
    case kBel:  // BEL - ECMA-48 8.3.3
    case kBs:   // BS - ECMA-48 8.3.5
    case kHt:   // HT - ECMA-48 8.3.60
    case kLf:   // LF - ECMA-48 8.3.74
    case kCr:   // CR - ECMA-48 8.3.15
      return {ConsoleControl, c};
    default:
      return {ConsoleGlyph, c};
  }
}

void BeginCsi(ConsoleParser& p) {
  p.State = ConsoleParseCsi;
  p.Ignored = false;
  p.ParamCount = 0;
  p.ParamOverflow = false;
  for (auto& v : p.Params) v = kConsoleParamMissing;
}

// The parameter being read; null when past the ones kept.
std::uint16_t* CurrentParam(ConsoleParser& p) {
  if (p.ParamOverflow) return nullptr;
  if (p.ParamCount == 0) p.ParamCount = 1;
  return &p.Params[p.ParamCount - 1];
}

// The final byte of a CSI: one of ANSI.SYS's sequences, or nothing.
ConsoleEvent FinishCsi(ConsoleParser& p, std::uint8_t final) {
  p.State = ConsoleParseGround;
  if (p.Ignored) return kNothing;
  switch (final) {
    case 'H':  // CUP - ECMA-48 8.3.21
    case 'f':  // HVP - ECMA-48 8.3.63
    case 'A':  // CUU - ECMA-48 8.3.22
    case 'B':  // CUD - ECMA-48 8.3.19
    case 'C':  // CUF - ECMA-48 8.3.20
    case 'D':  // CUB - ECMA-48 8.3.18
    case 's':  // SCOSC - save the cursor (ANSI.SYS)
    case 'u':  // SCORC - restore the cursor (ANSI.SYS)
    case 'm':  // SGR - ECMA-48 8.3.117
      return {ConsoleSequence, final};
    case 'J':  // ED - ECMA-48 8.3.39: ANSI.SYS erases the whole display, 2
      if (p.ParamCount >= 1 && p.Params[0] == 2) return {ConsoleSequence, final};
      return kNothing;
    case 'K':  // EL - ECMA-48 8.3.41: ANSI.SYS erases to the end of the line
      if (p.ParamCount == 0 || p.Params[0] == 0 || p.Params[0] == kConsoleParamMissing) {
        return {ConsoleSequence, final};
      }
      return kNothing;
    default:
      return kNothing;
  }
}

ConsoleEvent FeedCsi(ConsoleParser& p, std::uint8_t c) {
  if (c >= '0' && c <= '9') {
    if (std::uint16_t* v = CurrentParam(p)) {
      unsigned value = (*v == kConsoleParamMissing ? 0u : *v) * 10u + (c - '0');
      *v = static_cast<std::uint16_t>(value > kConsoleParamLimit ? kConsoleParamLimit : value);
    }
  } else if (c == ';') {
    // An empty first parameter before ';' counts as one missing parameter.
    if (p.ParamCount == 0) p.ParamCount = 1;
    if (p.ParamCount < kConsoleMaxParams) {
      ++p.ParamCount;
    } else {
      p.ParamOverflow = true;
    }
  } else if (c >= 0x3A && c <= 0x3F) {
    // ':' sub-parameters and the private markers '<' '=' '>' '?'.
    p.Ignored = true;
  } else if (c == '"') {
    // A quoted text: only the key reassignment (final p) takes one.
    p.Ignored = true;
    p.State = ConsoleParseCsiQuote;
  } else if (c >= 0x20 && c <= 0x2F) {
    p.Ignored = true;  // an intermediate byte: no sequence of ANSI.SYS has one
  } else {
    return FinishCsi(p, c);  // 40h-7Eh
  }
  return kNothing;
}

ConsoleEvent FeedEscape(ConsoleParser& p, std::uint8_t c) {
  switch (c) {
    case '[':  // CSI - ECMA-48 8.3.16, 7-bit form
      BeginCsi(p);
      return kNothing;
    case ']':  // OSC - ECMA-48 8.3.89
    case 'P':  // DCS - ECMA-48 8.3.27
    case '_':  // APC - ECMA-48 8.3.2
    case '^':  // PM - ECMA-48 8.3.94
    case 'X':  // SOS - ECMA-48 8.3.128
      p.State = ConsoleParseString;
      return kNothing;
    default:
      break;
  }
  if (c >= 0x20 && c <= 0x2F) {
    p.State = ConsoleParseEscapeInter;
  } else {
    p.State = ConsoleParseGround;  // a final 30h-7Eh: dropped
  }
  return kNothing;
}

}  // namespace

void ConsoleParserReset(ConsoleParser& p) {
  p = ConsoleParser{};
  p.State = ConsoleParseGround;
  for (auto& v : p.Params) v = kConsoleParamMissing;
}

ConsoleEvent ConsoleParse(ConsoleParser& p, std::uint8_t c) {
  if (c == kCr || c == kLf) {  // a line end ends whatever was begun
    p.State = ConsoleParseGround;
    return {ConsoleControl, c};
  }
  if (p.State == ConsoleParseString) {
    // BEL ends it as xterm ends an OSC; CAN and SUB abandon it.
    if (c == kBel || c == kCan || c == kSub) p.State = ConsoleParseGround;
    if (c == kEsc) p.State = ConsoleParseStringEscape;
    return kNothing;
  }
  if (p.State == ConsoleParseStringEscape) {
    if (c == '\\') {  // ST - ECMA-48 8.3.143
      p.State = ConsoleParseGround;
      return kNothing;
    }
    p.State = ConsoleParseEscape;  // that ESC begins a sequence of its own
  }
  const bool inSequence = p.State != ConsoleParseGround;
  if (c == kEsc) {  // ESC - ECMA-48 8.3.49, also restarts a sequence
    p.State = ConsoleParseEscape;
    return kNothing;
  }
  if (inSequence) {
    if (c == kCan || c == kSub) {  // CAN - 8.3.6, SUB - 8.3.148: abandon it
      p.State = ConsoleParseGround;
      return kNothing;
    }
    if (c < 0x20) return C0(c);
    if (c == kDel) return kNothing;
    if (c >= 0x80) {  // cannot stand in a sequence: it ends, malformed
      p.State = ConsoleParseGround;
      return kNothing;
    }
  } else {
    if (c < 0x20) return C0(c);
    return {ConsoleGlyph, c};
  }
  switch (p.State) {
    case ConsoleParseEscape:
      return FeedEscape(p, c);
    case ConsoleParseEscapeInter:
      if (c >= 0x30) p.State = ConsoleParseGround;  // the final: dropped
      return kNothing;
    case ConsoleParseCsi:
      return FeedCsi(p, c);
    case ConsoleParseCsiQuote:
      if (c == '"') p.State = ConsoleParseCsi;
      return kNothing;
    default:
      return kNothing;
  }
}

unsigned ConsoleParamOr(const ConsoleParser& p, std::size_t i, unsigned fallback) {
  if (i >= p.ParamCount) return fallback;
  std::uint16_t v = p.Params[i];
  if (v == kConsoleParamMissing || v == 0) return fallback;
  return v;
}
