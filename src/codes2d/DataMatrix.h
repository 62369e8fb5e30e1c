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
