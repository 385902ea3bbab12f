// Opening and closing the serial link. DoorOpenPort runs once, after
// start-up has settled local or remote operation; from then on every way out
// of the process closes the link with DoorClosePort first, which may be
// called more than once.
#pragma once

// Installs the serial driver unless local-only, and makes every way out of
// the process (fatal faults and signals included) remove it. From then on
// F9 and F10 act during long file work as well (SysopKeysDuringWork).
void DoorOpenPort();
// Removes the serial driver unless local-only. DTR stays as it is.
void DoorClosePort();
