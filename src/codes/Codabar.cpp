// Codabar (EN 798): plain, with the Dynix library check digit, Film (wider
// gaps between characters), and the Ameritech and MSI library codes. Each
// character is seven elements of fixed widths (wide-to-narrow 2.5) and a
// narrow gap; the symbol has no light-margin bytes of its own.
#include <cstring>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

// Characters and their elements (bar, space, ... bar; '1' wide). T, N, *
// and E are the other names of the start and stop characters A, B, C, D.
struct Character {
  char c;
  const char* elements;
};
constexpr Character kTable[] = {
    {'0', "0000011"}, {'1', "0000110"}, {'2', "0001001"}, {'3', "1100000"}, {'4', "0010010"},
    {'5', "1000010"}, {'6', "0100001"}, {'7', "0100100"}, {'8', "0110000"}, {'9', "1001000"},
    {'-', "0001100"}, {'$', "0011000"}, {':', "1000101"}, {'/', "1010001"}, {'.', "1010100"},
    {'+', "0010101"}, {'A', "0011010"}, {'B', "0101001"}, {'C', "0001011"}, {'D', "0001110"},
    {'T', "0011010"}, {'N', "0101001"}, {'*', "0001011"}, {'E', "0001110"}};
constexpr char kStartStop[] = "ABCDTN*E";

// Most bytes the human-readable line takes behind the rows.
constexpr int kTextRoom = 300;

const char* elementsOf(char c) {
  if (c == 0) return nullptr;
  for (const Character& x : kTable)
    if (x.c == c) return x.elements;
  return nullptr;
}

bool startStop(char c) { return c != 0 && std::strchr(kStartStop, c) != nullptr; }

// Appends the character's seven elements (none for a byte without a
// pattern) and the gap behind it.
int Cod(int index) {
  const char* e = index >= 0 && index < kMainCodeSize ? elementsOf(chMainCode[index]) : nullptr;
  for (int i = 0; e && i < 7; ++i) {
    const bool bar = i % 2 == 0, wide = e[i] == '1';
    QvPutElement(static_cast<unsigned char>(bar ? (wide ? 140 : 130) + BW : (wide ? 129 : 128)));
  }
  QvPutElement(128);
  if (variation1 == kVarCodabarFilm) {
    QvPutElement(129);
    QvPutElement(59);
  }
  return 0;
}

bool libraryVariant() {
  return (variation1 == kVarCodabarStandard && nCheck == 0) || variation1 == kVarCodabarAmeritech ||
         variation1 == kVarCodabarMSI;
}

// Refuses (reporting, true) data that makes no Codabar symbol: a library
// number that is not all digits, or typed data with a character Codabar
// does not have or without its start and stop letters.
bool refused() {
  if (libraryVariant())
    return QvTextOutsideSet("The Codabar library codes", "digits (the check digit and start and stop letters are added)",
                            [](unsigned char c) { return c >= '0' && c <= '9'; });
  if (QvTextOutsideSet("Codabar", "digits, - $ : / . + and the start and stop letters A, B, C, D (or T, N, *, E)",
                       [](unsigned char c) { return elementsOf(char(c)) != nullptr; }))
    return true;
  bool ends = len1 >= 2 && startStop(chMainCode[0]) && startStop(chMainCode[len1 - 1]);
  for (int i = 1; ends && i < len1 - 1; ++i) ends = !startStop(chMainCode[i]);
  if (ends) return false;
  QvNoteRefusal(
      "Codabar data begins with a start letter and ends with a stop letter (A, B, C or D, or T, N, * or E), and has "
      "none between them.");
  QvReportRefusal();
  return true;
}

}  // namespace

const char* QvCodabarElements(char c) { return elementsOf(c); }

int Codabar() {
  if (len1 < 0 || len1 > int(strnlen(chMainCode, kMainCodeSize - 1))) len1 = int(strnlen(chMainCode, kMainCodeSize - 1));
  chMainCode[len1] = 0;
  if (refused()) return 1;
  char kept[kMainCodeSize];
  std::memcpy(kept, chMainCode, sizeof kept);
  const int keptLen = len1, keptLen2 = len11;

  const int v = variation1;
  if (v == kVarCodabarStandard && nCheck == 0) {
    DynixCheckDigit();
    DynixModel();
  } else if (v == kVarCodabarAmeritech) {
    ameritechcalcheckMod10();
    DynixModel();
  } else if (v == kVarCodabarMSI) {
    MSICheckMod10(chMainCode);
    MSIModel();
  }

  for (int i = 0; i < len1; ++i) Cod(i);
  int result = 0;
  if (cu_len + 1 + kTextRoom > kElementSize) {
    cu_len = 0;
    QvNoteRefusal("The data is too long for one Codabar symbol.");
    QvReportRefusal();
    result = 1;
  } else {
    Vector(kPitch20);
    if (v == kVarCodabarStandard && nCheck == 0) DynixRemodel();
    else if (libraryVariant()) AmeritechRemodel();
    if (human == 1) Humans1();
  }
  // The typed text again (the MSI rule counted its check digit into len11 too).
  std::memcpy(chMainCode, kept, sizeof kept);
  len1 = keptLen;
  len11 = keptLen2;
  return result;
}
