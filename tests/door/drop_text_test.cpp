// The text drop-file reader: each kind's lines, the directory rule, the
// number forms, the port signs, the order against earlier switches, the
// failures, and drop files written by real BBS software.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "door/startup/drop_files.h"
#include "door/startup/session.h"
#include "tests/support/case_names.h"
#include "tests/support/door_sys.h"
#include "tests/support/drop_file_test.h"
#include "tests/support/folders.h"
#include "tests/support/start_up.h"
#include "tests/support/test_host.h"

namespace {

using LineMap = std::map<int, std::string>;

// A drop file holding the given lines, every other line up to the last one
// empty, each followed by `end`.
std::string Lines(const LineMap& lines, const std::string& end = "\r\n") {
  std::string bytes;
  int last = lines.empty() ? 0 : lines.rbegin()->first;
  for (int n = 1; n <= last; ++n) {
    auto it = lines.find(n);
    if (it != lines.end()) bytes += it->second;
    bytes += end;
  }
  return bytes;
}

class DropText : public DropFileTest {
 protected:
  // Reads with the layout of the switch letter, the file name replaced
  // when given (as DoorInit does for the numbered kinds).
  int Read(char letter, const std::string& switchText, const char* fileName = nullptr) {
    TextDropLayout layout = *TextDropLayoutFor(letter);
    if (fileName != nullptr) layout.FileName = fileName;
    return RunToExit([&] { ReadTextDropFile(layout, switchText); });
  }
};

// ------------------------------------------------------------------ kinds

struct KindCase {
  const char* name;
  char letter;
  const char* fileName;      // layout's file name, or null for the table's
  const char* written;       // the file as the BBS names it
  LineMap lines;
  const char* callerName;
  const char* callerInfo;    // null: CallerInfoKnown stays clear
  int minutesLeft;
  int pageLength;
  bool localOnly;
  int comIndex;
  int irq;
  bool dropFileLocal;
};

class TextKinds : public DropText, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TextKinds, FillTheCallerFields) {
  const KindCase& c = GetParam();
  WriteFile(c.written, Lines(c.lines));
  ASSERT_EQ(Read(c.letter, std::string("/") + c.letter, c.fileName), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), c.callerName);
  EXPECT_TRUE(DoorSession.CallerNameKnown);
  EXPECT_EQ(DoorSession.CallerInfoKnown, c.callerInfo != nullptr);
  if (c.callerInfo != nullptr) {
    EXPECT_EQ(DoorSession.CallerInfo.View(), c.callerInfo);
  }
  EXPECT_EQ(DoorSession.MinutesLeft, c.minutesLeft);
  EXPECT_TRUE(DoorSession.TimeLimitActive);
  EXPECT_EQ(DoorSession.PageLength, c.pageLength);
  EXPECT_EQ(DoorSession.LocalOnly, c.localOnly);
  EXPECT_EQ(DoorSession.ComIndex, c.comIndex);
  EXPECT_EQ(DoorSession.IrqNumber, c.irq);
  EXPECT_EQ(DoorSession.DropFileLocal, c.dropFileLocal);
  EXPECT_TRUE(DoorSession.DropFileSeen);
  EXPECT_FALSE(DoorSession.LocalForced);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextKinds,
    ::testing::Values(
        KindCase{"JumperDat", '2', nullptr, "JUMPER.DAT",
                 {{3, "Lakeside"}, {5, "JOHN"}, {6, "DOE"}, {8, "45"}, {9, "COM2"}},
                 "JOHN DOE", "Lakeside", 43, 24, false, 1, 3, false},
        KindCase{"ChainTxt", '4', nullptr, "CHAIN.TXT",
                 {{1, "17"}, {2, "JOHN DOE"}, {3, "John Doe"}, {10, "25"}, {15, "1"},
                  {16, "2700"}, {21, "2"}},
                 "JOHN DOE", "#17 John Doe", 43, 24, false, 1, 3, false},
        KindCase{"CurrUserBbs", '5', nullptr, "CURRUSER.BBS",
                 {{1, "JOHN DOE"}, {6, "3"}, {13, "45"}},
                 "JOHN DOE", nullptr, 43, 24, false, 2, 4, false},
        KindCase{"SFDoorsDat", '6', nullptr, "SFDOORS.DAT",
                 {{1, "17"}, {2, "JOHN DOE"}, {5, "1"}, {6, "4"}, {7, "45"}},
                 "JOHN DOE", "#17", 43, 24, false, 3, 3, false},
        KindCase{"DoorSysShort", 'D', nullptr, "door.sys",
                 {{1, "JOHN DOE"}, {2, "1"}, {4, "45"}},
                 "JOHN DOE", nullptr, 43, 24, false, 0, 4, false},
        KindCase{"UserInfoTxt", 'F', nullptr, "USERINFO.TXT",
                 {{1, "JOHN DOE"}, {4, "2700"}, {5, "4"}},
                 "JOHN DOE", nullptr, 43, 24, false, 3, 3, false},
        KindCase{"InfoTxt", 'H', nullptr, "INFO.TXT",
                 {{1, "JOHN DOE"}, {2, "CALLER IS LOCAL"}, {3, "5"}, {7, "45"}},
                 "JOHN DOE", nullptr, 43, 24, true, 0, 4, true},
        KindCase{"NumberTxt", 'M', nullptr, "NUMBER.TXT",
                 {{1, "JOHN DOE"}, {4, "2700"}, {5, "0"}},
                 "JOHN DOE", nullptr, 43, 24, true, 0, 4, true},
        KindCase{"DoorInfoDef", 'R', nullptr, "DOORINFO.DEF",
                 {{4, "COM2"}, {7, "JOHN"}, {8, "DOE"}, {12, "45"}},
                 "JOHN DOE", nullptr, 43, 24, false, 1, 3, false},
        KindCase{"DorInfo1Def", 'R', "DorInfo1.Def", "DORINFO1.DEF",
                 {{4, "COM1"}, {7, "JOHN"}, {8, "DOE"}, {12, "45"}},
                 "JOHN DOE", nullptr, 43, 24, false, 0, 4, false},
        KindCase{"DoorSysGap", 'S', nullptr, "DOOR.SYS",
                 {{1, "COM2:"}, {10, "JOHN DOE"}, {19, "45"}, {21, "24"}, {52, ""}},
                 "JOHN DOE", nullptr, 43, 24, false, 1, 3, false},
        KindCase{"CallInfoBbs", 'W', nullptr, "CALLINFO.BBS",
                 {{1, "JOHN DOE"}, {5, "45"}, {23, "30"}, {28, "REMOTE"}, {29, "COM2"}},
                 "JOHN DOE", nullptr, 43, 29, false, 1, 3, false}),
    [](const auto& info) { return info.param.name; });

