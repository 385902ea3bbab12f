// The line editor with any key sequence. The first byte picks how the keys
// arrive: as plain keys, or as terminal bytes to decode (so the sysop's F9
// and F10 can end the door). The rest are the keys; when they run out the
// keyboard ends, which ends the door with its report.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/thought_board.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/test_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FuzzInput input;
  TestHost.keyboardIsTerminal = (data[0] & 1) != 0;
  TestHost.keys.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  TestHost.keyboardEnds = true;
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
