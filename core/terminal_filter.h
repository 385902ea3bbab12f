// The caller's terminal on the line: how the door's code page 437 text and
// the terminal's keys pass between them. A pure core: bytes and the time in
// milliseconds in, bytes out; the line is platform/host/line_terminal.cpp's.
//
// How it works
// - A PC caller (TerminalPc: an ANSI-BBS terminal, SyncTERM, a DOS
//   terminal program) takes the door's bytes as they are, and its keys
//   reach the door as they are. Nothing here is used for it.
// - A UTF-8 caller (TerminalUtf8: xterm, the Linux console, PuTTY, tmux,
//   most of today's terminals) is sent each byte 80h-FFh as its Unicode
//   character in UTF-8 (TerminalTextByte); 00h-7Fh go as they are, so C0
//   controls stay controls and escape sequences pass unchanged. ESC [ 2 J,
//   which homes the cursor on the PC's ANSI.SYS and not on such a terminal,
//   is followed by ESC [ H.
// - From a UTF-8 caller (TerminalKeysBytes) each character typed becomes
//   one code page 437 byte (core/utf8.h's Utf8ToCp437: a character the code
//   page lacks gives none, malformed input gives nothing); DEL (7Fh), what
//   these terminals send for Backspace, is the PC's Backspace (08h).
// - A terminal's cursor, editing and function keys are escape sequences:
//   CSI (ESC [ parameters, intermediates, a final byte 40h-7Eh), SS3 (ESC O
//   and a final byte, parameters allowed) and the Linux console's F1-F5
//   (ESC [ [ A..E). That covers xterm, VT220, the Linux console, PuTTY and
//   SyncTERM/CTerm, modifiers included (ESC [ 1 ; 5 C). A sequence is held
//   until its final byte and then passed on whole, in one burst, its bytes
//   never run through the UTF-8 decoder. An ESC with nothing after it is
//   held for the key gap (kTerminalKeyGapMs since the last byte) and then
//   passed on alone; an ESC followed by a byte that starts no sequence goes
//   at once, and so does a sequence cut short (its bytes as they came).
//   So the door reading the line can tell them apart without a timer of
//   its own: an ESC with '[' or 'O' already behind it is a key sequence,
//   whose end the same grammar (EscapeSequenceTake) finds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cp437.h"
#include "core/utf8.h"

// How the caller's terminal takes text and sends keys.
enum TerminalKind : std::uint8_t {
  TerminalPc,    // code page 437, bytes as they are
  TerminalUtf8,  // UTF-8 both ways, through the filters below
};

// What the line knows of the caller's terminal.
struct CallerTerminal {
  TerminalKind Kind;
  std::uint16_t Columns;  // the window's size, as the terminal told it (telnet NAWS); 0: not told
  std::uint16_t Rows;
};

// The longest wait between two bytes of one key's sequence. A caller's
// line may be slow, or run through a bridge that splits what a key sends.
inline constexpr std::uint32_t kTerminalKeyGapMs = 250;
// The longest key sequence held, ESC included; a longer one is no key.
inline constexpr std::size_t kEscapeSequenceMost = 16;

// The grammar of a key sequence, after its ESC.
enum EscapeSequencePhase : std::uint8_t {
  EscapeAfterEsc,
  EscapeCsi,            // ESC [: parameters so far
  EscapeIntermediate,   // ESC [ ... and an intermediate byte 20h-2Fh
  EscapeLinuxFunction,  // ESC [ [: one letter to come
  EscapeSs3,            // ESC O
};

enum EscapeStep : std::uint8_t {
  EscapeMore,     // the byte belongs to it; more is to come
  EscapeEnd,      // the byte ends it
  EscapeNotPart,  // the byte is not part of it (nothing changes)
};

struct EscapeSequence {
  EscapeSequencePhase Phase;
  std::uint8_t Length;  // bytes taken, ESC included
};

// An ESC has come.
void EscapeSequenceBegin(EscapeSequence& s);
// The next byte after the ESC.
EscapeStep EscapeSequenceTake(EscapeSequence& s, std::uint8_t byte);

// A UTF-8 terminal's keys to code page 437.
struct TerminalKeysIn {
  Utf8ToCp437 Text;
  EscapeSequence Sequence;
  std::uint8_t Held[kEscapeSequenceMost];  // an ESC and what came of its sequence
  std::uint8_t HeldCount;
  std::uint32_t LastMs;                 // when the last held byte came
};

// The most bytes one call below writes beyond what it was given: a held
// sequence let go.
inline constexpr std::size_t kTerminalKeysExtra = kEscapeSequenceMost;

void TerminalKeysInit(TerminalKeysIn& f, const Cp437Table& table);
// Takes n bytes that came at nowMs; writes to out (room for n +
// kTerminalKeysExtra) the bytes that go to the door, and returns how many.
std::size_t TerminalKeysBytes(TerminalKeysIn& f, const std::uint8_t* in, std::size_t n, std::uint32_t nowMs,
                              std::uint8_t* out);
// The key gap has passed since the last held byte: the held bytes go as
// they are, into out (room for kTerminalKeysExtra). Returns how many.
std::size_t TerminalKeysTick(TerminalKeysIn& f, std::uint32_t nowMs, std::uint8_t* out);
// Milliseconds from nowMs until held bytes go (0: now); -1 when none are
// held.
int TerminalKeysDueMs(const TerminalKeysIn& f, std::uint32_t nowMs);

// The door's code page 437 to a UTF-8 terminal.
struct TerminalTextOut {
  const Cp437Table* Table;  // the owner's, for as long as the filter runs
  std::uint8_t Phase;     // plain text, after ESC, or in a CSI sequence
  std::uint8_t CsiBytes;  // parameter and intermediate bytes of the CSI so far (at most 2 counted)
  bool OnlyTwo;           // they are exactly "2"
};

// The most bytes one door byte becomes: a final J of ESC [ 2 J and ESC [ H.
inline constexpr std::size_t kTerminalTextMost = 4;

void TerminalTextInit(TerminalTextOut& f, const Cp437Table& table);
// What door byte b is sent as, into out (room for kTerminalTextMost); its
// length.
std::size_t TerminalTextByte(TerminalTextOut& f, std::uint8_t b, std::uint8_t* out);
// The same for n door bytes, into out (room for n * kTerminalTextMost); the
// length of it all.
std::size_t TerminalTextBytes(TerminalTextOut& f, const std::uint8_t* in, std::size_t n, std::uint8_t* out);