// ------------------------------------------------------------ directories

struct DirectoryCase {
  const char* name;
  const char* switchText;
  const char* fileName;  // layout's file name, or null
  const char* written;   // where the file lies, relative to the folder
};

class Directories : public DropText, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(Directories, FindTheFile) {
  const DirectoryCase& c = GetParam();
  char letter = c.switchText[1];
  LineMap lines = letter == 'R' ? LineMap{{7, "FOUND"}, {12, "45"}}
                                : LineMap{{1, "FOUND"}, {4, "45"}};
  WriteFile(c.written, Lines(lines));
  // Drive C: of the door is the folder "drivec".
  std::string drive = folder.path() + "/drivec";
  setenv("DOOR_DRIVE_C", drive.c_str(), 1);
  int exit = Read(letter, c.switchText, c.fileName);
  unsetenv("DOOR_DRIVE_C");
  ASSERT_EQ(exit, -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View().substr(0, 5), "FOUND");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Directories,
    ::testing::Values(DirectoryCase{"CurrentFolder", "/D", nullptr, "DOOR.SYS"},
                      DirectoryCase{"WithColon", "/D:C:\\BBS", nullptr, "drivec/BBS/DOOR.SYS"},
                      DirectoryCase{"WithoutColon", "/DC:\\BBS", nullptr, "drivec/bbs/Door.Sys"},
                      DirectoryCase{"EndingInBackslash", "/D:C:\\BBS\\", nullptr,
                                    "drivec/BBS/door.sys"},
                      DirectoryCase{"DriveOnly", "/DC:", nullptr, "drivec/DOOR.SYS"},
                      DirectoryCase{"Relative", "/D:BBS\\NODE1", nullptr, "bbs/node1/DOOR.SYS"},
                      DirectoryCase{"NumberedDorInfo", "/R:C:\\BBS", "DorInfo1.Def",
                                    "drivec/BBS/DORINFO1.DEF"},
                      DirectoryCase{"PlainDoorInfo", "/R:C:\\BBS", nullptr,
                                    "drivec/BBS/DOORINFO.DEF"},
                      DirectoryCase{"DirectoryRightAfterLetter", "/RX", nullptr,
                                    "X/DOORINFO.DEF"}),
    [](const auto& info) { return info.param.name; });

