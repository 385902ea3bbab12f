// Text-file lines, by the rules every text file of the door is read with.
//
// A line ends at CR (13), and one LF (10) right after the CR is skipped.
// With TextLinesEndAtLf a lone LF ends a line too (files written on Linux).
// Ctrl-Z (26) or the physical end ends the file, and a Ctrl-Z is never
// passed. A line longer than 255 characters keeps its first 255 and the
// rest is skipped. A read at the end gives an empty line.
//
// The rules work on any byte source with Peek() (the next byte, or -1 at
// the physical end) and Skip() (past it): the DOS text-file reader's
// buffered file, or bytes in memory (TextBytes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/text.h"

enum TextLineEnds : std::uint8_t { TextLinesEndAtCr, TextLinesEndAtLf };

inline constexpr int kTextEndMark = 26;  // Ctrl-Z

template <class Source>
bool TextAtEnd(Source& source) {
  int c = source.Peek();
  return c < 0 || c == kTextEndMark;
}

template <class Source>
void ReadTextLineFrom(Source& source, TextLineEnds ends, Text255& line) {
  line.Clear();
  for (;;) {
    int c = source.Peek();
    if (c < 0 || c == kTextEndMark) return;
    source.Skip();
    if (c == 13) {
      if (source.Peek() == 10) source.Skip();
      return;
    }
    if (c == 10 && ends == TextLinesEndAtLf) return;
    line.Append(static_cast<char>(c));
  }
}

// Bytes in memory as a source.
struct TextBytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position = 0;
  int Peek() const { return position < size ? data[position] : -1; }
  void Skip() { ++position; }
};
