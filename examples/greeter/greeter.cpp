// The greeter: a small door on the QUILLBOX door library. It greets the
// caller by name, says how many minutes the caller has left, waits for a key
// and hands the caller back to the BBS.
//
//   greeter /N:Jane_Doe       a local test run
//   greeter /S:/srv/bbs/node1 a call, with the DOOR.SYS the BBS wrote
#include "core/numbers.h"
#include "door/link/caller_input.h"
#include "door/link/caller_output.h"
#include "door/link/link_port.h"
#include "door/startup/door_init.h"
#include "door/startup/session.h"
#include "platform/pc.h"

int main(int argc, char** argv) {
  // The virtual PC first, wired to Linux: console, clock, signals.
  PcStart(argc, argv);

  // The name to use when neither the drop file nor /N names the caller.
  DoorSession.CallerName = "Sysop";
  // Reads the command line and the drop file; a fault is reported on the
  // local screen and in GREETER.ERR, and DoorInit does not return.
  DoorInit("GREETER.DOC", "", "GREETER.ERR", "GREETER", "1.0", CharSet{});
  DoorOpenPort();

  Text255 line("Hello, ");
  line.Append(DoorSession.CallerName.View());
  line.Append("! Welcome to the Greeter.");
  DoorWrite("", true);
  DoorWrite(line.View(), true);

  if (DoorSession.TimeLimitActive) {
    line = "You have ";
    line.Append(NumberToText(DoorSession.MinutesLeft, 0).View());
    line.Append(DoorSession.MinutesLeft == 1 ? " minute left." : " minutes left.");
  } else {
    line = "No time limit applies to this visit.";
  }
  DoorWrite(line.View(), true);

  // DoorReadKey also ends the door on inactivity, carrier loss and the
  // sysop's F9 and F10.
  DoorWrite("Press any key to return to the BBS. ", false);
  DoorReadKey();
  DoorWrite("", true);

  DoorClosePort();
  PcExit(0);
}
