// BIOS services: timer ticks, the keyboard buffer, the video cursor and the
// local screen, and the service boundary that feeds them.
#include <cstdlib>

#include "platform/devices/cp437.h"
#include "platform/devices/key_decoder.h"
#include "platform/devices/screen_model.h"
#include "platform/host/host.h"
#include "platform/pc.h"
#include "platform/pc_faults.h"
#include "platform/pc_internal.h"

namespace {

// BIOS keyboard buffer: 16 slots, empty when head equals tail, so it holds
// at most 15 keys, as on the PC.
struct KeyboardBuffer {
  std::uint16_t slots[16];
  std::uint8_t head;
  std::uint8_t tail;
  bool ended;         // the host keyboard can give no more keys
  bool decoderReady;  // decoder set up for the console's terminal
  KeyDecoder decoder;
};

KeyboardBuffer keyboard;
ScreenModel screen;
Cp437Table cp437;
bool cp437Ready = false;
bool inStep = false;

std::uint32_t NowMs() { return static_cast<std::uint32_t>(Host.monotonicNanos() / 1000000u); }

bool BufferFull() { return static_cast<std::uint8_t>((keyboard.tail + 1) & 15) == keyboard.head; }

void BufferPut(std::uint16_t key) {
  keyboard.slots[keyboard.tail] = key;
  keyboard.tail = static_cast<std::uint8_t>((keyboard.tail + 1) & 15);
}

void DecoderSetUp() {
  if (keyboard.decoderReady) return;
  KeyDecoderInit(keyboard.decoder, std::getenv("TERM"));
  keyboard.decoderReady = true;
}

// The keyboard interrupt: moves host bytes into the buffer while it has
// room; keys the buffer cannot take wait in the host.
void PumpKeyboard() {
  bool decode = Host.consoleIsTerminal();
  if (decode) DecoderSetUp();
  std::uint16_t key;
  for (;;) {
    if (decode) {
      KeyDecoderTick(keyboard.decoder, NowMs());
      while (!BufferFull() && KeyDecoderPop(keyboard.decoder, key)) BufferPut(key);
    }
    if (BufferFull() || keyboard.ended) return;
    std::uint8_t bytes[16];
    int n = Host.consoleRead(bytes, decode ? sizeof bytes : 1);
    if (n == HostReadEnded) {
      keyboard.ended = true;
      if (decode) {
        // What was pending is typed as it stands.
        KeyDecoderTick(keyboard.decoder, NowMs() + 1000000u);
        continue;
      }
      return;
    }
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) {
      if (decode) {
        KeyDecoderPush(keyboard.decoder, bytes[i], NowMs());
      } else {
        BufferPut(bytes[i]);
      }
    }
  }
}

}  // namespace

void PcStep() {
  if (inStep) return;
  inStep = true;
  if (++PcFaults.steps == PcFaults.signalAt) {
    if (PcFaults.signal == 1) {
      HostSignalsSeen.hangUp = 1;
    } else {
      HostSignalsSeen.terminate = PcFaults.signal;
    }
  }
  // A termination that arrives once the process is on its way out asks for
  // what is already under way: the exit finishes as it began.
  if (HostSignalsSeen.terminate != 0 && !PcExiting()) {
    int signal = HostSignalsSeen.terminate;
    HostSignalsSeen.terminate = 0;
    inStep = false;
    PcExit(128 + signal);
  }
  if (HostSignalsSeen.hangUp != 0) {
    HostSignalsSeen.hangUp = 0;
    if (!PortsTakeHangUp()) keyboard.ended = true;
  }
  PumpKeyboard();
  PortsStep();
  inStep = false;
}

namespace {

// The longest a program's own wait may sleep in one go: a modem's DCD is no
// host event, so a line's carrier is still looked at once a second.
constexpr std::uint32_t kLongestIdleTicks = 18;

// HLT until the BIOS tick count reaches `tick`, input comes, a stalled line
// takes output, or the decoder's escape timer runs out.
void IdleUntilTick(std::uint64_t tick) {
  PortsFlushOutput();
  std::uint64_t now = Host.monotonicNanos();
  std::uint64_t due = static_cast<std::uint64_t>(
      (static_cast<unsigned __int128>(tick) * 65536u * 1000000000u + 1193179u) / 1193180u);
  std::uint64_t nanos = due > now ? due - now : 0;
  int timeout = static_cast<int>((nanos + 999999u) / 1000000u);
  if (keyboard.decoderReady) {
    int escape = KeyDecoderTimeout(keyboard.decoder, NowMs());
    if (escape >= 0 && escape < timeout) timeout = escape;
  }
  int ports = PortsIdleTimeout();
  if (ports >= 0 && ports < timeout) timeout = ports;
  Host.wait(timeout, PortsWaitLines());
  PcStep();
}

}  // namespace

