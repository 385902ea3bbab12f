// The kit's own wiring between its files. Not installed.
#pragma once

#include "quillbox/door.h"

namespace quillbox {

// A way out the kit itself takes (EndReason::TimeUsedUp, say): set just
// before it ends the process, for the goodbye hook.
struct KitEndRecord {
  bool set = false;
  EndReason reason = EndReason::Normal;
};
extern KitEndRecord KitEnding;

// Start has read the command line and the drop file and opened the line:
// the kit's pieces take what they need from the session (caller.cpp).
void KitStarted();

}  // namespace quillbox
