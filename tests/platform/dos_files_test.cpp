// DOS names on the host, and text files read line by line.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos.h"
#include "platform/pc_faults.h"
#include "tests/support/test_host.h"

namespace {

std::string Mapped(std::string_view name) {
  char out[4096];
  EXPECT_TRUE(DosHostPath(name, out, sizeof out));
  return out;
}

TEST(DosNames, MapToHostPaths) {
  TestHostInstall();
  TempFolder folder;
  // The folder is lower case and the two files differ in case, so no single change of case finds
  // both: each part of a name has to be matched against what the folder holds.
  mkdir((folder.path() + "/bbs").c_str(), 0755);
  folder.Write("bbs/DOOR.SYS", "x");
  folder.Write("bbs/door.txt", "x");
  setenv("DOOR_DRIVE_C", folder.path().c_str(), 1);
  // A value from the environment the tests run in would change the D: row.
  unsetenv("DOOR_DRIVE_D");
  // "C:BBS" without a backslash after the colon maps as "C:\BBS" does. Doubled backslashes become
  // one slash, and a closing one is kept.
  struct {
    const char* dos;
    std::string host;
  } cases[] = {
      {"QUILLBOX.THT", "QUILLBOX.THT"},
      {"BBS\\Door.Sys", "bbs/DOOR.SYS"},
      {"bbs/Door.Txt", "bbs/door.txt"},
      {"C:\\BBS\\Door.Sys", folder.path() + "/bbs/DOOR.SYS"},
      {"C:BBS\\Door.Sys", folder.path() + "/bbs/DOOR.SYS"},
      {"D:\\BBS\\DOOR.SYS", "/BBS/DOOR.SYS"},  // no DOOR_DRIVE_D: the drive is dropped
      {"BBS\\\\NEW.DAT", "bbs/NEW.DAT"},      // a new file keeps its name as written
      {"BBS\\", "bbs/"},
  };
  for (const auto& c : cases) EXPECT_EQ(Mapped(c.dos), c.host) << c.dos;
  // The environment belongs to the whole process, so the variable would outlast this test and its
  // folder.
  unsetenv("DOOR_DRIVE_C");
}

TEST(DosFiles, ReadOnlyFileFailsReadWriteOpenAndCreate) {
  TestHostInstall();
  TempFolder folder;
  folder.Write("RO.DAT", "keep");
  chmod((folder.path() + "/RO.DAT").c_str(), 0444);
  DosHandle h;
  EXPECT_EQ(DosOpen("RO.DAT", DosReadWrite, h), DosAccessDenied);
  EXPECT_EQ(DosCreate("RO.DAT", h), DosAccessDenied);
  // Read after both refusals: a create that emptied the file before failing would show here.
  EXPECT_EQ(folder.Read("RO.DAT"), "keep");
  ASSERT_EQ(DosOpen("RO.DAT", DosReadOnly, h), DosOk);
  EXPECT_EQ(DosClose(h), DosOk);
  EXPECT_EQ(DosOpen("MISSING.DAT", DosReadOnly, h), DosFileNotFound);
}

// Every way of making a file gives the group read and write in a setgid,
// group-writable folder, whatever the umask; in any other folder the umask
// has its way.
TEST(DosFiles, NewFilesAreTheGroupsInAFolderItShares) {
  TestHostInstall();
  TempFolder folder;
  // This umask takes write from the group, so 0664 can't come from an ordinary create. It holds
  // for the whole process, hence the restore at the end.
  mode_t umaskBefore = umask(022);
  // Only 02775 has both the setgid bit and group write. The next two rows lack one each and the
  // last lacks both, so they get 0666 less the umask, 0644.
  struct {
    mode_t folder;
    mode_t file;
  } cases[] = {{02775, 0664}, {0775, 0644}, {02755, 0644}, {0755, 0644}};
  for (const auto& c : cases) {
    ASSERT_EQ(chmod(folder.path().c_str(), c.folder), 0);
    folder.Write("OLD.DAT", "old");
    // Pins the model's mode for DosCreateNewLike: in the shared folder LIKE.DAT must come out 0664
    // although OLD.DAT is 0644.
    ASSERT_EQ(chmod((folder.path() + "/OLD.DAT").c_str(), 0644), 0);
    DosHandle h;
    ASSERT_EQ(DosCreateNew("NEW.DAT", h), DosOk);
    EXPECT_EQ(DosClose(h), DosOk);
    ASSERT_EQ(DosCreate("MADE.DAT", h), DosOk);
    EXPECT_EQ(DosClose(h), DosOk);
    ASSERT_EQ(DosOpenAppend("LOG.DAT", h), DosOk);
    EXPECT_EQ(DosClose(h), DosOk);
    ASSERT_EQ(DosCreateNewLike("LIKE.DAT", "OLD.DAT", h), DosOk);
    EXPECT_EQ(DosClose(h), DosOk);
    for (const char* name : {"NEW.DAT", "MADE.DAT", "LOG.DAT", "LIKE.DAT"}) {
      struct stat st;
      ASSERT_EQ(stat((folder.path() + "/" + name).c_str(), &st), 0);
      // The mask drops the file type but keeps the setuid, setgid and sticky bits, so one of those
      // on a new file fails too.
      EXPECT_EQ(st.st_mode & 07777, c.file) << name << " in a folder of mode " << std::oct << c.folder;
      // The next round must make each file anew: DosCreateNew needs the name free, and a file left
      // over would still have this round's mode.
      EXPECT_EQ(DosErase(name), DosOk);
    }
  }
  umask(umaskBefore);
}

// Gives the lines of that many reads, with "<eof>" after each line that leaves the file at its
// end. Reads may go on past the end; each then adds an empty line and another "<eof>".
std::vector<std::string> Lines(const std::string& bytes, DosLineEnds ends, int reads) {
  TempFolder folder;
  folder.Write("T.TXT", bytes);
  DosTextFile file;
  EXPECT_EQ(DosTextOpen(file, "T.TXT", ends), DosOk);
  std::vector<std::string> out;
  for (int i = 0; i < reads; ++i) {
    Text255 line;
    DosTextReadLine(file, line);
    out.emplace_back(line.View());
    if (DosTextEof(file)) out.emplace_back("<eof>");
  }
  EXPECT_EQ(DosTextClose(file), DosOk);
  return out;
}

using V = std::vector<std::string>;

TEST(DosTextFile, CarriageReturnRule) {
  TestHostInstall();
  // A CR ends the line, with or without an LF after it; an LF that follows is swallowed.
  EXPECT_EQ(Lines("a\r\nb\rc", DosLinesEndAtCr, 3), (V{"a", "b", "c", "<eof>"}));
  // Under this rule a lone LF is text and stays in the line.
  EXPECT_EQ(Lines("a\nb\r\n", DosLinesEndAtCr, 1), (V{"a\nb", "<eof>"}));
  EXPECT_EQ(Lines("a\r\r\nb", DosLinesEndAtCr, 3), (V{"a", "", "b", "<eof>"}));
  // The 1Ah byte ends the file, so "b" is never given. The literal is split because "b" would
  // otherwise be read as a further hex digit.
  EXPECT_EQ(Lines("a\x1a" "b\r\n", DosLinesEndAtCr, 3), (V{"a", "<eof>", "", "<eof>", "", "<eof>"}));
  EXPECT_EQ(Lines("", DosLinesEndAtCr, 1), (V{"", "<eof>"}));
  std::string longLine(300, 'x');
  // The 45 characters past the 255th are dropped, not given as a line of their own.
  auto cut = Lines(longLine + "\r\nnext\r\n", DosLinesEndAtCr, 2);
  EXPECT_EQ(cut[0], std::string(255, 'x'));
  EXPECT_EQ(cut[1], "next");
}

TEST(DosTextFile, LineFeedRule) {
  TestHostInstall();
  EXPECT_EQ(Lines("a\nb\r\nc\rd", DosLinesEndAtLf, 4), (V{"a", "b", "c", "d", "<eof>"}));
}

// A line is looked at for 64 KiB: one that goes on past that keeps its
// first 255 characters and ends the file there, with either line-end rule;
// the file is not read past that line.
TEST(DosTextFile, LineLongerThanAnyRealOneEndsTheFile) {
  TestHostInstall();
  const std::string kept(255, 'x');
  const std::string longest(65536, 'x');
  struct {
    const char* name;
    std::string bytes;
    DosLineEnds ends;
    int reads;
    V lines;
  } cases[] = {
      {"longest line, CR", longest + "\r\nnext", DosLinesEndAtCr, 2, {kept, "next", "<eof>"}},
      {"longest line, lone LF", longest + "\nnext", DosLinesEndAtLf, 2, {kept, "next", "<eof>"}},
      {"one more, CR", longest + "x\r\nnext", DosLinesEndAtCr, 2, {kept, "<eof>", "", "<eof>"}},
      {"one more, lone LF", longest + "x\nnext", DosLinesEndAtLf, 2, {kept, "<eof>", "", "<eof>"}},
      {"no line end at all", std::string(300000, '\0'), DosLinesEndAtCr, 1,
       {std::string(255, '\0'), "<eof>"}},
      {"after a short line", "a\r\n" + longest + "yy\r\nb", DosLinesEndAtCr, 2, {"a", kept, "<eof>"}},
  };
  for (const auto& c : cases) {
    PcFaults.fileKinds = DosOpRead;
    // Counts the reads of this row alone. The row of 300000 bytes would take 74 reads to its end,
    // so the bound of 18 shows that reading stopped early.
    PcFaults.fileOperations = 0;
    EXPECT_EQ(Lines(c.bytes, c.ends, c.reads), c.lines) << c.name;
    // 4096 bytes a read: the line's 64 KiB and what came before it.
    EXPECT_LE(PcFaults.fileOperations, 18u) << c.name;
  }
}

TEST(DosTextFile, LinesAcrossTheBufferBoundary) {
  TestHostInstall();
  // The CR is byte 4096, the last of the first buffer, and its LF opens the second. The reader
  // must still swallow that LF, or the next line would be "\nz".
  std::string bytes(4095, 'y');
  bytes += "\r\nz\r\n";
  auto lines = Lines(bytes, DosLinesEndAtCr, 2);
  EXPECT_EQ(lines[1], "z");
}

}  // namespace
