#include "core/screen_model.h"

namespace {

constexpr std::uint8_t kLastRow = kScreenRows - 1;
constexpr std::uint8_t kLastColumn = kScreenColumns - 1;
constexpr std::uint16_t kParamLimit = 9999;

constexpr std::uint8_t kNul = 0x00;
constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kBs = 0x08;
constexpr std::uint8_t kHt = 0x09;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kVt = 0x0B;
constexpr std::uint8_t kFf = 0x0C;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kCan = 0x18;
constexpr std::uint8_t kSub = 0x1A;
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kDel = 0x7F;

void MoveTo(ScreenModel& s, unsigned row, unsigned col) {
  s.Row = static_cast<std::uint8_t>(row > kLastRow ? kLastRow : row);
  s.Column = static_cast<std::uint8_t>(col > kLastColumn ? kLastColumn : col);
  s.WrapPending = false;
}

// IND-like line feed: one row down, scrolling at the bottom of the scrolling
// rows (the model keeps no text, so a scroll leaves the cursor where it is).
void LineFeed(ScreenModel& s) {
  if (s.Row != s.ScrollBottom && s.Row < kLastRow) ++s.Row;
  s.WrapPending = false;
}

void PutGlyph(ScreenModel& s) {
  if (s.WrapPending) {
    s.Column = 0;
    LineFeed(s);
  }
  if (s.Column < kLastColumn) {
    ++s.Column;
  } else {
    s.WrapPending = true;
  }
}

// A C0 control, in text or inside a sequence.
void Control(ScreenModel& s, std::uint8_t c) {
  switch (c) {
    case kCr:  // CR - ECMA-48 8.3.15
      MoveTo(s, s.Row, 0);
      break;
    case kLf:  // LF - ECMA-48 8.3.74
    case kVt:  // VT - ECMA-48 8.3.161, a line feed on VT100
    case kFf:  // FF - ECMA-48 8.3.51, a line feed on VT100
      LineFeed(s);
      break;
    case kBs:  // BS - ECMA-48 8.3.5
      MoveTo(s, s.Row, s.Column > 0 ? s.Column - 1u : 0u);
      break;
    case kHt:  // HT - ECMA-48 8.3.60, tab stops every 8 columns
      MoveTo(s, s.Row, (s.Column / 8u + 1u) * 8u);
      break;
    case kNul:
    case kBel:  // BEL - ECMA-48 8.3.3
    default:
      break;
  }
}

unsigned ParamOrOne(const ScreenModel& s, std::size_t i) {
  if (i >= s.ParamCount || s.Params[i] == 0) return 1;
  return s.Params[i];
}

void SaveCursor(ScreenModel& s) {
  s.SavedRow = s.Row;
  s.SavedColumn = s.Column;
}

void RestoreCursor(ScreenModel& s) { MoveTo(s, s.SavedRow, s.SavedColumn); }

void BeginCsi(ScreenModel& s) {
  s.ParseState = ScreenParseCsi;
  s.SequenceIgnored = false;
  s.SawIntermediate = false;
  s.ParamCount = 0;
  for (auto& p : s.Params) p = 0;
}

void DispatchCsi(ScreenModel& s, std::uint8_t final) {
  if (s.SequenceIgnored || s.SawIntermediate) return;
  const unsigned n = ParamOrOne(s, 0);
  switch (final) {
    case 'H':  // CUP - ECMA-48 8.3.21
    case 'f':  // HVP - ECMA-48 8.3.63
      MoveTo(s, ParamOrOne(s, 0) - 1u, ParamOrOne(s, 1) - 1u);
      break;
    case 'A':  // CUU - ECMA-48 8.3.22
      MoveTo(s, s.Row > n ? s.Row - n : 0u, s.Column);
      break;
    case 'B':  // CUD - ECMA-48 8.3.19
      MoveTo(s, s.Row + n, s.Column);
      break;
    case 'C':  // CUF - ECMA-48 8.3.20
      MoveTo(s, s.Row, s.Column + n);
      break;
    case 'D':  // CUB - ECMA-48 8.3.18
      MoveTo(s, s.Row, s.Column > n ? s.Column - n : 0u);
      break;
    case 'J':  // ED - ECMA-48 8.3.39; 2 = whole screen, which ANSI.SYS follows by homing
      if (s.ParamCount >= 1 && s.Params[0] == 2) MoveTo(s, 0, 0);
      s.WrapPending = false;
      break;
    case 'K':  // EL - ECMA-48 8.3.41, erases in place
      s.WrapPending = false;
      break;
    case 's':  // SCOSC - save cursor (ANSI.SYS, xterm)
      SaveCursor(s);
      break;
    case 'u':  // SCORC - restore cursor (ANSI.SYS, xterm)
      RestoreCursor(s);
      break;
    default:  // SGR and the rest: no cursor movement
      break;
  }
}

void FeedCsi(ScreenModel& s, std::uint8_t c) {
  if (c >= '0' && c <= '9') {
    if (s.SawIntermediate) {
      s.SequenceIgnored = true;
      return;
    }
    if (s.ParamCount == 0) s.ParamCount = 1;
    if (s.ParamCount <= kScreenMaxParams) {
      std::uint16_t& p = s.Params[s.ParamCount - 1];
      const unsigned v = p * 10u + (c - '0');
      p = static_cast<std::uint16_t>(v > kParamLimit ? kParamLimit : v);
    }
  } else if (c == ';') {
    if (s.SawIntermediate) s.SequenceIgnored = true;
    // An empty first parameter before ';' counts as one missing parameter.
    if (s.ParamCount == 0) s.ParamCount = 1;
    if (s.ParamCount < 255) ++s.ParamCount;
  } else if (c >= 0x3A && c <= 0x3F) {
    // ':' sub-parameters and private markers '<' '=' '>' '?': not ours.
    s.SequenceIgnored = true;
  } else if (c >= 0x20 && c <= 0x2F) {
    s.SawIntermediate = true;
  } else if (c >= 0x40 && c <= 0x7E) {
    s.ParseState = ScreenParseGround;
    DispatchCsi(s, c);
  } else {
    // 80h-FFh cannot stand in a control sequence: it ends, malformed.
    s.ParseState = ScreenParseGround;
  }
}

void FeedEscape(ScreenModel& s, std::uint8_t c) {
  if (c == '[') {  // CSI - ECMA-48 8.3.16, 7-bit form ESC [
    BeginCsi(s);
  } else if (c == '7') {  // DECSC - save cursor
    SaveCursor(s);
    s.ParseState = ScreenParseGround;
  } else if (c == '8') {  // DECRC - restore cursor
    RestoreCursor(s);
    s.ParseState = ScreenParseGround;
  } else if (c >= 0x20 && c <= 0x2F) {
    s.ParseState = ScreenParseEscapeInter;
  } else {
    // Any other final (30h-7Eh), or a byte that cannot end an escape
    // sequence (80h-FFh): consumed without effect.
    s.ParseState = ScreenParseGround;
  }
}

void FeedEscapeInter(ScreenModel& s, std::uint8_t c) {
  if (c >= 0x20 && c <= 0x2F) return;
  // The final byte (ESC ( B designates a character set): no movement.
  s.ParseState = ScreenParseGround;
}

void FeedByte(ScreenModel& s, std::uint8_t c) {
  if (c == kDel) return;  // DEL is ignored everywhere on VT100 and xterm
  if (c == kCan || c == kSub) {  // CAN - 8.3.6, SUB - 8.3.148: abandon a sequence
    s.ParseState = ScreenParseGround;
    return;
  }
  if (c == kEsc) {  // ESC - ECMA-48 8.3.49, also restarts a sequence in progress
    s.ParseState = ScreenParseEscape;
    return;
  }
  if (c < 0x20) {
    Control(s, c);
    return;
  }
  switch (s.ParseState) {
    case ScreenParseGround:
      PutGlyph(s);
      break;
    case ScreenParseEscape:
      FeedEscape(s, c);
      break;
    case ScreenParseEscapeInter:
      FeedEscapeInter(s, c);
      break;
    case ScreenParseCsi:
      FeedCsi(s, c);
      break;
  }
}

}  // namespace

