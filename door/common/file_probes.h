// File tests of the start-up and the Thought board. Both use the first 79
// characters of the name, and neither reports a failure: they answer.
#pragma once

#include <string_view>

// True when the file opens as an existing file for reading and writing. A
// file that exists but cannot be opened so (read-only, held) counts as
// absent.
bool DoorFileExists(std::string_view name);
// True when the file exists, or can be created and erased again; a
// successful test leaves no file behind.
bool DoorPathValid(std::string_view name);
