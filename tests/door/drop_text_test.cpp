// The text drop-file reader, the door's half: each kind's fields reaching
// the session, the directory rule, the order against earlier switches and
// local signs, the 39-character cut of the session's texts, the failures,
// and drop files written by real BBS software. The parsing of the lines is
// tested in tests/core/drop_parse_test.cpp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "door/startup/drop_files.h"
#include "door/startup/session.h"
#include "tests/support/case_names.h"
#include "tests/support/door_sys.h"
#include "tests/support/drop_file_test.h"
#include "tests/support/drop_text_files.h"
#include "tests/support/folders.h"
#include "tests/support/start_up.h"
#include "tests/support/test_host.h"

namespace {

// A test writes its lines, may set earlier switches, and then calls Read, which is expected to
// give -1 after a good read and 0 after an error report.
class DropText : public DropFileTest {
 protected:
  // Reads with the layout of the switch letter, the file name replaced
  // when given (as DoorInit does for the numbered kinds).
  int Read(char letter, const std::string& switchText, const char* fileName = nullptr) {
    // A copy, so the replaced file name holds for this call alone. The lookup result is
    // dereferenced at once, so the letter must belong to a text kind.
    TextDropLayout layout = *TextDropLayoutFor(letter);
    if (fileName != nullptr) layout.FileName = fileName;
    return RunToExit([&] { ReadTextDropFile(layout, switchText); });
  }
};

// ------------------------------------------------------------------ kinds

void Add(std::string& out, const std::string& part) {
  // The separator goes before a part and only when something is there already, so callers can
  // leave parts out without a stray comma.
  if (!out.empty()) out += ", ";
  out += part;
}

// How DoorSession's caller is linked: "remote COM2 IRQ3", or "local COM1
// IRQ4, drop file local" when the drop file said the caller is local.
std::string SessionLink() {
  const DoorSessionRecord& s = DoorSession;
  // ComIndex counts from zero, so 1 is added to get the COM number. The port is printed for a
  // local caller too, because the cases also check that it kept its start value.
  std::string out = std::string(s.LocalOnly ? "local" : "remote") + " COM" +
                    std::to_string(s.ComIndex + 1) + " IRQ" + std::to_string(s.IrqNumber);
  // Kept apart from the word local, since the two can differ: port sign 5 gives a local session
  // although the file did not call the caller local.
  if (s.DropFileLocal) Add(out, "drop file local");
  return out;
}

// DoorSession's caller fields, in the form of the parser's transcripts
// (tests/support/drop_text_files.h): "name 'JOHN DOE', 43 min, page 24,
// remote COM2 IRQ3".
std::string SessionFields() {
  const DoorSessionRecord& s = DoorSession;
  std::string out;
  // Name, time and info appear just when their flag is set, so a transcript also shows that a kind
  // left one of them unknown. Page and link have no such flag and are printed unconditionally.
  if (s.CallerNameKnown) Add(out, "name '" + std::string(s.CallerName.View()) + "'");
  if (s.TimeLimitActive) Add(out, std::to_string(s.MinutesLeft) + " min");
  Add(out, "page " + std::to_string(s.PageLength));
  Add(out, SessionLink());
  if (s.CallerInfoKnown) Add(out, "info '" + std::string(s.CallerInfo.View()) + "'");
  if (s.LocalForced) Add(out, "forced local");
  return out;
}

class TextKinds : public DropText, public ::testing::WithParamInterface<TextKindFile> {};

// One comparison of the whole transcript also catches a field that a kind should have left alone,
// which separate checks of the expected fields would miss.
TEST_P(TextKinds, FillTheCallerFields) {
  const TextKindFile& c = GetParam();
  WriteFile(c.written, DropLines(c.lines));
  ASSERT_EQ(Read(c.letter, std::string("/") + c.letter, c.fileName), -1) << TestHost.screen;
  EXPECT_EQ(SessionFields(), c.session);
  EXPECT_TRUE(DoorSession.DropFileSeen);
}

// The table is shared through the support header, so a kind added there is tested here without a
// change to this file.
INSTANTIATE_TEST_SUITE_P(Cases, TextKinds, ::testing::ValuesIn(kTextKindFiles),
                         [](const auto& info) { return info.param.name; });

// ------------------------------------------------------------ directories

struct DirectoryCase {
  const char* name;
  const char* switchText;
  // Replaces the layout's own name for numbered kinds such as DorInfo1.Def; with null the layout's
  // name stands.
  const char* fileName;  // layout's file name, or null
  const char* written;   // where the file lies, relative to the folder
};

class Directories : public DropText, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(Directories, FindTheFile) {
  const DirectoryCase& c = GetParam();
  // The letter comes from the switch text itself, so switchText must have at least two characters.
  char letter = c.switchText[1];
  // The kinds keep their fields on different lines: R has the first name on 7 and the time on 12,
  // D has them on 1 and 4. The time is needed because an empty time line ends the read with error
  // 5.
  LineMap lines = letter == 'R' ? LineMap{{7, "FOUND"}, {12, "45"}}
                                : LineMap{{1, "FOUND"}, {4, "45"}};
  WriteFile(c.written, DropLines(lines));
  // Drive C: of the door is the folder "drivec".
  std::string drive = folder.path() + "/drivec";
  setenv("DOOR_DRIVE_C", drive.c_str(), 1);
  int exit = Read(letter, c.switchText, c.fileName);
  // Removed before the ASSERT, which returns from the test when it fails and would otherwise leave
  // the variable set for later tests.
  unsetenv("DOOR_DRIVE_C");
  ASSERT_EQ(exit, -1) << TestHost.screen;
  // Only the first five characters are compared, because the R kind joins first and last name, and
  // an empty last name leaves a blank after FOUND.
  EXPECT_EQ(DoorSession.CallerName.View().substr(0, 5), "FOUND");
}

// The directory starts right after the letter or after a colon, so /DC:\BBS and /D:C:\BBS mean the
// same place, and /RX means the directory X. A closing backslash changes nothing. Files are
// written in several letter cases, as in drivec/bbs/Door.Sys for C:\BBS, so the lookup has to
// ignore case.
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
  WriteFile("bbs/node1/DOOR.SYS", DropLines({{10, "JOHN DOE"}, {19, "45"}, {21, "24"}}));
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

// The failure has to come from the reader itself, so the switch text goes straight to Read and not
// through DoorInit.
TEST_P(Failures, EndStartUpWithTheirCode) {
  const FailureCase& c = GetParam();
  // Made for each case, so that a switch naming BBS gets past the directory check and what is
  // tested is the file in it or its absence.
  std::filesystem::create_directory("BBS");
  if (c.written != nullptr) WriteFile(c.written, c.bytes);
  DoorSession.DropFileSeen = c.seenBefore;
  EXPECT_EQ(Read(c.letter, c.switchText), 0);
  std::string screen = TestHost.screen;
  EXPECT_NE(screen.find("\r\nERROR " + std::to_string(c.code) + "\r\n"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find(std::string("\r\n") + c.message + "\r\n"), std::string::npos) << screen;
  // Expected even when the directory or file was not found, so the reader has to set the flag
  // before it reaches the steps that can fail.
  EXPECT_TRUE(DoorSession.DropFileSeen);
}

// A complete file for the S kind. In the second-drop-file case it rules out other causes, so error
// 7 can come only from the flag.
const std::string kGoodDoorSys =
    DropLines({{1, "COM2:"}, {10, "JOHN DOE"}, {19, "45"}, {21, "24"}});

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
                    DropLines({{10, "JOHN DOE"}, {19, "abc"}, {21, "24"}}), false, 5,
                    "Error in Door.Sys.  Check implementation."},
        FailureCase{"TimeEmpty", 'D', "/D:BBS", "BBS/DOOR.SYS", DropLines({{1, "JOHN DOE"}}),
                    false, 5, "Error in BBS\\Door.Sys.  Check implementation."},
        FailureCase{"TimeWithInnerBlank", 'D', "/D", "DOOR.SYS",
                    DropLines({{1, "JOHN DOE"}, {4, "4 5"}}), false, 5,
                    "Error in Door.Sys.  Check implementation."},
        FailureCase{"TimeOutOfRange", 'D', "/D", "DOOR.SYS",
                    DropLines({{1, "JOHN DOE"}, {4, "1e999"}}), false, 5,
                    "Error in Door.Sys.  Check implementation."},
        FailureCase{"TimeAfterCtrlZ", 'S', "/S", "DOOR.SYS",
                    DropLines({{10, "JOHN DOE"}, {12, "\x1a"}, {19, "45"}, {21, "24"}}), false, 5,
                    "Error in Door.Sys.  Check implementation."},
        FailureCase{"PageNotAnInteger", 'S', "/S", "DOOR.SYS",
                    DropLines({{10, "JOHN DOE"}, {19, "45"}, {21, "24.0"}}), false, 5,
                    "Error in Door.Sys.  Check implementation."},
        FailureCase{"PageEmpty", 'W', "/W", "CALLINFO.BBS", DropLines({{1, "JOHN DOE"}, {5, "45"}}),
                    false, 5, "Error in CallInfo.BBS.  Check implementation."},
        // A line that goes on past 64 KiB ends the file: the time line is
        // not there.
        FailureCase{"EndlessNameLine", 'S', "/S", "DOOR.SYS",
                    DropLines({{10, std::string(70000, 'J')}, {19, "45"}, {21, "24"}}),
                    false, 5, "Error in Door.Sys.  Check implementation."}),
    [](const auto& info) { return info.param.name; });

