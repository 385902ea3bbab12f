// The caller as the drop file describes it: start-up's fields from the
// session, the others read again from the drop file once start-up is over;
// the caller's terminal as the line serves it.
#include "core/drop_parse.h"
#include "door/startup/drop_files.h"
#include "door/startup/session.h"
#include "kit/kit_internal.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

Caller caller;

// The line's terminal setting, until the line keeps it itself.
Terminal lineTerminal = Terminal::Pc;

}  // namespace

Terminal KitLineTerminal() { return lineTerminal; }

void KitSetLineTerminal(Terminal terminal) { lineTerminal = terminal; }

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
  if (fields.AnsiKnown) caller.ansi = fields.Ansi;
}

const Caller& TheCaller() {
  caller.terminal = KitLineTerminal();
  return caller;
}

void SetCallerTerminal(Terminal terminal) { KitSetLineTerminal(terminal); }

}  // namespace quillbox
