/*
 * Turns the lines or bytes of a drop file into plain field structs, with small tables saying where
 * each kind keeps each field. A caller looks up a layout by switch letter and passes it to the
 * matching parser. Text parsers pull numbered lines through a callback, while record parsers work
 * on a zero-padded copy of the bytes. The parsers for start-up's fields and those for the caller's
 * other fields run independently. Each of them resets its output struct first, and nothing is kept
 * between calls.
 */
#include "core/drop_parse.h"

#include "core/numbers.h"
#include "core/text.h"

namespace {

// Ties a switch letter to its layout. The rows below fill the layout by position, so their values
// must stay in the order in which TextDropLayout declares its members.
struct TextKind {
  char letter;
  TextDropLayout layout;
};

// Name, time (unit), page and port lines of each text kind, and its extra step.
const TextKind kTextKinds[] = {
    {'2', {"Jumper.Dat", 5, 8, true, NoLine, 9, 4, ExtraJumperDat}},
    {'4', {"Chain.Txt", 2, 16, false, 10, 21, 1, ExtraChainTxt}},
    {'5', {"CurrUser.BBS", 1, 13, true, NoLine, 6, 1, ExtraNone}},
    {'6', {"SFDoors.Dat", 2, 7, true, NoLine, 6, 1, ExtraSFDoorsDat}},
    {'D', {"Door.Sys", 1, 4, true, NoLine, 2, 1, ExtraNone}},
    {'F', {"UserInfo.Txt", 1, 4, false, NoLine, 5, 1, ExtraNone}},
    {'H', {"Info.Txt", 1, 7, true, NoLine, 3, 1, ExtraInfoLocal}},
    {'M', {"Number.Txt", 1, 4, false, NoLine, 5, 1, ExtraNone}},
    {'R', {"DoorInfo.Def", 7, 12, true, NoLine, 4, 4, ExtraLastName}},
    {'S', {"Door.Sys", 10, 19, true, 21, 1, 4, ExtraNone}},
    {'W', {"CallInfo.BBS", 1, 5, true, 23, 29, 4, ExtraCallInfoLocal}},
};

// With no page and no local offset, the page length stays unknown and the port byte at 125 alone
// tells a local caller from a COM port.
const DropRecordLayout kPCBoardSys = {"PCBoard.Sys", 84, 25, 61, NoOffset, 125, NoOffset,
                                      StylePCBoardSys};
// The minutes at 1030 take two bytes, so this layout reaches to byte 1031. The local byte at 1024
// is looked at before the port byte at 1026.
const DropRecordLayout kLastUserDat = {"LastUser.Dat", 104, 32, 1030, 173, 1026, 1024,
                                       StyleLastUserDat};

constexpr std::uint8_t kFieldError = 5;

// Strips blanks but not tabs or other white space. The result points into the caller's characters,
// so a temporary passed in must outlive its use.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The match is case-sensitive and may lie anywhere in the line: "LOCAL" is found in "AT LOCAL",
// but not in "Local".
bool Contains(const Text255& line, std::string_view word) {
  return line.View().find(word) != std::string_view::npos;
}

// A line of a name or info field, without its control characters: they
// go before any cut, so a field full of them still leaves its text.
Text255 NameText(Text255 line) {
  RemoveControlCharacters(line);
  return line;
}

// Name, a space and more.
void JoinToName(TextDropFields& fields, const Text255& more) {
  // The space goes in even when the second part is empty, so "JOHN" joined to an empty line
  // becomes "JOHN ".
  fields.Name.Append(' ');
  fields.Name.Append(NameText(more).View());
}

// Runs after the common lines because two of the steps append to the name already read. The local
// flags are set here but not cleared, so a local sign from the port line survives.
void RunExtraStep(DropExtra extra, DropLineSource lines, void* context, TextDropFields& f) {
  switch (extra) {
    case ExtraNone:
      break;
    case ExtraLastName:
      JoinToName(f, lines(context, 8));
      break;
    case ExtraChainTxt: {
      // The first character after any blanks decides, so "0", "  0" and "0.0" all mean a local
      // caller.
      Text255 local = lines(context, 15);
      std::string_view sign = local.View();
      while (!sign.empty() && sign.front() == ' ') sign.remove_prefix(1);
      if (!sign.empty() && sign.front() == '0') f.CallerLocal = true;
      Text255 info = lines(context, 3);
      f.InfoKnown = true;
      f.Info = "#";
      f.Info.Append(NameText(lines(context, 1)).View());
      f.Info.Append(' ');
      f.Info.Append(NameText(info).View());
      break;
    }
    case ExtraCallInfoLocal:
      if (Contains(lines(context, 28), "LOCAL")) f.CallerLocal = true;
      break;
    case ExtraJumperDat:
      JoinToName(f, lines(context, 6));
      f.InfoKnown = true;
      f.Info = NameText(lines(context, 3));
      break;
    case ExtraInfoLocal:
      if (Contains(lines(context, 2), "LOCAL")) f.CallerLocal = true;
      break;
    case ExtraSFDoorsDat:
      f.InfoKnown = true;
      f.Info = "#";
      f.Info.Append(NameText(lines(context, 1)).View());
      // The whole line is compared here, unlike the first-character test for Chain.Txt.
      if (lines(context, 5) == "0") f.ForcedLocal = true;
      break;
  }
}

// A text field of a record: cut before its first NUL when it holds one,
// otherwise without its trailing spaces; then without control characters.
template <std::size_t N>
void TakeTextField(Text<N>& destination, const std::uint8_t* bytes, std::size_t offset, std::size_t length) {
  // The view is built with an explicit length because a record field need not end in a NUL. Offset
  // plus length must stay within kDropRecordBytes.
  destination = std::string_view(reinterpret_cast<const char*>(bytes) + offset, length);
  std::string_view text = destination.View();
  std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) {
    // Blanks in front of the NUL stay: "JOE", two blanks and a NUL give "JOE" with both blanks.
    destination.Truncate(nul);
  } else {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    destination.Truncate(text.size());
  }
  // This has to follow the cut, since a NUL is a control character too. Removed first, "JOE", NUL,
  // "XX" would become "JOEXX" instead of "JOE".
  RemoveControlCharacters(destination);
}

