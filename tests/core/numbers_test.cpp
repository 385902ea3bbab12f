// Numbers: text to integer as every numeric switch value is read, a drop
// file's time as a real and as whole minutes, and the Microsoft Binary
// Format singles of old binary drop files.
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "tests/support/case_names.h"

namespace {

// When ok is false, value is not looked at; the failing rows give 0 as filler.
struct NumberCase {
  const char* text;
  bool ok;
  std::int32_t value;
};

// The case as a name: what it expects, and its text spelt out, as a test
// name may hold only letters, digits and _.
std::string CaseName(const NumberCase& c) {
  // "-$10" becomes Reads_MinusHex10. GoogleTest wants the names within a suite to be unique, so
  // two rows must not spell out alike; $1F and $1f differ by the case of their last letter.
  std::string name = c.ok ? "Reads_" : "Refuses_";
  for (const char* at = c.text; *at != '\0'; ++at) {
    switch (*at) {
      case ' ': name += "Space"; break;
      case '\t': name += "Tab"; break;
      case '+': name += "Plus"; break;
      case '-': name += "Minus"; break;
      case '$': name += "Hex"; break;
      // Letters and digits pass as they are. A new row with another sign, such as a point, needs a
      // case of its own above, or its name would be invalid.
      default: name += *at;
    }
  }
  // Without this the empty text would give a bare "Refuses_".
  if (c.text[0] == '\0') name += "Nothing";
  return name;
}

// GoogleTest finds this overload through the namespace of NumberCase and uses it to show the
// parameter; otherwise it would print the struct's raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << CaseName(c); }

class TextToIntegerTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TextToIntegerTest, ConvertsOrFails) {
  const NumberCase& c = GetParam();
  // A value that no row expects, so that a write on failure, even of 0, would show.
  std::int32_t value = 12345;
  ASSERT_EQ(TextToInteger(c.text, value), c.ok) << '"' << c.text << '"';
  if (c.ok) {
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  } else {
    EXPECT_EQ(value, 12345) << "a failure leaves the value alone";
  }
}

// Blanks may lead but not trail, and a sign goes before the $, not after it. Decimal numbers must
// fit a signed 32-bit integer, so 2147483648 fails while its negative passes. Hex may fill all 32
// bits and wraps to negative: $FFFFFFFF is -1, and $100000000 is one bit too many. The bound is on
// the value, not the number of digits, as the twenty-digit 9 shows.
INSTANTIATE_TEST_SUITE_P(
    Table, TextToIntegerTest,
    ::testing::Values(
        NumberCase{"0", true, 0}, NumberCase{"20", true, 20}, NumberCase{"007", true, 7},
        NumberCase{"   42", true, 42}, NumberCase{"+5", true, 5}, NumberCase{"-5", true, -5},
        NumberCase{"  -17", true, -17},
        NumberCase{"$1F", true, 31}, NumberCase{"$1f", true, 31}, NumberCase{"$02F8", true, 0x2F8},
        NumberCase{"-$10", true, -16}, NumberCase{"$FFFFFFFF", true, -1},
        NumberCase{"$80000000", true, INT32_MIN},
        NumberCase{"2147483647", true, INT32_MAX}, NumberCase{"-2147483648", true, INT32_MIN},
        NumberCase{"00000000000000000009", true, 9},
        // Failures.
        NumberCase{"", false, 0}, NumberCase{"   ", false, 0}, NumberCase{"+", false, 0},
        NumberCase{"-", false, 0}, NumberCase{"$", false, 0}, NumberCase{"-$", false, 0},
        NumberCase{"12 ", false, 0}, NumberCase{"1 2", false, 0}, NumberCase{"x", false, 0},
        NumberCase{"1F", false, 0}, NumberCase{"$G", false, 0}, NumberCase{"0x10", false, 0},
        NumberCase{"+-1", false, 0}, NumberCase{"$-1", false, 0}, NumberCase{"\t1", false, 0},
        NumberCase{"$100000000", false, 0}, NumberCase{"2147483648", false, 0},
        NumberCase{"-2147483649", false, 0}, NumberCase{"99999999999999999999", false, 0}),
    [](const auto& info) { return CaseName(info.param); });

TEST(TextToInteger, ReadsOnlyTheGivenCharacters) {
  // The view ends before the trailing digits; they must not be read.
  const char buffer[] = "12345";
  std::int32_t value = 0;
  // The view holds "12" and no closing NUL; a reader that ran on to the end of the buffer would
  // return 12345.
  ASSERT_TRUE(TextToInteger(std::string_view(buffer, 2), value));
  EXPECT_EQ(value, 12);
  // An empty view fails even though digits lie right behind it.
  EXPECT_FALSE(TextToInteger(std::string_view(buffer, 0), value));
}

// ------------------------------------------------------- drop-file times

struct RealCase {
  const char* text;
  bool ok;
  double value;
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class RealNumbers : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealNumbers, Convert) {
  const RealCase& c = GetParam();
  double value = -12345;
  EXPECT_EQ(TextToReal(c.text, value), c.ok) << c.text;
  if (c.ok) {
    // Allows for a few units in the last place, as decimal fractions such as 45.9 have no exact
    // binary form.
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
  }
}

