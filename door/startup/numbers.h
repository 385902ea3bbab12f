// Text to number, as switch values and drop-file fields are read.
#pragma once

#include <cstdint>
#include <string_view>

// Leading blanks, an optional "+" or "-", then decimal digits or "$" and
// hexadecimal digits (either case). Anything else after them, an empty text,
// or a value that does not fit 32 bits is a failure. Hexadecimal takes all
// 32 bits ("$FFFFFFFF" is -1); decimal must lie in the signed 32-bit range.
bool TextToInteger(std::string_view text, std::int32_t& value);
