// The binary drop-file readers: PCBoard.Sys and LastUser.Dat by the record
// reader, PCBoard.Sys and Auntie.Sys by the fixed layout, the Microsoft
// Binary Format time, short and long files, and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "door/startup/door_init.h"
#include "door/startup/drop_files.h"
#include "door/startup/session.h"
#include "platform/host/host.h"
#include "tests/support/test_host.h"

namespace {

// Cases print as their names in the test list.
template <typename T>
  requires requires(const T& c) { c.name; }
// The constraint limits this template to types that have a name member. GoogleTest finds it by
// argument-dependent lookup, so it has to stand in the same namespace as the case structs; without
// it a parameter would be printed as raw bytes.
void PrintTo(const T& c, std::ostream* os) {
  *os << c.name;
}

using namespace std::string_literals;

using Fields = std::map<int, std::string>;  // offset -> bytes placed there

// A zero-filled record of `size` bytes with the given bytes set.
std::string Record(std::size_t size, const Fields& fields) {
  std::string bytes(size, '\0');
  // Replaces as many bytes as the text has, so the record keeps its size while offset plus length
  // stays within it. A longer text would make the record grow, and an offset past the end throws.
  // A 25-byte name at 84 sets the bytes 84 to 108.
  for (const auto& [offset, text] : fields) bytes.replace(offset, text.size(), text);
  return bytes;
}

// Low byte first, as a 16-bit little-endian integer: 45 gives 2D 00, 32000 (7D00 hex) gives 00 7D,
// and -1 gives FF FF.
std::string Int16(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// Built with a count, so Byte(0) is a string of one NUL and not an empty string.
std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

// The text must not be longer than width: the subtraction is unsigned and would wrap to a huge
// count, which the string constructor refuses with an exception.
std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

void WriteFile(const std::string& relative, const std::string& bytes) {
  std::filesystem::path path(relative);
  // An output stream does not create directories, so ra has to exist before ra/LASTUS01.DAT can be
  // opened. A bare name such as PCBOARD.SYS has no parent, and the step is passed over.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps line-end bytes inside the records as they are. The stream closes when the
  // function returns, so the bytes are written out before a reader opens the file.
  std::ofstream out(relative, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Fixture of the tests here: SetUp gives a known start state, then a test writes a file, may call
// Apply, and reads through ReadRecord or ReadFixed. Both pass on the result of RunToExit, which
// the tests expect to be -1 after a good read and 0 after an error report.
class DropBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostInstall();
    DoorInitArgs.LogFileName = "QUILLBOX.ERR";
    DoorInitArgs.ProgramName = "QUILLBOX";
    // Differs from the names in the files, so a case that expects an empty name shows that the
    // reader really replaced this one.
    DoorSession.CallerName = "Sysop";
    // The PCBoard and fixed-layout cases expect 24 back throughout; the LastUser cases are the
    // ones where the file changes it.
    DoorSession.PageLength = 24;
  }
  int ReadRecord(char letter, const std::string& switchText, const char* fileName = nullptr) {
    // A copy, so that a replaced file name holds for this call alone. The lookup result is
    // dereferenced at once, so the letter must be one with a record layout, as P and O are.
    DropRecordLayout layout = *DropRecordLayoutFor(letter);
    if (fileName != nullptr) layout.FileName = fileName;
    return RunToExit([&] { ReadDropRecord(layout, switchText); });
  }
  int ReadFixed(const std::string& fileName, const std::string& switchText) {
    return RunToExit([&] { ReadFixedDropFile(fileName, switchText); });
  }
  // GoogleTest builds a new fixture object for each test, so this member exists before SetUp runs
  // and is destroyed after the test.
  TempFolder folder;
};

// Switches met before the drop file, set as DoorInit leaves them.
struct Before {
  // The cases fill these by position, so their order matters: {false, false, false, true} is a
  // name switch alone, and {} means that no switch came first.
  bool switchC = false, switchI = false, localForced = false, switchN = false;
};

// Has to run after SetUp and before the read, because what the reader does with port, local sign
// and name depends on these flags.
void Apply(const Before& before) {
  DoorSession.SwitchCSeen = before.switchC;
  DoorSession.SwitchISeen = before.switchI;
  // A COM or IRQ switch has already made the session remote, which is why a PCBoard case with the
  // sign L after a COM switch still expects LocalOnly to be false.
  if (before.switchC || before.switchI) DoorSession.LocalOnly = false;
  DoorSession.LocalForced = before.localForced;
  if (before.switchN) {
    // The two readers treat this state differently. The record reader is expected to keep the name
    // but clear CallerNameKnown; the fixed-layout reader puts the file's name in its place and
    // leaves the flag true.
    DoorSession.SwitchNSeen = true;
    DoorSession.CallerNameKnown = true;
    DoorSession.CallerName = "Bob Smith";
  }
}

// Filled by position in the case tables. {"JOHN DOE", true, "", false, 43, 24, false, 1, 3, false}
// is a known name, no info, 43 minutes, 24 lines, a remote caller on port index 1 with IRQ 3, and
// no local sign in the file.
struct Expected {
  std::string callerName;
  bool nameKnown;
  std::string callerInfo;
  bool infoKnown;
  // What the session allows, not what the file says: 45 minutes in the file give 43, 32000 give
  // 50, and 0 or -1 give 8.
  int minutesLeft;
  int pageLength;
  bool localOnly;
  // Counted from zero, so 1 is COM2. The interrupt follows from it for the four ports: indexes 0
  // and 2 expect IRQ 4, indexes 1 and 3 expect IRQ 3.
  int comIndex;
  int irq;
  // True when the file itself says the caller is local. It can be false while localOnly is true:
  // port digit 5 chooses no port, so the session is local without a local sign.
  bool dropFileLocal;
};

// TimeLimitActive and DropFileSeen have no member in Expected, because a successful read of these
// kinds has to set both whatever the file holds, even when it is empty.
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
  Before before;
  Expected expected;
};

// --------------------------------------------------------- MBF conversion

struct MbfCase {
  const char* name;
  std::uint8_t bytes[4];  // offsets 76 to 79: fraction low, middle, high+sign; exponent
  double value;
};

class MbfSingles : public ::testing::TestWithParam<MbfCase> {};

TEST_P(MbfSingles, ConvertExactly) {
  const MbfCase& c = GetParam();
  // Compared for equality, not nearness: a 24-bit significand with an 8-bit exponent fits into a
  // double without rounding, so there is no error to allow for.
  EXPECT_EQ(MbfSingleToReal(c.bytes), c.value);
}

// The top of the range, built from its parts: exponent byte FF gives 255 - 129 = 126, and 23
// fraction bits of one give 2 - 2^-23.
const double kLargest = std::ldexp(2.0 - std::ldexp(1.0, -23), 126);

INSTANTIATE_TEST_SUITE_P(
    Cases, MbfSingles,
    ::testing::Values(MbfCase{"SixHundred", {0x00, 0x00, 0x16, 0x8A}, 600},
                      MbfCase{"MinusSixHundred", {0x00, 0x00, 0x96, 0x8A}, -600},
                      MbfCase{"Zero", {0x00, 0x00, 0x00, 0x00}, 0},
                      MbfCase{"ExponentZeroIgnoresFraction", {0x12, 0x34, 0xD6, 0x00}, 0},
                      MbfCase{"One", {0x00, 0x00, 0x00, 0x81}, 1},
                      MbfCase{"MinusOne", {0x00, 0x00, 0x80, 0x81}, -1},
                      MbfCase{"Half", {0x00, 0x00, 0x00, 0x80}, 0.5},
                      MbfCase{"Three", {0x00, 0x00, 0x40, 0x82}, 3},
                      MbfCase{"FortyFiveMinutes", {0x00, 0xC0, 0x28, 0x8C}, 2700},
                      MbfCase{"LowestFractionBit", {0x01, 0x00, 0x00, 0x81},
                              1 + std::ldexp(1.0, -23)},
                      MbfCase{"Smallest", {0x00, 0x00, 0x00, 0x01}, std::ldexp(1.0, -128)},
                      MbfCase{"Largest", {0xFF, 0xFF, 0x7F, 0xFF}, kLargest},
                      MbfCase{"MostNegative", {0xFF, 0xFF, 0xFF, 0xFF}, -kLargest}),
    [](const auto& info) { return info.param.name; });

// --------------------------------------------------------- PCBoard.Sys /P

class PCBoardRecords : public DropBinary, public ::testing::WithParamInterface<BinaryCase> {};

// ASSERT ends the case when the read stops with an error report, as comparing the fields would
// then tell nothing; the screen text carries the report.
TEST_P(PCBoardRecords, FillTheSession) {
  const BinaryCase& c = GetParam();
  WriteFile("PCBOARD.SYS", c.bytes);
  Apply(c.before);
  ASSERT_EQ(ReadRecord('P', "/P"), -1) << TestHost.screen;
  ExpectSession(c.expected);
}

// The minutes lie at 61 and 62, the name starts at 84 and the port is the byte at 125. The port
// may be a digit character or a raw byte, and the cases expect the same result from both.
std::string PCBoard(const std::string& name, int minutes, const std::string& port) {
  return Record(128, {{61, Int16(minutes)}, {84, name}, {125, port}});
}

// Fills the whole 25-byte field, so no NUL ends the name and the reader has to drop the trailing
// blanks to get JOHN DOE.
const std::string kJohn25 = Padded("JOHN DOE", 25);

// L, digit 0 and byte 0 mean a local caller, 1 to 4 choose a port, and 5 chooses none. After a COM
// or IRQ switch the file's port and local sign are passed over, so index 0 and IRQ 4 stay. Bytes
// past the end of a short file count as zero: the 90-byte file still gives JOHN and 43 minutes,
// but its port byte at 125 is not there, so the caller is local.
INSTANTIATE_TEST_SUITE_P(
    Cases, PCBoardRecords,
    ::testing::Values(
        BinaryCase{"JohnDoeOnCom2", PCBoard(kJohn25, 45, "2"), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 1, 3, false}},
        BinaryCase{"NameCutAtNul", PCBoard("JOHN\0DOE  xyz"s, 45, "1"), {},
                   {"JOHN", true, "", false, 43, 24, false, 0, 4, false}},
        BinaryCase{"NameAllSpaces", PCBoard(std::string(25, ' '), 45, "1"), {},
                   {"", true, "", false, 43, 24, false, 0, 4, false}},
        BinaryCase{"NameFillsTheField", PCBoard(std::string(25, 'N'), 45, "1"), {},
                   {std::string(25, 'N'), true, "", false, 43, 24, false, 0, 4, false}},
        BinaryCase{"LetterL", PCBoard(kJohn25, 45, "L"), {},
                   {"JOHN DOE", true, "", false, 43, 24, true, 0, 4, true}},
        BinaryCase{"DigitZero", PCBoard(kJohn25, 45, "0"), {},
                   {"JOHN DOE", true, "", false, 43, 24, true, 0, 4, true}},
        BinaryCase{"ByteZero", PCBoard(kJohn25, 45, Byte(0)), {},
                   {"JOHN DOE", true, "", false, 43, 24, true, 0, 4, true}},
        BinaryCase{"DigitOne", PCBoard(kJohn25, 45, "1"), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 0, 4, false}},
        BinaryCase{"ByteTwo", PCBoard(kJohn25, 45, Byte(2)), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 1, 3, false}},
        BinaryCase{"DigitThree", PCBoard(kJohn25, 45, "3"), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 2, 4, false}},
        BinaryCase{"ByteThree", PCBoard(kJohn25, 45, Byte(3)), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 2, 4, false}},
        BinaryCase{"DigitFour", PCBoard(kJohn25, 45, "4"), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 3, 3, false}},
        BinaryCase{"ByteFour", PCBoard(kJohn25, 45, Byte(4)), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 3, 3, false}},
        BinaryCase{"DigitFive", PCBoard(kJohn25, 45, "5"), {},
                   {"JOHN DOE", true, "", false, 43, 24, true, 0, 4, false}},
        BinaryCase{"ByteFive", PCBoard(kJohn25, 45, Byte(5)), {},
                   {"JOHN DOE", true, "", false, 43, 24, true, 0, 4, false}},
        BinaryCase{"NegativeMinutes", PCBoard(kJohn25, -1, "1"), {},
                   {"JOHN DOE", true, "", false, 8, 24, false, 0, 4, false}},
        BinaryCase{"ManyMinutes", PCBoard(kJohn25, 32000, "1"), {},
                   {"JOHN DOE", true, "", false, 50, 24, false, 0, 4, false}},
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

