// The review: the bad-word screen, the command prompt, the listing and the
// thought file.
//
// The thought file QUILLBOX.THT is 3 to 15 lines, each ended by CR LF, no
// Ctrl-Z: "A Word Of Wisdom From " and the caller's name, one space, slot 1
// (even when empty), then slots 2 to 13 up to the first empty one.
//
// Save never writes QUILLBOX.THT in place. The lines go to a new file of a
// name no other file has (an exclusive create, so two nodes saving in the
// same folder never share one), which is committed to the disk, closed and
// renamed over QUILLBOX.THT in one step. A crash, a kill or a full disk
// during Save leaves the previous thought whole, and a door on another node
// reading at that moment sees the old thought or the new one. The new file
// is erased on every way out the process controls (a fault, a signal, a
// time-out); only an uncatchable kill can leave it behind.
//
// The bad-word list BADWORDS.DAT holds one entry per line. Sysops on Linux
// write it with LF line ends, so a lone LF ends an entry there as CR and
// CR LF do; read by the CR rule alone such a list would be one entry that
// matches nothing. Ctrl-Z ends the list.
#include <cstdio>

#include "board/thought_board.h"
#include "door/common/file_probes.h"
#include "door/link/caller_input.h"
#include "door/link/caller_output.h"
#include "door/link/carrier.h"
#include "door/link/link_port.h"
#include "door/startup/session.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/pc.h"

namespace {

constexpr const char* kProgramError = "Program Error! Please Notify The Sysop!";
constexpr const char* kHeaderStart = "A Word Of Wisdom From ";

// The new thought file while Save writes it. The name is empty when there
// is none to clean up.
struct PendingThoughtRecord {
  Text79 name;
  DosHandle handle = -1;
  bool open = false;
};
PendingThoughtRecord PendingThought;

// Closes and erases the new thought file, if one is still there. Runs on
// the failure paths of Save and as an exit hook; it only tidies up, so its
// own failures are not reported.
void DiscardPendingThought() {
  if (PendingThought.open) {
    PendingThought.open = false;
    (void)DosClose(PendingThought.handle);
  }
  if (!PendingThought.name.Empty()) {
    (void)DosErase(PendingThought.name.View());
    PendingThought.name.Clear();
  }
}

}  // namespace

void ReviewReset() { PendingThought = PendingThoughtRecord{}; }

namespace {

[[noreturn]] void FailFile(const char* what, const char* fileName) {
  DiscardPendingThought();
  DoorClosePort();
  PcFileFatal(what, fileName);
}

[[noreturn]] void FailThoughtFile(const char* what) { FailFile(what, "the thought file QUILLBOX.THT"); }

[[noreturn]] void FailBadWordList(const char* what) { FailFile(what, "the bad-word list BADWORDS.DAT"); }

[[noreturn]] void FailThoughtCreate() {
  DiscardPendingThought();
  DoorWrite(kProgramError, true);
  DoorClosePort();
  PcExit(1);
}

// True when QUILLBOX.THT could be replaced on DOS: absent, or a file that
// opens for reading and writing. A read-only file, or anything else of that
// name, could not be.
bool ThoughtFileReplaceable() {
  DosHandle handle;
  DosError result = DosOpen(ThoughtFileName, DosReadWrite, handle);
  if (result == DosFileNotFound) return true;
  if (result != DosOk) return false;
  if (DosClose(handle) != DosOk) FailThoughtFile("close");
  return true;
}

// Makes the new thought file under a name that no file in the current
// folder has: "QB" and six hex digits, ".TMP". The first name tried comes
// from the clock; on a clash the next one is tried.
bool CreatePendingThought() {
  DosTime now = DosGetTime();
  std::uint32_t seed = BiosTickCount() * 100u + now.hundredths;
  for (std::uint32_t attempt = 0; attempt < 256; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, "QB%06X.TMP", static_cast<unsigned>((seed + attempt) & 0xFFFFFFu));
    DosHandle handle;
    DosError result = DosCreateNew(name, handle);
    if (result == DosFileExistsError) continue;
    if (result != DosOk) return false;
    PendingThought.name = name;
    PendingThought.handle = handle;
    PendingThought.open = true;
    return true;
  }
  return false;
}

// Writes one line of the thought file: its characters, CR, LF.
void WriteThoughtLine(std::string_view text) {
  char line[Text255::kCapacity + 2];
  std::size_t length = text.size();
  for (std::size_t i = 0; i < length; ++i) line[i] = text[i];
  line[length] = 13;
  line[length + 1] = 10;
  if (DosWrite(PendingThought.handle, line, static_cast<std::uint32_t>(length + 2)) != DosOk) {
    FailThoughtFile("write");
  }
}