// The first bytes of a file in a buffer of every offset a record names,
// zero past the file's end.
struct RecordBytes {
  // A fixed-size copy lets the parsers index their offsets without checking the file's size. With
  // a size of 0, data is not read at all.
  std::uint8_t bytes[kDropRecordBytes];
  RecordBytes(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < kDropRecordBytes; ++i) bytes[i] = i < size ? data[i] : 0;
  }
  std::int16_t Int16(std::size_t offset) const {
    // The low byte comes first: E8h 03h gives 1000, and FFh FFh gives -1. The offset must leave
    // room for the second byte.
    return static_cast<std::int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  }
};

// Takes the COM number minus one, so callers convert their own form of the number first and work
// out the IRQ from that form.
DropPort ComPort(std::uint16_t comIndex, bool irq3) {
  DropPort port;
  port.Sign = DropPortCom;
  port.ComIndex = comIndex;
  port.Irq3 = irq3;
  return port;
}

}  // namespace

const TextDropLayout* TextDropLayoutFor(char switchLetter) {
  for (const TextKind& kind : kTextKinds) {
    // The pointer leads into a constant table, so it stays valid for the whole run and the caller
    // frees nothing.
    if (kind.letter == switchLetter) return &kind.layout;
  }
  return nullptr;
}

const DropRecordLayout* DropRecordLayoutFor(char switchLetter) {
  if (switchLetter == 'P') return &kPCBoardSys;
  if (switchLetter == 'O') return &kLastUserDat;
  return nullptr;
}

// On failure, minutes keeps the value it had.
bool DropTimeMinutes(std::string_view line, bool inMinutes, std::int16_t& minutes) {
  double value = 0;
  if (!TextToReal(Trimmed(line), value)) return false;
  minutes = WholeMinutes(value, inMinutes);
  return true;
}

bool DropPageLength(std::string_view line, std::uint8_t& length) {
  std::int32_t value = 0;
  if (!TextToInteger(Trimmed(line), value)) return false;
  // The value is narrowed to a byte before the comparison below, so 256 counts as 0.
  length = static_cast<std::uint8_t>(value);
  // 25 becomes 24, while 24 stays 24.
  if (length > 24) --length;
  return true;
}

DropPort DropPortFromLine(std::string_view line, std::uint8_t column) {
  DropPort port;
  // Column 0 is refused first, because subtracting 1 from it would index far outside the line.
  if (column == 0 || line.size() < column) return port;
  char sign = line[column - 1u];
  if (sign == '0') {
    port.Sign = DropPortLocal;
  } else if (sign >= '1' && sign <= '4') {
    port = ComPort(static_cast<std::uint16_t>(sign - '1'), sign == '2' || sign == '4');
  }
  return port;
}

