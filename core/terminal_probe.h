// Telling a UTF-8 terminal from a PC one when the line opens
// (DOOR_TERMINAL=auto). A pure core: the caller's bytes and the time in
// milliseconds in; the bytes to send, the bytes that are no answer, and the
// verdict out. The line (platform/host/line_terminal.cpp) does the sending.
//
// How it works
// - On a telnet line the line has asked DO TERMINAL-TYPE (core/telnet.h)
//   and passes on what came of it (TerminalProbeTerminalType). A name that
//   is a UTF-8 terminal's (xterm*, screen*, tmux*, rxvt*, and the other
//   emulators of TerminalKindOfName) decides TerminalUtf8; a BBS terminal's
//   (ANSI*, SyncTERM, CTerm, PCANSI, ...) decides TerminalPc. A refusal, a
//   name that says neither (vt100, vt220, linux, ...) or no answer within
//   kProbeTelnetMs goes on to the cursor question.
// - The cursor question, on any other line at once: save the cursor (ESC [
//   s), ask where it is (ESC [ 6 n, DSR), write one two-byte UTF-8
//   character (U+00E9), ask again, then put the cursor back, blank the two
//   cells the character may have taken and put the cursor back again. A
//   UTF-8 terminal draws one character and its answers (ESC [ row ; column
//   R, CPR) are one column apart; an 8-bit one draws two. Both answers on
//   one row and one column apart decide TerminalUtf8; anything else, or
//   fewer than two answers within kProbeCursorMs, TerminalPc.
// - The answers are taken out of the caller's bytes; whatever else the
//   caller typed meanwhile is kept (up to kProbeKeptSize bytes, newer ones
//   dropped) for the door, to be passed on once the verdict is in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/telnet.h"
#include "core/terminal_filter.h"

inline constexpr std::uint32_t kProbeTelnetMs = 500;   // for the telnet terminal type
inline constexpr std::uint32_t kProbeCursorMs = 1000;  // for both cursor answers
inline constexpr std::size_t kProbeKeptSize = 512;

enum TerminalProbePhase : std::uint8_t {
  ProbeTelnet,  // waiting for the telnet terminal type
  ProbeCursor,  // waiting for the cursor answers
  ProbeDone,    // Result holds the verdict
};

// A cursor position report being read: ESC [ digits ; digits R, each
// number of one to four digits. Shared by every probe that asks a terminal
// where its cursor is (this one, and the door kit's).
struct CursorReportReader {
  std::uint8_t Bytes[12];  // all of it so far but the final R
  std::uint8_t Count;
  std::uint16_t Numbers[2];  // row, column
  std::uint8_t Field;        // the number being read
  std::uint8_t Digits;       // its digits so far
};

// A report begun and not finished is no report: its bytes go to
// giveBack(byte), in order, and the reader starts afresh.
template <typename GiveBack>
void CursorReportGiveBack(CursorReportReader& r, GiveBack giveBack) {
  for (std::uint8_t i = 0; i < r.Count; ++i) giveBack(r.Bytes[i]);
  r = CursorReportReader{};
}

// Takes one byte; true when it ends a report (its numbers in the reader,
// which the caller then resets). Every byte that turns out to be no part of
// a report goes to giveBack(byte), in the order it came: a report begun
// and broken off is given back whole, and the byte that broke it is read
// afresh, as it may begin one.
template <typename GiveBack>
bool CursorReportByte(CursorReportReader& r, std::uint8_t b, GiveBack giveBack) {
  bool digit = b >= '0' && b <= '9';
  if (r.Count == 0) {
    if (b == 27) {  // ESC
      r.Bytes[r.Count++] = b;
    } else {
      giveBack(b);
    }
    return false;
  }
  if (r.Count == 1 && b == '[') {
    r.Bytes[r.Count++] = b;
    return false;
  }
  if (r.Count >= 2) {
    if (digit && r.Digits < 4) {
      r.Bytes[r.Count++] = b;
      r.Numbers[r.Field] = static_cast<std::uint16_t>(r.Numbers[r.Field] * 10 + (b - '0'));
      ++r.Digits;
      return false;
    }
    if (b == ';' && r.Field == 0 && r.Digits > 0) {
      r.Bytes[r.Count++] = b;
      r.Field = 1;
      r.Digits = 0;
      return false;
    }
    if (b == 'R' && r.Field == 1 && r.Digits > 0) return true;
  }
  CursorReportGiveBack(r, giveBack);
  return CursorReportByte(r, b, giveBack);
}

struct TerminalProbe {
  TerminalProbePhase Phase;
  std::uint32_t AskedMs;  // when the question now waiting went out
  CursorReportReader Reader;
  std::uint8_t Reports;   // cursor answers read
  std::uint16_t Rows[2];
  std::uint16_t Columns[2];
  TerminalKind Result;
  std::uint8_t Out[32];   // to be sent to the caller, in order
  std::uint8_t OutCount;
  std::uint8_t Kept[kProbeKeptSize];  // the caller's bytes that were no answer
  std::size_t KeptCount;
};

// The verdict a terminal type's name gives (case does not matter); known
// is false when the name says neither.
TerminalKind TerminalKindOfName(std::string_view name, bool& known);

// Starts at nowMs: on a telnet line, waiting for the terminal type (which
// the line has asked for); otherwise with the cursor question in Out.
void TerminalProbeStart(TerminalProbe& p, bool telnet, std::uint32_t nowMs);
// What the telnet line has heard of the terminal type so far.
void TerminalProbeTerminalType(TerminalProbe& p, TelnetTypeAnswer answer, std::string_view name,
                               std::uint32_t nowMs);
// Takes n bytes from the caller.
void TerminalProbeInput(TerminalProbe& p, const std::uint8_t* in, std::size_t n, std::uint32_t nowMs);
// The time has come to nowMs: a question unanswered for its time is given
// up.
void TerminalProbeTick(TerminalProbe& p, std::uint32_t nowMs);
// Milliseconds from nowMs until the question waiting is given up; -1 once
// done.
int TerminalProbeDueMs(const TerminalProbe& p, std::uint32_t nowMs);
// The line has gone (hung up, closed): the probe ends with TerminalPc.
void TerminalProbeEnd(TerminalProbe& p);
