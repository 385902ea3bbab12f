#include "platform/devices/key_decoder.h"

#include <climits>
#include <cstring>

#include <term.h>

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

// ---------------------------------------------------------- extended keys

constexpr std::uint16_t Extended(std::uint8_t scan) { return static_cast<std::uint16_t>(scan << 8); }

enum Modifier : std::uint8_t { ModNone, ModShift, ModCtrl, ModAlt };

// xterm's modifier parameter is 1 + (Shift 1, Alt 2, Ctrl 4). The BIOS gives
// one set for a combination: Alt before Ctrl before Shift.
Modifier XtermModifier(int parameter) {
  int bits = parameter - 1;
  if (bits & 2) return ModAlt;
  if (bits & 4) return ModCtrl;
  if (bits & 1) return ModShift;
  return ModNone;
}

// F1-F12 (n 1-12) with a modifier.
std::uint16_t FunctionKey(int n, Modifier m) {
  static constexpr std::uint8_t kBase[4] = {0x3B, 0x54, 0x5E, 0x68};    // F1 of each set
  static constexpr std::uint8_t kEleven[4] = {0x85, 0x87, 0x89, 0x8B};  // F11; F12 follows
  if (n <= 10) return Extended(static_cast<std::uint8_t>(kBase[m] + n - 1));
  return Extended(static_cast<std::uint8_t>(kEleven[m] + n - 11));
}

enum EditKey : std::uint8_t { Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del };

// Shift leaves the grey keys as they are, as interrupt 16h reports them.
std::uint16_t EditKeyWord(EditKey k, Modifier m) {
  static constexpr std::uint8_t kPlain[10] = {0x47, 0x48, 0x49, 0x4B, 0x4D,
                                              0x4F, 0x50, 0x51, 0x52, 0x53};
  static constexpr std::uint8_t kCtrl[10] = {0x77, 0x8D, 0x84, 0x73, 0x74,
                                             0x75, 0x91, 0x76, 0x92, 0x93};
  static constexpr std::uint8_t kAlt[10] = {0x97, 0x98, 0x99, 0x9B, 0x9D,
                                            0x9F, 0xA0, 0xA1, 0xA2, 0xA3};
  if (m == ModCtrl) return Extended(kCtrl[k]);
  if (m == ModAlt) return Extended(kAlt[k]);
  return Extended(kPlain[k]);
}

constexpr std::uint16_t kShiftTab = 0x0F00;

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
    AddFormed(d, "O", "", pq[i], FunctionKey(i + 1, ModNone));
    char number[3] = {'1', static_cast<char>('1' + i), '\0'};
    AddFormed(d, "[", number, '~', FunctionKey(i + 1, ModNone));
  }
  for (int i = 0; i < 5; ++i) AddFormed(d, "[[", "", static_cast<char>('A' + i), FunctionKey(i + 1, ModNone));
  for (const auto& f : kTildeFunctionKeys) AddFormed(d, "[", f.number, '~', FunctionKey(f.key, ModNone));

  // VT220 F13-F20, which the Linux console and rxvt send for Shift-F3 to
  // Shift-F10 (their Shift-F1 and Shift-F2 are F11 and F12, kept as such).
  constexpr const char* kVt220Upper[8] = {"25", "26", "28", "29", "31", "32", "33", "34"};
  for (int i = 0; i < 8; ++i) AddFormed(d, "[", kVt220Upper[i], '~', FunctionKey(i + 3, ModShift));

  // Cursor and editing keys: CSI and SS3 A B C D H F (normal and application
  // cursor mode), the VT220/Linux CSI n ~ forms and rxvt's Home 7~ and End 8~.
  constexpr struct {
    char final;
    EditKey key;
  } kLetterKeys[] = {{'A', Up}, {'B', Down}, {'C', Right}, {'D', Left}, {'H', Home}, {'F', End}};
  for (const auto& k : kLetterKeys) {
    AddFormed(d, "[", "", k.final, EditKeyWord(k.key, ModNone));
    AddFormed(d, "O", "", k.final, EditKeyWord(k.key, ModNone));
  }
  constexpr struct {
    const char* number;
    EditKey key;
  } kTildeEditKeys[] = {{"1", Home}, {"2", Ins},  {"3", Del}, {"4", End},
                        {"5", PgUp}, {"6", PgDn}, {"7", Home}, {"8", End}};
  for (const auto& k : kTildeEditKeys) AddFormed(d, "[", k.number, '~', EditKeyWord(k.key, ModNone));

  // xterm modifier forms, parameter 2-8: CSI 1;m P-S and SS3 m P-S for
  // F1-F4, CSI n;m ~ for F5-F12 and Ins Del PgUp PgDn, CSI 1;m A-D H F.
  for (int m = 2; m <= 8; ++m) {
    Modifier mod = XtermModifier(m);
    char digit[2] = {static_cast<char>('0' + m), '\0'};
    char onePrefixed[4] = {'1', ';', digit[0], '\0'};
    for (int i = 0; i < 4; ++i) {
      AddFormed(d, "[", onePrefixed, pq[i], FunctionKey(i + 1, mod));
      AddFormed(d, "O", digit, pq[i], FunctionKey(i + 1, mod));
    }
    for (const auto& f : kTildeFunctionKeys) {
      char parameters[6];
      std::size_t n = std::strlen(f.number);
      std::memcpy(parameters, f.number, n);
      parameters[n] = ';';
      parameters[n + 1] = digit[0];
      parameters[n + 2] = '\0';
      AddFormed(d, "[", parameters, '~', FunctionKey(f.key, mod));
    }
    for (const auto& k : kLetterKeys) AddFormed(d, "[", onePrefixed, k.final, EditKeyWord(k.key, mod));
    for (int i = 1; i < 5; ++i) {  // 2~ 3~ 5~ 6~
      const auto& k = kTildeEditKeys[i];
      char parameters[4] = {k.number[0], ';', digit[0], '\0'};
      AddFormed(d, "[", parameters, '~', EditKeyWord(k.key, mod));
    }
  }

  AddFormed(d, "[", "", 'Z', kShiftTab);  // CBT, Shift-Tab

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