// A drop file larger than any real one (1 MiB) is in error before a line
// of it is read; one of exactly 1 MiB is read as any other.
TEST_F(DropText, FileLargerThanAnyDropFileIsInError) {
  // Tests both sides of the limit: the first size is the largest that is still read, the second is
  // one byte more.
  for (std::uint64_t size : {kLongestTextDropFile, kLongestTextDropFile + 1}) {
    // The first pass leaves DropFileSeen set, and without a fresh start the second read would end
    // with error 7 instead of 5.
    StartAsDoorInit();
    // Blanks bring the file to exactly the wanted size. They follow the lines that the S kind
    // uses, so they do not alter the fields.
    WriteFile("DOOR.SYS", kGoodDoorSys + std::string(size - kGoodDoorSys.size(), ' '));
    // Reads before the report begins (which reads the error log's tail).
    int reads = 0;
    // Counts a read while the screen is still empty and ignores those after the report has started
    // to print.
    TestHost.onFileRead = [&] { reads += TestHost.screen.empty() ? 1 : 0; };
    bool tooLarge = size > kLongestTextDropFile;
    EXPECT_EQ(Read('S', "/S"), tooLarge ? 0 : -1) << size;
    if (tooLarge) {
      EXPECT_NE(TestHost.screen.find("\r\nERROR 5\r\nError in Door.Sys.  Check implementation.\r\n"),
                std::string::npos) << TestHost.screen;
      // Zero reads show that the size alone decided. An error found while parsing would give the
      // same message but a higher count.
      EXPECT_EQ(reads, 0) << "the file was read";
    } else {
      EXPECT_EQ(DoorSession.CallerName.View(), "JOHN DOE");
    }
  }
}

