// What every fuzz target shares: a scratch folder emptied for each input,
// the test backends of the virtual PC, and checks that the door's bounded
// texts hold within their capacities.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

// Reports a finding and aborts, so that libFuzzer keeps the input. The
// folders FuzzTempFolder made are removed first.
[[noreturn]] void FuzzFinding(const char* what);

// Makes a new folder under $TMPDIR (/tmp when unset), quillbox-fuzz-<stem>
// and six random characters, removed with all in it at the process's end
// and at a finding. A crash, a sanitizer's report or a time-out ends the
// process without either: scripts/fuzz gives each target a TMPDIR of its
// own and removes it after.
std::string FuzzTempFolder(const char* stem);

// For the life of one input: a fresh virtual PC with the test backends, in an
// empty scratch folder (one per process, emptied for each input) made the
// current directory; the folder libFuzzer started in is current again after.
class FuzzInput {
 public:
  FuzzInput();
  ~FuzzInput();
};

// Writes bytes to a file of the scratch folder.
void FuzzWriteFile(const char* name, const std::uint8_t* data, std::size_t size);

// Runs body as the door's process: returns the exit code it ended with, or
// -1 when it returned. Any code but -1, 0, 1, 2 and 3 is a finding.
int FuzzRun(const std::function<void()>& body);

template <std::size_t N>
void FuzzCheckText(const Text<N>& text, const char* what) {
  if (text.Length() > N) FuzzFinding(what);
}

// Every program-wide text: the thought slots and the session record's.
void FuzzCheckState();

// A caller on COM1's simulated modem whose bytes come at given moments.
// Read from fuzzer bytes: each byte is one the caller sends, except that
// FFh starts a command with the next byte: FFh FFh sends FFh; FFh n, n from
// 1, lets n * 4 ms pass before the bytes after it; FFh 0 is a mark (what it
// stands for is the target's: onMark runs when it is due).
struct FuzzCallerEvent {
  std::uint32_t dueMs;  // after the start
  bool mark;
  std::uint8_t byte;
};

struct FuzzCallerLine {
  std::vector<FuzzCallerEvent> events;
  std::size_t sent = 0;       // events put on the line (or run) so far
  std::uint32_t startMs = 0;  // by the BIOS tick count
  std::function<void()> onMark;
};
extern FuzzCallerLine FuzzCaller;

// The events of data, at most maxBytes caller bytes of them.
void FuzzCallerRead(const std::uint8_t* data, std::size_t size, std::size_t maxBytes);
// From now on each event goes out in the idle step before the tick it is
// due at (TestHost.onWait); those due at once go out now.
void FuzzCallerStart();
// Every event not yet out goes out now, the schedule's end.
void FuzzCallerSendRest();
// A kit door with a remote caller on COM1, the link open: the kit's input
// state fresh, no ending yet.
void FuzzKitRemoteCaller();
