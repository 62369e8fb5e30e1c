// The pieces that EAN-13, EAN-8, UPC-A, UPC-E, ISBN, ISSN and ISMN share:
// character sets, add-on symbols, row copies and the human-readable text
// writers. Private to src/codes/; the entry points are in Encoders.h.
#pragma once

// Row 0 of an EAN-13 main symbol (and of UPC-A followed by an add-on):
// 11-module quiet zone, 95 modules, 7-module quiet zone.
constexpr int kEan13RowBytes = 67;
// Row 0 of a UPC-E symbol.
constexpr int kUpcERowBytes = 37;

// The add-on length that the symbol carries: 2 or 5, otherwise 0.
int QvAddOnDigits();
// Bytes of the EAN-13 row writer's main symbol before the add-on: 67, and 69
// for UPC-A, whose add-on stands 9 modules off (its least quiet zone).
int QvEanMainRowBytes();

// Refuses, with the length message of the code type ("EAN 13 needs 12
// digits."), a text with fewer than n characters or with a non-digit among
// its first keep (at least n) characters, and an add-on of 2 or 5
// characters that are not all digits ("Add-on needs 2 digits."): a
// character without a pattern would shorten the rows that the row copies
// and text writers count in. A refusal is reported through MessageOld,
// marks the code as failed and leaves the element string empty. Otherwise
// chMainCode is cut after keep characters. True when refused.
bool QvEanDataRefused(const char* name, int n, int keep = 0);

// A bar byte of the element alphabet written with the current width step.
unsigned char QvEanBar(int base);

// Appends a copy of bytes [start, end) of the element string when it fits
// whole; false when it does not.
bool QvEanCopy(int start, int end);
// Ends the current row with its carriage return and stacks copies up to
// the bar height: of row 1 (the row under the add-on digits) when fromRow1,
// else of row 0. The running height starts at one row pitch (two from row
// 1) and the first copy is always made; no copy is made that would not fit.
void QvEanStackRows(int pitch, bool fromRow1);

// EAN-13 row writer with add-on (check digit, row 0, add-on row and bars).
int EAN();
// Left-half character at position 1..6 in set A or B by the first digit.
int Ea13Par(int position);
// Digit at position of chMainCode (of chAddCode while nu is 1) in set A / B;
// setC always reads chMainCode.
int setA(int position);
int setB(int position);
int setC(int position);
// The 2-digit and 5-digit add-on symbols from chAddCode.
int CalcAdd2();
int CalcAdd5();
// Add-on digits above the add-on and the start of row 1.
int Vector3(int pitch);
// Ends the current row and stacks copies up to the bar height.
int Vector2(int pitch);
// Puts a character in front of chMainCode and chMainCode2.
int AddLeadDigit(char digit);

// UPC-E: compression of the 13-character UPC-A form in place (1 when done),
// the characters in their parity (number system 0 / 1), the add-on row and
// the row copies.
int UP();
int CE(int position);
int CE1(int position);
int Vector5();
int Vector4(int pitch);

// ISBN, ISSN and ISMN: check character and text above the code (chHeadCode,
// len3). hyphenate takes a three-digit prefix and nine digits ('8' first
// for the ten-digit form) and is 1 when the group is in its table;
// isbnreplace writes the hyphenated number from index 5 of chHeadCode.
int genISBN();
int genISSN();
int genISMN13();
// The ten-character ISMN, its letter M first (M followed by eight digits):
// check digit and text above; chMainCode[0] becomes '0'. No variant
// selects it.
int genISMN();
int hyphenate(const char* digits, char check);
int isbnreplace(int groupLength, int publisherLength, char check, char first);
// The text above takes the font below; outside the bar font its letter
// glyphs become plain letters.
int StringSortOut();

// Human-readable text writers.
int Humans2();
int Humans222();
int Humans3();
int Humans22();
int Humans4();
int SpaceChar();
// Blank of left-half character position 1..6 (the band rows).
int EaSpace(int position);
// Blank of the digit at position in set A or B (of chAddCode while nu is 1)
// or C.
int spacesetA(int position);
int spacesetB(int position);
int spacesetC(int position);
