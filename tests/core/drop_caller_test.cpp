// The caller's other fields (node, level, names, location, speed, ANSI),
// parsed from drop files real BBS software wrote and from small ones that
// show each kind's odd values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/drop_parse.h"
#include "core/text_lines.h"
#include "tests/support/case_names.h"
#include "tests/support/door_sys.h"

namespace {

// Runs the caller-field parsers over drop files and compares the result with an expected set of
// values. Text kinds get their lines through LineOf, which reads from a Lines object and logs the
// number asked for; binary kinds get a byte pointer and a size. Both paths end in ExpectFields, so
// one Expected row describes either sort of file. The log lets a test show that a kind without
// such fields asks for no line at all. The node carried in a file's name is tested separately,
// without contents.
struct Lines {
  std::string bytes;
  std::vector<int> asked;
};

// Line n of the bytes, by the door's text-file rules (a lone LF ends a line).
Text255 LineOf(void* context, std::uint8_t n) {
  Lines& lines = *static_cast<Lines*>(context);
  lines.asked.push_back(n);
  TextBytes source{reinterpret_cast<const std::uint8_t*>(lines.bytes.data()), lines.bytes.size()};
  Text255 line;
  // Starts from the first byte on each call, with `source` built anew, so the parser may ask for
  // lines in any order.
  for (std::uint8_t i = 0; i < n; ++i) ReadTextLineFrom(source, TextLinesEndAtLf, line);
  return line;
}

// Finds the file from this source file's own path: two parents up from tests/core is tests, then
// fixtures/dropfiles. The source tree must therefore be reachable at run time. A file that cannot
// be opened gives an empty string rather than an error.
std::string Fixture(const std::string& name) {
  // Binary mode keeps CR, LF and other bytes as they are in the file, which the cases on line ends
  // depend on.
  std::ifstream in(std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "dropfiles" / name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines joined with CR LF.
std::string Text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// What a file does not tell is written as "" for a text, 0 for a number and -1 for ansi, so a row
// always states all seven fields.
struct Expected {
  const char* realName;
  const char* alias;
  const char* location;
  int node, security, baud;
  int ansi;  // -1 unknown, 0 no, 1 yes
};

void ExpectFields(const DropCallerFields& f, const Expected& e) {
  EXPECT_EQ(f.RealName.View(), e.realName);
  EXPECT_EQ(f.Alias.View(), e.alias);
  EXPECT_EQ(f.Location.View(), e.location);
  EXPECT_EQ(f.Node, e.node);
  EXPECT_EQ(f.Security, e.security);
  EXPECT_EQ(f.Baud, e.baud);
  // Folds the two flags into one number. When AnsiKnown is false the result is -1 whatever Ansi
  // holds.
  EXPECT_EQ(f.AnsiKnown ? (f.Ansi ? 1 : 0) : -1, e.ansi);
}

// `kind` is the letter handed to the parser to choose the file format, and `name` becomes the
// test's name, so it must be unique in the suite and made of letters and digits.
struct TextCase {
  const char* name;
  char kind;
  std::string bytes;
  Expected expected;
};

class CallerFieldsOfTextKinds : public ::testing::TestWithParam<TextCase> {};

TEST_P(CallerFieldsOfTextKinds, ReadTheCallersOtherFields) {
  const TextCase& c = GetParam();
  // Stops here when a fixture could not be read; otherwise the empty text would be parsed and the
  // failure would look like a parser fault.
  ASSERT_FALSE(c.bytes.empty());
  Lines lines{c.bytes, {}};
  DropCallerFields fields;
  ParseTextDropCaller(c.kind, LineOf, &lines, fields);
  ExpectFields(fields, c.expected);
}

std::string DoorSysWith(const std::string& speed, const std::string& node, const std::string& level,
                        const std::string& graphics) {
  // Places the values by line number: speed on 2, node on 4, real name on 10, level on 15 and
  // graphics on 20.
  return DoorSysLines({{2, speed}, {4, node}, {10, "Jane Doe"}, {15, level}, {20, graphics}});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallerFieldsOfTextKinds,
    ::testing::Values(
        // DOOR.SYS as BBS software wrote it.
        TextCase{"DoorSysGapLocal", 'S', Fixture("castellotti-cycon-odyssey/DOOR.SYS"),
                 {"CORPORAL CLEGG", "Corporal Clegg", "Media, PA", 2, 255, 0, 1}},
        TextCase{"DoorSysMysticLfOnly", 'S', Fixture("dextercf-demoscene/DOOR.SYS"),
                 {"Dexter Cellfish", "dexter", "Hokksund", 1, 255, 38400, 1}},
        TextCase{"DoorSysRemoteAccess", 'S', Fixture("verta1878-OpenOLMS/DOOR.SYS"),
                 {"Pete Rocca", "a", "London             ON CAN", 1, 65535, 0, 1}},
        TextCase{"DoorSysShortHasNoHandle", 'S', Fixture("slatteryjim-roo/DOOR.SYS"),
                 {"Frank Boyd", "", "Lsiefj", 1, 9, 19200, 1}},
        TextCase{"DoorSysMixedLineEnds", 'S', Fixture("stevet11-space-ace/DOOR.SYS"),
                 {"BEAN ZILLA", "Sysop", "BBS Archives", 1, 99, 38400, 1}},
        // DOOR.SYS's graphics words, and numbers that are not.
        TextCase{"DoorSysNoGraphics", 'S', DoorSysWith("2400", "3", "20", "NG"),
                 {"Jane Doe", "", "", 3, 20, 2400, 0}},
        TextCase{"DoorSysSevenBitCaller", 'S', DoorSysWith("2400", "3", "20", "7E"),
                 {"Jane Doe", "", "", 3, 20, 2400, 0}},
        TextCase{"DoorSysRip", 'S', DoorSysWith("2400", "3", "20", "rip"),
                 {"Jane Doe", "", "", 3, 20, 2400, 1}},
        TextCase{"DoorSysOddValuesStayUnknown", 'S', DoorSysWith("fast", "-1", "", "COLOUR"),
                 {"Jane Doe", "", "", 0, 0, 0, -1}},
        // DORINFOn.DEF.
        TextCase{"DorInfoRemote", 'R', Fixture("UnaClocker-Jezebel/DORINFO1.DEF"),
                 {"", "", "Port Orchard, WA", 0, 10, 38400, 1}},
        TextCase{"DorInfoRemoteAccessAvatar", 'R', Fixture("verta1878-OpenOLMS/DORINFO1.DEF"),
                 {"", "", "LONDON             ON CAN", 0, 65535, 0, 1}},
        TextCase{"DorInfoNoLocation", 'R', Fixture("igor-loncarevic-sonic_bbs/dorinfo1.def"),
                 {"", "", "", 0, 0, 2400, 1}},
        TextCase{"DorInfoAscii", 'R',
                 Text({"BBS", "A", "B", "COM1", "14400 BAUD,N,8,1", "0", "JANE", "DOE", "Here", "0", "50",
                       "30"}),
                 {"", "", "Here", 0, 50, 14400, 0}},
        // CHAIN.TXT (WWIV): the handle is the name, the real name beside it.
        TextCase{"ChainTxt", '4',
                 Text({"27", "EDITOR", "Bob Marx", "", "25", "M", "100", "10/14/91", "80", "25", "255", "0",
                       "0", "1", "1", "86220", "C:\\WWIV\\GFILES\\", "C:\\WWIV\\DATA\\", "911022.LOG",
                       "2400", "1"}),
                 {"Bob Marx", "EDITOR", "", 0, 255, 2400, 1}},
        TextCase{"ChainTxtLocalNoAnsi", '4',
                 Text({"1", "SYSOP", "Pat", "", "", "", "", "", "80", "25", "10", "0", "0", "0", "0",
                       "3600", "", "", "", "KB", "0"}),
                 {"Pat", "SYSOP", "", 0, 10, 0, 0}},
        // CALLINFO.BBS (Wildcat!): the speed is a code.
        TextCase{"CallInfoBbs", 'W',
                 Text({"Jim Harrer", "3", "Bakersfield, CA", "1000", "120", "COLOR", "", "", "", "", "", "",
                       "", "", "", "", "", "", "", "", "", "", "23", "", "", "", "8", "REMOTE", "COM1", "",
                       "38400", "", "", "", "4"}),
                 {"", "", "Bakersfield, CA", 4, 1000, 9600, 1}},
        TextCase{"CallInfoBbsLocalMono", 'W',
                 Text({"Jim Harrer", "5", "Bakersfield, CA", "1000", "120", "MONO"}),
                 {"", "", "Bakersfield, CA", 0, 1000, 0, 0}},
        // SFDOORS.DAT (Spitfire).
        TextCase{"SfDoorsDat", '6',
                 Text({"12", "JANE DOE", "", "JANE", "19200", "1", "45", "", "", "TRUE", "30", "", "", "", "",
                       "", "", "", "", "", "", "", "", "2", "", "", "", "", "", "", "", "Boston, MA"}),
                 {"", "", "Boston, MA", 2, 30, 19200, 1}},
        TextCase{"SfDoorsDatLocal", '6', Text({"12", "JANE DOE", "", "JANE", "0", "1", "45", "", "", "FALSE"}),
                 {"", "", "", 0, 0, 0, 0}}),
    [](const auto& info) { return info.param.name; });

TEST(CallerFields, AKindWithoutOtherFieldsReadsNoLine) {
  for (char kind : {'2', '5', 'D', 'F', 'H', 'M'}) {
    Lines lines{Text({"JANE DOE", "0", "", "30"}), {}};
    DropCallerFields fields;
    // Set beforehand so that the check for 0 shows the parser clears old values even for a kind it
    // reads nothing from.
    fields.Node = 7;
    ParseTextDropCaller(kind, LineOf, &lines, fields);
    // Streaming `kind` puts the letter in the failure message, since all six share this one test.
    EXPECT_TRUE(lines.asked.empty()) << kind;
    EXPECT_EQ(fields.Node, 0) << kind;
    EXPECT_FALSE(fields.AnsiKnown) << kind;
  }
}

// A record of `size` bytes, blank, with the given bytes placed.
std::vector<std::uint8_t> Record(std::size_t size, std::initializer_list<std::pair<std::size_t, std::string>> fields,
                                 char fill = ' ') {
  std::vector<std::uint8_t> bytes(size, static_cast<std::uint8_t>(fill));
  for (const auto& [offset, text] : fields) {
    // Offsets count from 0, so {84, "JANE DOE"} fills bytes 84 to 91. Nothing checks the bounds:
    // offset plus text length must not exceed `size`. Where two texts overlap, the later one wins.
    for (std::size_t i = 0; i < text.size(); ++i) bytes[offset + i] = static_cast<std::uint8_t>(text[i]);
  }
  return bytes;
}

struct RecordCase {
  const char* name;
  char kind;
  std::vector<std::uint8_t> bytes;
  Expected expected;
};

class CallerFieldsOfRecordKinds : public ::testing::TestWithParam<RecordCase> {};

TEST_P(CallerFieldsOfRecordKinds, ReadTheCallersOtherFields) {
  const RecordCase& c = GetParam();
  DropCallerFields fields;
  // The size goes along with the pointer because files may be shorter than their layout.
  // PcBoardSysShortFile has 20 bytes, so its node byte at 111 does not exist and node 0 is
  // expected.
  ParseRecordDropCaller(c.kind, c.bytes.data(), c.bytes.size(), fields);
  ExpectFields(fields, c.expected);
}

// PcBoardSys holds 38400 at 13 and 14400 at 18, and the second is expected. Its node is the raw
// byte 3 at 111, not a digit. LastUserDatHandleBesideName gives an explicit length of 12 so that
// the text after the NUL gets into the record, and the real name must still end at "Jane Doe".
// With a single name in that record, both names stay empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallerFieldsOfRecordKinds,
    ::testing::Values(
        RecordCase{"PcBoardSys", 'P', Record(128, {{11, "Y"}, {13, "38400"}, {18, "14400"}, {84, "JANE DOE"},
                                                   {111, "\x03"}}),
                   {"", "", "", 3, 0, 14400, 1}},
        RecordCase{"PcBoardSysLocalSevenBitNoNetwork", 'P', Record(128, {{11, "7"}, {18, "Local"}}),
                   {"", "", "", 0, 0, 0, 0}},
        RecordCase{"PcBoardSysShortFile", 'P', Record(20, {{11, "N"}}), {"", "", "", 0, 0, 0, 0}},
        RecordCase{"LastUserDatHandleBesideName", 'O',
                   Record(1032, {{0, "Night Owl"}, {104, std::string("Jane Doe\0xyz", 12)}}, '\0'),
                   {"Jane Doe", "Night Owl", "", 0, 0, 0, -1}},
        RecordCase{"LastUserDatOneName", 'O', Record(1032, {{0, "Night Owl"}}, '\0'),
                   {"", "", "", 0, 0, 0, -1}},
        RecordCase{"OldPcBoardSys", '1', Record(128, {{10, "2400"}, {14, "JANE DOE"}, {56, "-1"}}),
                   {"", "", "", 0, 0, 2400, 1}},
        RecordCase{"AuntieSysLocalNoGraphics", '7', Record(128, {{10, "Loca"}, {56, " 0"}}),
                   {"", "", "", 0, 0, 0, 0}}),
    [](const auto& info) { return info.param.name; });

// Kind 'R' carries one digit before the dot. Kind 'O' carries two hexadecimal digits in either
// case: "1f" is 16 + 15 = 31. "LastUser.Dat" has "er" in that place, and since r is no hexadecimal
// digit the node is 0.
TEST(DropNodeFromFileName, TheNumberedKindsCarryTheNode) {
  EXPECT_EQ(DropNodeFromFileName('R', "DorInfo1.Def"), 1);
  EXPECT_EQ(DropNodeFromFileName('R', "DORINFO7.DEF"), 7);
  EXPECT_EQ(DropNodeFromFileName('R', "DoorInfo.Def"), 0);
  EXPECT_EQ(DropNodeFromFileName('O', "LastUS0A.Dat"), 10);
  EXPECT_EQ(DropNodeFromFileName('O', "lastus1f.dat"), 31);
  EXPECT_EQ(DropNodeFromFileName('O', "LastUser.Dat"), 0);
  // The kind decides, not the name alone: the name that gives 1 for 'R' gives 0 for 'S'.
  EXPECT_EQ(DropNodeFromFileName('S', "DorInfo1.Def"), 0);
}

}  // namespace