std::uint8_t ParseTextDrop(const TextDropLayout& layout, bool withPort, DropLineSource lines,
                           void* context, TextDropFields& fields) {
  // Starting from defaults means that after an error return, the fields not yet reached are empty
  // or zero rather than left from an earlier parse.
  fields = TextDropFields{};
  if (layout.NameLine != NoLine) {
    fields.NameKnown = true;
    fields.Name = NameText(lines(context, layout.NameLine));
  }
  if (layout.TimeLine != NoLine) {
    // The flag says that the kind has the line, not that the line parsed: it is already set when a
    // bad time ends the parse. PageKnown works the same way.
    fields.TimeKnown = true;
    if (!DropTimeMinutes(lines(context, layout.TimeLine).View(), layout.TimeInMinutes, fields.Minutes)) {
      return kFieldError;
    }
  }
  if (layout.PageLine != NoLine) {
    fields.PageKnown = true;
    if (!DropPageLength(lines(context, layout.PageLine).View(), fields.PageLength)) return kFieldError;
  }
  // Without withPort the port line is not even requested, and a local sign can then come only from
  // the extra step.
  if (withPort) {
    fields.Port = DropPortFromLine(lines(context, layout.PortLine).View(), layout.PortColumn);
    if (fields.Port.Sign == DropPortLocal) fields.CallerLocal = true;
  }
  RunExtraStep(layout.Extra, lines, context, fields);
  return 0;
}

void ParseDropRecord(const DropRecordLayout& layout, const std::uint8_t* data, std::size_t size,
                     RecordDropFields& fields) {
  fields = RecordDropFields{};
  const RecordBytes record(data, size);
  const std::uint8_t* bytes = record.bytes;
  TakeTextField(fields.Name, bytes, layout.NameOffset, layout.NameLength);
  fields.Minutes = record.Int16(layout.TimeOffset);
  if (layout.PageOffset != NoOffset) {
    fields.PageKnown = true;
    fields.PageLength = bytes[layout.PageOffset];
    // This record stores the page length two lower than the value used: a stored 22 becomes 24,
    // and a stored 23 becomes 25, which the next line brings down to 24.
    if (layout.Style == StyleLastUserDat) fields.PageLength = static_cast<std::uint8_t>(fields.PageLength + 2);
    if (fields.PageLength > 24) --fields.PageLength;
  }
  std::uint8_t port = bytes[layout.PortOffset];
  if (layout.Style == StyleLastUserDat) {
    // The local byte decides; the port byte counts from 0 and is kept as it
    // stands (a number above 3 names no port, which the port set-up refuses).
    if (layout.LocalOffset != NoOffset && bytes[layout.LocalOffset] == 0) {
      // The port byte is ignored here, so the COM index stays 0.
      fields.Port.Sign = DropPortLocal;
    } else {
      // Counting from 0, ports 1 and 3 are COM2 and COM4, the two on IRQ 3.
      fields.Port = ComPort(port, port == 1 || port == 3);
    }
    fields.InfoKnown = true;
    TakeTextField(fields.Info, bytes, 0, 36);
  } else if (port == 0 || port == '0' || port == 'L') {
    // The PCBoard byte may be a binary number or a character, so 2 and "2" both mean COM2. A file
    // that ends before this byte reads as 0 and counts as local. Any other value, such as a blank,
    // leaves the port sign at none.
    fields.Port.Sign = DropPortLocal;
  } else if (port >= 1 && port <= 4) {
    fields.Port = ComPort(static_cast<std::uint16_t>(port - 1), port == 2 || port == 4);
  } else if (port >= '1' && port <= '4') {
    fields.Port = ComPort(static_cast<std::uint16_t>(port - '1'), port == '2' || port == '4');
  }
}

void ParseFixedDrop(const std::uint8_t* data, std::size_t size, FixedDropFields& fields) {
  fields = FixedDropFields{};
  const RecordBytes record(data, size);
  // A NUL in the name's first place does not cut it; only its trailing
  // spaces go then.
  fields.Name = std::string_view(reinterpret_cast<const char*>(record.bytes) + 14, 25);
  std::string_view name = fields.Name.View();
  std::size_t nul = name.find('\0');
  if (nul != std::string_view::npos && nul >= 1) {
    fields.Name.Truncate(nul);
  } else {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    fields.Name.Truncate(name.size());
  }
  // This also removes a NUL in the first place, which the cut above leaves alone: NUL followed by
  // "JOE" ends up as "JOE".
  RemoveControlCharacters(fields.Name);
  // The false marks the stored value as seconds.
  fields.Minutes = WholeMinutes(MbfSingleToReal(record.bytes + 76), false);
  fields.CallerLocal = record.bytes[10] == 'L';
}