TEST_F(DropText, LinuxDirectoryIsTakenAsGiven) {
  WriteFile("bbs/node1/DOOR.SYS", Lines({{10, "JOHN DOE"}, {19, "45"}, {21, "24"}}));
  ASSERT_EQ(Read('S', "/S:" + folder.path() + "/bbs/node1", nullptr), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), "JOHN DOE");
}

// --------------------------------------------------------------- failures

struct FailureCase {
  const char* name;
  char letter;
  const char* switchText;
  const char* written;     // file written, or null
  std::string bytes;
  bool seenBefore;         // a drop-file switch came earlier
  int code;
  const char* message;     // the message line of the report
};

class Failures : public DropText, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, EndStartUpWithTheirCode) {
  const FailureCase& c = GetParam();
  std::filesystem::create_directory("BBS");
  if (c.written != nullptr) WriteFile(c.written, c.bytes);
  DoorSession.DropFileSeen = c.seenBefore;
  EXPECT_EQ(Read(c.letter, c.switchText), 0);
  std::string screen = TestHost.screen;
  EXPECT_NE(screen.find("\r\nERROR " + std::to_string(c.code) + "\r\n"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find(std::string("\r\n") + c.message + "\r\n"), std::string::npos) << screen;
  EXPECT_TRUE(DoorSession.DropFileSeen);
}

const std::string kGoodDoorSys = Lines({{1, "COM2:"}, {10, "JOHN DOE"}, {19, "45"}, {21, "24"}});

INSTANTIATE_TEST_SUITE_P(
    Cases, Failures,
    ::testing::Values(
        FailureCase{"NoSuchDirectory", 'S', "/S:NOPE", nullptr, "", false, 9,
                    "NOPE\\ is not a valid path."},
        FailureCase{"NoFileInDirectory", 'S', "/S:BBS", nullptr, "", false, 4,
                    "Unable to find BBS\\Door.Sys.  Check implementation or notify Sysop."},
        // A Linux directory that ends in "/" gets no backslash after it.
        FailureCase{"LinuxDirectoryWithSlash", 'S', "/S:BBS/", nullptr, "", false, 4,
                    "Unable to find BBS/Door.Sys.  Check implementation or notify Sysop."},
        FailureCase{"NoFileHere", 'D', "/D", nullptr, "", false, 4,
                    "Unable to find Door.Sys.  Check implementation or notify Sysop."},
        FailureCase{"SecondDropFile", 'S', "/S:BBS", "BBS/DOOR.SYS", kGoodDoorSys, true, 7,
                    "Duplicate directives."},
        FailureCase{"TimeNotANumber", 'S', "/S", "DOOR.SYS",
                    Lines({{10, "JOHN DOE"}, {19, "abc"}, {21, "24"}}), false, 5,
                    "Error in Door.Sys.  Check implementation."},
        FailureCase{"TimeEmpty", 'D', "/D:BBS", "BBS/DOOR.SYS", Lines({{1, "JOHN DOE"}}), false, 5,
                    "Error in BBS\\Door.Sys.  Check implementation."},
        FailureCase{"TimeWithInnerBlank", 'D', "/D", "DOOR.SYS",
                    Lines({{1, "JOHN DOE"}, {4, "4 5"}}), false, 5,
                    "Error in Door.Sys.  Check implementation."},
        FailureCase{"TimeOutOfRange", 'D', "/D", "DOOR.SYS",
                    Lines({{1, "JOHN DOE"}, {4, "1e999"}}), false, 5,
                    "Error in Door.Sys.  Check implementation."},
        FailureCase{"TimeAfterCtrlZ", 'S', "/S", "DOOR.SYS",
                    Lines({{10, "JOHN DOE"}, {12, "\x1a"}, {19, "45"}, {21, "24"}}), false, 5,
                    "Error in Door.Sys.  Check implementation."},
        FailureCase{"PageNotAnInteger", 'S', "/S", "DOOR.SYS",
                    Lines({{10, "JOHN DOE"}, {19, "45"}, {21, "24.0"}}), false, 5,
                    "Error in Door.Sys.  Check implementation."},
        FailureCase{"PageEmpty", 'W', "/W", "CALLINFO.BBS", Lines({{1, "JOHN DOE"}, {5, "45"}}),
                    false, 5, "Error in CallInfo.BBS.  Check implementation."}),
    [](const auto& info) { return info.param.name; });

TEST_F(DropText, MissingDirectoryIsNotCreated) {
  EXPECT_EQ(Read('S', "/S:NOPE"), 0);
  EXPECT_FALSE(folder.Exists("NOPE"));
  EXPECT_FALSE(folder.Exists("NOPE\\Door.Sys"));
}

// -------------------------------------------------------- names and times

TEST_F(DropText, NameLineIsCutAt39AndKeepsItsSpaces) {
  WriteFile("DOOR.SYS", Lines({{1, std::string(50, 'N')}, {4, "45"}}));
  ASSERT_EQ(Read('D', "/D"), -1);
  EXPECT_EQ(DoorSession.CallerName.View(), std::string(39, 'N'));

  StartAsDoorInit();
  WriteFile("DOOR.SYS", Lines({{1, "  JOHN DOE   "}, {4, "45"}}));
  ASSERT_EQ(Read('D', "/D"), -1);
  EXPECT_EQ(DoorSession.CallerName.View(), "  JOHN DOE   ");
}

TEST_F(DropText, NameLineBeyondTheEndIsEmptyButKnown) {
  // A layout without a time line: the file may end before its name line.
  TextDropLayout layout = {"Short.Dat", 5, NoLine, true, NoLine, 1, 1, ExtraNone};
  WriteFile("SHORT.DAT", Lines({{1, "x"}, {2, "y"}}));
  DoorSession.TimeLimitActive = true;
  ASSERT_EQ(RunToExit([&] { ReadTextDropFile(layout, "/X"); }), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), "");
  EXPECT_TRUE(DoorSession.CallerNameKnown);
  EXPECT_FALSE(DoorSession.TimeLimitActive);  // no time line: no allowance
}

