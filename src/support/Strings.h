// Length-prefixed strings, number texts and the Mac Roman to Windows
// character-set conversion.
//
// Number texts are written as "%f" writes them (six decimals, by
// toolbox/Numbers.h) and read with "%lf", always with the full stop as
// decimal point, whatever the locale.
#pragma once

#include "toolbox/MacTypes.h"

// A zero-terminated text as a length-prefixed string (at most 255
// characters; the rest is cut), and back (destination holds 256 bytes).
void c2pstrcpy(unsigned char* destination, const char* source);
void p2cstrcpy(char* destination, const unsigned char* source);

// Copies a length-prefixed string (length byte and that many characters);
// destination holds 256 bytes. Result 0.
int pstrcpy(unsigned char* destination, const unsigned char* source);
// The same copy, under the other name some callers know it by.
int pstrcopy(unsigned char* destination, const unsigned char* source);
// Appends count bytes of source to a length-prefixed string and raises its
// length byte by as many; what would pass 255 characters is left out.
void cpstrcat2(unsigned char* text, const char* source, int count);

// The "%f" text of a number as a length-prefixed string (destination holds
// 81 bytes). A number whose text needs more than 79 characters (magnitudes
// from about 1e72) is not written: the destination becomes empty and the
// result is -1; otherwise 0.
int DoubleToString(double value, unsigned char* destination);
// The same as a zero-terminated text (destination holds 80 bytes).
int DoubleToStringNew(double value, char* destination);
// Reads a number with "%lf" from a length-prefixed text (the caller's text
// is not changed). Result: 1 when a number was read, else 0 or -1 (no
// number; *value unchanged).
int StringToDouble(double* value, const unsigned char* text);
// The same for a zero-terminated text.
int StringToDoubleNew(double* value, const char* text);

// Windows-1252 byte of a Mac Roman byte by the published mapping; the byte
// itself when Windows-1252 has no such character.
unsigned char QvMacRomanToWindows(unsigned char macRoman);
// Converts the element string chNum (its first cu_len bytes) in place from
// Mac Roman to Windows-1252, with the system's own rows for control codes
// and for characters that Windows-1252 lacks.
void MACtoANSI();
