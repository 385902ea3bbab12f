// Key decoder: bytes from the local terminal in, BIOS key words out.
//
// How it works
// - A key word is (scan code << 8) | character, as the PC keyboard interrupt
//   stores it in the BIOS buffer. The decoder is a pure core: the caller
//   pushes each byte with the time it arrived and pops key words; it reads
//   no file descriptor and no clock.
// - A byte that starts no sequence is a key as it is: the character is the
//   byte, the scan code the one a US PC keyboard gives for that character
//   (Enter 1C0Dh, Esc 011Bh, Backspace 0E08h, Tab 0F09h, DEL 0E7Fh as
//   Ctrl-Backspace, NUL 0300h as Ctrl-2, 'a' 1E61h). Bytes 80h-FFh have scan
//   code 0, as characters entered with Alt and the keypad do.
// - What the local terminal's keyboard speaks is given at init
//   (KeyDecoderKeyboard): the bytes its Backspace key sends (its terminfo
//   kbs when that is one byte, the tty's VERASE), which are the PC's
//   Backspace 0E08h, so a terminal that sends DEL erases; and whether typed
//   text comes as UTF-8. Then a UTF-8 character is the code page 437 byte
//   of the same character (e acute, C3 A9, is 82h, scan code 0), and one
//   the code page lacks, a malformed or an overlong sequence gives no key
//   (the shared codec, core/utf8.h).
//   A character cut short by any other byte is dropped and that byte
//   decoded as usual. Without that, UTF-8 stays as its bytes.
// - Function, cursor and editing keys come from a table of {sequence, key}
//   pairs: the terminal's own key strings, which the caller gives at init
//   (the host reads them from terminfo), then the xterm, VT220/rxvt and
//   Linux-console sequences built in. Where both define a sequence, the
//   terminal's own wins. Extended keys have
//   character 0 and their PC scan code: F1-F10 3Bh-44h, F11 85h, F12 86h,
//   the Shift, Ctrl and Alt sets 54h-5Dh/87h-88h, 5Eh-67h/89h-8Ah and
//   68h-71h/8Bh-8Ch; Home 47h, Up 48h, PgUp 49h, Left 4Bh, Right 4Dh,
//   End 4Fh, Down 50h, PgDn 51h, Ins 52h, Del 53h, with their Ctrl and Alt
//   codes. Several modifiers at once give one set, in the BIOS order Alt,
//   then Ctrl, then Shift.
// - Each byte pushed gives one of three outcomes for the bytes pending:
//   complete (they are a table sequence: its key is queued), partial (they
//   are a proper prefix of a sequence: wait for more), or not mine (no
//   sequence starts like this: the first byte is queued as a plain key and
//   the rest decoded again). So ESC followed by a letter is Esc, then the
//   letter. A partial sequence waits at most the escape delay (50 ms unless
//   set) after its last byte, and at most kKeySpanDelays delays after its
//   first, however its bytes keep coming; when either passes, the pending
//   bytes are typed as plain keys: a lone ESC is Esc.
// - A control sequence that the table does not know (CSI, ESC [, or SS3,
//   ESC O, with ECMA-48 parameter and intermediate bytes and a final byte,
//   and the Linux console's ESC [ [ x) is swallowed whole, so a key or a
//   terminal report the door cannot use types no garbage such as "[1;9X".
//   Swallowing stores nothing: it ends at the final byte, at any byte that
//   cannot belong to the sequence (which is then decoded as usual), when
//   the delays pass as for a partial sequence, or once it has
//   kKeySequenceMax bytes, its ESC among them: longer than any key sends.
//   What comes after is decoded as usual.
// - So no stream of bytes holds a sequence open: each ends within
//   kKeySpanDelays escape delays of its first byte and within
//   kKeySequenceMax bytes, while a key of up to eight bytes still comes
//   whole one byte at a time, each just within the delay of the one before.
// - Pending bytes are bounded by the longest table sequence, so nothing can
//   overrun. Decoded keys wait in a queue of 32; when it is full, further
//   keys are dropped, as a full PC keyboard buffer drops keystrokes.
// - Times are milliseconds from any monotonic origin, compared modulo 2^32.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cp437.h"
#include "core/utf8.h"

inline constexpr std::size_t kKeySequenceMax = 16;       // bytes in one table sequence
inline constexpr std::size_t kKeyTableMax = 512;         // table entries
inline constexpr std::size_t kKeyQueueMax = 32;          // decoded keys waiting for KeyDecoderPop
inline constexpr std::uint32_t kKeyEscapeDelayMs = 50;   // default escape delay
inline constexpr std::uint32_t kKeySpanDelays = 8;       // a whole sequence's time, in delays

struct KeySequence {
  std::uint8_t Bytes[kKeySequenceMax];  // starts with ESC
  std::uint8_t Length;                  // bytes used, 2..kKeySequenceMax
  std::uint16_t Key;                    // BIOS key word
};

// Where a swallowed control sequence stands (ECMA-48 5.4 byte classes).
enum KeySwallowState : std::uint8_t {
  KeySwallowNone,           // not swallowing
  KeySwallowParameters,     // parameter bytes 30h-3Fh may follow
  KeySwallowIntermediates,  // an intermediate byte 20h-2Fh has been seen
  KeySwallowFinalOnly,      // after the Linux console's ESC [ [: one final byte
};

// What the local terminal's keyboard speaks.
struct KeyDecoderKeyboard {
  std::uint8_t EraseBytes[2];  // the Backspace key's bytes (kbs, VERASE); ESC and NUL are never one
  std::uint8_t EraseCount;
  bool Utf8;                   // typed text comes as UTF-8
  Cp437Table Cp437;            // code page 437's characters, for UTF-8 text
};

