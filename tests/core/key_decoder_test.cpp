/*
 * Feeds byte streams to one shared decoder and compares the keys that come out, written as text,
 * with the keys expected. Table tests hand each row's bytes to Decode; the timing tests push bytes
 * with explicit millisecond times, tick the clock forward and ask how long a pending sequence may
 * still wait. Since the decoder outlives each test, every test begins with an init call, which
 * also brings back the 50 ms delay and drops added sequences. Within a test, reading the keys
 * empties the queue, so each expectation covers what came since the last one.
 */
#include "core/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/key_transcript.h"

namespace {

// The decoder is a large record; the program has one, and so does each test.
KeyDecoder decoder;

struct Case {
  const char* name;
  // A std::string rather than a C string, so that a row can hold a NUL byte, given with its
  // length.
  std::string bytes;
  // Four hex digits for each key, scan code then character, with one blank between keys: 1E61 is
  // scan code 1Eh with 'a' (61h). An empty string expects no key at all.
  const char* keys;
};

// Three tests run this table: whole rows on the local decoder, whole rows on the caller's, and one
// byte at a time. A new row has to hold in all three. Rows with a trailing letter show where a
// swallowed sequence ends: ESC [ 9 9 q with a blank between the nines stops at the second 9, which
// is typed as 0A39 and followed by q.
const Case kCases[] = {
    // Plain bytes: the character as it is, the US keyboard's scan code.
    {"letter", "a", "1E61"},
    {"capital", "A", "1E41"},
    {"digit", "1", "0231"},
    {"space", " ", "3920"},
    {"Enter", "\r", "1C0D"},
    {"Backspace", "\x08", "0E08"},
    {"Tab", "\t", "0F09"},
    {"DEL", "\x7f", "0E7F"},
    {"NUL", std::string("\0", 1), "0300"},
    {"Ctrl-A", "\x01", "1E01"},
    {"byte 80h", "\x80", "0080"},
    {"byte FFh", "\xff", "00FF"},
    {"UTF-8 stays bytes", "\xc3\xa9", "00C3 00A9"},
    {"lone ESC", "\x1b", "011B"},

    // xterm function keys.
    {"xterm F1", "\x1bOP", "3B00"},
    {"xterm F2", "\x1bOQ", "3C00"},
    {"xterm F3", "\x1bOR", "3D00"},
    {"xterm F4", "\x1bOS", "3E00"},
    {"xterm F5", "\x1b[15~", "3F00"},
    {"xterm F6", "\x1b[17~", "4000"},
    {"xterm F7", "\x1b[18~", "4100"},
    {"xterm F8", "\x1b[19~", "4200"},
    {"F9", "\x1b[20~", "4300"},
    {"F10", "\x1b[21~", "4400"},
    {"F11", "\x1b[23~", "8500"},
    {"F12", "\x1b[24~", "8600"},
    {"VT220 F1", "\x1b[11~", "3B00"},
    {"VT220 F4", "\x1b[14~", "3E00"},

    // xterm modifiers: 2 Shift, 3 Alt, 5 Ctrl; combinations take Alt, then Ctrl.
    {"Shift-F1", "\x1b[1;2P", "5400"},
    {"Shift-F1 old SS3 form", "\x1bO2P", "5400"},
    {"Ctrl-F4", "\x1b[1;5S", "6100"},
    {"Alt-F1", "\x1b[1;3P", "6800"},
    {"Shift-F9", "\x1b[20;2~", "5C00"},
    {"Ctrl-F9", "\x1b[20;5~", "6600"},
    {"Alt-F9", "\x1b[20;3~", "7000"},
    {"Shift-F10", "\x1b[21;2~", "5D00"},
    {"Ctrl-F10", "\x1b[21;5~", "6700"},
    {"Alt-F10", "\x1b[21;3~", "7100"},
    {"Ctrl-Shift-F9 is Ctrl", "\x1b[20;6~", "6600"},
    {"Ctrl-Alt-F9 is Alt", "\x1b[20;7~", "7000"},
    {"Shift-F11", "\x1b[23;2~", "8700"},
    {"Shift-F12", "\x1b[24;2~", "8800"},
    {"Ctrl-F11", "\x1b[23;5~", "8900"},
    {"Ctrl-F12", "\x1b[24;5~", "8A00"},
    {"Alt-F11", "\x1b[23;3~", "8B00"},
    {"Alt-F12", "\x1b[24;3~", "8C00"},

    // Linux console.
    {"linux F1", "\x1b[[A", "3B00"},
    {"linux F5", "\x1b[[E", "3F00"},
    {"linux Shift-F3", "\x1b[25~", "5600"},
    {"linux Shift-F9", "\x1b[33~", "5C00"},
    {"linux Shift-F10", "\x1b[34~", "5D00"},
    {"linux Home", "\x1b[1~", "4700"},
    {"linux End", "\x1b[4~", "4F00"},

    // Cursor and editing keys.
    {"Up", "\x1b[A", "4800"},
    {"Up, application mode", "\x1bOA", "4800"},
    {"Down", "\x1b[B", "5000"},
    {"Right", "\x1b[C", "4D00"},
    {"Left", "\x1b[D", "4B00"},
    {"Home", "\x1b[H", "4700"},
    {"End, application mode", "\x1bOF", "4F00"},
    {"Ins", "\x1b[2~", "5200"},
    {"Del", "\x1b[3~", "5300"},
    {"PgUp", "\x1b[5~", "4900"},
    {"PgDn", "\x1b[6~", "5100"},
    {"Shift-Up is Up", "\x1b[1;2A", "4800"},
    {"Ctrl-Right", "\x1b[1;5C", "7400"},
    {"Alt-Up", "\x1b[1;3A", "9800"},
    {"Ctrl-PgUp", "\x1b[5;5~", "8400"},
    {"Ctrl-PgDn", "\x1b[6;5~", "7600"},
    {"Alt-PgDn", "\x1b[6;3~", "A100"},
    {"Shift-Tab", "\x1b[Z", "0F00"},
    {"keypad 7, application mode", "\x1bOw", "4737"},
    {"keypad Enter, application mode", "\x1bOM", "1C0D"},

    // Several keys in one read.
    {"two keys", "\x1b[A\x1b[B", "4800 5000"},
    {"ESC ESC sequence", "\x1b\x1b[A", "011B 4800"},

    // Not mine: ESC then what starts no sequence.
    {"ESC letter", "\x1bx", "011B 2D78"},
    {"ESC [ alone", "\x1b[", "011B 1A5B"},
    {"ESC O alone", "\x1bO", "011B 184F"},
    {"ESC [ Enter", "\x1b[\r", "011B 1A5B 1C0D"},
    {"control byte breaks a sequence", "\x1b[1\x01", "011B 1A5B 0231 1E01"},
    {"high byte breaks a sequence", "\x1b[1;\x80", "011B 1A5B 0231 273B 0080"},

    // Unknown control sequences are swallowed whole.
    {"unknown modifier", "\x1b[1;9X", ""},
    {"unknown tilde key", "\x1b[99~z", "2C7A"},
    {"bracketed paste marks", "\x1b[200~hi\x1b[201~", "2368 1769"},
    {"SGR mouse report", "\x1b[<0;12;5Mq", "1071"},
    {"device attributes report", "\x1b[?1;2cq", "1071"},
    {"intermediate byte", "\x1b[2 qq", "1071"},
    {"unknown SS3", "\x1bOzq", "1071"},
    {"unknown Linux F-key", "\x1b[[Zq", "1071"},
    {"parameter after intermediate", "\x1b[9 9q", "0A39 1071"},
    {"ESC inside an unknown sequence", "\x1b[9\x1b[A", "4800"},
};

// The decoder is initialised once for the whole table, so a row that left bytes pending would
// spoil the row after it.
TEST(KeyDecoderTest, DecodesBytesAndSequences) {
  KeyDecoderInit(decoder);
  for (const Case& c : kCases) {
    EXPECT_EQ(Decode(decoder, c.bytes), c.keys) << c.name;
    // A time-out of -1 means no sequence is waiting.
    EXPECT_EQ(KeyDecoderTimeout(decoder, 500 + kLater), -1) << c.name;
  }
}

// A remote caller's decoder: every key of the terminals BBS callers have,
// by each terminal's own list, and whatever else as the local keyboard's.
struct CallerCase {
  const char* terminal;
  const char* key;
  std::string bytes;
  const char* keys;
};

// A row may hold several sequences back to back, with as many keys expected. Parameters can change
// what a final letter means: ESC [ P alone is F4 here, ESC [ 1;2P is Shift-F1. Likewise ESC [ M is
// F1, while the mouse report in kCases, which also ends in M, is still swallowed.
const CallerCase kCallerCases[] = {
    {"xterm", "Up", "\x1b[A", "4800"},
    {"xterm", "Down", "\x1b[B", "5000"},
    {"xterm", "Right", "\x1b[C", "4D00"},
    {"xterm", "Left", "\x1b[D", "4B00"},
    {"xterm", "Up, application cursor", "\x1bOA", "4800"},
    {"xterm", "Left, application cursor", "\x1bOD", "4B00"},
    {"xterm", "Home", "\x1b[H", "4700"},
    {"xterm", "End", "\x1b[F", "4F00"},
    {"xterm", "Home, application cursor", "\x1bOH", "4700"},
    {"xterm", "End, application cursor", "\x1bOF", "4F00"},
    {"xterm", "Insert", "\x1b[2~", "5200"},
    {"xterm", "Delete", "\x1b[3~", "5300"},
    {"xterm", "PgUp", "\x1b[5~", "4900"},
    {"xterm", "PgDn", "\x1b[6~", "5100"},
    {"xterm", "F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", "3B00 3C00 3D00 3E00"},
    {"xterm", "F5-F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "3F00 4000 4100 4200 4300 4400"},
    {"xterm", "F11, F12", "\x1b[23~\x1b[24~", "8500 8600"},
    {"xterm", "Shift-F1, Ctrl-F12", "\x1b[1;2P\x1b[24;5~", "5400 8A00"},
    {"xterm", "Ctrl-Left", "\x1b[1;5D", "7300"},
    {"xterm", "Shift-Tab", "\x1b[Z", "0F00"},

    {"VT220", "Find, Select", "\x1b[1~\x1b[4~", "4700 4F00"},
    {"VT220", "Insert Here, Remove", "\x1b[2~\x1b[3~", "5200 5300"},
    {"VT220", "Prev Screen, Next Screen", "\x1b[5~\x1b[6~", "4900 5100"},
    {"VT220", "PF1-PF4", "\x1bOP\x1bOQ\x1bOR\x1bOS", "3B00 3C00 3D00 3E00"},
    {"VT220", "F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "4000 4100 4200 4300 4400"},
    {"VT220", "F11, F12", "\x1b[23~\x1b[24~", "8500 8600"},
    {"VT220", "F13, F20 as Shift-F3, Shift-F10", "\x1b[25~\x1b[34~", "5600 5D00"},
    {"VT220", "keypad 0, 9, application mode", "\x1bOp\x1bOy", "5230 4939"},
    {"VT220", "keypad Enter, application mode", "\x1bOM", "1C0D"},

    {"Linux console", "F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "3B00 3C00 3D00 3E00 3F00"},
    {"Linux console", "F6, F12", "\x1b[17~\x1b[24~", "4000 8600"},
    {"Linux console", "Home, End", "\x1b[1~\x1b[4~", "4700 4F00"},
    {"Linux console", "Shift-F1 as F11", "\x1b[23~", "8500"},
    {"Linux console", "keypad 5 is no key", "\x1b[Gq", "1071"},

    {"PuTTY ESC[n~", "F1-F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", "3B00 3C00 3D00 3E00"},
    {"PuTTY ESC[n~", "F5, F12", "\x1b[15~\x1b[24~", "3F00 8600"},
    {"PuTTY Linux", "F1, F5", "\x1b[[A\x1b[[E", "3B00 3F00"},
    {"PuTTY Xterm R6", "F1, F4", "\x1bOP\x1bOS", "3B00 3E00"},
    {"PuTTY VT100+", "F5-F8", "\x1bOT\x1bOU\x1bOV\x1bOW", "3F00 4000 4100 4200"},
    {"PuTTY VT100+", "F9-F12", "\x1bOX\x1bOY\x1bOZ\x1bO[", "4300 4400 8500 8600"},
    {"PuTTY SCO", "F1-F4", "\x1b[M\x1b[N\x1b[O\x1b[P", "3B00 3C00 3D00 3E00"},
    {"PuTTY SCO", "F5-F8", "\x1b[Q\x1b[R\x1b[S\x1b[T", "3F00 4000 4100 4200"},
    {"PuTTY SCO", "F11, F12", "\x1b[W\x1b[X", "8500 8600"},
    {"PuTTY SCO", "Home, End", "\x1b[H\x1b[F", "4700 4F00"},
    {"PuTTY SCO", "PgUp, Insert", "\x1b[I\x1b[L", "4900 5200"},
    {"PuTTY", "Home, End", "\x1b[1~\x1b[4~", "4700 4F00"},
    {"PuTTY rxvt", "Home, End", "\x1b[H\x1bOw", "4700 4F00"},
    {"PuTTY Xterm 216+", "Alt-F5, Ctrl-Up", "\x1b[15;3~\x1b[1;5A", "6C00 8D00"},
    {"PuTTY", "keypad +, application mode", "\x1bOl", "4E2B"},

    {"SyncTERM", "Up, Down, Right, Left", "\x1b[A\x1b[B\x1b[C\x1b[D", "4800 5000 4D00 4B00"},
    {"SyncTERM", "Home", "\x1b[H", "4700"},
    {"SyncTERM", "End", "\x1b[K", "4F00"},
    {"SyncTERM", "PgUp", "\x1b[V", "4900"},
    {"SyncTERM", "PgDn", "\x1b[U", "5100"},
    {"SyncTERM", "Insert", "\x1b[@", "5200"},
    {"SyncTERM", "Delete, Backspace", "\x7f\x08", "0E7F 0E08"},
    {"SyncTERM", "Back Tab", "\x1b[Z", "0F00"},
    {"SyncTERM", "F1-F5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", "3B00 3C00 3D00 3E00 3F00"},
    {"SyncTERM", "F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "4000 4100 4200 4300 4400"},
    {"SyncTERM", "F11, F12", "\x1b[23~\x1b[24~", "8500 8600"},
    {"SyncTERM, older", "F1-F5", "\x1bOP\x1bOQ\x1bOR\x1bOS\x1bOt", "3B00 3C00 3D00 3E00 3F00"},
    {"SyncTERM", "Shift-F1, Alt-F2, Ctrl-F4", "\x1b[11;2~\x1b[12;3~\x1b[14;5~", "5400 6900 6100"},
    {"SyncTERM", "Shift-F5, Alt-F10, Ctrl-F12", "\x1b[15;2~\x1b[21;3~\x1b[24;5~", "5800 7100 8A00"},
};

// All terminals are tried on one decoder without a fresh init between them, so their key lists
// have to live together in a single table.
TEST(KeyDecoderCallerTest, KnowsEveryKeyOfTheTerminalsCallersHave) {
  KeyDecoderInitCaller(decoder);
  for (const CallerCase& c : kCallerCases) {
    EXPECT_EQ(Decode(decoder, c.bytes), c.keys) << c.terminal << " " << c.key;
  }
}

// One sequence, two keys: the caller's decoder takes the terminal a caller
// more likely has; the local keyboard keeps the built-in meaning.
TEST(KeyDecoderCallerTest, SettlesSequencesThatMeanTwoKeys) {
  // An empty string in local means that the built-in table lacks the sequence and swallows it
  // whole, as it does any complete unknown one. In the last row neither decoder has a key for it.
  const struct {
    const char* name;
    std::string bytes;
    const char* caller;
    const char* local;
  } cases[] = {
      {"SyncTERM F5, not keypad 4 in application mode", "\x1bOt", "3F00", "4B34"},
      {"PuTTY rxvt End, not keypad 7 in application mode", "\x1bOw", "4F00", "4737"},
      {"SyncTERM End, which no other terminal sends", "\x1b[K", "4F00", ""},
      {"SyncTERM PgDn, not PuTTY SCO F9", "\x1b[U", "5100", ""},
      {"SyncTERM PgUp, not PuTTY SCO F10", "\x1b[V", "4900", ""},
      {"Shift-Tab, not PuTTY SCO Shift-F2", "\x1b[Z", "0F00", "0F00"},
      {"the Linux console's keypad 5, not PuTTY SCO PgDn", "\x1b[G", "", ""},
  };
  for (const auto& c : cases) {
    // The two init calls take turns on the same record, so this also checks that each replaces the
    // other's table: after the caller's ESC [ K gave 4F00, the local decoder must know nothing of
    // it.
    KeyDecoderInitCaller(decoder);
    EXPECT_EQ(Decode(decoder, c.bytes), c.caller) << c.name;
    KeyDecoderInit(decoder);
    EXPECT_EQ(Decode(decoder, c.bytes), c.local) << c.name;
  }
}

// Everything else the caller's decoder reads as the local keyboard's does.
TEST(KeyDecoderCallerTest, OtherwiseDecodesAsTheLocalKeyboard) {
  KeyDecoderInitCaller(decoder);
  for (const Case& c : kCases) {
    // The one row of kCases whose meaning differs: End (4F00) for a caller, keypad 7 (4737)
    // locally. A row added there for another sequence that the two decoders read differently would
    // have to be skipped here too.
    if (c.bytes == "\x1bOw") continue;  // settled above
    EXPECT_EQ(Decode(decoder, c.bytes), c.keys) << c.name;
  }
}

// The same sequences arriving one byte at a time, each before the delay is out.
TEST(KeyDecoderTest, SequencesSplitAcrossPushes) {
  KeyDecoderInit(decoder);
  for (const Case& c : kCases) {
    // The clock goes back to 7000 for each row. That does no harm, because the closing tick of the
    // row before has left nothing pending.
    std::uint32_t now = 7000;
    for (char b : c.bytes) {
      KeyDecoderPush(decoder, static_cast<std::uint8_t>(b), now);
      // 40 ms stays under the 50 ms gap, but the 400 ms allowed for a whole sequence counts as
      // well. The longest one in the table, the ten-byte mouse report, ends 360 ms after its ESC;
      // one byte more would arrive at 400 and be too late.
      now += 40;
      KeyDecoderTick(decoder, now);
    }
    // Rows such as a lone ESC or ESC [ are still waiting here, as the last tick came just 40 ms
    // after their last byte.
    KeyDecoderTick(decoder, now + kLater);
    EXPECT_EQ(Keys(decoder), c.keys) << c.name;
  }
}

// Each byte restarts the 50 ms wait. ESC at 0 may wait until 50, '[' at 30 moves that to 80, and
// "20" at 75 moves it to 125, so the ticks at 60 and 120 must release nothing.
TEST(KeyDecoderTest, PartialSequenceWaitsFromItsLastByte) {
  KeyDecoderInit(decoder);
  KeyDecoderPush(decoder, 0x1B, 0);
  EXPECT_EQ(KeyDecoderTimeout(decoder, 0), 50);
  KeyDecoderPush(decoder, '[', 30);
  EXPECT_EQ(KeyDecoderTimeout(decoder, 40), 40);
  KeyDecoderTick(decoder, 60);
  Push(decoder, "20", 75);
  KeyDecoderTick(decoder, 120);
  EXPECT_EQ(Keys(decoder), "");
  // Exactly 50 ms after the last byte, and it still joins: a push is late once the gap is greater
  // than the delay, whereas a tick gives up as soon as the gap equals it.
  KeyDecoderPush(decoder, '~', 125);
  EXPECT_EQ(Keys(decoder), "4300");
  EXPECT_EQ(KeyDecoderTimeout(decoder, 125), -1);
}

TEST(KeyDecoderTest, LoneEscapeAfterTheDelay) {
  KeyDecoderInit(decoder);
  KeyDecoderPush(decoder, 0x1B, 100);
  KeyDecoderTick(decoder, 149);
  EXPECT_EQ(Keys(decoder), "");
  // One millisecond is left of the wait from 100 to 150.
  EXPECT_EQ(KeyDecoderTimeout(decoder, 149), 1);
  KeyDecoderTick(decoder, 150);
  EXPECT_EQ(Keys(decoder), "011B");
  EXPECT_EQ(KeyDecoderTimeout(decoder, 150), -1);

  // The new delay applies to the next ESC: 150 ms after it nothing may come out, though that is
  // far beyond the default, and at 200 ms the key must.
  KeyDecoderSetDelay(decoder, 200);
  KeyDecoderPush(decoder, 0x1B, 1000);
  KeyDecoderTick(decoder, 1150);
  EXPECT_EQ(Keys(decoder), "");
  KeyDecoderTick(decoder, 1200);
  EXPECT_EQ(Keys(decoder), "011B");
}

// A byte pushed after the delay, with no tick in between, does not join.
TEST(KeyDecoderTest, LateByteStartsAfresh) {
  KeyDecoderInit(decoder);
  KeyDecoderPush(decoder, 0x1B, 0);
  // A gap of exactly 50 ms joins; the 51 ms gap below does not. There the push itself has to
  // release the old ESC first, then decode '[' and 'A' as plain letters.
  Push(decoder, "[A", 50);
  EXPECT_EQ(Keys(decoder), "4800");
  KeyDecoderPush(decoder, 0x1B, 100);
  Push(decoder, "[A", 151);
  EXPECT_EQ(Keys(decoder), "011B 1A5B 1E41");
}

TEST(KeyDecoderTest, DelayZero) {
  KeyDecoderInit(decoder);
  KeyDecoderSetDelay(decoder, 0);
  // With no delay a sequence still decodes when its bytes carry the same time, since a gap of 0 is
  // not greater than 0.
  Push(decoder, "\x1b[21~", 5);
  EXPECT_EQ(Keys(decoder), "4400");
  KeyDecoderPush(decoder, 0x1B, 5);
  // 0 says that the ESC is due at once, unlike -1, which says that nothing waits.
  EXPECT_EQ(KeyDecoderTimeout(decoder, 5), 0);
  KeyDecoderTick(decoder, 5);
  EXPECT_EQ(Keys(decoder), "011B");
  KeyDecoderPush(decoder, 0x1B, 5);
  // One millisecond later is already too late, so the ESC becomes a key of its own and '[' is
  // typed after it.
  KeyDecoderPush(decoder, '[', 6);
  EXPECT_EQ(Keys(decoder), "011B 1A5B");
}

TEST(KeyDecoderTest, ClockWrapsAround) {
  KeyDecoderInit(decoder);
  // The 32-bit clock passes zero between these calls. From FFFFFFF0h to 10h is 20h, or 32 ms,
  // which leaves 18 of the 50; at 22h the gap is 32h, exactly 50. A plain comparison of times
  // instead of their difference would fail here.
  KeyDecoderPush(decoder, 0x1B, 0xFFFFFFF0u);
  KeyDecoderTick(decoder, 0x10);
  EXPECT_EQ(Keys(decoder), "");
  EXPECT_EQ(KeyDecoderTimeout(decoder, 0x10), 18);
  KeyDecoderTick(decoder, 0x22);
  EXPECT_EQ(Keys(decoder), "011B");
}

TEST(KeyDecoderTest, UnfinishedUnknownSequenceIsDroppedOnTimeout) {
  KeyDecoderInit(decoder);
  // No known sequence starts this way, so on time-out the bytes vanish, whereas a partial known
  // one such as ESC [ 2 is typed. The X that follows must come out as a plain letter, with nothing
  // before it.
  Push(decoder, "\x1b[1;9", 0);
  EXPECT_EQ(KeyDecoderTimeout(decoder, 10), 40);
  KeyDecoderTick(decoder, 50);
  EXPECT_EQ(KeyDecoderTimeout(decoder, 50), -1);
  KeyDecoderPush(decoder, 'X', 60);
  EXPECT_EQ(Keys(decoder), "2D58");
}

// A sequence that is also the start of a longer one waits; when the longer
// one does not come, the shorter is the key.
TEST(KeyDecoderTest, SequenceInsideALongerOne) {
  KeyDecoderInit(decoder);
  ASSERT_TRUE(KeyDecoderAddSequence(decoder, "\x1bX", 0x1111));
  ASSERT_TRUE(KeyDecoderAddSequence(decoder, "\x1bXYZ", 0x2222));
  EXPECT_EQ(Decode(decoder, "\x1bX"), "1111");
  EXPECT_EQ(Decode(decoder, "\x1bXYZ"), "2222");
  // X completes the short sequence, but ESC X Y Z is still possible, so the key is held back. Y
  // keeps that hope and q ends it: the short key comes out, and the bytes after it, Y and q, are
  // decoded again as letters.
  EXPECT_EQ(Decode(decoder, "\x1bXYq"), "1111 1559 1071");
  EXPECT_EQ(Decode(decoder, "\x1bXY"), "1111 1559");
}

TEST(KeyDecoderTest, AddSequenceRejects) {
  KeyDecoderInit(decoder);
  EXPECT_FALSE(KeyDecoderAddSequence(decoder, "x", 1)) << "not ESC-led";
  EXPECT_FALSE(KeyDecoderAddSequence(decoder, "\x7f", 1)) << "not ESC-led";
  EXPECT_FALSE(KeyDecoderAddSequence(decoder, "\x1b", 1)) << "too short";
  // Seventeen bytes: ESC, '[', fourteen digits and '~'.
  EXPECT_FALSE(KeyDecoderAddSequence(decoder, "\x1b[12345678901234~", 1)) << "too long";
  EXPECT_FALSE(KeyDecoderAddSequence(decoder, "\x1b[A", 1)) << "present";
  // The refused duplicate must not have overwritten the meaning already in the table.
  EXPECT_EQ(Decode(decoder, "\x1b[A"), "4800");
  // Each addition raises TableCount, which makes the next string differ from the last. Should one
  // be refused, the ASSERT leaves the test, so the loop cannot spin forever.
  while (decoder.TableCount < kKeyTableMax) {
    char s[16];
    std::snprintf(s, sizeof s, "\x1b]%u", static_cast<unsigned>(decoder.TableCount));
    ASSERT_TRUE(KeyDecoderAddSequence(decoder, s, 1));
  }
  // New, ESC-led and short enough, so the full table is the one reason left to refuse it.
  EXPECT_FALSE(KeyDecoderAddSequence(decoder, "\x1b[1;9X", 1)) << "table full";
}

// No stream of bytes keeps a sequence open: it is given up at its length
// bound, at the delay after its last byte, or at kKeySpanDelays delays after
// its first, and what follows is decoded as usual. Given up, a partial
// sequence is typed as it stands and an unknown one is dropped, as on any
// time-out. The delay is 50 ms, so a sequence has 400 ms in all.
TEST(KeyDecoderTest, NoStreamHoldsASequenceOpen) {
  struct Step {
    std::uint32_t ms;
    std::string bytes;
  };
  auto digitsEvery = [](std::uint32_t from, std::uint32_t every, int count) {
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) steps.push_back({from + every * static_cast<std::uint32_t>(i), "1"});
    return steps;
  };
  struct BoundCase {
    const char* name;
    std::vector<Step> steps;
    const char* keys;
  };
  std::vector<Step> slow = {{0, "\x1b["}};
  // The digits come at 40, 80 and so on to 440 ms. The sequence is given up at 400, so the digits
  // of 400 and 440 are typed, and so is the '~' of 480.
  for (const Step& s : digitsEvery(40, 40, 11)) slow.push_back(s);  // cut at 400, two after
  slow.push_back({480, "~"});
  std::vector<Step> slowKeys = {{0, "\x1b["}};
  for (const Step& s : digitsEvery(40, 40, 8)) slowKeys.push_back(s);  // up to 320 ms
  slowKeys.push_back({360, "~z"});
  // The length rows count ESC and '[' too. With fourteen digits the 16th byte is a digit and cuts
  // the sequence, so "2z" is typed; with thirteen the 16th byte is the final '~', which is
  // swallowed with the rest. Of twenty digits fourteen go and six are typed.
  const BoundCase cases[] = {
      {"cut by length: the 16th byte ends it", {{0, "\x1b[" + std::string(14, '1') + "2z"}}, "0332 2C7A"},
      {"a final byte within the length is swallowed", {{0, "\x1b[" + std::string(13, '1') + "~z"}}, "2C7A"},
      {"after the cut a sequence decodes", {{0, "\x1b[" + std::string(20, '1') + "\x1b[A"}}, "0231 0231 0231 0231 0231 0231 4800"},
      {"intermediates count too", {{0, "\x1b[1" + std::string(13, ' ') + "z"}}, "2C7A"},
      {"cut by gap", {{0, "\x1b[111"}, {30, "1"}, {90, "2~"}}, "0332 297E"},
      {"cut by total time, each byte within the gap", slow, "0231 0231 297E"},
      {"digits within the total time stay one sequence", slowKeys, "2C7A"},
      {"a partial key cut by gap is typed", {{0, "\x1b[2"}, {60, "0~"}}, "011B 1A5B 0332 0B30 297E"},
  };
  for (const BoundCase& c : cases) {
    KeyDecoderInit(decoder);
    for (const Step& s : c.steps) {
      // The tick comes before the bytes of the same moment. In the slow case it closes the
      // sequence at exactly 400 ms, before the digit of that time could join it.
      KeyDecoderTick(decoder, s.ms);
      Push(decoder, s.bytes, s.ms);
    }
    KeyDecoderTick(decoder, c.steps.back().ms + kLater);
    EXPECT_EQ(Keys(decoder), c.keys) << c.name;
  }

  // The time-out for poll() is the nearer of the two.
  KeyDecoderInit(decoder);
  Push(decoder, "\x1b[", 0);
  // The last digit at 360 would allow a wait until 410, but the first byte at 0 limits the whole
  // to 400. The shorter wait has to win, hence 30 ms at 370 and 10 at 390.
  for (std::uint32_t ms = 40; ms <= 360; ms += 40) KeyDecoderPush(decoder, '1', ms);
  EXPECT_EQ(KeyDecoderTimeout(decoder, 370), 30);
  EXPECT_EQ(KeyDecoderTimeout(decoder, 390), 10);
  KeyDecoderTick(decoder, 400);
  EXPECT_EQ(KeyDecoderTimeout(decoder, 400), -1);
}

TEST(KeyDecoderTest, OverlongGarbageIsBounded) {
  KeyDecoderInit(decoder);
  // Swallowed up to its length bound; the rest types, as much as the queue
  // takes.
  Push(decoder, "\x1b[" + std::string(5000, '1') + "~a", 0);
  // The length bound alone has closed the sequence: no time has passed and no tick was made.
  EXPECT_EQ(KeyDecoderTimeout(decoder, 0), -1);
  std::string ones;
  // Fourteen digits went with the sequence; the others overfill the queue, and the keys that come
  // last, '~' and 'a' among them, are lost.
  for (std::size_t i = 0; i < kKeyQueueMax; ++i) ones += i == 0 ? "0231" : " 0231";
  EXPECT_EQ(Keys(decoder), ones);

  // Pseudo-random bytes rich in ESC, brackets and digits, at uneven times.
  std::uint32_t seed = 12345;
  std::uint32_t now = 0;
  const char alphabet[] = "\x1b\x1b\x1b[[O;12345~ABPZ\r\x80";
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the upper half is used.
    std::uint32_t r = seed >> 16;
    // Three bytes in four come from the alphabet, whose size is taken less one to leave out the
    // closing NUL; the fourth may have any value.
    std::uint8_t byte = (r & 3) ? static_cast<std::uint8_t>(alphabet[r % (sizeof alphabet - 1)])
                                : static_cast<std::uint8_t>(r >> 4);
    // A jump of 60 ms is more than the delay and breaks off whatever waits; otherwise the byte
    // comes at the same moment as the last.
    now += (r >> 8) % 4 == 0 ? 60 : 0;
    KeyDecoderPush(decoder, byte, now);
    // A pending sequence is resolved before it could fill its buffer, so after a push there is
    // always room for one more byte.
    ASSERT_LT(decoder.PendingCount, kKeySequenceMax);
    ASSERT_LE(decoder.QueueCount, kKeyQueueMax);
    if (r % 7 == 0) Keys(decoder);
  }
  KeyDecoderTick(decoder, now + kLater);
  Keys(decoder);
  // After all that, with the last remainder timed out and the queue emptied, an ordinary key must
  // still decode.
  EXPECT_EQ(Decode(decoder, "\x1b[20~"), "4300");
}

TEST(KeyDecoderTest, FullQueueDropsKeys) {
  KeyDecoderInit(decoder);
  Push(decoder, std::string(kKeyQueueMax + 8, 'a'), 0);
  std::uint16_t key;
  std::size_t n = 0;
  while (KeyDecoderPop(decoder, key)) ++n;
  // The eight keys too many are gone, and the queue holds exactly its maximum.
  EXPECT_EQ(n, kKeyQueueMax);
  // Once emptied, the queue takes keys again.
  EXPECT_EQ(Decode(decoder, "b"), "3062");
}

}  // namespace
