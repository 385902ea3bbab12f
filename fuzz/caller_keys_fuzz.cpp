// The kit's caller keys (ReadKey) with the caller's bytes arriving when the
// input says: on the schedule of FuzzCallerRead, each byte after its gap; a
// mark is the sysop pressing F10. After the last byte the line is quiet for
// 1.5 s, far past any key gap, and then a last byte, 'z', comes.
// The door reads keys until that 'z' (or until F10 ends it):
// - no key from nothing: each key stands, in order, for a byte of its own,
//   that byte itself or the ESC that began a sequence;
// - every byte is consumed, and the last one comes out as itself;
// - where every ESC is followed by a gap longer than the key gap, each byte
//   is a key as it is;
// - F10 ends the door within a second of being pressed, whatever the caller
//   keeps sending;
// - no sequence is held open past its bounds: whenever the PC sleeps with a
//   sequence waiting for more, every byte taken so far has been looked at,
//   and the sequence started at the last ESC among them or before it, so
//   the bytes from that ESC on are at most 16 (kKeySequenceMax), that ESC
//   came less than the whole time of a sequence ago (eight key gaps), and
//   the last byte less than one key gap ago. A byte is taken at the tick
//   after it is due, and the decoder looks at its clock each tick: two
//   ticks of slack.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/key_decoder.h"
#include "door/link/end_cause.h"
#include "door/link/link_port.h"
#include "door/startup/session.h"
#include "fuzz/fuzz_support.h"
#include "kit/input_internal.h"
#include "quillbox/door.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

namespace {

constexpr std::size_t kMaxBytes = 1000;  // within the receive ring
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kLast = 'z';
constexpr std::uint32_t kQuietMs = 1500;
// Longer than any wait for the rest of a sequence (250 ms and a tick).
constexpr std::uint32_t kLoneEscGapMs = 500;
// The caller's key gap (250 ms and a tick), a whole sequence's time, and
// the slack of two ticks a byte's arrival and the decoder's look may take.
constexpr std::uint32_t kKeyGapMs = 305;
constexpr std::uint32_t kWholeMs = kKeySpanDelays * kKeyGapMs;
constexpr std::uint32_t kSlackMs = 110;
// The longest F10 may take to act once pressed.
constexpr std::uint32_t kF10Ms = 1000;

std::vector<std::uint8_t> bytes;     // the caller's, in order, the last 'z' among them
std::vector<std::uint32_t> due;      // when each is due, after the start
std::vector<std::size_t> bytesUpTo;  // [i]: the caller's bytes among the first i events
bool pressed = false;                // the sysop has pressed F10
std::uint32_t pressedMs = 0;         // when, by the BIOS tick count

// At each idle step, before the next bytes go out: a sequence waiting for
// more keeps within its bounds.
void CheckSequenceBounds() {
  if (pressed || !quillbox::KitDecoderWaiting()) return;
  std::size_t sent = bytesUpTo[FuzzCaller.sent];
  std::size_t taken = sent - SimModem[0].toDoor.size();
  std::size_t esc = taken;
  for (std::size_t back = 1; back <= taken && back <= kKeySequenceMax; ++back) {
    if (bytes[taken - back] == kEsc) {
      esc = taken - back;
      break;
    }
  }
  if (esc == taken) FuzzFinding("a sequence held past 16 bytes");
  std::uint32_t now = quillbox::KitNowMs() - FuzzCaller.startMs;
  if (now - due[esc] > kWholeMs + kSlackMs) FuzzFinding("a sequence held past its whole time");
  if (now - due[taken - 1] > kKeyGapMs + kSlackMs) FuzzFinding("a sequence held past its key gap");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input;
  FuzzKitRemoteCaller();
  TestHost.keyboardIsTerminal = true;

  FuzzCallerRead(data, size, kMaxBytes);
  bytes.clear();
  due.clear();
  bytesUpTo.clear();
  bool f10 = false;
  std::uint32_t lastDue = 0;
  for (const FuzzCallerEvent& e : FuzzCaller.events) {
    lastDue = e.dueMs;
    if (e.mark) {
      f10 = true;
      continue;
    }
    bytes.push_back(e.byte);
    due.push_back(e.dueMs);
  }
  bool everyEscAlone = true;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == kEsc && due[i + 1] - due[i] < kLoneEscGapMs) everyEscAlone = false;
  }
  std::uint32_t lastByteDue = lastDue + kQuietMs;
  FuzzCaller.events.push_back({lastByteDue, false, kLast});
  bytes.push_back(kLast);
  due.push_back(lastByteDue);
  bytesUpTo.push_back(0);
  for (const FuzzCallerEvent& e : FuzzCaller.events) bytesUpTo.push_back(bytesUpTo.back() + (e.mark ? 0 : 1));
  pressed = false;
  FuzzCaller.onMark = [] {
    TestHost.keys += "\x1b[21~";
    if (!pressed) pressedMs = quillbox::KitNowMs();
    pressed = true;
  };

  std::vector<int> keys;
  std::uint32_t endedMs;
  int code = FuzzRun([&] {
    FuzzCallerStart();
    TestHost.onWait = [sendDue = TestHost.onWait] {
      CheckSequenceBounds();
      sendDue();
    };
    while (keys.size() < bytes.size()) {
      int key = quillbox::ReadKey();
      keys.push_back(key);
      if (key == kLast && FuzzCaller.sent == FuzzCaller.events.size() && !quillbox::KeyWaiting()) break;
    }
  });
  endedMs = quillbox::KitNowMs();

  std::size_t at = 0;
  for (int key : keys) {
    while (at < bytes.size() && bytes[at] != kEsc && !(key < 256 && bytes[at] == key)) ++at;
    if (at == bytes.size()) FuzzFinding("a key from nothing");
    ++at;
  }

  if (f10) {
    if (code != 0 || DoorEnding != DoorEndSysopReturn) FuzzFinding("F10 did not end the door");
    if (endedMs - pressedMs > kF10Ms) FuzzFinding("F10 acted more than a second after it was pressed");
    return 0;
  }
  if (code != -1) FuzzFinding("the reads ended the door");
  if (keys.empty() || keys.back() != kLast) FuzzFinding("the last byte did not come as itself");
  if (!SimModem[0].toDoor.empty() || quillbox::KeyWaiting()) FuzzFinding("bytes not consumed");
  if (everyEscAlone && keys != std::vector<int>(bytes.begin(), bytes.end())) {
    FuzzFinding("bytes with no sequence among them are not the keys");
  }
  return 0;
}
