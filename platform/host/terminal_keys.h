// The local terminal's key strings for the key decoder (core/key_decoder.h).
#pragma once

#include "core/key_decoder.h"

// Fills the decoder for terminal type term ($TERM): the key strings its
// terminfo entry gives first (null, empty or unknown: none, silently), then
// the built-in sequences. Only strings that start with ESC are taken.
// keyboard (null: bytes as they are) says what else the keyboard speaks;
// the entry's Backspace string (kbs), when it is one byte, joins its erase
// bytes.
void KeyDecoderInitForTerm(KeyDecoder& d, const char* term, const KeyDecoderKeyboard* keyboard = nullptr);