struct LastNameCase {
  const char* name;
  std::string first, last, joined;
};

class LastNames : public DropText, public ::testing::WithParamInterface<LastNameCase> {};

TEST_P(LastNames, JoinFirstAndLast) {
  const LastNameCase& c = GetParam();
  WriteFile("DORINFO1.DEF", Lines({{4, "COM1"}, {7, c.first}, {8, c.last}, {12, "45"}}));
  ASSERT_EQ(Read('R', "/R", "DorInfo1.Def"), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), c.joined);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LastNames,
    ::testing::Values(LastNameCase{"Both", "JOHN", "DOE", "JOHN DOE"},
                      LastNameCase{"EmptyLast", "JOHN", "", "JOHN "},
                      LastNameCase{"CutAt39", std::string(30, 'F'), std::string(20, 'L'),
                                   std::string(30, 'F') + " " + std::string(8, 'L')},
                      LastNameCase{"LongFirstLeavesNoRoom", std::string(45, 'F'), "DOE",
                                   std::string(39, 'F')}),
    [](const auto& info) { return info.param.name; });

struct TimeLineCase {
  const char* name;
  char letter;
  std::string line;
  int minutesLeft;
};

class TimeLines : public DropText, public ::testing::WithParamInterface<TimeLineCase> {};

TEST_P(TimeLines, GiveTheAllowance) {
  const TimeLineCase& c = GetParam();
  // /D counts minutes on line 4; /F counts seconds on line 4.
  WriteFile(c.letter == 'D' ? "DOOR.SYS" : "USERINFO.TXT", Lines({{1, "JOHN DOE"}, {4, c.line}}));
  ASSERT_EQ(Read(c.letter, std::string("/") + c.letter), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.MinutesLeft, c.minutesLeft);
  EXPECT_TRUE(DoorSession.TimeLimitActive);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeLines,
    ::testing::Values(TimeLineCase{"SpacesAround", 'D', "   45  ", 43},
                      TimeLineCase{"Fraction", 'D', "45.9", 43},
                      TimeLineCase{"Exponent", 'D', "4.5E1", 43},
                      TimeLineCase{"Eleven", 'D', "11", 9},
                      TimeLineCase{"Negative", 'D', "-5", 8},
                      TimeLineCase{"Capped", 'D', "32756", 50},
                      TimeLineCase{"SecondsTenMinutes", 'F', "659", 8},
                      TimeLineCase{"SecondsUnderAMinute", 'F', "59", 8},
                      TimeLineCase{"SecondsElevenMinutes", 'F', "719", 9},
                      TimeLineCase{"SecondsWithFraction", 'F', " 2700.5 ", 43}),
    [](const auto& info) { return info.param.name; });

TEST_F(DropText, EarlierMaxDoorTimeCapsTheAllowance) {
  DoorSession.SwitchZSeen = true;
  DoorSession.MaxDoorMinutes = 20;
  WriteFile("DOOR.SYS", Lines({{1, "JOHN DOE"}, {4, "45"}}));
  ASSERT_EQ(Read('D', "/D"), -1);
  EXPECT_EQ(DoorSession.MinutesLeft, 18);
}

// ----------------------------------------------------------- page lengths

