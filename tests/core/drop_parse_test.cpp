// Drop-file parsing as transcripts: a file's lines or bytes in memory, the
// fields the parser gives out, written as text such as
// "name 'JOHN DOE', 45 min, page 24, COM2 IRQ3" so that a failure reads as
// what the file held and what came of it. The door's half (reading the
// file, the command line's rules, the session) is tested in tests/door.
#include "core/drop_parse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "core/text_lines.h"
#include "tests/support/case_names.h"
#include "tests/support/door_sys.h"
#include "tests/support/drop_records.h"
#include "tests/support/drop_text_files.h"

namespace {

// ------------------------------------------------------------ transcripts

void Add(std::string& out, const std::string& part) {
  if (!out.empty()) out += ", ";
  out += part;
}

// A text in quotes, a byte outside printable ASCII as \xNN.
std::string Quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out + "'";
}

// "port local", "COM2 IRQ3" (the port's line is IRQ 3), "COM3", or nothing.
std::string PortText(const DropPort& port) {
  switch (port.Sign) {
    case DropPortNone:
      return "";
    case DropPortLocal:
      return "port local";
    case DropPortCom:
      return "COM" + std::to_string(port.ComIndex + 1) + (port.Irq3 ? " IRQ3" : "");
  }
  return "port sign " + std::to_string(port.Sign);
}

// A field the kind has; one it does not have but that holds a value anyway
// is marked "?".
void AddField(std::string& out, bool known, bool holdsValue, const std::string& text) {
  if (known || holdsValue) Add(out, text + (known ? "" : "?"));
}

std::string Transcript(const TextDropFields& f) {
  std::string out;
  AddField(out, f.NameKnown, !f.Name.Empty(), "name " + Quoted(f.Name.View()));
  AddField(out, f.TimeKnown, f.Minutes != 0, std::to_string(f.Minutes) + " min");
  AddField(out, f.PageKnown, f.PageLength != 0, "page " + std::to_string(f.PageLength));
  if (f.Port.Sign != DropPortNone) Add(out, PortText(f.Port));
  AddField(out, f.InfoKnown, !f.Info.Empty(), "info " + Quoted(f.Info.View()));
  if (f.CallerLocal) Add(out, "caller local");
  if (f.ForcedLocal) Add(out, "forced local");
  return out;
}

std::string Transcript(const RecordDropFields& f) {
  std::string out = "name " + Quoted(f.Name.View()) + ", " + std::to_string(f.Minutes) + " min";
  AddField(out, f.PageKnown, f.PageLength != 0, "page " + std::to_string(f.PageLength));
  if (f.Port.Sign != DropPortNone) Add(out, PortText(f.Port));
  AddField(out, f.InfoKnown, !f.Info.Empty(), "info " + Quoted(f.Info.View()));
  return out;
}

std::string Transcript(const FixedDropFields& f) {
  std::string out = "name " + Quoted(f.Name.View()) + ", " + std::to_string(f.Minutes) + " min";
  if (f.CallerLocal) Add(out, "caller local");
  return out;
}

// ------------------------------------------------------------ text kinds

// The file's bytes as the parser's line source: every line asked for is
// read afresh from the start, by the rules the door's reader opens drop
// files with (a lone LF ends a line too).
struct MemoryDropFile {
  std::string bytes;
};

