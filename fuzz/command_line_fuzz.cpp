// The command line through DoorInit: the input is the arguments, split at
// NUL bytes. A fatal start-up report is an expected end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "door/startup/door_init.h"
#include "door/startup/session.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/test_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input;
  std::vector<std::string> args;
  std::string arg;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  if (size != 0) args.push_back(arg);
  TestSetArguments(args);
  TestHost.keyboardEnds = true;
  DoorSession.CallerName = "Sysop";
  FuzzRun([] { DoorInit("FERNWICK.DOC", "", "QUILLBOX.ERR", "QUILLBOX", "1.2", CharSet{}); });
  return 0;
}
