// Numbers: text to number as switch values and drop-file fields are read,
// number to text as the door shows them, and the Microsoft Binary Format
// reals of old drop files. Pure functions on memory.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/text.h"

// Leading blanks, an optional "+" or "-", then decimal digits or "$" and
// hexadecimal digits (either case). Anything else after them, an empty text,
// or a value that does not fit 32 bits is a failure. Hexadecimal takes all
// 32 bits ("$FFFFFFFF" is -1); decimal must lie in the signed 32-bit range.
bool TextToInteger(std::string_view text, std::int32_t& value);

// Decimal form of value, with "-" when negative, padded on the left with
// spaces to at least width characters (0: no padding).
Text255 NumberToText(std::int32_t value, std::uint8_t width);

// A drop file's time as a real number: an optional sign, decimal digits, an
// optional fraction and exponent, nothing else (no blanks). False for any
// other text, an empty one, or a value beyond the range of a real.
bool TextToReal(std::string_view text, double& value);
// The whole minutes of a drop file's time (in minutes, or in seconds divided
// by 60), truncated toward zero and kept to its low 16 bits.
std::int16_t WholeMinutes(double time, bool inMinutes);
// The value of a Microsoft Binary Format single (4 bytes, exponent last).
double MbfSingleToReal(const std::uint8_t bytes[4]);

// The smaller of two unsigned words.
constexpr std::uint16_t MinWord(std::uint16_t a, std::uint16_t b) { return a < b ? a : b; }
