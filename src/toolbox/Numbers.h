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
// The toolbox's whole-number text: value in decimal as a length-prefixed
// string (a '-' first when negative; at most 20 characters) followed by a
// zero byte: out holds 22 bytes at least.
void NumToString(long value, unsigned char* out);
// "%.Nf": decimals (0 to 9) digits after the point, rounded as printf rounds
// the number's exact binary value.
int QvFormatFixed(char* out, size_t size, double value, int decimals = 6);
// The parts of "%.Nf" for most numbers: the digits as one whole number
// (value x 10^decimals as printf rounds it) and the sign printf writes (that
// of -0.0 and of tiny negatives too). False for the numbers that take the
// long way (very large ones, and those too near a half to tell quickly).
bool QvFixedScaled(double value, int decimals, unsigned long long* scaled, bool* minus);
// The text of a scaled whole number with decimals (0 to 9) digits after the
// point, as "%.Nf" writes it: "-0.000050" for 50, minus and 6 decimals.
int QvFormatScaled(char* out, size_t size, unsigned long long scaled, bool minus, int decimals);
// The two digits of each number below 100: "00" "01" ... "99".
extern const char kQvDigitPairs[201];
// "%g": six significant digits, trailing zeros dropped, exponent form for
// very large and very small magnitudes.
int QvFormatGeneral(char* out, size_t size, double value);
