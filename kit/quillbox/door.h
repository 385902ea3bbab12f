// The QUILLBOX door kit: everything a door program needs, in one header.
//
//   #include <quillbox/door.h>
//   int main(int argc, char** argv) {
//     quillbox::Start(argc, argv, {"GUESS", "1.0", "GUESS.DOC", "GUESS.ERR"});
//     quillbox::WriteLine("Hello, " + quillbox::TheCaller().name + "!");
//     quillbox::End();
//   }
//
// How it works
// - Start reads the BBS's command line and drop file (fourteen layouts),
//   opens the caller's line (a serial port, a pty, a socket or standard input
//   and output) and mirrors everything on the sysop's screen. From then on
//   every text goes to both ends and every key comes from either.
// - The door's rules come free: a key wait rings a bell after 60 seconds of
//   silence and ends the door after 120, carrier loss ends it, the sysop's
//   F9 drops the caller and F10 hands the caller back to the BBS. Each of
//   these ends the process (after the goodbye hook, OnGoodbye); nothing
//   returns to the door.
// - Everything else is opt-in: nothing below changes what a door sees until
//   the door asks for it (EnforceTimeLimit, EnableSysopKeys, SetPaging,
//   KeepStatusLine, SeedRandom...).
// - One flow of control, no threads, no exceptions. Texts are bytes in code
//   page 437, one byte a character, both ways and whatever the caller's
//   terminal: a BBS terminal shows them as a PC would, and for a UTF-8
//   terminal the line turns them into UTF-8 and what is typed back into code
//   page 437 (Caller::terminal). Cp437FromUtf8 makes such a text of a UTF-8
//   literal. A text may hold ANSI sequences, but Color and the screen calls
//   write them for you and leave them out when the caller has no ANSI; what
//   the kit writes itself (its prompts, warnings, the F10 notice) holds
//   none for such a caller.
// - Built on the kit's lower layer (the door library of QUILLBOX, written
//   against a small virtual PC), which stays out of this header: no names of
//   it clash with a door's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quillbox {

// ------------------------------------------------------------ start and end

struct DoorIdentity {
  std::string_view program;             // the door's name, in the start-up error report
  std::string_view version;             // its version, likewise
  std::string_view docFile;             // the file the report sends the sysop to ("GUESS.DOC")
  std::string_view logFile;             // the error log start-up faults are appended to ("GUESS.ERR")
  std::string_view hallOfFame = "";     // the default Hall of Fame file name (/Y, /X)
  std::string_view extraSwitches = "";  // switch characters the door takes itself ("+T")
  char door32Switch = 0;                // a switch of the door's that names DOOR32.SYS
                                        // (the file or its folder: /T:/bbs/node1); 0 none
};

// Starts the door: the virtual PC with the program's arguments, the command
// line and the drop file, the caller's line. A fault in a switch or the drop
// file is reported on the local screen and in the error log, and the process
// ends with exit code 0 (the BBS cannot tell it from a normal end); Start
// returns only when start-up succeeded. Call it first, once: any other call
// of this header before it (but Cp437FromUtf8), and a second Start, is a
// programming error, which ends the door with one line on standard error
// naming the call and exit code 3. A door that returns from main or calls
// exit after Start ends as End(0) would (the goodbye hook runs with
// EndReason::Normal, every terminal is restored); a goodbye hook must not
// call exit itself.
//
// DOOR32.SYS: a door started as BBS software on Linux starts a DOOR32.SYS
// door (Mystic, Synchronet, ENiGMA, Talisman: the file's path as the only
// argument), or with the door's door32Switch, reads that file: comm type 0
// is a local caller, 1 (serial) and 2 (telnet) a caller on the descriptor
// the BBS passed open as the comm handle (telnet:fd:N or fd:N on COM1,
// unless DOOR_COM1 names the line), the minutes left as any drop file's
// allowance, and the caller's fields. The name is the real name (the
// handle when there is none); emulation 1 to 4 (ANSI, AVATAR, RIP, Max
// Graphics) takes ANSI, 0 (ASCII) does not.
void Start(int argc, char** argv, const DoorIdentity& identity);

