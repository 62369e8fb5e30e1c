// Number texts for files and fields: one locale-free formatter over
// std::to_chars, giving the same bytes as the C library's printf in the "C"
// locale (the decimal point is always the full stop).
//
// Each writes the text and a terminating NUL into out (size bytes) and gives
// its length; a text that does not fit gives -1 and leaves out empty.
// Infinities and NaNs read "inf", "-inf", "nan" and "-nan", as printf's.
#pragma once

#include <cstddef>

// "%d", "%Nd" and "%0Nd": at least width characters, padded with blanks, or
// with zeros after the sign.
int QvFormatInteger(char* out, size_t size, long long value, int width = 0, bool zeros = false);
// "%.Nf": decimals (0 to 9) digits after the point, rounded as printf rounds
// the number's exact binary value.
int QvFormatFixed(char* out, size_t size, double value, int decimals = 6);
// "%g": six significant digits, trailing zeros dropped, exponent form for
// very large and very small magnitudes.
int QvFormatGeneral(char* out, size_t size, double value);
