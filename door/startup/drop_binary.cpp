// Binary drop-file readers (to come: every kind reports its file missing).
#include "door/startup/drop_files.h"
#include "door/startup/fatal_error.h"
#include "door/startup/session.h"

const DropRecordLayout* DropRecordLayoutFor(char) { return nullptr; }

void ReadDropRecord(const DropRecordLayout& layout, std::string_view switchText) {
  if (DoorSession.DropFileSeen) DoorFatalError(7, "");
  DoorSession.DropFileSeen = true;
  DoorFatalError(4, DropFilePath(switchText, layout.FileName.View()).View());
}

void ReadFixedDropFile(std::string_view fileName, std::string_view switchText) {
  if (DoorSession.DropFileSeen) DoorFatalError(7, "");
  DoorSession.DropFileSeen = true;
  DoorFatalError(4, DropFilePath(switchText, fileName).View());
}
