#include "core/key_decoder.h"

#include <climits>
#include <cstring>

namespace {

constexpr std::uint8_t kEsc = 0x1B;

// ------------------------------------------------------------ plain keys

// Scan codes of the US PC keyboard for the characters 00h-7Fh. A control
// character is its Ctrl-letter, except those with a key of their own:
// BS Backspace, HT Tab, LF Ctrl-Enter, CR Enter, ESC Esc, DEL
// Ctrl-Backspace.
struct PlainScanTable {
  std::uint8_t Scan[128];
};

constexpr PlainScanTable MakePlainScanTable() {
  PlainScanTable t{};
  constexpr std::uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i) {
    t.Scan[0x01 + i] = letters[i];
    t.Scan['A' + i] = letters[i];
    t.Scan['a' + i] = letters[i];
  }
  // Digit row: 1-9 are 02h-0Ah, 0 is 0Bh; the shifted symbols share them.
  constexpr char digits[] = "1234567890";
  constexpr char shifted[] = "!@#$%^&*()";
  for (int i = 0; i < 10; ++i) {
    t.Scan[static_cast<unsigned char>(digits[i])] = static_cast<std::uint8_t>(0x02 + i);
    t.Scan[static_cast<unsigned char>(shifted[i])] = static_cast<std::uint8_t>(0x02 + i);
  }
  constexpr struct {
    char plain, shift;
    std::uint8_t scan;
  } keys[] = {{'-', '_', 0x0C}, {'=', '+', 0x0D}, {'[', '{', 0x1A}, {']', '}', 0x1B},
              {';', ':', 0x27}, {'\'', '"', 0x28}, {'`', '~', 0x29}, {'\\', '|', 0x2B},
              {',', '<', 0x33}, {'.', '>', 0x34}, {'/', '?', 0x35}, {' ', ' ', 0x39}};
  for (const auto& k : keys) {
    t.Scan[static_cast<unsigned char>(k.plain)] = k.scan;
    t.Scan[static_cast<unsigned char>(k.shift)] = k.scan;
  }
  t.Scan[0x00] = 0x03;  // Ctrl-2
  t.Scan[0x08] = 0x0E;  // Backspace
  t.Scan[0x09] = 0x0F;  // Tab
  t.Scan[0x0A] = 0x1C;  // Ctrl-Enter
  t.Scan[0x0D] = 0x1C;  // Enter
  t.Scan[0x1B] = 0x01;  // Esc
  t.Scan[0x1C] = 0x2B;  // Ctrl-backslash
  t.Scan[0x1D] = 0x1B;  // Ctrl-]
  t.Scan[0x1E] = 0x07;  // Ctrl-6
  t.Scan[0x1F] = 0x0C;  // Ctrl-minus
  t.Scan[0x7F] = 0x0E;  // Ctrl-Backspace
  return t;
}

constexpr PlainScanTable kPlainScan = MakePlainScanTable();

std::uint16_t PlainKey(std::uint8_t byte) {
  std::uint8_t scan = byte < 0x80 ? kPlainScan.Scan[byte] : 0;
  return static_cast<std::uint16_t>(scan << 8 | byte);
}

constexpr std::uint16_t kBackspace = 0x0E08;

// ---------------------------------------------------------- extended keys

constexpr std::uint16_t Extended(std::uint8_t scan) { return static_cast<std::uint16_t>(scan << 8); }

}  // namespace

KeyModifier KeyXtermModifier(int parameter) {
  // xterm's modifier parameter is 1 + (Shift 1, Alt 2, Ctrl 4). The BIOS
  // gives one set for a combination: Alt before Ctrl before Shift.
  int bits = parameter - 1;
  if (bits & 2) return KeyModAlt;
  if (bits & 4) return KeyModCtrl;
  if (bits & 1) return KeyModShift;
  return KeyModNone;
}

std::uint16_t KeyFunctionWord(int n, KeyModifier m) {
  static constexpr std::uint8_t kBase[4] = {0x3B, 0x54, 0x5E, 0x68};    // F1 of each set
  static constexpr std::uint8_t kEleven[4] = {0x85, 0x87, 0x89, 0x8B};  // F11; F12 follows
  if (n <= 10) return Extended(static_cast<std::uint8_t>(kBase[m] + n - 1));
  return Extended(static_cast<std::uint8_t>(kEleven[m] + n - 11));
}

