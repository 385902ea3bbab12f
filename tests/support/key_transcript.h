// Key decoder transcripts: bytes pushed in, key words out as text such as
// "4300 011B", so that a failure reads as what was typed and what came.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/key_decoder.h"

inline constexpr std::uint32_t kLater = 1000000;  // far past any escape delay

inline void Push(KeyDecoder& d, const std::string& bytes, std::uint32_t nowMs) {
  for (char c : bytes) KeyDecoderPush(d, static_cast<std::uint8_t>(c), nowMs);
}

// Keys waiting, as "4300 011B" so a failure reads as a transcript.
inline std::string Keys(KeyDecoder& d) {
  std::string out;
  std::uint16_t key;
  while (KeyDecoderPop(d, key)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%s%04X", out.empty() ? "" : " ", key);
    out += hex;
  }
  return out;
}

// Bytes pushed together, then the escape delay left to pass.
inline std::string Decode(KeyDecoder& d, const std::string& bytes) {
  Push(d, bytes, 500);
  KeyDecoderTick(d, 500 + kLater);
  return Keys(d);
}

