// The time allowance rules and the record's start values.
#include <gtest/gtest.h>

#include "door/startup/session.h"
#include "tests/support/test_host.h"

namespace {

constexpr int kNoTimeField = -1000;  // a drop file with no time line
constexpr int kNoDropFile = -2000;

struct AllowanceCase {
  const char* name;
  int zBefore;       // /Z value met before the drop file, or -1
  int offered;       // minutes offered by the drop file, kNoTimeField or kNoDropFile
  int zAfter;        // /Z value met after the drop file, or -1
  int minutesLeft;
  bool limitActive;
};

class AllowanceTest : public ::testing::TestWithParam<AllowanceCase> {};

void DropFileOffers(int minutes) {
  DoorSession.DropFileSeen = true;
  if (minutes != kNoTimeField) {
    ApplyTimeAllowance(static_cast<std::int16_t>(minutes));
  } else {
    DoorSession.TimeLimitActive = false;
  }
}

void SwitchZ(int value) {
  DoorSession.SwitchZSeen = true;
  DoorSession.MaxDoorMinutes = static_cast<std::uint8_t>(value);
  ApplyMaxDoorTime();
}

TEST_P(AllowanceTest, MinutesAndFlag) {
  TestHostInstall();
  const AllowanceCase& c = GetParam();
  if (c.zBefore >= 0) SwitchZ(c.zBefore);
  if (c.offered != kNoDropFile) DropFileOffers(c.offered);
  if (c.zAfter >= 0) SwitchZ(c.zAfter);
  EXPECT_EQ(DoorSession.MinutesLeft, c.minutesLeft);
  EXPECT_EQ(DoorSession.TimeLimitActive, c.limitActive);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AllowanceTest,
    ::testing::Values(AllowanceCase{"TenMinutes", -1, 10, -1, 8, true},
                      AllowanceCase{"NineMinutes", -1, 9, -1, 8, true},
                      AllowanceCase{"ElevenMinutes", -1, 11, -1, 9, true},
                      AllowanceCase{"FiveMinutes", -1, 5, -1, 8, true},
                      AllowanceCase{"Negative", -1, -5, -1, 8, true},
                      AllowanceCase{"CappedAtFifty", -1, 75, -1, 50, true},
                      AllowanceCase{"ZBeforeCaps", 20, 45, -1, 18, true},
                      AllowanceCase{"ZAloneTwenty", 20, kNoDropFile, -1, 18, true},
                      AllowanceCase{"ZAloneZero", 0, kNoDropFile, -1, 50, true},
                      AllowanceCase{"ZAloneOne", 1, kNoDropFile, -1, 50, true},
                      AllowanceCase{"ZAloneTwo", 2, kNoDropFile, -1, 0, true},
                      AllowanceCase{"ZTwoBeforeDropFile", 2, 45, -1, 0, true},
                      AllowanceCase{"ZAfterLowers", -1, 45, 30, 28, true},
                      AllowanceCase{"ZThenNoTimeField", 30, kNoTimeField, -1, 28, false}),
    [](const auto& info) { return info.param.name; });

TEST(Allowance, ZAfterKeepsTheDropFilesStartTime) {
  TestHostInstall();
  TestHost.hour = 10;
  DropFileOffers(45);
  TestHost.hour = 11;
  SwitchZ(30);
  EXPECT_EQ(DoorSession.StartTime.hour, 10);
  EXPECT_EQ(DoorSession.MinutesLeft, 28);
}

TEST(Allowance, SwitchNineThenZLeavesNoLimit) {
  TestHostInstall();
  DoorSession.DropFileSeen = true;  // what /9 does
  SwitchZ(30);
  EXPECT_EQ(DoorSession.MinutesLeft, 0);
  EXPECT_FALSE(DoorSession.TimeLimitActive);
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