// Key strings from terminfo. Only strings that start with ESC are taken: a
// key string of any other byte (kbs=^?, an ADM-3A's kcub1=^H, an 8-bit CSI
// 9Bh) would steal a typed character.
void AddTerminfo(KeyDecoder& d, const char* term) {
  if (term == nullptr || term[0] == '\0') return;
  // With an error pointer setupterm neither prints nor exits; fd -1 keeps it
  // away from every terminal.
  // The entry read is made current only while it is read; whatever terminal
  // was current before is current again afterwards.
  TERMINAL* previous = set_curterm(nullptr);
  int error = 0;
  if (setupterm(term, -1, &error) != 0) {  // 0 is curses OK
    set_curterm(previous);
    return;
  }
  auto add = [&d](const char* capability, std::uint16_t key) {
    const char* s = tigetstr(capability);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return;
    std::size_t length = std::strlen(s);
    AddBytes(d, reinterpret_cast<const std::uint8_t*>(s), length, key);
  };
  constexpr struct {
    const char* capability;
    EditKey key;
    Modifier modifier;
  } kEditCapabilities[] = {
      {"kcuu1", Up, ModNone},     {"kcud1", Down, ModNone},   {"kcuf1", Right, ModNone},
      {"kcub1", Left, ModNone},   {"khome", Home, ModNone},   {"kend", End, ModNone},
      {"kich1", Ins, ModNone},    {"kdch1", Del, ModNone},    {"kpp", PgUp, ModNone},
      {"knp", PgDn, ModNone},     {"kri", Up, ModShift},      {"kind", Down, ModShift},
      {"kRIT", Right, ModShift},  {"kLFT", Left, ModShift},   {"kHOM", Home, ModShift},
      {"kEND", End, ModShift},    {"kIC", Ins, ModShift},     {"kDC", Del, ModShift},
      {"kPRV", PgUp, ModShift},   {"kNXT", PgDn, ModShift},   {"kUP5", Up, ModCtrl},
      {"kDN5", Down, ModCtrl},    {"kRIT5", Right, ModCtrl},  {"kLFT5", Left, ModCtrl},
      {"kHOM5", Home, ModCtrl},   {"kEND5", End, ModCtrl},    {"kIC5", Ins, ModCtrl},
      {"kDC5", Del, ModCtrl},     {"kPRV5", PgUp, ModCtrl},   {"kNXT5", PgDn, ModCtrl},
      {"kUP3", Up, ModAlt},       {"kDN3", Down, ModAlt},     {"kRIT3", Right, ModAlt},
      {"kLFT3", Left, ModAlt},    {"kHOM3", Home, ModAlt},    {"kEND3", End, ModAlt},
      {"kIC3", Ins, ModAlt},      {"kDC3", Del, ModAlt},      {"kPRV3", PgUp, ModAlt},
      {"kNXT3", PgDn, ModAlt},
  };
  for (const auto& c : kEditCapabilities) add(c.capability, EditKeyWord(c.key, c.modifier));
  add("kcbt", kShiftTab);

  // kf1-kf12 are F1-F12. Above that the numbering is the terminal's own. An
  // entry whose kf13 is the VT220 F13 (CSI 25~: Linux console, rxvt, VT220)
  // has F13-F20, sent for Shift-F3 to Shift-F10; anything higher there uses
  // schemes of its own and is left out. Every other entry numbers them as
  // xterm does, twelve to a set: kf13-kf24 Shift, kf25-kf36 Ctrl, kf37-kf48
  // Ctrl-Shift, kf49-kf60 Alt, kf61-kf63 Alt-Shift.
  char name[8];
  auto functionName = [&name](int n) {
    name[0] = 'k';
    name[1] = 'f';
    if (n >= 10) {
      name[2] = static_cast<char>('0' + n / 10);
      name[3] = static_cast<char>('0' + n % 10);
      name[4] = '\0';
    } else {
      name[2] = static_cast<char>('0' + n);
      name[3] = '\0';
    }
    return name;
  };
  for (int n = 1; n <= 12; ++n) add(functionName(n), FunctionKey(n, ModNone));
  const char* kf13 = tigetstr("kf13");
  bool vt220Numbering = kf13 != nullptr && kf13 != reinterpret_cast<const char*>(-1) &&
                        std::strcmp(kf13, "\x1b[25~") == 0;
  if (vt220Numbering) {
    for (int n = 13; n <= 20; ++n) add(functionName(n), FunctionKey(n - 10, ModShift));
  } else {
    // Sets in xterm's order of modifier parameters 2, 5, 6, 3, 4.
    constexpr int kSets[5] = {2, 5, 6, 3, 4};
    for (int set = 0; set < 5; ++set) {
      for (int i = 0; i < 12; ++i) {
        int n = 13 + set * 12 + i;
        if (n > 63) break;
        add(functionName(n), FunctionKey(i + 1, XtermModifier(kSets[set])));
      }
    }
  }

  TERMINAL* mine = set_curterm(previous);
  if (mine != nullptr) del_curterm(mine);
}

