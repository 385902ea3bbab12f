// The local keyboard as a Linux terminal speaks it: its Backspace key sends
// DEL (or ^H), and text comes as UTF-8. Both become what a PC's keyboard
// gives.
#include "core/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/key_transcript.h"

namespace {

KeyDecoder decoder;

KeyDecoderKeyboard Keyboard(std::initializer_list<std::uint8_t> erase, bool utf8) {
  KeyDecoderKeyboard k{};
  for (std::uint8_t b : erase) k.EraseBytes[k.EraseCount++] = b;
  k.Utf8 = utf8;
  Cp437InitBuiltIn(k.Cp437);
  return k;
}

struct Case {
  const char* name;
  std::string bytes;
  const char* keys;
};

// DEL as the terminal's erase byte, UTF-8 text.
const Case kLinuxTerminal[] = {
    {"Backspace sends DEL: the PC's Backspace", "\x7f", "0E08"},
    {"^H is still Backspace", "\x08", "0E08"},
    {"Delete is the PC's Delete", "\x1b[3~", "5300"},
    {"ASCII as it is", "a ", "1E61 3920"},
    {"e acute is 82h", "\xc3\xa9", "0082"},
    {"n tilde, pound, a shade, a box corner", "\xc3\xb1\xc2\xa3\xe2\x96\x91\xe2\x95\x94", "00A4 009C 00B0 00C9"},
    {"no-break space is FFh", "\xc2\xa0", "00FF"},
    {"a character the code page lacks gives nothing", "\xe2\x82\xac" "a", "1E61"},
    {"nor does one beyond the plane", "\xf0\x9f\x98\x80" "a", "1E61"},
    {"overlong forms give nothing", "\xc1\xa9\xe0\x82\x82\xc0\x80" "a", "1E61"},
    {"a stray continuation byte gives nothing", "\xa9" "a", "1E61"},
    {"bytes F5h-FFh give nothing", "\xf5\xff" "a", "1E61"},
    {"a character cut short is dropped, the next byte kept", "\xc3" "a", "1E61"},
    {"an escape sequence cuts it short", "\xc3\x1b[A", "4800"},
    {"Alt-e acute (ESC prefix)", "\x1b\xc3\xa9", "011B 0082"},
    {"C1 code points are not code page 437", "\xc2\x9b\xc2\x85" "a", "1E61"},
};

TEST(KeyboardSpeaksLinux, DelErasesAndUtf8IsCodePage437) {
  KeyDecoderKeyboard k = Keyboard({0x7f}, true);
  for (const Case& c : kLinuxTerminal) {
    KeyDecoderInit(decoder, nullptr, 0, &k);
    EXPECT_EQ(Decode(decoder, c.bytes), c.keys) << c.name;
  }
}

// The bytes of a character may come in reads far apart.
TEST(KeyboardSpeaksLinux, ACharacterSplitAcrossReads) {
  KeyDecoderKeyboard k = Keyboard({}, true);
  KeyDecoderInit(decoder, nullptr, 0, &k);
  KeyDecoderPush(decoder, 0xe2, 100);
  KeyDecoderTick(decoder, 100 + kLater);
  EXPECT_EQ(Keys(decoder), "");
  KeyDecoderPush(decoder, 0x96, 100 + kLater);
  KeyDecoderPush(decoder, 0x88, 100 + 2 * kLater);
  EXPECT_EQ(Keys(decoder), "00DB");  // full block
}

// Without UTF-8 the bytes are the keys; the erase bytes are whatever the
// terminal said, and never ESC or NUL.
TEST(KeyboardSpeaksLinux, AnEightBitTerminal) {
  KeyDecoderKeyboard k = Keyboard({0x08, 0x1b}, false);
  KeyDecoderInit(decoder, nullptr, 0, &k);
  EXPECT_EQ(Decode(decoder, "\x7f\x08\xc3\xa9\x82"), "0E7F 0E08 00C3 00A9 0082");
  EXPECT_EQ(Decode(decoder, "\x1b"), "011B");
  k = Keyboard({0x00, 0x7f}, false);
  KeyDecoderInit(decoder, nullptr, 0, &k);
  EXPECT_EQ(Decode(decoder, std::string("\0\x7f", 2)), "0300 0E08");
}

}  // namespace
