// The visit: title and stored thought, the question, then the editor and
// the review on yes.
#include "board/thought_board.h"
#include "door/common/file_probes.h"
#include "door/link/caller_input.h"
#include "door/link/caller_output.h"
#include "door/link/carrier.h"
#include "door/link/link_port.h"
#include "door/link/screen.h"
#include "door/startup/door_init.h"
#include "door/startup/session.h"
#include "platform/dos.h"
#include "platform/pc.h"

namespace {

constexpr const char* kTitle =
    "QUILLBOX v1.5 - A thought for the next caller. Free software, share it freely.";

// The port is closed before PcFileFatal, because nothing after that call runs.
[[noreturn]] void FailThoughtFile(const char* what) {
  DoorClosePort();
  PcFileFatal(what, "the thought file QUILLBOX.THT");
}

}  // namespace

// The whole conversation happens inside ShowStoredThought, which goes on to the question, the
// editor and the review. When it returns the visit is over, and only closing the port and ending
// with code 0 remain.
void RunThoughtBoard() {
  // Set before DoorInit, so this name stands unless start-up puts another in its place.
  DoorSession.CallerName = "Sysop";
  DoorInit("FERNWICK.DOC", "", "QUILLBOX.ERR", "QUILLBOX", "1.2", CharSet{});
  BeginVisitLog();
  DoorOpenPort();
  DoorFlushInput();
  CarrierCheckpoint();
  ClearThoughtLines();
  DoorFlushInput();
  CarrierCheckpoint();
  ShowStoredThought();
  DoorFlushInput();
  CarrierCheckpoint();
  DoorWrite("", true);
  DoorClosePort();
  PcExit(0);
}

void ClearThoughtLines() {
  CarrierCheckpoint();
  // A single space keeps a slot from counting as empty, which is where Save and List stop.
  for (int slot = 1; slot <= 12; ++slot) ThoughtLines[slot] = " ";
}

// Gives its caller no result, so a loop that has to stop on a lost carrier also tests
// DoorCarrierPresent itself.
void CarrierCheckpoint() {
  if (!DoorCarrierPresent()) DoorClosePort();
}

void ReadTextLine(DosTextFile& file, Text255& destination) { DosTextReadLine(file, destination); }

// Each line is shown as it is read and stays in its slot afterwards. A missing file is a normal
// case, while one that exists but cannot be opened ends the program with code 1.
void ShowStoredThought() {
  DoorWrite("", true);
  DoorWrite(kTitle, true);
  DoorWrite(" ", true);
  if (DoorFileExists(ThoughtFileName)) {
    DosTextFile file;
    if (DosTextOpen(file, ThoughtFileName, DosLinesEndAtCr) != DosOk) {
      NoteVisitStep(VisitFileError);
      DoorWrite("Program Error! Please Notify The Sysop!", true);
      DoorClosePort();
      PcExit(1);
    }
    CurrentLine = 1;
    Text255 scratch;
    for (;;) {
      CarrierCheckpoint();
      Text255& line = CurrentLine <= ThoughtSlots ? ThoughtLines[CurrentLine] : scratch;
      ReadTextLine(file, line);
      if (file.error != DosOk) FailThoughtFile("read");
      DoorWrite(line.View(), true);
      // Past slot 13 every line goes to the scratch text; the count stops
      // there, so a file of any length cannot run it round to a negative slot.
      if (CurrentLine <= ThoughtSlots) ++CurrentLine;
      // Tested after the line is shown, so even an empty file goes through the loop once.
      if (DosTextEof(file)) break;
      if (!DoorCarrierPresent()) break;
    }
    // DosTextEof has run since the last check, so its errors are caught here.
    if (file.error != DosOk) FailThoughtFile("read");
    DoorWrite(" ", true);
    if (DosTextClose(file) != DosOk) FailThoughtFile("close");
    NoteStoredThought(true);
  } else {
    DoorWrite("No Thought Found, Why Not Leave One?", true);
    NoteStoredThought(false);
  }
  OfferThought();
}

void OfferThought() {
  // Drops keys typed while the thought was on screen, so that none of them answers the question.
  DoorFlushInput();
  DoorWrite("Leave A Thought Or Comment For The Next Caller? [y/N]: ", false);
  std::uint8_t answer;
  // Waits for Y or N in either case without repeating the prompt; the 0 set for a terminal's key
  // matches neither, so the loop goes on.
  do {
    answer = UpperCase(DoorReadKey());
    // A terminal's key, which a UTF-8 caller's line hands over whole, is no
    // answer (the keypad's 9 sends ESC O y).
    if (DoorTakeKeySequence()) answer = 0;
    CarrierCheckpoint();
  } while (answer != 'Y' && answer != 'N');
  if (answer == 'N') {
    NoteVisitStep(VisitDeclined);
    DoorWrite("No!", true);
    DoorWrite(" ", true);
    return;
  }
  DoorWrite("Yes!", true);
  NoteVisitStep(VisitWriting);
  // The slots may still hold the stored thought that was just shown.
  ClearThoughtLines();
  DoorFlushInput();
  DoorStatusLine();
  DoorWrite("", true);
  DoorWrite(kTitle, true);
  DoorWrite("", true);
  DoorWrite("", true);
  DoorWrite("ENTER Your Message, Comment, Or Thought Now. A Blank Line To End!", true);
  DoorWrite(std::string_view("\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
                             "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
                             "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
                             "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD",
                             70),
            true);
  // The editor works on both variables through pointers, and showing the stored thought may have
  // left CurrentLine as high as 14.
  CurrentLine = 1;
  EntryFinished = false;
  CarrierCheckpoint();
  EditThought();
  // Every command sets ReviewDone itself, so it needs no reset here. List leaves it false, which
  // brings another pass with a fresh bad-word screen.
  do {
    CarrierCheckpoint();
    ReviewThought();
  } while (!ReviewDone);
}
