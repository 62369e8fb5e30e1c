// Code 11: digits, '-' and the start/stop character '*', each five elements
// (bar, space, bar, space, bar) and a narrow gap. The data is drawn as typed:
// the user types the start and stop characters and any check digits.
#include <cstring>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

const char kCharacters[] = "0123456789-*";
// Elements of each character of kCharacters: 'W' wide, 'N' narrow.
const char kElements[12][6] = {"NNNNW", "WNNNW", "NWNNW", "WWNNN", "NNWNW", "WNWNN",
                               "NWWNN", "NNNWW", "WNNWN", "WNNNN", "NNWNN", "NNWWN"};

void put(int c) { QvPutElement(static_cast<unsigned char>(c)); }

bool inSet(unsigned char c) { return c != 0 && std::strchr(kCharacters, c) != nullptr; }

}  // namespace

int Cod11(int i) {
  const unsigned char c = i >= 0 && i < kMainCodeSize ? static_cast<unsigned char>(chMainCode[i]) : 0;
  if (!inSet(c)) return 0;
  const char* e = kElements[std::strchr(kCharacters, c) - kCharacters];
  for (int k = 0; k < 5; ++k) {
    const bool wide = e[k] == 'W';
    if (k % 2 == 0) put((wide ? 140 : 130) + BW);
    else put(wide ? 129 : 128);
  }
  put(128);  // the gap between characters
  return 0;
}

int Code11() {
  cu_len = 0;
  if (QvTextOutsideSet("Code 11", "digits, - and *", inSet)) return 1;
  for (int i = 0; i < len1 && i < kMainCodeSize; ++i) Cod11(i);
  Vector(kPitch10);
  if (human == 1) Humans1();
  return 0;
}
