// The code page 437 table (core/cp437.h) as the host's iconv gives it.
#pragma once

#include "core/cp437.h"

// Fills the table from iconv ("IBM437" to "UTF-8"); true when iconv supplied
// it, false when it could not and the built-in table was used.
bool Cp437FromIconv(Cp437Table& t);
