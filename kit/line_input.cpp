// A line typed by the caller or the sysop, echoed at both ends; and the
// kit's own message lines, which may break into it.
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/input_internal.h"
#include "kit/kit_internal.h"
#include "platform/bios.h"
#include "platform/pc.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

constexpr int kBackspace = 8;
constexpr int kDelete = 127;
constexpr int kEnter = 13;

// What the caller sees of the characters typed: themselves, the mask, or
// nothing (echo off and no mask).
bool Shown(const LineOptions& options) { return options.echo || options.mask != '\0'; }

void Echo(std::string_view typed, const LineOptions& options) {
  if (options.echo) {
    KitSend(typed);
  } else if (options.mask != '\0') {
    KitSend(std::string(typed.size(), options.mask));
  }
}

}  // namespace

void KitMessageLine(std::string_view text) {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
  BiosGetCursor(row, column);
  if (column != 0) KitSend("\r\n");
  KitSend(std::string(text) + "\r\n");
}

void KitRedrawLine() {
  if (KitInput.line != nullptr) Echo(*KitInput.line, *KitInput.lineOptions);
}

std::string ReadLine(const LineOptions& options) {
  KitNeedStart("ReadLine");
  std::string line;
  // A line read inside another's (a sysop key's work) stands for it while
  // it runs.
  std::string* outerLine = KitInput.line;
  const LineOptions* outerOptions = KitInput.lineOptions;
  KitInput.line = &line;
  KitInput.lineOptions = &options;
  // The door is ending: no key comes, and the line stays as it is.
  while (PcExitCode() < 0) {
    int key = ReadKey();
    if (key == kEnter) {
      KitSend("\r\n");
      break;
    }
    if (key == kBackspace || key == kDelete) {
      if (line.empty()) continue;
      line.pop_back();
      if (Shown(options)) KitSend("\b \b");
      continue;
    }
    // Control characters and the cursor and function keys are no text.
    if (key < 32 || key > 255 || line.size() >= options.maxLength) continue;
    char c = static_cast<char>(key);
    if (options.upperCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    line += c;
    Echo(std::string_view(&c, 1), options);
  }
  KitInput.line = outerLine;
  KitInput.lineOptions = outerOptions;
  return line;
}

}  // namespace quillbox
