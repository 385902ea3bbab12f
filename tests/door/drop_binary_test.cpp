// The binary drop-file readers, the door's half: PCBoard.Sys and
// LastUser.Dat by the record reader, PCBoard.Sys and Auntie.Sys by the fixed
// layout, their fields reaching the session under the earlier switches,
// LastUser.Dat's alias, short and long files as read from disk, and the
// failures. The fields of the bytes are tested in
// tests/core/drop_parse_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door/startup/drop_files.h"
#include "door/startup/session.h"
#include "tests/support/case_names.h"
#include "tests/support/drop_file_test.h"
#include "tests/support/drop_records.h"
#include "tests/support/folders.h"
#include "tests/support/start_up.h"
#include "tests/support/test_host.h"

namespace {

using namespace std::string_literals;

class DropBinary : public DropFileTest {
 protected:
  int ReadRecord(char letter, const std::string& switchText, const char* fileName = nullptr) {
    DropRecordLayout layout = *DropRecordLayoutFor(letter);
    if (fileName != nullptr) layout.FileName = fileName;
    return RunToExit([&] { ReadDropRecord(layout, switchText); });
  }
  int ReadFixed(const std::string& fileName, const std::string& switchText) {
    return RunToExit([&] { ReadFixedDropFile(fileName, switchText); });
  }
};

struct Expected {
  std::string callerName;
  bool nameKnown;
  std::string callerInfo;
  bool infoKnown;
  int minutesLeft;
  int pageLength;
  bool localOnly;
  int comIndex;
  int irq;
  bool dropFileLocal;
};

void ExpectSession(const Expected& e) {
  EXPECT_EQ(DoorSession.CallerName.View(), e.callerName);
  EXPECT_EQ(DoorSession.CallerNameKnown, e.nameKnown);
  EXPECT_EQ(DoorSession.CallerInfo.View(), e.callerInfo);
  EXPECT_EQ(DoorSession.CallerInfoKnown, e.infoKnown);
  EXPECT_EQ(DoorSession.MinutesLeft, e.minutesLeft);
  EXPECT_TRUE(DoorSession.TimeLimitActive);
  EXPECT_EQ(DoorSession.PageLength, e.pageLength);
  EXPECT_EQ(DoorSession.LocalOnly, e.localOnly);
  EXPECT_EQ(DoorSession.ComIndex, e.comIndex);
  EXPECT_EQ(DoorSession.IrqNumber, e.irq);
  EXPECT_EQ(DoorSession.DropFileLocal, e.dropFileLocal);
  EXPECT_TRUE(DoorSession.DropFileSeen);
}

struct BinaryCase {
  const char* name;
  std::string bytes;
  EarlierSwitches before;
  Expected expected;
};

// --------------------------------------------------------- PCBoard.Sys /P

class PCBoardRecords : public DropBinary, public ::testing::WithParamInterface<BinaryCase> {};

TEST_P(PCBoardRecords, FillTheSession) {
  const BinaryCase& c = GetParam();
  WriteFile("PCBOARD.SYS", c.bytes);
  SetEarlierSwitches(c.before);
  ASSERT_EQ(ReadRecord('P', "/P"), -1) << TestHost.screen;
  ExpectSession(c.expected);
}

// One row for each kind of port sign the session takes, the earlier
// switches, and files shorter than the record as read from disk.
INSTANTIATE_TEST_SUITE_P(
    Cases, PCBoardRecords,
    ::testing::Values(
        BinaryCase{"JohnDoeOnCom2", PCBoard(kJohn25, 45, "2"), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 1, 3, false}},
        BinaryCase{"LetterL", PCBoard(kJohn25, 45, "L"), {},
                   {"JOHN DOE", true, "", false, 43, 24, true, 0, 4, true}},
        BinaryCase{"DigitThree", PCBoard(kJohn25, 45, "3"), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 2, 4, false}},
        BinaryCase{"DigitFive", PCBoard(kJohn25, 45, "5"), {},
                   {"JOHN DOE", true, "", false, 43, 24, true, 0, 4, false}},
        BinaryCase{"ComSwitchFirst", PCBoard(kJohn25, 45, "L"), {true, false, false, false},
                   {"JOHN DOE", true, "", false, 43, 24, false, 0, 4, false}},
        BinaryCase{"IrqSwitchFirst", PCBoard(kJohn25, 45, "2"), {false, true, false, false},
                   {"JOHN DOE", true, "", false, 43, 24, false, 0, 4, false}},
        BinaryCase{"LocalSwitchFirst", PCBoard(kJohn25, 45, "2"), {false, false, true, false},
                   {"JOHN DOE", true, "", false, 43, 24, true, 0, 4, false}},
        BinaryCase{"NameSwitchFirstStays", PCBoard(kJohn25, 45, "2"),
                   {false, false, false, true},
                   {"Bob Smith", false, "", false, 43, 24, false, 1, 3, false}},
        BinaryCase{"EmptyFile", "", {},
                   {"", true, "", false, 8, 24, true, 0, 4, true}},
        BinaryCase{"ShortFileEndsInTheName", Record(90, {{61, Int16(45)}, {84, "JOHN"}}), {},
                   {"JOHN", true, "", false, 43, 24, true, 0, 4, true}}),
    [](const auto& info) { return info.param.name; });

