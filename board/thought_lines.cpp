// The board's shared state: the line slots and the flags of the entry and
// the review, one instance each for the whole run.
#include "board/thought_board.h"

Text255 ThoughtLines[ThoughtSlots + 1];
std::int16_t CurrentLine = 0;
bool EntryFinished = false;
bool ReviewDone = false;

void ThoughtBoardReset() {
  for (auto& line : ThoughtLines) line.Clear();
  CurrentLine = 0;
  EntryFinished = false;
  ReviewDone = false;
  ReviewReset();
  VisitLogReset();
}
