// DOS services of the virtual PC: files and text files, time of day and
// date. DOS names ("C:\BBS\Door.Sys") are mapped to host paths here and only
// here: "\" and "/" both separate, a drive prefix X: maps to $DOOR_DRIVE_X
// when set and is dropped otherwise, and a path component that does not exist
// as written is matched without regard to case. Each service returns a DOS
// result code; DosOk is 0. Every service is a service boundary (idle.h),
// which also takes the PC's whole step at least once a timer tick and lets
// the program's work hook look every few ticks, however long file work
// goes on; an open or a search first sends what the caller's line and the
// local screen have queued.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/text.h"
#include "core/text_lines.h"

enum DosError : std::uint16_t {
  DosOk = 0,
  DosInvalidFunction = 1,  // the service is not there (DOS: a lock without SHARE)
  DosFileNotFound = 2,
  DosPathNotFound = 3,
  DosTooManyFiles = 4,
  DosAccessDenied = 5,
  DosInvalidHandle = 6,
  DosNoMoreFiles = 18,
  DosWriteFault = 29,
  DosReadFault = 30,
  DosGeneralFailure = 31,
  DosLockViolation = 33,
  DosDiskFull = 39,
  DosFileExistsError = 80,
};

using DosHandle = int;

enum DosOpenMode : std::uint8_t { DosReadOnly, DosReadWrite };

// Symbolic links. A folder that several users may write (a door folder
// that nodes share through a group) can hold a link that one of them
// planted to lead another's door to that user's own files. So a link is
// followed only when it is owned by the process's effective user or by the
// owner of the folder the link sits in (the sysop's links in the sysop's
// folder), as the kernel's fs.protected_symlinks judges links in sticky
// world-writable folders; here for every folder, and for each link of a
// chain where it sits. Any other link is a file that is not there: an open
// is DosFileNotFound, a create (DosCreate, DosOpenAppend) puts its new file
// in the link's own place, and the link's target is never read, written or
// cut. A file opened through links that are followed is the file itself,
// even if a link of the chain changes after the open.
//
// Only regular files open: a folder, a FIFO, a device or a socket (or a
// link to one) is DosAccessDenied, at once; no open ever waits.
//
// A folder that is setgid and group-writable is shared by its group: every
// file made in it (by any of the creates below) is readable and writable
// by that group whatever the process's umask, so that the next node, run
// as another user of the group, can open and replace it.
DosError DosOpen(std::string_view name, DosOpenMode mode, DosHandle& handle);
// Creates the file empty, replacing one of that name; opened read-write. A
// symbolic link is followed only to a file that is there: a link that leads
// nowhere is DosAccessDenied, and its target is not made.
DosError DosCreate(std::string_view name, DosHandle& handle);
// Creates the file only if nothing of that name exists (DOS function 5Bh),
// a link included: the new file is always one of the caller's own.
DosError DosCreateNew(std::string_view name, DosHandle& handle);
// Opens the file for appending, or creates it when there is none (as a
// link that leads nowhere, DosAccessDenied, is not). Read-write, and every
// write goes to the file's end in one step with finding it (O_APPEND),
// wherever the position stands: a write of another process that appends
// too never lands inside it, nor it inside that one.
DosError DosOpenAppend(std::string_view name, DosHandle& handle);
// As DosCreateNew, for a file that is to take the place of the existing
// file `like` (by DosRename) with nothing about it changed but its
// contents: the new file gets like's permission bits and group, and its
// owner where the process may set it. DosAccessDenied, and no file left,
// when it cannot be made so (the group is not the process's to give), or
// when like has other names (hard links) that a rename would leave on the
// old contents.
DosError DosCreateNewLike(std::string_view name, std::string_view like, DosHandle& handle);
// As DosCreateNew, or DosCreateNewLike when `like` is not empty, with the
// name's last part taken exactly as written: its folder is not searched
// for that name in another case. For a name of the program's own making
// that it has just looked for in that folder itself (DosFindFirst), so
// that one read of the folder does for both.
DosError DosCreateNewAsWritten(std::string_view name, std::string_view like, DosHandle& handle);
// The name of the file itself that `name` stands for: a symbolic link is
// followed, link by link (a relative one from its own folder), to what it
// finally leads to; a name that is no link, or a link that is not followed,
// stands for itself. The result is a name these services take (a host
// path). DosFileNotFound when the last link leads nowhere.
DosError DosFollowLinks(std::string_view name, Text255& target);
DosError DosRead(DosHandle handle, void* buffer, std::uint32_t count, std::uint32_t& got);
// A write that cannot place every byte (a full disk) is DosDiskFull.
DosError DosWrite(DosHandle handle, const void* buffer, std::uint32_t count);
// File positions and sizes are 64-bit: DOS's own stop at 4 GiB, a host's
// files do not.
DosError DosSeek(DosHandle handle, std::uint64_t position);
DosError DosSeekEnd(DosHandle handle, std::uint64_t& position);
DosError DosFileSize(DosHandle handle, std::uint64_t& size);
// Cuts the file at the current position (DOS: a write of zero bytes).
DosError DosTruncateHere(DosHandle handle);
// Forces the file's data to the disk (DOS function 68h, commit file).
DosError DosCommit(DosHandle handle);
// Forces the folder holding the named file to the disk, so that the names
// it holds now (a file just made, a rename just done) outlive a crash.
DosError DosCommitFolder(std::string_view name);
// Locks a region of an open file against other processes (DOS function
// 5Ch), waiting while any of it is locked by another, but for about three
// seconds at most: DosLockViolation when it is still locked then. A signal
// that comes during the wait is acted on at once (a termination ends the
// process). A length of 0 reaches past any end the file will ever have. On
// the host this is a POSIX record lock, which holds over NFS too; it ends
// with DosUnlock or the close. DosInvalidFunction where the file system
// keeps no locks.
DosError DosLock(DosHandle handle, std::uint64_t start, std::uint64_t length);
DosError DosUnlock(DosHandle handle, std::uint64_t start, std::uint64_t length);
DosError DosClose(DosHandle handle);
DosError DosErase(std::string_view name);
// Renames, replacing a file of the new name in one step.
DosError DosRename(std::string_view from, std::string_view to);
// Files of one folder whose names match a DOS wildcard name ("QB*.TMP",
// "C:\DOORS\??.DAT": "?" stands for one character, "*" for any run, case
// does not count), as DOS functions 4Eh and 4Fh find them. Regular files
// only (a link is not followed). DosFindFirst and DosFindNext give the next
// file, or DosNoMoreFiles; a search that has ended lets go of the folder by
// itself, DosFindClose ends one early.
struct DosFindRecord {
  Text255 name;                        // the file's name in its folder
  std::uint64_t size = 0;
  std::uint32_t secondsSinceWrite = 0;  // by the host's clock; 0 for a time ahead of it
  // The search under way (DOS keeps it in the disk transfer area).
  void* search = nullptr;
  Text79 pattern;
};
DosError DosFindFirst(std::string_view pattern, DosFindRecord& found);
DosError DosFindNext(DosFindRecord& found);
void DosFindClose(DosFindRecord& found);
// The host's own words for the last failed file service, for fatal reports.
const char* DosLastErrorText();

