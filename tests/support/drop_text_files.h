// Text drop files for the tests at both levels: a file built from its
// numbered lines, and one file of each text kind with what the parser makes
// of it (tests/core) and what the door's reader leaves in DoorSession
// (tests/door), both as transcripts.
#pragma once

#include <map>
#include <string>

// In the unnamed namespace, as the case tables are, so that case_names.h's
// printer finds the kind files.
namespace {

using LineMap = std::map<int, std::string>;

// A drop file holding the given lines, every other line up to the last one
// empty, each followed by `end`.
inline std::string DropLines(const LineMap& lines, const std::string& end = "\r\n") {
  std::string bytes;
  int last = lines.empty() ? 0 : lines.rbegin()->first;
  for (int n = 1; n <= last; ++n) {
    auto it = lines.find(n);
    if (it != lines.end()) bytes += it->second;
    bytes += end;
  }
  return bytes;
}

struct TextKindFile {
  const char* name;
  char letter;
  const char* fileName;  // the layout's file name, or null for the table's
  const char* written;   // the file as the BBS names it
  LineMap lines;
  const char* fields;    // the parser's fields
  const char* session;   // DoorSession's caller fields after the reader
};

// Each file offers 45 minutes (2700 seconds for the kinds that count
// seconds) to JOHN DOE.
inline const TextKindFile kTextKindFiles[] = {
    {"JumperDat", '2', nullptr, "JUMPER.DAT",
     {{3, "Lakeside"}, {5, "JOHN"}, {6, "DOE"}, {8, "45"}, {9, "COM2"}},
     "name 'JOHN DOE', 45 min, COM2 IRQ3, info 'Lakeside'",
     "name 'JOHN DOE', 43 min, page 24, remote COM2 IRQ3, info 'Lakeside'"},
    {"ChainTxt", '4', nullptr, "CHAIN.TXT",
     {{1, "17"}, {2, "JOHN DOE"}, {3, "John Doe"}, {10, "25"}, {15, "1"}, {16, "2700"}, {21, "2"}},
     "name 'JOHN DOE', 45 min, page 24, COM2 IRQ3, info '#17 John Doe'",
     "name 'JOHN DOE', 43 min, page 24, remote COM2 IRQ3, info '#17 John Doe'"},
    {"CurrUserBbs", '5', nullptr, "CURRUSER.BBS",
     {{1, "JOHN DOE"}, {6, "3"}, {13, "45"}},
     "name 'JOHN DOE', 45 min, COM3",
     "name 'JOHN DOE', 43 min, page 24, remote COM3 IRQ4"},
    {"SFDoorsDat", '6', nullptr, "SFDOORS.DAT",
     {{1, "17"}, {2, "JOHN DOE"}, {5, "1"}, {6, "4"}, {7, "45"}},
     "name 'JOHN DOE', 45 min, COM4 IRQ3, info '#17'",
     "name 'JOHN DOE', 43 min, page 24, remote COM4 IRQ3, info '#17'"},
    {"DoorSysShort", 'D', nullptr, "door.sys",
     {{1, "JOHN DOE"}, {2, "1"}, {4, "45"}},
     "name 'JOHN DOE', 45 min, COM1",
     "name 'JOHN DOE', 43 min, page 24, remote COM1 IRQ4"},
    {"UserInfoTxt", 'F', nullptr, "USERINFO.TXT",
     {{1, "JOHN DOE"}, {4, "2700"}, {5, "4"}},
     "name 'JOHN DOE', 45 min, COM4 IRQ3",
     "name 'JOHN DOE', 43 min, page 24, remote COM4 IRQ3"},
    {"InfoTxt", 'H', nullptr, "INFO.TXT",
     {{1, "JOHN DOE"}, {2, "CALLER IS LOCAL"}, {3, "5"}, {7, "45"}},
     "name 'JOHN DOE', 45 min, caller local",
     "name 'JOHN DOE', 43 min, page 24, local COM1 IRQ4, drop file local"},
    {"NumberTxt", 'M', nullptr, "NUMBER.TXT",
     {{1, "JOHN DOE"}, {4, "2700"}, {5, "0"}},
     "name 'JOHN DOE', 45 min, port local, caller local",
     "name 'JOHN DOE', 43 min, page 24, local COM1 IRQ4, drop file local"},
    {"DoorInfoDef", 'R', nullptr, "DOORINFO.DEF",
     {{4, "COM2"}, {7, "JOHN"}, {8, "DOE"}, {12, "45"}},
     "name 'JOHN DOE', 45 min, COM2 IRQ3",
     "name 'JOHN DOE', 43 min, page 24, remote COM2 IRQ3"},
    {"DorInfo1Def", 'R', "DorInfo1.Def", "DORINFO1.DEF",
     {{4, "COM1"}, {7, "JOHN"}, {8, "DOE"}, {12, "45"}},
     "name 'JOHN DOE', 45 min, COM1",
     "name 'JOHN DOE', 43 min, page 24, remote COM1 IRQ4"},
    {"DoorSysGap", 'S', nullptr, "DOOR.SYS",
     {{1, "COM2:"}, {10, "JOHN DOE"}, {19, "45"}, {21, "24"}, {52, ""}},
     "name 'JOHN DOE', 45 min, page 24, COM2 IRQ3",
     "name 'JOHN DOE', 43 min, page 24, remote COM2 IRQ3"},
    {"CallInfoBbs", 'W', nullptr, "CALLINFO.BBS",
     {{1, "JOHN DOE"}, {5, "45"}, {23, "30"}, {28, "REMOTE"}, {29, "COM2"}},
     "name 'JOHN DOE', 45 min, page 29, COM2 IRQ3",
     "name 'JOHN DOE', 43 min, page 29, remote COM2 IRQ3"},
};

}  // namespace
