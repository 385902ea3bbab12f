// The charset stage of the caller's lines: DOOR_TERMINAL says what the
// caller's terminal is, and a UTF-8 one is given its text and taken its keys
// through the filters of core/terminal_filter.h, between the line below
// (device and telnet) and the UART above.
//
// - DOOR_TERMINAL unset, empty or "pc": nothing is done; every byte passes
//   as it is, both ways. "utf8": the UTF-8 filters from the open on.
//   "auto": the probe of core/terminal_probe.h runs from the open (on a
//   telnet line the terminal type is asked first), and decides "utf8" or
//   "pc" within a second and a half at the most. Any other value fails the
//   line's open, so the door ends at once with a one-line report that names
//   it: a sysop who mistyped it learns so at the first call, not from
//   callers who see the wrong characters.
// - While the probe runs the door's output waits in the transmit queue
//   (lineWrite takes none), so the first screen goes out in the form
//   decided; the answers are taken out of the input, and keys typed
//   meanwhile reach the door once the verdict is in.
// - Output in UTF-8: each door byte becomes one to four bytes. The line
//   below may take part of them; lineWrite then reports only the door bytes
//   whose whole form went, and keeps the count of the next one's bytes
//   already sent, which it skips when the transmit queue offers that byte
//   again. Nothing is left here for the door to wait on: what the queue
//   holds is what is yet to go.
#include <cstdlib>
#include <string_view>

#include "core/cp437.h"
#include "core/terminal_filter.h"
#include "core/terminal_probe.h"
#include "core/text.h"
#include "platform/host/cp437_iconv.h"
#include "platform/host/host.h"
#include "platform/host/line_linux.h"