// Same steps as for PCBoard.Sys, but the layout of letter O also brings a page length and a second
// text into the session.
TEST_P(LastUserRecords, FillTheSession) {
  const BinaryCase& c = GetParam();
  WriteFile("LASTUSER.DAT", c.bytes);
  Apply(c.before);
  ASSERT_EQ(ReadRecord('O', "/O"), -1) << TestHost.screen;
  ExpectSession(c.expected);
}

struct LastUser {
  // Up to 36 bytes at offset 0. It becomes the caller info when a name is known, and takes the
  // place of the name when there is none.
  std::string second = "";
  std::string name = Padded("JOHN DOE", 32);
  // Not taken as it stands: 22 and 23 both give a page of 24, 30 gives 31, and 254 wraps to 0.
  int page = 22;
  // Zero means a local caller, and the port byte is then ignored; 1 and 255 are both expected to
  // be remote.
  int local = 1;
  // Counted from zero, unlike the digit in PCBoard.Sys: 0 is COM1 and 1 is COM2.
  int port = 1;
  int minutes = 45;
  // Length of the file as written. 1032 ends right after the two minute bytes at 1030 and 1031.
  std::size_t size = 1032;
};

std::string Bytes(const LastUser& u) {
  std::string bytes = Record(1032, {{0, u.second}, {104, u.name}, {173, Byte(u.page)},
                                    {1024, Byte(u.local)}, {1026, Byte(u.port)},
                                    {1030, Int16(u.minutes)}});
  // Cut or lengthened after the fields are in place. A record built at 200 bytes would throw when
  // the field at 1024 is set; one cut to 200 keeps the name and the page byte and loses the local
  // byte, port and minutes.
  bytes.resize(u.size, '\0');
  return bytes;
}

