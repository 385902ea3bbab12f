// A door on the kit, for the end-to-end tests: it names every key it reads
// ("key 4800"), reads a line after an l ("line [text]"), and ends on a q.
// The time allowance is enforced; the goodbye hook names the way out
// ("goodbye TimeUsedUp"). With /+hooks the sysop's chat and time keys are
// on, the time warning has a text of the door's, and the door "redraws"
// after a chat or a warning.
#include <cstdio>
#include <string>
#include <string_view>

#include "quillbox/door.h"

#include "tests/doors/reason_name.h"

namespace {

void Say(std::string_view text) { quillbox::WriteLine(text); }

void Goodbye(quillbox::EndReason reason) { Say(std::string("goodbye ") + ReasonName(reason)); }

void ChatEnded() { Say("redraw after chat"); }

void TimeWarning(int minutesLeft) { Say("redraw after warning " + std::to_string(minutesLeft)); }

}  // namespace

int main(int argc, char** argv) {
  quillbox::Start(argc, argv, {"KITDOOR", "1.0", "KITDOOR.DOC", "KITDOOR.ERR", "", "+"});
  quillbox::OnGoodbye(Goodbye);
  int at = quillbox::ExtraSwitchPosition('+');
  if (at > 0 && quillbox::Argument(at) == "/+hooks") {
    quillbox::EnableSysopKeys(true, true);
    quillbox::OnChatEnded(ChatEnded);
    quillbox::OnTimeWarning(TimeWarning);
    quillbox::SetTimeWarning("Hurry: {} min!");
  }
  quillbox::EnforceTimeLimit(true);
  Say("ready");
  for (;;) {
    int key = quillbox::ReadKey();
    char text[16];
    std::snprintf(text, sizeof text, "key %04X", key);
    Say(text);
    if (key == 'l') Say("line [" + quillbox::ReadLine() + "]");
    if (key == 'q') quillbox::End(0);
  }
}
