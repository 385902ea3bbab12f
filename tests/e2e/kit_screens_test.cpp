// The door kit's output and screen helpers as a caller and a sysop see
// them, each run of tests/doors/kit_screens_door showing one: pipe colour
// codes, screen files with their SAUCE records, text for one side only,
// the hot-key wait and the message editor, to callers with and without
// ANSI.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/bbs_door.h"
#include "tests/e2e/caller_line.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/door_sys.h"
#include "tests/support/folders.h"

namespace {

// A DOOR.SYS on COM1 for JANE DOE, with ANSI or without, and a page length.
std::string DoorSys(bool ansi, int page = 24) {
  return DoorSysLines({{1, "COM1:"}, {2, "38400"}, {10, "JANE DOE"}, {19, "45"}, {20, ansi ? "GR" : "NG"},
                       {21, std::to_string(page)}});
}

// The door showing `show` to a caller on a socket, the drop file in node/.
struct ScreensRun {
  TempFolder& folder;
  CallerLine caller{CallerLine::Socket};
  PtySession door;
  ScreensRun(TempFolder& f, const std::string& show, bool ansi, int page = 24)
      : folder(f), door(Options(f, show, ansi, page, caller)) {
    caller.DoorStarted();
  }
  static DoorOptions Options(TempFolder& f, const std::string& show, bool ansi, int page, CallerLine& caller) {
    f.Write("node/DOOR.SYS", DoorSys(ansi, page));
    return {f.path(), {"/+" + show, "/S:" + f.path() + "/node"}, {caller.DoorEnv()}, false,
            KIT_SCREENS_DOOR_BINARY};
  }
  // The caller presses the last key; the door ends.
  int Finish() {
    WaitUntilDoorIdle(door.Pid());
    caller.Send("x");
    return door.Wait();
  }
};

// -------------------------------------------------------------- pipe codes

TEST(PipeCodes, SetTheColoursAsSetColorDoesAndLeaveMalformedCodesAsText) {
  TempFolder folder;
  ScreensRun run(folder, "codes", true);
  ASSERT_TRUE(run.caller.WaitFor("press a key\r\n")) << run.caller.Received();
  // |14 yellow on the black so far; |17 a blue background under the yellow;
  // |07 light gray, the blue kept.
  EXPECT_EQ(run.caller.Received(),
            "\x1b[0;1;33;40mYellow\x1b[0;1;33;44m on blue\x1b[0;37;44m gray| bar |9x |24 |1\r\n"
            "one\r\ntwo\r\n|\r\npress a key\r\n");
  ASSERT_TRUE(run.door.WaitFor("press a key"));
  EXPECT_NE(run.door.Screen().find("\x1b[0;1;33;40mYellow\x1b[0;1;33;44m on blue"), std::string::npos);
  EXPECT_EQ(run.Finish(), 0);
}

TEST(PipeCodes, AreDroppedForACallerWithoutAnsi) {
  TempFolder folder;
  ScreensRun run(folder, "codes", false);
  ASSERT_TRUE(run.caller.WaitFor("press a key\r\n")) << run.caller.Received();
  EXPECT_EQ(run.caller.Received(), "Yellow on blue gray| bar |9x |24 |1\r\none\r\ntwo\r\n|\r\npress a key\r\n");
  EXPECT_EQ(run.Finish(), 0);
}

// ------------------------------------------------------------ screen files

constexpr char kCtrlZ = '\x1a';

// A SAUCE record: "SAUCE00", a title, and the count of comment lines.
std::string Sauce(const std::string& title, int comments) {
  std::string record = "SAUCE00" + title;
  record.resize(128, ' ');
  record[104] = static_cast<char>(comments);
  return record;
}

// A comment block of `lines` 64-byte lines.
std::string Comments(int lines) {
  std::string block = "COMNT";
  for (int n = 0; n < lines; ++n) block += std::string(64, 'c');
  return block;
}

const std::string kArt = "\x1b[1;31mRed\x1b[0m\nline two\r\n";

struct FileCase {
  const char* name;
  std::map<std::string, std::string> files;  // in the door's folder
  bool ansi;
  std::string shown;  // what the caller receives before the door's own next line
};

class ScreenFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ScreenFile, ShowsTheScreenAndNothingOfItsRecord) {
  const FileCase& c = GetParam();
  TempFolder folder;
  for (const auto& [name, bytes] : c.files) folder.Write(name, bytes);
  ScreensRun run(folder, "file:TITLE", c.ansi);
  ASSERT_TRUE(run.caller.WaitFor("press a key\r\n")) << run.caller.Received();
  EXPECT_EQ(run.caller.Received(), c.shown + "press a key\r\n");
  if (!c.ansi) {
    EXPECT_EQ(run.caller.Received().find('\x1b'), std::string::npos);
  }
  EXPECT_EQ(run.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenFile,
    ::testing::Values(
        FileCase{"AnsWithSauceAndComments",
                 {{"TITLE.ANS", kArt + kCtrlZ + Comments(2) + Sauce("Secret Title", 2)}},
                 true,
                 "\x1b[1;31mRed\x1b[0m\r\nline two\r\nshown\r\n"},
        // The name's case on the disk does not count.
        FileCase{"AnsWithoutSauce", {{"title.ans", kArt}}, true, "\x1b[1;31mRed\x1b[0m\r\nline two\r\nshown\r\n"},
        FileCase{"AnsWithoutCtrlZ", {{"TITLE.ANS", "art\n" + Comments(1) + Sauce("Secret Title", 1)}}, true,
                 "art\r\nshown\r\n"},
        // A count that reaches past the file's start: the record alone goes.
        FileCase{"HostileCommentCount", {{"TITLE.ANS", "abc" + Sauce("Secret Title", 255)}}, true,
                 "abcshown\r\n"},
        FileCase{"ShortFile", {{"TITLE.ANS", "hi"}}, true, "hishown\r\n"},
        FileCase{"NoAnsIsTheAsc", {{"TITLE.ASC", "plain\n"}}, true, "plain\r\nshown\r\n"},
        FileCase{"PlainCallerGetsTheAsc",
                 {{"TITLE.ANS", kArt}, {"TITLE.ASC", "plain title\n" + std::string(1, kCtrlZ) + "junk"}}, false,
                 "plain title\r\nshown\r\n"},
        FileCase{"PlainCallerGetsTheAnsWithoutEscapes",
                 {{"TITLE.ANS", "\x1b[2J\x1b[1;31mRed\x1b" "7 art\x1b[\n" + Comments(1) + Sauce("Secret", 1)}},
                 false, "Red art\r\nshown\r\n"},
        FileCase{"PlainCallerGetsNoEscapeFromTheAsc", {{"TITLE.ASC", "a\x1b[5;1Hb\x1b"}}, false, "abshown\r\n"},
        FileCase{"NoFile", {}, true, "not shown\r\n"},
        FileCase{"TooBig", {{"TITLE.ANS", std::string(1024 * 1024 + 1, 'x')}}, true, "not shown\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST(ScreenFile, StopsAtTheMorePrompt) {
  TempFolder folder;
  std::string rows;
  for (int n = 1; n <= 12; ++n) rows += "row " + std::to_string(n) + "\n";
  folder.Write("TITLE.ANS", rows + kCtrlZ + Sauce("Title", 0));
  ScreensRun run(folder, "pagedfile:TITLE", true, 10);
  ASSERT_TRUE(run.caller.WaitFor("[More]")) << run.caller.Received();
  std::string page;
  for (int n = 1; n <= 9; ++n) page += "row " + std::to_string(n) + "\r\n";
  EXPECT_EQ(run.caller.Received(), page + "[More]");
  WaitUntilDoorIdle(run.door.Pid());
  run.caller.Send(" ");
  ASSERT_TRUE(run.caller.WaitFor("press a key\r\n")) << run.caller.Received();
  EXPECT_EQ(run.caller.Received(),
            page + "[More]\r      \rrow 10\r\nrow 11\r\nrow 12\r\nend of file\r\npress a key\r\n");
  EXPECT_EQ(run.Finish(), 0);
}

// ----------------------------------------------------------- one side only

TEST(OneSide, EachTextReachesItsSideAlone) {
  TempFolder folder;
  ScreensRun run(folder, "sides", true);
  ASSERT_TRUE(run.caller.WaitFor("press a key\r\n")) << run.caller.Received();
  EXPECT_EQ(run.caller.Received(), "caller only\r\nboth\r\npress a key\r\n");
  ASSERT_TRUE(run.door.WaitFor("press a key"));
  EXPECT_NE(run.door.Screen().find("sysop only\r\nboth\r\n"), std::string::npos) << run.door.Screen();
  EXPECT_EQ(run.door.Screen().find("caller only"), std::string::npos) << run.door.Screen();
  EXPECT_EQ(run.Finish(), 0);
}

TEST(OneSide, ALocalDoorShowsBothOnItsOneScreen) {
  TempFolder folder;
  PtySession door({folder.path(), {"/+sides", "/N:Jane_Doe"}, {}, false, KIT_SCREENS_DOOR_BINARY});
  ASSERT_TRUE(door.WaitFor("press a key")) << door.Screen();
  EXPECT_NE(door.Screen().find("caller only\r\nsysop only\r\nboth\r\n"), std::string::npos) << door.Screen();
  door.Type("x");
  EXPECT_EQ(door.Wait(), 0);
}

// ---------------------------------------------------------------- hot keys

TEST(Choose, TakesOnlyTheMenusKeysInEitherCase) {
  TempFolder folder;
  ScreensRun run(folder, "choose", true);
  ASSERT_TRUE(run.caller.WaitFor("choose\r\n")) << run.caller.Received();
  // Not a menu key, then the up arrow (ESC [ A: its A is no key of its own).
  for (const char* keys : {"x", "\x1b[A", "b"}) {
    WaitUntilDoorIdle(run.door.Pid());
    run.caller.Send(keys);
  }
  ASSERT_TRUE(run.caller.WaitFor("chose B\r\n")) << run.caller.Received();
  WaitUntilDoorIdle(run.door.Pid());
  run.caller.Send("A");
  ASSERT_TRUE(run.caller.WaitFor("chose a\r\n")) << run.caller.Received();
  WaitUntilDoorIdle(run.door.Pid());
  run.door.Type("Q");  // the sysop's keyboard chooses too
  ASSERT_TRUE(run.caller.WaitFor("press a key\r\n")) << run.caller.Received();
  EXPECT_EQ(run.caller.Received(), "choose\r\nchose B\r\nchose a\r\nchose q\r\npress a key\r\n");
  EXPECT_EQ(run.Finish(), 0);
}

// A hook that asks for a key while the door ends gets none, at once.
TEST(Choose, GivesNothingWhileTheDoorEnds) {
  TempFolder folder;
  ScreensRun run(folder, "choose", true);
  ASSERT_TRUE(run.caller.WaitFor("choose\r\n")) << run.caller.Received();
  WaitUntilDoorIdle(run.door.Pid());
  run.caller.HangUp();
  EXPECT_EQ(run.door.Wait(5000), 0);
  EXPECT_EQ(folder.Read("GOODBYE.TXT"), "chose 0\n");
}

// ---------------------------------------------------------- message editor

const std::string kRubOut = "\b \b";
const std::string kCaution = "\x1b[s\r\n\r\nCAUTION! This Is Your Last Line.\r\n\x1b[u";

std::string Times(int n, const std::string& text) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

struct EditorCase {
  const char* name;
  std::string size;  // rows:width
  bool ansi;
  std::string typed;
  std::string echoed;  // what the caller receives after "type"
  std::string lines;   // what the door was given, as it shows it
};

class MessageEditor : public ::testing::TestWithParam<EditorCase> {};

TEST_P(MessageEditor, WrapsAndGivesTheLines) {
  const EditorCase& c = GetParam();
  TempFolder folder;
  ScreensRun run(folder, "edit:" + c.size, c.ansi);
  ASSERT_TRUE(run.caller.WaitFor("type\r\n")) << run.caller.Received();
  WaitUntilDoorIdle(run.door.Pid());
  run.caller.Send(c.typed);
  ASSERT_TRUE(run.caller.WaitFor("press a key\r\n")) << run.caller.Received();
  EXPECT_EQ(run.caller.Received(), "type\r\n" + c.echoed + c.lines + "press a key\r\n");
  if (!c.ansi) {
    EXPECT_EQ(run.caller.Received().find('\x1b'), std::string::npos);
  }
  EXPECT_EQ(run.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageEditor,
    ::testing::Values(
        // "more" crosses column 20 and goes on to line 2; DEL rubs out, the
        // left arrow and a tab do nothing; line 3 is the last, with its
        // caution before each key.
        EditorCase{"WrapsAtTheWidth", "3:20", true, "hello \x1b[Dwx\x7forld \tand more text\r\r",
                   "hello wx" + kRubOut + "orld and more" + Times(4, kRubOut) + "\r\nmore text\r\n" + kCaution +
                       "\r\n\r\n",
                   "lines 2\r\n[hello world and ]\r\n[more text]\r\n"},
        // A word with no space is broken at the width; the last line done
        // ends the message; no caution without ANSI.
        EditorCase{"EndsAfterTheLastLine", "2:10", false, "abc\rdefghijklm",
                   "abc\r\ndefghijklm\r\n\r\nThat Is The Last Line.\r\n", "lines 2\r\n[abc]\r\n[defghijklm]\r\n"},
        EditorCase{"EscapeKeepsTheLineBeingTyped", "5:30", true, "first\rsecond part\x1b",
                   "first\r\nsecond part", "lines 2\r\n[first]\r\n[second part]\r\n"},
        EditorCase{"EnterOnTheFirstLineGivesNone", "5:30", true, "\r", "\r\n\r\n", "lines 0\r\n"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
