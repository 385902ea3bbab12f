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
// - F10 ends the door before the line's quiet time is over.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input;
  quillbox::KitInputReset();
  DoorEnding = DoorEndUnknown;
  DoorSession.LocalOnly = false;
  DoorSession.RemoteActive = true;
  DoorSession.PageLength = 24;
  DoorOpenPort();
  TestHost.keyboardIsTerminal = true;

  FuzzCallerRead(data, size, kMaxBytes);
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint32_t> due;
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
  FuzzCaller.onMark = [] { TestHost.keys += "\x1b[21~"; };

  std::vector<int> keys;
  std::uint32_t endedMs;
  int code = FuzzRun([&] {
    FuzzCallerStart();
    while (keys.size() < bytes.size()) {
      int key = quillbox::ReadKey();
      keys.push_back(key);
      if (key == kLast && FuzzCaller.sent == FuzzCaller.events.size() && !quillbox::KeyWaiting()) break;
    }
  });
  endedMs = FuzzNowMs() - FuzzCaller.startMs;

  std::size_t at = 0;
  for (int key : keys) {
    while (at < bytes.size() && bytes[at] != kEsc && !(key < 256 && bytes[at] == key)) ++at;
    if (at == bytes.size()) FuzzFinding("a key from nothing");
    ++at;
  }

  if (f10) {
    if (code != 0 || DoorEnding != DoorEndSysopReturn) FuzzFinding("F10 did not end the door");
    if (endedMs >= lastByteDue) FuzzFinding("F10 waited past the line's quiet time");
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
