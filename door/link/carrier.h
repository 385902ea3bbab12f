// The carrier test: whether the caller is still on the line.
#pragma once

// True when local-only, when carrier checking is off (/K), or when the
// modem reports carrier detect (MSR bit 7).
bool DoorCarrierPresent();
