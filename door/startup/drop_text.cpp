// Text drop-file reader (to come: every kind reports its file missing).
#include "door/startup/drop_files.h"
#include "door/startup/fatal_error.h"
#include "door/startup/session.h"

const TextDropLayout* TextDropLayoutFor(char) { return nullptr; }

Text79 DropFilePath(std::string_view, std::string_view fileName) { return Text79(fileName); }

void ReadTextDropFile(const TextDropLayout& layout, std::string_view switchText) {
  if (DoorSession.DropFileSeen) DoorFatalError(7, "");
  DoorSession.DropFileSeen = true;
  DoorFatalError(4, DropFilePath(switchText, layout.FileName.View()).View());
}
