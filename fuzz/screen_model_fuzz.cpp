// The local screen's cursor model. The input is fed whole to one model and
// in pieces to another (the piece lengths taken from the input itself): a
// sequence split across writes must end where the whole one does. Then the
// cursor is placed from the input and its position sequence built into a
// buffer exactly as large as the input asks.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "core/screen_model.h"

namespace {

void Check(const ScreenModel& s) {
  if (s.Row >= kScreenRows || s.Column >= kScreenColumns) FuzzFinding("cursor off the screen");
  if (s.SavedRow >= kScreenRows || s.SavedColumn >= kScreenColumns) {
    FuzzFinding("saved cursor off the screen");
  }
  for (std::size_t i = 0; i < kConsoleMaxParams; ++i) {
    std::uint16_t v = s.Parser.Params[i];
    if (v > kConsoleParamLimit && v != kConsoleParamMissing) FuzzFinding("a parameter past its saturation");
  }
  if (s.Parser.ParamCount > kConsoleMaxParams) FuzzFinding("more parameters kept than there is room for");
  if (s.WrapPending && s.Column != kScreenColumns - 1) FuzzFinding("a wrap pending off column 79");
  if (s.WrapPending && s.Wrap == ScreenWrapAtOnce) FuzzFinding("a wrap pending on the PC");
  std::uint8_t row, col;
  ScreenModelCursor(s, row, col);
  if (row != s.Row || col != s.Column) FuzzFinding("the cursor read differs");
}

bool Same(const ScreenModel& a, const ScreenModel& b) {
  return a.Row == b.Row && a.Column == b.Column && a.WrapPending == b.WrapPending &&
         a.SavedRow == b.SavedRow && a.SavedColumn == b.SavedColumn && a.Parser.State == b.Parser.State;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScreenModel whole, pieces;
  ScreenModelReset(whole);
  ScreenModelReset(pieces);
  // The bytes live in a buffer of their exact size, so a read past them shows.
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size == 0 ? 1 : size]);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = data[i];
  ScreenModelFeed(whole, size == 0 ? nullptr : bytes.get(), size);
  Check(whole);
  std::size_t at = 0;
  while (at < size) {
    std::size_t n = 1 + bytes[at] % 7;
    if (n > size - at) n = size - at;
    ScreenModelFeed(pieces, bytes.get() + at, n);
    Check(pieces);
    at += n;
  }
  ScreenModelFeed(pieces, nullptr, 0);
  if (!Same(whole, pieces)) FuzzFinding("a split feed ends elsewhere than the whole one");

  if (size >= 3) {
    ScreenModelSetCursor(whole, data[0], data[1]);
    Check(whole);
    std::size_t cap = data[2] % 16;
    std::unique_ptr<char[]> out(new char[cap == 0 ? 1 : cap]);
    std::size_t n = ScreenModelPositionSequence(data[0], data[1], cap == 0 ? nullptr : out.get(), cap);
    if (n > cap || n > 10) FuzzFinding("a position sequence over its buffer");
  }
  return 0;
}
