/*
 * Gathers the digits unsigned in 64 bits in one pass and applies sign and range last, so value is
 * written only on success.
 */
#include "door/startup/numbers.h"

bool TextToInteger(std::string_view text, std::int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  // Refuses a lone sign or a lone "$" as well as blanks alone.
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
    // Checked after each digit, so the 64-bit product cannot wrap however long the text is.
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  if (hex) {
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    // Negates modulo 2^32: "-$FFFFFFFF" gives 1.
    if (negative) bits = 0u - bits;
    value = static_cast<std::int32_t>(bits);
    return true;
  }
  // The negative side reaches one further: -2147483648 passes, 2147483648 fails.
  if (negative ? magnitude > 0x80000000ull : magnitude > 0x7FFFFFFFull) return false;
  value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                   : static_cast<std::int32_t>(magnitude);
  return true;
}
