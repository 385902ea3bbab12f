#include "door/link/sysop_keys.h"

#include "door/link/caller_io.h"

void SysopKey(std::uint8_t& key) {
  key = 0;
  LastKeyExtended = false;
}
