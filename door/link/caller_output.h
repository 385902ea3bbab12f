// Caller output: every text the door shows goes through DoorWrite, to the
// caller over the serial line first (unless local-only), then to the local
// screen.
#pragma once

#include <string_view>

// Sends the text (its first 255 characters), and CR LF when endLine is set,
// to the caller unless local-only, then writes the local copy (without bells
// under /Q) and its line end to the local screen.
void DoorWrite(std::string_view text, bool endLine);
