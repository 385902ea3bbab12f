// The local terminal's own key strings, from terminfo, for the key decoder.
//
// libtinfo is loaded (dlopen) when the decoder is first built, at the first
// key the sysop's terminal sends, not with the program: a door on a node
// whose sysop never types at it (most of a thousand) does not carry the
// library's relocated data and tables. Without the library the built-in
// sequences still serve.
#include "platform/host/terminal_keys.h"

#include <dlfcn.h>

#include <cstring>

#include <term.h>

namespace {

// The four terminfo calls the key strings need, from the loaded library.
struct TerminfoCalls {
  decltype(&::setupterm) setupterm;
  decltype(&::tigetstr) tigetstr;
  decltype(&::set_curterm) set_curterm;
  decltype(&::del_curterm) del_curterm;
};

// Loads libtinfo once; false when it or one of its calls is not there.
bool LoadTerminfo(TerminfoCalls& calls) {
  static TerminfoCalls loaded;
  static bool tried = false;
  static bool ready = false;
  if (!tried) {
    tried = true;
    void* library = dlopen("libtinfo.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (library != nullptr) {
      loaded.setupterm = reinterpret_cast<decltype(loaded.setupterm)>(dlsym(library, "setupterm"));
      loaded.tigetstr = reinterpret_cast<decltype(loaded.tigetstr)>(dlsym(library, "tigetstr"));
      loaded.set_curterm = reinterpret_cast<decltype(loaded.set_curterm)>(dlsym(library, "set_curterm"));
      loaded.del_curterm = reinterpret_cast<decltype(loaded.del_curterm)>(dlsym(library, "del_curterm"));
      ready = loaded.setupterm != nullptr && loaded.tigetstr != nullptr && loaded.set_curterm != nullptr &&
              loaded.del_curterm != nullptr;
    }
  }
  calls = loaded;
  return ready;
}

// Key strings from terminfo. Only strings that start with ESC are taken: a
// key string of any other byte (kbs=^?, an ADM-3A's kcub1=^H, an 8-bit CSI
// 9Bh) would steal a typed character.
std::size_t TerminfoKeys(const char* term, KeySequence* keys, std::size_t capacity, std::uint8_t& backspace) {
  std::size_t count = 0;
  backspace = 0;
  if (term == nullptr || term[0] == '\0') return 0;
  TerminfoCalls ti;
  if (!LoadTerminfo(ti)) return 0;
  // With an error pointer setupterm neither prints nor exits; fd -1 keeps it
  // away from every terminal.
  // The entry read is made current only while it is read; whatever terminal
  // was current before is current again afterwards.
  TERMINAL* previous = ti.set_curterm(nullptr);
  int error = 0;
  if (ti.setupterm(term, -1, &error) != 0) {  // 0 is curses OK
    ti.set_curterm(previous);
    return 0;
  }
  auto add = [&](const char* capability, std::uint16_t key) {
    const char* s = ti.tigetstr(capability);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return;
    std::size_t length = std::strlen(s);
    if (s[0] != '\x1b' || length < 2 || length > kKeySequenceMax || count >= capacity) return;
    KeySequence& k = keys[count++];
    std::memcpy(k.Bytes, s, length);
    k.Length = static_cast<std::uint8_t>(length);
    k.Key = key;
  };
  constexpr struct {
    const char* capability;
    KeyEdit key;
    KeyModifier modifier;
  } kEditCapabilities[] = {
      {"kcuu1", KeyUp, KeyModNone},     {"kcud1", KeyDown, KeyModNone},   {"kcuf1", KeyRight, KeyModNone},
      {"kcub1", KeyLeft, KeyModNone},   {"khome", KeyHome, KeyModNone},   {"kend", KeyEnd, KeyModNone},
      {"kich1", KeyIns, KeyModNone},    {"kdch1", KeyDel, KeyModNone},    {"kpp", KeyPgUp, KeyModNone},
      {"knp", KeyPgDn, KeyModNone},     {"kri", KeyUp, KeyModShift},      {"kind", KeyDown, KeyModShift},
      {"kRIT", KeyRight, KeyModShift},  {"kLFT", KeyLeft, KeyModShift},   {"kHOM", KeyHome, KeyModShift},
      {"kEND", KeyEnd, KeyModShift},    {"kIC", KeyIns, KeyModShift},     {"kDC", KeyDel, KeyModShift},
      {"kPRV", KeyPgUp, KeyModShift},   {"kNXT", KeyPgDn, KeyModShift},   {"kUP5", KeyUp, KeyModCtrl},
      {"kDN5", KeyDown, KeyModCtrl},    {"kRIT5", KeyRight, KeyModCtrl},  {"kLFT5", KeyLeft, KeyModCtrl},
      {"kHOM5", KeyHome, KeyModCtrl},   {"kEND5", KeyEnd, KeyModCtrl},    {"kIC5", KeyIns, KeyModCtrl},
      {"kDC5", KeyDel, KeyModCtrl},     {"kPRV5", KeyPgUp, KeyModCtrl},   {"kNXT5", KeyPgDn, KeyModCtrl},
      {"kUP3", KeyUp, KeyModAlt},       {"kDN3", KeyDown, KeyModAlt},     {"kRIT3", KeyRight, KeyModAlt},
      {"kLFT3", KeyLeft, KeyModAlt},    {"kHOM3", KeyHome, KeyModAlt},    {"kEND3", KeyEnd, KeyModAlt},
      {"kIC3", KeyIns, KeyModAlt},      {"kDC3", KeyDel, KeyModAlt},      {"kPRV3", KeyPgUp, KeyModAlt},
      {"kNXT3", KeyPgDn, KeyModAlt},
  };
  for (const auto& c : kEditCapabilities) add(c.capability, KeyEditWord(c.key, c.modifier));
  add("kcbt", KeyShiftTab);
  // The Backspace key: ^? on most terminals today, ^H on some.
  const char* kbs = ti.tigetstr("kbs");
  if (kbs != nullptr && kbs != reinterpret_cast<const char*>(-1) && kbs[0] != '\0' && kbs[1] == '\0') {
    backspace = static_cast<std::uint8_t>(kbs[0]);
  }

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
  for (int n = 1; n <= 12; ++n) add(functionName(n), KeyFunctionWord(n, KeyModNone));
  const char* kf13 = ti.tigetstr("kf13");
  bool vt220Numbering = kf13 != nullptr && kf13 != reinterpret_cast<const char*>(-1) &&
                        std::strcmp(kf13, "\x1b[25~") == 0;
  if (vt220Numbering) {
    for (int n = 13; n <= 20; ++n) add(functionName(n), KeyFunctionWord(n - 10, KeyModShift));
  } else {
    // Sets in xterm's order of modifier parameters 2, 5, 6, 3, 4.
    constexpr int kSets[5] = {2, 5, 6, 3, 4};
    for (int set = 0; set < 5; ++set) {
      for (int i = 0; i < 12; ++i) {
        int n = 13 + set * 12 + i;
        if (n > 63) break;
        add(functionName(n), KeyFunctionWord(i + 1, KeyXtermModifier(kSets[set])));
      }
    }
  }

  TERMINAL* mine = ti.set_curterm(previous);
  if (mine != nullptr) ti.del_curterm(mine);
  return count;
}

}  // namespace

void KeyDecoderInitForTerm(KeyDecoder& d, const char* term, const KeyDecoderKeyboard* keyboard) {
  static KeySequence keys[kKeyTableMax];
  std::uint8_t backspace = 0;
  std::size_t count = TerminfoKeys(term, keys, kKeyTableMax, backspace);
  if (keyboard == nullptr) {
    KeyDecoderInit(d, keys, count);
    return;
  }
  static KeyDecoderKeyboard speaks;
  speaks = *keyboard;
  if (backspace != 0 && speaks.EraseCount < 2) speaks.EraseBytes[speaks.EraseCount++] = backspace;
  KeyDecoderInit(d, keys, count, &speaks);
}
