// The review: normalised case, the bad-word screen, the command prompt, the
// listing and the thought file, its replacement in one step included.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "board/thought_board.h"
#include "door/link/link_port.h"
#include "door/startup/session.h"
#include "platform/pc.h"
#include "platform/pc_faults.h"
#include "tests/support/case_names.h"
#include "tests/support/folders.h"
#include "tests/support/sim_modem.h"
#include "tests/support/test_host.h"

namespace {

// A fresh process as the board's entry leaves it: the caller is "Sysop".
void Fresh() {
  TestHostInstall();
  DoorSession.CallerName = "Sysop";
}

const std::string kName = "A Word Of Wisdom From Sysop\r\n \r\n";
const std::string kPrompt = " \r\nENTER COMMAND: <Q>uit, <A>bort, <S>ave, <L>ist: ";
const std::string kUnwanted = " is a word in your text that is not wanted on this system! Aborting!\r\n";

// The slots as the editor leaves them after a blank line: the typed lines,
// two empty slots, single spaces after them, slot 13 untouched.
void Typed(const std::vector<std::string>& lines) {
  for (int slot = 1; slot <= 12; ++slot) ThoughtLines[slot] = " ";
  std::size_t slot = 1;
  for (const std::string& line : lines) ThoughtLines[slot++] = line;
  for (std::size_t end = slot; end <= slot + 1 && end <= 12; ++end) ThoughtLines[end].Clear();
}

// Keys typed one at a time, each when the door next waits for input, so
// that a flush before the read does not eat them; the keyboard stays open.
void TypeKeysWhenAsked(const std::string& keys) { TypeWhenAsked(OneByOne(keys), true); }

// Runs the review passes as the visit does, until Save, Quit or Abort.
void ReviewUntilDone() {
  do {
    CarrierCheckpoint();
    ReviewThought();
  } while (!ReviewDone);
}

std::string Thought(const std::vector<std::string>& lines) {
  std::string file = kName;
  for (const std::string& line : lines) file += line + "\r\n";
  return file;
}

class Review : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  TempFolder folder;
};

// ---------------------------------------------------------------- case

TEST(LowerCaseText, OnlyAToZChange) {
  EXPECT_EQ(LowerCaseText("ABC xyz [@Z] 09 \x8E\x99").View(), "abc xyz [@z] 09 \x8E\x99");
}

TEST(NormaliseText, CapitalsAtWordStarts) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"hELLO wORLD", "Hello World"}, {"(the END)", "(The End)"}, {"don't STOP", "Don't Stop"},
      {"x-RAY", "X-ray"},             {"3rd time", "3Rd Time"},   {"", ""},
      {" ", " "},                     {"  two  spaces ", "  Two  Spaces "},
      {"a\tb,c.d", "A\tb,c.d"},       {"\x84l\x8E", "\x84L\x8E"},  // accented letters stay
  };
  for (const auto& c : cases) {
    Text255 once = NormaliseText(c.in);
    EXPECT_EQ(once.View(), c.out) << c.in;
    EXPECT_EQ(NormaliseText(once).View(), once.View()) << c.in;  // idempotent
  }
  Text255 full(std::string(255, 'Q'));
  EXPECT_EQ(NormaliseText(full).View(), "Q" + std::string(254, 'q'));
}

// ---------------------------------------------------------------- screen

struct ScreenCase {
  const char* name;
  bool listPresent;
  std::string list;
  bool listReadOnly;
  std::string typed;    // slot 1
  int exitCode;         // -1: the screen returns
  std::string result;   // on exit 2 the entry shown; otherwise slot 1 afterwards
};

