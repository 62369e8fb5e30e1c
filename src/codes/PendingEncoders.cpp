// ENCODERS NOT WRITTEN YET.
//
// The dispatcher's table is complete; the symbologies below get their
// encoders in later work. Until then each entry point returns at once with
// the element string empty (cu_len stays 0) and the texts untouched. Each
// later encoder removes its function from this file when it lands.
#include "codes/Encoders.h"

#include <cstring>

#include "app/Shared.h"

int Intwofive() { return 0; }
int ITF6() { return 0; }
int C2of5() { return 0; }

int ThirtyNine() { return 0; }
int NinetyThree() { return 0; }
int Codabar() { return 0; }
int Telepen() { return 0; }
int Code11() { return 0; }
int Plessey() { return 0; }
int MSI() { return 0; }
void onSick() {}
void onLaetus() {}
void RoyalMail() {}
void Postnet() {}
void FIM() {}

void mainRSS14A(int) { errFlag = 0; }
void doDataMatrixCode(const unsigned char*) {}
int QRencodeData(const unsigned char*, int, int, int, int, int) { return 0; }
int Barcode2D_CreatePDF() { return 0; }
int Barcode2D_CreatePDFByteCompaction() { return 0; }
int Barcode2D_CreatePDFTruncated() { return 0; }
int MakeAztec(const unsigned char*, int, int) { return 0; }
int MakeCodeOne(const unsigned char*, int, int) { return 0; }
int MakeMicroQR(const unsigned char*, int, int) { return 0; }
