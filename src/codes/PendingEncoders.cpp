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

int OneTwoEight() { return 0; }
// Leaves chMainCode as it is: the fit to a length then counts one symbol
// character per typed character.
int Proc128() { return 0; }
int JCPenney() { return 0; }
int MSBel() { return 0; }
int MSShoe() { return 0; }
int CodaBlock(char*) { return 0; }

int EAN_APP_ID_FILTER(int, const char*) { return 0; }
void SeeFancyChars(char*) {}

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

// ---------------------------------------------------------------------------
// Not an encoder: the retail check digit that the human-readable line of the
// M&S BEL code already needs. It moves to the retail Code 128 source with its
// encoders. Over the digits at positions 0 to 18 of the typed copy, even
// positions weigh 3 and odd ones 1; the digit (10 - sum mod 10) mod 10 is
// appended.
int MS_check2() {
  int sum = 0;
  for (int i = 0; i < 19 && i < len11 && chMainCode2[i]; ++i) sum += (chMainCode2[i] - '0') * (i % 2 == 0 ? 3 : 1);
  int digit = ((10 - sum % 10) % 10 + 10) % 10;
  if (len11 >= 0 && len11 < kMainCodeSize - 1) {
    chMainCode2[len11] = char('0' + digit);
    chMainCode2[++len11] = 0;
  }
  return 0;
}
