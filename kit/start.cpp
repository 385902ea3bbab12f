// The kit's start and end: the PC, the command line and drop file, the
// caller's line, and the goodbye hook on every way out, the C library's
// exit among them. The kit's calls need Start first, and Start comes once.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/text.h"
#include "door/link/end_cause.h"
#include "door/link/link_port.h"
#include "door/startup/door_init.h"
#include "door/startup/session.h"
#include "kit/kit_internal.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

void (*goodbye)(EndReason) = nullptr;
bool goodbyeDone = false;

// Where the door program stands with the kit.
struct KitLifeRecord {
  bool started = false;       // Start has run (or a unit test stands in for it)
  bool exitHooked = false;    // the C library's exit runs the kit's way out
  std::string misuse;         // a programming error, said once the terminals are restored
};
KitLifeRecord KitLife;

char hallOfFameHostPath[4096] = "";  // HallOfFamePath's answer

// The door's own mistake, on standard error where a developer looks: one
// line, and exit code 3.
void SayMisuse(const std::string& what) {
  std::fputs(what.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// The C library's exit, after Start: a door that returned from main or
// called exit without End. The way out's work runs as End's would, the
// goodbye hook with EndReason::Normal among it; after End (or any way out
// the kit took) it has run already and nothing is left to do.
void LibraryExit() {
  PcFinishExit(0);
  if (!KitLife.misuse.empty()) SayMisuse(KitLife.misuse);
}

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

void KitNeedStart(const char* call) {
  if (KitLife.started) return;
  // Nothing of the kit is set up: no terminal to restore, no line to close.
  SayMisuse(std::string("door kit: programming error: ") + call + " was called before Start");
  std::exit(PcFatalExitCode);
}

void KitAssumeStarted() { KitLife.started = true; }

void Start(int argc, char** argv, const DoorIdentity& identity) {
  if (KitLife.started) {
    // The sysop's terminal is put back first: the line goes out after.
    KitLife.misuse = std::string(identity.program.empty() ? "door kit" : identity.program) +
                     ": programming error: Start was called a second time";
    PcExit(PcFatalExitCode);
  }
  KitLife.started = true;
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
  if (!KitLife.exitHooked && std::atexit(LibraryExit) == 0) KitLife.exitHooked = true;
  KitStarted();
}

void End(int exitCode) {
  KitNeedStart("End");
  PcExit(exitCode);
}

void OnGoodbye(void (*hook)(EndReason reason)) {
  KitNeedStart("OnGoodbye");
  goodbye = hook;
}

int ArgumentCount() {
  KitNeedStart("ArgumentCount");
  return PcArgCount();
}

std::string_view Argument(int index) {
  KitNeedStart("Argument");
  return PcArg(index);
}

std::string_view HallOfFamePath() {
  KitNeedStart("HallOfFamePath");
  // The session keeps the name as the library's files take it ("\" may
  // join the folder /Y gave and the default name); the door opens it on
  // Linux, with "/".
  if (!DosHostPath(DoorSession.HallOfFamePath.View(), hallOfFameHostPath, sizeof hallOfFameHostPath)) {
    hallOfFameHostPath[0] = '\0';
  }
  return hallOfFameHostPath;
}

int HallOfFameLimit() {
  KitNeedStart("HallOfFameLimit");
  // 20 is the record's mark for no /X.
  return DoorSession.HallOfFameLimit < 20 ? DoorSession.HallOfFameLimit : 0;
}

int ExtraSwitchPosition(char c) {
  KitNeedStart("ExtraSwitchPosition");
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