// The host path a DOS name maps to (exposed for tests and reports).
bool DosHostPath(std::string_view name, char* out, std::size_t cap);

// Text files read line by line, through a 4096-byte buffer, by the rules
// of core/text_lines.h: a line of more than 64 KiB ends the file, so no
// read of a line goes further into the file than that. A failed read is
// remembered in `error` (the first one sticks) and ends the data.
enum DosLineEnds : std::uint8_t { DosLinesEndAtCr = TextLinesEndAtCr, DosLinesEndAtLf = TextLinesEndAtLf };

struct DosTextFile {
  DosHandle handle = -1;
  bool open = false;
  DosLineEnds lineEnds = DosLinesEndAtCr;
  std::uint8_t buffer[4096] = {};
  std::uint32_t position = 0;  // next unread byte in buffer
  std::uint32_t filled = 0;    // bytes held in buffer
  bool physicalEnd = false;    // no more bytes come from the host file: its
                               // end, or a line too long to look at further
  DosError error = DosOk;      // first read failure
};

DosError DosTextOpen(DosTextFile& file, std::string_view name, DosLineEnds lineEnds);
DosError DosTextRewind(DosTextFile& file);
bool DosTextEof(DosTextFile& file);
void DosTextReadLine(DosTextFile& file, Text255& line);
DosError DosTextClose(DosTextFile& file);

// ------------------------------------------------------------ time and date

struct DosTime {
  std::uint16_t hour, minute, second, hundredths;
};
struct DosDate {
  std::uint16_t year, month, day;
};
DosTime DosGetTime();
DosDate DosGetDate();
