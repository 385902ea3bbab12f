#include "board/thought_board.h"
#include "platform/pc.h"

int main(int argc, char** argv) {
  PcStart(argc, argv);
  RunThoughtBoard();
}
