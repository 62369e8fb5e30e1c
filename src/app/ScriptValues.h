// Number reading and bounded copies shared by the script-string parser, its
// vocabulary and the defaults file. Numbers are read in the C locale's form
// whatever the process locale is.
#pragma once

#include <cstddef>

#include "toolbox/MacTypes.h"

namespace qvauto {

// A decimal number at the start of text: leading blanks, a sign, digits with
// an optional fraction and exponent. False (and *out untouched) when no
// digits follow; the number ends at the first other character. Values beyond
// the range of a double, and the words inf and nan, are no number.
bool ReadDecimal(const char* text, double* out);
// The same for an integer (no fraction); values beyond the range of an int
// are clamped to it.
bool ReadInteger(const char* text, int* out);
// A whole number and nothing else: blanks, an optional minus, digits,
// blanks. False (and *out untouched) for anything else, a number beyond the
// range of an int too (it is not taken as the nearest).
bool ReadWhole(const char* text, int* out);
// A number as the settings window's number fields take it: blanks, an
// optional minus, at most three digits with at most one point and digits
// after it (no exponent, no words such as inf or nan), blanks. False (and
// *out untouched) for anything else.
bool ReadFieldNumber(const char* text, double* out);
// Number or 0, for the fields whose bad numbers read as 0.
double DecimalOrZero(const char* text);
int IntegerOrZero(const char* text);

// text into a length-prefixed string that is also zero-terminated: at most
// 254 characters. False (and out untouched) when the text is longer.
bool SetPascal(Str255 out, const char* text);
// text into a zero-terminated buffer of size bytes; false (and out
// untouched) when it does not fit.
bool SetText(char* out, size_t size, const char* text);

}  // namespace qvauto