// Ends the door: closes the caller's line (DTR stays up, the BBS takes the
// caller back), restores every terminal and exits with exitCode.
[[noreturn]] void End(int exitCode = 0);

// Why the door is ending, for the goodbye hook.
enum class EndReason : std::uint8_t {
  Normal,          // End
  Inactivity,      // no key for 120 seconds
  CarrierLost,     // the caller hung up
  TimeUsedUp,      // the allowance is used up (EnforceTimeLimit)
  SysopDropped,    // F9: line noise and the caller dropped
  SysopReturned,   // F10: the caller handed back to the BBS
  Signal,          // SIGTERM or SIGINT (a SIGHUP is a CarrierLost)
  Fault,           // a failed operation of the system
};

// Runs once on every way out, before the line closes: the door may save its
// state or tell the caller goodbye (while the caller is still there, what it
// writes reaches the caller). The reason says which way out it is. A hook
// that waits for a key gets none: the door is ending.
void OnGoodbye(void (*hook)(EndReason reason));

// The command line as the BBS gave it: 1-based, as the switches count.
int ArgumentCount();
std::string_view Argument(int index);
// The position (1 to 7) of the argument that gave extra switch c, or 0.
int ExtraSwitchPosition(char c);

// The switch characters no switch of the BBS's command line uses, free for
// a door's own (DoorIdentity::extraSwitches); any other is the kit's, and
// a clash ends start-up with the sysop's error report. A letter counts as
// typed: name both cases for /e to be /E. The marks' positions are kept
// for ExtraSwitchPosition; any other punctuation mark is free as well.
inline constexpr std::string_view kFreeSwitchLetters = "ETVetv";
inline constexpr std::string_view kFreeSwitchMarks = "+-=[].";

// The Hall of Fame file a door may keep: /Y's path (the folder /Y names
// with DoorIdentity::hallOfFame in it, or the file it names), or the
// default name alone; and /X's limit of entries, 1 to 19, or 0 when /X
// was not given.
std::string_view HallOfFamePath();
int HallOfFameLimit();

// ------------------------------------------------------------------ caller

// The caller's terminal, as the line speaks to it.
enum class Terminal : std::uint8_t {
  Pc,    // a PC's or a BBS terminal: code page 437 bytes as they are
  Utf8,  // a UTF-8 terminal: the line turns code page 437 into UTF-8 and back
};

// What the drop file (or the command line) says of the caller. Fields a
// drop-file kind does not hold keep their defaults; an odd value there never
// fails start-up.
struct Caller {
  std::string name;          // the name to call the caller by ("Sysop" when nothing names one)
  bool nameKnown = false;    // the drop file or /N gave the name
  std::string realName;      // the real name, where the kind keeps one beside an alias
  std::string alias;         // the handle, where the kind keeps one
  std::string location;      // "city, state", where the kind keeps one
  int node = 0;              // the BBS's node number; 0 unknown
  int securityLevel = 0;     // the BBS's access level; 0 unknown
  long baud = 0;             // the line's speed in bit/s; 0 local or unknown
  bool local = true;         // no remote caller: the sysop at the keyboard
  bool ansi = true;          // the caller's terminal takes ANSI (drop file's graphics flag)
  int pageLength = 24;       // the caller's screen lines
  std::string bbsName;       // the BBS software, where the kind says (DOOR32.SYS: "Mystic 1.12")
  int userNumber = 0;        // the caller's record number at the BBS; 0 unknown
  Terminal terminal = Terminal::Pc;  // the line's setting now: DOOR_TERMINAL, what
                                     // detection found, or SetCallerTerminal
};
const Caller& TheCaller();
// Serves the caller as a terminal of this kind from now on: what the door
// wrote before leaves in the old form, what it writes and reads after in
// the new one. For a door that asks the caller itself. A local door has
// no caller's line: only the field changes.
void SetCallerTerminal(Terminal terminal);

// ------------------------------------------------------------------ output

