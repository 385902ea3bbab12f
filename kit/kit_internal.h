// The kit's own wiring between its files. Not installed.
#pragma once

#include <string>
#include <string_view>

#include "quillbox/door.h"

namespace quillbox {

// Every call of the kit's header but Cp437FromUtf8 begins here: before
// Start nothing it needs is set up, so a call then is the door's
// programming error, said in one line on standard error (naming the call)
// and the end of the process with exit code 3.
void KitNeedStart(const char* call);
// Unit tests set the PC and the session up themselves, without Start.
void KitAssumeStarted();

// Start has read the command line and the drop file and opened the line:
// the kit's pieces take what they need from the session (caller.cpp).
void KitStarted();

// The caller's terminal as the caller's line serves it: what it sends is
// turned into UTF-8 for a Utf8 terminal, and what comes back into code page
// 437. The line may learn it late (its detection answers after Start), so
// TheCaller asks on each call; setting it goes through the line's one
// service for it, which sends what is queued in the old form first.
Terminal KitLineTerminal();
void KitSetLineTerminal(Terminal terminal);

// Every key the kit hands to the door passes here first (ReadByte, ReadKey,
// ReadLine): the paging count starts again, output the caller stopped at
// the "more" prompt flows again, and the status line is brought up to date.
void KitKeyTaken();
// The kit's key waits call this about once a second while no key comes:
// the status line's time left stays current.
void KitWaiting();

// Output to both ends, of any length (DoorWrite takes 255 characters a
// call), outside the paging count: the kit's own prompts and echoes.
void KitSend(std::string_view text);
// The text with a CR put before each LF that has none: a line feed alone
// would leave the caller's cursor in its column (the screen staircases).
// afterCr: the byte just before the text was a CR, so a LF that starts the
// text needs none.
std::string KitWithCrLf(std::string_view text, bool afterCr);
// The sysop's status line, drawn again when what it shows has changed, or
// always (the screen was cleared under it).
void KitStatusLineRefresh(bool always);
// No message under way (tests).
void KitMessageReset();
// Opens a file that the nodes share for appending (O_APPEND), making it when
// there is none: group-writable in a setgid, group-writable folder, so that
// every node's user can lock it and write it (the door log, UpdateFile's
// lock file). False on any failure.
bool KitOpenShared(std::string_view name, int& handle);

// While the status line stands (and the sysop's screen shows the door's
// output), every text goes out here: the caller's copy as it is, the
// sysop's kept off the status line (status_line.cpp).
bool KitStatusLineGuards();
void KitSendAroundStatusLine(std::string_view text);
// The sysop's copy alone, kept off the status line likewise.
void KitSysopAroundStatusLine(std::string_view text);
// The colours the kit set last, as the SGR sequence that sets them again
// ("" when none was set): the status line puts them back after its own.
std::string_view KitColorSequence();
// The colours the kit set last (SetColor, ResetColor, pipe codes).
Color KitForeground();
Color KitBackground();

}  // namespace quillbox
