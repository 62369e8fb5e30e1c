// Data Matrix ECC 200: escapes, ASCII encodation, symbol size, Reed-Solomon
// blocks, module placement and the matrix form of the element string. The
// entry doDataMatrixCode is declared with the other encoders in Encoders.h.
#pragma once

// One row of the symbol attribute table.
struct QvDataMatrixSize {
  int rows, cols;          // symbol size in modules
  int datarows, datacols;  // one data region
  int regions;
  int maprows, mapcols;    // mapping matrix
  int totaldata, totalerr;
  int reeddata, reederr, reedblocks;
  const char* name;        // the size name of the add-on text, "12X26"
};
constexpr int kDataMatrixSizes = 30;  // 24 squares, then 6 rectangles
const QvDataMatrixSize& QvDataMatrixSizeRow(int row);

// Size-table row asked for by the add-on text chAddCode (a size name, a
// final carriage return allowed), -1 for automatic.
int DataMatrixDefaults();

// The codewords of the last symbol, for the tests and for diagnostics.
struct QvDataMatrixSymbol {
  int size = -1;          // row of the size table
  int dataCount = 0;      // data codewords before the pads
  int finalCount = 0;     // data, pads and error correction
  int finalBlock[2200] = {};  // the final codeword sequence, interleaved
};
const QvDataMatrixSymbol& QvDataMatrixLast();

// 10 x codeword number + bit (codewords from 1, bit 1 the most significant)
// for each module of a maprows x mapcols mapping matrix, or 0/1 for the
// fixed modules of the lower right corner.
void ecc200(int* garray, int gnrow, int gncol);
// Pad codeword of position p (from 1) by the 253-state randomising.
int random253(int pad, int position);
// A Base256 codeword of position p (from 1) by the 255-state randomising.
int random255(int value, int position);

// Encodation settings of the next symbol; DataMatrixDefaults sets them to
// ASCII with the escapes converted before every symbol the program makes.
// encoding: 0 ASCII, 1 C40, 2 Text, 3 Base256, 4 the bytes as codewords,
// 5 automatic; processTilde 0 takes the text as it stands. currentEncoding
// is the encodation in force at the end, C49rest the C40 or Text values
// left over when the last run ended.
extern int encoding;
extern int processTilde;
extern int currentEncoding;
extern int C49rest;
// The symbol of text in the encodation the settings above name (without
// setting them first, as doDataMatrixCode does); the size from
// preferredFormat.
void QvDataMatrixEncode(const unsigned char* text);

// The encodations on bytes 0 to 255 (no escapes): codewords written, each
// starting in ASCII. encodeC40 latches to C40 (230) or, with text, Text
// (239) and packs three values in two codewords, 1600 v1 + 40 v2 + v3 + 1,
// unlatching with 254; a last value of its own goes back to ASCII.
// encodeBase256 latches with 231, then the length and the bytes, randomised
// by random255. encodeAuto chooses per stretch by lookAheadTest, which
// tells the encodation (0 to 3) that costs least from start on when current
// is in force.
int encodeC40(int count, const int* bytes, int* codewords, bool text);
int encodeBase256(int count, const int* bytes, int* codewords);
int encodeAuto(int count, const int* bytes, int* codewords);
int lookAheadTest(const int* bytes, int count, int start, int current);
void copyArray(const int* from, int* to, int count);