std::uint16_t KeyEditWord(KeyEdit k, KeyModifier m) {
  // Shift leaves the grey keys as they are, as interrupt 16h reports them.
  static constexpr std::uint8_t kPlain[10] = {0x47, 0x48, 0x49, 0x4B, 0x4D,
                                              0x4F, 0x50, 0x51, 0x52, 0x53};
  static constexpr std::uint8_t kCtrl[10] = {0x77, 0x8D, 0x84, 0x73, 0x74,
                                             0x75, 0x91, 0x76, 0x92, 0x93};
  static constexpr std::uint8_t kAlt[10] = {0x97, 0x98, 0x99, 0x9B, 0x9D,
                                            0x9F, 0xA0, 0xA1, 0xA2, 0xA3};
  if (m == KeyModCtrl) return Extended(kCtrl[k]);
  if (m == KeyModAlt) return Extended(kAlt[k]);
  return Extended(kPlain[k]);
}

namespace {

// ------------------------------------------------------------------ table

// Appends raw bytes; the public form takes a C string.
bool AddBytes(KeyDecoder& d, const std::uint8_t* bytes, std::size_t length, std::uint16_t key) {
  if (length < 2 || length > kKeySequenceMax || bytes[0] != kEsc) return false;
  for (std::uint16_t i = 0; i < d.TableCount; ++i) {
    const KeySequence& e = d.Table[i];
    if (e.Length == length && std::memcmp(e.Bytes, bytes, length) == 0) return false;
  }
  if (d.TableCount >= kKeyTableMax) return false;
  KeySequence& e = d.Table[d.TableCount++];
  std::memcpy(e.Bytes, bytes, length);
  e.Length = static_cast<std::uint8_t>(length);
  e.Key = key;
  return true;
}

// Adds ESC followed by text.
void AddEscape(KeyDecoder& d, const char* text, std::uint16_t key) {
  std::uint8_t bytes[kKeySequenceMax];
  std::size_t length = std::strlen(text);
  if (length + 1 > kKeySequenceMax) return;
  bytes[0] = kEsc;
  std::memcpy(bytes + 1, text, length);
  AddBytes(d, bytes, length + 1, key);
}

// Adds ESC [ / ESC O, parameters and a final byte, e.g. ("[", "20;5", '~').
void AddFormed(KeyDecoder& d, const char* introducer, const char* parameters, char final,
               std::uint16_t key) {
  char text[kKeySequenceMax];
  std::size_t a = std::strlen(introducer);
  std::size_t b = std::strlen(parameters);
  if (a + b + 2 > sizeof text) return;
  std::memcpy(text, introducer, a);
  std::memcpy(text + a, parameters, b);
  text[a + b] = final;
  text[a + b + 1] = '\0';
  AddEscape(d, text, key);
}

// The VT220 numbers of the function keys that send CSI n ~: F5-F12.
constexpr struct {
  const char* number;
  int key;
} kTildeFunctionKeys[] = {{"15", 5}, {"17", 6},  {"18", 7},  {"19", 8},
                          {"20", 9}, {"21", 10}, {"23", 11}, {"24", 12}};

void AddBuiltIns(KeyDecoder& d) {
  // F1-F4: SS3 P-S (xterm, VT100 PF1-PF4), CSI 11~-14~ (rxvt, older xterm),
  // and F1-F5 as the Linux console's CSI [ A-E.
  const char pq[] = "PQRS";
  for (int i = 0; i < 4; ++i) {
    AddFormed(d, "O", "", pq[i], KeyFunctionWord(i + 1, KeyModNone));
    char number[3] = {'1', static_cast<char>('1' + i), '\0'};
    AddFormed(d, "[", number, '~', KeyFunctionWord(i + 1, KeyModNone));
  }
  for (int i = 0; i < 5; ++i) AddFormed(d, "[[", "", static_cast<char>('A' + i), KeyFunctionWord(i + 1, KeyModNone));
  for (const auto& f : kTildeFunctionKeys) AddFormed(d, "[", f.number, '~', KeyFunctionWord(f.key, KeyModNone));

  // VT220 F13-F20, which the Linux console and rxvt send for Shift-F3 to
  // Shift-F10 (their Shift-F1 and Shift-F2 are F11 and F12, kept as such).
  constexpr const char* kVt220Upper[8] = {"25", "26", "28", "29", "31", "32", "33", "34"};
  for (int i = 0; i < 8; ++i) AddFormed(d, "[", kVt220Upper[i], '~', KeyFunctionWord(i + 3, KeyModShift));

  // Cursor and editing keys: CSI and SS3 A B C D H F (normal and application
  // cursor mode), the VT220/Linux CSI n ~ forms and rxvt's Home 7~ and End 8~.
  constexpr struct {
    char final;
    KeyEdit key;
  } kLetterKeys[] = {{'A', KeyUp}, {'B', KeyDown}, {'C', KeyRight}, {'D', KeyLeft}, {'H', KeyHome}, {'F', KeyEnd}};
  for (const auto& k : kLetterKeys) {
    AddFormed(d, "[", "", k.final, KeyEditWord(k.key, KeyModNone));
    AddFormed(d, "O", "", k.final, KeyEditWord(k.key, KeyModNone));
  }
  constexpr struct {
    const char* number;
    KeyEdit key;
  } kTildeEditKeys[] = {{"1", KeyHome}, {"2", KeyIns},  {"3", KeyDel}, {"4", KeyEnd},
                        {"5", KeyPgUp}, {"6", KeyPgDn}, {"7", KeyHome}, {"8", KeyEnd}};
  for (const auto& k : kTildeEditKeys) AddFormed(d, "[", k.number, '~', KeyEditWord(k.key, KeyModNone));

  // xterm modifier forms, parameter 2-8: CSI 1;m P-S and SS3 m P-S for
  // F1-F4, CSI n;m ~ for F5-F12 and Ins Del PgUp PgDn, CSI 1;m A-D H F.
  for (int m = 2; m <= 8; ++m) {
    KeyModifier mod = KeyXtermModifier(m);
    char digit[2] = {static_cast<char>('0' + m), '\0'};
    char onePrefixed[4] = {'1', ';', digit[0], '\0'};
    for (int i = 0; i < 4; ++i) {
      AddFormed(d, "[", onePrefixed, pq[i], KeyFunctionWord(i + 1, mod));
      AddFormed(d, "O", digit, pq[i], KeyFunctionWord(i + 1, mod));
    }
    for (const auto& f : kTildeFunctionKeys) {
      char parameters[6];
      std::size_t n = std::strlen(f.number);
      std::memcpy(parameters, f.number, n);
      parameters[n] = ';';
      parameters[n + 1] = digit[0];
      parameters[n + 2] = '\0';
      AddFormed(d, "[", parameters, '~', KeyFunctionWord(f.key, mod));
    }
    for (const auto& k : kLetterKeys) AddFormed(d, "[", onePrefixed, k.final, KeyEditWord(k.key, mod));
    for (int i = 1; i < 6; ++i) {  // 2~ 3~ 4~ 5~ 6~: Ins Del End PgUp PgDn
      const auto& k = kTildeEditKeys[i];
      char parameters[4] = {k.number[0], ';', digit[0], '\0'};
      AddFormed(d, "[", parameters, '~', KeyEditWord(k.key, mod));
    }
  }

  AddFormed(d, "[", "", 'Z', KeyShiftTab);  // CBT, Shift-Tab

  // Keypad in application mode (DECKPAM), SS3 p-y and friends: the
  // characters with the keypad's scan codes, as with NumLock on.
  constexpr struct {
    char final;
    std::uint16_t key;
  } kKeypad[] = {{'p', 0x5230}, {'q', 0x4F31}, {'r', 0x5032}, {'s', 0x5133}, {'t', 0x4B34},
                 {'u', 0x4C35}, {'v', 0x4D36}, {'w', 0x4737}, {'x', 0x4838}, {'y', 0x4939},
                 {'n', 0x532E}, {'M', 0x1C0D}, {'k', 0x4E2B}, {'m', 0x4A2D}, {'j', 0x372A},
                 {'o', 0x352F}};
  for (const auto& k : kKeypad) AddFormed(d, "O", "", k.final, k.key);
}

// ------------------------------------------------------ a caller's table

// What the terminals BBS callers have send, as each documents it (plain
// keys; CSI is ESC [, SS3 is ESC O):
//
//   xterm     cursor CSI A-D, or SS3 A-D in application cursor mode; Home
//             and End CSI H F (SS3 H F); Insert, Delete, PgUp, PgDn CSI 2~
//             3~ 5~ 6~; F1-F4 SS3 P-S, F5-F12 CSI 15~ 17~-21~ 23~ 24~.
//   VT220     cursor as xterm; Find, Insert Here, Remove, Select, Prev and
//             Next Screen CSI 1~-6~; PF1-PF4 SS3 P-S; F6-F20 CSI 17~-34~.
//   Linux     cursor as xterm; Home, Insert, Delete, End, PgUp, PgDn CSI
//             1~-6~; F1-F5 CSI [A-E, F6-F12 as xterm; keypad 5 CSI G.
//   PuTTY     cursor, editing keys and F6-F12 as the Linux console; F1-F5
//             by its function-key mode: CSI 11~-15~ (ESC[n~, VT400), CSI
//             [A-E (Linux), SS3 P-S and CSI 15~ (Xterm R6, Xterm 216+),
//             SS3 P-T (VT100+, which sends SS3 U-[ for F6-F12 too); SCO
//             mode F1-F12 CSI M-X, Home, End, PgUp, PgDn, Insert CSI H F I
//             G L; rxvt Home and End CSI H, SS3 w; keypad + in application
//             mode SS3 l.
//   SyncTERM  cursor CSI A-D; Home CSI H, End CSI K, PgUp CSI V, PgDn CSI
//             U, Insert CSI @, Delete DEL, Shift-Tab CSI Z; F1-F12 CSI
//             11~-15~ 17~-21~ 23~ 24~ (its older versions F1-F5 SS3 P-S, t).
//
// With Shift, Alt or Ctrl (m 2-8, xterm's parameter): xterm and PuTTY's
// Xterm 216+ mode send CSI 1;m A-D H F P-S and CSI n;m ~, SyncTERM its
// F1-F4 as CSI 11;m~-14;m~; the VT220's F13-F20 and the Linux console's
// Shift-F3-F10 are CSI 25~-34~. The keypad in application mode, which a
// door never asks for, sends SS3 p-y, M, j-o, and PuTTY's + SS3 l.
//
// Built in already: xterm's, the VT220's, the Linux console's and PuTTY's
// default keys. Here: the rest, and the sequences whose key differs between
// two terminals, each given to the terminal a caller more likely has (see
// KeyDecoderInitCaller in the header).
struct CallerKey {
  const char* text;  // after the ESC
  std::uint16_t key;
};

constexpr std::uint16_t kKeypadPlus = 0x4E2B;
constexpr std::size_t kCallerKeysMax = 64;

void AddCallerKeys(KeySequence* table, std::size_t& count) {
  auto add = [&](const char* text, std::uint16_t key) {
    std::size_t n = std::strlen(text);
    if (count >= kCallerKeysMax || n + 1 > kKeySequenceMax) return;
    KeySequence& e = table[count++];
    e.Bytes[0] = kEsc;
    std::memcpy(e.Bytes + 1, text, n);
    e.Length = static_cast<std::uint8_t>(n + 1);
    e.Key = key;
  };
  const CallerKey keys[] = {
      // SyncTERM/CTerm's own.
      {"[K", KeyEditWord(KeyEnd, KeyModNone)},
      {"[V", KeyEditWord(KeyPgUp, KeyModNone)},
      {"[U", KeyEditWord(KeyPgDn, KeyModNone)},
      {"[@", KeyEditWord(KeyIns, KeyModNone)},
      {"Ot", KeyFunctionWord(5, KeyModNone)},  // not keypad 4
      // PuTTY's VT100+ function keys.
      {"OT", KeyFunctionWord(5, KeyModNone)},
      {"OU", KeyFunctionWord(6, KeyModNone)},
      {"OV", KeyFunctionWord(7, KeyModNone)},
      {"OW", KeyFunctionWord(8, KeyModNone)},
      {"OX", KeyFunctionWord(9, KeyModNone)},
      {"OY", KeyFunctionWord(10, KeyModNone)},
      {"OZ", KeyFunctionWord(11, KeyModNone)},
      {"O[", KeyFunctionWord(12, KeyModNone)},
      // PuTTY's SCO keys; its F9 and F10 (CSI U, CSI V) are SyncTERM's PgDn
      // and PgUp, its PgDn (CSI G) the Linux console's keypad 5.
      {"[M", KeyFunctionWord(1, KeyModNone)},
      {"[N", KeyFunctionWord(2, KeyModNone)},
      {"[O", KeyFunctionWord(3, KeyModNone)},
      {"[P", KeyFunctionWord(4, KeyModNone)},
      {"[Q", KeyFunctionWord(5, KeyModNone)},
      {"[R", KeyFunctionWord(6, KeyModNone)},
      {"[S", KeyFunctionWord(7, KeyModNone)},
      {"[T", KeyFunctionWord(8, KeyModNone)},
      {"[W", KeyFunctionWord(11, KeyModNone)},
      {"[X", KeyFunctionWord(12, KeyModNone)},
      {"[I", KeyEditWord(KeyPgUp, KeyModNone)},
      {"[L", KeyEditWord(KeyIns, KeyModNone)},
      // PuTTY's rxvt End (not keypad 7) and its keypad +.
      {"Ow", KeyEditWord(KeyEnd, KeyModNone)},
      {"Ol", kKeypadPlus},
  };
  for (const CallerKey& k : keys) add(k.text, k.key);
  // SyncTERM's F1-F4 with Shift, Alt or Ctrl, in the form of its F5-F12.
  for (int m = 2; m <= 8; ++m) {
    for (int f = 1; f <= 4; ++f) {
      char text[8] = {'[', '1', static_cast<char>('0' + f), ';', static_cast<char>('0' + m), '~', '\0'};
      add(text, KeyFunctionWord(f, KeyXtermModifier(m)));
    }
  }
}

// --------------------------------------------------------------- decoding

void Emit(KeyDecoder& d, std::uint16_t key) {
  if (d.QueueCount >= kKeyQueueMax) return;
  d.Queue[(d.QueueHead + d.QueueCount) % kKeyQueueMax] = key;
  ++d.QueueCount;
}

// A byte typed as a key of its own: the PC's Backspace for the terminal's
// erase bytes, UTF-8 text as code page 437, anything else as it is.
void TypeByte(KeyDecoder& d, std::uint8_t b) {
  if (d.Utf8) {
    std::uint8_t c;
    if (!Utf8ToCp437Byte(d.Utf8Text, b, c)) return;
    if (c >= 0x80) {
      Emit(d, PlainKey(c));
      return;
    }
  }
  for (std::uint8_t i = 0; i < d.EraseCount; ++i) {
    if (d.EraseBytes[i] == b) {
      Emit(d, kBackspace);
      return;
    }
  }
  Emit(d, PlainKey(b));
}

void DropPending(KeyDecoder& d, std::size_t n) {
  std::memmove(d.Pending, d.Pending + n, d.PendingCount - n);
  d.PendingCount = static_cast<std::uint8_t>(d.PendingCount - n);
}

struct Match {
  int exact;    // table index of the sequence equal to the bytes, or -1
  bool longer;  // some longer sequence starts with the bytes
};

Match Lookup(const KeyDecoder& d, const std::uint8_t* bytes, std::size_t length) {
  Match m{-1, false};
  for (std::uint16_t i = 0; i < d.TableCount; ++i) {
    const KeySequence& e = d.Table[i];
    if (e.Length < length || std::memcmp(e.Bytes, bytes, length) != 0) continue;
    if (e.Length == length) {
      m.exact = i;
    } else {
      m.longer = true;
    }
  }
  return m;
}

enum Form : std::uint8_t { FormNone, FormInProgress, FormComplete };

// Whether bytes are a control sequence by ECMA-48 5.4: ESC [ or ESC O, then
// parameter bytes 30h-3Fh, intermediate bytes 20h-2Fh, a final byte
// 40h-7Eh. The Linux console's ESC [ [ takes one final byte more. On
// FormInProgress, state tells what may follow.
Form ControlSequenceForm(const std::uint8_t* bytes, std::size_t length, KeySwallowState& state) {
  if (length < 2 || bytes[0] != kEsc || (bytes[1] != '[' && bytes[1] != 'O')) return FormNone;
  state = KeySwallowParameters;
  std::size_t i = 2;
  if (bytes[1] == '[' && length > 2 && bytes[2] == '[') {
    state = KeySwallowFinalOnly;
    i = 3;
  }
  for (; i < length; ++i) {
    std::uint8_t b = bytes[i];
    if (b >= 0x40 && b <= 0x7E) return i + 1 == length ? FormComplete : FormNone;
    if (state == KeySwallowFinalOnly) return FormNone;
    if (b >= 0x30 && b <= 0x3F && state == KeySwallowParameters) continue;
    if (b >= 0x20 && b <= 0x2F) {
      state = KeySwallowIntermediates;
      continue;
    }
    return FormNone;
  }
  return FormInProgress;
}

// Decodes what is pending. With expired, nothing may wait any more: pending
// bytes that could still grow into a sequence are typed as they stand.
void Decode(KeyDecoder& d, std::uint32_t nowMs, bool expired) {
  while (d.PendingCount > 0) {
    Match m = Lookup(d, d.Pending, d.PendingCount);
    if (m.longer && !expired) {  // partial
      d.PendingSinceMs = nowMs;
      return;
    }
    if (m.exact >= 0) {  // complete
      Emit(d, d.Table[m.exact].Key);
      d.PendingCount = 0;
      return;
    }
    // The bytes went past a shorter sequence that is itself a key: take it
    // and decode the rest again.
    bool tookShorter = false;
    for (std::size_t n = d.PendingCount - 1; n >= 2 && !tookShorter; --n) {
      Match shorter = Lookup(d, d.Pending, n);
      if (shorter.exact >= 0) {
        Emit(d, d.Table[shorter.exact].Key);
        DropPending(d, n);
        tookShorter = true;
      }
    }
    if (tookShorter) continue;
    if (!expired) {
      KeySwallowState state = KeySwallowNone;
      Form form = ControlSequenceForm(d.Pending, d.PendingCount, state);
      if (form == FormComplete) {
        d.PendingCount = 0;
        return;
      }
      if (form == FormInProgress) {
        // Already as long as a sequence may be: given up at once.
        d.Swallow = d.PendingCount < kKeySequenceMax ? state : KeySwallowNone;
        d.SwallowedCount = d.PendingCount;
        d.PendingCount = 0;
        d.PendingSinceMs = nowMs;
        return;
      }
    }
    // Not mine.
    TypeByte(d, d.Pending[0]);
    DropPending(d, 1);
  }
}

// A byte taken into a swallowed sequence that has not ended: at its
// length bound the sequence is given up, and what follows is decoded anew.
void SwallowMore(KeyDecoder& d, std::uint32_t nowMs) {
  d.PendingSinceMs = nowMs;
  if (++d.SwallowedCount >= kKeySequenceMax) d.Swallow = KeySwallowNone;
}

// Swallows one more byte of an unknown sequence; false when the byte does
// not belong to it (the swallow ends and the byte is to be decoded).
bool SwallowByte(KeyDecoder& d, std::uint8_t b, std::uint32_t nowMs) {
  if (b >= 0x40 && b <= 0x7E) {
    d.Swallow = KeySwallowNone;
    return true;
  }
  if (d.Swallow == KeySwallowParameters && b >= 0x30 && b <= 0x3F) {
    SwallowMore(d, nowMs);
    return true;
  }
  if (d.Swallow != KeySwallowFinalOnly && b >= 0x20 && b <= 0x2F) {
    d.Swallow = KeySwallowIntermediates;
    SwallowMore(d, nowMs);
    return true;
  }
  d.Swallow = KeySwallowNone;
  return false;
}

bool Waiting(const KeyDecoder& d) { return d.PendingCount > 0 || d.Swallow != KeySwallowNone; }

// The whole time a sequence may take, from its first byte.
std::uint32_t SpanMs(const KeyDecoder& d) {
  return d.DelayMs > UINT32_MAX / kKeySpanDelays ? UINT32_MAX : kKeySpanDelays * d.DelayMs;
}

// Milliseconds the sequence waiting may still wait at nowMs, by its last
// byte and by its first; negative once past.
std::int64_t WaitLeft(const KeyDecoder& d, std::uint32_t nowMs) {
  std::int64_t gap = static_cast<std::int64_t>(d.DelayMs) - (nowMs - d.PendingSinceMs);
  std::int64_t span = static_cast<std::int64_t>(SpanMs(d)) - (nowMs - d.SequenceSinceMs);
  return gap < span ? gap : span;
}

void Expire(KeyDecoder& d, std::uint32_t nowMs) {
  d.Swallow = KeySwallowNone;
  Decode(d, nowMs, true);
}

}  // namespace

