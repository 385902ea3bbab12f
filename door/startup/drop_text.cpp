// Text drop-file reader (to come: every kind reports its file missing).
#include "door/startup/drop_files.h"
#include "door/startup/fatal_error.h"
#include "door/startup/session.h"

namespace {

struct TextKind {
  char letter;
  TextDropLayout layout;
};

// Name, time (unit), page and port lines of each text kind, and its extra step.
const TextKind kTextKinds[] = {
    {'2', {"Jumper.Dat", 5, 8, true, NoLine, 9, 4, ExtraJumperDat}},
    {'4', {"Chain.Txt", 2, 16, false, 10, 21, 1, ExtraChainTxt}},
    {'5', {"CurrUser.BBS", 1, 13, true, NoLine, 6, 1, ExtraNone}},
    {'6', {"SFDoors.Dat", 2, 7, true, NoLine, 6, 1, ExtraSFDoorsDat}},
    {'D', {"Door.Sys", 1, 4, true, NoLine, 2, 1, ExtraNone}},
    {'F', {"UserInfo.Txt", 1, 4, false, NoLine, 5, 1, ExtraNone}},
    {'H', {"Info.Txt", 1, 7, true, NoLine, 3, 1, ExtraInfoLocal}},
    {'M', {"Number.Txt", 1, 4, false, NoLine, 5, 1, ExtraNone}},
    {'R', {"DoorInfo.Def", 7, 12, true, NoLine, 4, 4, ExtraLastName}},
    {'S', {"Door.Sys", 10, 19, true, 21, 1, 4, ExtraNone}},
    {'W', {"CallInfo.BBS", 1, 5, true, 23, 29, 4, ExtraCallInfoLocal}},
};

}  // namespace

const TextDropLayout* TextDropLayoutFor(char switchLetter) {
  for (const TextKind& kind : kTextKinds) {
    if (kind.letter == switchLetter) return &kind.layout;
  }
  return nullptr;
}

Text79 DropFilePath(std::string_view, std::string_view fileName) { return Text79(fileName); }

void ReadTextDropFile(const TextDropLayout& layout, std::string_view switchText) {
  if (DoorSession.DropFileSeen) DoorFatalError(7, "");
  DoorSession.DropFileSeen = true;
  DoorFatalError(4, DropFilePath(switchText, layout.FileName.View()).View());
}
