// The kit's start and end: the PC, the command line and drop file, the
// caller's line, and the goodbye hook on every way out.
#include "core/text.h"
#include "door/link/end_cause.h"
#include "door/link/link_port.h"
#include "door/startup/door_init.h"
#include "door/startup/session.h"
#include "kit/kit_internal.h"
#include "platform/pc.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

void (*goodbye)(EndReason) = nullptr;
bool goodbyeDone = false;

EndReason ReasonNow() {
  switch (DoorEnding) {
    case DoorEndInactivity: return EndReason::Inactivity;
    case DoorEndCarrier: return EndReason::CarrierLost;
    case DoorEndSysopDrop: return EndReason::SysopDropped;
    case DoorEndSysopReturn: return EndReason::SysopReturned;
    case DoorEndTimeUsedUp: return EndReason::TimeUsedUp;
    case DoorEndUnknown: break;
  }
  int code = PcExitCode();
  if (code >= 128) return EndReason::Signal;
  if (code == PcFatalExitCode) return EndReason::Fault;
  return EndReason::Normal;
}

// An exit hook, registered after the line's own: it runs first, while the
// line is still open.
void RunGoodbye() {
  if (goodbyeDone || goodbye == nullptr) return;
  goodbyeDone = true;
  goodbye(ReasonNow());
}

}  // namespace

void Start(int argc, char** argv, const DoorIdentity& identity) {
  PcStart(argc, argv);
  if (!identity.program.empty()) PcSetReportName(identity.program);
  DoorSession.CallerName = "Sysop";
  CharSet extra;
  for (char c : identity.extraSwitches) extra.Add(static_cast<unsigned char>(c));
  DoorInitTakeDoor32(identity.door32Switch);
  DoorInit(identity.docFile, identity.hallOfFame, identity.logFile, identity.program, identity.version,
           extra);
  DoorOpenPort();
  PcAtExit(RunGoodbye);
  KitStarted();
}

void End(int exitCode) { PcExit(exitCode); }

void OnGoodbye(void (*hook)(EndReason reason)) { goodbye = hook; }

int ArgumentCount() { return PcArgCount(); }

std::string_view Argument(int index) { return PcArg(index); }

int ExtraSwitchPosition(char c) {
  for (int k = 0; k < 6; ++k) {
    if (ExtraSwitchChars[k] == c) return DoorSession.ExtraSwitchPos[k];
  }
  for (int i = 1; i <= PcArgCount(); ++i) {
    std::string_view a = PcArg(i);
    if (a.size() >= 2 && a[0] == '/' && a[1] == c) return i;
  }
  return 0;
}

}  // namespace quillbox
