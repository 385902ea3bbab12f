/*
 * Answers a help or version request before any door start-up, otherwise runs the visit.
 */
#include "board/thought_board.h"
#include "board/usage.h"
#include "platform/pc.h"

int main(int argc, char** argv) {
  if (int code = AnswerHelpOrVersion(argc, argv); code >= 0) return code;
  PcStart(argc, argv);
  RunThoughtBoard();
}
