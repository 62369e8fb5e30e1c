// The font-name routines beside GetLaserFontName (Eps.h) that nothing in the
// program calls: a font family's record ('FOND') read from the font's file,
// a PostScript name from its style-mapping table, the file name of a
// downloadable printer font, and blank stripping.
#pragma once

#include <cstddef>
#include <string>

#include "toolbox/Drawing.h"
#include "toolbox/MacTypes.h"

// Appends source to destination, keeping it at 255 characters or less.
void ConcatPStrings(Str255 destination, ConstStr255Param source);
// Sets count bytes (none for a count of 0 or less) to value.
void FillBytes(void* destination, long count, unsigned char value);

// The index into a style-mapping table's 48 style indexes for a style:
// bold 1, italic 2, outline 4, shadow 8, then condense 16 or else extend 32;
// underline does not count.
int MyCompressStyle(Style style);
// Name string n (from 1) of a style-mapping table of length bytes (empty
// when the table has no such string).
void MyNthStyleName(const unsigned char* table, size_t length, int n, Str255 result);
// The PostScript name of a style of a family record (its bytes, big-endian
// fields): the style-mapping table at the offset of the record's 32-bit
// field at byte 24 (none when 0 or negative: an empty result); in it the
// style indexes from byte 10, the string count at byte 58, the strings from
// byte 60. The base name (string 1), then the strings whose numbers the
// style's string lists. At most 255 characters; nothing is read beyond
// length.
void MyPSFontName(const unsigned char* family, size_t length, Style style, Str255 result);
// The family record of a font number: the 'FOND' resource named after the
// family (its name as GetFontName gives it), read from the file the family's
// plain face is drawn with (QvFontFile), from its resource fork or, when it
// has none, from its data fork as a resource file (a .dfont). When record is
// given it receives a new handle with the resource's bytes, which the caller
// disposes. Returns the first error met: paramErr for a number without a
// name, fnfErr when no file is found, the file's error, mapReadErr when the
// file holds no resources, resNotFound when none is named after the family;
// noErr when the record was read.
OSErr GetFontFamilyResource(short family, Handle* record);
// The PostScript name of a style of a font (desktop name, length-prefixed)
// from its family record (MyPSFontName); without a record the result is
// empty and the record's error is returned.
OSErr GetPrinterFontName(ConstStr255Param name, Str255 result, Style style);
// The same on the style-mapping table itself (length bytes from its start),
// with the compression (style & 7) + ((style & 0x78) >> 1) and at most 19
// string numbers; at most 255 characters.
void GetStyleName(const unsigned char* table, size_t length, Style style, Str255 result);
// Copies the characters of the table's string n + 1 into destination (room
// for 255) and returns their count.
int GetStyle(int n, char* destination, const unsigned char* table, size_t length);

// One word of the 5-3-3 rule: the character at name[at] and up to two
// following lower-case letters appended to out; the offset of the next
// upper-case letter, or 0 at the end.
int GetThreeChars(const char* name, int at, std::string* out);
// The file name of a downloadable printer font from its PostScript name
// (length-prefixed) into result (zero-terminated, room for 256): the first
// character and up to four lower-case letters, then of every word that
// begins with an upper-case letter that letter and up to two lower-case
// ones; Helvetica-BoldOblique gives HelveBolObl.
void GetLaserFileName(const unsigned char* postScriptName, char* result);
// Removes the blanks of a zero-terminated text in place, the letter after a
// run of blanks in upper case; returns the text.
char* stripspaces(char* text);
