// The line editor with any key sequence. The first byte picks how the keys
// arrive: bit 0 set, as terminal bytes to decode at the local keyboard (so
// the sysop's F9 and F10 can end the door), else as plain keys; bit 1 set,
// from a caller on COM1's simulated modem instead. The rest are the keys.
// When they run out the keyboard ends (the door's report) or the caller
// falls silent (the inactivity exit).
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/thought_board.h"
#include "door/link/link_port.h"
#include "door/startup/session.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FuzzInput input;
  TestHost.keyboardIsTerminal = (data[0] & 1) != 0;
  std::string keys(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 2) != 0) {
    DoorSession.LocalOnly = false;
    DoorSession.RemoteActive = true;
    DoorOpenPort();
    SimModem[0].toDoor = keys;
  } else {
    TestHost.keys = keys;
    TestHost.keyboardEnds = true;
  }
  for (int i = 1; i <= 12; ++i) ThoughtLines[i] = " ";
  ThoughtLines[13] = "kept";
  CurrentLine = 1;
  EntryFinished = false;
  FuzzRun(EditThought);
  if (CurrentLine < 1 || CurrentLine > 11) FuzzFinding("CurrentLine left the editor's slots");
  for (int i = 1; i <= 11; ++i) {
    if (ThoughtLines[i].Length() > 70) FuzzFinding("an editor line over 70 characters");
  }
  if (!(ThoughtLines[12] == " ")) FuzzFinding("the editor wrote slot 12");
  if (!(ThoughtLines[13] == "kept")) FuzzFinding("the editor wrote slot 13");
  return 0;
}
