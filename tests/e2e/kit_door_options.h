// The kit's test door (tests/doors/kit_door.cpp) as the kit's end-to-end
// tests run it: the show it is to give is its first switch.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/child_io.h"
#include "tests/support/folders.h"

// kit_door showing `show`, in the folder, with the switches and environment.
inline DoorOptions KitDoor(const TempFolder& folder, const std::string& show, std::vector<std::string> switches = {},
                           std::vector<std::string> env = {}) {
  switches.insert(switches.begin(), "/+" + show);
  return {folder.path(), switches, env, false, KIT_DOOR_BINARY};
}
