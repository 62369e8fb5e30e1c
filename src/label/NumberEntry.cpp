// Number entry filters and the colour conversions of the colour fields.
#include "label/NumberEntry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "support/Strings.h"
#include "toolbox/Drawing.h"

namespace {

// The field's text as a length-prefixed string, at most 254 characters.
void fieldText(TEHandle te, Str255 text) {
  text[0] = 0;
  if (!te || !*te || !(*te)->hText || !*(*te)->hText) return;
  const long n = std::clamp<long>((*te)->teLength, 0, 254);
  std::memcpy(text + 1, *(*te)->hText, size_t(n));
  text[0] = static_cast<unsigned char>(n);
}

}  // namespace

int QvKeptHundredths(double v) {
  const double h = (v - std::trunc(v)) * 100;
  if (std::isnan(h)) return 0;
  return int(std::clamp(std::trunc(h), -100.0, 100.0));
}

bool QvBarHeightKept(double mm) { return mm >= 1 || QvKeptHundredths(mm) > 0; }

void FilterFloatingNumbers(TEHandle te, int key) {
  if (!te || !*te) return;
  Str255 text;
  fieldText(te, text);
  const bool point = std::memchr(text + 1, '.', text[0]) != nullptr;
  if (key == '.' && point) return;
  const long length = (*te)->teLength;
  const bool whole = (*te)->selStart == 0 && (*te)->selEnd == length;
  if (key == 8 || key == '.' || (point && length < 6) || (!point && length < 3) || whole)
    TEKey(short(key), te);
}

void QvFieldNumber(TEHandle te, int* whole, int* hundredths) {
  Str255 text;
  fieldText(te, text);
  double x = 0;
  if (StringToDouble(&x, text) != 1 || !std::isfinite(x)) x = 0;
  x = std::clamp(x, -1e6, 1e6);
  const int w = int(std::trunc(x));
  *whole = w;
  // The fraction plus 0.005, truncated: a negative number is rounded as its
  // magnitude is and takes the sign back, so -1.5 is -1 and -50 (adding
  // 0.005 to the negative fraction itself would make it -1 and -49).
  if (x >= 0) *hundredths = int(std::trunc(100 * (x - (w - 0.005))));
  else *hundredths = -int(std::trunc(100 * (-x - (-w - 0.005))));
}

void GetFilteredNumbers(TEHandle te, int key, int* whole, int* hundredths) {
  FilterFloatingNumbers(te, key);
  QvFieldNumber(te, whole, hundredths);
}

void convertToCMYK(int* cyan, int* yellow, int* magenta, int* black, long red, long green, long blue) {
  if (QvCurrentPort()) {
    PenMode(patOr);
    TextMode(srcOr);
  }
  *cyan = int(100 - red / 655.35);
  *magenta = int(100 - green / 655.35);
  *yellow = int(100 - blue / 655.35);
  *black = 0;
  if (*cyan == *magenta && *magenta == *yellow && *cyan != 0) {
    *black = *cyan;
    *cyan = *magenta = *yellow = 0;
  }
}

void convertFromCMYK(int cyan, int yellow, int magenta, int black, long* red, long* green, long* blue) {
  if (QvCurrentPort()) {
    PenMode(patOr);
    TextMode(srcOr);
  }
  auto channel = [black](int ink) { return long((100 - std::clamp(ink + black, 0, 100)) * 655.35); };
  *red = channel(cyan);
  *green = channel(magenta);
  *blue = channel(yellow);
}
