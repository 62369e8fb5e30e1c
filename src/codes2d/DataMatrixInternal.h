// Steps of the Data Matrix encoder shared between its source files.
#pragma once

#include "codes2d/DataMatrix.h"

// The add-on text named a size that cannot hold the data; the smallest
// square that holds it was made (the message only informs).
constexpr short kMsgDataMatrixSizeTooSmall = 110;

// Blocks, Reed-Solomon, borders, placement and the element string of the
// padded data codewords (size.totaldata of them) in the given size; the
// final sequence is kept in symbol.
void QvDataMatrixWrite(const QvDataMatrixSize& size, const int* data, QvDataMatrixSymbol& symbol);
