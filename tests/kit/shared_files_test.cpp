// UpdateFile when each file operation in turn fails, once or from then on:
// the file is the old one or the new one, whole, and nothing of the update
// is left beside it. And the door log's line as the test clock stamps it,
// in the file and in the system log.
#include <string>
#include <vector>

#include "door/startup/init_arguments.h"
#include "platform/pc.h"
#include "platform/pc_faults.h"
#include "tests/kit/kit_fixture.h"
#include "tests/support/folders.h"

namespace {

using namespace quillbox;

const std::string kOld = "the old table\n";
const std::string kNew = "the old table\nand a new line\n";

bool AddLine() {
  return UpdateFile("SHARED.TXT", [](std::string& bytes) { bytes += "and a new line\n"; });
}

TEST_F(KitTest, AnUpdateFailingAtAnyFileOperationLeavesTheOldFileOrTheNewWhole) {
  std::uint32_t operations = 0;
  {
    TempFolder folder;
    folder.Write("SHARED.TXT", kOld);
    PcFaults = PcFaultPlan{};
    ASSERT_TRUE(AddLine());
    operations = PcFaults.fileOperations;
    EXPECT_EQ(folder.Read("SHARED.TXT"), kNew);
  }
  ASSERT_GT(operations, 5u);
  for (bool persists : {false, true}) {
    for (std::uint32_t n = 1; n <= operations; ++n) {
      SCOPED_TRACE((persists ? "from operation " : "operation ") + std::to_string(n));
      TestHostInstall();
      TempFolder folder;
      folder.Write("SHARED.TXT", kOld);
      PcFaults = PcFaultPlan{};
      PcFaults.fileFailAt = n;
      PcFaults.fileFailPersists = persists;
      bool done = AddLine();
      PcFaults = PcFaultPlan{};
      std::string now = folder.Read("SHARED.TXT");
      EXPECT_TRUE(now == (done ? kNew : kOld)) << now;
      if (persists) {
        // A disk that fails every step may keep the update's new file (its
        // erase failed too); the next update goes through all the same.
        EXPECT_TRUE(AddLine());
        EXPECT_EQ(folder.Read("SHARED.TXT"), now + "and a new line\n");
        continue;
      }
      for (const std::string& name : folder.Files()) {
        EXPECT_TRUE(name == "SHARED.TXT" || name == "SHARED.TXT.LCK") << name;
      }
    }
  }
}

TEST_F(KitTest, ALogLineIsStampedByTheClockAndGoesToSyslogWhenAsked) {
  TempFolder folder;
  DoorInitArgs.ProgramName = "GUESS";
  PcSetReportName("GUESS");  // as Start sets them from the door's identity
  EXPECT_TRUE(Log("first"));
  LogToSyslog(true);
  EXPECT_TRUE(Log("second\ttab"));
  LogToSyslog(false);
  EXPECT_EQ(folder.Read("GUESS.LOG"),
            "2026-03-21 09:05:07 GUESS node 0: first\r\n2026-03-21 09:05:07 GUESS node 0: secondtab\r\n");
  EXPECT_EQ(TestHost.systemLog, std::vector<std::string>{"info guess: node 0: secondtab"});
}

}  // namespace