void KeyDecoderInit(KeyDecoder& d, const KeySequence* terminalKeys, std::size_t count,
                    const KeyDecoderKeyboard* keyboard) {
  std::memset(&d, 0, sizeof d);
  d.DelayMs = kKeyEscapeDelayMs;
  if (keyboard != nullptr) {
    for (std::uint8_t i = 0; i < keyboard->EraseCount && i < 2; ++i) {
      std::uint8_t b = keyboard->EraseBytes[i];
      if (b != 0 && b != kEsc) d.EraseBytes[d.EraseCount++] = b;
    }
    d.Utf8 = keyboard->Utf8;
    if (d.Utf8) Utf8ToCp437Init(d.Utf8Text, keyboard->Cp437);
  }
  for (std::size_t i = 0; i < count; ++i) {
    AddBytes(d, terminalKeys[i].Bytes, terminalKeys[i].Length, terminalKeys[i].Key);
  }
  AddBuiltIns(d);
}

void KeyDecoderInitCaller(KeyDecoder& d) {
  KeySequence keys[kCallerKeysMax];
  std::size_t count = 0;
  AddCallerKeys(keys, count);
  KeyDecoderInit(d, keys, count);
}

bool KeyDecoderAddSequence(KeyDecoder& d, const char* sequence, std::uint16_t key) {
  std::size_t length = std::strlen(sequence);
  if (length > kKeySequenceMax) return false;
  return AddBytes(d, reinterpret_cast<const std::uint8_t*>(sequence), length, key);
}

