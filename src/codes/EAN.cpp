// EAN-13 and EAN-8 with their 2- and 5-digit add-ons: character sets A, B
// and C, guards, quiet zones, the add-on row and the row copies. The EAN-13
// row writer also serves UPC-A, ISBN, ISSN and ISMN.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/EANFamily.h"
#include "codes/Encoders.h"

namespace {

void put(int c) { QvPutElement(static_cast<unsigned char>(c)); }

void putSpaces(int n) {
  for (int i = 0; i < n; ++i) put(';');
}

// Each digit is four elements. Values from 190 up are bar bases (written
// with the width step), below are space bytes. The 30 µm narrower and wider
// elements of 1, 2, 7 and 8 keep every character at 7 modules.
const unsigned char kSetA[10][4] = {
    {'=', 196, ';', 190}, {'+', 220, '+', 214}, {'+', 214, '+', 220}, {';', 208, ';', 190},
    {';', 190, '=', 196}, {';', 196, '=', 190}, {';', 190, ';', 208}, {'.', 232, '.', 227},
    {'.', 227, '.', 232}, {'=', 190, ';', 196}};
const unsigned char kSetB[10][4] = {
    {';', 190, ':', 254}, {'.', 227, '*', 227}, {'*', 227, '.', 227}, {';', 190, '?', 190},
    {':', 254, ';', 190}, {';', 254, ':', 190}, {'?', 190, ';', 190}, {'+', 214, ',', 214},
    {',', 214, '+', 214}, {':', 190, ';', 254}};
const unsigned char kSetC[10][4] = {
    {254, ':', 190, ';'}, {227, '*', 227, '.'}, {227, '.', 227, '*'}, {190, '?', 190, ';'},
    {190, ';', 254, ':'}, {190, ':', 254, ';'}, {190, ';', 190, '?'}, {214, ',', 214, '+'},
    {214, '+', 214, ','}, {254, ';', 190, ':'}};

// Left-half parity of EAN-13 by the first digit.
const char* const kEan13Parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                      "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// Add-on parity: 2 digits by value mod 4, 5 digits by checksum.
const char* const kAdd2Parity[4] = {"AA", "AB", "BA", "BB"};
const char* const kAdd5Parity[10] = {"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                     "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void putCharacter(const unsigned char pattern[4]) {
  for (int i = 0; i < 4; ++i) {
    const unsigned char b = pattern[i];
    put(b >= 190 ? QvEanBar(b) : b);
  }
}

// The digit at position of the main or add-on text, or -1.
int digitAt(bool addOn, int position) {
  if (position < 0) return -1;
  const char c = addOn ? (position < kAddCodeSize ? chAddCode[position] : 0)
                       : (position < kMainCodeSize ? chMainCode[position] : 0);
  return isDigit(c) ? c - '0' : -1;
}

void normalGuard() {
  put(QvEanBar(190));
  put(';');
  put(QvEanBar(190));
}

void centreGuard() {
  put(';');
  put(QvEanBar(190));
  put(';');
  put(QvEanBar(190));
  put(';');
}

// The two-module bar of the add-on start guard is a plain 190 and 190 + BW,
// so that the bar is narrowed once.
void addOnStartGuard() {
  put(QvEanBar(190));
  put(';');
  put(190);
  put(QvEanBar(190));
}

void addOnSeparator() {
  put(';');
  put(QvEanBar(190));
}

void addOnCharacter(char parity, int position) {
  if (parity == 'A') setA(position);
  else setB(position);
}

// Copies [start, end) while the running height t, grown by the row pitch s
// after each copy, stays within the bar height h; at least once. A pitch of
// 0 or less would never reach the height: one copy then.
void copyRows(int start, int end, double t, double s, double h) {
  do {
    if (!QvEanCopy(start, end)) break;
    t += s;
  } while (s > 0 && t <= h);
}

}  // namespace

int QvAddOnDigits() { return len2 == 2 || len2 == 5 ? len2 : 0; }

unsigned char QvEanBar(int base) {
  if (base == 202 || base == 254) return static_cast<unsigned char>(BW == 0 ? 254 : 202 + BW);
  return static_cast<unsigned char>(base + BW);
}

bool QvEanDataRefused(const char* name, int n, int keep) {
  if (keep < n) keep = n;
  bool refused = len1 < n;
  for (int i = 0; !refused && i < keep && i < len1 && i < kMainCodeSize; ++i) refused = !isDigit(chMainCode[i]);
  if (refused) {
    QvNeedsDigits(name, int(std::strlen(name)), n);
    cu_len = 0;
    return true;
  }
  const int addOn = QvAddOnDigits();
  for (int i = 0; i < addOn; ++i)
    if (!isDigit(chAddCode[i])) {
      QvNeedsDigits("Add-on", 6, addOn);
      cu_len = 0;
      return true;
    }
  if (len1 > keep && keep < kMainCodeSize) {
    len1 = keep;
    chMainCode[keep] = 0;
  }
  return false;
}

bool QvEanCopy(int start, int end) {
  const int n = end - start;
  if (start < 0 || n <= 0 || cu_len < 0 || cu_len + n > kElementSize) return false;
  std::memmove(chNum + cu_len, chNum + start, size_t(n));
  cu_len += n;
  return true;
}

void QvEanStackRows(int pitch, bool fromRow1) {
  // Heights in units of 10 nm, kept in doubles so that no setting overflows.
  const double s = std::trunc(double(pitch) * Siz);
  const double h = std::trunc(100000.0 * Hei);
  put(13);
  int start = 0;
  if (fromRow1) {
    const void* cr = std::memchr(chNum, 13, size_t(cu_len));
    start = cr ? int(static_cast<const unsigned char*>(cr) - chNum) + 1 : 0;
  }
  copyRows(start, cu_len, fromRow1 ? 2 * s : s, s, h);
}

int AddLeadDigit(char digit) {
  if (len1 < 0 || len1 + 3 > kMainCodeSize) return 0;
  std::memmove(chMainCode + 1, chMainCode, size_t(len1) + 1);
  chMainCode[0] = digit;
  chMainCode[len1 + 1] = 0;
  const size_t typed = strnlen(chMainCode2, kMainCodeSize - 2);
  std::memmove(chMainCode2 + 1, chMainCode2, typed);
  chMainCode2[0] = digit;
  chMainCode2[typed + 1] = 0;
  ++len1;
  ++len11;
  return 0;
}

int AddLeadZero() { return AddLeadDigit('0'); }

int setA(int position) {
  const int d = digitAt(nu == 1, position);
  if (d >= 0) putCharacter(kSetA[d]);
  return 0;
}

int setB(int position) {
  const int d = digitAt(nu == 1, position);
  if (d >= 0) putCharacter(kSetB[d]);
  return 0;
}

int setC(int position) {
  const int d = digitAt(false, position);
  if (d >= 0) putCharacter(kSetC[d]);
  return 0;
}

namespace {

// The space byte as wide as an element byte of a character pattern.
unsigned char blankOf(unsigned char b) {
  switch (b) {
    case 190: return ';';
    case 196: return ':';
    case 202:
    case 254: return '=';
    case 208: return '?';
    case 214: return '.';
    case 220: return '*';
    case 227: return '+';
    case 232: return ',';
    default: return b;
  }
}

void putBlank(const unsigned char pattern[4]) {
  for (int i = 0; i < 4; ++i) put(blankOf(pattern[i]));
}

}  // namespace

// Left-half blanks take the set-A shape whatever the parity (the widths are
// the same); 3 and 6 are written in the shapes of 4 and 7.
int spacesetA(int position) {
  const int d = digitAt(nu == 1, position);
  if (d >= 0) putBlank(kSetA[d == 3 ? 4 : d == 6 ? 7 : d]);
  return 0;
}

// The set-B blank has the set-A blank's widths and is written as it.
int spacesetB(int position) { return spacesetA(position); }

int spacesetC(int position) {
  const int d = digitAt(false, position);
  if (d >= 0) putBlank(kSetC[d]);
  return 0;
}

namespace {

// The parity of left-half character position (1 to 6) by the first digit:
// 'A', 'B', or 0 for no character there.
char leftParity(int position) {
  const int first = digitAt(false, 0);
  if (position < 1 || position > 6 || first < 0) return 0;
  return kEan13Parity[first][position - 1];
}

}  // namespace

int Ea13Par(int position) {
  const char parity = leftParity(position);
  if (parity == 'A') setA(position);
  else if (parity == 'B') setB(position);
  return 0;
}

int EaSpace(int position) {
  const char parity = leftParity(position);
  if (parity == 'A') spacesetA(position);
  else if (parity == 'B') spacesetB(position);
  return 0;
}

int CalcAdd2() {
  nu = 1;
  const int a = digitAt(true, 0), b = digitAt(true, 1);
  const char* parity = kAdd2Parity[(a < 0 || b < 0 ? 0 : 10 * a + b) % 4];
  addOnStartGuard();
  addOnCharacter(parity[0], 0);
  addOnSeparator();
  addOnCharacter(parity[1], 1);
  put('=');
  put('?');
  return 0;
}

int CalcAdd5() {
  nu = 1;
  int sum = 0;
  for (int i = 0; i < 5; ++i) {
    const int d = digitAt(true, i);
    if (d >= 0) sum += d * (i % 2 == 0 ? 3 : 9);
  }
  const char* parity = kAdd5Parity[sum % 10];
  addOnStartGuard();
  for (int i = 0; i < 5; ++i) {
    if (i > 0) addOnSeparator();
    addOnCharacter(parity[i], i);
  }
  put('=');
  put('?');
  return 0;
}

int QvEanMainRowBytes() { return code == kCodeUPCA && QvAddOnDigits() != 0 ? kEan13RowBytes + 2 : kEan13RowBytes; }

int Vector3(int) {
  const int mainRow = cu_len;
  putSpaces(4);
  for (int i = 0; i < QvAddOnDigits(); ++i) {
    if (i > 0) putSpaces(2);
    put(static_cast<unsigned char>(chAddCode[i]));
  }
  put(non_light == 1 ? '<' : ';');
  put(13);
  QvEanCopy(0, mainRow);
  return 0;
}

int Vector2(int pitch) {
  QvEanStackRows(pitch, QvAddOnDigits() != 0 && variation1 < 255);
  return 0;
}

int EAN() {
  calcheck();
  for (int c : {'?', '=', ';', ';', ';', ';'}) put(c);
  normalGuard();
  for (int p = 0; p <= 6; ++p) Ea13Par(p);
  centreGuard();
  for (int p = 7; p <= 12; ++p) setC(p);
  normalGuard();
  put('?');
  put('=');
  const int addOn = QvAddOnDigits();
  if (code == kCodeUPCA && variation1 != kVarUPCANDC532 && variation1 != kVarUPCANDC442 && addOn == 0)
    putSpaces(3);  // UPC-A's right quiet zone of 10 modules
  if (addOn == 0) return 0;
  putSpaces(QvEanMainRowBytes() - kEan13RowBytes);
  if (variation1 < 255) Vector3(kPitch10);
  if (addOn == 2) CalcAdd2();
  else CalcAdd5();
  return 0;
}

int EAN13() {
  cu_len = 0;
  nu = 0;
  const char* name = "EAN 13";
  if (code == kCodeMotherCare) name = "MotherCare";
  else if (code == kCodePlusCode) name = "Plus";
  else if (code == kCodePIP) name = "PIP";
  if (QvEanDataRefused(name, 12)) return 1;
  EAN();
  Vector2(kPitch10);
  if (human == 1) {
    if (code == kCodeEAN13 && (variation1 == kVarEAN13Torvus || variation1 == kVarEAN13CADW)) Humans222();
    else Humans2();
  }
  return 0;
}

int EAN8() {
  cu_len = 0;
  nu = 0;
  const bool ms = code == kCodeMS78;
  const bool whSmith = code == kCodeEAN8 && variation1 == kVarEAN8WHS6;
  const bool wickes = code == kCodeEAN8 && variation1 == kVarEAN8Wickes;
  len2 = len22 = 0;  // the EAN-8 family has no add-on
  if (QvEanDataRefused(ms ? "M&S 7" : whSmith ? "WH Smith 8" : "EAN 8", whSmith ? 5 : 7)) return 1;
  if (whSmith) {
    AddLeadZero();
    AddLeadZero();
  }
  len1 = len11 = 7;
  calcheck();

  put('?');
  put('=');
  if (ms) putSpaces(3);
  if (wickes) put('?');
  normalGuard();
  for (int p = 0; p <= 3; ++p) setA(p);
  centreGuard();
  for (int p = 4; p <= 7; ++p) setC(p);
  normalGuard();
  if (ms || wickes) putSpaces(3);
  put('?');
  put('=');
  if (wickes) {
    put('?');
    put('?');
  }
  Vector2(kPitch10);
  if (human == 1) Humans3();
  return 0;
}