class Screen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(Screen, RejectsOrNormalises) {
  const ScreenCase& c = GetParam();
  Fresh();
  TempFolder folder;
  if (c.listPresent) {
    folder.Write("BADWORDS.DAT", c.list);
    if (c.listReadOnly) chmod("BADWORDS.DAT", 0444);
  }
  Typed({c.typed});
  ThoughtLines[13] = "heck";  // slot 13 is never screened
  EXPECT_EQ(RunToExit(ScreenBadWords), c.exitCode);
  if (c.exitCode == 2) {
    EXPECT_EQ(TestHost.screen, c.result + kUnwanted);
  } else {
    EXPECT_EQ(TestHost.screen, "");
    EXPECT_EQ(ThoughtLines[1].View(), c.result);
    EXPECT_EQ(ThoughtLines[13].View(), "heck");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Screen,
    ::testing::Values(
        ScreenCase{"WordInCapitals", true, "heck\r\n", false, "oh HECK", 2, "Heck"},
        ScreenCase{"EntryInCapitals", true, "HECK\r\n", false, "well heck", 2, "Heck"},
        ScreenCase{"AtAWordStart", true, "heck\r\n", false, "heckle", 2, "Heck"},
        ScreenCase{"InTheMiddleOfAWord", true, "heck\r\n", false, "check", -1, "Check"},
        ScreenCase{"AfterPunctuation", true, "heck\r\n", false, "oh,heck", -1, "Oh,heck"},
        ScreenCase{"SecondEntry", true, "darn\r\nheck\r\n", false, "what the heck", 2, "Heck"},
        ScreenCase{"WithASpace", true, "bad word\r\n", false, "BAD WORD", 2, "Bad Word"},
        ScreenCase{"WithASpaceNotTwo", true, "bad word\r\n", false, "bad  word", -1, "Bad  Word"},
        ScreenCase{"SingleSpace", true, " \r\n", false, "fine", 2, " "},
        ScreenCase{"EmptyEntries", true, "\r\n\r\n\r\n", false, "hELLO", -1, "Hello"},
        ScreenCase{"NoList", false, "", false, "hELLO", -1, "hELLO"},
        ScreenCase{"EmptyList", true, "", false, "hELLO", -1, "Hello"},
        ScreenCase{"ReadOnlyList", true, "heck\r\n", true, "heck", -1, "heck"},
        ScreenCase{"CtrlZEndsTheList", true, "darn\x1aheck\r\n", false, "heck", -1, "Heck"},
        ScreenCase{"BeforeCtrlZ", true, "darn\x1aheck\r\n", false, "darn it", 2, "Darn"},
        ScreenCase{"LfEndedList", true, "darn\nheck\n", false, "oh HECK", 2, "Heck"},
        ScreenCase{"CrEndedList", true, "darn\rheck\r", false, "oh HECK", 2, "Heck"},
        ScreenCase{"NoFinalLineEnd", true, "darn\r\nheck", false, "oh HECK", 2, "Heck"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Review, ScreenNormalisesSlotsOneToTwelve) {
  folder.Write("BADWORDS.DAT", "zzz\r\n");
  for (int slot = 1; slot <= 13; ++slot) ThoughtLines[slot] = "aBC dEF";
  ScreenBadWords();
  for (int slot = 1; slot <= 12; ++slot) EXPECT_EQ(ThoughtLines[slot].View(), "Abc Def") << slot;
  EXPECT_EQ(ThoughtLines[13].View(), "aBC dEF");
}

TEST_F(Review, ScreenMatchInALaterSlot) {
  folder.Write("BADWORDS.DAT", "heck\r\n");
  Typed({"fine", "fine", "fine", "oh heck"});
  EXPECT_EQ(RunToExit(ScreenBadWords), 2);
  EXPECT_EQ(TestHost.screen, "Heck" + kUnwanted);
}

// ---------------------------------------------------------------- prompt

TEST_F(Review, OnlyQAbortSaveListAreCommands) {
  struct {
    const char* keys;
    std::string after;
  } cases[] = {
      {"\r x\x1bq", "Quit!\r\n \r\n"},
      {"Q", "Quit!\r\n \r\n"},
      {"a", "Abort!\r\nAborted!!!\r\n \r\n"},
      {"9A", "Abort!\r\nAborted!!!\r\n \r\n"},
  };
  folder.Write("QUILLBOX.THT", "old\r\n");
  for (const auto& c : cases) {
    Fresh();
    Typed({"hello"});
    TypeKeysWhenAsked(c.keys);
    ReviewThought();
    EXPECT_TRUE(ReviewDone) << c.keys;
    EXPECT_EQ(TestHost.screen, kPrompt + c.after) << c.keys;
    EXPECT_EQ(folder.Read("QUILLBOX.THT"), "old\r\n");
  }
}

// ---------------------------------------------------------------- save

struct SaveCase {
  const char* name;
  std::vector<std::string> slots;  // slots 1 to 13 as they stand at Save
  std::string file;
};

std::vector<std::string> EscapeOnLineTwo(const std::string& slot13) {
  std::vector<std::string> slots = {"first line", "par"};
  for (int slot = 3; slot <= 12; ++slot) slots.push_back(" ");
  slots.push_back(slot13);
  return slots;
}

std::vector<std::string> TenLines() {
  std::vector<std::string> slots;
  for (int i = 1; i <= 10; ++i) slots.push_back("line " + std::to_string(i));
  slots.push_back("");
  slots.push_back(" ");
  slots.push_back("");
  return slots;
}

std::string TenLinesFile() {
  std::string file = kName;
  for (int i = 1; i <= 10; ++i) file += "line " + std::to_string(i) + "\r\n";
  return file;
}

class Save : public ::testing::TestWithParam<SaveCase> {};

TEST_P(Save, StoresTheLayout) {
  const SaveCase& c = GetParam();
  Fresh();
  TempFolder folder;
  folder.Write("QUILLBOX.THT", "the previous thought\r\n");
  for (std::size_t i = 0; i < c.slots.size(); ++i) ThoughtLines[i + 1] = c.slots[i];
  SaveThought();
  EXPECT_TRUE(ReviewDone);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), c.file);
  std::size_t lines = 0;
  for (std::size_t at = c.file.find("\r\n"); at != std::string::npos; at = c.file.find("\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(TestHost.screen, "Save!\r\nSaving..." + std::string(lines - 2, '.'));
  EXPECT_EQ(FilesIn(), std::vector<std::string>{"QUILLBOX.THT"});  // nothing left over
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Save,
    ::testing::Values(
        SaveCase{"BlankFirstLine", {"", "", " "}, kName + "\r\n"},
        SaveCase{"OneLine", {"hello world", ""}, Thought({"hello world"})},
        SaveCase{"TenLines", TenLines(), TenLinesFile()},
        SaveCase{"EscapeOnLineTwo",
                 EscapeOnLineTwo(""),
                 Thought({"first line", "par", " ", " ", " ", " ", " ", " ", " ", " ", " ", " "})},
        SaveCase{"EscapeOnLineTwoSlot13Set",
                 EscapeOnLineTwo("thirteen"),
                 Thought({"first line", "par", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ",
                          "thirteen"})},
        SaveCase{"CtrlZStoredUnchanged", {"a\x1a" "z", ""}, Thought({"a\x1a" "z"})},
        SaveCase{"FullLength", {std::string(255, 'w'), ""}, Thought({std::string(255, 'w')})}),
    [](const auto& info) { return info.param.name; });

TEST_F(Review, SaveWritesTheCallersName) {
  DoorSession.CallerName = "Fred Bloggs";
  Typed({"hi"});
  SaveThought();
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), "A Word Of Wisdom From Fred Bloggs\r\n \r\nhi\r\n");
}

TEST_F(Review, SaveReplacesAFileOfAnotherCase) {
  folder.Write("quillbox.tht", "old\r\n");
  Typed({"new"});
  SaveThought();
  EXPECT_EQ(FilesIn(), std::vector<std::string>{"quillbox.tht"});
  EXPECT_EQ(folder.Read("quillbox.tht"), Thought({"new"}));
}

TEST_F(Review, SaveOverAReadOnlyThoughtIsAProgramError) {
  folder.Write("QUILLBOX.THT", "old\r\n");
  chmod("QUILLBOX.THT", 0444);
  Typed({"new"});
  EXPECT_EQ(RunToExit(SaveThought), 1);
  EXPECT_EQ(TestHost.screen, "Save!\r\nProgram Error! Please Notify The Sysop!\r\n");
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), "old\r\n");
  EXPECT_EQ(FilesIn(), std::vector<std::string>{"QUILLBOX.THT"});
}