// Sends text to the caller and shows it on the sysop's screen. A line feed
// alone ("\n") goes out as CR LF, so "one\ntwo" starts the second line at
// the left edge.
void Write(std::string_view text);
// Write, then CR LF.
void WriteLine(std::string_view text = "");
// The code page 437 text of UTF-8 text, for Write: a door's literals are
// UTF-8 in its source file ("Caf\u00e9" is 43 61 66 C3 A9), the code page
// is what Write takes (43 61 66 82). Each character becomes its byte; one
// the code page lacks (the pictures of the control characters among them)
// and each malformed byte or character cut short becomes '?'. ASCII,
// controls and ANSI sequences stay as they are.
std::string Cp437FromUtf8(std::string_view utf8);

// The sixteen PC colours, as ANSI.SYS numbers them.
enum class Color : std::uint8_t {
  Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGray,
  DarkGray, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White,
};
// Sets the colours of what follows (SGR); nothing is sent when the caller
// has no ANSI.
void SetColor(Color foreground, Color background = Color::Black);
// Back to light gray on black, no attributes.
void ResetColor();
// Clears the screen at both ends (ANSI; a form feed without it).
void ClearScreen();
// Moves the cursor at both ends, 1-based (nothing without ANSI).
void MoveCursor(int column, int row);

// Paging: with it on, every PageLength - 1 lines of output the door stops
// with prompt and waits for a key; N (or n) or Q stops the output (Write
// then sends nothing more until the next key read), any other key goes on
// (a cursor or function key too, whole: none of its bytes reaches the
// door's next read).
void SetPaging(bool on, std::string_view prompt = "[More]");

// A status line on the sysop's screen that stays: the bottom line of the
// local screen is kept out of the scrolling (a scroll region) and shows the
// caller's name, the node and the time left. The caller sees none of it.
// While it is on, no text the door writes reaches that line: a cursor
// placement below the scrolling rows (ESC [ 25 ; 1 H in a stored text, or
// MoveCursor's) is placed on the row above it on the sysop's screen (the
// caller gets the text as written), and a clear of the screen draws the
// line again.
void KeepStatusLine(bool on);

// ---------------------------------------- pipe codes, screen files, one side

// Write with the pipe colour codes BBS texts carry: |00 to |15 set the
// foreground (the Color numbers), |16 to |23 the background (Black to
// LightGray), each keeping the other half as it was, and || is one bar.
// The colours go as SetColor sends them; a caller without ANSI gets the
// text alone. A bar followed by anything else (|9x, |24, a bar at the end)
// is text. A lone LF goes as CR LF.
void WriteCodes(std::string_view text);
// WriteCodes, then CR LF.
void WriteLineCodes(std::string_view text);

// Shows a screen file: name.ANS to a caller with ANSI; to any other
// name.ASC, or name.ANS with its escape sequences taken out when there is
// no .ASC (escape sequences never reach such a caller, from either file).
// A SAUCE record at the file's end, its comment block and everything from
// a Ctrl-Z on are not shown; a lone LF goes as CR LF; the more prompt
// applies. The name may hold a folder; the case of the file's name does not
// count. A link planted by another user is not followed, and a file of more
// than 1 MiB is not shown. False when nothing was shown: no such file, or
// it could not be read.
bool ShowFile(std::string_view name);

// Writes to one side only: to the caller (the sysop's screen does not show
// it), or to the sysop's screen (the caller does not see it). A local
// door's caller is the sysop: both show on the one screen. A lone LF goes
// as CR LF; neither counts towards the more prompt.
void WriteCaller(std::string_view text);
void WriteSysop(std::string_view text);

// ------------------------------------------------------------------- input

