// The discrete 2 of 5 codes: Industrial 2 of 5, its two-bar-start form IATA
// 2 of 5, and Matrix 2 of 5. Wide elements are 2.5 times the narrow ones.
#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

// Elements 1 to 5 of each digit: 'W' wide, 'N' narrow.
const char kDigitElements[10][6] = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                    "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};

void put(int c) { QvPutElement(static_cast<unsigned char>(c)); }
void bar(char e) { put((e == 'W' ? 140 : 130) + BW); }
void space(char e) { put(e == 'W' ? 129 : 128); }

// Bars each followed by a narrow space, as the Industrial form writes them.
void industrialBars(const char* elements) {
  for (const char* e = elements; *e; ++e) {
    bar(*e);
    space('N');
  }
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool industrialCharacter(unsigned char c) { return isDigit(c) || c == '-' || c == '*'; }

char at(int i) { return i >= 0 && i < kMainCodeSize ? chMainCode[i] : 0; }

}  // namespace

void Cod25(int i) {
  const unsigned char c = static_cast<unsigned char>(at(i));
  if (isDigit(c)) industrialBars(kDigitElements[c - '0']);
  else if (c == '-') industrialBars("WWN");  // the start bars
  else if (c == '*') industrialBars("WNW");  // the stop bars
}

void Cod25M(int i) {
  const unsigned char c = static_cast<unsigned char>(at(i));
  if (!isDigit(c)) return;
  const char* e = kDigitElements[c - '0'];
  bar(e[0]);
  space(e[1]);
  bar(e[2]);
  space(e[3]);
  bar(e[4]);
  space('N');  // the gap to the next character
}

int C2of5() {
  cu_len = 0;
  const bool matrix = variation1 == kVar2Of5Matrix;
  if (matrix ? QvTextOutsideSet("Matrix 2 of 5", "digits", isDigit)
             : QvTextOutsideSet("2 of 5", "digits, - and *", industrialCharacter))
    return 1;
  if (variation1 == kVar2Of5A) industrialBars("WWN");
  else if (variation1 == kVar2Of5B) industrialBars("NN");
  else if (matrix) industrialBars("WNN");
  for (int i = 0; i < len1 && i < kMainCodeSize; ++i) matrix ? Cod25M(i) : Cod25(i);
  if (variation1 == kVar2Of5A) {
    industrialBars("WNW");
  } else if (variation1 == kVar2Of5B) {
    bar('W');
    space('N');
    bar('N');
  } else if (matrix) {
    bar('W');
    space('N');
    bar('N');
    space('N');
    bar('N');
  }
  Vector(kPitch10);
  if (human == 1) Humans1();
  return 0;
}