// -------------------------------------------------------- LastUser.Dat /O

class LastUserRecords : public DropBinary, public ::testing::WithParamInterface<BinaryCase> {};

TEST_P(LastUserRecords, FillTheSession) {
  const BinaryCase& c = GetParam();
  WriteFile("LASTUSER.DAT", c.bytes);
  SetEarlierSwitches(c.before);
  ASSERT_EQ(ReadRecord('O', "/O"), -1) << TestHost.screen;
  ExpectSession(c.expected);
}

// The local byte and a page, the alias as caller info or as the name, the
// earlier switches, and a short and a long file as read from disk.
INSTANTIATE_TEST_SUITE_P(
    Cases, LastUserRecords,
    ::testing::Values(
        BinaryCase{"LocalByteIgnoresThePort", Bytes(With([](LastUser& u) { u.local = 0; })), {},
                   {"JOHN DOE", true, "", false, 43, 24, true, 0, 4, true}},
        BinaryCase{"PageThirty", Bytes(With([](LastUser& u) { u.page = 30; })), {},
                   {"JOHN DOE", true, "", false, 43, 31, false, 1, 3, false}},
        BinaryCase{"SecondTextWithName",
                   Bytes(With([](LastUser& u) { u.second = Padded("Lakeside", 36); })), {},
                   {"JOHN DOE", true, "Lakeside", true, 43, 24, false, 1, 3, false}},
        BinaryCase{"SecondTextWithoutName", Bytes(With([](LastUser& u) {
                     u.second = Padded("Johnny", 36);
                     u.name = std::string(32, ' ');
                   })),
                   {},
                   {"Johnny", true, "Johnny", false, 43, 24, false, 1, 3, false}},
        BinaryCase{"NoNameNoSecondText",
                   Bytes(With([](LastUser& u) { u.name = "\0JOHN"s; })), {},
                   {"", true, "", false, 43, 24, false, 1, 3, false}},
        BinaryCase{"NameSwitchFirstStays",
                   Bytes(With([](LastUser& u) { u.second = Padded("Lakeside", 36); })),
                   {false, false, false, true},
                   {"Bob Smith", false, "Lakeside", true, 43, 24, false, 1, 3, false}},
        BinaryCase{"NameSwitchFirstAndEmptyName", Bytes(With([](LastUser& u) {
                     u.second = "Johnny";
                     u.name = "";
                   })),
                   {false, false, false, true},
                   {"Bob Smith", false, "Johnny", true, 43, 24, false, 1, 3, false}},
        BinaryCase{"ComSwitchFirst", Bytes(With([](LastUser& u) { u.local = 0; })),
                   {true, false, false, false},
                   {"JOHN DOE", true, "", false, 43, 24, false, 0, 4, false}},
        BinaryCase{"ShortFileBeforeTheLocalByte",
                   Bytes(With([](LastUser& u) { u.size = 200; })), {},
                   {"JOHN DOE", true, "", false, 8, 24, true, 0, 4, true}},
        BinaryCase{"LongFile", Bytes(With([](LastUser& u) { u.size = 5000; })), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 1, 3, false}}),
    [](const auto& info) { return info.param.name; });

// ------------------------------------------------- fixed layout /1 and /7

struct FixedCase {
  const char* name;
  const char* fileName;
  std::string bytes;
  EarlierSwitches before;
  Expected expected;
};

class FixedLayouts : public DropBinary, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedLayouts, FillTheSession) {
  const FixedCase& c = GetParam();
  WriteFile(c.fileName, c.bytes);
  SetEarlierSwitches(c.before);
  ASSERT_EQ(ReadFixed(c.fileName, "/7"), -1) << TestHost.screen;
  ExpectSession(c.expected);
}

// The time and the local sign in both file names, the earlier switches, and
// a short file as read from disk.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedLayouts,
    ::testing::Values(
        FixedCase{"FortyFiveMinutes", "Auntie.Sys", Fixed(kJohn25, kFortyFiveMinutes), {},
                  {"JOHN DOE", true, "", false, 43, 24, true, 0, 4, false}},
        FixedCase{"PCBoardLocal", "PCBoard.Sys", Fixed(kJohn25, kFortyFiveMinutes, 'L'), {},
                  {"JOHN DOE", true, "", false, 43, 24, true, 0, 4, true}},
        FixedCase{"LocalSignAfterComSwitchIgnored", "PCBoard.Sys",
                  Fixed(kJohn25, kFortyFiveMinutes, 'L'), {true, false, false, false},
                  {"JOHN DOE", true, "", false, 43, 24, false, 0, 4, false}},
        FixedCase{"NameSwitchFirstIsReplaced", "Auntie.Sys", Fixed(kJohn25, kFortyFiveMinutes),
                  {false, false, false, true},
                  {"JOHN DOE", true, "", false, 43, 24, true, 0, 4, false}},
        FixedCase{"ShortFileBeforeTheTime", "Auntie.Sys",
                  Fixed(kJohn25, kFortyFiveMinutes, 'L', 40), {},
                  {"JOHN DOE", true, "", false, 8, 24, true, 0, 4, true}}),
    [](const auto& info) { return info.param.name; });

