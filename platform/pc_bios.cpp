// BIOS services: timer ticks, the keyboard buffer and its interrupt, the
// video cursor and the local screen.
#include <cstring>

#include "core/key_decoder.h"
#include "core/numbers.h"
#include "core/screen_model.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/host/host.h"
#include "platform/idle.h"
#include "platform/pc.h"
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

// The local screen's bytes not yet given to the host. They go when the queue
// fills, before every wait and on the way out, so that the screen has
// everything whenever the door waits for a key, sleeps or ends; a host that
// wants each write at once (the test host) gets it at once.
struct ScreenQueue {
  char bytes[16384];
  std::size_t count;
  bool dropped;  // the console went away while a caller was served: the
                 // screen's bytes go nowhere (the model still follows them)
};
ScreenQueue screenQueue;

bool ScreenFlushQuietly() {
  if (screenQueue.count == 0) return true;
  std::size_t n = screenQueue.count;
  screenQueue.count = 0;
  if (screenQueue.dropped) return true;
  return Host.consoleWrite(screenQueue.bytes, n);
}

// A failed write to the local screen is fatal, unless a termination signal
// is what stopped it (the door then ends as the signal asks), or the
// screen's terminal has gone while a caller is served: the door then goes
// on for the caller without its console.
void ScreenFailed() {
  PcTakeTermination();
  if (Host.consoleGone()) BiosConsoleLost();
  if (screenQueue.dropped) return;
  PcFatal("cannot write to the local screen");
}

void ScreenFlush() {
  if (!ScreenFlushQuietly()) ScreenFailed();
}

std::uint32_t NowMs() { return static_cast<std::uint32_t>(Host.monotonicNanos() / 1000000u); }

bool BufferFull() { return static_cast<std::uint8_t>((keyboard.tail + 1) & 15) == keyboard.head; }

void BufferPut(std::uint16_t key) {
  keyboard.slots[keyboard.tail] = key;
  keyboard.tail = static_cast<std::uint8_t>((keyboard.tail + 1) & 15);
}

void DecoderSetUp() {
  if (keyboard.decoderReady) return;
  Host.consoleKeyDecoderInit(keyboard.decoder);
  keyboard.decoderReady = true;
}

}  // namespace

// The keyboard interrupt: moves host bytes into the buffer while it has
// room; keys the buffer cannot take wait in the host.
void BiosKeyboardStep() {
  // The decoder is built at the first key the terminal sends (its key
  // strings come from terminfo): a door the sysop never types at starts
  // without reading them.
  bool decode = Host.consoleIsTerminal();
  std::uint16_t key;
  for (;;) {
    if (decode && keyboard.decoderReady) {
      KeyDecoderTick(keyboard.decoder, NowMs());
      while (!BufferFull() && KeyDecoderPop(keyboard.decoder, key)) BufferPut(key);
    }
    if (BufferFull() || keyboard.ended) return;
    std::uint8_t bytes[16];
    int n = Host.consoleRead(bytes, decode ? sizeof bytes : 1);
    if (n == HostReadEnded) {
      keyboard.ended = true;
      // The terminal itself hung up: the screen on it is gone as well.
      if (Host.consoleGone()) BiosConsoleLost();
      if (decode && keyboard.decoderReady) {
        // What was pending is typed as it stands.
        KeyDecoderTick(keyboard.decoder, NowMs() + 1000000u);
        continue;
      }
      return;
    }
    if (n <= 0) return;
    if (decode) DecoderSetUp();
    for (int i = 0; i < n; ++i) {
      if (decode) {
        KeyDecoderPush(keyboard.decoder, bytes[i], NowMs());
      } else {
        BufferPut(bytes[i]);
      }
    }
  }
}

void BiosConsoleLost() {
  keyboard.ended = true;
  bool screen = PortsLineOpen();
  if (screen) {
    screenQueue.dropped = true;
    screenQueue.count = 0;
  }
  Host.consoleDrop(screen);
}

bool BiosKeyboardWantsKeys() { return !keyboard.ended && !BufferFull(); }

int BiosKeyboardTimeout() {
  if (!keyboard.decoderReady) return -1;
  return KeyDecoderTimeout(keyboard.decoder, NowMs());
}

std::uint32_t BiosTickCount() {
  // 1193180 / 65536 ticks a second, taken from one clock reading: the
  // nanoseconds times 298295 / 16384e9, the same fraction in lowest terms,
  // worked in two parts so that 64 bits hold every product.
  constexpr std::uint64_t kNanosPerPart = 16384000000000u;
  std::uint64_t nanos = Host.monotonicNanos();
  std::uint64_t parts = nanos / kNanosPerPart;
  std::uint64_t rest = nanos % kNanosPerPart;
  return static_cast<std::uint32_t>(parts * 298295u + rest * 298295u / kNanosPerPart);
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
      PcWantStep();  // room for a key the decoder holds
      return true;
    }
    if (keyboard.ended) return false;
    PcIdle();
  }
}

bool BiosKeyWaiting(std::uint8_t index, std::uint16_t& key) {
  PcStep();
  std::uint8_t waiting = static_cast<std::uint8_t>((keyboard.tail - keyboard.head) & 15);
  if (index >= waiting) return false;
  key = keyboard.slots[(keyboard.head + index) & 15];
  return true;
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

void BiosSetScrollRows(std::uint8_t bottom) {
  std::uint8_t row, column;
  ScreenModelCursor(screen, row, column);
  // The region goes to the terminal beside the text, whose renderer lets
  // no such sequence through: what the screen was given goes first.
  PcStep();
  ScreenFlush();
  if (!screenQueue.dropped && !Host.consoleScrollRows(bottom)) ScreenFailed();
  ScreenModelSetScrollRows(screen, bottom);
  BiosSetCursor(row, column);
}

void ConsoleWrite(std::string_view bytes) {
  PcStep();
  ScreenModelFeed(screen, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (screenQueue.dropped) return;
  if (!Host.consoleQueued) {
    if (!Host.consoleWrite(bytes.data(), bytes.size())) ScreenFailed();
    return;
  }
  while (!bytes.empty()) {
    if (screenQueue.count == sizeof screenQueue.bytes) ScreenFlush();
    std::size_t room = sizeof screenQueue.bytes - screenQueue.count;
    std::size_t take = bytes.size() < room ? bytes.size() : room;
    std::memcpy(screenQueue.bytes + screenQueue.count, bytes.data(), take);
    screenQueue.count += take;
    bytes.remove_prefix(take);
  }
}

bool BiosFlushScreen() { return ScreenFlushQuietly(); }

void BiosFlushScreenChecked() { ScreenFlush(); }

void BiosReset() {
  keyboard = KeyboardBuffer{};
  ScreenModelReset(screen);
  screenQueue = ScreenQueue{};
}
