// Interleaved 2 of 5: ITF with its retail variants, ITF-14, DUN-14 and
// DUN-16 (Intwofive), and the small ITF-6 (ITF6). Digits go in pairs, the
// first of a pair in the bars, the second in the spaces between them, five
// elements each, two of them wide; the wide elements follow ratio.
#include <cstring>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

// Elements 1 to 5 of each digit: 'W' wide, 'N' narrow.
const char kDigitElements[10][6] = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                    "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};

void put(int c) { QvPutElement(static_cast<unsigned char>(c)); }

void putRun(int byte, int count, int lastByte) {
  for (int i = 1; i < count; ++i) put(byte);
  put(lastByte);
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Element j (1 to 5) of the digit at position i, or 0 for no digit.
char element(int j, int i) {
  if (i < 0 || i >= kMainCodeSize || j < 1 || j > 5) return 0;
  const unsigned char c = static_cast<unsigned char>(chMainCode[i]);
  return isDigit(c) ? kDigitElements[c - '0'][j - 1] : 0;
}

// The quiet zone at either end: 10 mm, 3 mm more with the gauge marks, then 0.9 mm.
void quietZone() {
  putRun(160, Hgauge != 0 ? 13 : 10, 160);
  putRun(41, 3, 41);
}

void startPattern() {
  put(130 + BW);
  put(128);
  put(130 + BW);
  put(128);
}

// The digit pairs of chMainCode, first digit in the bars.
void digitPairs() {
  for (int i = 0; i <= len1 - 1; i += 2)
    for (int j = 1; j <= 5; ++j) {
      chaM(j, i);
      chaS(j, i + 1);
    }
}

// The text as it was when the encoder began, put back when it refuses.
struct KeptText {
  char text[kMainCodeSize];
  int len1, len11;
  KeptText() : len1(::len1), len11(::len11) { std::memcpy(text, chMainCode, sizeof text); }
  void restore() const {
    std::memcpy(chMainCode, text, sizeof text);
    ::len1 = len1;
    ::len11 = len11;
  }
};

// Appends c to chMainCode; len1 and len11 grow by one.
void append(char c) {
  if (len1 < 0 || len1 + 1 >= kMainCodeSize) return;
  chMainCode[len1++] = c;
  chMainCode[len1] = 0;
  ++len11;
}

}  // namespace

const char* QvITFDigitElements(int digit) { return digit >= 0 && digit < 10 ? kDigitElements[digit] : nullptr; }

int doWideRatioB() {
  switch (QvWideRatio()) {
    case 0:
      putRun(130, 2, 130 + BW);
      break;
    case 2:
      put(150 + BW);
      break;
    case 3:
      putRun(130, 3, 130 + BW);
      break;
    case 5:
      put(140 + BW);
      break;
    default:
      break;  // refused before any element is written
  }
  return 0;
}

int doWideRatioS() {
  switch (QvWideRatio()) {
    case 0:
      putRun(128, 2, 128);
      break;
    case 2:
      put(125);
      break;
    case 3:
      putRun(128, 3, 128);
      break;
    case 5:
      put(129);
      break;
    default:
      break;
  }
  return 0;
}

int chaM(int j, int i) {
  const char e = element(j, i);
  if (e == 'W') doWideRatioB();
  else if (e == 'N') put(130 + BW);
  return 0;
}

int chaS(int j, int i) {
  const char e = element(j, i);
  if (e == 'W') doWideRatioS();
  else if (e == 'N') put(128);
  return 0;
}

void DoNextCode(char* text) {
  if (len1 <= 0 || len1 + 2 > kMainCodeSize) return;
  // The first character now stands twice.
  std::memmove(text + 1, text, size_t(len1));
  ++len1;
  ++len11;
  text[len1] = 0;
  static const char kLeading[] = "MN1290ABZ";
  static const char* const kDigits[] = {"23", "24", "01", "02", "09", "00", "11", "12", "36"};
  const char* at = std::strchr(kLeading, text[0]);
  if (text[0] != 0 && at) {
    const char* d = kDigits[at - kLeading];
    text[0] = d[0];
    text[1] = d[1];
  }
}

int Intwofive() {
  cu_len = 0;
  if (QvRatioRefused("ITF")) return 1;
  const KeptText typed;
  const int v = variation1;
  if (v == kVarITFNext) {
    DoNextCode(chMainCode);
  } else if (v == kVarITFNext9) {
    if (len1 >= 0 && len1 + 2 < kMainCodeSize) {
      std::memmove(chMainCode + 1, chMainCode, size_t(len1) + 1);
      chMainCode[0] = '9';
      ++len1;
      ++len11;
    }
  } else if (v == kVarITFAccessorize10 || v == kVarITFAccessorize12) {
    append('0');
  }
  // The Next prefix letters are digits by now; anything else would drop out
  // of the bars while the text shows it.
  if (QvTextOutsideSet("ITF", v == kVarITFNext ? "digits, after a first M, N, A, B or Z" : "digits", isDigit)) {
    typed.restore();
    return 1;
  }

  if (nCheck == 1) {
    LenEven();
  } else {
    Len();
    calcheck();
  }

  if (v == 1) put(140);  // end bar
  quietZone();
  startPattern();
  digitPairs();
  doWideRatioB();
  put(128);
  put(130 + BW);
  quietZone();
  if (v == 1) put(140);

  Vector(code == kCodeITFEthelAustin ? kPitch10 : kPitch20);

  if (v == kVarITFNext) {
    // The typed text again; its place after the last character is where the
    // human-readable line looks for a check digit, and it holds none.
    std::memcpy(chMainCode, typed.text, sizeof typed.text);
    --len1;
    --len11;
  } else if (v == kVarITFAccessorize10) {
    if (len1 >= 3 && len1 - 3 < kMainCodeSize) chMainCode[len1 - 3] = 0;
    len1 -= 2;
    --len11;
  }
  if (human == 1) Humans1();
  return 0;
}

int ITF6() {
  cu_len = 0;
  if (QvRatioRefused("ITF-6") || QvTextOutsideSet("ITF-6", "digits", isDigit)) return 1;
  LenEven();
  // The first six digits stand above the code.
  const int above = len1 < 6 ? len1 : 6;
  std::memset(chHeadCode, 0, 8);
  std::memcpy(chHeadCode, chMainCode, size_t(above > 0 ? above : 0));
  len3 = above > 0 ? above : 0;

  putRun(160, 2, 160);
  startPattern();
  digitPairs();
  put(140 + BW);  // the stop's wide bar is 2.5 times whatever the ratio
  put(128);
  put(130 + BW);
  putRun(160, 2, 160);
  Vector(kPitch5);  // leaves the last row open
  if (human == 1) {
    // The text part begins after a row end of its own, so that no reader
    // takes it for bars of the last row.
    put(13);
    Humans1();
  }
  return 0;
}
