// A UTF-8 caller's line, both ways, and the probe of DOOR_TERMINAL=auto.
// The input is the caller's bytes, cut into pieces that come at times taken
// from the input itself. What reaches the door must not depend on how the
// bytes were cut or when they came (a held ESC let go by the key gap gives
// the same bytes as one that the next byte lets go); no call writes more
// than it may. The door's bytes sent as UTF-8 are well-formed UTF-8, every
// clear screen is followed by the home, and a cut anywhere changes nothing.
// The probe takes any answers without breaking its bounds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/terminal_filter.h"
#include "core/terminal_probe.h"
#include "fuzz/fuzz_support.h"

namespace {

Cp437Table& Table() {
  static Cp437Table table;
  static bool built = false;
  if (!built) {
    Cp437InitBuiltIn(table);
    built = true;
  }
  return table;
}

// The door's bytes from the caller's, in pieces of the lengths the input
// gives, each 0 to 600 ms after the one before; the key gap is waited out
// at the end.
std::string KeysInPieces(const std::uint8_t* data, std::size_t size, bool cut) {
  TerminalKeysIn f;
  TerminalKeysInit(f, Table());
  std::string door;
  std::uint8_t out[64 + kTerminalKeysExtra];
  std::uint32_t now = 0;
  std::size_t at = 0;
  std::size_t step = 0;
  while (at < size) {
    std::size_t n = size - at;
    if (cut) {
      std::uint8_t b = data[step++ % size];
      n = 1 + b % 8;
      if (n > size - at) n = size - at;
      now += static_cast<std::uint32_t>(b % 4) * 200;
      std::size_t due = TerminalKeysTick(f, now, out);
      if (due > kTerminalKeysExtra) FuzzFinding("the key gap let go more than a sequence");
      door.append(reinterpret_cast<const char*>(out), due);
    }
    while (n > 0) {
      std::size_t piece = n < 64 ? n : 64;
      std::size_t got = TerminalKeysBytes(f, data + at, piece, now, out);
      if (got > piece + kTerminalKeysExtra) FuzzFinding("more bytes to the door than room was promised");
      if (f.HeldCount > kEscapeSequenceMost) FuzzFinding("a sequence held past its longest");
      door.append(reinterpret_cast<const char*>(out), got);
      at += piece;
      n -= piece;
    }
  }
  now += kTerminalKeyGapMs;
  std::size_t last = TerminalKeysTick(f, now, out);
  door.append(reinterpret_cast<const char*>(out), last);
  if (TerminalKeysDueMs(f, now) != -1) FuzzFinding("bytes still held after the key gap");
  return door;
}

bool WellFormedUtf8(const std::string& s) {
  Utf8Decoder d;
  Utf8DecoderReset(d);
  for (char c : s) {
    std::uint32_t cp;
    if (Utf8Decode(d, static_cast<std::uint8_t>(c), cp) == Utf8Malformed) return false;
  }
  return d.Need == 0;
}

std::string TextOut(const std::uint8_t* data, std::size_t size) {
  TerminalTextOut f;
  TerminalTextInit(f, Table());
  std::string caller;
  for (std::size_t i = 0; i < size; ++i) {
    std::uint8_t out[kTerminalTextMost];
    std::size_t n = TerminalTextByte(f, data[i], out);
    if (n == 0 || n > kTerminalTextMost) FuzzFinding("a door byte sent as nothing or too much");
    caller.append(reinterpret_cast<const char*>(out), n);
  }
  return caller;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (KeysInPieces(data, size, false) != KeysInPieces(data, size, true)) {
    FuzzFinding("the door got other bytes when the caller's came in other pieces");
  }

  std::string caller = TextOut(data, size);
  if (!WellFormedUtf8(caller)) FuzzFinding("the door's text sent as malformed UTF-8");
  for (std::size_t at = caller.find("\x1b[2J"); at != std::string::npos; at = caller.find("\x1b[2J", at + 1)) {
    if (caller.compare(at + 4, 3, "\x1b[H") != 0) FuzzFinding("a clear screen not followed by the home");
  }

  TerminalProbe p;
  TerminalProbeStart(p, (data[0] & 1) != 0, 0);
  std::uint32_t now = 0;
  for (std::size_t at = 1; at < size; at += 7) {
    std::size_t n = size - at < 7 ? size - at : 7;
    now += data[at] % 64;
    if ((data[at] & 0xC0) == 0xC0) TerminalProbeTerminalType(p, TelnetTypeNamed, "vt220", now);
    TerminalProbeInput(p, data + at, n, now);
    if (p.KeptCount > kProbeKeptSize || p.OutCount > sizeof p.Out || p.Reports > 2) {
      FuzzFinding("the probe out of its bounds");
    }
  }
  // The telnet question's time, then the cursor question's.
  TerminalProbeTick(p, now + kProbeTelnetMs);
  TerminalProbeTick(p, now + kProbeTelnetMs + kProbeCursorMs);
  if (p.Phase != ProbeDone) FuzzFinding("the probe still waits after its time");
  return 0;
}
