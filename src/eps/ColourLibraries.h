// Spot colours of the printing-ink colour libraries: a colour looked up by
// its number or name in a library file gives the four process percentages
// and the spot-colour name that the EPS writer writes (customCol).
//
// Library files: text, one colour a line (carriage return, line feed or a
// zero byte ends a line): cyan, magenta, yellow and black as fractions of 1,
// separated by blanks, then the colour's name. They are looked for first in
// the user's config folder ("Library:Preferences:Colours:<file>"), then in
// the resources folder ("Colours/<file>").
#pragma once

#include "toolbox/MacTypes.h"

enum : short {
  kMsgColourNotFound = 50,
  kMsgColourLibraryMissing = 51,
  kMsgColourLineTooLong = 181,  // not found, and a line past kColourLineMax was passed over
};

constexpr int kColourLibraries = 10;
constexpr int kColourLineMax = 253;  // characters a library line may hold

// The file of library 1..10 (nullptr for any other number).
const char* QvColourLibraryFile(int library);

// Looks text up in library 1..10: the first line holding text anywhere
// (case matters) gives the inks in percent (truncated, 0 to 100; a number
// that cannot be read counts 0) and the spot-colour name ("PANTONE " t " C"
// and so on) in customCol, with customColour 1. 1 when found; otherwise 0
// after message 51 (no such library or file), 50 (not found) or 181 (not
// found, and a line longer than kColourLineMax was passed over), with the
// inks and the spot colour unchanged.
int SearchLibrary(int library, int* cyan, int* magenta, int* yellow, int* black, const char* text);

// Reads one line of an open file (a file reference number) into line, which
// holds 256 bytes, one byte at a time: line feeds are skipped, a carriage
// return ends the line, and at most 255 bytes are taken. The line is
// zero-terminated. Cut at the limit, the zero takes the place of the 255th
// byte (254 characters remain). With blankPos, the carriage return is left
// out and *blankPos receives the index of the line's fourth blank, where the
// name of a library line begins (0 when it has fewer); without it the
// carriage return stays in the line. Result: the error of the last read
// (noErr, eofErr at the end of the file, rfNumErr for a reference that is
// not open; paramErr without a line).
OSErr LineInput2(short file, char* line, short* blankPos);
