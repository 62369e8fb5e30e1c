// GS1 composite components (CC-A and CC-B in 2, 3 or 4 columns, CC-C) and
// MicroPDF417: codewords over GF(929) drawn as module rows with the row
// address patterns of MicroPDF417, or, for CC-C, as PDF417 rows.
#pragma once

#include <string>
#include <vector>

// Row address patterns, six widths from a bar: [0] left and right, [1]
// centre, by pattern number 1 to 52 (index 0 to 51).
extern const char* const barRap[2][52];

// Module rows of a component, '1' dark and '0' light, top row first. CC-A,
// CC-B and MicroPDF417 rows begin and end with a light module around the
// row; CC-C rows have two light modules each side.
typedef std::vector<std::string> QvComponentRows;

// CC-A (when the data fits one) or CC-B of 2, 3 or 4 columns; the number of
// rows, 0 after a refusal (reported, errFlag set).
int CC2enc(const char* text, QvComponentRows& rows);
int CC3enc(const char* text, QvComponentRows& rows);
int CC4enc(const char* text, QvComponentRows& rows);
// CC-C of at most `columns` data columns (fewer when the symbol would be
// flat); the number of rows, 0 after a refusal.
int CCCenc(const char* text, int columns, QvComponentRows& rows);
// MicroPDF417 of `columns` (2 to 4) columns in byte compaction, the bytes
// behind ECI `eci` (927 and its number first) unless it is 0; the number of
// rows, 0 after a refusal.
int CC4encmicrobyte(const unsigned char* bytes, int length, int columns, QvComponentRows& rows, int eci = 0);

// The index of the first character no GS1 sub-mode encodes, -1 when there
// is none.
int check2DData(const char* text);

// The index of the first symbol separator '^' in the text, -1 when there is
// none.
int isSymbolSepatator(const char* text);

// Base-928 digits of a bit string in groups of 69 bits (7 codewords each, a
// last group of n bits floor(n / 10) + 1): the number of codewords.
int encode928(const unsigned char* bits, int* codewords, int bitCount);
// Byte compaction: six bytes to five base-900 codewords, the rest one
// codeword each. The number of codewords.
int encode900(const unsigned char* bytes, int* codewords, int byteCount);

// Product and quotient in GF(929) (the integers modulo 929), by the
// logarithms of powers of 3; values outside 1 to 928 count as 0. gfDiv by
// 0 prints "divide by zero error in gfDiv." to standard output, sets errFlag
// and gives 0. The components' error correction is PDF417's generateEC;
// nothing calls these two.
int gfMul(int a, int b);
int gfDiv(int a, int b);

// The last component made (for the tests): its kind, size and codewords,
// data then error correction.
enum QvComponentKind { kComponentNone, kComponentCCA, kComponentCCB, kComponentCCC, kComponentMicroPDF417 };
struct QvComponentSymbol {
  QvComponentKind kind = kComponentNone;
  int columns = 0;
  int rows = 0;
  int dataCount = 0;  // data codewords (CC-C: with the length descriptor)
  int eccCount = 0;
  std::vector<int> codewords;
};
const QvComponentSymbol& QvComponentLast();
