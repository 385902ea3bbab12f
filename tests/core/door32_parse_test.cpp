// DOOR32.SYS parsed from memory: the comm type and handle, the minutes,
// the name, and the emulation's word on ANSI, each line as a BBS or a
// hostile file may write it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/drop_parse.h"
#include "core/text_lines.h"

namespace {

// Feeds DOOR32.SYS text held in a string to the parsers and checks the fields and error codes that
// come out. Door32 builds a file, and LineOf hands the parser line n of it through an untyped
// context pointer. Since LineOf starts again at the first byte on each call, lines can be asked
// for in any order and no read position has to be kept. The startup fields and the caller's fields
// go through separate parse calls on files from the same builder. The file name test needs no
// file.
Text255 LineOf(void* context, std::uint8_t n) {
  const std::string& bytes = *static_cast<std::string*>(context);
  TextBytes source{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  Text255 line;
  // n counts from 1: for n = 3 the loop reads three lines and the last one stays in `line`. With n
  // = 0 nothing is read and the default Text255 comes back.
  for (std::uint8_t i = 0; i < n; ++i) ReadTextLineFrom(source, TextLinesEndAtLf, line);
  return line;
}

// An 11-line DOOR32.SYS with lines 1, 2, 6, 7, 9 and 10 as given.
std::string Door32(const std::string& comm, const std::string& handle, const std::string& real,
                   const std::string& alias, const std::string& minutes, const std::string& emulation) {
  return comm + "\n" + handle + "\n38400\nBBS 1.0\n5\n" + real + "\n" + alias + "\n20\n" + minutes + "\n" +
         emulation + "\n3\n";
}

TEST(Door32Parse, StartUpsFieldsAndTheirFaults) {
  struct {
    const char* name;
    std::string file;
    std::uint8_t error;
    Door32Comm comm;
    std::int32_t handle;
    const char* shown;
  } cases[] = {
      {"telnet", Door32("2", "7", "Jane Doe", "Owl", "45", "1"), 0, Door32Telnet, 7, "Jane Doe"},
      {"serial, blanks around", Door32(" 1 ", " 12 ", "  Jane Doe ", "Owl", " 45", "1"), 0, Door32Serial, 12,
       "Jane Doe"},
      {"local", Door32("0", "0", "Jane Doe", "Owl", "45", "1"), 0, Door32Local, 0, "Jane Doe"},
      {"no real name: the handle", Door32("2", "7", "", "Owl", "45", "1"), 0, Door32Telnet, 7, "Owl"},
      {"controls out of the name", Door32("2", "7", "\x1b[2JJane\x07", "Owl", "45", "1"), 0, Door32Telnet, 7,
       "[2JJane"},
      {"a handle of seven digits is none", Door32("2", "1234567", "A", "B", "45", "1"), 0, Door32Telnet, -1, "A"},
      {"a handle that is no number", Door32("2", "COM1", "A", "B", "45", "1"), 0, Door32Telnet, -1, "A"},
      {"a comm type of 3", Door32("3", "7", "A", "B", "45", "1"), 5, Door32Local, -1, ""},
      {"a comm type that is no number", Door32("telnet", "7", "A", "B", "45", "1"), 5, Door32Local, -1, ""},
      {"minutes that are no number", Door32("2", "7", "A", "B", "lots", "1"), 5, Door32Telnet, 7, ""},
      {"an empty file", "", 5, Door32Local, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = c.file;
    Door32Fields fields;
    EXPECT_EQ(ParseDoor32Drop(LineOf, &file, fields), c.error);
    // Rows with an error compare the code alone, so their comm, handle and name columns are not
    // checked.
    if (c.error != 0) continue;
    EXPECT_EQ(fields.Comm, c.comm);
    EXPECT_EQ(fields.Handle, c.handle);
    // A constant will do because the rows that parse all give 45 minutes, one of them with a
    // leading blank.
    EXPECT_EQ(fields.Minutes, 45);
    EXPECT_EQ(fields.Name.View(), c.shown);
  }
}

TEST(Door32Parse, TheEmulationSaysAnsiOrNot) {
  struct {
    const char* emulation;
    // Where `known` is false, `ansi` must be false as well, so an unreadable emulation never
    // claims ANSI.
    bool known, ansi;
  } cases[] = {
      {"0", true, false}, {"1", true, true}, {"2", true, true}, {"3", true, true},
      {"4", true, true},  {"5", false, false}, {"", false, false}, {"ANSI", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.emulation);
    std::string file = Door32("2", "7", "Jane Doe", "Owl", "45", c.emulation);
    DropCallerFields fields;
    ParseDoor32Caller(LineOf, &file, fields);
    EXPECT_EQ(fields.AnsiKnown, c.known);
    EXPECT_EQ(fields.Ansi, c.ansi);
    // Checked in each row, so an emulation of "5" or "ANSI" must not cost the caller the fields on
    // other lines.
    EXPECT_EQ(fields.Node, 3);
    EXPECT_EQ(fields.UserNumber, 5);
    EXPECT_EQ(fields.BbsName.View(), "BBS 1.0");
  }
}

TEST(Door32Parse, TheFileIsKnownByItsLastNameInAnyCase) {
  EXPECT_TRUE(IsDoor32FileName("door32.sys"));
  EXPECT_TRUE(IsDoor32FileName("/srv/bbs/node1/DOOR32.SYS"));
  EXPECT_TRUE(IsDoor32FileName("C:\\MYSTIC\\TEMP1\\Door32.Sys"));
  EXPECT_FALSE(IsDoor32FileName("/srv/bbs/node1"));
  // The trailing slash leaves nothing after the last separator, so a directory of that name does
  // not count.
  EXPECT_FALSE(IsDoor32FileName("/srv/door32.sys/"));
  EXPECT_FALSE(IsDoor32FileName("xdoor32.sys"));
  EXPECT_FALSE(IsDoor32FileName("/S:/srv/bbs/node1"));
}

}  // namespace
