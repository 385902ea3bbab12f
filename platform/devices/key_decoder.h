/*
 * Turns timed bytes into key words: initialise once, push or tick, then pop until false.
 */
#pragma once
#include <cstdint>
struct KeyDecoder { std::uint16_t q[64]; int n; };
void KeyDecoderInit(KeyDecoder& d, const char* term);
void KeyDecoderSetDelay(KeyDecoder& d, std::uint32_t milliseconds);
void KeyDecoderPush(KeyDecoder& d, std::uint8_t byte, std::uint32_t nowMs);
void KeyDecoderTick(KeyDecoder& d, std::uint32_t nowMs);
/* Gives -1 when no sequence is pending, 0 once a tick is due. */
int KeyDecoderTimeout(const KeyDecoder& d, std::uint32_t nowMs);
bool KeyDecoderPop(KeyDecoder& d, std::uint16_t& key);
