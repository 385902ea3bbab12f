// The review (interim: Quit only).
#include "board/thought_board.h"
#include "door/link/caller_io.h"

void ReviewThought() {
  DoorWrite(" ", true);
  DoorWrite("Quit!", true);
  ReviewDone = true;
}
