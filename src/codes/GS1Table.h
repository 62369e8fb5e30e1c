// The GS1 application identifiers and the format of their data, generated
// at build time by tools/make_gs1_table.py from GS1's Barcode Syntax
// Dictionary (tools/gs1/, Apache License 2.0). One table serves every code
// type that carries GS1 data: GS1-128, GS1 DataBar and the matrix codes.
#pragma once

constexpr int kGS1MostParts = 5;

enum QvGS1Check : unsigned char {
  kGS1NoCheck = 0,
  kGS1CheckDigit = 1,  // the last digit is the GS1 modulo 10 check digit
  kGS1CheckPair = 2,   // the last two characters are the check pair of alphanumeric keys
};

// One part of a data field: its character set ('N' digits, 'X' GS1's 82
// characters, 'Y' its 39 characters, 'Z' base64url), its least and most
// length (equal for a fixed part; only the last part varies), whether it may
// be left out (optional parts come last), and the check characters it ends
// in.
struct QvGS1Part {
  char set;
  unsigned char least, most;
  bool optional;
  unsigned char check;
};

// The texts are held in the rows rather than pointed to: the table then
// needs no relocation when the program starts, and stays unread on disk
// until GS1 data is checked.
struct QvGS1Identifier {
  char first[5];  // the identifiers first..last, of one number of digits
  char last[5];
  bool predefined;  // every reader knows the length from the first two digits: no FNC1 follows
  int partCount;
  QvGS1Part parts[kGS1MostParts];
  char format[48];  // the data format in words, "3 digits, then up to 9 characters"
};

extern const QvGS1Identifier kQvGS1Identifiers[];
extern const int kQvGS1IdentifierCount;

// The row of the identifier ai (2 to 4 digits, terminated), or nullptr when
// GS1 defines no such identifier.
const QvGS1Identifier* QvFindGS1Identifier(const char* ai);