TEST_F(Review, SaveWhereNoFileCanBeMadeIsAProgramError) {
  ASSERT_EQ(rmdir(folder.path().c_str()), 0);  // the current folder is gone
  Typed({"new"});
  EXPECT_EQ(RunToExit(SaveThought), 1);
  EXPECT_EQ(TestHost.screen, "Save!\r\nProgram Error! Please Notify The Sysop!\r\n");
}

// A file-size limit makes the thought file's writes fail part-way, as a
// full disk does.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
  }
  rlimit saved{};
  void (*previous)(int) = nullptr;
};

TEST_F(Review, FailedWriteKeepsTheOldThought) {
  folder.Write("QUILLBOX.THT", "old\r\n");
  Typed({"hello world", "second line"});
  int code;
  {
    FileSizeLimit limit(40);
    code = RunToExit(SaveThought);
  }
  EXPECT_EQ(code, PcFatalExitCode);
  EXPECT_NE(TestHost.screen.find("cannot write the thought file"), std::string::npos);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), "old\r\n");
  EXPECT_EQ(FilesIn(), std::vector<std::string>{"QUILLBOX.THT"});
}

void MakeThoughtFileAFolderAtSaving(std::string_view text) {
  // A file inside keeps the rename from replacing the folder.
  if (text == "Saving...") WriteFile("QUILLBOX.THT/inside", "");
}