// Key values ReadKey gives beside plain bytes: the cursor, editing and
// function keys, from either side, as the PC's key words (scan code << 8;
// the PC's F11 and F12 came later, with scan codes 85h and 86h).
enum Key : int {
  KeyF1 = 0x3B00, KeyF2 = 0x3C00, KeyF3 = 0x3D00, KeyF4 = 0x3E00, KeyF5 = 0x3F00,
  KeyF6 = 0x4000, KeyF7 = 0x4100, KeyF8 = 0x4200, KeyF9 = 0x4300, KeyF10 = 0x4400,
  KeyF11 = 0x8500, KeyF12 = 0x8600,
  KeyHome = 0x4700, KeyUp = 0x4800, KeyPageUp = 0x4900, KeyLeft = 0x4B00, KeyRight = 0x4D00,
  KeyEnd = 0x4F00, KeyDown = 0x5000, KeyPageDown = 0x5100, KeyInsert = 0x5200, KeyDelete = 0x5300,
  // The same keys with Shift, Ctrl or Alt, as the PC reports them (Shift
  // leaves the cursor and editing keys as they are; several modifiers at
  // once give one set: Alt before Ctrl before Shift), and Shift-Tab.
  KeyShiftF1 = 0x5400, KeyShiftF2 = 0x5500, KeyShiftF3 = 0x5600, KeyShiftF4 = 0x5700,
  KeyShiftF5 = 0x5800, KeyShiftF6 = 0x5900, KeyShiftF7 = 0x5A00, KeyShiftF8 = 0x5B00,
  KeyShiftF9 = 0x5C00, KeyShiftF10 = 0x5D00, KeyShiftF11 = 0x8700, KeyShiftF12 = 0x8800,
  KeyCtrlF1 = 0x5E00, KeyCtrlF2 = 0x5F00, KeyCtrlF3 = 0x6000, KeyCtrlF4 = 0x6100,
  KeyCtrlF5 = 0x6200, KeyCtrlF6 = 0x6300, KeyCtrlF7 = 0x6400, KeyCtrlF8 = 0x6500,
  KeyCtrlF9 = 0x6600, KeyCtrlF10 = 0x6700, KeyCtrlF11 = 0x8900, KeyCtrlF12 = 0x8A00,
  KeyAltF1 = 0x6800, KeyAltF2 = 0x6900, KeyAltF3 = 0x6A00, KeyAltF4 = 0x6B00,
  KeyAltF5 = 0x6C00, KeyAltF6 = 0x6D00, KeyAltF7 = 0x6E00, KeyAltF8 = 0x6F00,
  KeyAltF9 = 0x7000, KeyAltF10 = 0x7100, KeyAltF11 = 0x8B00, KeyAltF12 = 0x8C00,
  KeyCtrlHome = 0x7700, KeyCtrlUp = 0x8D00, KeyCtrlPageUp = 0x8400, KeyCtrlLeft = 0x7300,
  KeyCtrlRight = 0x7400, KeyCtrlEnd = 0x7500, KeyCtrlDown = 0x9100, KeyCtrlPageDown = 0x7600,
  KeyCtrlInsert = 0x9200, KeyCtrlDelete = 0x9300,
  KeyAltHome = 0x9700, KeyAltUp = 0x9800, KeyAltPageUp = 0x9900, KeyAltLeft = 0x9B00,
  KeyAltRight = 0x9D00, KeyAltEnd = 0x9F00, KeyAltDown = 0xA000, KeyAltPageDown = 0xA100,
  KeyAltInsert = 0xA200, KeyAltDelete = 0xA300,
  KeyShiftTab = 0x0F00,
};

// Waits for a key from the caller or the sysop and gives its byte (Enter is
// 13; Backspace comes as 8 or 127 from a caller, as 8 from the sysop; a
// character is its code page 437 byte, from a UTF-8 terminal too). The
// door's rules apply while it waits (see above).
std::uint8_t ReadByte();
// As ReadByte, but the caller's cursor and function keys and the sysop's
// come as Key values: those of xterm, the VT220, the Linux console, PuTTY
// in each of its modes and SyncTERM (ESC [ A, ESC O P, ESC [ 23~, ESC [ K;
// the bytes of one key may come up to 250 ms apart); a lone ESC is 27 once
// that time has passed (at once on a UTF-8 caller's line, which held it
// back for that time itself).
// Other bytes as ReadByte gives them.
// A sequence the kit does not know is dropped; any sequence ends after 16
// bytes or 2.4 seconds, and the sysop's keys and the time limit act during
// it.
int ReadKey();
// True when a key from either side waits.
bool KeyWaiting();
// Throws away the keys that wait on both sides.
void FlushKeys();