class PageLines : public DropText, public ::testing::WithParamInterface<std::pair<std::string, int>> {};

TEST_P(PageLines, LoseOneAbove24) {
  WriteFile("DOOR.SYS", Lines({{10, "JOHN DOE"}, {19, "45"}, {21, GetParam().first}}));
  ASSERT_EQ(Read('S', "/S"), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.PageLength, GetParam().second) << GetParam().first;
}

INSTANTIATE_TEST_SUITE_P(Cases, PageLines,
                         ::testing::Values(std::pair<std::string, int>{"25", 24},
                                           std::pair<std::string, int>{"24", 24},
                                           std::pair<std::string, int>{"23", 23},
                                           std::pair<std::string, int>{"30", 29},
                                           std::pair<std::string, int>{"300", 43},
                                           std::pair<std::string, int>{"  30 ", 29},
                                           std::pair<std::string, int>{"$1E", 29},
                                           std::pair<std::string, int>{"0", 0}));

// -------------------------------------------------------------- port signs

struct PortCase {
  const char* name;
  char letter;
  std::string line;
  bool localOnly;
  int comIndex;
  int irq;
  bool dropFileLocal;
};

class PortSigns : public DropText, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortSigns, ChooseThePortOrTheLocalCaller) {
  const PortCase& c = GetParam();
  // /D: column 1 of line 2; /S: column 4 of line 1.
  LineMap lines = c.letter == 'D' ? LineMap{{1, "JOHN DOE"}, {2, c.line}, {4, "45"}}
                                  : LineMap{{1, c.line}, {10, "JOHN DOE"}, {19, "45"}, {21, "24"}};
  WriteFile("DOOR.SYS", Lines(lines));
  ASSERT_EQ(Read(c.letter, std::string("/") + c.letter), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.LocalOnly, c.localOnly);
  EXPECT_EQ(DoorSession.ComIndex, c.comIndex);
  EXPECT_EQ(DoorSession.IrqNumber, c.irq);
  EXPECT_EQ(DoorSession.DropFileLocal, c.dropFileLocal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortSigns,
    ::testing::Values(PortCase{"Local", 'D', "0", true, 0, 4, true},
                      PortCase{"Com1", 'D', "1", false, 0, 4, false},
                      PortCase{"Com2", 'D', "2", false, 1, 3, false},
                      PortCase{"Com3", 'D', "3", false, 2, 4, false},
                      PortCase{"Com4", 'D', "4", false, 3, 3, false},
                      PortCase{"Five", 'D', "5", true, 0, 4, false},
                      PortCase{"LetterL", 'D', "L", true, 0, 4, false},
                      PortCase{"OnlyFirstCharacterCounts", 'D', "20", false, 1, 3, false},
                      PortCase{"EmptyLine", 'D', "", true, 0, 4, false},
                      PortCase{"DoorSysCom2", 'S', "COM2:", false, 1, 3, false},
                      PortCase{"DoorSysCom0", 'S', "COM0:", true, 0, 4, true},
                      PortCase{"DoorSysNoColon", 'S', "COM4", false, 3, 3, false},
                      PortCase{"LineShorterThanColumn", 'S', "CO", true, 0, 4, false}),
    [](const auto& info) { return info.param.name; });

// ------------------------------------------------- order and local signs

struct OrderCase {
  const char* name;
  char letter;
  const char* written;
  LineMap lines;
  bool switchC, switchI, localForced, switchN;
  // Expected afterwards.
  const char* callerName;
  int comIndex;
  int irq;
  bool localOnly;
  bool dropFileLocal;
  bool localForcedAfter;
  bool announced;  // "Local Mode Recognized!" on the local screen
};

class Order : public DropText, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(Order, EarlierSwitchesAndLocalSigns) {
  const OrderCase& c = GetParam();
  WriteFile(c.written, Lines(c.lines));
  SetEarlierSwitches({c.switchC, c.switchI, c.localForced, c.switchN});
  ASSERT_EQ(Read(c.letter, std::string("/") + c.letter), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), c.callerName);
  EXPECT_TRUE(DoorSession.CallerNameKnown);
  EXPECT_EQ(DoorSession.ComIndex, c.comIndex);
  EXPECT_EQ(DoorSession.IrqNumber, c.irq);
  EXPECT_EQ(DoorSession.LocalOnly, c.localOnly);
  EXPECT_EQ(DoorSession.DropFileLocal, c.dropFileLocal);
  EXPECT_EQ(DoorSession.LocalForced, c.localForcedAfter);
  EXPECT_EQ(TestHost.screen == "Local Mode Recognized!\r\n", c.announced) << TestHost.screen;
}

