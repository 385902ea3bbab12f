// What the board shows at its prompts, as the tests look for it on a
// screen or a caller's line.
#pragma once

#include <string>

inline const std::string kTitle = "QUILLBOX v1.5 - A thought for the next caller.";
inline const std::string kQuestion = "Leave A Thought Or Comment For The Next Caller? [y/N]: ";
inline const std::string kEntry =
    "ENTER Your Message, Comment, Or Thought Now. A Blank Line To End!";
inline const std::string kCommand = "ENTER COMMAND: <Q>uit, <A>bort, <S>ave, <L>ist: ";

// Everything between the first title line and the question: the stored
// thought as the caller is shown it, or "<missing>".
inline std::string Shown(const std::string& screen) {
  std::size_t title = screen.find("QUILLBOX v1.5");
  std::size_t question = screen.find(kQuestion);
  if (title == std::string::npos || question == std::string::npos) return "<missing>";
  std::size_t start = screen.find("\r\n", title) + 2;
  return screen.substr(start, question - start);
}