TEST_F(Review, FailedRenameErasesTheNewFile) {
  Typed({"hello"});
  TestHost.onScreenWrite = MakeThoughtFileAFolderAtSaving;
  EXPECT_EQ(RunToExit(SaveThought), PcFatalExitCode);
  EXPECT_NE(TestHost.screen.find("cannot replace the thought file"), std::string::npos);
  EXPECT_EQ(FilesIn(), std::vector<std::string>{"QUILLBOX.THT"});
}

void TerminateAtFirstDot(std::string_view text) {
  if (text == ".") TestRaiseSignal(SIGTERM);
}

TEST_F(Review, SigtermDuringSaveKeepsTheOldThought) {
  folder.Write("QUILLBOX.THT", "old\r\n");
  Typed({"one", "two", "three"});
  TestHost.onScreenWrite = TerminateAtFirstDot;
  EXPECT_EQ(RunToExit(SaveThought), 128 + SIGTERM);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), "old\r\n");
  EXPECT_EQ(FilesIn(), std::vector<std::string>{"QUILLBOX.THT"});
}

// A thousand nodes saving in one folder each read it once: the search that
// sweeps dead new files also says whether the process's own name is free.
TEST_F(Review, ASaveReadsTheFolderOnce) {
  folder.Write("QUILLBOX.THT", "old\r\n");
  folder.Write("QB000001.TMP", "another node's, half written");
  Typed({"one", "two"});
  TestHost.folderReads = 0;
  EXPECT_EQ(RunToExit(SaveThought), -1);
  EXPECT_EQ(TestHost.folderReads, 1);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), Thought({"one", "two"}));
  EXPECT_EQ(FilesIn(), (std::vector<std::string>{"QB000001.TMP", "QUILLBOX.THT"}));
}

std::vector<std::string> NewFilesAtSaving;

void NoteNewFilesAtSaving(std::string_view text) {
  if (text == "Saving...") NewFilesAtSaving = FilesIn();
}