// ------------------------------------------------- the caller's other fields

namespace {

// How a kind's graphics line says whether the caller has ANSI.
enum DropAnsiWords : std::uint8_t {
  AnsiGraphicsMode,  // DOOR.SYS: "GR" or "RIP" yes, "NG" or "7E" (7 bits, even parity) no
  AnsiNumber,        // 0 no, any other number yes (DORINFOn.DEF: 1 ANSI, 2 AVATAR, 3 both)
  AnsiColorMono,     // "COLOR" yes, "MONO" no
  AnsiTrueFalse,     // "TRUE" yes, "FALSE" no
};

// How a kind's speed line gives the speed.
enum DropBaudForm : std::uint8_t {
  BaudNumber,        // the number in front ("0" or no number: local)
  BaudCallInfoCode,  // CALLINFO.BBS: 1 300, 2 1200, 0 2400, 3 9600, 4 19200, 5 local
};

// One row per kind that holds such fields. A letter without a row, such as 'D', yields defaults
// and no line requests.
struct TextCallerKind {
  char letter;
  std::uint8_t realName, alias, location, node, security, baud, ansi;  // line numbers, NoLine for none
  DropBaudForm baudForm;
  DropAnsiWords ansiWords;
};

const TextCallerKind kTextCallerKinds[] = {
    {'4', 3, 2, NoLine, NoLine, 11, 20, 14, BaudNumber, AnsiNumber},           // CHAIN.TXT
    {'6', NoLine, NoLine, 32, 24, 11, 5, 10, BaudNumber, AnsiTrueFalse},       // SFDOORS.DAT
    {'R', NoLine, NoLine, 9, NoLine, 11, 5, 10, BaudNumber, AnsiNumber},       // DORINFOn.DEF
    {'S', 10, 36, 11, 4, 15, 2, 20, BaudNumber, AnsiGraphicsMode},             // DOOR.SYS
    {'W', NoLine, NoLine, 3, 35, 4, 2, 6, BaudCallInfoCode, AnsiColorMono},    // CALLINFO.BBS
};

// The number a field begins with, after blanks: at most nine digits, so it
// fits; false when no digit comes first.
bool LeadingNumber(std::string_view text, std::int32_t& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::int32_t number = 0;
  std::size_t digits = 0;
  // Reading stops at the first non-digit or after nine digits: "38400 BAUD,N,8,1" gives 38400, and
  // "1234567890" gives 123456789. A sign is not a digit, so "-1" fails.
  while (digits < text.size() && digits < 9 && text[digits] >= '0' && text[digits] <= '9') {
    number = number * 10 + (text[digits] - '0');
    ++digits;
  }
  if (digits == 0) return false;
  value = number;
  return true;
}

// Only the text is folded to upper case, so the word must be given in upper case. " gr " matches
// "GR", but "GRX" does not.
bool SameWord(std::string_view text, std::string_view word) {
  text = Trimmed(text);
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (UpperCase(text[i]) != word[i]) return false;
  }
  return true;
}

// The graphics flag, when the text says yes or no in the kind's words.
void TakeAnsi(std::string_view text, DropAnsiWords words, DropCallerFields& f) {
  int answer = -1;  // -1: says neither
  std::int32_t number = 0;
  switch (words) {
    case AnsiGraphicsMode:
      if (SameWord(text, "GR") || SameWord(text, "RIP")) answer = 1;
      if (SameWord(text, "NG") || SameWord(text, "7E")) answer = 0;
      break;
    case AnsiNumber:
      // Any leading number other than 0 counts as yes; a line without one leaves the answer open.
      if (LeadingNumber(text, number)) answer = number != 0 ? 1 : 0;
      break;
    case AnsiColorMono:
      if (SameWord(text, "COLOR")) answer = 1;
      if (SameWord(text, "MONO")) answer = 0;
      break;
    case AnsiTrueFalse:
      if (SameWord(text, "TRUE")) answer = 1;
      if (SameWord(text, "FALSE")) answer = 0;
      break;
  }
  // Returning here keeps AnsiKnown false, so a caller can tell "no ANSI" from "not said".
  if (answer < 0) return;
  f.AnsiKnown = true;
  f.Ansi = answer == 1;
}

