// The text drop-file reader, every kind, any bytes.
#include "fuzz/drop_support.h"

namespace {

const DropKind kKinds[] = {
    {"/2", "Jumper.Dat"},   {"/4", "Chain.Txt"},    {"/5", "CurrUser.BBS"},
    {"/6", "SFDoors.Dat"},  {"/D", "Door.Sys"},     {"/F", "UserInfo.Txt"},
    {"/H", "Info.Txt"},     {"/M", "Number.Txt"},   {"/R", "DoorInfo.Def"},
    {"/R1", "DorInfo1.Def"}, {"/S", "Door.Sys"},    {"/W", "CallInfo.BBS"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  RunDropFile(kKinds, sizeof kKinds / sizeof kKinds[0], data, size);
  return 0;
}
