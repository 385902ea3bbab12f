// Output beyond Write: pipe colour codes, screen files (.ANS and .ASC, with
// their SAUCE record left out), and text for one side only.
#include <cstdint>
#include <string>
#include <string_view>

#include "door/startup/session.h"
#include "door/link/serial.h"
#include "kit/kit_internal.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "quillbox/door.h"

namespace quillbox {

namespace {

constexpr char kEsc = 27;
constexpr char kCtrlZ = 26;
constexpr char kBell = 7;
// A screen is a few kilobytes; a file past this is no screen.
constexpr std::uint64_t kScreenFileLimit = 1024 * 1024;

// SAUCE: a 128-byte record at the very end, "SAUCE00" first; byte 104 is
// the number of 64-byte comment lines in the block before it, which starts
// with "COMNT".
constexpr std::size_t kSauceSize = 128;
constexpr std::size_t kSauceCommentsAt = 104;
constexpr std::size_t kCommentLineSize = 64;
constexpr std::string_view kSauceId = "SAUCE00";
constexpr std::string_view kCommentId = "COMNT";

// Two decimal digits, the whole of a pipe code's number.
bool PipeNumber(std::string_view text, std::size_t at, int& number) {
  if (at + 2 > text.size()) return false;
  char tens = text[at];
  char ones = text[at + 1];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return false;
  number = (tens - '0') * 10 + (ones - '0');
  return true;
}

// The file's bytes, when it opens (read-only, never through another's
// link), is no bigger than a screen and reads whole.
bool ReadScreenFile(const std::string& name, std::string& bytes) {
  DosHandle handle = -1;
  if (DosOpen(name, DosReadOnly, handle) != DosOk) return false;
  std::uint64_t size = 0;
  bool read = DosFileSize(handle, size) == DosOk && size <= kScreenFileLimit;
  if (read) {
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::uint32_t got = 0;
    read = DosRead(handle, bytes.data(), static_cast<std::uint32_t>(size), got) == DosOk && got == size;
  }
  bool closed = DosClose(handle) == DosOk;
  return read && closed;
}

// What of a screen file is the screen: not the SAUCE record (nor the
// comment block it counts, when that block is where it says), and nothing
// from the first Ctrl-Z on.
std::string_view ScreenPart(std::string_view bytes) {
  if (bytes.size() >= kSauceSize && bytes.substr(bytes.size() - kSauceSize, kSauceId.size()) == kSauceId) {
    std::size_t record = bytes.size() - kSauceSize;
    std::size_t comments = static_cast<std::uint8_t>(bytes[record + kSauceCommentsAt]);
    std::size_t block = kCommentId.size() + comments * kCommentLineSize;
    bytes = bytes.substr(0, record);
    if (comments > 0 && block <= bytes.size() && bytes.substr(bytes.size() - block, kCommentId.size()) == kCommentId) {
      bytes = bytes.substr(0, bytes.size() - block);
    }
  }
  std::size_t end = bytes.find(kCtrlZ);
  return end == std::string_view::npos ? bytes : bytes.substr(0, end);
}

// The text without its escape sequences: a control sequence (ESC [, its
// parameter and intermediate bytes, and its final byte; ECMA-48 5.4), or
// ESC and the one byte after it. A sequence broken by another byte ends
// there, and that byte is text.
std::string WithoutEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != kEsc) {
      out += text[i++];
      continue;
    }
    ++i;
    if (i >= text.size()) break;
    if (text[i] != '[') {
      ++i;
      continue;
    }
    ++i;
    while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x3F) ++i;
    if (i < text.size() && text[i] >= 0x40 && text[i] <= 0x7E) ++i;
  }
  return out;
}

// The local copy, as DoorWrite makes it: without bells under /Q, and kept
// off the status line while it stands.
void ToSysop(std::string_view text) {
  if (KitStatusLineGuards()) {
    KitSysopAroundStatusLine(text);
    return;
  }
  if (!DoorSession.StripLocalBell) {
    ConsoleWrite(text);
    return;
  }
  std::string local;
  for (char c : text) {
    if (c != kBell) local += c;
  }
  ConsoleWrite(local);
}

}  // namespace

void WriteCodes(std::string_view codes) {
  KitNeedStart("WriteCodes");
  std::string whole = KitWithCrLf(codes, false);
  std::string_view text = whole;
  std::string plain;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    int number = 0;
    if (c != '|') {
      plain += c;
      ++i;
    } else if (i + 1 < text.size() && text[i + 1] == '|') {
      plain += '|';
      i += 2;
    } else if (PipeNumber(text, i + 1, number) && number <= 23) {
      Write(plain);
      plain.clear();
      if (number < 16) {
        SetColor(static_cast<Color>(number), KitBackground());
      } else {
        SetColor(KitForeground(), static_cast<Color>(number - 16));
      }
      i += 3;
    } else {
      plain += c;
      ++i;
    }
  }
  Write(plain);
}

void WriteLineCodes(std::string_view text) {
  KitNeedStart("WriteLineCodes");
  WriteCodes(text);
  Write("\r\n");
}

bool ShowFile(std::string_view name) {
  KitNeedStart("ShowFile");
  bool ansi = TheCaller().ansi;
  std::string ansiName = std::string(name) + ".ANS";
  std::string plainName = std::string(name) + ".ASC";
  std::string bytes;
  if (!ReadScreenFile(ansi ? ansiName : plainName, bytes) && !ReadScreenFile(ansi ? plainName : ansiName, bytes)) {
    return false;
  }
  std::string_view screen = ScreenPart(bytes);
  Write(KitWithCrLf(ansi ? screen : std::string_view(WithoutEscapes(screen)), false));
  return true;
}

void WriteCaller(std::string_view text) {
  KitNeedStart("WriteCaller");
  std::string out = KitWithCrLf(text, false);
  if (DoorSession.LocalOnly) {
    ToSysop(out);
  } else {
    for (char c : out) SerialSend(static_cast<std::uint8_t>(c));
  }
}

void WriteSysop(std::string_view text) {
  KitNeedStart("WriteSysop");
  if (!DoorSession.LocalOnly && !DoorSession.RemoteActive) return;
  std::string out = KitWithCrLf(text, false);
  ToSysop(out);
  KitStatusLineRefresh(out.find("\x1b[2J") != std::string::npos);
}

}  // namespace quillbox
