// The stored thought: the input is QUILLBOX.THT, shown by ShowStoredThought
// with the answer "n". The display and the slots are checked against a
// model of the line rule, and ReadTextLine is run over the file again with
// both line-end rules.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "board/thought_board.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos.h"
#include "tests/support/test_host.h"

namespace {

constexpr const char* kTitle =
    "QUILLBOX v1.5 - A thought for the next caller. Free software, share it freely.";

// The lines a reader gives until the end of the file, by the rule: CR ends a
// line and one LF right after it is skipped (with lfEnds a lone LF ends one
// too), Ctrl-Z or the physical end ends the file, 255 characters at most;
// a line that goes on past 65536 characters ends the file there.
std::vector<std::string> ModelLines(const std::uint8_t* d, std::size_t n, bool lfEnds) {
  std::vector<std::string> lines;
  std::size_t p = 0;
  auto atEnd = [&] { return p >= n || d[p] == 26; };
  do {
    std::string line;
    for (std::size_t length = 0; !atEnd(); ++length) {
      std::uint8_t c = d[p];
      if (length == 65536 && c != 13 && !(c == 10 && lfEnds)) {
        p = n;
        break;
      }
      ++p;
      if (c == 13) {
        if (p < n && d[p] == 10) ++p;
        break;
      }
      if (c == 10 && lfEnds) break;
      if (line.size() < 255) line += static_cast<char>(c);
    }
    lines.push_back(line);
  } while (!atEnd());
  return lines;
}

void ReadBack(const std::vector<std::string>& model, DosLineEnds rule) {
  DosTextFile file;
  if (DosTextOpen(file, ThoughtFileName, rule) != DosOk) FuzzFinding("cannot reopen the file");
  std::size_t i = 0;
  do {
    Text255 line;
    if (rule == DosLinesEndAtCr) {
      ReadTextLine(file, line);
    } else {
      DosTextReadLine(file, line);
    }
    FuzzCheckText(line, "a line over its capacity");
    if (i >= model.size() || line.View() != model[i]) FuzzFinding("a line read against the rule");
    ++i;
  } while (!DosTextEof(file));
  if (i != model.size()) FuzzFinding("a line count against the rule");
  Text255 past;
  DosTextReadLine(file, past);
  if (!past.Empty()) FuzzFinding("a read past the end gave text");
  if (DosTextClose(file) != DosOk) FuzzFinding("cannot close the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input;
  FuzzWriteFile(ThoughtFileName, data, size);
  // The answer is typed once the question waits (the question first flushes
  // what was typed ahead).
  TestHost.onWait = [] {
    if (TestHost.keyboardEnds) return;
    TestHost.keys = "n";
    TestHost.keyboardEnds = true;
  };
  ClearThoughtLines();
  int code = FuzzRun(ShowStoredThought);
  if (code != -1) {
    std::fprintf(stderr, "%d %s\n", code, TestHost.screen.c_str());
    FuzzFinding("the display ended the process");
  }

  std::vector<std::string> model = ModelLines(data, size, false);
  std::string expected = "\r\n" + std::string(kTitle) + "\r\n \r\n";
  for (const std::string& line : model) expected += line + "\r\n";
  expected += " \r\nLeave A Thought Or Comment For The Next Caller? [y/N]: No!\r\n \r\n";
  if (TestHost.screen != expected) FuzzFinding("the display differs from the file's lines");
  for (std::size_t slot = 1; slot <= 13; ++slot) {
    std::string want = slot <= model.size() ? model[slot - 1] : (slot <= 12 ? " " : "");
    if (ThoughtLines[slot].View() != want) FuzzFinding("a slot differs from the file's line");
  }

  ReadBack(model, DosLinesEndAtCr);
  ReadBack(ModelLines(data, size, true), DosLinesEndAtLf);
  return 0;
}