// Stricter than TextToInteger: no leading blank and no $ form. A digit is needed on at least one
// side of the point, and one after an e. A number too small for a double is read as 0, but one too
// large is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealNumbers,
    ::testing::Values(RealCase{"45", true, 45}, RealCase{"45.9", true, 45.9},
                      RealCase{"-45.9", true, -45.9}, RealCase{"+45", true, 45},
                      RealCase{"4.5E1", true, 45}, RealCase{"450e-1", true, 45},
                      RealCase{"4.5e+1", true, 45}, RealCase{"45.", true, 45},
                      RealCase{".5", true, 0.5}, RealCase{"007", true, 7},
                      RealCase{"1e-999", true, 0}, RealCase{"1e999", false, 0},
                      RealCase{"", false, 0}, RealCase{"abc", false, 0},
                      RealCase{" 45", false, 0}, RealCase{"4 5", false, 0},
                      RealCase{"45x", false, 0}, RealCase{"-", false, 0},
                      RealCase{".", false, 0}, RealCase{"e5", false, 0},
                      RealCase{"1e", false, 0}, RealCase{"1e+", false, 0},
                      RealCase{"--1", false, 0}, RealCase{"$2D", false, 0},
                      RealCase{"0x10", false, 0}, RealCase{"inf", false, 0},
                      RealCase{"nan", false, 0}, RealCase{"4,5", false, 0}));

// inMinutes tells the unit of time; false means seconds, which are divided by 60.
struct MinutesCase {
  double time;
  bool inMinutes;
  int minutes;
};

void PrintTo(const MinutesCase& c, std::ostream* os) {
  *os << c.time << (c.inMinutes ? " minutes" : " seconds");
}

class WholeMinuteCases : public ::testing::TestWithParam<MinutesCase> {};

TEST_P(WholeMinuteCases, TruncateTowardZeroAndKeepLow16Bits) {
  const MinutesCase& c = GetParam();
  EXPECT_EQ(WholeMinutes(c.time, c.inMinutes), c.minutes) << c.time;
}

// Beyond 16 bits the low ones are kept and read as signed: 65581 - 65536 is 45, 32768 becomes
// -32768, and -70000 + 65536 is -4464. 1965406 seconds are 32756.77 minutes, so 32756. As a
// double, 1e30 is a multiple of 65536, which leaves 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeMinuteCases,
    ::testing::Values(MinutesCase{45, true, 45}, MinutesCase{45.9, true, 45},
                      MinutesCase{-45.9, true, -45}, MinutesCase{659, false, 10},
                      MinutesCase{59, false, 0}, MinutesCase{600, false, 10},
                      MinutesCase{599, false, 9}, MinutesCase{-659, false, -10},
                      MinutesCase{32767, true, 32767}, MinutesCase{32768, true, -32768},
                      MinutesCase{65581, true, 45}, MinutesCase{-70000, true, -4464},
                      MinutesCase{1965406, false, 32756}, MinutesCase{1e30, true, 0},
                      // 2^64 + 2^12 and its negative: whole numbers beyond any integer type
                      MinutesCase{18446744073709555712.0, true, 4096},
                      MinutesCase{-18446744073709555712.0, true, -4096}));

// ------------------------------------------------------------ MBF singles

struct MbfCase {
  const char* name;
  std::uint8_t bytes[4];  // fraction low, middle, high with the sign; exponent
  double value;
};

class MbfSingles : public ::testing::TestWithParam<MbfCase> {};

TEST_P(MbfSingles, ConvertExactly) {
  const MbfCase& c = GetParam();
  // Compared without tolerance, because a double holds every such single exactly.
  EXPECT_EQ(MbfSingleToReal(c.bytes), c.value);
}

// The largest fraction with the largest exponent byte: FFh is 255, and 255 - 129 gives the power
// 126.
const double kLargest = std::ldexp(2.0 - std::ldexp(1.0, -23), 126);

INSTANTIATE_TEST_SUITE_P(
    Cases, MbfSingles,
    ::testing::Values(MbfCase{"SixHundred", {0x00, 0x00, 0x16, 0x8A}, 600},
                      MbfCase{"MinusSixHundred", {0x00, 0x00, 0x96, 0x8A}, -600},
                      MbfCase{"Zero", {0x00, 0x00, 0x00, 0x00}, 0},
                      MbfCase{"ExponentZeroIgnoresFraction", {0x12, 0x34, 0xD6, 0x00}, 0},
                      MbfCase{"One", {0x00, 0x00, 0x00, 0x81}, 1},
                      MbfCase{"MinusOne", {0x00, 0x00, 0x80, 0x81}, -1},
                      MbfCase{"Half", {0x00, 0x00, 0x00, 0x80}, 0.5},
                      MbfCase{"Three", {0x00, 0x00, 0x40, 0x82}, 3},
                      MbfCase{"FortyFiveMinutes", {0x00, 0xC0, 0x28, 0x8C}, 2700},
                      MbfCase{"LowestFractionBit", {0x01, 0x00, 0x00, 0x81},
                              1 + std::ldexp(1.0, -23)},
                      MbfCase{"Smallest", {0x00, 0x00, 0x00, 0x01}, std::ldexp(1.0, -128)},
                      MbfCase{"Largest", {0xFF, 0xFF, 0x7F, 0xFF}, kLargest},
                      MbfCase{"MostNegative", {0xFF, 0xFF, 0xFF, 0xFF}, -kLargest}),
    [](const auto& info) { return info.param.name; });

}  // namespace
