// What every fuzz target shares: a scratch folder emptied for each input,
// the test backends of the virtual PC, and checks that the door's bounded
// texts hold within their capacities.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/text.h"

// Reports a finding and aborts, so that libFuzzer keeps the input.
[[noreturn]] void FuzzFinding(const char* what);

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
