// DoorInit: command lines and what they lead to, either the fatal code the
// report shows or the fields of the session record.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "door/common/file_probes.h"
#include "door/startup/door_init.h"
#include "door/startup/session.h"
#include "tests/support/case_names.h"
#include "tests/support/folders.h"
#include "tests/support/start_up.h"
#include "tests/support/test_host.h"

namespace {

// Has the same value as RunDoorInit's result after a successful start, and stands where a report's
// number would.
constexpr int kStarts = -1;  // DoorInit returned: start-up succeeded

struct InitCase {
  const char* name;
  std::vector<std::string> args;
  // Compared with the number on the screen, not with the exit code, which is 0 for every reported
  // failure here.
  int code;                     // the fatal code shown, or kStarts
  const char* message;          // the report's message line, when checked
  // Runs last, also after a fatal report, so a row can show which switches had been handled before
  // the failure.
  std::function<void()> check;  // fields after DoorInit, when checked
  // Runs just before DoorInit, so the session fields it sets are the ones DoorInit finds. The /Y
  // rows use it to make a directory instead.
  std::function<void()> before = nullptr;  // what an earlier drop file left
  // The default file name handed to DoorInit. Left empty, a /Y that names only a directory has
  // nothing to complete it with.
  const char* hallOfFameName = "";
};

// The code on the report's "ERROR n" line, or kStarts when none was shown.
int ShownCode(const std::string& screen) {
  // The line break in the search text ties the match to the start of a line. It is 8 characters
  // long with its CR LF, so the number begins at that offset, and stoi stops at the first
  // character after the digits.
  std::size_t at = screen.find("\r\nERROR ");
  if (at == std::string::npos) return kStarts;
  return std::stoi(screen.substr(at + 8));
}

// The line after "ERROR n", where the message stands.
std::string ShownMessage(const std::string& screen) {
  std::size_t at = screen.find("\r\nERROR ");
  if (at == std::string::npos) return "<no report>";
  // Searching from two past the match skips the CR LF before "ERROR", so the break found is the
  // one that ends that line; two more characters lead to the message.
  std::size_t start = screen.find("\r\n", at + 2) + 2;
  return screen.substr(start, screen.find("\r\n", start) - start);
}

class DoorInitTest : public ::testing::TestWithParam<InitCase> {};

// Each row starts from a fresh host and folder, applies its own preparation, runs the command line
// and compares the outcome. A failed start must both show its number on the screen and leave an
// error file; a successful one must show no report.
TEST_P(DoorInitTest, Outcome) {
  const InitCase& c = GetParam();
  TestHostInstall();
  TempFolder folder;
  // The last part of this path gives the error file its name, QUILLBOX.ERR, and the part before it
  // is what the /9 row expects as the program directory.
  TestSetProgramPath("/opt/bbs/doors/quillbox");
  // These characters are accepted as switches on top of the built-in ones, exactly as typed: "/e"
  // passes while "/E" is unknown.
  CharSet extras;
  extras.Add('+');
  extras.Add('-');
  extras.Add('e');
  // Has to follow the creation of the folder, because MakeHof makes its directory by a relative
  // path.
  if (c.before) c.before();

  int exitCode = RunDoorInit(c.args, c.hallOfFameName, extras);

  if (c.code == kStarts) {
    EXPECT_EQ(exitCode, -1) << TestHost.screen;
  } else {
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(folder.Exists("QUILLBOX.ERR"));
  }
  EXPECT_EQ(ShownCode(TestHost.screen), c.code) << TestHost.screen;
  if (c.message != nullptr) {
    EXPECT_EQ(ShownMessage(TestHost.screen), c.message);
  }
  if (c.check) c.check();
}

// A local session has both flags to match: changing one without the other would leave the record
// contradicting itself.
void Local() {
  EXPECT_TRUE(DoorSession.LocalOnly);
  EXPECT_FALSE(DoorSession.RemoteActive);
}

// Vector and mask both follow from the IRQ. IRQ 4 gives vector 8 + 4 = 0Ch and a mask with bit 4
// clear, EFh; IRQ 3 gives 0Bh and F7h. From IRQ 8 up the vectors start at 70h, and the mask is
// FBh, with bit 2 clear, the line through which the PC's second interrupt controller reaches the
// first.
void Port(std::uint16_t base, std::uint16_t vector, std::uint8_t mask) {
  EXPECT_FALSE(DoorSession.LocalOnly);
  EXPECT_TRUE(DoorSession.RemoteActive);
  EXPECT_EQ(DoorSession.PortBase, base);
  EXPECT_EQ(DoorSession.IntVector, vector);
  EXPECT_EQ(DoorSession.IntMask, mask);
}

// The message of a drop file that is not there.
#define MISSING(file) "Unable to find " file ".  Check implementation or notify Sysop."

// The backslash paths in the /Y rows need this directory to exist. The assertion returns from this
// function only, so the row still runs on after a failure here.
void MakeHof() { ASSERT_EQ(mkdir("HOF", 0755), 0); }

// The cases are kept as one list so that the names read as a transcript.
const InitCase kCases[] = {
    // Arguments as a whole.
    {"NoArguments", {}, kStarts, nullptr, [] {
       Local();
       // The port fields hold the COM1 address and IRQ 4 values even in a local session, and a
       // later /C changes only what it names.
       EXPECT_EQ(DoorSession.PortBase, 0x03F8);
       EXPECT_EQ(DoorSession.IntVector, 0x0C);
       EXPECT_EQ(DoorSession.IntMask, 0xEF);
       EXPECT_EQ(DoorSession.PageLength, 24);
       // This default lies outside what /X accepts, 1 to 19, so the switch cannot ask for it. The
       // range is checked on the low byte: 257 leaves 1 and passes, while -1 leaves 255 and fails.
       EXPECT_EQ(DoorSession.HallOfFameLimit, 20);
       EXPECT_EQ(DoorSession.ATimeLeft, 10);
       EXPECT_EQ(DoorSession.CallerName, "Sysop");
       EXPECT_FALSE(DoorSession.CallerNameKnown);
       // Without /9 the default name stands alone; with it the program directory is put in front.
       EXPECT_EQ(DoorSession.HallOfFamePath, "FAME.DAT");
     }, nullptr, "FAME.DAT"},
    {"SevenArguments", {"/B", "/K", "/Q", "/A:5", "/X:5", "/N:Bob", "/J:x"}, kStarts, nullptr, [] {
       // Seven arguments are the most that pass. The next row has eight, and its leading "x" alone
       // would be error 2, so error 1 with CtsFlow still false shows that they are counted before
       // the first is handled.
       EXPECT_TRUE(DoorSession.CtsFlow);
       EXPECT_FALSE(DoorSession.CarrierCheck);
       EXPECT_TRUE(DoorSession.StripLocalBell);
       EXPECT_EQ(DoorSession.ATimeLeft, 5);
       EXPECT_EQ(DoorSession.HallOfFameLimit, 5);
       EXPECT_EQ(DoorSession.CallerName, "Bob");
       // The text begins after the third character, whatever that is, so "/J:" and "/Jx" skip
       // alike. It runs up to and including the next slash, and a second /J replaces it instead of
       // being a duplicate.
       EXPECT_EQ(DoorSession.JText, "x");
     }},
    {"EightArgumentsBeforeAnyIsLookedAt", {"x", "/B", "/K", "/Q", "/A", "/X:5", "/N:Bob", "/J"}, 1,
     "Too many command line arguments.", [] { EXPECT_FALSE(DoorSession.CtsFlow); }},
    {"NoSlash", {"D"}, 2, "Unknown or incorrect argument on command line.", nullptr},
    {"DashInsteadOfSlash", {"-D"}, 2, nullptr, nullptr},
    {"SlashAlone", {"/"}, 2, nullptr, nullptr},
    {"EmptyArgument", {""}, 2, nullptr, nullptr},
    {"LaterArgumentBad", {"/B", "/K", "x"}, 2, nullptr, [] { EXPECT_FALSE(DoorSession.CarrierCheck); }},

    // Drop-file switches hand the named file to the readers.
    {"D", {"/D"}, 4, MISSING("Door.Sys"), nullptr},
    {"LowerD", {"/d"}, 4, MISSING("Door.Sys"), nullptr},
    {"S", {"/S"}, 4, MISSING("Door.Sys"), nullptr},
    {"One", {"/1"}, 4, MISSING("PCBoard.Sys"), nullptr},
    {"P", {"/P"}, 4, MISSING("PCBoard.Sys"), nullptr},
    {"Two", {"/2"}, 4, MISSING("Jumper.Dat"), nullptr},
    {"Four", {"/4"}, 4, MISSING("Chain.Txt"), nullptr},
    {"Five", {"/5"}, 4, MISSING("CurrUser.BBS"), nullptr},
    {"Six", {"/6"}, 4, MISSING("SFDoors.Dat"), nullptr},
    {"Seven", {"/7"}, 4, MISSING("Auntie.Sys"), nullptr},
    {"F", {"/F"}, 4, MISSING("UserInfo.Txt"), nullptr},
    {"H", {"/H"}, 4, MISSING("Info.Txt"), nullptr},
    {"M", {"/M"}, 4, MISSING("Number.Txt"), nullptr},
    {"W", {"/W"}, 4, MISSING("CallInfo.BBS"), nullptr},
    {"R", {"/R"}, 4, MISSING("DoorInfo.Def"), nullptr},
    {"RNumbered", {"/R1"}, 4, MISSING("DorInfo1.Def"), nullptr},
    // What is left after the letter is the directory, which does not exist.
    {"RNotADigit", {"/Rx"}, 9, "x\\ is not a valid path.", nullptr},
    {"O", {"/O"}, 4, MISSING("LastUser.Dat"), nullptr},
    {"ONumberedCaseKept", {"/O0a"}, 4, MISSING("LastUS0a.Dat"), nullptr},
    {"ONumberedLowerLetter", {"/o1F"}, 4, MISSING("LastUS1F.Dat"), nullptr},
    {"OOneDigitOnly", {"/O1"}, 9, "1\\ is not a valid path.", nullptr},
    {"ONotHex", {"/O0g"}, 9, "0g\\ is not a valid path.", nullptr},
    {"NineThenDropFile", {"/9", "/D"}, 7, "Duplicate directives.", nullptr},
    {"NineTwice", {"/9", "/9"}, 7, nullptr, nullptr},
    {"Nine", {"/9"}, kStarts, nullptr, [] {
       // /9 counts as the one drop file allowed, so another drop-file switch after it is a
       // duplicate, yet the session stays local until a port is given.
       Local();
       EXPECT_TRUE(DoorSession.DropFileSeen);
       EXPECT_EQ(DoorSession.ProgramDir, "/opt/bbs/doors/");
       EXPECT_EQ(DoorSession.HallOfFamePath, "/opt/bbs/doors/FAME.DAT");
       EXPECT_EQ(DoorSession.CallerName, "Sysop");
     }, nullptr, "FAME.DAT"},
    {"NineWithPort", {"/9", "/C:2"}, kStarts, nullptr, [] { Port(0x02F8, 0x0C, 0xEF); }},

    // Refused kinds, whatever came before.
    {"Xbbs", {"/0"}, 3, "XBBS  file format not supported yet.", nullptr},
    {"Opus", {"/3"}, 3, "Opus-CBCS 1.13  file format not supported yet.", nullptr},
    {"Sapphire", {"/8"}, 3, "Sapphire BBS  file format not supported yet.", nullptr},
    {"Genesis", {"/g"}, 3, "Genesis  file format not supported yet.", nullptr},
    {"Ubbs", {"/U"}, 3, "UBBS  file format not supported yet.", nullptr},
    {"RefusedAfterNine", {"/9", "/3"}, 3, nullptr, nullptr},

    // /C: the last character picks the port.
    {"C2", {"/C:2"}, kStarts, nullptr, [] {
       // /C:2 sets the base address of COM2 but leaves the IRQ at 4, hence 0Ch and EFh. The index
       // counts from 0, so COM2 is 1.
       Port(0x02F8, 0x0C, 0xEF);
       EXPECT_EQ(DoorSession.ComIndex, 1);
     }},
    {"C4NoColon", {"/C4"}, kStarts, nullptr, [] { Port(0x02E8, 0x0C, 0xEF); }},
    {"Com2", {"/COM2"}, kStarts, nullptr, [] { EXPECT_EQ(DoorSession.ComIndex, 1); }},
    {"C12", {"/C:12"}, kStarts, nullptr, [] { EXPECT_EQ(DoorSession.ComIndex, 1); }},
    {"C5", {"/C:5"}, 13, "Invalid or missing value in /C:n.  'n' should be 1-4", nullptr},
    {"C0", {"/C:0"}, 13, nullptr, nullptr},
    {"CAlone", {"/C"}, 13, nullptr, nullptr},
    {"CColonOnly", {"/C:"}, 13, nullptr, nullptr},
    {"CTwice", {"/C:1", "/C:2"}, 7, nullptr, nullptr},
    {"CAfterDropFileOnCom2", {"/C:1"}, kStarts, nullptr, [] { Port(0x03F8, 0x0B, 0xF7); },
     [] {
       // As if a drop file had chosen COM2 with IRQ 3. /C:1 then moves only the address, to 03F8h,
       // and the vector and mask still follow IRQ 3.
       DoorSession.LocalOnly = false;
       DoorSession.ComIndex = 1;
       DoorSession.IrqNumber = 3;
     }},
    {"CAfterLocalDropFileIgnored", {"/C:9"}, kStarts, nullptr, [] {
       Local();
       // The digit 9 would be error 13 by itself. After a local drop file the switch is passed
       // over before its value is checked, and it is not marked as seen.
       EXPECT_FALSE(DoorSession.SwitchCSeen);
     }, [] { DoorSession.DropFileLocal = true; }},
    {"IAfterLocalDropFileIgnored", {"/I:x"}, kStarts, nullptr, [] {
       Local();
       // Likewise, "x" would be a format error if /I were looked at.
       EXPECT_FALSE(DoorSession.SwitchISeen);
     }, [] { DoorSession.DropFileLocal = true; }},
    {"ComIndexBeyondCom4", {}, 10, "Invalid port setting(s) in .", nullptr, [] {
       DoorSession.LocalOnly = false;
       // Valid indexes run from 0 to 3, so 4 is the first one refused. No file was named, which
       // leaves the end of the message empty.
       DoorSession.ComIndex = 4;
     }},

    // /I: IRQ digit, ":", four hexadecimal digits.
    {"I4", {"/I:4:03F8"}, kStarts, nullptr, [] { Port(0x03F8, 0x0C, 0xEF); }},
    {"I4NoColon", {"/I4:03F8"}, kStarts, nullptr, [] { Port(0x03F8, 0x0C, 0xEF); }},
    {"I3", {"/I:3:02F8"}, kStarts, nullptr, [] {
       Port(0x02F8, 0x0B, 0xF7);
       // The digit after /I is read as hexadecimal in either case, so 3 is IRQ 3, "a" is 10 and
       // "F" is 15. The address needs exactly four digits: a wrong count is error 17, a character
       // that is not hexadecimal is error 18.
       EXPECT_EQ(DoorSession.IrqNumber, 3);
     }},
    {"IF", {"/I:F:02E8"}, kStarts, nullptr, [] {
       Port(0x02E8, 0x77, 0xFB);
       EXPECT_EQ(DoorSession.IrqNumber, 15);
     }},
    {"ILowerCase", {"/i:a:02e8"}, kStarts, nullptr, [] { Port(0x02E8, 0x72, 0xFB); }},
    {"IPortKeptOverComIndex", {"/I:5:0100"}, kStarts, nullptr, [] { Port(0x0100, 0x0D, 0xDF); },
     [] { DoorSession.ComIndex = 3; }},
    {"IThreeDigits", {"/I:4:3F8"}, 17, "Invalid format in /I:i:nnnn.", nullptr},
    {"IFiveDigits", {"/I:4:03F80"}, 17, nullptr, nullptr},
    {"INotHexIrq", {"/I:G:02F8"}, 17, nullptr, nullptr},
    {"INoColonAfterIrq", {"/I:4-03F8"}, 17, nullptr, nullptr},
    {"IAlone", {"/I"}, 17, nullptr, nullptr},
    {"IIrqOnly", {"/I:4"}, 17, nullptr, nullptr},
    {"IColonAtEnd", {"/I:4:"}, 17, nullptr, nullptr},
    {"IBadHex", {"/I:4:03G8"}, 18, "03G8 is not a valid Hexadecimal address in /I statement.",
     nullptr},
    {"ISignedPort", {"/I:4:-3F8"}, 18, nullptr, nullptr},
    {"IThenC", {"/I:3:02F8", "/C:1"}, 7, nullptr, nullptr},
    {"CThenI", {"/C:1", "/I:3:02F8"}, 7, nullptr, nullptr},

    // /L against /C and /I.
    {"L", {"/L"}, kStarts, nullptr, Local},
    {"LThenCAtOnce", {"/L", "/C:2", "x"}, 16, "/L can not be used with either /C or /I", nullptr},
    {"CThenLAfterTheLast", {"/C:2", "/L"}, 16, nullptr, nullptr},
    {"CThenLNotBeforeTheLast", {"/C:2", "/L", "x"}, 2, nullptr, nullptr},
    {"LThenI", {"/L", "/I:3:02F8"}, 16, nullptr, nullptr},
    {"IThenL", {"/I:3:02F8", "/L"}, 16, nullptr, nullptr},
    {"LTwice", {"/L", "/L"}, 7, nullptr, nullptr},
    {"LAfterDropFileForcedLocal", {"/L"}, 7, nullptr, nullptr, [] { DoorSession.LocalForced = true; }},

    // /X.
    {"X5", {"/X:5"}, kStarts, nullptr, [] { EXPECT_EQ(DoorSession.HallOfFameLimit, 5); }},
    {"X19NoColon", {"/X19"}, kStarts, nullptr, [] { EXPECT_EQ(DoorSession.HallOfFameLimit, 19); }},
    {"X257LowByte", {"/X:257"}, kStarts, nullptr, [] { EXPECT_EQ(DoorSession.HallOfFameLimit, 1); }},
    {"X20", {"/X:20"}, 12, "Hall of Fame limit out of range, must be in 1-19.", nullptr},
    {"X0", {"/X:0"}, 12, nullptr, nullptr},
    {"XMinusOne", {"/X:-1"}, 12, nullptr, nullptr},
    {"XNotANumber", {"/X:a"}, 11, "Invalid or missing numeric in /X:nn.", nullptr},
    {"XColonOnly", {"/X:"}, 11, nullptr, nullptr},
    {"XAlone", {"/X"}, 2, nullptr, nullptr},
    {"XTwice", {"/X:5", "/X:6"}, 7, nullptr, nullptr},

    // /A.
    {"AAlone", {"/A"}, kStarts, nullptr, [] {
       EXPECT_EQ(DoorSession.ATimeLeft, 10);
       // A bare /A keeps the default of 10 but still counts as given, so a second /A is a
       // duplicate. A value is cut to 16 bits before it is compared with the minimum of 5: 65541
       // leaves 5 and passes, 65540 leaves 4 and fails, and -1 becomes 65535.
       EXPECT_TRUE(DoorSession.SwitchASeen);
     }},
    {"A30", {"/A:30"}, kStarts, nullptr, [] { EXPECT_EQ(DoorSession.ATimeLeft, 30); }},
    {"ANegativePasses", {"/A:-1"}, kStarts, nullptr, [] { EXPECT_EQ(DoorSession.ATimeLeft, 65535); }},
    {"ALow16Bits", {"/A:65541"}, kStarts, nullptr, [] { EXPECT_EQ(DoorSession.ATimeLeft, 5); }},
    {"A4", {"/A:4"}, 20, "/A timeleft should be at least 5.", nullptr},
    {"ALow16BitsBelowFive", {"/A:65540"}, 20, nullptr, nullptr},
    {"ANotANumber", {"/A:x"}, 19, "Invalid numeric in /A:x.", nullptr},
    {"ATwice", {"/A", "/A:9"}, 7, nullptr, nullptr},

    // /N.
    {"NUnderscores", {"/N:John_Smith"}, kStarts, nullptr, [] {
       // Underscores turn into blanks, and giving a name does not make the session remote.
       EXPECT_EQ(DoorSession.CallerName, "John Smith");
       EXPECT_TRUE(DoorSession.CallerNameKnown);
       Local();
     }},
    {"NAloneChangesNothing", {"/N"}, kStarts, nullptr, [] {
       EXPECT_EQ(DoorSession.CallerName, "Sysop");
       EXPECT_FALSE(DoorSession.CallerNameKnown);
       // Unlike a bare /A, an empty /N is not marked as seen, so a real name may still follow it
       // without being a duplicate.
       EXPECT_FALSE(DoorSession.SwitchNSeen);
     }},
    {"NAloneThenName", {"/N:", "/NBob"}, kStarts, nullptr, [] { EXPECT_EQ(DoorSession.CallerName, "Bob"); }},
    {"NLongCut", {"/N:" + std::string(60, 'a')}, kStarts, nullptr,
     [] { EXPECT_EQ(DoorSession.CallerName, std::string(39, 'a')); }},
    {"NTwice", {"/N:Bob", "/N:Al"}, 7, nullptr, nullptr},

    // /J.
    {"JUpToTheSlash", {"/J:hello/world"}, kStarts, nullptr, [] { EXPECT_EQ(DoorSession.JText, "hello/"); }},
    {"JPositionThreeSkipped", {"/Jxhello"}, kStarts, nullptr, [] { EXPECT_EQ(DoorSession.JText, "hello"); }},
    {"JAlone", {"/J"}, kStarts, nullptr, [] { EXPECT_EQ(DoorSession.JText, ""); }},
    {"JColon", {"/J:"}, kStarts, nullptr, [] { EXPECT_EQ(DoorSession.JText, ""); }},
    {"JLaterReplaces", {"/J:a", "/J:b"}, kStarts, nullptr, [] { EXPECT_EQ(DoorSession.JText, "b"); }},
    {"JLongCut", {"/J:" + std::string(300, 'j')}, kStarts, nullptr,
     [] { EXPECT_EQ(DoorSession.JText, std::string(252, 'j')); }},

    // /B /K /Q.
    {"BRestIgnored", {"/Bxyz"}, kStarts, nullptr, [] { EXPECT_TRUE(DoorSession.CtsFlow); }},
    {"BTwice", {"/B", "/b"}, 7, nullptr, nullptr},
    {"KTwice", {"/K", "/K"}, 7, nullptr, nullptr},
    {"QTwice", {"/Q", "/Q"}, 7, nullptr, nullptr},

    // /Y, in the test's folder.
    {"YFile", {"/Y:FAME.DAT"}, kStarts, nullptr, [] {
       // A file name is taken as it was typed. In the rows below, a directory is completed with
       // the default name, and "HOF" and "HOF\" both give a single separator; with no default
       // name, the directory alone is error 8.
       EXPECT_EQ(DoorSession.HallOfFamePath, "FAME.DAT");
       EXPECT_FALSE(DoorFileExists("FAME.DAT")) << "the test of the path left a file";
     }},
    {"YDirectoryGetsDefaultName", {"/Y:HOF"}, kStarts, nullptr,
     [] { EXPECT_EQ(DoorSession.HallOfFamePath, "HOF\\FAME.DAT"); }, MakeHof, "FAME.DAT"},
    {"YDirectoryEndingInSeparator", {"/Y:HOF\\"}, kStarts, nullptr,
     [] { EXPECT_EQ(DoorSession.HallOfFamePath, "HOF\\FAME.DAT"); }, MakeHof, "FAME.DAT"},
    {"YDirectoryNoDefaultName", {"/Y:HOF"}, 8, nullptr, nullptr, MakeHof},
    {"YDirectoryWithoutName", {"/Y:C:\\HOF"}, 8, "Path/Filename for Hall of Fame is not valid.", nullptr},
    {"YAlone", {"/Y"}, 2, nullptr, nullptr},
    {"YTwice", {"/Y:A.DAT", "/Y:B.DAT"}, 7, nullptr, nullptr},

    // /Z.
    {"Z20", {"/Z:20"}, kStarts, nullptr, [] {
       EXPECT_EQ(DoorSession.MaxDoorMinutes, 20);
       // The minutes left are two fewer than the limit given: 20 leaves 18.
       EXPECT_EQ(DoorSession.MinutesLeft, 18);
       EXPECT_TRUE(DoorSession.TimeLimitActive);
     }},
    {"NineThenZ", {"/9", "/Z:30"}, kStarts, nullptr, [] {
       // After /9 the same switch is accepted, but it starts no time limit and leaves the minutes
       // at 0.
       EXPECT_EQ(DoorSession.MinutesLeft, 0);
       EXPECT_FALSE(DoorSession.TimeLimitActive);
     }},
    {"ZNotANumber", {"/Z:x"}, 2, "Unknown or incorrect argument on command line.", nullptr},
    {"ZAlone", {"/Z"}, 2, nullptr, nullptr},
    {"ZTwice", {"/Z:20", "/Z:30"}, 7, nullptr, nullptr},

    // Extra switches ("+", "-" and "e" are in the set for these cases).
    {"ExtraPosition", {"/B", "/+", "/-"}, kStarts, nullptr, [] {
       // Each entry holds the place of its switch on the command line, counted from 1, so "/+" as
       // the second argument gives 2. The entries go in the order "+", "-", "e", and 0 means that
       // the switch was not given.
       EXPECT_EQ(DoorSession.ExtraSwitchPos[0], 2);
       EXPECT_EQ(DoorSession.ExtraSwitchPos[1], 3);
       EXPECT_EQ(DoorSession.ExtraSwitchPos[2], 0);
     }},
    {"ExtraTwice", {"/+", "/+"}, 7, nullptr, nullptr},
    {"ExtraAsTyped", {"/e"}, kStarts, nullptr, nullptr},
    {"ExtraOtherCase", {"/E"}, 2, nullptr, nullptr},
    {"ExtraNotInSet", {"/="}, 2, nullptr, nullptr},
    {"UnknownLetter", {"/T"}, 2, nullptr, nullptr},
};

// The row names become test names, so each must be unique and hold no punctuation, or GoogleTest
// refuses them.
INSTANTIATE_TEST_SUITE_P(CommandLines, DoorInitTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
