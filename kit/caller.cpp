// The caller as the drop file describes it: start-up's fields from the
// session, the others read again from the drop file once start-up is over;
// the caller's terminal as the line serves it.
#include "core/drop_parse.h"
#include "door/link/sysop_keys.h"
#include "door/startup/drop_files.h"
#include "door/startup/session.h"
#include "kit/kit_internal.h"
#include "platform/ports.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

Caller caller;

}  // namespace

// The line keeps the setting (its charset stage): what DOOR_TERMINAL said,
// what its probe found, or what the door set. A local door has no line, and
// its caller is the sysop's screen: code page 437.
Terminal KitLineTerminal() {
  if (DoorSession.LocalOnly) return Terminal::Pc;
  return PortLineTerminal(DoorSession.PortBase).Kind == TerminalUtf8 ? Terminal::Utf8 : Terminal::Pc;
}

void KitSetLineTerminal(Terminal terminal) {
  if (DoorSession.LocalOnly) return;
  PortSetLineTerminal(DoorSession.PortBase, terminal == Terminal::Utf8 ? TerminalUtf8 : TerminalPc);
}

void KitStarted() {
  caller.name = std::string(DoorSession.CallerName.View());
  caller.nameKnown = DoorSession.CallerNameKnown;
  caller.local = DoorSession.LocalOnly;
  caller.pageLength = DoorSession.PageLength;

  DropCallerFields fields;
  ReadDropCallerFields(fields);
  caller.realName = std::string(fields.RealName.View());
  caller.alias = std::string(fields.Alias.View());
  caller.location = std::string(fields.Location.View());
  caller.node = fields.Node;
  caller.securityLevel = fields.Security;
  caller.baud = fields.Baud;
  caller.bbsName = std::string(fields.BbsName.View());
  caller.userNumber = fields.UserNumber;
  if (fields.AnsiKnown) caller.ansi = fields.Ansi;
  // The library's own F10 notice clears and moves the cursor: not on a
  // caller's terminal that takes no ANSI.
  DoorCallerPlain = !caller.ansi;
}

const Caller& TheCaller() {
  KitNeedStart("TheCaller");
  caller.terminal = KitLineTerminal();
  return caller;
}

void SetCallerTerminal(Terminal terminal) {
  KitNeedStart("SetCallerTerminal");
  KitSetLineTerminal(terminal);
}

}  // namespace quillbox
