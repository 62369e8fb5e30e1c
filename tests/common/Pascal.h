// Length-prefixed strings in tests.
#pragma once

#include <string>

#include "toolbox/MacTypes.h"

namespace qvtest {

// The characters of a length-prefixed string.
std::string Pascal(const unsigned char* s);
// Sets a length-prefixed string (at most 254 characters), zero-terminated after the text.
void SetPascal(Str255 s, const std::string& text);

}  // namespace qvtest
