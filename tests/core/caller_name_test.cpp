// Caller names and info from every drop-file kind keep no control
// character: a name goes raw to the sysop's status line and into the
// thought file, so an OSC 52 clipboard write, a title or a clear screen in a
// name would reach every later terminal that shows it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "core/drop_parse.h"
#include "core/text.h"

namespace {

using namespace std::string_literals;

// A name that carries an OSC 52 clipboard write, an OSC 0 title, a clear
// screen and a code page 437 letter (82h, e acute).
const std::string kHostile = "\x1b]52;c;aGk=\x07JO\x1b]0;pwn\x1b\\HN\x1b[2J \x82T\x7f\x01\x1f"s;
const std::string kClean = "]52;c;aGk=JO]0;pwn\\HN[2J \x82T";

using Lines = std::map<int, std::string>;

Text255 LineOf(void* context, std::uint8_t n) {
  const Lines& lines = *static_cast<const Lines*>(context);
  auto it = lines.find(n);
  return it == lines.end() ? Text255() : Text255(it->second);
}

// A text kind's file: every line a time or page line needs is a number,
// the rest as given.
TextDropFields ParseText(char letter, Lines lines) {
  const TextDropLayout* layout = TextDropLayoutFor(letter);
  EXPECT_NE(layout, nullptr);
  lines.emplace(layout->TimeLine, "30");
  if (layout->PageLine != NoLine) lines.emplace(layout->PageLine, "24");
  TextDropFields fields;
  EXPECT_EQ(ParseTextDrop(*layout, true, LineOf, &lines, fields), 0);
  return fields;
}

TEST(CallerName, RemovingControlsKeepsEveryOtherByte) {
  Text255 all;
  for (int c = 0; c < 256; ++c) all.Append(static_cast<char>(c));  // the first 255
  RemoveControlCharacters(all);
  ASSERT_EQ(all.Length(), 255u - 32u - 1u);
  for (std::size_t i = 0; i < all.Length(); ++i) EXPECT_FALSE(IsControlCharacter(all[i])) << i;
  EXPECT_EQ(all[0], ' ');
  EXPECT_EQ(static_cast<unsigned char>(all[all.Length() - 1]), 0xFEu);
}

// Every text kind, through the line that holds its name.
TEST(CallerName, TextKindsDropControlsFromTheNameLine) {
  for (char letter : "2456DFHMRSW"s) {
    const TextDropLayout* layout = TextDropLayoutFor(letter);
    ASSERT_NE(layout, nullptr) << letter;
    TextDropFields f = ParseText(letter, {{layout->NameLine, kHostile}});
    std::string name(f.Name.View());
    // DORINFO and JUMPER.DAT join a last name (empty here) with a space.
    if (layout->Extra == ExtraLastName || layout->Extra == ExtraJumperDat) name.pop_back();
    EXPECT_EQ(name, kClean) << letter;
  }
}

// The cut to 39 comes after the controls are gone: a name padded out with
// them keeps its letters.
TEST(CallerName, ControlsGoBeforeTheCut) {
  const std::string padded = std::string(60, '\x1b') + "JOHN DOE";
  TextDropFields f = ParseText('S', {{10, padded}});
  EXPECT_EQ(Text39(f.Name).View(), "JOHN DOE");
}

// The parts an extra step joins to the name or puts in the info.
TEST(CallerName, JoinedNamesAndInfoDropControls) {
  TextDropFields dorinfo = ParseText('R', {{7, "JO\x0eHN"}, {8, "D\x1b[31mOE"}});
  EXPECT_EQ(dorinfo.Name.View(), "JOHN D[31mOE");
  TextDropFields jumper = ParseText('2', {{5, "JOHN"}, {6, "DOE\x07"}, {3, "\x1b]0;t\x07Sys"}});
  EXPECT_EQ(jumper.Name.View(), "JOHN DOE");
  EXPECT_EQ(jumper.Info.View(), "]0;tSys");
  TextDropFields chain = ParseText('4', {{1, "1\x1b" "7"}, {2, "JOHN"}, {3, "\x05Node"}});
  EXPECT_EQ(chain.Info.View(), "#17 Node");
  TextDropFields sfdoors = ParseText('6', {{1, "\x9b" "3\x0f"}, {2, "JOHN"}});
  EXPECT_EQ(sfdoors.Info.View(), "#\x9b" "3");
}

std::string Record(std::size_t size, const std::map<int, std::string>& fields) {
  std::string bytes(size, '\0');
  for (const auto& [offset, text] : fields) bytes.replace(offset, text.size(), text);
  return bytes;
}

const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

TEST(CallerName, RecordKindsDropControls) {
  // PCBoard.Sys: a 25-byte name padded with spaces.
  std::string name = "J\x1b]0;x\x07OHN\x7f DOE";
  std::string pcboard = Record(200, {{84, name + std::string(25 - name.size(), ' ')}});
  RecordDropFields p;
  ParseDropRecord(*DropRecordLayoutFor('P'), Bytes(pcboard), pcboard.size(), p);
  EXPECT_EQ(p.Name.View(), "J]0;xOHN DOE");

  // LastUser.Dat: the name cut at its NUL, the alias (which becomes the
  // name when the name field is empty) padded with spaces.
  std::string lastUser = Record(1100, {{0, "\x1b[2JALIAS" + std::string(31, ' ')}, {104, "JO\x08HN"}});
  RecordDropFields o;
  ParseDropRecord(*DropRecordLayoutFor('O'), Bytes(lastUser), lastUser.size(), o);
  EXPECT_EQ(o.Name.View(), "JOHN");
  EXPECT_EQ(o.Info.View(), "[2JALIAS");

  // Fixed layout: a NUL in the first place does not cut the name, and
  // goes with the other controls.
  std::string fixed = Record(100, {{14, "\0JOHN\x1b DOE\x0e"s + std::string(14, ' ')}});
  FixedDropFields x;
  ParseFixedDrop(Bytes(fixed), fixed.size(), x);
  EXPECT_EQ(x.Name.View(), "JOHN DOE");
}

}  // namespace