// ----------------------------------------------- directories and failures

TEST_F(DropBinary, NumberedLastUserInADirectory) {
  // /O01:RA as DoorInit hands it: the pair taken out, the name put in.
  WriteFile("ra/LASTUS01.DAT", Bytes(LastUser{}));
  ASSERT_EQ(ReadRecord('O', "/O:RA", "LastUS01.Dat"), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), "JOHN DOE");
}

TEST_F(DropBinary, FixedLayoutInADirectory) {
  WriteFile("bbs/AUNTIE.SYS", Fixed(kJohn25, kFortyFiveMinutes));
  ASSERT_EQ(ReadFixed("Auntie.Sys", "/7:BBS"), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.MinutesLeft, 43);
}

struct FailureCase {
  const char* name;
  int reader;  // 0: /P, 1: /O, 2: /1
  const char* switchText;
  bool seenBefore;
  int code;
  const char* message;
};

class BinaryFailures : public DropBinary, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BinaryFailures, EndStartUpWithTheirCode) {
  const FailureCase& c = GetParam();
  std::filesystem::create_directory("BBS");
  WriteFile("PCBOARD.SYS", PCBoard(kJohn25, 45, "2"));  // in the folder, not in BBS
  DoorSession.DropFileSeen = c.seenBefore;
  int exit = c.reader == 0   ? ReadRecord('P', c.switchText)
             : c.reader == 1 ? ReadRecord('O', c.switchText)
                             : ReadFixed("PCBoard.Sys", c.switchText);
  EXPECT_EQ(exit, 0);
  EXPECT_NE(TestHost.screen.find("\r\nERROR " + std::to_string(c.code) + "\r\n"),
            std::string::npos)
      << TestHost.screen;
  EXPECT_NE(TestHost.screen.find(std::string("\r\n") + c.message + "\r\n"), std::string::npos)
      << TestHost.screen;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BinaryFailures,
    ::testing::Values(
        FailureCase{"RecordSecond", 0, "/P", true, 7, "Duplicate directives."},
        FailureCase{"FixedSecond", 2, "/1", true, 7, "Duplicate directives."},
        FailureCase{"NoSuchDirectory", 0, "/P:NOPE", false, 9, "NOPE\\ is not a valid path."},
        FailureCase{"FixedNoSuchDirectory", 2, "/1:NOPE", false, 9,
                    "NOPE\\ is not a valid path."},
        FailureCase{"NoFile", 1, "/O", false, 4,
                    "Unable to find LastUser.Dat.  Check implementation or notify Sysop."},
        FailureCase{"NoFileInDirectory", 2, "/1:BBS", false, 4,
                    "Unable to find BBS\\PCBoard.Sys.  Check implementation or notify Sysop."}),
    [](const auto& info) { return info.param.name; });

// ------------------------------------------------------- through DoorInit

TEST_F(DropBinary, NameSwitchAfterTheDropFileSetsTheNameAgain) {
  WriteFile("PCBOARD.SYS", PCBoard(kJohn25, 45, "L"));
  ASSERT_EQ(RunDoorInit({"/P", "/N:Bob_Smith"}), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), "Bob Smith");
  EXPECT_TRUE(DoorSession.CallerNameKnown);
}

TEST_F(DropBinary, PCBoardOnCom2SettlesPortAndVector) {
  WriteFile("PCBOARD.SYS", PCBoard(kJohn25, 45, "2"));
  ASSERT_EQ(RunDoorInit({"/P"}), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), "JOHN DOE");
  EXPECT_EQ(DoorSession.MinutesLeft, 43);
  EXPECT_TRUE(DoorSession.RemoteActive);
  EXPECT_EQ(DoorSession.PortBase, 0x02F8);
  EXPECT_EQ(DoorSession.IntVector, 0x0B);
  EXPECT_EQ(DoorSession.IntMask, 0xF7);
}

TEST_F(DropBinary, LastUserPortAboveCom4IsRefused) {
  WriteFile("LASTUS0A.DAT", Bytes(With([](LastUser& u) { u.port = 4; })));
  EXPECT_EQ(RunDoorInit({"/O0A"}), 0);
  EXPECT_NE(TestHost.screen.find("\r\nERROR 10\r\nInvalid port setting(s) in LastUS0A.Dat.\r\n"),
            std::string::npos)
      << TestHost.screen;
}

TEST_F(DropBinary, LocalLastUserWithAnyPortByteRunsLocal) {
  WriteFile("LASTUSER.DAT", Bytes(With([](LastUser& u) { u.port = 9; u.local = 0; })));
  ASSERT_EQ(RunDoorInit({"/O"}), -1) << TestHost.screen;
  EXPECT_TRUE(DoorSession.LocalOnly);
  EXPECT_FALSE(DoorSession.RemoteActive);
}

}  // namespace
