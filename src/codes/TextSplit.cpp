// Splits the typed texts into the code texts: the text to encode, the typed
// copy the human-readable line shows, and the add-on, dropping hyphens and
// blanks by code type.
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
      return true;
    default:
      return false;
  }
}

bool separator(char c) { return c == '-' || c == ' '; }

// Appends c to a text of at most limit characters.
void append(char* text, int* n, int limit, char c) {
  if (*n < limit) text[(*n)++] = c;
}

}  // namespace

void Gettw(const char* mainText, int mainLength, const char* addText, int addLength) {
  // Each copy takes exactly the typed characters (never the byte after them)
  // and keeps at most 255 of them.
  int n1 = 0, n2 = 0;
  const bool keepAll = keepsEverything(code);
  const bool keepTyped = code == kCodeITF || code == kCodeISBN;
  for (int i = 0; mainText && i < mainLength && mainText[i]; ++i) {
    const char c = mainText[i];
    if (keepAll) {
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
