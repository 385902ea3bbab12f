// The bad-word screen with any list and any slots. Input: for slots 1 to
// 12 a length byte and that many bytes; the rest is BADWORDS.DAT. The
// outcome is checked against a model: the first entry of the list, in
// order, found in a normalised slot ends the door with code 2 and is shown;
// otherwise the slots come back normalised.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/thought_board.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/test_host.h"

namespace {

std::string Normalised(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  bool start = true;
  for (char& c : s) {
    if (start && c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
      start = false;
    } else if (!start && c == ' ') {
      start = true;
    }
  }
  return s;
}

// The list's entries: CR, CR LF or a lone LF ends one, Ctrl-Z ends the
// list, 255 characters at most; an empty file is one empty entry. A line
// that goes on past 65536 characters ends the list there.
std::vector<std::string> Entries(const std::uint8_t* d, std::size_t n) {
  std::vector<std::string> entries;
  std::size_t p = 0;
  auto atEnd = [&] { return p >= n || d[p] == 26; };
  do {
    std::string e;
    for (std::size_t length = 0; !atEnd(); ++length) {
      std::uint8_t c = d[p];
      if (length == 65536 && c != 13 && c != 10) {
        p = n;
        break;
      }
      ++p;
      if (c == 13) {
        if (p < n && d[p] == 10) ++p;
        break;
      }
      if (c == 10) break;
      if (e.size() < 255) e += static_cast<char>(c);
    }
    entries.push_back(e);
  } while (!atEnd());
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input;
  std::size_t p = 0;
  std::string slots[13];
  for (int slot = 1; slot <= 12; ++slot) {
    std::size_t n = p < size ? data[p++] : 0;
    if (n > size - p) n = size - p;
    slots[slot].assign(reinterpret_cast<const char*>(data + p), n);
    p += n;
    ThoughtLines[slot] = slots[slot];
  }
  ThoughtLines[13] = "Slot Thirteen";
  FuzzWriteFile(BadWordFileName, data + p, size - p);

  int code = FuzzRun(ScreenBadWords);

  std::string found;
  bool rejected = false;
  for (const std::string& entry : Entries(data + p, size - p)) {
    std::string e = Normalised(entry);
    if (e.empty()) continue;
    for (int slot = 1; slot <= 12 && !rejected; ++slot) {
      if (Normalised(slots[slot]).find(e) != std::string::npos) {
        rejected = true;
        found = e;
      }
    }
    if (rejected) break;
  }
  if (rejected) {
    if (code != 2) FuzzFinding("a listed word was let through");
    std::string shown =
        found + " is a word in your text that is not wanted on this system! Aborting!\r\n";
    if (TestHost.screen != shown) FuzzFinding("the rejection shows another entry");
  } else {
    if (code != -1) FuzzFinding("a text with no listed word was refused");
    for (int slot = 1; slot <= 12; ++slot) {
      if (ThoughtLines[slot].View() != Normalised(slots[slot])) FuzzFinding("a slot not normalised");
    }
    if (!TestHost.screen.empty()) FuzzFinding("the screen wrote something");
  }
  if (!(ThoughtLines[13] == "Slot Thirteen")) FuzzFinding("the screen touched slot 13");
  return 0;
}
