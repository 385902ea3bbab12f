// The caller as the drop file describes it.
#include "door/startup/session.h"
#include "kit/kit_internal.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

Caller caller;

}  // namespace

void KitStarted() {
  caller.name = std::string(DoorSession.CallerName.View());
  caller.nameKnown = DoorSession.CallerNameKnown;
  caller.local = DoorSession.LocalOnly;
  caller.pageLength = DoorSession.PageLength;
}

const Caller& TheCaller() { return caller; }

}  // namespace quillbox