namespace {

enum TerminalSetting : std::uint8_t { SettingPc, SettingUtf8, SettingAuto };

struct LinuxTerminal {
  CallerTerminal terminal;  // as the line serves it now
  bool probing;             // DOOR_TERMINAL=auto, no verdict yet
  TerminalProbe probe;
  std::uint8_t probeSent;   // bytes of probe.Out written so far
  std::size_t keptGiven;    // bytes of probe.Kept handed to the door so far
  TerminalKeysIn keys;
  TerminalTextOut text;
  std::size_t formSent;     // bytes of the next door byte's UTF-8 form already written
};

LinuxTerminal terminals[4];

// The lines' own entries, below this stage.
struct LineEntries {
  bool (*open)(int com, Text79& device, Text79& reason);
  int (*read)(int com, std::uint8_t* bytes, std::size_t capacity);
  int (*write)(int com, const std::uint8_t* bytes, std::size_t count);
  void (*close)(int com);
};
LineEntries below;

std::uint32_t NowMs() { return static_cast<std::uint32_t>(Host.monotonicNanos() / 1000000u); }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

bool ReadSetting(TerminalSetting& setting, Text79& reason) {
  const char* value = std::getenv("DOOR_TERMINAL");
  std::string_view v = value != nullptr ? value : "";
  setting = SettingPc;
  if (v.empty() || SameWord(v, "pc")) return true;
  if (SameWord(v, "utf8") || SameWord(v, "utf-8")) {
    setting = SettingUtf8;
    return true;
  }
  if (SameWord(v, "auto")) {
    setting = SettingAuto;
    return true;
  }
  reason = "DOOR_TERMINAL is \"";
  reason.Append(TextFirst(v, 20));
  reason.Append("\", not pc, utf8 or auto");
  return false;
}

void SetTerminal(int com, TerminalKind kind) {
  LinuxTerminal& t = terminals[com];
  // The door's word (or the probe's) is final: a probe still running ends.
  if (t.probing) TerminalProbeEnd(t.probe);
  t.probing = false;
  t.terminal.Kind = kind;
  t.formSent = 0;
  if (kind == TerminalUtf8) {
    TerminalKeysInit(t.keys, Cp437ForHost());
    TerminalTextInit(t.text, Cp437ForHost());
  }
}

// The window's size is the telnet line's latest word on it.
CallerTerminal Terminal(int com) {
  CallerTerminal terminal = terminals[com].terminal;
  const LinuxLine& line = LinuxLines[com];
  if (line.telnet) {
    terminal.Columns = line.telnetState.windowColumns;
    terminal.Rows = line.telnetState.windowRows;
  }
  return terminal;
}

// The probe's question, as far as the line takes it now; false once the
// line has hung up.
bool SendProbeOut(int com) {
  LinuxTerminal& t = terminals[com];
  while (t.probeSent < t.probe.OutCount) {
    int n = below.write(com, t.probe.Out + t.probeSent, t.probe.OutCount - t.probeSent);
    if (n == HostWriteHungUp) return false;
    if (n == 0) return true;
    t.probeSent = static_cast<std::uint8_t>(t.probeSent + n);
  }
  return true;
}

// What the telnet line has heard of the terminal goes to the probe, the
// clock moves it on, and a verdict, once in, sets the line.
void StepProbe(int com, std::uint32_t now) {
  LinuxTerminal& t = terminals[com];
  const LinuxLine& line = LinuxLines[com];
  if (line.telnet) {
    const TelnetLine& telnet = line.telnetState;
    TerminalProbeTerminalType(t.probe, telnet.typeAnswer, telnet.terminalType.View(), now);
  }
  TerminalProbeTick(t.probe, now);
  SendProbeOut(com);
  if (t.probe.Phase != ProbeDone) return;
  SetTerminal(com, t.probe.Result);
}

void StartProbe(int com) {
  LinuxTerminal& t = terminals[com];
  LinuxLine& line = LinuxLines[com];
  t.probing = true;
  TerminalProbeStart(t.probe, line.telnet, NowMs());
  if (line.telnet) {
    TelnetAskTerminal(line.telnetState);
    below.write(com, nullptr, 0);  // the question goes with the replies
  }
  SendProbeOut(com);
}

bool TerminalOpen(int com, Text79& device, Text79& reason) {
  if (!below.open(com, device, reason)) return false;
  terminals[com] = LinuxTerminal{};
  TerminalSetting setting;
  if (!ReadSetting(setting, reason)) {
    below.close(com);
    return false;
  }
  if (setting == SettingUtf8) SetTerminal(com, TerminalUtf8);
  if (setting == SettingAuto) StartProbe(com);
  return true;
}

// Keys in UTF-8 to code page 437; capacity is more than kTerminalKeysExtra.
// The clock is read only when a held ESC waits or bytes came.
int ReadUtf8(int com, std::uint8_t* bytes, std::size_t capacity) {
  LinuxTerminal& t = terminals[com];
  if (t.keys.HeldCount > 0) {
    std::size_t due = TerminalKeysTick(t.keys, NowMs(), bytes);
    if (due > 0) return static_cast<int>(due);
  }
  static std::uint8_t raw[1024];
  std::size_t most = capacity - kTerminalKeysExtra;
  int n = below.read(com, raw, most < sizeof raw ? most : sizeof raw);
  if (n <= 0) return n;
  return static_cast<int>(TerminalKeysBytes(t.keys, raw, static_cast<std::size_t>(n), NowMs(), bytes));
}

// Keys typed while the probe ran, handed on through the form decided.
int GiveKept(int com, std::uint8_t* bytes, std::size_t capacity, std::uint32_t now) {
  LinuxTerminal& t = terminals[com];
  std::size_t left = t.probe.KeptCount - t.keptGiven;
  const std::uint8_t* from = t.probe.Kept + t.keptGiven;
  if (t.terminal.Kind == TerminalPc) {
    std::size_t n = left < capacity ? left : capacity;
    for (std::size_t i = 0; i < n; ++i) bytes[i] = from[i];
    t.keptGiven += n;
    return static_cast<int>(n);
  }
  std::size_t most = capacity - kTerminalKeysExtra;
  std::size_t n = left < most ? left : most;
  t.keptGiven += n;
  return static_cast<int>(TerminalKeysBytes(t.keys, from, n, now, bytes));
}

int TerminalRead(int com, std::uint8_t* bytes, std::size_t capacity) {
  LinuxTerminal& t = terminals[com];
  bool keptLeft = t.keptGiven < t.probe.KeptCount;
  if (!t.probing && !keptLeft && t.terminal.Kind == TerminalPc) return below.read(com, bytes, capacity);
  if (capacity <= kTerminalKeysExtra) return HostReadNone;
  if (t.probing) {
    static std::uint8_t raw[1024];
    int n = below.read(com, raw, sizeof raw);
    if (n == HostReadEnded) {
      SetTerminal(com, TerminalPc);
      return HostReadEnded;
    }
    std::uint32_t now = NowMs();
    if (n > 0) TerminalProbeInput(t.probe, raw, static_cast<std::size_t>(n), now);
    StepProbe(com, now);
    if (t.probing) return HostReadNone;
    keptLeft = t.keptGiven < t.probe.KeptCount;
  }
  if (keptLeft) return GiveKept(com, bytes, capacity, NowMs());
  return ReadUtf8(com, bytes, capacity);
}

// Door bytes in UTF-8: as many whole forms as the line takes.
int WriteUtf8(int com, const std::uint8_t* bytes, std::size_t count) {
  LinuxTerminal& t = terminals[com];
  if (count == 0) return 0;
  constexpr std::size_t kChunk = 4096;
  static std::uint8_t out[kChunk * kTerminalTextMost];
  std::size_t n = count < kChunk ? count : kChunk;
  TerminalTextOut before = t.text;
  std::size_t total = TerminalTextBytes(t.text, bytes, n, out);
  int sent = below.write(com, out + t.formSent, total - t.formSent);
  if (sent < 0) return sent;
  std::size_t done = t.formSent + static_cast<std::size_t>(sent);
  if (done == total) {
    t.formSent = 0;
    return static_cast<int>(n);
  }
  // Part of it went: the door bytes whose whole form went are counted again
  // from the filter's state before, which ends as after them; the rest
  // come again.
  t.text = before;
  std::size_t taken = 0;
  std::size_t end = 0;
  while (taken < n) {
    TerminalTextOut next = t.text;
    std::uint8_t form[kTerminalTextMost];
    std::size_t length = TerminalTextByte(next, bytes[taken], form);
    if (end + length > done) break;
    end += length;
    t.text = next;
    ++taken;
  }
  t.formSent = done - end;
  return static_cast<int>(taken);
}

int TerminalWrite(int com, const std::uint8_t* bytes, std::size_t count) {
  LinuxTerminal& t = terminals[com];
  if (!t.probing && t.terminal.Kind == TerminalPc && t.probeSent == t.probe.OutCount) {
    return below.write(com, bytes, count);
  }
  if (t.probing) {
    StepProbe(com, NowMs());
    if (t.probing) return 0;
  }
  if (!SendProbeOut(com)) return HostWriteHungUp;
  if (t.probeSent < t.probe.OutCount) return 0;
  if (t.terminal.Kind == TerminalPc) return below.write(com, bytes, count);
  return WriteUtf8(com, bytes, count);
}

void TerminalClose(int com) {
  below.close(com);
  terminals[com] = LinuxTerminal{};
}

}  // namespace

bool LinuxTerminalHoldsOutput(int com) {
  LinuxTerminal& t = terminals[com];
  if (!t.probing) return false;
  StepProbe(com, NowMs());
  return t.probing;
}

int LinuxTerminalsDueMs() {
  int soonest = -1;
  for (const LinuxTerminal& t : terminals) {
    int due = -1;
    if (t.probing) {
      due = TerminalProbeDueMs(t.probe, NowMs());
    } else if (t.terminal.Kind == TerminalUtf8 && t.keys.HeldCount > 0) {
      due = TerminalKeysDueMs(t.keys, NowMs());
    }
    if (due >= 0 && (soonest < 0 || due < soonest)) soonest = due;
  }
  return soonest;
}

// A line's stage is all zeros until its line opens (TerminalOpen sets it
// up), as the process starts with it: a PC caller, no probe.
void LinuxTerminalInstall(HostTable& host) {
  below = LineEntries{host.lineOpen, host.lineRead, host.lineWrite, host.lineClose};
  host.lineOpen = TerminalOpen;
  host.lineRead = TerminalRead;
  host.lineWrite = TerminalWrite;
  host.lineClose = TerminalClose;
  host.lineSetTerminal = SetTerminal;
  host.lineTerminal = Terminal;
}
