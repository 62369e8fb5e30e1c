// What the Code 128 family shares: symbol bytes, the typed set and
// function markers, the check character and the writer of one symbol
// character. Used by Code 128 / GS1-128, the retail variants and Codablock F.
#pragma once

// A symbol character is held as its value + 32: values 0 to 95 are the bytes
// 32 to 127, the function and start characters these.
enum : unsigned char {
  kSymFNC3 = 128,
  kSymFNC2 = 129,
  kSymShift = 130,
  kSymCodeC = 131,
  kSymCodeB = 132,  // FNC4 in code set B
  kSymCodeA = 133,  // FNC4 in code set A
  kSymFNC1 = 134,
  kSymStartA = 135,
  kSymStartB = 136,
  kSymStartC = 137,
  kSymStop = 138,
};

// Mac Roman characters typed (with the Option key) for symbol characters
// that have no key of their own.
enum : unsigned char {
  kMarkCodeA = 0x8C,  // a with ring
  kMarkCodeC = 0x8D,  // c cedilla
  kMarkCodeB = 0xBA,  // integral sign
  kMarkFNC1 = 0xC4,   // florin sign; also the GS1 field separator
  kMarkFNC2 = 0xA9,
  kMarkFNC3 = 0xFA,
  kMarkFNC4 = 0xC6,
};

// The working texts of the set selection hold at most this many symbol
// bytes (start character and code set changes included).
constexpr int kCode128Work = 254;

// The reason given when the symbol bytes do not fit the working texts.
extern const char kCode128TooLong[];

// The stop pattern, length-prefixed for Maker2.
extern const unsigned char kCode128Stop[];

// Writes the elements of the symbol byte at chMainCode[index]; a byte without
// a pattern writes nothing.
int C128(int index);
// Appends the modulo-103 check character to chMainCode (len1 + 1), after
// turning the alternative function bytes into symbol bytes.
int OTE();
// Symbol value of a symbol byte, or -1 when it has none.
int Code128Value(unsigned char b);
// The set-C symbol byte of two digits: (first - 48) x 10 + (second - 48) + 32.
unsigned char Code128Pair(unsigned char first, unsigned char second);

// In-place edits of chMainCode, len1 following. pullUp removes the byte at
// index; pullOut opens a gap of one byte after index (the bytes from
// index + 1 on move one place right); C_chars2 replaces the two digits at
// index by their set-C byte and closes the gap. An index outside the text
// changes nothing, nor does a gap that would pass the buffer's end.
void pullUp(int index);
void pullOut(int index);
void C_chars2(int index);

// Retail and industry variants (Retail128.cpp).
// The len1 digits of chMainCode as set-C symbol bytes after Start C.
int C_chars();
// Appends the retail check digit of the first 19 digits of chMainCode.
int MS_check();
// APEX: the modulo-23 check letter after the first eight characters; 1 (with
// the reason noted) when there are fewer.
int APEXCheck();
// SICI: the check character appended to the display copy.
int SICICheck();
// SICI text into SISAC data; 1 (with the reason noted) for a form it cannot translate.
int MakeSISAC();
// UPS: maps the letters of chMainCode to digits ((code - 63) mod 10) into
// chMainCode2 and appends to chMainCode the mod 10 check digit of those
// digits, the ones at odd positions (from 0) weighing 2; returns chMainCode.
// No symbol uses it.
char* UPSMod10();
// UPS shipment: keeps the first six characters of chMainCode and appends
// the number from position 8 as five base-26 characters (3 4 7 8 9 B ...
// Z); a digit outside 0 to 25 is written as 3. No symbol uses it.
void UPSShipmentCheck();
