// The start-up error log's end. The first byte picks the error reported;
// the rest is QUILLBOX.ERR as it was. The real start-up error path runs on
// it (DoorFatalError, as DoorInit ends), after a first run on no log at all
// has shown what the record is. The log must then be the old one up to the
// first DOS end-of-file mark (1Ah) in its last 128 bytes, or all of it when
// there is none there, followed by that record whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "door/startup/fatal_error.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/start_up.h"

namespace {

constexpr const char* kLog = "QUILLBOX.ERR";

// Errors that are logged, with the text their message takes.
constexpr struct {
  std::uint8_t code;
  const char* text;
} kErrors[] = {{1, ""}, {3, "Opus-CBCS 1.13 "}, {4, "DOOR.SYS"}, {5, "DORINFO1.DEF"},
               {9, "C:\\NO\\SUCH"}, {12, ""}, {18, "2F8X"}, {21, ""}};

std::string ReadLog() {
  std::string text;
  std::FILE* f = std::fopen(kLog, "rb");
  if (f == nullptr) FuzzFinding("no error log after an error");
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

void Report(std::uint8_t which) {
  StartAsDoorInit();
  const auto& error = kErrors[which % (sizeof kErrors / sizeof kErrors[0])];
  int code = FuzzRun([&] { DoorFatalError(error.code, error.text); });
  if (code != 0) FuzzFinding("a start-up error that did not end with code 0");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FuzzInput input;
  Report(data[0]);
  std::string record = ReadLog();
  if (std::remove(kLog) != 0) FuzzFinding("cannot remove the first log");

  std::string old(reinterpret_cast<const char*>(data + 1), size - 1);
  FuzzWriteFile(kLog, data + 1, size - 1);
  Report(data[0]);

  std::size_t window = old.size() > 128 ? old.size() - 128 : 0;
  std::size_t mark = old.find('\x1a', window);
  std::string kept = mark == std::string::npos ? old : old.substr(0, mark);
  if (ReadLog() != kept + record) FuzzFinding("the record is not where the log's text ends");
  return 0;
}