// Lambdas without captures convert to this function pointer, so a case names just the fields in
// which it differs from the defaults.
LastUser With(void (*change)(LastUser&)) {
  LastUser u;
  change(u);
  return u;
}

// A NUL or the trailing blanks end a text, and a name that begins with NUL counts as empty. Port
// byte 7 passes the reader as index 7 while the IRQ stays 4; judging the range is left to
// DoorInit. In the 200-byte file the local byte counts as zero, so the caller is local, and the
// minutes count as zero and give 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, LastUserRecords,
    ::testing::Values(
        BinaryCase{"RemoteCom2", Bytes(LastUser{}), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 1, 3, false}},
        BinaryCase{"LocalByteIgnoresThePort", Bytes(With([](LastUser& u) { u.local = 0; })), {},
                   {"JOHN DOE", true, "", false, 43, 24, true, 0, 4, true}},
        BinaryCase{"Com1", Bytes(With([](LastUser& u) { u.port = 0; })), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 0, 4, false}},
        BinaryCase{"Com3", Bytes(With([](LastUser& u) { u.port = 2; })), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 2, 4, false}},
        BinaryCase{"Com4", Bytes(With([](LastUser& u) { u.port = 3; })), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 3, 3, false}},
        BinaryCase{"PortByteAboveThreeIsKept",
                   Bytes(With([](LastUser& u) { u.port = 7; u.local = 255; })), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 7, 4, false}},
        BinaryCase{"PageTwentyThree", Bytes(With([](LastUser& u) { u.page = 23; })), {},
                   {"JOHN DOE", true, "", false, 43, 24, false, 1, 3, false}},
        BinaryCase{"PageThirty", Bytes(With([](LastUser& u) { u.page = 30; })), {},
                   {"JOHN DOE", true, "", false, 43, 31, false, 1, 3, false}},
        BinaryCase{"PageWrapsInEightBits", Bytes(With([](LastUser& u) { u.page = 254; })), {},
                   {"JOHN DOE", true, "", false, 43, 0, false, 1, 3, false}},
        BinaryCase{"SecondTextWithName",
                   Bytes(With([](LastUser& u) { u.second = Padded("Lakeside", 36); })), {},
                   {"JOHN DOE", true, "Lakeside", true, 43, 24, false, 1, 3, false}},
        BinaryCase{"SecondTextWithoutName", Bytes(With([](LastUser& u) {
                     u.second = Padded("Johnny", 36);
                     // Blanks alone leave no name, so the second text becomes the caller name.
                     // CallerInfo still holds it, but CallerInfoKnown is expected to be false.
                     u.name = std::string(32, ' ');
                   })),
                   {},
                   {"Johnny", true, "Johnny", false, 43, 24, false, 1, 3, false}},
        BinaryCase{"SecondTextCutAtNul",
                   Bytes(With([](LastUser& u) { u.second = "Lake\0side  "s; })), {},
                   {"JOHN DOE", true, "Lake", true, 43, 24, false, 1, 3, false}},
        BinaryCase{"SecondTextFull",
                   Bytes(With([](LastUser& u) { u.second = std::string(36, 'S'); })), {},
                   {"JOHN DOE", true, std::string(36, 'S'), true, 43, 24, false, 1, 3, false}},
        BinaryCase{"NoNameNoSecondText",
                   Bytes(With([](LastUser& u) { u.name = "\0JOHN"s; })), {},
                   {"", true, "", false, 43, 24, false, 1, 3, false}},
        BinaryCase{"NameSwitchFirstStays",
                   Bytes(With([](LastUser& u) { u.second = Padded("Lakeside", 36); })),
                   {false, false, false, true},
                   {"Bob Smith", false, "Lakeside", true, 43, 24, false, 1, 3, false}},
        BinaryCase{"NameSwitchFirstAndEmptyName", Bytes(With([](LastUser& u) {
                     u.second = "Johnny";
                     // The file has no name but the name switch gave one, so the second text is
                     // not needed as a name and is expected as known info.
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
  // Used twice: to write the file and as the name handed to the reader.
  const char* fileName;
  std::string bytes;
  Before before;
  Expected expected;
};

class FixedLayouts : public DropBinary, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedLayouts, FillTheSession) {
  const FixedCase& c = GetParam();
  WriteFile(c.fileName, c.bytes);
  Apply(c.before);
  ASSERT_EQ(ReadFixed(c.fileName, "/7"), -1) << TestHost.screen;
  ExpectSession(c.expected);
}

// The s suffix keeps the full length of the literal. Without it the string would be made from a
// character pointer and end at the first NUL, which is its first byte.
const std::string kSixHundredSeconds = "\x00\x00\x16\x8A"s;
const std::string kFortyFiveMinutes = "\x00\xC0\x28\x8C"s;

// The local letter lies at 10, the name starts at 14 and the time takes 76 to 79. Cutting to 40
// bytes keeps the letter and the 25-byte name, which ends at 38, but not the time, which then
// counts as zero.
std::string Fixed(const std::string& name, const std::string& seconds, char local = 'R',
                  std::size_t size = 128) {
  std::string bytes = Record(128, {{10, std::string(1, local)}, {14, name}, {76, seconds}});
  bytes.resize(size, '\0');
  return bytes;
}

// The cases expect no port from this layout, so without a COM switch the session is local, and the
// letter L adds DropFileLocal. 600 seconds are 10 minutes and give 8, as do zero and negative
// times. The negative time is the 2700 pattern with the sign bit set, so 28 becomes A8.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedLayouts,
    ::testing::Values(
        FixedCase{"AuntieSixHundredSeconds", "Auntie.Sys", Fixed(kJohn25, kSixHundredSeconds), {},
                  {"JOHN DOE", true, "", false, 8, 24, true, 0, 4, false}},
        FixedCase{"FortyFiveMinutes", "Auntie.Sys", Fixed(kJohn25, kFortyFiveMinutes), {},
                  {"JOHN DOE", true, "", false, 43, 24, true, 0, 4, false}},
        FixedCase{"NegativeTime", "Auntie.Sys", Fixed(kJohn25, "\x00\xC0\xA8\x8C"s), {},
                  {"JOHN DOE", true, "", false, 8, 24, true, 0, 4, false}},
        FixedCase{"ZeroTime", "Auntie.Sys", Fixed(kJohn25, "\0\0\0\0"s), {},
                  {"JOHN DOE", true, "", false, 8, 24, true, 0, 4, false}},
        FixedCase{"PCBoardLocal", "PCBoard.Sys", Fixed(kJohn25, kFortyFiveMinutes, 'L'), {},
                  {"JOHN DOE", true, "", false, 43, 24, true, 0, 4, true}},
        FixedCase{"LocalSignAfterComSwitchIgnored", "PCBoard.Sys",
                  Fixed(kJohn25, kFortyFiveMinutes, 'L'), {true, false, false, false},
                  {"JOHN DOE", true, "", false, 43, 24, false, 0, 4, false}},
        FixedCase{"NameCutAtNul", "Auntie.Sys", Fixed("JOHN\0DOE"s, kFortyFiveMinutes), {},
                  {"JOHN", true, "", false, 43, 24, true, 0, 4, false}},
        // A NUL in the first place does not cut the name; as a control
        // character it does not stay in it either.
        FixedCase{"LeadingNulDoesNotCut", "Auntie.Sys",
                  Fixed(Padded("\0JOHN"s, 25), kFortyFiveMinutes), {},
                  {"JOHN", true, "", false, 43, 24, true, 0, 4, false}},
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
  // The folder and file are written as ra and LASTUS01.DAT but asked for as RA and LastUS01.Dat,
  // so on a case-sensitive file system the lookup has to ignore case.
  ASSERT_EQ(ReadRecord('O', "/O:RA", "LastUS01.Dat"), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), "JOHN DOE");
}

TEST_F(DropBinary, FixedLayoutInADirectory) {
  WriteFile("bbs/AUNTIE.SYS", Fixed(kJohn25, kFortyFiveMinutes));
  ASSERT_EQ(ReadFixed("Auntie.Sys", "/7:BBS"), -1) << TestHost.screen;
  // 2700 seconds are 45 minutes, of which the session allows 43.
  EXPECT_EQ(DoorSession.MinutesLeft, 43);
}

struct FailureCase {
  const char* name;
  int reader;  // 0: /P, 1: /O, 2: /1
  const char* switchText;
  // Stands for an earlier drop-file switch. PCBOARD.SYS is in place for these cases, so the flag
  // alone causes the error.
  bool seenBefore;
  int code;
  const char* message;
};

class BinaryFailures : public DropBinary, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BinaryFailures, EndStartUpWithTheirCode) {
  const FailureCase& c = GetParam();
  // Exists but holds no file, so /1:BBS passes the directory check and fails on the file, with
  // code 4 and not 9.
  std::filesystem::create_directory("BBS");
  WriteFile("PCBOARD.SYS", PCBoard(kJohn25, 45, "2"));  // in the folder, not in BBS
  DoorSession.DropFileSeen = c.seenBefore;
  int exit = c.reader == 0   ? ReadRecord('P', c.switchText)
             : c.reader == 1 ? ReadRecord('O', c.switchText)
                             : ReadFixed("PCBoard.Sys", c.switchText);
  // The exit code is 0 for each of these failures, so the screen is where they can be told apart.
  EXPECT_EQ(exit, 0);
  // The line ends on both sides tie the match to a whole line, so code 4 is not found inside a
  // longer number.
  EXPECT_NE(TestHost.screen.find("\r\nERROR " + std::to_string(c.code) + "\r\n"),
            std::string::npos)
      << TestHost.screen;
  EXPECT_NE(TestHost.screen.find(std::string("\r\n") + c.message + "\r\n"), std::string::npos)
      << TestHost.screen;
}

