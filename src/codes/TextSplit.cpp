// Splits the typed texts into the code texts: the text to encode, the typed
// copy the human-readable line shows, and the add-on, dropping hyphens and
// blanks by code type, but never a character the code type encodes as data
// where it stands.
#include "state/Shared.h"
#include "codes/Codes.h"

namespace {

// Code types whose data keeps every typed character.
bool keepsEverything(int c) {
  switch (c) {
    case kCodeRoyalMail:
    case kCodeLaetus:
    case kCodeCode11:
    case kCodeGS1128:
    case kCodeCode128:
    case kCodeCode39:
    case kCodeCode93:
    case kCodeDataMatrix:
    case kCodeQRCode:
    case kCodeAztec:
    case kCodeCodeOne:
    case kCodeMicroQRCode:
    case kCodeMicroPDF417:
    case kCodePDF417:
    case kCodeCodablockF:  // Code 128's character sets: every ASCII character
      return true;
    default:
      return false;
  }
}

bool separator(char c) { return c == '-' || c == ' '; }

// The first character of the add-on text as the split keeps it.
char firstAddOnCharacter(const char* addText, int addLength) {
  for (int i = 0; addText && i < addLength && addText[i]; ++i)
    if (!separator(addText[i])) return addText[i];
  return 0;
}

// Code types whose own character set has the hyphen, so that dropping it
// would change the data (blanks, which they do not take, are still left
// out): GS1 element strings of DataBar Expanded and its stacked and coupon
// forms, the composite component of every DataBar (the text after '|'),
// and Codabar as typed, start and stop letters included (the library
// variants take the digits of a library number, grouped by hyphens).
bool hyphenIsData(int c, bool afterBar) {
  switch (c) {
    case kCodeDataBar:
      return afterBar || variation1 == kVarDataBarExpanded || variation1 == kVarDataBarExpandedStacked ||
             variation1 == kVarDataBarCoupon;
    case kCodeCodabar:
      return variation1 == kVarCodabarFilm || (variation1 == kVarCodabarStandard && nCheck == 1);
    default:
      return false;
  }
}

// Appends c to a text of at most limit characters.
void append(char* text, int* n, int limit, char c) {
  if (*n < limit) text[(*n)++] = c;
}

}  // namespace

void Gettw(const char* mainText, int mainLength, const char* addText, int addLength) {
  // Each copy takes exactly the typed characters (never the byte after them)
  // and keeps at most 255 of them.
  int n1 = 0, n2 = 0;
  // Telepen in its full ASCII mode (no numeric selector in the add-on)
  // encodes every ASCII character, hyphens and blanks included.
  const char selector = firstAddOnCharacter(addText, addLength);
  const bool telepenAscii = code == kCodeTelepen && variation1 == kVarTelepenStandard &&
                            !(selector == '2' || selector == '4' || selector == '5' || selector == '6' || selector == '7');
  const bool keepAll = keepsEverything(code) || telepenAscii;
  const bool keepTyped = code == kCodeITF || code == kCodeISBN;
  bool afterBar = false;
  for (int i = 0; mainText && i < mainLength && mainText[i]; ++i) {
    const char c = mainText[i];
    if (c == '|') afterBar = true;
    if (keepAll || (c == '-' && hyphenIsData(code, afterBar))) {
      append(chMainCode, &n1, kTextCopyLimit, c);
      append(chMainCode2, &n2, kTextCopyLimit, c);
    } else if (keepTyped) {
      append(chMainCode2, &n2, kTextCopyLimit, c);
      if (!separator(c)) append(chMainCode, &n1, kTextCopyLimit, c);
    } else if (!separator(c)) {
      append(chMainCode, &n1, kTextCopyLimit, c);
      append(chMainCode2, &n2, kTextCopyLimit, c);
    }
  }
  chMainCode[n1] = 0;
  chMainCode2[n2] = 0;
  len1 = n1;
  len11 = n2;

  int n3 = 0;
  for (int i = 0; addText && i < addLength && addText[i]; ++i) {
    const char c = addText[i];
    if (separator(c)) continue;
    if (n3 >= kAddCodeSize - 1) break;
    chAddCode[n3] = c;
    chAddCode2[n3] = c;
    ++n3;
  }
  chAddCode[n3] = 0;
  chAddCode2[n3] = 0;
  len2 = len22 = n3;
}

int stripdashes() {
  int n = 0;
  const int length = len1 < 0 ? 0 : len1 < kMainCodeSize ? len1 : kMainCodeSize - 1;
  for (int i = 0; i < length && chMainCode[i]; ++i)
    if (!separator(chMainCode[i])) chMainCode[n++] = chMainCode[i];
  chMainCode[n] = 0;
  len1 = n;
  return n;
}
