// UPC-A, written as the EAN-13 symbol of the number with a leading 0, and
// UPC-E, the zero-suppressed form with its own row; the expansion of a
// UPC-E number back to UPC-A.
#include <cstring>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/EANFamily.h"
#include "codes/Encoders.h"

namespace {

void put(int c) { QvPutElement(static_cast<unsigned char>(c)); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// UPC-E parity of the six characters by the check digit, number system 0;
// number system 1 takes the complement (O set A, E set B).
const char* const kUpcEParity[10] = {"EEEOOO", "EEOEOO", "EEOOEO", "EEOOOE", "EOEEOO",
                                     "EOOEEO", "EOOOEE", "EOEOEO", "EOEOOE", "EOOEOE"};

int upcECharacter(int position, bool complement) {
  const char k = chMainCode[7];
  if (position < 1 || position > 6 || !isDigit(k)) return 0;
  const bool odd = (kUpcEParity[k - '0'][position - 1] == 'O') != complement;
  if (odd) setA(position);
  else setB(position);
  return 0;
}

}  // namespace

int CE(int position) { return upcECharacter(position, false); }

int CE1(int position) { return upcECharacter(position, true); }

int UP() {
  if (len1 < 13) return 0;
  const char* c = chMainCode;
  for (int i = 0; i < 13; ++i)
    if (!isDigit(c[i])) return 0;
  if (c[0] != '0' || (c[1] != '0' && c[1] != '1')) return 0;
  const char m1 = c[2], m2 = c[3], m3 = c[4], m4 = c[5], m5 = c[6];
  const char p1 = c[7], p2 = c[8], p3 = c[9], p4 = c[10], p5 = c[11];
  char e[6];
  if (m3 <= '2' && m4 == '0' && m5 == '0' && p1 == '0' && p2 == '0') {
    const char r[6] = {m1, m2, p3, p4, p5, m3};
    std::memcpy(e, r, 6);
  } else if (m3 >= '3' && m4 == '0' && m5 == '0' && p1 == '0' && p2 == '0' && p3 == '0') {
    const char r[6] = {m1, m2, m3, p4, p5, '3'};
    std::memcpy(e, r, 6);
  } else if (m4 != '0' && m5 == '0' && p1 == '0' && p2 == '0' && p3 == '0' && p4 == '0') {
    const char r[6] = {m1, m2, m3, m4, p5, '4'};
    std::memcpy(e, r, 6);
  } else if (m5 != '0' && p1 == '0' && p2 == '0' && p3 == '0' && p4 == '0' && p5 >= '5') {
    const char r[6] = {m1, m2, m3, m4, m5, p5};
    std::memcpy(e, r, 6);
  } else {
    return 0;
  }
  const char ns = c[1], k = c[12];
  chMainCode[0] = ns;
  std::memcpy(chMainCode + 1, e, 6);
  chMainCode[7] = k;
  chMainCode[8] = 0;
  len1 = 8;
  return 1;
}

// The add-on digits above the add-on, and row 1 begun with the main row.
int Vector5() {
  const int addOn = QvAddOnDigits();
  for (int i = 0; i < 4; ++i) put(';');
  for (int i = 0; i < addOn; ++i) {
    if (i > 0) {
      put(';');
      put(';');
    }
    put(static_cast<unsigned char>(chAddCode[i]));
  }
  put('<');
  put(13);
  // The main row and three (two) of the spacers after it: the add-on starts
  // 10 (9) modules after the end guard.
  QvEanCopy(0, kUpcERowBytes + (addOn == 2 ? 3 : 2));
  return 0;
}

int Vector4(int pitch) {
  QvEanStackRows(pitch, QvAddOnDigits() != 0);
  return 0;
}

int UPCA() {
  cu_len = 0;
  nu = 0;
  const bool ndc = variation1 >= kVarUPCANDC532 && variation1 <= kVarUPCANDC55Alt;
  if (QvEanDataRefused(ndc ? "NDC UPC" : "UPC-a", ndc ? 10 : 11)) return 1;
  if (ndc) AddLeadDigit('3');
  AddLeadZero();
  EAN();
  Vector2(kPitch10);
  if (human == 1) Humans22();
  return 0;
}

int UPCE() {
  cu_len = 0;
  nu = 0;
  if (QvEanDataRefused("UPC-e", 11)) return 1;
  AddLeadZero();
  calcheck();
  if (UP() != 1) {
    Message(65);
    inerror = 1;
    return 1;
  }
  const bool system1 = chMainCode[0] == '1';
  put('?');
  put('=');
  put(QvEanBar(190));
  put(';');
  put(QvEanBar(190));
  for (int p = 1; p <= 6; ++p) {
    if (system1) CE1(p);
    else CE(p);
  }
  for (int i = 0; i < 3; ++i) {
    put(';');
    put(QvEanBar(190));
  }
  put('?');
  put('=');
  const int addOn = QvAddOnDigits();
  if (addOn) Vector5();
  if (addOn == 2) CalcAdd2();
  if (addOn == 5) CalcAdd5();
  Vector4(kPitch10);
  if (human == 1) Humans4();
  return 0;
}

bool QvUpcETypedRefused() {
  // Shorter texts and non-digits are left to the length check.
  if (len1 < 7) return false;
  const char* t = chMainCode;
  for (int i = 0; i < 7; ++i)
    if (!isDigit(t[i])) return false;
  if (t[0] != '0' && t[0] != '1') {
    Message(65);
    inerror = 1;
    return true;
  }
  // The expansion by the last digit gives a UPC-A number that the
  // compression writes back the same only under these rules; otherwise an
  // earlier rule takes it and the symbol would carry other digits.
  const char e3 = t[3], e4 = t[4], e5 = t[5], e6 = t[6];
  const char* rule = nullptr;
  if (e6 == '3' && e3 < '3') rule = "ending in 3 needs 3 to 9 as the third of its six digits";
  else if (e6 == '4' && e4 == '0') rule = "ending in 4 needs a fourth digit other than 0";
  else if (e6 >= '5' && e5 == '0') rule = "ending in 5 to 9 needs a fifth digit other than 0";
  if (!rule) return false;
  QvNoteRefusal("%.7s is not a UPC-E number: a UPC-E number %s.", t, rule);
  QvReportRefusal();
  return true;
}

int UPRecon() {
  // Fewer than seven characters or a non-digit as E6 have no expansion: the
  // text stays as typed and the length check judges it.
  if (len1 < 7 || !isDigit(chMainCode[6])) return 0;
  const char* c = chMainCode;
  const char e1 = c[1], e2 = c[2], e3 = c[3], e4 = c[4], e5 = c[5], e6 = c[6];
  char out[12];
  out[0] = c[0] == '1' ? '1' : '0';
  char* m = out + 1;
  char* p = out + 6;
  auto set = [](char* dst, char a, char b, char c3, char d, char e) {
    dst[0] = a;
    dst[1] = b;
    dst[2] = c3;
    dst[3] = d;
    dst[4] = e;
  };
  if (e6 <= '2') {
    set(m, e1, e2, e6, '0', '0');
    set(p, '0', '0', e3, e4, e5);
  } else if (e6 == '3') {
    set(m, e1, e2, e3, '0', '0');
    set(p, '0', '0', '0', e4, e5);
  } else if (e6 == '4') {
    set(m, e1, e2, e3, e4, '0');
    set(p, '0', '0', '0', '0', e5);
  } else {
    set(m, e1, e2, e3, e4, e5);
    set(p, '0', '0', '0', '0', e6);
  }
  out[11] = 0;
  std::memcpy(chMainCode, out, sizeof out);
  std::memcpy(chMainCode2, out, sizeof out);
  len1 = len11 = 11;
  return 0;
}