struct NameCase {
  const char* name;
  std::uint32_t processNumber;
  std::vector<std::uint32_t> draws;  // the host's random numbers, in order
  std::vector<std::string> taken;    // files there before the Save
  bool createFails;                  // the first create fails other than by a clash
  bool noRandomSource;
  int drawn;                         // numbers the Save draws
  std::string newFile;               // the file written; empty: the thought file, in place
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class NewFileName : public ::testing::TestWithParam<NameCase> {};

// The new file's name is made from the process's number. When a file has
// that name in any case (another PID namespace's node saving, a file
// planted to make Save fail), or the number does not fit, it is a random
// draw; one that is taken is passed over for a fresh draw, and its file
// left alone. After 64 such draws, or any other failure, no new file stands
// in for the thought file and it is written in place.
TEST_P(NewFileName, ClashesDrawAFreshName) {
  const NameCase& c = GetParam();
  Fresh();
  TempFolder folder;
  folder.Write("QUILLBOX.THT", "old\r\n");
  for (const std::string& name : c.taken) folder.Write(name, "the other node's thought, half written");
  struct stat before {};
  ASSERT_EQ(stat("QUILLBOX.THT", &before), 0);
  TestHost.processNumber = c.processNumber;
  TestHost.unpredictable = c.draws;
  TestHost.noRandomSource = c.noRandomSource;
  if (c.createFails) {
    PcFaults.fileKinds = DosOpCreate;
    PcFaults.fileFailAt = 1;
    PcFaults.fileError = DosAccessDenied;
  }
  NewFilesAtSaving.clear();
  TestHost.onScreenWrite = NoteNewFilesAtSaving;
  Typed({"mine"});
  EXPECT_EQ(RunToExit(SaveThought), -1);

  EXPECT_EQ(TestHost.unpredictableDraws, c.drawn);
  std::vector<std::string> files = c.taken;
  files.push_back("QUILLBOX.THT");
  std::sort(files.begin(), files.end());
  EXPECT_EQ(FilesIn(), files);
  if (!c.newFile.empty()) files.push_back(c.newFile);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(NewFilesAtSaving, files);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), Thought({"mine"}));
  struct stat after {};
  ASSERT_EQ(stat("QUILLBOX.THT", &after), 0);
  EXPECT_EQ(after.st_ino != before.st_ino, !c.newFile.empty()) << "replaced by a rename";
  for (const std::string& name : c.taken) {
    EXPECT_EQ(folder.Read(name), "the other node's thought, half written") << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewFileName,
    ::testing::Values(
        NameCase{"TheProcessNumberNamesIt", 0x4D2, {}, {"QBABCDEF.TMP"}, false, false, 0, "QB0004D2.TMP"},
        NameCase{"TheLargestPid", 0x400000, {}, {}, false, false, 0, "QB400000.TMP"},
        // The process's name taken in another case; then the same name
        // twice, one of another case, then a free one.
        NameCase{"TakenNamesAreDrawnAgain", 0x4D2,
                 {0xFFABCDEF, 0x01ABCDEF, 0x00000001, 0x005A5A5A},
                 {"qb0004d2.tmp", "QBABCDEF.TMP", "qb000001.tmp"},
                 false, false, 4, "QB5A5A5A.TMP"},
        NameCase{"ANumberThatDoesNotFitIsDrawn", 0x1000000, {0x005A5A5A}, {}, false, false, 1, "QB5A5A5A.TMP"},
        NameCase{"SixtyFourClashesEndTheTries", 0x4D2, std::vector<std::uint32_t>(64, 0xABCDEF),
                 {"QB0004D2.TMP", "QBABCDEF.TMP"}, false, false, 64, ""},
        NameCase{"OtherFailureIsNotTriedAgain", 0x4D2, {}, {}, true, false, 0, ""},
        NameCase{"NoRandomSource", 0x4D2, {}, {"QB0004D2.TMP"}, false, true, 0, ""}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- list

TEST_F(Review, ListShowsWhatSaveStores) {
  Typed({"one", "two"});
  ListThought();
  EXPECT_FALSE(ReviewDone);
  EXPECT_EQ(TestHost.screen, "List!\r\n\r\n" + kName + "one\r\ntwo\r\n");
}

TEST_F(Review, ListWithAnEmptyFirstSlotShowsOnlyTheHeader) {
  Typed({""});
  ListThought();
  EXPECT_EQ(TestHost.screen, "List!\r\n\r\n" + kName);
}

TEST_F(Review, ListStopsAtSlot13) {
  // Slot n holds "s" and n.
  auto text = [](int slot) { return std::string(1, 's').append(std::to_string(slot)); };
  for (int slot = 1; slot <= 13; ++slot) ThoughtLines[slot] = text(slot);
  ListThought();
  std::string shown = "List!\r\n\r\n" + kName;
  for (int slot = 1; slot <= 13; ++slot) shown.append(text(slot)).append("\r\n");
  EXPECT_EQ(TestHost.screen, shown);
}

TEST_F(Review, ListThenSave) {
  folder.Write("BADWORDS.DAT", "");
  Typed({"hELLO wORLD", "sECOND"});
  TypeKeysWhenAsked("ls");
  ReviewUntilDone();
  EXPECT_EQ(TestHost.screen, kPrompt + "List!\r\n\r\n" + kName + "Hello World\r\nSecond\r\n" + kPrompt +
                                 "Save!\r\nSaving..." "..");
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), Thought({"Hello World", "Second"}));
}