Text255 LineOf(void* context, std::uint8_t n) {
  const std::string& bytes = static_cast<MemoryDropFile*>(context)->bytes;
  TextBytes source{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  Text255 line;
  for (std::uint8_t i = 0; i < n; ++i) ReadTextLineFrom(source, TextLinesEndAtLf, line);
  return line;
}

// Parses `bytes` with the layout, the port line read; the error code.
std::uint8_t ParseInto(const TextDropLayout& layout, const std::string& bytes,
                       TextDropFields& fields) {
  MemoryDropFile file{bytes};
  return ParseTextDrop(layout, true, LineOf, &file, fields);
}

std::uint8_t ParseInto(char letter, const std::string& bytes, TextDropFields& fields) {
  return ParseInto(*TextDropLayoutFor(letter), bytes, fields);
}

// The fields as a transcript, or "error 5: " and the fields set before the
// parse stopped.
std::string Parse(const TextDropLayout& layout, const std::string& bytes) {
  TextDropFields fields;
  std::uint8_t error = ParseInto(layout, bytes, fields);
  std::string out = Transcript(fields);
  return error == 0 ? out : "error " + std::to_string(error) + ": " + out;
}

std::string Parse(char letter, const std::string& bytes) {
  return Parse(*TextDropLayoutFor(letter), bytes);
}

class TextKinds : public ::testing::TestWithParam<TextKindFile> {};

TEST_P(TextKinds, GiveTheirFields) {
  const TextKindFile& c = GetParam();
  EXPECT_EQ(Parse(c.letter, DropLines(c.lines)), c.fields);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextKinds, ::testing::ValuesIn(kTextKindFiles),
                         [](const auto& info) { return info.param.name; });

// ------------------------------------------------------- names and times

TEST(TextDropParse, NameLineIsTakenWhole) {
  // Longer than the session's 39 characters, and with its spaces.
  EXPECT_EQ(Parse('D', DropLines({{1, std::string(50, 'N')}, {4, "45"}})),
            "name '" + std::string(50, 'N') + "', 45 min");
  EXPECT_EQ(Parse('D', DropLines({{1, "  JOHN DOE   "}, {4, "45"}})),
            "name '  JOHN DOE   ', 45 min");
}

TEST(TextDropParse, NameLineBeyondTheEndIsEmptyButKnown) {
  // A layout without a time line: the file may end before its name line.
  TextDropLayout layout = {"Short.Dat", 5, NoLine, true, NoLine, 1, 1, ExtraNone};
  EXPECT_EQ(Parse(layout, DropLines({{1, "x"}, {2, "y"}})), "name ''");
}

struct LastNameCase {
  const char* name;
  std::string first, last, joined;
};

class LastNames : public ::testing::TestWithParam<LastNameCase> {};

TEST_P(LastNames, JoinFirstAndLast) {
  const LastNameCase& c = GetParam();
  TextDropFields fields;
  std::string bytes = DropLines({{4, "COM1"}, {7, c.first}, {8, c.last}, {12, "45"}});
  ASSERT_EQ(ParseInto('R', bytes, fields), 0);
  EXPECT_EQ(fields.Name.View(), c.joined);
}

// The session keeps the first 39 characters of the joined name (the door's
// tests check that cut).
INSTANTIATE_TEST_SUITE_P(
    Cases, LastNames,
    ::testing::Values(LastNameCase{"Both", "JOHN", "DOE", "JOHN DOE"},
                      LastNameCase{"EmptyLast", "JOHN", "", "JOHN "},
                      LastNameCase{"CutAt39", std::string(30, 'F'), std::string(20, 'L'),
                                   std::string(30, 'F') + " " + std::string(20, 'L')},
                      LastNameCase{"LongFirstLeavesNoRoom", std::string(45, 'F'), "DOE",
                                   std::string(45, 'F') + " DOE"}),
    [](const auto& info) { return info.param.name; });

TEST(TextDropParse, ChainTxtCallerInfoIsTakenWhole) {
  EXPECT_EQ(Parse('4', DropLines({{1, "12345"}, {2, "JOHN DOE"}, {3, std::string(40, 'R')},
                                  {10, "24"}, {16, "2700"}})),
            "name 'JOHN DOE', 45 min, page 24, info '#12345 " + std::string(40, 'R') + "'");
}

struct TimeLineCase {
  const char* name;
  char letter;
  std::string line;
  int minutes;
};

class TimeLines : public ::testing::TestWithParam<TimeLineCase> {};

TEST_P(TimeLines, GiveWholeMinutes) {
  const TimeLineCase& c = GetParam();
  // /D counts minutes on line 4; /F counts seconds on line 4.
  TextDropFields fields;
  ASSERT_EQ(ParseInto(c.letter, DropLines({{1, "JOHN DOE"}, {4, c.line}}), fields), 0);
  EXPECT_TRUE(fields.TimeKnown);
  EXPECT_EQ(fields.Minutes, c.minutes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeLines,
    ::testing::Values(TimeLineCase{"SpacesAround", 'D', "   45  ", 45},
                      TimeLineCase{"Fraction", 'D', "45.9", 45},
                      TimeLineCase{"Exponent", 'D', "4.5E1", 45},
                      TimeLineCase{"Eleven", 'D', "11", 11},
                      TimeLineCase{"Negative", 'D', "-5", -5},
                      TimeLineCase{"Large", 'D', "32756", 32756},
                      TimeLineCase{"SecondsTenMinutes", 'F', "659", 10},
                      TimeLineCase{"SecondsUnderAMinute", 'F', "59", 0},
                      TimeLineCase{"SecondsElevenMinutes", 'F', "719", 11},
                      TimeLineCase{"SecondsWithFraction", 'F', " 2700.5 ", 45}),
    [](const auto& info) { return info.param.name; });

// ----------------------------------------------------------- page lengths

class PageLines : public ::testing::TestWithParam<std::pair<std::string, int>> {};

TEST_P(PageLines, LoseOneAbove24) {
  TextDropFields fields;
  std::string bytes = DropLines({{10, "JOHN DOE"}, {19, "45"}, {21, GetParam().first}});
  ASSERT_EQ(ParseInto('S', bytes, fields), 0);
  EXPECT_TRUE(fields.PageKnown);
  EXPECT_EQ(fields.PageLength, GetParam().second) << GetParam().first;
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

// -------------------------------------------------- fields that do not parse

struct BadFieldCase {
  const char* name;
  char letter;
  LineMap lines;
  const char* fields;
};

class BadFields : public ::testing::TestWithParam<BadFieldCase> {};

// The parse stops at the field: what came before it is set, the port line
// after it is not read.
TEST_P(BadFields, StopTheParseWithCode5) {
  const BadFieldCase& c = GetParam();
  EXPECT_EQ(Parse(c.letter, DropLines(c.lines)), c.fields);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFields,
    ::testing::Values(
        BadFieldCase{"TimeNotANumber", 'S',
                     {{1, "COM2:"}, {10, "JOHN DOE"}, {19, "abc"}, {21, "24"}},
                     "error 5: name 'JOHN DOE', 0 min"},
        BadFieldCase{"TimeEmpty", 'D', {{1, "JOHN DOE"}, {2, "2"}},
                     "error 5: name 'JOHN DOE', 0 min"},
        BadFieldCase{"PageNotAnInteger", 'S',
                     {{1, "COM2:"}, {10, "JOHN DOE"}, {19, "45"}, {21, "24.0"}},
                     "error 5: name 'JOHN DOE', 45 min, page 0"},
        BadFieldCase{"PageEmpty", 'W', {{1, "JOHN DOE"}, {5, "45"}, {29, "COM2"}},
                     "error 5: name 'JOHN DOE', 45 min, page 0"}),
    [](const auto& info) { return info.param.name; });

// ------------------------------------------------------------- port signs

struct PortCase {
  const char* name;
  char letter;
  std::string line;
  const char* port;   // PortText of the parsed port
  bool callerLocal;
};

class PortSigns : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortSigns, NameThePortOrTheLocalCaller) {
  const PortCase& c = GetParam();
  // /D: column 1 of line 2; /S: column 4 of line 1.
  LineMap lines = c.letter == 'D' ? LineMap{{1, "JOHN DOE"}, {2, c.line}, {4, "45"}}
                                  : LineMap{{1, c.line}, {10, "JOHN DOE"}, {19, "45"}, {21, "24"}};
  TextDropFields fields;
  ASSERT_EQ(ParseInto(c.letter, DropLines(lines), fields), 0);
  EXPECT_EQ(PortText(fields.Port), c.port);
  EXPECT_EQ(fields.CallerLocal, c.callerLocal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortSigns,
    ::testing::Values(PortCase{"Local", 'D', "0", "port local", true},
                      PortCase{"Com1", 'D', "1", "COM1", false},
                      PortCase{"Com2", 'D', "2", "COM2 IRQ3", false},
                      PortCase{"Com3", 'D', "3", "COM3", false},
                      PortCase{"Com4", 'D', "4", "COM4 IRQ3", false},
                      PortCase{"Five", 'D', "5", "", false},
                      PortCase{"LetterL", 'D', "L", "", false},
                      PortCase{"OnlyFirstCharacterCounts", 'D', "20", "COM2 IRQ3", false},
                      PortCase{"EmptyLine", 'D', "", "", false},
                      PortCase{"DoorSysCom2", 'S', "COM2:", "COM2 IRQ3", false},
                      PortCase{"DoorSysCom0", 'S', "COM0:", "port local", true},
                      PortCase{"DoorSysNoColon", 'S', "COM4", "COM4 IRQ3", false},
                      PortCase{"LineShorterThanColumn", 'S', "CO", "", false}),
    [](const auto& info) { return info.param.name; });

// ------------------------------------------------------------- line ends

std::string WithoutTheLastByte(const std::string& bytes) {
  return bytes.substr(0, bytes.size() - 1);
}

struct LineEndCase {
  const char* name;
  std::string bytes;
};

class LineEnds : public ::testing::TestWithParam<LineEndCase> {};

// The full DOOR.SYS on COM2 reads the same in every line-end form BBS
// software writes.
TEST_P(LineEnds, ReadTheSame) {
  EXPECT_EQ(Parse('S', GetParam().bytes), "name 'JOHN DOE', 45 min, page 24, COM2 IRQ3");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineEnds,
    ::testing::Values(LineEndCase{"CrLf", FullDoorSys("COM2:", "\r\n")},
                      LineEndCase{"LfOnly", FullDoorSys("COM2:", "\n")},
                      LineEndCase{"CrOnly", FullDoorSys("COM2:", "\r")},
                      LineEndCase{"Mixed", FullDoorSys("COM2:", "\r\n", true)},
                      LineEndCase{"CrLfThenCtrlZ", FullDoorSys("COM2:", "\r\n") + "\x1a"},
                      LineEndCase{"LfWithoutFinalEnd",
                                  WithoutTheLastByte(FullDoorSys("COM2:", "\n"))}),
    [](const auto& info) { return info.param.name; });

TEST(TextDropParse, CrLfIsOneLineEndNotTwo) {
  // CR LF LF is a line end and an empty line.
  EXPECT_EQ(Parse('D', "JOHN DOE\r\n\n\n45\r\n"), "name 'JOHN DOE', 45 min");
}

// ---------------------------------------------------------- binary kinds

// Parses `bytes` as the binary kind of the switch letter: 'P' or 'O' by
// the record layouts, '1' (PCBoard.Sys of old) or '7' (Auntie.Sys) by the
// fixed one.
std::string ParseBinary(char letter, const std::string& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (letter == '1' || letter == '7') {
    FixedDropFields fields;
    ParseFixedDrop(data, bytes.size(), fields);
    return Transcript(fields);
  }
  RecordDropFields fields;
  ParseDropRecord(*DropRecordLayoutFor(letter), data, bytes.size(), fields);
  return Transcript(fields);
}

struct BytesCase {
  const char* name;
  char letter;
  std::string bytes;
  std::string fields;
};

class BinaryKinds : public ::testing::TestWithParam<BytesCase> {};

TEST_P(BinaryKinds, GiveTheirFields) {
  const BytesCase& c = GetParam();
  EXPECT_EQ(ParseBinary(c.letter, c.bytes), c.fields);
}

// PCBoard.Sys: the port byte, a digit or a number 1 to 4, names the port;
// 0, "0" or "L" is a local caller; anything else says nothing.
INSTANTIATE_TEST_SUITE_P(
    PCBoardRecords, BinaryKinds,
    ::testing::Values(
        BytesCase{"JohnDoeOnCom2", 'P', PCBoard(kJohn25, 45, "2"),
                  "name 'JOHN DOE', 45 min, COM2 IRQ3"},
        BytesCase{"NameCutAtNul", 'P', PCBoard(std::string("JOHN\0DOE  xyz", 13), 45, "1"),
                  "name 'JOHN', 45 min, COM1"},
        BytesCase{"NameAllSpaces", 'P', PCBoard(std::string(25, ' '), 45, "1"),
                  "name '', 45 min, COM1"},
        BytesCase{"NameFillsTheField", 'P', PCBoard(std::string(25, 'N'), 45, "1"),
                  "name '" + std::string(25, 'N') + "', 45 min, COM1"},
        BytesCase{"LetterL", 'P', PCBoard(kJohn25, 45, "L"), "name 'JOHN DOE', 45 min, port local"},
        BytesCase{"DigitZero", 'P', PCBoard(kJohn25, 45, "0"),
                  "name 'JOHN DOE', 45 min, port local"},
        BytesCase{"ByteZero", 'P', PCBoard(kJohn25, 45, Byte(0)),
                  "name 'JOHN DOE', 45 min, port local"},
        BytesCase{"DigitOne", 'P', PCBoard(kJohn25, 45, "1"), "name 'JOHN DOE', 45 min, COM1"},
        BytesCase{"ByteTwo", 'P', PCBoard(kJohn25, 45, Byte(2)),
                  "name 'JOHN DOE', 45 min, COM2 IRQ3"},
        BytesCase{"DigitThree", 'P', PCBoard(kJohn25, 45, "3"), "name 'JOHN DOE', 45 min, COM3"},
        BytesCase{"ByteThree", 'P', PCBoard(kJohn25, 45, Byte(3)), "name 'JOHN DOE', 45 min, COM3"},
        BytesCase{"DigitFour", 'P', PCBoard(kJohn25, 45, "4"),
                  "name 'JOHN DOE', 45 min, COM4 IRQ3"},
        BytesCase{"ByteFour", 'P', PCBoard(kJohn25, 45, Byte(4)),
                  "name 'JOHN DOE', 45 min, COM4 IRQ3"},
        BytesCase{"DigitFive", 'P', PCBoard(kJohn25, 45, "5"), "name 'JOHN DOE', 45 min"},
        BytesCase{"ByteFive", 'P', PCBoard(kJohn25, 45, Byte(5)), "name 'JOHN DOE', 45 min"},
        BytesCase{"NegativeMinutes", 'P', PCBoard(kJohn25, -1, "1"),
                  "name 'JOHN DOE', -1 min, COM1"},
        BytesCase{"ManyMinutes", 'P', PCBoard(kJohn25, 32000, "1"),
                  "name 'JOHN DOE', 32000 min, COM1"},
        // Bytes past the end read as 0.
        BytesCase{"EmptyFile", 'P', "", "name '', 0 min, port local"},
        BytesCase{"ShortFileEndsInTheName", 'P', Record(90, {{61, Int16(45)}, {84, "JOHN"}}),
                  "name 'JOHN', 45 min, port local"}),
    [](const auto& info) { return info.param.name; });

// LastUser.Dat: the page is stored two less; the local byte decides before
// the port byte, which counts from 0; the alias at the start is the info.
INSTANTIATE_TEST_SUITE_P(
    LastUserRecords, BinaryKinds,
    ::testing::Values(
        BytesCase{"RemoteCom2", 'O', Bytes(LastUser{}),
                  "name 'JOHN DOE', 45 min, page 24, COM2 IRQ3, info ''"},
        BytesCase{"LocalByteIgnoresThePort", 'O', Bytes(With([](LastUser& u) { u.local = 0; })),
                  "name 'JOHN DOE', 45 min, page 24, port local, info ''"},
        BytesCase{"Com1", 'O', Bytes(With([](LastUser& u) { u.port = 0; })),
                  "name 'JOHN DOE', 45 min, page 24, COM1, info ''"},
        BytesCase{"Com3", 'O', Bytes(With([](LastUser& u) { u.port = 2; })),
                  "name 'JOHN DOE', 45 min, page 24, COM3, info ''"},
        BytesCase{"Com4", 'O', Bytes(With([](LastUser& u) { u.port = 3; })),
                  "name 'JOHN DOE', 45 min, page 24, COM4 IRQ3, info ''"},
        BytesCase{"PortByteAboveThreeIsKept", 'O',
                  Bytes(With([](LastUser& u) { u.port = 7; u.local = 255; })),
                  "name 'JOHN DOE', 45 min, page 24, COM8, info ''"},
        BytesCase{"PageTwentyThree", 'O', Bytes(With([](LastUser& u) { u.page = 23; })),
                  "name 'JOHN DOE', 45 min, page 24, COM2 IRQ3, info ''"},
        BytesCase{"PageThirty", 'O', Bytes(With([](LastUser& u) { u.page = 30; })),
                  "name 'JOHN DOE', 45 min, page 31, COM2 IRQ3, info ''"},
        BytesCase{"PageWrapsInEightBits", 'O', Bytes(With([](LastUser& u) { u.page = 254; })),
                  "name 'JOHN DOE', 45 min, page 0, COM2 IRQ3, info ''"},
        BytesCase{"SecondTextWithName", 'O',
                  Bytes(With([](LastUser& u) { u.second = Padded("Lakeside", 36); })),
                  "name 'JOHN DOE', 45 min, page 24, COM2 IRQ3, info 'Lakeside'"},
        BytesCase{"SecondTextWithoutName", 'O', Bytes(With([](LastUser& u) {
                    u.second = Padded("Johnny", 36);
                    u.name = std::string(32, ' ');
                  })),
                  "name '', 45 min, page 24, COM2 IRQ3, info 'Johnny'"},
        BytesCase{"SecondTextCutAtNul", 'O',
                  Bytes(With([](LastUser& u) { u.second = std::string("Lake\0side  ", 11); })),
                  "name 'JOHN DOE', 45 min, page 24, COM2 IRQ3, info 'Lake'"},
        BytesCase{"SecondTextFull", 'O',
                  Bytes(With([](LastUser& u) { u.second = std::string(36, 'S'); })),
                  "name 'JOHN DOE', 45 min, page 24, COM2 IRQ3, info '" + std::string(36, 'S') +
                      "'"},
        BytesCase{"NoNameNoSecondText", 'O',
                  Bytes(With([](LastUser& u) { u.name = std::string("\0JOHN", 5); })),
                  "name '', 45 min, page 24, COM2 IRQ3, info ''"},
        BytesCase{"ShortFileBeforeTheLocalByte", 'O',
                  Bytes(With([](LastUser& u) { u.size = 200; })),
                  "name 'JOHN DOE', 0 min, page 24, port local, info ''"},
        BytesCase{"LongFile", 'O', Bytes(With([](LastUser& u) { u.size = 5000; })),
                  "name 'JOHN DOE', 45 min, page 24, COM2 IRQ3, info ''"}),
    [](const auto& info) { return info.param.name; });

// The fixed layout: the time is in seconds, "L" at 10 is the local sign.
INSTANTIATE_TEST_SUITE_P(
    FixedLayouts, BinaryKinds,
    ::testing::Values(
        BytesCase{"AuntieSixHundredSeconds", '7', Fixed(kJohn25, kSixHundredSeconds),
                  "name 'JOHN DOE', 10 min"},
        BytesCase{"FortyFiveMinutes", '7', Fixed(kJohn25, kFortyFiveMinutes),
                  "name 'JOHN DOE', 45 min"},
        BytesCase{"NegativeTime", '7', Fixed(kJohn25, std::string("\x00\xC0\xA8\x8C", 4)),
                  "name 'JOHN DOE', -45 min"},
        BytesCase{"ZeroTime", '7', Fixed(kJohn25, std::string(4, '\0')), "name 'JOHN DOE', 0 min"},
        BytesCase{"PCBoardLocal", '1', Fixed(kJohn25, kFortyFiveMinutes, 'L'),
                  "name 'JOHN DOE', 45 min, caller local"},
        BytesCase{"NameCutAtNul", '7', Fixed(std::string("JOHN\0DOE", 8), kFortyFiveMinutes),
                  "name 'JOHN', 45 min"},
        // A NUL in the first place does not cut the name; as a control
        // character it does not stay in it either.
        BytesCase{"LeadingNulDoesNotCut", '7',
                  Fixed(Padded(std::string("\0JOHN", 5), 25), kFortyFiveMinutes),
                  "name 'JOHN', 45 min"},
        BytesCase{"ShortFileBeforeTheTime", '7', Fixed(kJohn25, kFortyFiveMinutes, 'L', 40),
                  "name 'JOHN DOE', 0 min, caller local"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
