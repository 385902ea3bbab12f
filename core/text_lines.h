// Text-file lines, by the rules every text file of the door is read with.
//
// A line ends at CR (13), and one LF (10) right after the CR is skipped.
// With TextLinesEndAtLf a lone LF ends a line too (files written on Linux).
// Ctrl-Z (26) or the physical end ends the file, and a Ctrl-Z is never
// passed. A line longer than 255 characters keeps its first 255 and the
// rest is skipped. A read at the end gives an empty line.
//
// A line is looked at for kLongestTextLine characters at most: one that
// goes on past them keeps its first 255 and the file counts as ending
// there, as at a Ctrl-Z. No text file of the door holds such a line; a file
// of one endless line (gigabytes of NULs in a sparse file) is not read to
// its end, and seeking on to a line end would read it all the same.
//
// The rules work on any byte source with Peek() (the next byte, or -1 at
// the physical end), Skip() (past it) and End() (no more bytes from now
// on): the DOS text-file reader's buffered file, or bytes in memory
// (TextBytes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/text.h"

enum TextLineEnds : std::uint8_t { TextLinesEndAtCr, TextLinesEndAtLf };

inline constexpr int kTextEndMark = 26;  // Ctrl-Z
inline constexpr std::size_t kLongestTextLine = 65536;  // characters of one line looked at

template <class Source>
bool TextAtEnd(Source& source) {
  int c = source.Peek();
  return c < 0 || c == kTextEndMark;
}

template <class Source>
void ReadTextLineFrom(Source& source, TextLineEnds ends, Text255& line) {
  line.Clear();
  for (std::size_t length = 0;; ++length) {
    int c = source.Peek();
    if (c < 0 || c == kTextEndMark) return;
    bool lineEnd = c == 13 || (c == 10 && ends == TextLinesEndAtLf);
    if (!lineEnd && length == kLongestTextLine) {
      source.End();
      return;
    }
    source.Skip();
    if (c == 13) {
      if (source.Peek() == 10) source.Skip();
      return;
    }
    if (lineEnd) return;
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
  void End() { position = size; }
};