struct LineOptions {
  std::size_t maxLength = 70;  // characters (code page 437 bytes) the line may hold
  bool echo = true;            // show what is typed (false: show mask instead)
  char mask = '*';             // shown for each character when echo is off
  bool upperCase = false;      // a to z stored as A to Z
};
// Reads a line of code page 437 characters, whatever the caller's terminal:
// printable characters are echoed to both ends up to maxLength, Backspace
// or DEL erases the last one, Enter ends the line (CR LF is sent); the key
// wait's rules apply throughout.
std::string ReadLine(const LineOptions& options = {});

// What the caller's terminal answered: ANSI present (it answered a cursor
// position report), and its size (0 when it did not say).
struct TerminalInfo {
  bool ansi = false;
  int columns = 0;
  int rows = 0;
};
// Asks the caller's terminal (ESC [ 6n, and the cursor moved far right and
// down to learn the size), waiting at most timeoutMs for the answers, which
// are taken out of the input; answers that come up to 10 seconds after it
// gave up are taken out of the keys the door reads too (ReadByte then takes
// a caller's sequence whole as well, and gives a cursor key as 0). A size outside 20
// to 255 columns or 10 to 255 rows is no size (0). It asks in ANSI whatever
// the drop file says: the door calls it to learn. A local door answers
// from the sysop's screen.
TerminalInfo ProbeTerminal(int timeoutMs = 1000);

// --------------------------------------------------- hot keys and messages

// A hot-key menu's wait: waits for one of the keys in keys, from either
// side, and gives it as keys writes it. Letters match in either case
// ("ABQ" takes a or A and gives 'A'); every other key (a cursor key among
// them) is passed over, and nothing is echoed. The key wait's rules apply.
// 0 at once when keys is empty or the door is ending (in a goodbye hook).
char Choose(std::string_view keys);

struct EditorOptions {
  int rows = 10;   // lines the message may hold (1 to 100)
  int width = 70;  // characters a line reaches before it wraps (1 to 255)
  // Shown two lines below the last line while it is typed (to a caller
  // with ANSI only, as the cursor is saved and put back); "" shows none.
  std::string_view caution = "CAUTION! This Is Your Last Line.";
  // Shown once the last line is done, which ends the message.
  std::string_view full = "That Is The Last Line.";
};
// Lets the caller type a message of several lines, echoed at both ends,
// with word wrap: the word that crosses the width is rubbed out and goes on
// at the start of the next line (a line with no space is broken where it
// stands; the word that crosses the last line's width is dropped).
// Backspace or DEL rubs out within the line being typed; Enter ends a line;
// Enter on an empty line ends the message, and Escape at once. Other
// control characters and the cursor and function keys are passed over.
// Gives the lines typed, each as it stands (a wrapped line keeps the space
// it ended at), the one being typed at Escape included; the key wait's
// rules apply throughout. A call inside another's wait (a sysop key's
// hook) gives no lines, at once.
std::vector<std::string> EditMessage(const EditorOptions& options = {});

// -------------------------------------------------------------------- time

// Whole minutes the caller has left now: the allowance the drop file gave
// (less two for the way out, at least 8 and at most 50, or what /Z allows),
// less the minutes since Start. -1 when no time limit applies.
int MinutesLeft();
// With it on, the key waits warn the caller when 3, 2 and 1 minutes are
// left and end the door (EndReason::TimeUsedUp) when none is. A caller
// with fewer than 3 minutes left is warned at once, when it is turned on
// (so set the warning's text and hook below first).
void EnforceTimeLimit(bool on);
// Gives the caller more time (or less, with a negative number).
void AddMinutes(int minutes);
// The minutes the drop file offered, as it wrote them, before the rules
// that make MinutesLeft's allowance of them; -1 when no drop file did.
int OfferedMinutes();
// The time warning's text: each "{}" in it becomes the minutes left ("You
// have {} minutes left." unless set, with "1 minute" for one). An empty
// text shows none: the door's hook alone tells the caller.
void SetTimeWarning(std::string_view text);
// Runs after each time warning, with the minutes left: the door may draw
// its screen again. What the caller was typing into ReadLine is shown
// again after it.
void OnTimeWarning(void (*hook)(int minutesLeft));

