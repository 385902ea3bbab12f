#include "board/thought_board.h"
#include "platform/host/host.h"

int main(int argc, char** argv) {
  HostLinuxInstall(argc, argv);
  RunThoughtBoard();
}
