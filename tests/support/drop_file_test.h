// What the drop-file tests share: a fresh process in a temporary folder,
// set up as DoorInit leaves it before it reads the switches, and the drop
// files real BBS software wrote (tests/fixtures/dropfiles).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/folders.h"
#include "tests/support/start_up.h"

class DropFileTest : public ::testing::Test {
 protected:
  void SetUp() override { StartAsDoorInit(); }
  TempFolder folder;
};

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
