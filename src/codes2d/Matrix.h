// The matrix form of the element string, shared by the matrix codes: one
// line per band of four module rows from the top (the last band may be
// shorter), one byte per module column, 'e' plus 8, 4, 2 and 1 for a dark
// module in the band's first to fourth row, a carriage return after each
// band and a NUL after the last (not counted). No quiet zone is written.
#pragma once

#include "codes/Codes.h"
#include "state/Shared.h"

// Starts the element string afresh and writes the columns x rows modules;
// dark(x, y) tells a dark module (x the column from the left, y the row from
// the top). Bytes past the buffer are dropped.
template <typename Dark>
void QvPutMatrix(int columns, int rows, Dark dark) {
  cu_len = 0;
  for (int top = 0; top < rows; top += 4) {
    for (int x = 0; x < columns; ++x) {
      int c = 'e';
      for (int k = 0; k < 4 && top + k < rows; ++k)
        if (dark(x, top + k)) c += 8 >> k;
      QvPutElement(static_cast<unsigned char>(c));
    }
    QvPutElement('\r');
  }
  QvEndElements();
}

// An empty element string (cu_len 0, chNum the empty text).
inline void QvClearElements() {
  cu_len = 0;
  QvEndElements();
}
