// Plessey with its eight-bit cyclic redundancy check, and MSI with one or
// two modulo-10 check digits. Both draw every character as four bits, a bit
// being a bar and a space: 0 a narrow bar and a wide space, 1 a wide bar and
// a narrow space. Plessey sends a character's bits least significant first,
// MSI most significant first.
#include <cstring>
#include <initializer_list>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

void put(int c) { QvPutElement(static_cast<unsigned char>(c)); }

// The value of a hexadecimal digit '0' to '9', 'A' to 'F', or -1.
int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isHex(unsigned char c) { return hexValue(c) >= 0; }

int valueAt(int i) { return i >= 0 && i < kMainCodeSize ? hexValue(static_cast<unsigned char>(chMainCode[i])) : -1; }

void bit(int b) { b ? onT() : zer(); }

}  // namespace

void zer() {
  put(130 + BW);
  put(129);
}

void onT() {
  put(140 + BW);
  put(128);
}

int Ples(int i) {
  const int v = valueAt(i);
  if (v < 0) return 0;
  for (int b = 0; b < 4; ++b) bit((v >> b) & 1);
  return 0;
}

int MSIgen(int i) {
  const int v = valueAt(i);
  if (v < 0) return 0;
  for (int b = 3; b >= 0; --b) bit((v >> b) & 1);
  return 0;
}

int generateCRCCheck(char* text) {
  // The remainder of the drawn bits (first bit of highest degree) times x^8
  // divided by x^8 + x^7 + x^6 + x^5 + x^3 + 1, kept as nine bits, the
  // highest degree first.
  static const int kPolynomial[9] = {1, 1, 1, 1, 0, 1, 0, 0, 1};
  int reg[9] = {0};
  auto shiftIn = [&](int b) {
    for (int k = 0; k < 8; ++k) reg[k] = reg[k + 1];
    reg[8] = b;
    if (reg[0])
      for (int k = 0; k < 9; ++k) reg[k] ^= kPolynomial[k];
  };
  const int n = int(strnlen(text, kMainCodeSize - 1));
  for (int i = 0; i < n; ++i) {
    const int v = hexValue(static_cast<unsigned char>(text[i]));
    if (v < 0) continue;
    for (int b = 0; b < 4; ++b) shiftIn((v >> b) & 1);
  }
  for (int k = 0; k < 8; ++k) shiftIn(0);
  if (n + 2 >= kMainCodeSize) return 0;  // no room for the check characters
  static const char kHex[] = "0123456789ABCDEF";
  // Register bits 2 to 5 and 6 to 9, each group read least significant first.
  text[n] = kHex[reg[1] | reg[2] << 1 | reg[3] << 2 | reg[4] << 3];
  text[n + 1] = kHex[reg[5] | reg[6] << 1 | reg[7] << 2 | reg[8] << 3];
  text[n + 2] = 0;
  len1 += 2;
  len11 += 2;
  return 0;
}

int Plessey() {
  cu_len = 0;
  if (QvTextOutsideSet("Plessey", "digits and the capitals A to F", isHex)) return 1;
  if (nCheck != 1) generateCRCCheck(chMainCode);
  for (int b : {1, 1, 0, 1}) bit(b);
  for (int i = 0; i < len1 && i < kMainCodeSize; ++i) Ples(i);
  put(140 + BW);  // termination bar and space
  put(129);
  zer();
  put(130 + BW);
  put(128);
  onT();
  onT();
  Vector(kPitch10);
  if (nCheck != 1) {
    len1 -= 2;  // the check characters are not shown
    len11 -= 2;
  }
  if (human == 1) Humans1();
  return 0;
}

int MSI() {
  cu_len = 0;
  if (QvTextOutsideSet("MSI", "digits and the capitals A to F", isHex)) return 1;
  if (nCheck != 1) {
    MSICheckMod10(chMainCode);
    if (variation1 == kVarMSIBelgian || variation1 == kVarMSI1010) MSICheckMod10(chMainCode);
  }
  onT();  // start
  for (int i = 0; i < len1 && i < kMainCodeSize; ++i) MSIgen(i);
  zer();  // stop
  zer();
  Vector(kPitch10);
  if (nCheck != 1) {
    --len1;  // the last check digit is not shown
    --len11;
  }
  if (human == 1) Humans1();
  return 0;
}

int Code10CheckAscii(char* text) {
  int sum = 0;
  for (const char* p = text; *p; ++p) sum += static_cast<unsigned char>(*p);
  QvAppendCheck(text, char('0' + sum % 10));
  return 0;
}