TEST_F(DropText, MissingDirectoryIsNotCreated) {
  EXPECT_EQ(Read('S', "/S:NOPE"), 0);
  EXPECT_FALSE(folder.Exists("NOPE"));
  // On Linux a backslash is an ordinary character in a file name, so a DOS path used without
  // translation could leave a file of this name in the current folder.
  EXPECT_FALSE(folder.Exists("NOPE\\Door.Sys"));
}

// ------------------------------------------------ names, info and times

struct CutCase {
  const char* name;
  char letter;
  const char* written;
  LineMap lines;
  std::string callerName;
  // The test derives the expected CallerInfoKnown from this text, so an empty string also means
  // that the flag must be false.
  std::string callerInfo;  // empty: none
};

class CutAt39 : public DropText, public ::testing::WithParamInterface<CutCase> {};

// The parser gives the lines whole; the session's texts keep 39 characters.
TEST_P(CutAt39, KeepTheFirst39Characters) {
  const CutCase& c = GetParam();
  WriteFile(c.written, DropLines(c.lines));
  ASSERT_EQ(Read(c.letter, std::string("/") + c.letter), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), c.callerName);
  EXPECT_EQ(DoorSession.CallerInfoKnown, !c.callerInfo.empty());
  EXPECT_EQ(DoorSession.CallerInfo.View(), c.callerInfo);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutAt39,
    ::testing::Values(
        CutCase{"NameLine", 'D', "DOOR.SYS", {{1, std::string(50, 'N')}, {4, "45"}},
                std::string(39, 'N'), ""},
        CutCase{"JoinedName", 'R', "DOORINFO.DEF",
                {{4, "COM1"}, {7, std::string(30, 'F')}, {8, std::string(20, 'L')}, {12, "45"}},
                std::string(30, 'F') + " " + std::string(8, 'L'), ""},
        CutCase{"LongFirstLeavesNoRoom", 'R', "DOORINFO.DEF",
                {{4, "COM1"}, {7, std::string(45, 'F')}, {8, "DOE"}, {12, "45"}},
                std::string(39, 'F'), ""},
        CutCase{"ChainTxtCallerInfo", '4', "CHAIN.TXT",
                {{1, "12345"}, {2, "JOHN DOE"}, {3, std::string(40, 'R')}, {10, "24"},
                 {16, "2700"}},
                "JOHN DOE", "#12345 " + std::string(32, 'R')}),
    [](const auto& info) { return info.param.name; });