void KeyDecoderSetDelay(KeyDecoder& d, std::uint32_t milliseconds) { d.DelayMs = milliseconds; }

void KeyDecoderPush(KeyDecoder& d, std::uint8_t byte, std::uint32_t nowMs) {
  // A byte in the same millisecond as the deadline still counts as following.
  if (Waiting(d) && WaitLeft(d, nowMs) < 0) Expire(d, nowMs);
  if (d.Swallow != KeySwallowNone && SwallowByte(d, byte, nowMs)) return;
  if (d.PendingCount == 0 && byte != kEsc) {
    TypeByte(d, byte);
    return;
  }
  Utf8ToCp437Reset(d.Utf8Text);  // an ESC or a sequence's byte cuts a UTF-8 character short
  // Pending is a proper prefix of a table sequence, so there is room; the
  // check keeps it so whatever the table holds.
  if (d.PendingCount >= kKeySequenceMax) Expire(d, nowMs);
  if (d.PendingCount == 0) d.SequenceSinceMs = nowMs;
  d.Pending[d.PendingCount++] = byte;
  Decode(d, nowMs, false);
}

void KeyDecoderTick(KeyDecoder& d, std::uint32_t nowMs) {
  if (Waiting(d) && WaitLeft(d, nowMs) <= 0) Expire(d, nowMs);
}

int KeyDecoderTimeout(const KeyDecoder& d, std::uint32_t nowMs) {
  if (!Waiting(d)) return -1;
  std::int64_t left = WaitLeft(d, nowMs);
  if (left <= 0) return 0;
  return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

bool KeyDecoderPop(KeyDecoder& d, std::uint16_t& key) {
  if (d.QueueCount == 0) return false;
  key = d.Queue[d.QueueHead];
  d.QueueHead = static_cast<std::uint8_t>((d.QueueHead + 1) % kKeyQueueMax);
  --d.QueueCount;
  return true;
}