TEST_F(Review, EveryPassReadsTheListAfresh) {
  folder.Write("QUILLBOX.THT", "old\r\n");
  Typed({"hello world"});
  // The sysop adds an entry while the caller reads the listing.
  TypeWhenAsked(OneByOne("ls"), true, [this](const std::string& key) {
    if (key == "l") folder.Write("BADWORDS.DAT", "world\n");
  });
  EXPECT_EQ(RunToExit(ReviewUntilDone), 2);
  EXPECT_NE(TestHost.screen.find("World" + kUnwanted), std::string::npos);
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), "old\r\n");
}

// ---------------------------------------------------------------- carrier

void DropCarrierAtSecondDot(std::string_view text) {
  static int dots = 0;
  if (text == "Saving...") dots = 0;
  if (text == "." && ++dots == 2) SimModem[0].carrier = false;  // the caller hangs up
}

// A remote caller on COM1 whose keys the test types at the local keyboard.
void Remote() {
  DoorSession.LocalOnly = false;
  DoorSession.RemoteActive = true;
  DoorOpenPort();
}

TEST_F(Review, CarrierLostDuringSaveStoresTheLinesSoFar) {
  Remote();
  folder.Write("QUILLBOX.THT", "old\r\n");
  Typed({"one", "two", "three", "four"});
  TestHost.onScreenWrite = DropCarrierAtSecondDot;
  SaveThought();
  EXPECT_TRUE(ReviewDone);
  EXPECT_EQ(TestHost.screen, "Save!\r\nSaving..." "..");
  EXPECT_EQ(folder.Read("QUILLBOX.THT"), Thought({"one", "two"}));
  EXPECT_EQ(FilesIn(), std::vector<std::string>{"QUILLBOX.THT"});
}

void DropCarrierAtFirstLine(std::string_view text) {
  if (text.substr(0, 3) == "one") SimModem[0].carrier = false;  // the caller hangs up
}

TEST_F(Review, CarrierLostDuringListEndsAtTheNextPrompt) {
  Remote();
  Typed({"one", "two", "three"});
  TypeKeysWhenAsked("l");
  TestHost.onScreenWrite = DropCarrierAtFirstLine;
  EXPECT_EQ(RunToExit(ReviewUntilDone), 0);
  std::string screen = TestHost.screen;
  std::string listed = kPrompt + "List!\r\n\r\n" + kName + "one\r\n";
  EXPECT_EQ(screen.substr(0, listed.size()), listed);
  EXPECT_EQ(screen.find("two"), std::string::npos);
  std::size_t second = screen.find(kPrompt, kPrompt.size());
  ASSERT_NE(second, std::string::npos);  // the next pass asks again
  EXPECT_NE(screen.find("Carrier Dropped.", second), std::string::npos);
}

TEST_F(Review, CarrierLostDuringTheScreenStopsAfterTheEntryInHand) {
  Remote();
  folder.Write("BADWORDS.DAT", "darn\r\nheck\r\n");
  Typed({"oh heck"});
  SimModem[0].carrier = false;  // the caller hangs up
  EXPECT_EQ(RunToExit(ReviewThought), 0);  // the prompt, then the carrier exit
  EXPECT_EQ(TestHost.screen.find(kUnwanted), std::string::npos);
  EXPECT_EQ(TestHost.screen.substr(0, kPrompt.size()), kPrompt);
  EXPECT_NE(TestHost.screen.find("Carrier Dropped."), std::string::npos);
  EXPECT_EQ(ThoughtLines[1].View(), "Oh Heck");
}

}  // namespace
