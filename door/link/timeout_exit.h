// The way out on inactivity, carrier loss and a stalled transmitter.
#pragma once

// With ringBell, a bell and a line end to both ends; then, on the local
// screen only, the screen is cleared and "Program timeout.  " shows with
// "No input for 2 minutes." while the carrier is there, "Carrier Dropped."
// otherwise, then "Returning control to BBS."; the link is closed and the
// process ends with exit code 0.
[[noreturn]] void DoorTimeoutExit(bool ringBell);
