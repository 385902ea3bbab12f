// Bounded text: the string type of the whole door.
//
// Every text has a fixed capacity (255 characters unless the owner gives a
// smaller one). Storing a longer value keeps its first characters up to the
// capacity, so no write can overrun. Characters are single bytes (code page
// 437 on the screen). Positions are 0-based in this interface; callers that
// think in 1-based positions subtract one at the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

template <std::size_t Capacity>
class Text {
  static_assert(Capacity >= 1 && Capacity <= 255, "texts hold at most 255 characters");

 public:
  static constexpr std::size_t kCapacity = Capacity;

  Text() = default;
  Text(std::string_view value) { Set(value); }  // NOLINT: cutting conversion is the point
  Text(const char* value) { Set(value); }        // NOLINT
  template <std::size_t Other>
  Text(const Text<Other>& other) { Set(other.View()); }  // NOLINT

  Text& operator=(std::string_view value) { Set(value); return *this; }
  Text& operator=(const char* value) { Set(value); return *this; }
  template <std::size_t Other>
  Text& operator=(const Text<Other>& other) { Set(other.View()); return *this; }

  void Set(std::string_view value) {
    length_ = static_cast<std::uint8_t>(value.size() < Capacity ? value.size() : Capacity);
    if (length_ != 0) std::memmove(chars_, value.data(), length_);
  }
  void Append(std::string_view value) {
    std::size_t room = Capacity - length_;
    std::size_t n = value.size() < room ? value.size() : room;
    if (n != 0) std::memmove(chars_ + length_, value.data(), n);
    length_ = static_cast<std::uint8_t>(length_ + n);
  }
  void Append(char c) {
    if (length_ < Capacity) chars_[length_++] = c;
  }
  // Puts c in front; the last character falls off when the text is full.
  void Prepend(char c) {
    std::size_t keep = length_ < Capacity ? length_ : Capacity - 1;
    std::memmove(chars_ + 1, chars_, keep);
    chars_[0] = c;
    length_ = static_cast<std::uint8_t>(keep + 1);
  }
  // Removes up to count characters starting at pos; out-of-range parts are ignored.
  void Erase(std::size_t pos, std::size_t count) {
    if (pos >= length_) return;
    if (count > length_ - pos) count = length_ - pos;
    std::memmove(chars_ + pos, chars_ + pos + count, length_ - pos - count);
    length_ = static_cast<std::uint8_t>(length_ - count);
  }
  void Truncate(std::size_t n) {
    if (n < length_) length_ = static_cast<std::uint8_t>(n);
  }
  void Clear() { length_ = 0; }

  bool Empty() const { return length_ == 0; }
  std::size_t Length() const { return length_; }
  char operator[](std::size_t i) const { return i < length_ ? chars_[i] : '\0'; }
  void SetAt(std::size_t i, char c) {
    if (i < length_) chars_[i] = c;
  }
  std::string_view View() const { return std::string_view(chars_, length_); }
  bool operator==(std::string_view other) const { return View() == other; }

 private:
  char chars_[Capacity] = {};
  std::uint8_t length_ = 0;
};

// Folds a to z to A to Z; every other character, accented letters included,
// stays as it is.
constexpr char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr std::uint8_t UpperCase(std::uint8_t c) {
  return static_cast<std::uint8_t>(UpperCase(static_cast<char>(c)));
}

// A caller's name or info comes from a file or the command line and is
// shown on the sysop's screen and stored for later callers: it keeps no
// control character. Removes 00h-1Fh and 7Fh; 80h-FFh (code page 437's
// accented letters) stay.
constexpr bool IsControlCharacter(char c) {
  return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
}
template <std::size_t N>
void RemoveControlCharacters(Text<N>& text) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.Length(); ++i) {
    if (!IsControlCharacter(text[i])) text.SetAt(kept++, text[i]);
  }
  text.Truncate(kept);
}

// The characters of text from position pos on (empty when pos is at or past
// its end). Unlike substr it has no failure path, so the program needs
// nothing of the C++ runtime library for it.
constexpr std::string_view TextAfter(std::string_view text, std::size_t pos) {
  return pos < text.size() ? std::string_view(text.data() + pos, text.size() - pos) : std::string_view();
}

// The first count characters of text (all of it when it is shorter), with
// no failure path either.
constexpr std::string_view TextFirst(std::string_view text, std::size_t count) {
  return std::string_view(text.data(), count < text.size() ? count : text.size());
}

using Text255 = Text<255>;
using Text79 = Text<79>;
using Text39 = Text<39>;
