// The review: the bad-word screen, the command prompt, the listing and the
// thought file.
//
// The thought file QUILLBOX.THT is 3 to 15 lines, each ended by CR LF, no
// Ctrl-Z: "A Word Of Wisdom From " and the caller's name, one space, slot 1
// (even when empty), then slots 2 to 13 up to the first empty one.
//
// Save replaces the contents of QUILLBOX.THT and keeps the file itself.
// The lines go to a new file that no other file has the name of (an
// exclusive create): the name is made from the process's number, which no
// other door running beside it has, so that a thousand nodes saving in one
// folder at once never pick the same name, and a Save reads the folder
// once; where that name is taken, from the host's random source, so that
// no one can work the name out to take it first. It is made beside the
// thought file with its permission bits, its group and, where
// the process may give it, its owner; it is committed to the disk, closed
// and renamed over the thought file in one step. A crash, a kill or a full
// disk during Save leaves the previous thought whole, and a door on another
// node reading at that moment sees the old thought or the new one. The new
// file is erased on every way out the process controls (a fault, a signal,
// a time-out); one that an uncatchable kill left behind is erased by a
// later Save once it has lain unwritten for an hour.
//
// When QUILLBOX.THT is a symbolic link, the new file is made beside the
// file the link leads to and takes that file's place: the link stays. A
// link that is not followed (one neither the door's user nor the folder's
// owner made; platform/dos.h) is no thought file: the new file takes the
// link's own place, and what it points to is never read or touched. When
// no new file can stand in for the old one (the folder is not the node's
// to write, the file's group is not the node's to give, the file has other
// names through hard links), the thought file is rewritten in place: cut,
// written, committed. That is not atomic, but the caller's thought is
// stored wherever the file itself can be written.
//
// The bad-word list BADWORDS.DAT holds one entry per line. Sysops on Linux
// write it with LF line ends, so a lone LF ends an entry there as CR and
// CR LF do; read by the CR rule alone such a list would be one entry that
// matches nothing. Ctrl-Z ends the list.
#include <cstdio>

#include "board/thought_board.h"
#include "core/text.h"
#include "door/common/file_probes.h"
#include "door/link/caller_input.h"
#include "door/link/caller_output.h"
#include "door/link/carrier.h"
#include "door/link/link_port.h"
#include "door/startup/session.h"
#include "platform/dos.h"
#include "platform/pc.h"

namespace {

constexpr const char* kProgramError = "Program Error! Please Notify The Sysop!";
constexpr const char* kHeaderStart = "A Word Of Wisdom From ";

constexpr const char* kNewFilePattern = "QB??????.TMP";
// Names tried before Save gives up on a new file. Each is a fresh draw of
// 24 random bits: with even 100 000 of the 16.7 million names taken (by
// other nodes' Saves, or planted to make Save fail), a try clashes with
// p = 0.006, and all 64 with p below 1e-142.
constexpr int kNewFileTries = 64;
// A Save takes milliseconds; a new file unwritten for this long is dead.
constexpr std::uint32_t kDeadNewFileSeconds = 3600;

// The thought file while Save writes it: a new file that will take the
// place of `target`, or (with no name) the thought file itself, rewritten
// in place. The name is empty when there is nothing to clean up.
struct PendingThoughtRecord {
  Text255 name;
  Text255 target;
  DosHandle handle = -1;
  bool open = false;
};
PendingThoughtRecord PendingThought;

// Closes the thought file being written and erases the new file, if one is
// still there. Runs on the failure paths of Save and as an exit hook; it
// only tidies up, so its own failures are not reported.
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
  NoteVisitStep(VisitFileError);
  DiscardPendingThought();
  DoorWrite(kProgramError, true);
  DoorClosePort();
  PcExit(1);
}

// True for the names Save gives its new files: "QB", six hex digits, ".TMP".
bool IsNewFileName(std::string_view name) {
  if (name.size() != 12 || UpperCase(name[0]) != 'Q' || UpperCase(name[1]) != 'B') return false;
  for (std::size_t i = 2; i < 8; ++i) {
    char c = UpperCase(name[i]);
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return name[8] == '.' && UpperCase(name[9]) == 'T' && UpperCase(name[10]) == 'M' &&
         UpperCase(name[11]) == 'P';
}

// The same name, whatever the case of a to z.
bool SameCaseless(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperCase(a[i]) != UpperCase(b[i])) return false;
  }
  return true;
}

// The new file's name for this process: "QB", its process number in six
// hex digits, ".TMP". No other process running on the host has that number
// (on Linux, within one PID namespace; PIDs stay below 400000h), so no
// other live Save picks the name. False when the number does not fit.
bool OwnNewFileName(char (&base)[16]) {
  std::uint32_t number = PcProcessNumber();
  if (number > 0xFFFFFFu) return false;
  std::snprintf(base, sizeof base, "QB%06X.TMP", static_cast<unsigned>(number));
  return true;
}

