// Steps of the PDF417 builder shared between its source files.
#pragma once

#include "codes2d/PDF417.h"

// Fills the codeword matrix from datall with the left and (unless
// truncated) the right row indicators; unused places hold 929.
void do_rows_columns(QvPdf417Symbol& s, int truncated);
// Bytes the rows take in the element string in the given style.
int QvPdf417OutputSize(int style, int rows, int columns, int truncated);
// Appends the module rows of the codeword matrix to the element string.
void QvPdf417WriteRows(const QvPdf417Symbol& s, int style, int truncated);
// The modules of row r (1 dark): start pattern, the codeword columns with
// their row indicators, stop pattern; all light for a row past the last.
// Returns the modules written (17 x columns + 35 at most).
int QvPdf417RowModules(const QvPdf417Symbol& s, int r, int truncated, unsigned char* m);
