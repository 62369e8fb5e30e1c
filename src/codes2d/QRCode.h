// QR Code (Model 2, versions 1 to 40, levels L, M, Q and H), written by us.
// The entry point QRencodeData is declared with the other encoders in
// codes/Encoders.h.
#pragma once

// What the last QRencodeData call built: the version (0 when it built
// nothing), the level (0 L, 1 M, 2 Q, 3 H), the mask pattern and the number
// of bits of the data bit stream before its terminator and padding.
struct QvQRSymbolInfo {
  int version = 0;
  int level = 0;
  int mask = 0;
  int dataBits = 0;
};
QvQRSymbolInfo QvQRLastSymbol();
