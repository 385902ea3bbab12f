// What hostile typing is made of: every byte in a shuffled order, long
// runs of random bytes that hold none of a prompt's answers, and the lines
// of the thought file they leave.
#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

// Every byte from 0 to 255 but those in `leaveOut`, in an order of the seed.
inline std::string AllBytesShuffled(unsigned seed, const std::string& leaveOut) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    if (leaveOut.find(static_cast<char>(b)) == std::string::npos) bytes += static_cast<char>(b);
  }
  std::mt19937 random(seed);
  std::shuffle(bytes.begin(), bytes.end(), random);
  return bytes;
}

// `count` random bytes of the seed, none of them in `leaveOut`.
inline std::string RandomBytesWithout(std::size_t count, unsigned seed, const std::string& leaveOut) {
  std::mt19937 random(seed);
  std::string bytes(count, ' ');
  for (char& c : bytes) {
    do {
      c = static_cast<char>(random());
    } while (leaveOut.find(c) != std::string::npos);
  }
  return bytes;
}

// The lines of a file whose lines end in CR LF, without their ends.
inline std::vector<std::string> CrLfLines(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t end = file.find("\r\n", at);
    if (end == std::string::npos) end = file.size();
    lines.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}
