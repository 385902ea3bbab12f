// What the PC's console makes of each byte written to it: the BIOS
// teletype under the ANSI.SYS console driver. Two cores follow these
// rules, fed the same bytes: the cursor model (screen_model.h) and the
// renderer that turns them into bytes for a Linux terminal
// (console_render.h). One parser for both keeps the terminal's cursor and
// the model's in step.
//
// How it works
// - Ground: BEL, BS, HT, LF and CR act (ConsoleControl). ESC starts a
//   sequence. Every other byte is a glyph (ConsoleGlyph): 20h-7Eh, the
//   code page 437 pictures of the other C0 bytes and of 7Fh (VT and FF are
//   pictures too, as on the PC, not line feeds; NUL is a blank), and
//   80h-FFh.
// - ESC [ is CSI (ECMA-48 8.3.16): parameter bytes 30h-3Fh, intermediate
//   bytes 20h-2Fh, a final byte 40h-7Eh. Only ANSI.SYS's own sequences come
//   out (ConsoleSequence), with decimal parameters and no intermediate or
//   private marker: CUP (H), HVP (f), CUU (A), CUD (B), CUF (C), CUB (D),
//   SCOSC (s), SCORC (u), ED (J) with a first parameter of 2 (ANSI.SYS's
//   only erase of the display), EL (K) with none or 0 (erase to the end of
//   the line) and SGR (m).
// - Everything else is dropped whole, as ANSI.SYS ignores a sequence it
//   does not know: other CSI finals (DSR 6n, DA c, window reports t, mode
//   set h/l, key reassignment p), private or sub-parameter forms (CSI ? 25
//   h, CSI = 7 h, CSI 38:5:1 m), ANSI.SYS's key reassignment whole, with
//   its quoted texts (CSI 0;59;"dir";13 p), ESC with a final (ESC 7, ESC c, ESC =)
//   or with intermediates and a final (ESC ( 0, a character-set switch),
//   and the control strings OSC (ESC ]), DCS (ESC P), APC (ESC _), PM
//   (ESC ^) and SOS (ESC X) with their contents, up to their end: ST (ESC
//   \), or BEL (as xterm ends an OSC); CAN or SUB abandons one, and an ESC
//   followed by anything but "\" ends it and starts a new sequence. A
//   dropped sequence has no effect: nothing is shown, the cursor does not
//   move.
// - CR and LF abandon any sequence or control string in progress, and act:
//   the door ends every line it shows with CR LF, so a dangling ESC or an
//   OSC never ended in one line of a thought cannot swallow the lines and
//   prompts after it.
// - Inside an ESC or CSI sequence any other C0 byte is taken at once as it
//   would be in ground (it acts, or is shown) and the sequence goes on, as
//   on a VT100; CAN or SUB abandons the sequence; ESC starts a new one; DEL
//   is ignored; a byte from 80h up ends the sequence, malformed, and is
//   consumed.
// - Parameters: at most kConsoleMaxParams are kept (more are read and
//   ignored); each saturates at 9999; a missing one (CSI ;5H) is kept as
//   missing. Sequences may be split anywhere across feeds: the state lives
//   in the record.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kConsoleMaxParams = 16;
inline constexpr std::uint16_t kConsoleParamMissing = 0xFFFF;
inline constexpr std::uint16_t kConsoleParamLimit = 9999;

enum ConsoleParseState : std::uint8_t {
  ConsoleParseGround,        // plain text
  ConsoleParseEscape,        // after ESC
  ConsoleParseEscapeInter,   // after ESC and an intermediate byte (20h-2Fh)
  ConsoleParseCsi,           // after ESC [, reading parameters
  ConsoleParseCsiQuote,      // inside a quoted text of ANSI.SYS's key reassignment
  ConsoleParseString,        // inside a control string (OSC, DCS, APC, PM, SOS)
  ConsoleParseStringEscape,  // an ESC inside a control string: ST if "\" follows
};

struct ConsoleParser {
  ConsoleParseState State;
  bool Ignored;              // the CSI in progress is not one ANSI.SYS acts on
  std::uint8_t ParamCount;   // parameters begun, at most kConsoleMaxParams
  bool ParamOverflow;        // more parameters than that were begun
  std::uint16_t Params[kConsoleMaxParams];  // kConsoleParamMissing when not given
};

enum ConsoleEventKind : std::uint8_t {
  ConsoleNothing,   // the byte belongs to a sequence, or was dropped
  ConsoleGlyph,     // show the byte's glyph
  ConsoleControl,   // BEL, BS, HT, LF or CR acts
  ConsoleSequence,  // an ANSI.SYS sequence ends with this final byte
};

struct ConsoleEvent {
  ConsoleEventKind Kind;
  std::uint8_t Byte;  // the glyph, the control or the final byte
};

// Ground, no sequence begun.
void ConsoleParserReset(ConsoleParser& p);
// Takes one byte; for a ConsoleSequence the parameters are in p until the
// next byte.
ConsoleEvent ConsoleParse(ConsoleParser& p, std::uint8_t byte);
// Parameter i of the sequence just ended, or `fallback` when missing or 0.
unsigned ConsoleParamOr(const ConsoleParser& p, std::size_t i, unsigned fallback);