// ------------------------------------------------------------- sysop keys

// The sysop's extra keys at the local keyboard, off unless asked for:
// F1 chat with the caller (both type, Esc ends it), F3 and F4 add and take
// five minutes, and every other function key to the hook (true: the hook
// took it). F9 and F10 always work.
void EnableSysopKeys(bool chat, bool timeKeys);
void OnSysopKey(bool (*hook)(int key));
// Runs when the sysop's chat has ended: the door may draw its screen
// again. What the caller was typing into ReadLine is shown again after it.
void OnChatEnded(void (*hook)());

// ------------------------------------------------------------------ random

// A pseudo-random number below bound (0 when bound is 0). The sequence is
// the same in every run until SeedRandom is called (SeedRandom(0) seeds
// from the host's random source, getrandom: doors started at the same
// moment on several nodes differ).
std::uint32_t Random(std::uint32_t bound);
void SeedRandom(std::uint32_t seed);

// --------------------------------------------------- files shared by nodes

// Changes a file that the BBS's nodes share (a score table, a wall of
// one-liners), safely while other nodes, run by other Unix users of one
// group, change it too: the door's change sees the file's bytes as they
// are (empty when there is no file yet) and edits them in place; it may
// return false to leave the file as it is. Under a lock on NAME.LCK beside
// the file (made once and left there, group-writable in a setgid
// group-writable folder), waited for about three seconds at the most; the
// new bytes go to a new file of a random name with the old file's mode
// and group (a first file: the umask's mode, group-writable in such a
// folder), which is forced to disk and takes the file's name. Readers that
// take no lock see the old file or the new one, whole, never a mixture.
// The file holds 1 MiB at the most. A symbolic link is followed only when
// it is the door's user's or the folder owner's (the sysop's); one that
// someone else planted is a file that is not there, and the new file
// replaces the link. Anything but a regular file, a file that cannot be
// read, a lock not had in time, a change that runs another UpdateFile, and
// every failed step: false, with the file as it was. The door decides what
// to tell the caller.
//   quillbox::UpdateFile("GUESS.TOP", [&](std::string& bytes) { bytes += line; });
template <typename Change>
bool UpdateFile(std::string_view name, Change&& change);
// What UpdateFile runs: the change behind a plain pointer. Call UpdateFile.
bool UpdateFileThrough(std::string_view name, bool (*change)(void* context, std::string& bytes), void* context);

template <typename Change>
bool UpdateFile(std::string_view name, Change&& change) {
  auto run = [&change](std::string& bytes) -> bool {
    if constexpr (std::is_same_v<std::invoke_result_t<Change&, std::string&>, bool>) {
      return change(bytes);
    } else {
      change(bytes);
      return true;
    }
  };
  using Run = decltype(run);
  return UpdateFileThrough(
      name, [](void* context, std::string& bytes) { return (*static_cast<Run*>(context))(bytes); }, &run);
}

// ------------------------------------------------------------ the door log

// Appends one line to the door's log: the date and time, the door's name
// (DoorIdentity::program), the node and text, with every control byte of
// text (ESC, CR, LF...) taken out and the text cut at 255 characters.
// The line goes in one write at the file's end under a lock, so that the
// lines of nodes logging at once never mix. The log is NAME.LOG in the
// door's folder (GUESS.LOG), made group-writable in a setgid
// group-writable folder, unless SetLogFile names another. True when the
// line was written.
bool Log(std::string_view text);
// The log file from now on; "" goes back to NAME.LOG.
void SetLogFile(std::string_view name);
// With it on, each line also goes to the system log (syslog, facility
// daemon, the door's name in lower case as its tag, as start-up errors).
void LogToSyslog(bool on);

}  // namespace quillbox