// Code 7 is a second drop file, 9 a directory that does not exist, and 4 a file that is not found.
// The message for 4 repeats the directory from the switch, joined with a backslash.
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

int RunDoorInit(std::vector<std::string> args) {
  // Static, so the strings and the pointer array below stay valid after this function returns; a
  // later call replaces them.
  static std::vector<std::string> kept;
  kept = std::move(args);
  // Has to come before the pointers are taken, because inserting at the front moves the strings
  // and would leave earlier pointers invalid.
  kept.insert(kept.begin(), "quillbox");
  static std::vector<char*> argv;
  argv.clear();
  for (std::string& arg : kept) argv.push_back(arg.data());
  HostSetArguments(static_cast<int>(argv.size()), argv.data());
  return RunToExit([] { DoorInit("FERNWICK.DOC", "", "QUILLBOX.ERR", "QUILLBOX", "1.2", {}); });
}

// The switches take effect in the order given, so the later name wins and is known again. The
// underscore in the switch becomes a blank.
TEST_F(DropBinary, NameSwitchAfterTheDropFileSetsTheNameAgain) {
  WriteFile("PCBOARD.SYS", PCBoard(kJohn25, 45, "L"));
  ASSERT_EQ(RunDoorInit({"/P", "/N:Bob_Smith"}), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.CallerName.View(), "Bob Smith");
  EXPECT_TRUE(DoorSession.CallerNameKnown);
}