TEST_F(DropText, KindWithoutATimeLineLeavesNoAllowance) {
  // The file ends before the name line: the name is empty but known.
  TextDropLayout layout = {"Short.Dat", 5, NoLine, true, NoLine, 1, 1, ExtraNone};
  WriteFile("SHORT.DAT", DropLines({{1, "x"}, {2, "y"}}));
  // Set beforehand, so that the check below passes only if the read turns it off.
  DoorSession.TimeLimitActive = true;
  ASSERT_EQ(RunToExit([&] { ReadTextDropFile(layout, "/X"); }), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), "");
  EXPECT_TRUE(DoorSession.CallerNameKnown);
  EXPECT_FALSE(DoorSession.TimeLimitActive);
}

// The limit applies before the usual two minutes come off: 45 is cut to 20, and 18 remain. Without
// the limit the same file gives 43.
TEST_F(DropText, EarlierMaxDoorTimeCapsTheAllowance) {
  DoorSession.SwitchZSeen = true;
  DoorSession.MaxDoorMinutes = 20;
  WriteFile("DOOR.SYS", DropLines({{1, "JOHN DOE"}, {4, "45"}}));
  ASSERT_EQ(Read('D', "/D"), -1);
  EXPECT_EQ(DoorSession.MinutesLeft, 18);
}

// -------------------------------------------------------------- port signs

struct PortCase {
  const char* name;
  std::string line;  // line 2 of a short Door.Sys: the sign in column 1
  // Compared as a whole string, so the wording has to match what SessionLink builds, including the
  // comma before "drop file local".
  const char* link;  // SessionLink() afterwards
};

class PortSigns : public DropText, public ::testing::WithParamInterface<PortCase> {};

// What each sign the parser gives does to the session: a local caller, a
// port with its IRQ, or nothing.
TEST_P(PortSigns, ChooseThePortOrTheLocalCaller) {
  const PortCase& c = GetParam();
  WriteFile("DOOR.SYS", DropLines({{1, "JOHN DOE"}, {2, c.line}, {4, "45"}}));
  ASSERT_EQ(Read('D', "/D"), -1) << TestHost.screen;
  EXPECT_EQ(SessionLink(), c.link);
}

// Sign 0 is a local caller and sets DropFileLocal. 2 and 3 choose a port, COM2 with IRQ 3 and COM3
// with IRQ 4. 5 changes nothing, so the session stays local on COM1 with IRQ 4 and without the
// file's local sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortSigns,
    ::testing::Values(PortCase{"Local", "0", "local COM1 IRQ4, drop file local"},
                      PortCase{"Com2", "2", "remote COM2 IRQ3"},
                      PortCase{"Com3", "3", "remote COM3 IRQ4"},
                      PortCase{"Five", "5", "local COM1 IRQ4"}),
    [](const auto& info) { return info.param.name; });

// ------------------------------------------------- order and local signs

struct OrderCase {
  const char* name;
  char letter;
  const char* written;
  LineMap lines;
  // The four go to SetEarlierSwitches in this order, and the cases fill them by position.
  bool switchC, switchI, localForced, switchN;
  // Expected afterwards.
  const char* callerName;
  int comIndex;
  int irq;
  // Can be false for a local caller: after a port line the reader leaves it false even when a
  // local sign follows, and the sign shows in dropFileLocal or localForcedAfter.
  bool localOnly;
  bool dropFileLocal;
  // Differs from localForced in the SFDoors cases, where the file itself turns it on.
  bool localForcedAfter;
  bool announced;  // "Local Mode Recognized!" on the local screen
};

