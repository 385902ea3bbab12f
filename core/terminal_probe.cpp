#include "core/terminal_probe.h"

namespace {

// Save, ask, one two-byte character (U+00E9), ask, then put the cursor
// back and blank the cells the character took (one or two).
constexpr std::string_view kCursorQuestion = "\x1b[s\x1b[6n\xC3\xA9\x1b[6n\x1b[u  \x1b[u";

// Terminal types by the start of their names. UTF-8: the X terminals and
// the multiplexers, whose names are xterm's or their own. PC: the BBS
// terminals, which draw code page 437 (and "dumb", which has no cursor to
// ask about).
constexpr std::string_view kUtf8Names[] = {"xterm", "screen", "tmux", "rxvt", "putty", "alacritty", "kitty",
                                           "foot", "konsole", "gnome", "vte", "wezterm", "iterm", "mintty",
                                           "contour", "st-"};
constexpr std::string_view kPcNames[] = {"ansi", "syncterm", "cterm", "pcansi", "pc-ansi", "ibmpc", "dumb"};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWith(std::string_view name, std::string_view start) {
  if (name.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (Lower(name[i]) != start[i]) return false;
  }
  return true;
}

void Keep(TerminalProbe& p, std::uint8_t b) {
  if (p.KeptCount < kProbeKeptSize) p.Kept[p.KeptCount++] = b;
}

// Takes one byte of a cursor answer; what is no answer is kept.
bool ReadReportByte(TerminalProbe& p, std::uint8_t b) {
  return CursorReportByte(p.Reader, b, [&p](std::uint8_t kept) { Keep(p, kept); });
}

// What was read as an answer so far is no answer: kept, in order.
void GiveBack(TerminalProbe& p) {
  CursorReportGiveBack(p.Reader, [&p](std::uint8_t kept) { Keep(p, kept); });
}

void Decide(TerminalProbe& p, TerminalKind kind) {
  GiveBack(p);
  p.Result = kind;
  p.Phase = ProbeDone;
}

void AskCursor(TerminalProbe& p, std::uint32_t nowMs) {
  p.Phase = ProbeCursor;
  p.AskedMs = nowMs;
  for (char c : kCursorQuestion) p.Out[p.OutCount++] = static_cast<std::uint8_t>(c);
}

}  // namespace

TerminalKind TerminalKindOfName(std::string_view name, bool& known) {
  known = true;
  for (std::string_view start : kUtf8Names) {
    if (StartsWith(name, start)) return TerminalUtf8;
  }
  for (std::string_view start : kPcNames) {
    if (StartsWith(name, start)) return TerminalPc;
  }
  // st, alone, is suckless's terminal.
  if (name.size() == 2 && StartsWith(name, "st")) return TerminalUtf8;
  known = false;
  return TerminalPc;
}

void TerminalProbeStart(TerminalProbe& p, bool telnet, std::uint32_t nowMs) {
  p = TerminalProbe{};
  p.Result = TerminalPc;
  if (telnet) {
    p.Phase = ProbeTelnet;
    p.AskedMs = nowMs;
  } else {
    AskCursor(p, nowMs);
  }
}

void TerminalProbeTerminalType(TerminalProbe& p, TelnetTypeAnswer answer, std::string_view name,
                               std::uint32_t nowMs) {
  if (p.Phase != ProbeTelnet || answer == TelnetTypeAwaited) return;
  if (answer == TelnetTypeNamed) {
    bool known = false;
    TerminalKind kind = TerminalKindOfName(name, known);
    if (known) {
      Decide(p, kind);
      return;
    }
  }
  AskCursor(p, nowMs);
}

void TerminalProbeInput(TerminalProbe& p, const std::uint8_t* in, std::size_t n, std::uint32_t nowMs) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p.Phase != ProbeCursor) {
      Keep(p, in[i]);
      continue;
    }
    if (!ReadReportByte(p, in[i])) continue;
    p.Rows[p.Reports] = p.Reader.Numbers[0];
    p.Columns[p.Reports] = p.Reader.Numbers[1];
    p.Reader = CursorReportReader{};
    if (++p.Reports < 2) continue;
    bool oneColumn = p.Rows[0] == p.Rows[1] && p.Columns[1] == p.Columns[0] + 1;
    Decide(p, oneColumn ? TerminalUtf8 : TerminalPc);
  }
  TerminalProbeTick(p, nowMs);
}

void TerminalProbeTick(TerminalProbe& p, std::uint32_t nowMs) {
  if (p.Phase == ProbeDone) return;
  std::uint32_t waited = nowMs - p.AskedMs;
  if (p.Phase == ProbeTelnet && waited >= kProbeTelnetMs) {
    AskCursor(p, nowMs);
  } else if (p.Phase == ProbeCursor && waited >= kProbeCursorMs) {
    Decide(p, TerminalPc);
  }
}

int TerminalProbeDueMs(const TerminalProbe& p, std::uint32_t nowMs) {
  if (p.Phase == ProbeDone) return -1;
  std::uint32_t limit = p.Phase == ProbeTelnet ? kProbeTelnetMs : kProbeCursorMs;
  std::uint32_t waited = nowMs - p.AskedMs;
  return waited >= limit ? 0 : static_cast<int>(limit - waited);
}

void TerminalProbeEnd(TerminalProbe& p) {
  if (p.Phase != ProbeDone) Decide(p, TerminalPc);
}
