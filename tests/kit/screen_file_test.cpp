// ShowFile's file work: every operation is checked, and a screen is shown
// whole or not at all.
#include <string>

#include "platform/pc_faults.h"
#include "tests/kit/kit_fixture.h"
#include "tests/support/folders.h"

namespace {

using namespace quillbox;

TEST_F(KitTest, AScreenFileThatFailsToReadShowsNothing) {
  TempFolder folder;
  folder.Write("TITLE.ANS", "title\r\n");
  // The open, the size, the read and the close, each failing in turn.
  for (std::uint32_t n = 1; n <= 4; ++n) {
    SetUp();
    Remote();
    PcFaults.fileFailAt = n;
    EXPECT_FALSE(ShowFile("TITLE")) << n;
    TestFlushLines();
    EXPECT_EQ(SimModem[0].fromDoor, "") << n;
  }
  SetUp();
  Remote();
  EXPECT_TRUE(ShowFile("TITLE"));
  EXPECT_EQ(PcFaults.fileOperations, 4u);
  TestFlushLines();
  EXPECT_EQ(SimModem[0].fromDoor, "title\r\n");
}

}  // namespace