const LineMap kDoorSysCom2 = {{1, "JOHN DOE"}, {2, "2"}, {4, "45"}};

LineMap CallInfo(const std::string& line28) {
  return {{1, "JOHN DOE"}, {5, "45"}, {23, "24"}, {28, line28}, {29, "COM2"}};
}
LineMap InfoTxt(const std::string& line2) {
  return {{1, "JOHN DOE"}, {2, line2}, {3, "2"}, {7, "45"}};
}
LineMap SFDoors(const std::string& line5) {
  return {{1, "17"}, {2, "JOHN DOE"}, {5, line5}, {6, "2"}, {7, "45"}};
}
LineMap ChainTxt(const std::string& line15) {
  return {{1, "17"}, {2, "JOHN DOE"}, {3, "John"}, {10, "24"}, {15, line15}, {16, "2700"},
          {21, "2"}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Order,
    ::testing::Values(
        OrderCase{"NoSwitches", 'D', "DOOR.SYS", kDoorSysCom2, false, false, false, false,
                  "JOHN DOE", 1, 3, false, false, false, false},
        OrderCase{"ComSwitchFirst", 'D', "DOOR.SYS", kDoorSysCom2, true, false, false, false,
                  "JOHN DOE", 0, 4, false, false, false, false},
        OrderCase{"IrqSwitchFirst", 'D', "DOOR.SYS", kDoorSysCom2, false, true, false, false,
                  "JOHN DOE", 0, 4, false, false, false, false},
        OrderCase{"LocalSwitchFirst", 'D', "DOOR.SYS", kDoorSysCom2, false, false, true, false,
                  "JOHN DOE", 0, 4, true, false, true, false},
        OrderCase{"NameSwitchFirstIsReplaced", 'D', "DOOR.SYS", kDoorSysCom2, false, false,
                  false, true, "JOHN DOE", 1, 3, false, false, false, false},
        OrderCase{"CallInfoLocal", 'W', "CALLINFO.BBS", CallInfo("LOCAL"), false, false, false,
                  false, "JOHN DOE", 1, 3, false, true, false, false},
        OrderCase{"CallInfoLocalAfterComSwitch", 'W', "CALLINFO.BBS", CallInfo("LOCAL"), true,
                  false, false, false, "JOHN DOE", 0, 4, false, true, false, false},
        OrderCase{"CallInfoRemote", 'W', "CALLINFO.BBS", CallInfo("Remote"), false, false, false,
                  false, "JOHN DOE", 1, 3, false, false, false, false},
        OrderCase{"InfoTxtLocalInsideText", 'H', "INFO.TXT", InfoTxt("xxLOCALxx"), false, false,
                  false, false, "JOHN DOE", 1, 3, false, true, false, false},
        OrderCase{"InfoTxtMixedCaseIsNotLocal", 'H', "INFO.TXT", InfoTxt("Local"), false, false,
                  false, false, "JOHN DOE", 1, 3, false, false, false, false},
        // The port line is read before the local sign is seen; DoorInit
        // makes the door local afterwards.
        OrderCase{"SFDoorsLocal", '6', "SFDOORS.DAT", SFDoors("0"), false, false, false, false,
                  "JOHN DOE", 1, 3, false, false, true, true},
        OrderCase{"SFDoorsLocalAfterComSwitch", '6', "SFDOORS.DAT", SFDoors("0"), true, false,
                  false, false, "JOHN DOE", 0, 4, false, false, true, true},
        OrderCase{"SFDoorsZeroAndSpace", '6', "SFDOORS.DAT", SFDoors("0 "), false, false, false,
                  false, "JOHN DOE", 1, 3, false, false, false, false},
        OrderCase{"SFDoorsTwoZeros", '6', "SFDOORS.DAT", SFDoors("00"), false, false, false,
                  false, "JOHN DOE", 1, 3, false, false, false, false},
        OrderCase{"ChainTxtLocal", '4', "CHAIN.TXT", ChainTxt("   0"), false, false, false, false,
                  "JOHN DOE", 1, 3, false, true, false, false},
        OrderCase{"ChainTxtLocalAfterComSwitch", '4', "CHAIN.TXT", ChainTxt("0"), true, false,
                  false, false, "JOHN DOE", 0, 4, false, true, false, false},
        OrderCase{"ChainTxtRemote", '4', "CHAIN.TXT", ChainTxt("1"), false, false, false, false,
                  "JOHN DOE", 1, 3, false, false, false, false},
        OrderCase{"ChainTxtEmptySign", '4', "CHAIN.TXT", ChainTxt("   "), false, false, false,
                  false, "JOHN DOE", 1, 3, false, false, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(DropText, ChainTxtCallerInfoIsCutAt39) {
  WriteFile("CHAIN.TXT", Lines({{1, "12345"}, {2, "JOHN DOE"}, {3, std::string(40, 'R')},
                                {10, "24"}, {16, "2700"}}));
  ASSERT_EQ(Read('4', "/4"), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerInfo.View(), "#12345 " + std::string(32, 'R'));
  EXPECT_TRUE(DoorSession.CallerInfoKnown);
}

// --------------------------------------------------------------- line ends

struct LineEndCase {
  const char* name;
  std::string bytes;
};

class LineEnds : public DropText, public ::testing::WithParamInterface<LineEndCase> {};

// The full DOOR.SYS on COM2 reads the same in every line-end form BBS
// software writes.
TEST_P(LineEnds, ReadTheSame) {
  WriteFile("DOOR.SYS", GetParam().bytes);
  ASSERT_EQ(Read('S', "/S"), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), "JOHN DOE");
  EXPECT_EQ(DoorSession.MinutesLeft, 43);
  EXPECT_EQ(DoorSession.PageLength, 24);
  EXPECT_FALSE(DoorSession.LocalOnly);
  EXPECT_EQ(DoorSession.ComIndex, 1);
  EXPECT_EQ(DoorSession.IrqNumber, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineEnds,
    ::testing::Values(LineEndCase{"CrLf", FullDoorSys("COM2:", "\r\n")},
                      LineEndCase{"LfOnly", FullDoorSys("COM2:", "\n")},
                      LineEndCase{"CrOnly", FullDoorSys("COM2:", "\r")},
                      LineEndCase{"Mixed", FullDoorSys("COM2:", "\r\n", true)},
                      LineEndCase{"CrLfThenCtrlZ", FullDoorSys("COM2:", "\r\n") + "\x1a"},
                      LineEndCase{"LfWithoutFinalEnd",
                                  FullDoorSys("COM2:", "\n").substr(0, FullDoorSys("COM2:", "\n").size() - 1)}),
    [](const auto& info) { return info.param.name; });

TEST_F(DropText, CrLfIsOneLineEndNotTwo) {
  // CR LF LF is a line end and an empty line.
  WriteFile("DOOR.SYS", "JOHN DOE\r\n\n\n45\r\n");
  ASSERT_EQ(Read('D', "/D"), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.MinutesLeft, 43);
}

// ----------------------------------------------------------- real fixtures

struct FixtureCase {
  const char* name;
  const char* fixture;   // folder/file under tests/fixtures/dropfiles
  const char* written;   // the name it is given in the drop-file folder
  char letter;
  const char* fileName;  // layout's file name, or null
  const char* callerName;
  int minutesLeft;
  int pageLength;
  bool localOnly;
  int comIndex;
  int irq;
  bool dropFileLocal;
};

class RealFixtures : public DropText, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(RealFixtures, ReadAsTheBbsMeantThem) {
  const FixtureCase& c = GetParam();
  ASSERT_TRUE(CopyDropFileFixture(c.fixture, std::string("node/") + c.written))
      << DropFileFixturePath(c.fixture);
  ASSERT_EQ(Read(c.letter, std::string("/") + c.letter + ":node", c.fileName), -1)
      << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), c.callerName);
  EXPECT_EQ(DoorSession.MinutesLeft, c.minutesLeft);
  EXPECT_EQ(DoorSession.PageLength, c.pageLength);
  EXPECT_EQ(DoorSession.LocalOnly, c.localOnly);
  EXPECT_EQ(DoorSession.ComIndex, c.comIndex);
  EXPECT_EQ(DoorSession.IrqNumber, c.irq);
  EXPECT_EQ(DoorSession.DropFileLocal, c.dropFileLocal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealFixtures,
    ::testing::Values(
        FixtureCase{"GapLocal", "castellotti-cycon-odyssey/DOOR.SYS", "DOOR.SYS", 'S', nullptr,
                    "CORPORAL CLEGG", 50, 23, true, 0, 4, true},
        FixtureCase{"RemoteAccess", "verta1878-OpenOLMS/DOOR.SYS", "DOOR.SYS", 'S', nullptr,
                    "Pete Rocca", 50, 24, true, 0, 4, true},
        FixtureCase{"MysticLfOnly", "dextercf-demoscene/DOOR.SYS", "DOOR.SYS", 'S', nullptr,
                    "Dexter Cellfish", 50, 24, false, 0, 4, false},
        FixtureCase{"LowerCaseName", "robbiew-mg_advent/door.sys", "door.sys", 'S', nullptr,
                    "Robbie Whiting", 31, 24, true, 0, 4, true},
        FixtureCase{"ShortGapLfOnlyCom4", "slatteryjim-roo/DOOR.SYS", "DOOR.SYS", 'S', nullptr,
                    "Frank Boyd", 50, 19, false, 3, 3, false},
        FixtureCase{"ShortGapWithComments", "ademko-EDandD/DOOR.SYS", "DOOR.SYS", 'S', nullptr,
                    "John Stephenson", 50, 24, true, 0, 4, true},
        FixtureCase{"MixedLineEnds", "stevet11-space-ace/DOOR.SYS", "DOOR.SYS", 'S', nullptr,
                    "BEAN ZILLA", 50, 24, true, 0, 4, true},
        FixtureCase{"DorInfoRemote", "UnaClocker-Jezebel/DORINFO1.DEF", "DORINFO1.DEF", 'R',
                    "DorInfo1.Def", "Jason Kessler", 50, 24, false, 1, 3, false},
        FixtureCase{"DorInfoColonNoLastName", "igor-loncarevic-sonic_bbs/dorinfo1.def",
                    "dorinfo1.def", 'R', "DorInfo1.Def", "anubis ", 17, 24, false, 1, 3, false},
        FixtureCase{"DorInfoRemoteAccess", "verta1878-OpenOLMS/DORINFO1.DEF", "DORINFO1.DEF",
                    'R', "DorInfo1.Def", "PETE ROCCA", 50, 24, true, 0, 4, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(DropText, RealLfOnlyFileReadsAsItsCrLfForm) {
  // The Mystic file as its writer meant it, with CR LF: the same fields.
  std::string lf = ReadFile(DropFileFixturePath("dextercf-demoscene/DOOR.SYS"));
  ASSERT_FALSE(lf.empty());
  std::string crlf;
  for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  DoorSessionRecord results[2];
  for (int i = 0; i < 2; ++i) {
    StartAsDoorInit();
    WriteFile("DOOR.SYS", i == 0 ? lf : crlf);
    ASSERT_EQ(Read('S', "/S"), -1) << TestHost.screen;
    results[i] = DoorSession;
  }
  EXPECT_EQ(results[0].CallerName.View(), results[1].CallerName.View());
  EXPECT_EQ(results[0].MinutesLeft, results[1].MinutesLeft);
  EXPECT_EQ(results[0].PageLength, results[1].PageLength);
  EXPECT_EQ(results[0].ComIndex, results[1].ComIndex);
  EXPECT_EQ(results[0].LocalOnly, results[1].LocalOnly);
}

// ------------------------------------------------------- through DoorInit

TEST_F(DropText, DoorSysOnCom2GivesTheRemoteSession) {
  WriteFile("bbs/DOOR.SYS", FullDoorSys("COM2:", "\r\n"));
  ASSERT_EQ(RunDoorInit({"/S:" + folder.path() + "/bbs"}), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), "JOHN DOE");
  EXPECT_TRUE(DoorSession.CallerNameKnown);
  EXPECT_EQ(DoorSession.MinutesLeft, 43);
  EXPECT_EQ(DoorSession.PageLength, 24);
  EXPECT_TRUE(DoorSession.RemoteActive);
  EXPECT_EQ(DoorSession.PortBase, 0x02F8);
  EXPECT_EQ(DoorSession.IntVector, 0x0B);
  EXPECT_EQ(DoorSession.IntMask, 0xF7);
}

TEST_F(DropText, NumberedDorInfoThroughTheSwitch) {
  WriteFile("bbs/DORINFO1.DEF", Lines({{4, "COM0"}, {7, "JOHN"}, {8, "DOE"}, {12, "45"}}));
  ASSERT_EQ(RunDoorInit({"/r1:bbs"}), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), "JOHN DOE");
  EXPECT_TRUE(DoorSession.LocalOnly);
}

TEST_F(DropText, SFDoorsLocalSignRefusesAnEarlierComSwitch) {
  WriteFile("SFDOORS.DAT", Lines({{1, "17"}, {2, "JOHN DOE"}, {5, "0"}, {7, "45"}}));
  EXPECT_EQ(RunDoorInit({"/C:2", "/6"}), 0);
  EXPECT_NE(TestHost.screen.find("Local Mode Recognized!\r\n"), std::string::npos);
  EXPECT_NE(TestHost.screen.find("\r\nERROR 16\r\n"), std::string::npos) << TestHost.screen;
}

}  // namespace
