#include "core/screen_model.h"

namespace {

constexpr std::uint8_t kLastRow = kScreenRows - 1;
constexpr std::uint8_t kLastColumn = kScreenColumns - 1;

constexpr std::uint8_t kBs = 0x08;
constexpr std::uint8_t kHt = 0x09;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCr = 0x0D;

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
  } else if (s.Wrap == ScreenWrapPending) {
    s.WrapPending = true;
  } else {
    s.Column = 0;
    LineFeed(s);
  }
}

// BEL, BS, HT, LF or CR, in text or inside a sequence.
void Control(ScreenModel& s, std::uint8_t c) {
  switch (c) {
    case kCr:
      MoveTo(s, s.Row, 0);
      break;
    case kLf:
      LineFeed(s);
      break;
    case kBs:
      MoveTo(s, s.Row, s.Column > 0 ? s.Column - 1u : 0u);
      break;
    case kHt:  // tab stops every 8 columns
      MoveTo(s, s.Row, (s.Column / 8u + 1u) * 8u);
      break;
    default:  // BEL
      break;
  }
}

void SaveCursor(ScreenModel& s) {
  s.SavedRow = s.Row;
  s.SavedColumn = s.Column;
}

void RestoreCursor(ScreenModel& s) { MoveTo(s, s.SavedRow, s.SavedColumn); }

// One of ANSI.SYS's sequences, as parser p let it through.
void Sequence(ScreenModel& s, std::uint8_t final, const ConsoleParser& p) {
  const unsigned n = ConsoleParamOr(p, 0, 1);
  switch (final) {
    case 'H':  // CUP
    case 'f':  // HVP
      MoveTo(s, n - 1u, ConsoleParamOr(p, 1, 1) - 1u);
      break;
    case 'A':  // CUU
      MoveTo(s, s.Row > n ? s.Row - n : 0u, s.Column);
      break;
    case 'B':  // CUD
      MoveTo(s, s.Row + n, s.Column);
      break;
    case 'C':  // CUF
      MoveTo(s, s.Row, s.Column + n);
      break;
    case 'D':  // CUB
      MoveTo(s, s.Row, s.Column > n ? s.Column - n : 0u);
      break;
    case 'J':  // ED 2: ANSI.SYS homes the cursor after clearing
      MoveTo(s, 0, 0);
      break;
    case 'K':  // EL erases in place
      s.WrapPending = false;
      break;
    case 's':  // SCOSC
      SaveCursor(s);
      break;
    case 'u':  // SCORC
      RestoreCursor(s);
      break;
    default:  // SGR: no cursor movement
      break;
  }
}

}  // namespace

void ScreenModelTake(ScreenModel& s, ConsoleEvent e, const ConsoleParser& p) {
  switch (e.Kind) {
    case ConsoleGlyph:
      PutGlyph(s);
      break;
    case ConsoleControl:
      Control(s, e.Byte);
      break;
    case ConsoleSequence:
      Sequence(s, e.Byte, p);
      break;
    case ConsoleNothing:
      break;
  }
}

void ScreenModelGlyphs(ScreenModel& s, std::size_t count) {
  while (count > 0) {
    if (!s.WrapPending && s.Column < kLastColumn) {
      std::size_t room = kLastColumn - s.Column;
      std::size_t step = count < room ? count : room;
      s.Column = static_cast<std::uint8_t>(s.Column + step);
      count -= step;
      continue;
    }
    PutGlyph(s);
    --count;
  }
}

void ScreenModelReset(ScreenModel& s, ScreenWrap wrap) {
  s = ScreenModel{};
  s.Wrap = wrap;
  ConsoleParserReset(s.Parser);
}

void ScreenModelFeed(ScreenModel& s, const std::uint8_t* bytes, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    // A run of glyphs in plain text that stays short of the last column
    // moves the cursor in one step: the common case, text lines.
    if (s.Parser.State == ConsoleParseGround && !s.WrapPending) {
      std::size_t room = kLastColumn - s.Column;
      std::size_t limit = n - i < room ? n - i : room;
      const std::uint8_t* run = bytes + i;
      std::size_t k = 0;
      while (k < limit && run[k] >= 0x20) ++k;  // 20h-FFh: glyphs in ground
      s.Column = static_cast<std::uint8_t>(s.Column + k);
      i += k;
      if (i == n) return;
    }
    ScreenModelTake(s, ConsoleParse(s.Parser, bytes[i]), s.Parser);
    ++i;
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
