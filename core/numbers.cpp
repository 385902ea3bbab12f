#include "core/numbers.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The door uses nothing of the C maths library: every conversion below is
// exact in the basic operations, so the program needs no libm at run time
// (one library fewer for each of many nodes to load).
namespace {

// 2 to the power e, for e from -1022 to 1023 (a normal double): its
// exponent field, nothing else.
double PowerOfTwo(int e) { return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52); }

// Toward zero. From 2^52 on, every double is a whole number already.
double Truncate(double x) {
  constexpr double kWhole = 4503599627370496.0;  // 2^52
  if (!(x > -kWhole && x < kWhole)) return x;
  return static_cast<double>(static_cast<std::int64_t>(x));
}

}  // namespace

bool TextToInteger(std::string_view text, std::int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return false;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    magnitude = magnitude * (hex ? 16 : 10) + digit;
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  if (hex) {
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    if (negative) bits = 0u - bits;
    value = static_cast<std::int32_t>(bits);
    return true;
  }
  if (negative ? magnitude > 0x80000000ull : magnitude > 0x7FFFFFFFull) return false;
  value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                   : static_cast<std::int32_t>(magnitude);
  return true;
}

Text255 NumberToText(std::int32_t value, std::uint8_t width) {
  // The magnitude in 64 bits, so that the most negative value has one.
  std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
  char digits[12];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[n++] = '-';
  Text255 result;
  for (std::size_t i = n; i < width; ++i) result.Append(' ');
  while (n != 0) result.Append(digits[--n]);
  return result;
}

bool TextToReal(std::string_view text, double& value) {
  // Optional sign, decimal digits with an optional fraction, an optional
  // exponent; nothing else. The magnitude must be a finite real.
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t start = i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  if (i != text.size()) return false;
  // The checked text converts in the C numeric form; a value beyond the
  // range of a double comes back infinite, a tiny one as (nearly) zero.
  char digitsText[256];
  std::size_t length = text.size() - start;
  if (length >= sizeof digitsText) return false;
  std::memcpy(digitsText, text.data() + start, length);
  digitsText[length] = '\0';
  double magnitude = std::strtod(digitsText, nullptr);
  if (!std::isfinite(magnitude)) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

std::int16_t WholeMinutes(double time, bool inMinutes) {
  double minutes = Truncate(inMinutes ? time : time / 60.0);
  // The low 16 bits of the whole number, as the remainder of a division by
  // 65536 with the sign kept: dividing and multiplying by a power of two,
  // truncating and the last subtraction (of two numbers less than 65536
  // apart) are all exact.
  double low = minutes - Truncate(minutes / 65536.0) * 65536.0;
  if (low < 0) low += 65536.0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low));
}

double MbfSingleToReal(const std::uint8_t bytes[4]) {
  // Byte 3 is the exponent, biased by 129 with the leading 1 implied; bytes
  // 0 to 2 the fraction, little-endian, whose top bit is the sign. Exponent 0
  // is the value 0. Every such value is exact in a double.
  std::uint8_t exponent = bytes[3];
  if (exponent == 0) return 0.0;
  std::uint32_t fraction =
      bytes[0] | (static_cast<std::uint32_t>(bytes[1]) << 8) |
      (static_cast<std::uint32_t>(bytes[2] & 0x7F) << 16);
  double value = (1.0 + static_cast<double>(fraction) * PowerOfTwo(-23)) * PowerOfTwo(exponent - 129);
  return (bytes[2] & 0x80) != 0 ? -value : value;
}