// Commits and closes the new thought file and puts it in the place of
// QUILLBOX.THT.
void ReplaceThoughtFile() {
  if (DosCommit(PendingThought.handle) != DosOk) FailThoughtFile("commit");
  PendingThought.open = false;
  if (DosClose(PendingThought.handle) != DosOk) FailThoughtFile("close");
  if (DosRename(PendingThought.name.View(), ThoughtFileName) != DosOk) FailThoughtFile("replace");
  PendingThought.name.Clear();
}

}  // namespace

Text255 LowerCaseText(const Text255& text) {
  Text255 result(text);
  for (std::size_t i = 0; i < result.Length(); ++i) {
    char c = result[i];
    if (c >= 'A' && c <= 'Z') result.SetAt(i, static_cast<char>(c + 32));
  }
  return result;
}

Text255 NormaliseText(const Text255& text) {
  Text255 result = LowerCaseText(text);
  bool wordStart = true;
  for (std::size_t i = 0; i < result.Length(); ++i) {
    char c = result[i];
    if (wordStart && c >= 'a' && c <= 'z') {
      result.SetAt(i, static_cast<char>(c - 32));
      wordStart = false;
    } else if (!wordStart && c == ' ') {
      wordStart = true;
    }
  }
  return result;
}

void ScreenBadWords() {
  if (!DoorFileExists(BadWordFileName)) return;
  DosTextFile list;
  if (DosTextOpen(list, BadWordFileName, DosLinesEndAtLf) != DosOk) {
    DoorWrite("Program Error In BADWORDS.DAT! Please Notify The Sysop!", true);
    DoorClosePort();
    PcExit(1);
  }
  for (;;) {
    CarrierCheckpoint();
    Text255 entry;
    ReadTextLine(list, entry);
    if (list.error != DosOk) FailBadWordList("read");
    entry = NormaliseText(entry);
    for (int slot = 1; slot <= 12; ++slot) {
      ThoughtLines[slot] = NormaliseText(ThoughtLines[slot]);
      if (entry.Empty() || ThoughtLines[slot].View().find(entry.View()) == std::string_view::npos) {
        continue;
      }
      DoorWrite(entry.View(), false);
      DoorWrite(" is a word in your text that is not wanted on this system! Aborting!", true);
      if (DosTextClose(list) != DosOk) FailBadWordList("close");
      DoorClosePort();
      PcExit(2);
    }
    if (DosTextEof(list)) break;
    if (!DoorCarrierPresent()) break;
  }
  if (list.error != DosOk) FailBadWordList("read");
  if (DosTextClose(list) != DosOk) FailBadWordList("close");
}

void ReviewThought() {
  ScreenBadWords();
  DoorWrite(" ", true);
  DoorWrite("ENTER COMMAND: <Q>uit, <A>bort, <S>ave, <L>ist: ", false);
  DoorFlushInput();
  std::uint8_t command;
  do {
    CarrierCheckpoint();
    command = UpperCase(DoorReadKey());
  } while (command != 'Q' && command != 'A' && command != 'S' && command != 'L');
  switch (command) {
    case 'A':
      DoorWrite("Abort!", true);
      DoorWrite("Aborted!!!", true);
      DoorWrite(" ", true);
      ReviewDone = true;
      break;
    case 'Q':
      DoorWrite("Quit!", true);
      DoorWrite(" ", true);
      ReviewDone = true;
      break;
    case 'S':
      SaveThought();
      break;
    default:
      ListThought();
      break;
  }
}

void SaveThought() {
  ReviewDone = false;
  DoorWrite("Save!", true);
  PcAtExit(DiscardPendingThought);
  if (!ThoughtFileReplaceable() || !CreatePendingThought()) FailThoughtCreate();
  DoorWrite("Saving...", false);
  Text255 header(kHeaderStart);
  header.Append(DoorSession.CallerName.View());
  WriteThoughtLine(header.View());
  WriteThoughtLine(" ");
  int slot = 1;
  for (;;) {
    CarrierCheckpoint();
    WriteThoughtLine(ThoughtLines[slot].View());
    DoorWrite(".", false);
    ++slot;
    if (!DoorCarrierPresent()) break;
    if (slot > ThoughtSlots || ThoughtLines[slot].Empty()) break;
  }
  ReviewDone = true;
  ReplaceThoughtFile();
}

void ListThought() {
  ReviewDone = false;
  DoorWrite("List!", true);
  DoorWrite("", true);
  DoorWrite(kHeaderStart, false);
  DoorWrite(DoorSession.CallerName.View(), true);
  DoorWrite(" ", true);
  int slot = 1;
  for (;;) {
    CarrierCheckpoint();
    if (ThoughtLines[slot].Empty()) break;
    DoorWrite(ThoughtLines[slot].View(), true);
    ++slot;
    if (!DoorCarrierPresent()) break;
    if (slot > ThoughtSlots || ThoughtLines[slot].Empty()) break;
  }
}