// The one read of the folder a Save makes (a folder name ending in its
// separator, or empty for the current one; with room for a file name
// after it). It erases the new files that doors killed during a Save left
// there: only files of Save's names that have not been written for an
// hour, as a live Save's file is milliseconds old; one that cannot be
// erased, or a search that fails, leaves the files for a later Save. True
// when a file of the name `own` (in any case) is there after it.
bool SweepNewFiles(std::string_view folder, std::string_view own) {
  Text255 pattern(folder);
  pattern.Append(kNewFilePattern);
  bool ownThere = false;
  DosFindRecord found;
  for (DosError result = DosFindFirst(pattern.View(), found); result == DosOk; result = DosFindNext(found)) {
    bool mine = SameCaseless(found.name.View(), own);
    if (found.secondsSinceWrite > kDeadNewFileSeconds && IsNewFileName(found.name.View())) {
      Text255 dead(folder);
      dead.Append(found.name.View());
      if (DosErase(dead.View()) == DosOk) mine = false;
    }
    if (mine) ownThere = true;
  }
  return ownThere;
}

// Makes the new thought file in the folder under a name that no file there
// has: this process's own (OwnNewFileName), which the folder's one read has
// just looked for, so that it is made as written. When a file has that
// name already (one left by a door killed during a Save, whose number
// this process now has; a door in another PID namespace sharing the folder;
// one planted), or it does not fit, the name is "QB", six hex digits from
// the host's random source, ".TMP": a name that is taken is passed over for
// a new draw. Any other failure ends the tries. With `like`, the new file
// is made to stand in for that file.
bool CreatePendingThought(std::string_view folder, std::string_view like, std::string_view target) {
  if (folder.size() + 12 > Text255::kCapacity) return false;
  char own[16];
  bool ownFits = OwnNewFileName(own);
  bool ownTaken = SweepNewFiles(folder, ownFits ? std::string_view(own) : std::string_view());
  auto pending = [&](const Text255& name, DosHandle handle) {
    PendingThought.name = name;
    PendingThought.target = target;
    PendingThought.handle = handle;
    PendingThought.open = true;
    return true;
  };
  if (ownFits && !ownTaken) {
    Text255 name(folder);
    name.Append(own);
    DosHandle handle;
    DosError result = DosCreateNewAsWritten(name.View(), like, handle);
    if (result == DosOk) return pending(name, handle);
    if (result != DosFileExistsError) return false;
  }
  for (int attempt = 0; attempt < kNewFileTries; ++attempt) {
    std::uint32_t draw;
    if (!PcUnpredictable(draw)) return false;
    char base[16];
    std::snprintf(base, sizeof base, "QB%06X.TMP", static_cast<unsigned>(draw & 0xFFFFFFu));
    Text255 name(folder);
    name.Append(base);
    DosHandle handle;
    DosError result = like.empty() ? DosCreateNew(name.View(), handle)
                                   : DosCreateNewLike(name.View(), like, handle);
    if (result == DosFileExistsError) continue;
    if (result != DosOk) return false;
    return pending(name, handle);
  }
  return false;
}

// The folder part of a name, its last separator included; empty for a
// bare name.
std::string_view FolderOf(std::string_view name) {
  std::size_t cut = name.find_last_of("\\/");
  return cut == std::string_view::npos ? std::string_view() : TextFirst(name, cut + 1);
}

// Opens what the new thought is written to. False where DOS could not
// replace QUILLBOX.THT: a read-only file, anything else of that name, a
// folder where no file can be made.
bool OpenForTheNewThought() {
  DosHandle old;
  DosError result = DosOpen(ThoughtFileName, DosReadWrite, old);
  // No thought file yet: a new file takes the name.
  if (result == DosFileNotFound) return CreatePendingThought("", "", ThoughtFileName);
  if (result != DosOk) return false;
  Text255 target;
  if (DosFollowLinks(ThoughtFileName, target) == DosOk &&
      CreatePendingThought(FolderOf(target.View()), target.View(), target.View())) {
    if (DosClose(old) != DosOk) FailThoughtFile("close");
    return true;
  }
  // No file can stand in for the old one: it is written in place.
  PendingThought.handle = old;
  PendingThought.open = true;
  if (DosTruncateHere(old) != DosOk) FailThoughtFile("cut");
  return true;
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

// Commits and closes the thought file; a new one then takes the place of
// the old.
void FinishThoughtFile() {
  if (DosCommit(PendingThought.handle) != DosOk) FailThoughtFile("commit");
  PendingThought.open = false;
  if (DosClose(PendingThought.handle) != DosOk) FailThoughtFile("close");
  if (PendingThought.name.Empty()) return;
  if (DosRename(PendingThought.name.View(), PendingThought.target.View()) != DosOk) FailThoughtFile("replace");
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
    NoteVisitStep(VisitFileError);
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
      NoteVisitStep(VisitScreenedOut);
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
    // A terminal's key, which a UTF-8 caller's line hands over whole, is no
    // command: the A of Up (ESC [ A) would abort the thought.
    if (DoorTakeKeySequence()) command = 0;
  } while (command != 'Q' && command != 'A' && command != 'S' && command != 'L');
  switch (command) {
    case 'A':
      NoteVisitStep(VisitAborted);
      DoorWrite("Abort!", true);
      DoorWrite("Aborted!!!", true);
      DoorWrite(" ", true);
      ReviewDone = true;
      break;
    case 'Q':
      NoteVisitStep(VisitQuit);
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
  if (!OpenForTheNewThought()) FailThoughtCreate();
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
  FinishThoughtFile();
  NoteVisitStep(VisitSaved, slot - 1);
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
