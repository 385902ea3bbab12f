// Binary drop files for the tests at both levels: records built from the
// bytes placed at their offsets, PCBoard.Sys and LastUser.Dat of the record
// layouts, and the fixed layout of old PCBoard.Sys and Auntie.Sys.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace {

using RecordFields = std::map<int, std::string>;  // offset -> bytes placed there

// A zero-filled record of `size` bytes with the given bytes set.
inline std::string Record(std::size_t size, const RecordFields& fields) {
  std::string bytes(size, '\0');
  for (const auto& [offset, text] : fields) bytes.replace(offset, text.size(), text);
  return bytes;
}

inline std::string Int16(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

inline std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

inline std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

// PCBoard.Sys of the record layout: the minutes at 61, the name at 84, the
// port byte at 125.
inline std::string PCBoard(const std::string& name, int minutes, const std::string& port) {
  return Record(128, {{61, Int16(minutes)}, {84, name}, {125, port}});
}

inline const std::string kJohn25 = Padded("JOHN DOE", 25);

// LastUser.Dat: a remote caller on COM2 with 45 minutes and a 24-line page
// (stored as 22) unless changed.
struct LastUser {
  std::string second = "";  // the alias at the start
  std::string name = Padded("JOHN DOE", 32);
  int page = 22;
  int local = 1;
  int port = 1;
  int minutes = 45;
  std::size_t size = 1032;
};

inline std::string Bytes(const LastUser& u) {
  std::string bytes = Record(1032, {{0, u.second}, {104, u.name}, {173, Byte(u.page)},
                                    {1024, Byte(u.local)}, {1026, Byte(u.port)},
                                    {1030, Int16(u.minutes)}});
  bytes.resize(u.size, '\0');
  return bytes;
}

inline LastUser With(void (*change)(LastUser&)) {
  LastUser u;
  change(u);
  return u;
}

// The MBF singles of the fixed layout's time, in seconds.
inline const std::string kSixHundredSeconds("\x00\x00\x16\x8A", 4);
inline const std::string kFortyFiveMinutes("\x00\xC0\x28\x8C", 4);

// The fixed layout: the local sign at 10, the name at 14, the seconds at 76.
inline std::string Fixed(const std::string& name, const std::string& seconds, char local = 'R',
                         std::size_t size = 128) {
  std::string bytes = Record(128, {{10, std::string(1, local)}, {14, name}, {76, seconds}});
  bytes.resize(size, '\0');
  return bytes;
}

}  // namespace