void PcIdle() { IdleUntilTick(static_cast<std::uint64_t>(BiosTickCount()) + 1); }

void PcIdleUntil(std::uint32_t tick) {
  std::uint32_t now = BiosTickCount();
  std::uint32_t ahead = tick - now;
  if (static_cast<std::int32_t>(ahead) <= 0) ahead = 1;
  if (ahead > kLongestIdleTicks) ahead = kLongestIdleTicks;
  IdleUntilTick(static_cast<std::uint64_t>(now) + ahead);
}

std::uint32_t BiosTickCount() {
  // 1193180 / 65536 ticks a second, taken from one clock reading.
  unsigned __int128 nanos = Host.monotonicNanos();
  return static_cast<std::uint32_t>(nanos * 1193180u / (65536ull * 1000000000ull));
}

DosTime DosGetTime() {
  HostDateTime now;
  Host.localTime(now);
  return DosTime{static_cast<std::uint16_t>(now.hour), static_cast<std::uint16_t>(now.minute),
                 static_cast<std::uint16_t>(now.second), static_cast<std::uint16_t>(now.hundredths)};
}

DosDate DosGetDate() {
  HostDateTime now;
  Host.localTime(now);
  return DosDate{static_cast<std::uint16_t>(now.year), static_cast<std::uint16_t>(now.month),
                 static_cast<std::uint16_t>(now.day)};
}

bool BiosKeyBufferNotEmpty() {
  PcStep();
  return keyboard.head != keyboard.tail;
}

bool BiosKeyPeek(std::uint16_t& key) {
  PcStep();
  if (keyboard.head == keyboard.tail) return false;
  key = keyboard.slots[keyboard.head];
  return true;
}

bool BiosKeyRead(std::uint16_t& key) {
  for (;;) {
    PcStep();
    if (keyboard.head != keyboard.tail) {
      key = keyboard.slots[keyboard.head];
      keyboard.head = static_cast<std::uint8_t>((keyboard.head + 1) & 15);
      return true;
    }
    if (keyboard.ended) return false;
    PcIdle();
  }
}

bool BiosKeyboardEnded() {
  PcStep();
  return keyboard.ended && keyboard.head == keyboard.tail;
}

void BiosGetCursor(std::uint8_t& row, std::uint8_t& column) {
  PcStep();
  ScreenModelCursor(screen, row, column);
}

void BiosSetCursor(std::uint8_t row, std::uint8_t column) {
  char sequence[16];
  std::size_t n = ScreenModelPositionSequence(row, column, sequence, sizeof sequence);
  ConsoleWrite(std::string_view(sequence, n));
  ScreenModelSetCursor(screen, row, column);
}

void ConsoleWrite(std::string_view bytes) {
  PcStep();
  // The caller's copy of a text goes out before the local one.
  PortsFlushOutput();
  ScreenModelFeed(screen, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (Host.consoleWantsUtf8()) {
    if (!cp437Ready) {
      Cp437Init(cp437);
      cp437Ready = true;
    }
    char out[3 * 256];
    while (!bytes.empty()) {
      std::size_t take = bytes.size() < 256 ? bytes.size() : 256;
      std::size_t n = Cp437ToUtf8(cp437, reinterpret_cast<const std::uint8_t*>(bytes.data()), take,
                                  out, sizeof out);
      if (!Host.consoleWrite(out, n)) PcFatal("cannot write to the local screen");
      bytes.remove_prefix(take);
    }
    return;
  }
  if (!Host.consoleWrite(bytes.data(), bytes.size())) PcFatal("cannot write to the local screen");
}

void BiosReset() {
  keyboard = KeyboardBuffer{};
  ScreenModelReset(screen);
  inStep = false;
}
