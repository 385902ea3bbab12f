// The time allowance rules, through DoorInit's /Z and drop-file switches in
// the order given, and the record's start values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/startup/drop_files.h"
#include "door/startup/session.h"
#include "tests/support/case_names.h"
#include "tests/support/folders.h"
#include "tests/support/start_up.h"
#include "tests/support/test_host.h"

namespace {

constexpr int kNoDropFile = -1000;

struct AllowanceCase {
  const char* name;
  std::vector<std::string> switches;  // "/D" reads a Door.Sys offering `offered` minutes
  int offered;                        // or kNoDropFile
  int minutesLeft;
  bool limitActive;
};

// A short Door.Sys of a local caller: name, port "0", -, minutes.
std::string DoorSysOffering(int minutes) {
  return "JOHN DOE\r\n0\r\n\r\n" + std::to_string(minutes) + "\r\n";
}

class Allowance : public ::testing::Test {
 protected:
  void SetUp() override { TestHostInstall(); }
  TempFolder folder;
};

class AllowanceTest : public Allowance, public ::testing::WithParamInterface<AllowanceCase> {};

TEST_P(AllowanceTest, MinutesAndFlag) {
  const AllowanceCase& c = GetParam();
  if (c.offered != kNoDropFile) folder.Write("DOOR.SYS", DoorSysOffering(c.offered));
  ASSERT_EQ(RunDoorInit(c.switches), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.MinutesLeft, c.minutesLeft);
  EXPECT_EQ(DoorSession.TimeLimitActive, c.limitActive);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AllowanceTest,
    ::testing::Values(AllowanceCase{"TenMinutes", {"/D"}, 10, 8, true},
                      AllowanceCase{"NineMinutes", {"/D"}, 9, 8, true},
                      AllowanceCase{"ElevenMinutes", {"/D"}, 11, 9, true},
                      AllowanceCase{"FiveMinutes", {"/D"}, 5, 8, true},
                      AllowanceCase{"Negative", {"/D"}, -5, 8, true},
                      AllowanceCase{"CappedAtFifty", {"/D"}, 75, 50, true},
                      AllowanceCase{"ZBeforeCaps", {"/Z:20", "/D"}, 45, 18, true},
                      AllowanceCase{"ZAloneTwenty", {"/Z:20"}, kNoDropFile, 18, true},
                      AllowanceCase{"ZAloneZero", {"/Z:0"}, kNoDropFile, 50, true},
                      AllowanceCase{"ZAloneOne", {"/Z:1"}, kNoDropFile, 50, true},
                      AllowanceCase{"ZAloneTwo", {"/Z:2"}, kNoDropFile, 0, true},
                      AllowanceCase{"ZTwoBeforeDropFile", {"/Z:2", "/D"}, 45, 0, true},
                      AllowanceCase{"ZAfterLowers", {"/D", "/Z:30"}, 45, 28, true},
                      // /9 counts as the drop file, one without a time line.
                      AllowanceCase{"SwitchNineThenZLeavesNoLimit", {"/9", "/Z:30"}, kNoDropFile,
                                    0, false}),
    [](const auto& info) { return info.param.name; });

// A drop-file kind without a time line, read after /Z: the limit is off,
// and the minutes /Z left stay as they were.
TEST_F(Allowance, ZThenADropFileWithoutATimeLine) {
  ASSERT_EQ(RunDoorInit({"/Z:30"}), -1) << TestHost.screen;
  TextDropLayout layout = {"NoTime.Dat", 1, NoLine, true, NoLine, 2, 1, ExtraNone};
  folder.Write("NOTIME.DAT", DoorSysOffering(45));
  ASSERT_EQ(RunToExit([&] { ReadTextDropFile(layout, "/X"); }), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.MinutesLeft, 28);
  EXPECT_FALSE(DoorSession.TimeLimitActive);
}

TEST_F(Allowance, ZAfterKeepsTheDropFilesStartTime) {
  folder.Write("DOOR.SYS", DoorSysOffering(45));
  // The drop file is read at 10 o'clock; every later look at the clock
  // finds 11.
  TestHost.hour = 10;
  TestHost.onLocalTime = [] { TestHost.hour = 11; };
  ASSERT_EQ(RunDoorInit({"/D", "/Z:30"}), -1) << TestHost.screen;
  EXPECT_EQ(DoorSession.StartTime.hour, 10);
  EXPECT_EQ(DoorSession.MinutesLeft, 28);
}

TEST(SessionRecord, StartValues) {
  DoorSessionRecord s;
  EXPECT_TRUE(s.LocalOnly);
  EXPECT_FALSE(s.RemoteActive);
  EXPECT_EQ(s.PortBase, 0x03F8);
  EXPECT_EQ(s.IntVector, 0x0C);
  EXPECT_EQ(s.IntMask, 0xEF);
  EXPECT_EQ(s.HallOfFameLimit, 20);
  EXPECT_EQ(s.ATimeLeft, 10);
  EXPECT_TRUE(s.CarrierCheck);
  EXPECT_EQ(s.IrqNumber, 4);
  EXPECT_EQ(IrqVectors[15], 0x77);
  EXPECT_EQ(IrqMasks[3], 0xF7);
  EXPECT_EQ(IrqMasks[12], 0xFB);
}

}  // namespace
