// What the drop-file tests share: a fresh process in a temporary folder,
// set up as DoorInit leaves it before it reads the switches, and the drop
// files real BBS software wrote (tests/fixtures/dropfiles).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door/startup/session.h"
#include "tests/support/folders.h"
#include "tests/support/start_up.h"

class DropFileTest : public ::testing::Test {
 protected:
  void SetUp() override { StartAsDoorInit(); }
  TempFolder folder;
};

// Switches met before the drop-file switch: /C, /I, /L, and /N naming
// "Bob Smith".
struct EarlierSwitches {
  bool switchC = false, switchI = false, localForced = false, switchN = false;
};

// Sets the session as DoorInit leaves it after those switches.
inline void SetEarlierSwitches(const EarlierSwitches& before) {
  DoorSession.SwitchCSeen = before.switchC;
  DoorSession.SwitchISeen = before.switchI;
  if (before.switchC || before.switchI) DoorSession.LocalOnly = false;
  DoorSession.LocalForced = before.localForced;
  if (before.switchN) {
    DoorSession.SwitchNSeen = true;
    DoorSession.CallerNameKnown = true;
    DoorSession.CallerName = "Bob Smith";
  }
}

// The path of a drop file under tests/fixtures/dropfiles ("folder/FILE").
inline std::string DropFileFixturePath(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "dropfiles" /
          name)
      .string();
}

// Copies a fixture drop file to `to`, making the folders on its way; false
// (and nothing written) when the fixture is missing or empty.
inline bool CopyDropFileFixture(const std::string& name, const std::string& to) {
  std::string bytes = ReadFile(DropFileFixturePath(name));
  if (bytes.empty()) return false;
  WriteFile(to, bytes);
  return true;
}
