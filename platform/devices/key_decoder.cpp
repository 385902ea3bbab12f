// Interim decoder: every byte is a key as it is.
#include "platform/devices/key_decoder.h"
void KeyDecoderInit(KeyDecoder& d, const char*) { d.n = 0; }
void KeyDecoderSetDelay(KeyDecoder&, std::uint32_t) {}
void KeyDecoderPush(KeyDecoder& d, std::uint8_t b, std::uint32_t) { if (d.n < 64) d.q[d.n++] = b; }
void KeyDecoderTick(KeyDecoder&, std::uint32_t) {}
int KeyDecoderTimeout(const KeyDecoder&, std::uint32_t) { return -1; }
bool KeyDecoderPop(KeyDecoder& d, std::uint16_t& k) { if (!d.n) return false; k = d.q[0]; for (int i = 1; i < d.n; ++i) d.q[i-1] = d.q[i]; --d.n; return true; }
