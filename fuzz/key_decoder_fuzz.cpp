// The local keyboard decoder. The first byte picks the terminal type and
// whether its keyboard speaks as a Linux terminal's (DEL for Backspace,
// UTF-8 text) or gives bytes as they are; then
// every byte is pushed, except that FFh starts a command with the next byte:
// FFh FFh pushes FFh, FFh n lets n * 4 ms pass, ticks and takes every key.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/host/terminal_keys.h"

namespace {

const char* const kTerms[] = {nullptr, "xterm", "linux", "vt220", "rxvt", "screen", "ansi", "dumb"};
constexpr std::size_t kTermCount = sizeof kTerms / sizeof kTerms[0];

// Building a table reads terminfo: done once per terminal, then copied.
const KeyDecoder& Template(std::size_t which, bool linuxKeyboard) {
  static KeyDecoder* built[2][kTermCount] = {};
  KeyDecoder*& slot = built[linuxKeyboard ? 1 : 0][which];
  if (slot == nullptr) {
    slot = new KeyDecoder;
    static KeyDecoderKeyboard keyboard;
    keyboard.EraseBytes[0] = 0x7F;
    keyboard.EraseCount = 1;
    keyboard.Utf8 = true;
    Cp437InitBuiltIn(keyboard.Cp437);
    KeyDecoderInitForTerm(*slot, kTerms[which], linuxKeyboard ? &keyboard : nullptr);
  }
  return *slot;
}

KeyDecoder d;
std::size_t pushed = 0;
std::size_t popped = 0;

void Check(std::uint32_t now) {
  if (d.PendingCount > kKeySequenceMax) FuzzFinding("pending bytes over their capacity");
  if (d.QueueCount > kKeyQueueMax) FuzzFinding("queued keys over their capacity");
  if (d.QueueHead >= kKeyQueueMax) FuzzFinding("queue head outside the queue");
  if (d.Swallow > KeySwallowFinalOnly) FuzzFinding("swallow state out of range");
  const Utf8Decoder& text = d.Utf8Text.Decoder;
  if (text.Need > 3 || (!d.Utf8 && text.Need != 0)) FuzzFinding("a UTF-8 character out of bounds");
  int t = KeyDecoderTimeout(d, now);
  if (t < -1 || t > static_cast<int>(d.DelayMs)) FuzzFinding("escape timeout out of range");
  if ((d.PendingCount != 0 || d.Swallow != KeySwallowNone) && t < 0) {
    FuzzFinding("bytes pending with no timeout");
  }
  if (d.Swallow != KeySwallowNone && d.SwallowedCount >= kKeySequenceMax) {
    FuzzFinding("a sequence swallowed past its length");
  }
  if (t >= 0 && now - d.SequenceSinceMs > kKeySpanDelays * d.DelayMs) {
    FuzzFinding("a sequence held past its whole time");
  }
}

void PopAll() {
  std::uint16_t key;
  while (KeyDecoderPop(d, key)) {
    ++popped;
    if (d.Utf8 && key == 0x0E7F) FuzzFinding("DEL typed on a keyboard whose Backspace sends it");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::memcpy(&d, &Template(data[0] % kTermCount, (data[0] / kTermCount) % 2 == 1), sizeof d);
  std::size_t tableCount = d.TableCount;
  pushed = popped = 0;
  std::uint32_t now = 0xFFFFF000u;  // the millisecond clock wraps during a run
  for (std::size_t i = 1; i < size; ++i) {
    std::uint8_t byte = data[i];
    if (byte == 0xFF && i + 1 < size) {
      std::uint8_t arg = data[++i];
      if (arg != 0xFF) {
        now += static_cast<std::uint32_t>(arg) * 4u;
        KeyDecoderTick(d, now);
        Check(now);
        PopAll();
        continue;
      }
    }
    KeyDecoderPush(d, byte, now);
    ++pushed;
    Check(now);
  }
  KeyDecoderTick(d, now + 100000u);
  PopAll();
  if (d.PendingCount != 0 || d.Swallow != KeySwallowNone) FuzzFinding("bytes pending after the delay");
  if (KeyDecoderTimeout(d, now + 100000u) != -1) FuzzFinding("a timeout with nothing pending");
  if (popped > pushed) FuzzFinding("more keys than bytes");
  if (d.TableCount != tableCount) FuzzFinding("the table changed while decoding");
  return 0;
}
