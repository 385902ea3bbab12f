// DOOR32.SYS: the drop file of BBS software that hands the door its
// caller's line as an open handle. The fields come from the parser
// (core/drop_parse.h); here the file is read and they go into the session
// record, and the line behind COM1 becomes the descriptor the BBS passed.
//
// Comm type 1 (serial) is a tty the BBS opened, 2 (telnet) a socket that
// still speaks telnet: COM1's line is fd:N or telnet:fd:N, unless
// DOOR_COM1 names it (the sysop's word wins: a BBS that hands its caller
// over on standard input and output, with a handle that means nothing
// here). A handle of 0 to 2 is the door's own standard descriptors, which
// only DOOR_COM1=stdio can give the caller. Lines end at CR, CR LF or LF.
#include <cstdio>

#include "core/drop_parse.h"
#include "door/common/file_probes.h"
#include "door/startup/drop_files.h"
#include "door/startup/fatal_error.h"
#include "door/startup/session.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "platform/ports.h"

namespace {

DosTextFile Door32File;
Text79 Door32Path;

// Line n, read afresh from the start of the file.
Text255 Door32Line(void*, std::uint8_t n) {
  if (DosTextRewind(Door32File) != DosOk) DropFileFault("read", Door32Path.View());
  Text255 line;
  for (std::uint8_t i = 0; i < n; ++i) DosTextReadLine(Door32File, line);
  if (Door32File.error != DosOk) DoorFatalError(5, Door32Path.View());
  return line;
}

}  // namespace

void ReadDoor32File(std::string_view path) {
  if (DoorSession.DropFileSeen) DoorFatalError(7, "");
  DoorSession.DropFileSeen = true;
  Door32Path = path;
  if (!DoorFileExists(Door32Path.View())) DoorFatalError(4, Door32Path.View());
  DropFileRead.Path = Door32Path;
  Door32File = DosTextFile{};
  OpenTextDropFile(Door32File, Door32Path.View());

  Door32Fields fields;
  std::uint8_t error = ParseDoor32Drop(Door32Line, nullptr, fields);
  if (error != 0) DoorFatalError(error, Door32Path.View());
  if (DosTextClose(Door32File) != DosOk) DropFileFault("close", Door32Path.View());

  DoorSession.CallerNameKnown = !fields.Name.Empty();
  if (DoorSession.CallerNameKnown) DoorSession.CallerName = fields.Name;
  ApplyTimeAllowance(fields.Minutes);
  if (fields.Comm == Door32Local) {
    DoorSession.DropFileLocal = true;
    return;
  }
  // The command line's port (/C, /I) or /L comes first, as with any drop file.
  if (DoorSession.SwitchCSeen || DoorSession.SwitchISeen || DoorSession.LocalForced) return;
  DoorSession.LocalOnly = false;
  DoorSession.ComIndex = 0;
  if (fields.Handle < 3) return;
  char device[32];
  std::snprintf(device, sizeof device, "%sfd:%d", fields.Comm == Door32Telnet ? "telnet:" : "",
                static_cast<int>(fields.Handle));
  PortSetLineDefault(0, device);
}