struct KeyDecoder {
  KeySequence Table[kKeyTableMax];
  std::uint16_t TableCount;              // entries used
  std::uint8_t Pending[kKeySequenceMax]; // a proper prefix of some table sequence
  std::uint8_t PendingCount;             // bytes in Pending
  KeySwallowState Swallow;               // an unknown sequence being swallowed
  std::uint8_t SwallowedCount;           // its bytes so far, its ESC among them
  std::uint32_t PendingSinceMs;          // arrival of the last pending or swallowed byte, ms
  std::uint32_t SequenceSinceMs;         // arrival of the sequence's first byte, ms
  std::uint32_t DelayMs;                 // escape delay, ms
  std::uint16_t Queue[kKeyQueueMax];     // decoded keys, oldest at QueueHead
  std::uint8_t QueueHead;                // index of the oldest key
  std::uint8_t QueueCount;               // keys waiting
  std::uint8_t EraseBytes[2];            // typed as the PC's Backspace
  std::uint8_t EraseCount;
  bool Utf8;                             // typed text is UTF-8
  Utf8ToCp437 Utf8Text;                  // its decoder, to code page 437
};

// Empties the decoder, sets the default delay and builds the table: the
// terminal's own key sequences (count of them; none is fine), then the
// built-in sequences. A terminal sequence that is malformed is left out.
// keyboard: what the terminal's keyboard speaks; null: bytes as they are.
void KeyDecoderInit(KeyDecoder& d, const KeySequence* terminalKeys = nullptr, std::size_t count = 0,
                    const KeyDecoderKeyboard* keyboard = nullptr);

// The decoder of a remote caller's keys. No terminfo names the caller's
// terminal, so the table is the built-in sequences (xterm, VT220, rxvt, the
// Linux console) with the keys of the other terminals BBS callers have put
// first: SyncTERM/CTerm's (End ESC [ K, PgUp ESC [ V, PgDn ESC [ U, Insert
// ESC [ @, F1-F5 as ESC [ 11~-15~ or, in its older versions, ESC O P-S and
// ESC O t; its Shift, Alt and Ctrl F1-F4 as ESC [ 11;m~-14;m~) and PuTTY's
// other function-key modes (VT100+ F5-F12 ESC O T-[, SCO F1-F12 ESC [ M-X,
// SCO Home, End, PgUp and Insert ESC [ H F I L, rxvt End ESC O w, keypad +
// in application mode ESC O l). Where one sequence stands for two keys, the
// key of the terminal a caller more likely has wins: a door never turns the
// keypad's application mode on, so ESC O t is SyncTERM's F5 and ESC O w
// PuTTY's End, not keypad 4 and 7; SyncTERM (the BBS callers' own) and every
// terminal's default keys win over PuTTY's SCO mode (meant for SCO Unix),
// so ESC [ U and ESC [ V are SyncTERM's PgDn and PgUp, ESC [ Z Shift-Tab and
// ESC [ G the Linux console's keypad 5 (no key), not SCO's F9, F10,
// Shift-F2 and PgDn. The full list is the table in key_decoder.cpp.
void KeyDecoderInitCaller(KeyDecoder& d);

// The key words the table is made of, for whoever builds a terminal's list.
// Several modifiers at once give one set, in the BIOS order Alt, Ctrl, Shift.
enum KeyModifier : std::uint8_t { KeyModNone, KeyModShift, KeyModCtrl, KeyModAlt };
enum KeyEdit : std::uint8_t {
  KeyHome, KeyUp, KeyPgUp, KeyLeft, KeyRight, KeyEnd, KeyDown, KeyPgDn, KeyIns, KeyDel
};
inline constexpr std::uint16_t KeyShiftTab = 0x0F00;
// xterm's modifier parameter (1 + Shift 1, Alt 2, Ctrl 4) as one set.
KeyModifier KeyXtermModifier(int parameter);
// F1-F12 (n 1-12) with a modifier: 3Bh-44h, 85h-86h and the shifted sets.
std::uint16_t KeyFunctionWord(int n, KeyModifier m);
// An editing or cursor key with a modifier (Shift leaves it as it is).
std::uint16_t KeyEditWord(KeyEdit k, KeyModifier m);

// Adds one sequence (NUL-terminated) and its key unless the sequence is
// already in the table. False when it does not start with ESC, is shorter
// than 2 or longer than kKeySequenceMax bytes, is already present, or the
// table is full.
bool KeyDecoderAddSequence(KeyDecoder& d, const char* sequence, std::uint16_t key);

// Sets the escape delay: the longest gap between a sequence's bytes; the
// whole sequence has kKeySpanDelays times that. 0 still lets bytes pushed
// at the same millisecond join into one sequence; the next KeyDecoderTick
// types what is pending.
void KeyDecoderSetDelay(KeyDecoder& d, std::uint32_t milliseconds);

// Feeds one byte received at nowMs. A pending sequence whose time passed
// before nowMs is typed first, so a late byte never joins it.
void KeyDecoderPush(KeyDecoder& d, std::uint8_t byte, std::uint32_t nowMs);

// Expires the escape timer at nowMs: when the delay has passed since the
// last byte, or kKeySpanDelays delays since the first, pending bytes are
// typed as plain keys and a swallowed sequence is abandoned.
void KeyDecoderTick(KeyDecoder& d, std::uint32_t nowMs);

// Milliseconds until the pending sequence times out (0 when it is due), or
// -1 when nothing is pending: the timeout for poll().
int KeyDecoderTimeout(const KeyDecoder& d, std::uint32_t nowMs);

// Takes the oldest decoded key; false when none waits.
bool KeyDecoderPop(KeyDecoder& d, std::uint16_t& key);