void ScreenModelReset(ScreenModel& s) {
  s = ScreenModel{};
  s.ParseState = ScreenParseGround;
}

void ScreenModelFeed(ScreenModel& s, const std::uint8_t* bytes, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    // A run of glyphs in plain text that stays short of the last column
    // moves the cursor in one step: the common case, text lines.
    if (s.ParseState == ScreenParseGround && !s.WrapPending) {
      std::size_t room = kLastColumn - s.Column;
      std::size_t k = 0;
      while (k < room && i + k < n && bytes[i + k] >= 0x20 && bytes[i + k] != kDel) ++k;
      s.Column = static_cast<std::uint8_t>(s.Column + k);
      i += k;
      if (i == n) return;
    }
    FeedByte(s, bytes[i++]);
  }
}

void ScreenModelCursor(const ScreenModel& s, std::uint8_t& row, std::uint8_t& col) {
  row = s.Row;
  col = s.Column;
}

void ScreenModelSetCursor(ScreenModel& s, std::uint8_t row, std::uint8_t col) { MoveTo(s, row, col); }

void ScreenModelSetScrollRows(ScreenModel& s, std::uint8_t bottom) {
  s.ScrollBottom = bottom < kLastRow ? bottom : kLastRow;
}

std::size_t ScreenModelPositionSequence(std::uint8_t row, std::uint8_t col, char* out, std::size_t cap) {
  char buffer[12];
  std::size_t len = 0;
  auto putNumber = [&](unsigned v) {
    char digits[3];
    std::size_t k = 0;
    do {
      digits[k++] = static_cast<char>('0' + v % 10u);
      v /= 10u;
    } while (v != 0);
    while (k > 0) buffer[len++] = digits[--k];
  };
  buffer[len++] = '\x1b';
  buffer[len++] = '[';
  putNumber(row + 1u);
  buffer[len++] = ';';
  putNumber(col + 1u);
  buffer[len++] = 'H';
  if (out == nullptr || cap < len) return 0;
  for (std::size_t i = 0; i < len; ++i) out[i] = buffer[i];
  return len;
}
