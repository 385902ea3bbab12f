// The visit's one line in the system log, for the sysop who was not
// watching: which node, which caller, which line, and how the visit went.
//
//   node 2, caller "Jane Doe", line telnet:stdio: saw the thought, left a thought of 3 lines
//
// The node is the drop file's (DOOR.SYS line 4, the n of DORINFOn.DEF, ...),
// "-" when it names none; the line is the host device behind the caller's
// COM port as the door opened it, or "local". What happened is gathered as
// the visit goes (Visit.step) and settled on the way out, by an exit hook,
// from the board's own step and the library's way out: the sysop's keys,
// the time-out and carrier exits, a signal, a fault. A start-up error ends
// the door before the visit begins and is logged as that instead.
#include "board/thought_board.h"
#include "core/drop_parse.h"
#include "core/numbers.h"
#include "door/link/end_cause.h"
#include "door/startup/drop_files.h"
#include "door/startup/session.h"
#include "platform/pc.h"
#include "platform/ports.h"

namespace {

struct VisitRecord {
  bool begun = false;          // start-up is over: the visit is logged on the way out
  bool logged = false;         // its line has gone
  bool thoughtShown = false;   // a stored thought was shown
  bool noThought = false;      // there was none to show
  VisitStep step = VisitAtTheQuestion;
  int linesLeft = 0;           // lines of the thought Save stored
  std::int32_t node = 0;       // the drop file's node number; 0 unknown
};
VisitRecord Visit;

void AppendNumber(Text255& line, std::int32_t value) { line.Append(NumberToText(value, 0).View()); }

// What the library's way out, or the process's exit code, says ended the
// visit; empty when neither does and the board's own step tells.
std::string_view LibraryEnding(int code) {
  switch (DoorEnding) {
    case DoorEndInactivity: return "timed out";
    case DoorEndCarrier: return "carrier lost";
    case DoorEndSysopDrop: return "dropped by the sysop (F9)";
    case DoorEndSysopReturn: return "returned to the BBS by the sysop (F10)";
    case DoorEndTimeUsedUp: return "time used up";
    case DoorEndUnknown: break;
  }
  if (code == PcFatalExitCode) return "ended by a fault (exit status 3)";
  return {};
}

std::string_view BoardEnding() {
  switch (Visit.step) {
    case VisitAtTheQuestion: return "left at the question";
    case VisitDeclined: return "left no thought";
    case VisitWriting: return "left while writing";
    case VisitQuit: return "quit without saving";
    case VisitAborted: return "aborted the thought";
    case VisitScreenedOut: return "screened out (an unwanted word)";
    case VisitSaved: break;
    case VisitFileError: return "ended by a program error (exit status 1)";
  }
  return {};
}

void LogVisit() {
  if (!Visit.begun || Visit.logged) return;
  Visit.logged = true;
  Text255 line("node ");
  if (Visit.node > 0) {
    AppendNumber(line, Visit.node);
  } else {
    line.Append('-');
  }
  line.Append(", caller \"");
  line.Append(DoorSession.CallerName.View());
  line.Append("\", line ");
  std::string_view device = PortLineName(DoorSession.PortBase);
  line.Append(DoorSession.LocalOnly || device.empty() ? std::string_view("local") : device);
  line.Append(": ");
  if (Visit.thoughtShown) line.Append("saw the thought, ");
  if (Visit.noThought) line.Append("saw no thought, ");
  int code = PcExitCode();
  std::string_view ending = LibraryEnding(code);
  if (code >= 128) {
    line.Append("ended by signal ");
    AppendNumber(line, code - 128);
  } else if (!ending.empty()) {
    line.Append(ending);
  } else if (Visit.step == VisitSaved) {
    line.Append("left a thought of ");
    AppendNumber(line, Visit.linesLeft);
    line.Append(Visit.linesLeft == 1 ? " line" : " lines");
  } else {
    line.Append(BoardEnding());
  }
  PcSystemLog(line.View());
}

}  // namespace

void VisitLogReset() { Visit = VisitRecord{}; }

void BeginVisitLog() {
  DropCallerFields fields;
  ReadDropCallerFields(fields);
  Visit.node = fields.Node;
  Visit.begun = true;
  PcAtExit(LogVisit);
}

void NoteStoredThought(bool shown) {
  Visit.thoughtShown = shown;
  Visit.noThought = !shown;
}

void NoteVisitStep(VisitStep step, int linesLeft) {
  Visit.step = step;
  Visit.linesLeft = linesLeft;
}