class Order : public DropText, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(Order, EarlierSwitchesAndLocalSigns) {
  const OrderCase& c = GetParam();
  WriteFile(c.written, DropLines(c.lines));
  // Has to come before the read, since the reader looks at these flags to decide whether the
  // file's port may be used.
  SetEarlierSwitches({c.switchC, c.switchI, c.localForced, c.switchN});
  ASSERT_EQ(Read(c.letter, std::string("/") + c.letter), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), c.callerName);
  // Holds in each case, also after a name switch, because the text reader takes the file's name in
  // place of the earlier one.
  EXPECT_TRUE(DoorSession.CallerNameKnown);
  EXPECT_EQ(DoorSession.ComIndex, c.comIndex);
  EXPECT_EQ(DoorSession.IrqNumber, c.irq);
  EXPECT_EQ(DoorSession.LocalOnly, c.localOnly);
  EXPECT_EQ(DoorSession.DropFileLocal, c.dropFileLocal);
  EXPECT_EQ(DoorSession.LocalForced, c.localForcedAfter);
  // The screen must hold the announcement and nothing else to count as announced, so further
  // output would fail a case that expects it.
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

// After a COM or IRQ switch the port in the file is passed over and index 0 with IRQ 4 stays, but
// a local sign is still noted. CallInfo, Info.Txt and Chain.Txt set DropFileLocal for it; SFDoors
// sets LocalForced and announces local mode. The signs are matched differently: Info.Txt needs
// capitals, Chain.Txt allows blanks before the 0, and SFDoors refuses "0 " and "00".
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

// ----------------------------------------------------------- real fixtures

struct FixtureCase {
  const char* name;
  const char* fixture;   // folder/file under tests/fixtures/dropfiles
  const char* written;   // the name it is given in the drop-file folder
  char letter;
  const char* fileName;  // layout's file name, or null
  const char* callerName;
  // 50 is the most that the session allows here, so it stands for files with a longer time; 31 and
  // 17 come from shorter ones.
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
  // Checked first, so a fixture that cannot be copied is reported with its path and not as a drop
  // file that was not found.
  ASSERT_TRUE(CopyDropFileFixture(c.fixture, std::string("node/") + c.written))
      << DropFileFixturePath(c.fixture);
  // The file lies in node and not in the current folder, so each fixture also goes through the
  // directory part of the switch.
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

// The files differ in line ends, letter case and length. The name "anubis " keeps a blank at its
// end, because the first name is joined to an empty last name. The DorInfo files need the numbered
// name handed over, as the R layout has DoorInfo.Def by itself.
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
  // Two empty files would give equal results and prove nothing, so the fixture must have content.
  ASSERT_FALSE(lf.empty());
  std::string crlf;
  // Puts a CR before each LF. This gives proper line ends only because the fixture has bare LFs; a
  // CR already there would be doubled.
  for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  DoorSessionRecord results[2];
  for (int i = 0; i < 2; ++i) {
    // Gives both passes the same start. Without it the second read would end with error 7, as the
    // first leaves DropFileSeen set.
    StartAsDoorInit();
    WriteFile("DOOR.SYS", i == 0 ? lf : crlf);
    ASSERT_EQ(Read('S', "/S"), -1) << TestHost.screen;
    // Copied out before the next pass sets DoorSession back to its start values.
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
  // The standard base of COM2. Its IRQ 3 gives vector 8 + 3 = 0B hex and a mask of FF with bit 3
  // cleared, F7.
  EXPECT_EQ(DoorSession.PortBase, 0x02F8);
  EXPECT_EQ(DoorSession.IntVector, 0x0B);
  EXPECT_EQ(DoorSession.IntMask, 0xF7);
}

TEST_F(DropText, NumberedDorInfoThroughTheSwitch) {
  WriteFile("bbs/DORINFO1.DEF", DropLines({{4, "COM0"}, {7, "JOHN"}, {8, "DOE"}, {12, "45"}}));
  // The digit after the letter selects DorInfo1.Def, and what follows the colon is the directory.
  // The lower-case r is taken like R.
  ASSERT_EQ(RunDoorInit({"/r1:bbs"}), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), "JOHN DOE");
  // COM0 in the port line means a local caller, so no port is set up.
  EXPECT_TRUE(DoorSession.LocalOnly);
}

TEST_F(DropText, SFDoorsLocalSignRefusesAnEarlierComSwitch) {
  WriteFile("SFDOORS.DAT", DropLines({{1, "17"}, {2, "JOHN DOE"}, {5, "0"}, {7, "45"}}));
  EXPECT_EQ(RunDoorInit({"/C:2", "/6"}), 0);
  // The announcement comes from the reader, before the two settings are compared, so it is on the
  // screen together with the error.
  EXPECT_NE(TestHost.screen.find("Local Mode Recognized!\r\n"), std::string::npos);
  EXPECT_NE(TestHost.screen.find("\r\nERROR 16\r\n"), std::string::npos) << TestHost.screen;
}

}  // namespace
