// Aztec Code, Aztec Runes, Code One and Micro QR Code are made by libzint
// through its public ZBarcode_* entry; the entry points (MakeAztec,
// MakeCodeOne, MakeMicroQR) are declared with the other encoders in
// codes/Encoders.h.
#pragma once

struct zint_symbol;

// Writes the element string in the matrix form from the dark modules of a
// symbol that zint has encoded: columns x rows modules (bounded by the
// symbol record's module area).
void debugMatrixAztec(const zint_symbol* symbol, int columns, int rows);