void TakeBaud(std::string_view text, DropBaudForm form, DropCallerFields& f) {
  std::int32_t number = 0;
  if (!LeadingNumber(text, number)) return;  // "KB", "Local": local, which is 0 already
  if (form == BaudNumber) {
    f.Baud = number;
    return;
  }
  // Indexed by the code in the file: code 0 gives 2400 and code 3 gives 9600.
  constexpr std::int32_t kCallInfoSpeeds[] = {2400, 300, 1200, 9600, 19200, 0};
  // A code above 5 is outside the table and leaves the speed at 0.
  if (number >= 0 && number <= 5) f.Baud = kCallInfoSpeeds[number];
}

// A whole-line text field, without the blanks around it.
void TakeText(Text39& destination, std::string_view text) { destination = Trimmed(text); }

// When no digit leads the text, destination keeps its value, which is the default from the
// parser's reset.
void TakeNumber(std::int32_t& destination, std::string_view text) {
  std::int32_t number = 0;
  if (LeadingNumber(text, number)) destination = number;
}

int HexValue(char c) {
  c = UpperCase(c);
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void ParseTextDropCaller(char kind, DropLineSource lines, void* context, DropCallerFields& fields) {
  fields = DropCallerFields{};
  for (const TextCallerKind& k : kTextCallerKinds) {
    if (k.letter != kind) continue;
    if (k.realName != NoLine) TakeText(fields.RealName, lines(context, k.realName).View());
    if (k.alias != NoLine) TakeText(fields.Alias, lines(context, k.alias).View());
    if (k.location != NoLine) TakeText(fields.Location, lines(context, k.location).View());
    if (k.node != NoLine) TakeNumber(fields.Node, lines(context, k.node).View());
    if (k.security != NoLine) TakeNumber(fields.Security, lines(context, k.security).View());
    if (k.baud != NoLine) TakeBaud(lines(context, k.baud).View(), k.baudForm, fields);
    if (k.ansi != NoLine) TakeAnsi(lines(context, k.ansi).View(), k.ansiWords, fields);
    return;
  }
}

void ParseRecordDropCaller(char kind, const std::uint8_t* data, std::size_t size, DropCallerFields& fields) {
  fields = DropCallerFields{};
  const RecordBytes record(data, size);
  const std::uint8_t* bytes = record.bytes;
  Text39 speed;
  switch (kind) {
    case 'P':
      if (bytes[11] == 'Y') {
        fields.AnsiKnown = fields.Ansi = true;
      } else if (bytes[11] == 'N' || bytes[11] == '7') {
        // Ansi is already false from the reset, so setting the known flag alone records a "no".
        fields.AnsiKnown = true;
      }
      // "19200" gives 19200; "Local" has no leading digit, so the speed stays 0.
      TakeTextField(speed, bytes, 18, 5);
      TakeBaud(speed.View(), BaudNumber, fields);
      // The byte is the number itself, so a blank would otherwise read as node 32. Zero also
      // covers a file too short to hold the byte.
      if (bytes[111] != ' ' && bytes[111] != 0) fields.Node = bytes[111];
      break;
    case 'O':
      // The same fields as start-up's name and caller info, read the same way.
      TakeTextField(fields.Alias, bytes, 0, 36);
      TakeTextField(fields.RealName, bytes, 104, 32);
      // The two names are kept as a pair: if either is empty, both are cleared.
      if (fields.Alias.Empty() || fields.RealName.Empty()) {
        fields.Alias.Clear();
        fields.RealName.Clear();
      }
      break;
    case '1':
    case '7':
      TakeTextField(speed, bytes, 10, 4);
      TakeBaud(speed.View(), BaudNumber, fields);
      // Both characters must match. Anything else, including the zeros past a short file's end,
      // leaves the graphics unknown.
      if (bytes[56] == '-' && bytes[57] == '1') {
        fields.AnsiKnown = fields.Ansi = true;
      } else if (bytes[56] == ' ' && bytes[57] == '0') {
        fields.AnsiKnown = true;
      }
      break;
    default:
      break;
  }
}

std::int32_t DropNodeFromFileName(char kind, std::string_view fileName) {
  // DorInfo<digit>.Def, LastUS<hex><hex>.Dat.
  if (kind == 'R' && fileName.size() == 12 && SameWord(TextFirst(fileName, 7), "DORINFO") &&
      SameWord(TextAfter(fileName, 8), ".DEF")) {
    // The length test makes index 7 valid: "DORINFO5.DEF" gives 5, and a letter in that place
    // gives 0.
    return fileName[7] >= '0' && fileName[7] <= '9' ? fileName[7] - '0' : 0;
  }
  if (kind == 'O' && fileName.size() == 12 && SameWord(TextFirst(fileName, 6), "LASTUS") &&
      SameWord(TextAfter(fileName, 8), ".DAT")) {
    int high = HexValue(fileName[6]);
    int low = HexValue(fileName[7]);
    // "LASTUS1F.DAT" gives 1 * 16 + 15 = 31. If either character is not hexadecimal, control falls
    // through to 0.
    if (high >= 0 && low >= 0) return high * 16 + low;
  }
  return 0;
}

// ------------------------------------------------------------- DOOR32.SYS

namespace {

// Values count up from 1 and are passed to the line source as line numbers, so inserting or
// reordering a name shifts those after it.
enum Door32Line : std::uint8_t {
  Door32CommLine = 1, Door32HandleLine, Door32BaudLine, Door32BbsLine, Door32UserLine,
  Door32RealNameLine, Door32HandleNameLine, Door32LevelLine, Door32MinutesLine,
  Door32EmulationLine, Door32NodeLine,
};

// A line as a number of digits alone (blanks around them), at most `most`
// of them; false otherwise.
bool DigitsOnly(std::string_view text, std::size_t most, std::int32_t& value) {
  text = Trimmed(text);
  // The limit also guards the sum below against overflow: up to nine digits fit in 32 bits, and
  // the callers here pass 1 and 6.
  if (text.empty() || text.size() > most) return false;
  std::int32_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  value = number;
  return true;
}

}  // namespace

bool IsDoor32FileName(std::string_view path) {
  std::size_t cut = path.find_last_of("/\\:");
  std::string_view name = cut == std::string_view::npos ? path : TextAfter(path, cut + 1);
  // The length test is needed because SameWord ignores outer blanks: without it, a name with a
  // blank in front would match too.
  return name.size() == 10 && SameWord(name, "DOOR32.SYS");
}

std::uint8_t ParseDoor32Drop(DropLineSource lines, void* context, Door32Fields& fields) {
  fields = Door32Fields{};
  std::int32_t comm = 0;
  // An empty line, "3" and "-1" all stop the parse here, before anything else is read.
  if (!DigitsOnly(lines(context, Door32CommLine).View(), 1, comm) || comm > Door32Telnet) return kFieldError;
  fields.Comm = static_cast<Door32Comm>(comm);
  std::int32_t handle = 0;
  // A bad handle is not an error: "-1" is not digits alone, so the default of -1 stands.
  if (DigitsOnly(lines(context, Door32HandleLine).View(), 6, handle)) fields.Handle = handle;
  if (!DropTimeMinutes(lines(context, Door32MinutesLine).View(), true, fields.Minutes)) return kFieldError;
  // Control characters go first because removing them can expose blanks: "JOE" followed by a blank
  // and a CR becomes "JOE" only in this order.
  fields.Name = Trimmed(NameText(lines(context, Door32RealNameLine)).View());
  // The test follows the trimming, so a real-name line of blanks also falls back to the handle.
  if (fields.Name.Empty()) fields.Name = Trimmed(NameText(lines(context, Door32HandleNameLine)).View());
  return 0;
}

void ParseDoor32Caller(DropLineSource lines, void* context, DropCallerFields& fields) {
  fields = DropCallerFields{};
  TakeText(fields.RealName, NameText(lines(context, Door32RealNameLine)).View());
  TakeText(fields.Alias, NameText(lines(context, Door32HandleNameLine)).View());
  TakeText(fields.BbsName, NameText(lines(context, Door32BbsLine)).View());
  TakeNumber(fields.UserNumber, lines(context, Door32UserLine).View());
  TakeNumber(fields.Security, lines(context, Door32LevelLine).View());
  TakeNumber(fields.Node, lines(context, Door32NodeLine).View());
  TakeBaud(lines(context, Door32BaudLine).View(), BaudNumber, fields);
  std::int32_t emulation = 0;
  // The line must be a single digit: "0" is a known no, "3" a yes, while "5" or "1 ANSI" leaves
  // the flag unknown.
  if (DigitsOnly(lines(context, Door32EmulationLine).View(), 1, emulation) && emulation <= 4) {
    fields.AnsiKnown = true;
    fields.Ansi = emulation != 0;
  }
}
