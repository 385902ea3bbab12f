// The Thought board: the title, the stored thought, the question, the line
// editor, the review prompt with its bad-word screen, and the thought file.
//
// State shared by the board's steps, one instance each for the whole run:
// ThoughtLines (slots 1 to 13; index 0 is unused), CurrentLine,
// EntryFinished and ReviewDone. For the review an empty slot ends the
// thought, while a slot holding a single space does not.
#pragma once

#include <cstdint>

#include "core/text.h"
#include "platform/dos.h"

inline constexpr int ThoughtSlots = 13;

extern Text255 ThoughtLines[ThoughtSlots + 1];  // slots 1..13
extern std::int16_t CurrentLine;                // slot being shown or typed into
extern bool EntryFinished;                      // set when the caller ends the entry
extern bool ReviewDone;                         // set once Save, Abort or Quit is chosen

inline constexpr const char* ThoughtFileName = "QUILLBOX.THT";
inline constexpr const char* BadWordFileName = "BADWORDS.DAT";

// Back to a fresh process's state (tests).
void ThoughtBoardReset();
void ReviewReset();

// The door's entry: start-up, the caller's visit, the end. Does not return.
[[noreturn]] void RunThoughtBoard();

void ClearThoughtLines();
void ShowStoredThought();
void OfferThought();
void CarrierCheckpoint();
// Reads one line of a text file by the rule the file was opened with: the
// thought file by the CR rule, the bad-word list with a lone LF ending a
// line too (core/text_lines.h).
void ReadTextLine(DosTextFile& file, Text255& destination);

// The visit's line in the system log (visit_log.cpp), written on the way
// out, however the visit ends. BeginVisitLog starts it once start-up is
// over; the steps note what the caller did.
enum VisitStep : std::uint8_t {
  VisitAtTheQuestion,  // the thought shown, the question not answered
  VisitDeclined,       // answered no
  VisitWriting,        // in the editor or at the review's prompt
  VisitQuit,
  VisitAborted,
  VisitScreenedOut,    // the thought held a word of BADWORDS.DAT
  VisitSaved,          // the thought is stored, of linesLeft lines
  VisitFileError,      // a thought or bad-word file could not be opened or made
};
void BeginVisitLog();
// shown: a stored thought was shown; false: there was none.
void NoteStoredThought(bool shown);
void NoteVisitStep(VisitStep step, int linesLeft = 0);
void VisitLogReset();

// The editor and the review (their own files).
void EditThought();
// One review pass: the bad-word screen, then the command prompt and the
// chosen command (Quit, Abort, Save or List).
void ReviewThought();
// Normalises slots 1 to 12 against BADWORDS.DAT, read afresh; a slot that
// holds an entry ends the program with exit code 2.
void ScreenBadWords();
// Replaces QUILLBOX.THT with the thought; sets ReviewDone.
void SaveThought();
// Shows the thought as a Save would store it; clears ReviewDone.
void ListThought();
// Lower case, then a capital at every letter that starts a word (after a
// space, or first in the text).
Text255 NormaliseText(const Text255& text);
// A to Z become a to z; every other character stays.
Text255 LowerCaseText(const Text255& text);
