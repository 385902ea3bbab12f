// The command line through DoorInit: the input is the arguments, split at
// NUL bytes. A fatal start-up report is an expected end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "door/startup/door_init.h"
#include "door/startup/session.h"
#include "fuzz/fuzz_support.h"
#include "platform/host/host.h"
#include "tests/support/test_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input;
  // The platform keeps views of the arguments: they live until the next input.
  static std::vector<std::string> args;
  static std::vector<char*> argv;
  args.assign(1, "quillbox");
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
  argv.clear();
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  HostSetArguments(static_cast<int>(args.size()), argv.data());
  TestHost.keyboardEnds = true;
  DoorSession.CallerName = "Sysop";
  FuzzRun([] { DoorInit("FERNWICK.DOC", "", "QUILLBOX.ERR", "QUILLBOX", "1.2", CharSet{}); });
  return 0;
}
