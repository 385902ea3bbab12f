/*
 * Turns an input into a drop file in the scratch folder and a command line that names its kind,
 * runs DoorInit on both, then checks the port settings that a successful start leaves in
 * DoorSession. A start-up that ends the process is an accepted outcome, held only to FuzzRun's own
 * checks.
 */
#include "fuzz/drop_support.h"

#include <string>
#include <vector>

#include "door/startup/door_init.h"
#include "door/startup/session.h"
#include "fuzz/fuzz_support.h"
#include "platform/host/host.h"
#include "tests/support/test_host.h"

void RunDropFile(const DropKind* kinds, std::size_t kindCount, const std::uint8_t* data,
                 std::size_t size) {
  if (size < 2) return;
  FuzzInput input;
  const DropKind& kind = kinds[data[0] % kindCount];
  std::uint8_t flags = data[1];
  FuzzWriteFile(kind.fileName, data + 2, size - 2);

  static std::vector<std::string> args;
  static std::vector<char*> argv;
  args.assign(1, "quillbox");
  if (flags & 1) args.push_back("/N:Given_Name");
  if (flags & 2) args.push_back("/C:2");
  // With flag 8 an option "/D" becomes "/D:.", which names the current folder.
  args.push_back(std::string(kind.option) + ((flags & 8) ? ":." : ""));
  if (flags & 4) args.push_back("/L");
  argv.clear();
  // Pointers are taken only once args is complete, since a push_back that reallocates would leave
  // them dangling.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  HostSetArguments(static_cast<int>(args.size()), argv.data());
  TestHost.keyboardEnds = true;
  DoorSession.CallerName = "Sysop";
  int code = FuzzRun([] { DoorInit("FERNWICK.DOC", "", "QUILLBOX.ERR", "QUILLBOX", "1.2", CharSet{}); });
  if (code != -1) return;
  // Start-up succeeded: the port settings must name a real line.
  if (DoorSession.LocalOnly == DoorSession.RemoteActive) FuzzFinding("local and remote at once");
  if (DoorSession.IrqNumber > 15) FuzzFinding("an IRQ past 15");
  if (!DoorSession.LocalOnly && !DoorSession.SwitchISeen) {
    if (DoorSession.ComIndex > 3) FuzzFinding("a COM port past COM4");
    if (DoorSession.PortBase != ComBasePorts[DoorSession.ComIndex]) FuzzFinding("a port base off its COM port");
  }
}