// COM2 uses base 2F8 hex and IRQ 3. The vector is 8 + 3 = 0B hex, and the mask is FF with bit 3
// cleared, F7.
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

// Byte 4 would be a fifth port, counting from zero. The reader stores such an index without
// complaint, and start-up then ends with error 10, naming the numbered file that /O0A selects.
TEST_F(DropBinary, LastUserPortAboveCom4IsRefused) {
  WriteFile("LASTUS0A.DAT", Bytes(With([](LastUser& u) { u.port = 4; })));
  EXPECT_EQ(RunDoorInit({"/O0A"}), 0);
  EXPECT_NE(TestHost.screen.find("\r\nERROR 10\r\nInvalid port setting(s) in LastUS0A.Dat.\r\n"),
            std::string::npos)
      << TestHost.screen;
}

// With the local byte at zero the port byte is not used, so even 9 does not lead to the port error
// of the test above.
TEST_F(DropBinary, LocalLastUserWithAnyPortByteRunsLocal) {
  WriteFile("LASTUSER.DAT", Bytes(With([](LastUser& u) { u.port = 9; u.local = 0; })));
  ASSERT_EQ(RunDoorInit({"/O"}), -1) << TestHost.screen;
  EXPECT_TRUE(DoorSession.LocalOnly);
  EXPECT_FALSE(DoorSession.RemoteActive);
}

}  // namespace
