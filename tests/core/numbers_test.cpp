// Text to number: the conversion every numeric switch value goes through.
#include <gtest/gtest.h>

#include "core/numbers.h"

namespace {

struct NumberCase {
  const char* text;
  bool ok;
  std::int32_t value;
};

class TextToIntegerTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TextToIntegerTest, ConvertsOrFails) {
  const NumberCase& c = GetParam();
  std::int32_t value = 12345;
  ASSERT_EQ(TextToInteger(c.text, value), c.ok) << '"' << c.text << '"';
  if (c.ok) {
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  } else {
    EXPECT_EQ(value, 12345) << "a failure leaves the value alone";
  }
}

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
        NumberCase{"-2147483649", false, 0}, NumberCase{"99999999999999999999", false, 0}));

TEST(TextToInteger, ReadsOnlyTheGivenCharacters) {
  // The view ends before the trailing digits; they must not be read.
  const char buffer[] = "12345";
  std::int32_t value = 0;
  ASSERT_TRUE(TextToInteger(std::string_view(buffer, 2), value));
  EXPECT_EQ(value, 12);
  EXPECT_FALSE(TextToInteger(std::string_view(buffer, 0), value));
}

}  // namespace
