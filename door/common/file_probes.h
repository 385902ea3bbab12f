// File tests of the start-up and the Thought board. Both use the first 79
// characters of the name, and neither reports a failure: they answer.
#pragma once

#include <string_view>

// True when the file opens as an existing file for reading and writing. A
// file that exists but cannot be opened so (read-only, held) counts as
// absent.
bool DoorFileExists(std::string_view name);
// True when the file exists, or can be created new and erased again; a
// successful test leaves no file behind. A name held by anything else (a
// read-only file, a FIFO, a link that leads nowhere) is neither.
bool DoorPathValid(std::string_view name);
