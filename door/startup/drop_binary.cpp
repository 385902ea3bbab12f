// Binary drop-file readers (to come: every kind reports its file missing).
#include "door/startup/drop_files.h"
#include "door/startup/fatal_error.h"
#include "door/startup/session.h"

namespace {

const DropRecordLayout kPCBoardSys = {"PCBoard.Sys", 84, 25, 61, NoOffset, 125, NoOffset,
                                      StylePCBoardSys};
const DropRecordLayout kLastUserDat = {"LastUser.Dat", 104, 32, 1030, 173, 1026, 1024,
                                       StyleLastUserDat};

}  // namespace

const DropRecordLayout* DropRecordLayoutFor(char switchLetter) {
  if (switchLetter == 'P') return &kPCBoardSys;
  if (switchLetter == 'O') return &kLastUserDat;
  return nullptr;
}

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
