// The binary drop-file readers: the two record layouts and the two fixed
// ones, any bytes.
#include "fuzz/drop_support.h"

namespace {

const DropKind kKinds[] = {
    {"/P", "PCBoard.Sys"},
    {"/O", "LastUser.Dat"},
    {"/O1F", "LastUS1F.Dat"},
    {"/1", "PCBoard.Sys"},
    {"/7", "Auntie.Sys"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  RunDropFile(kKinds, sizeof kKinds / sizeof kKinds[0], data, size);
  return 0;
}