// --------------------------------------------------------------- decoding

void Emit(KeyDecoder& d, std::uint16_t key) {
  if (d.QueueCount >= kKeyQueueMax) return;
  d.Queue[(d.QueueHead + d.QueueCount) % kKeyQueueMax] = key;
  ++d.QueueCount;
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
        d.PendingCount = 0;
        d.Swallow = state;
        d.PendingSinceMs = nowMs;
        return;
      }
    }
    // Not mine.
    Emit(d, PlainKey(d.Pending[0]));
    DropPending(d, 1);
  }
}

// Swallows one more byte of an unknown sequence; false when the byte does
// not belong to it (the swallow ends and the byte is to be decoded).
bool SwallowByte(KeyDecoder& d, std::uint8_t b, std::uint32_t nowMs) {
  if (b >= 0x40 && b <= 0x7E) {
    d.Swallow = KeySwallowNone;
    return true;
  }
  if (d.Swallow == KeySwallowParameters && b >= 0x30 && b <= 0x3F) {
    d.PendingSinceMs = nowMs;
    return true;
  }
  if (d.Swallow != KeySwallowFinalOnly && b >= 0x20 && b <= 0x2F) {
    d.Swallow = KeySwallowIntermediates;
    d.PendingSinceMs = nowMs;
    return true;
  }
  d.Swallow = KeySwallowNone;
  return false;
}

bool Waiting(const KeyDecoder& d) { return d.PendingCount > 0 || d.Swallow != KeySwallowNone; }

void Expire(KeyDecoder& d, std::uint32_t nowMs) {
  d.Swallow = KeySwallowNone;
  Decode(d, nowMs, true);
}

}  // namespace

void KeyDecoderInit(KeyDecoder& d, const char* term) {
  std::memset(&d, 0, sizeof d);
  d.DelayMs = kKeyEscapeDelayMs;
  AddTerminfo(d, term);
  AddBuiltIns(d);
}

bool KeyDecoderAddSequence(KeyDecoder& d, const char* sequence, std::uint16_t key) {
  std::size_t length = std::strlen(sequence);
  if (length > kKeySequenceMax) return false;
  return AddBytes(d, reinterpret_cast<const std::uint8_t*>(sequence), length, key);
}

void KeyDecoderSetDelay(KeyDecoder& d, std::uint32_t milliseconds) { d.DelayMs = milliseconds; }

void KeyDecoderPush(KeyDecoder& d, std::uint8_t byte, std::uint32_t nowMs) {
  // A byte in the same millisecond as the deadline still counts as following.
  if (Waiting(d) && nowMs - d.PendingSinceMs > d.DelayMs) Expire(d, nowMs);
  if (d.Swallow != KeySwallowNone && SwallowByte(d, byte, nowMs)) return;
  if (d.PendingCount == 0 && byte != kEsc) {
    Emit(d, PlainKey(byte));
    return;
  }
  // Pending is a proper prefix of a table sequence, so there is room; the
  // check keeps it so whatever the table holds.
  if (d.PendingCount >= kKeySequenceMax) Expire(d, nowMs);
  d.Pending[d.PendingCount++] = byte;
  Decode(d, nowMs, false);
}

void KeyDecoderTick(KeyDecoder& d, std::uint32_t nowMs) {
  if (Waiting(d) && nowMs - d.PendingSinceMs >= d.DelayMs) Expire(d, nowMs);
}

int KeyDecoderTimeout(const KeyDecoder& d, std::uint32_t nowMs) {
  if (!Waiting(d)) return -1;
  std::uint32_t elapsed = nowMs - d.PendingSinceMs;
  if (elapsed >= d.DelayMs) return 0;
  std::uint32_t left = d.DelayMs - elapsed;
  return left > static_cast<std::uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(left);
}

bool KeyDecoderPop(KeyDecoder& d, std::uint16_t& key) {
  if (d.QueueCount == 0) return false;
  key = d.Queue[d.QueueHead];
  d.QueueHead = static_cast<std::uint8_t>((d.QueueHead + 1) % kKeyQueueMax);
  --d.QueueCount;
  return true;
}
