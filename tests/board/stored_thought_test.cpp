// The stored thought's display on files no caller would type by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "board/thought_board.h"
#include "platform/pc_faults.h"
#include "tests/support/board_text.h"
#include "tests/support/folders.h"
#include "tests/support/test_host.h"

namespace {

// A thought file of more lines than CurrentLine counts to (16-bit): the
// lines past the 13th go to the scratch text, however many there are.
TEST(StoredThought, MoreLinesThanTheLineCounterHolds) {
  TempFolder folder;
  TestHostInstall();
  std::string file;
  for (int i = 1; i <= 13; ++i) file += "line " + std::to_string(i) + "\r\n";
  file += std::string(70000, '\r') + "last\r\n";
  folder.Write(ThoughtFileName, file);
  TypeWhenAsked({"n"});
  ClearThoughtLines();
  ThoughtLines[0] = "unused";
  ASSERT_EQ(RunToExit(ShowStoredThought), -1) << TestHost.screen.substr(0, 200);
  for (int i = 1; i <= 13; ++i) EXPECT_EQ(ThoughtLines[i].View(), "line " + std::to_string(i));
  EXPECT_EQ(ThoughtLines[0].View(), "unused");
  EXPECT_NE(TestHost.screen.find("\r\nlast\r\n \r\nLeave A Thought"), std::string::npos);
}

// A thought file of one endless line, 20 GB of NULs in a sparse file: its
// first 255 characters are shown and the file ends there, after 64 KiB of
// reading; the question follows at once.
TEST(StoredThought, EndlessLineIsCutWithoutReadingTheFile) {
  TempFolder folder;
  TestHostInstall();
  folder.Write(ThoughtFileName, "");
  ASSERT_EQ(truncate(ThoughtFileName, 20LL << 30), 0);
  TypeWhenAsked({"n"});
  ClearThoughtLines();
  PcFaults.fileKinds = DosOpRead;
  ASSERT_EQ(RunToExit(ShowStoredThought), -1) << TestHost.screen.substr(0, 200);
  EXPECT_EQ(Shown(TestHost.screen), " \r\n" + std::string(255, '\0') + "\r\n \r\n");
  EXPECT_EQ(ThoughtLines[1].View(), std::string(255, '\0'));
  EXPECT_EQ(ThoughtLines[2].View(), " ");
  EXPECT_LE(PcFaults.fileOperations, 17u);
}

}  // namespace
