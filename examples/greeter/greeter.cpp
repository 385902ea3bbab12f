// The greeter: a small door on the QUILLBOX door kit. It greets the caller
// by name, says how many minutes the caller has left, waits for a key and
// hands the caller back to the BBS.
//
//   greeter /N:Jane_Doe       a local test run
//   greeter /S:/srv/bbs/node1 a call, with the DOOR.SYS the BBS wrote
#include <quillbox/door.h>

#include <string>

int main(int argc, char** argv) {
  // Reads the command line and the drop file and opens the caller's line; a
  // fault is reported on the local screen and in GREETER.ERR, and Start
  // does not return.
  quillbox::Start(argc, argv, {"GREETER", "1.0", "GREETER.DOC", "GREETER.ERR"});

  quillbox::WriteLine();
  quillbox::WriteLine("Hello, " + quillbox::TheCaller().name + "! Welcome to the Greeter.");
  int minutes = quillbox::MinutesLeft();
  if (minutes >= 0) {
    quillbox::WriteLine("You have " + std::to_string(minutes) + (minutes == 1 ? " minute left." : " minutes left."));
  } else {
    quillbox::WriteLine("No time limit applies to this visit.");
  }

  // The key wait also ends the door on inactivity, carrier loss and the
  // sysop's F9 and F10.
  quillbox::Write("Press any key to return to the BBS. ");
  quillbox::ReadByte();
  quillbox::WriteLine();
  quillbox::End();
}
