// Grouped text lines: the human-readable line of the retail Code 128
// variants (four groups in two sizes, the second reversed in a dark box), a
// spaced text run, and the EAN/UPC digits set one by one under their bars.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/EpsText.h"
#include "label/Editing.h"
#include "render/Render.h"
#include "toolbox/Fonts.h"

namespace {

void groupSize(int mode, int n, double scale) {
  if (mode == 2)
    TextSizeGC(short(int(n * scale)), n);
  else
    TextSize(short(n));
  TextFace(normal);
}

void spaces(int n) {
  for (int i = 0; i < n; ++i) DrawChar(' ');
}

}  // namespace

void DrawMS128Text(const char* text, int /*length*/, int mode, int x, int y, double scale) {
  if (mode != 0 && mode != 2) {
    QvEpsGroupedText(text, x, y, scale);
    return;
  }
  Point pen;
  MoveTo(short(x), short(y - 6));
  groupSize(mode, 10, scale);
  DrawText(text, 0, 2);
  spaces(4);
  groupSize(mode, 18, scale);
  BackColor(blackColor);
  GetPen(&pen);
  MoveTo(pen.h, short(y - 2));
  Rect box;
  if (mode == 2)
    SetRect(&box, short(int(x + 20 * scale)), short(int(y - 18 * scale)), short(int(x + 63 * scale)), short(y));
  else
    SetRect(&box, short(x + 20), short(y - 18), short(x + 63), short(y));
  EraseRect(&box);
  ForeColor(whiteColor);
  DrawText(text, 2, 4);
  BackColor(whiteColor);
  ForeColor(blackColor);
  spaces(3);
  groupSize(mode, 18, scale);
  DrawText(text, 6, 8);
  spaces(3);
  GetPen(&pen);
  MoveTo(pen.h, short(y - 6));
  groupSize(mode, 10, scale);
  DrawText(text, 14, 4);
}

int DrawStyledText(const unsigned char* text, int /*a*/, int length, int /*b*/, int draw, double spacing) {
  if (!text || length <= 0) return 0;
  if (draw == 0) HidePen();
  TextMode(srcOr);
  Point start;
  GetPen(&start);
  if (spacing == 0) {
    DrawText(text, 0, short(length));
  } else {
    // Fixed pitch (spacing > 0) or tracking (spacing < 0), each character
    // placed from the start so that the fractions do not add up.
    double at = 0;
    for (int i = 0; i < length; ++i) {
      MoveTo(short(start.h + int(spacing > 0 ? i * spacing : at)), start.v);
      DrawChar(short(text[i]));
      if (spacing < 0) at += CharWidth(short(text[i])) - spacing;
    }
    if (spacing < 0) MoveTo(short(start.h + int(at)), start.v);  // the last move, too
  }
  Point end;
  GetPen(&end);
  if (draw == 0) ShowPen();
  return end.h - start.h;
}

namespace {

bool samePascal(const unsigned char* a, const unsigned char* b) {
  return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// The font of a digit: the bar font for M&S 7/8 and the light-margin marks;
// otherwise fontBelow, where a name "X-Bold" stands for X in bold.
void digitFont(unsigned char c) {
  short number = 0;
  Style face = bol == 1 ? bold : normal;
  if (code == kCodeMS78 || c == '<' || c == '>') {
    GetFNum(barFont, &number);
  } else {
    const std::string name(reinterpret_cast<const char*>(fontBelow) + 1, fontBelow[0]);
    const size_t at = name.find("-Bold");
    if (at == std::string::npos) {
      GetFNum(fontBelow, &number);
    } else {
      Str255 family;
      family[0] = static_cast<unsigned char>(at);
      std::memcpy(family + 1, name.data(), at);
      GetFNum(family, &number);
      face = bold;
    }
  }
  TextFont(number);
  TextFace(face);
}

void drawDigit(unsigned char c, int h, int v, int scaled) {
  const char ch = char(c);
  if (scaled) {
    DrawScaledText(h, v, 1, 100, &ch, 1, 1, 1);
  } else {
    MoveTo(short(h), short(v));
    DrawChar(c);
  }
}

}  // namespace

bool QvCotyBoldDigit(int n) {
  if (code != kCodeEAN13) return false;
  return (variation1 == kVarEAN13Coty62 && n >= 7 && n <= 12) || (variation1 == kVarEAN13Coty5 && n >= 8 && n <= 12) ||
         (variation1 == kVarEAN13Coty6 && n >= 8 && n <= 13);
}

void PrintHumansEANUPC(int size, int baseline, int x, int addOnX, int addOnBaseline, const Rect* symbol, int flag) {
  bol = 0;
  const double factor = samePascal(fontBelow, barFont) ? 1.0 : 1.1;
  const int digitSize = customTeSize != 0 && (strip_extra == 0 || strip_extra == 2)
                            ? int(customTeSize * factor)
                            : int(int(Siz * 0.1) * factor);
  const bool scaled = flag != 0 || optionKeyDown() == 1;

  // The text row after the last carriage return, set as the bar font sets it
  // (each byte at the advance of those before it), at the magnification, so
  // that every digit stands under its bars whatever size its glyph takes.
  int start = 0;
  const int limit = std::clamp(cu_len, 0, kElementSize);
  for (int i = 0; i < limit; ++i)
    if (chNum[i] == 13) start = i + 1;
  short barNumber = 0;
  GetFNum(barFont, &barNumber);
  const double placement = Siz * 0.1 / 100.0;
  int digit = 0;
  for (int i = start; i < limit && chNum[i] != 0 && chNum[i] != 13; ++i) {
    const unsigned char c = chNum[i];
    if (c == ':' || c == ';' || c == '?' || c == '=') continue;
    TextFont(barNumber);
    TextFace(normal);
    TextSize(100);
    const int h = x + int(TextWidth(chNum + start, 0, short(i - start)) * placement);
    ++digit;
    bol = QvCotyBoldDigit(digit) ? 1 : 0;
    int glyphSize = digitSize;
    if (code == kCodeUPCA && variation1 == kVarUPCAGAP) glyphSize = int(Siz * 0.08 * factor);
    if (code == kCodeEAN13 && smallFirstChar == 1 && digit == 1) glyphSize = int(Siz * 0.07 * factor);
    const bool ndc = code == kCodeUPCA && (variation1 == kVarUPCANDC532 || variation1 == kVarUPCANDC442 ||
                                           variation1 == kVarUPCANDC55);
    TextSize(short(glyphSize));
    if (ndc && digit == 1) {
      digitFont('N');
      drawDigit('N', h, int(baseline - 0.7 * glyphSize), scaled);
    }
    digitFont(c);
    drawDigit(c, h, baseline, scaled);
  }
  bol = 0;
  TextFace(normal);

  // The retailers' rule along the foot of the symbol, 2 points thick.
  if (symbol && code == kCodeEAN13 && (variation1 == kVarEAN13Littlewoods || variation1 == kVarEAN13Debenhams)) {
    const int left = symbol->left + insetAmount + int(line);
    int from, to;
    if (variation1 == kVarEAN13Littlewoods) {
      from = int((chMainCode[5] != '0' ? 39 : 45) * Siz / 100);
      to = int(0.9 * Siz);
    } else {
      from = int(0.3 * Siz);
      to = int(0.8 * Siz);
    }
    Rect rule;
    SetRect(&rule, short(left + from), short(symbol->bottom - 2), short(left + to), symbol->bottom);
    PaintRect(&rule);
  }

  // The add-on's digits above its bars, then its light-margin mark.
  const int addOnLength = int(strnlen(chAddCode, kAddCodeSize));
  if (human == 1 && (addOnLength == 2 || addOnLength == 5)) {
    TextSize(short(size));
    for (int k = 0; k < addOnLength; ++k) {
      digitFont(static_cast<unsigned char>(chAddCode[k]));
      drawDigit(static_cast<unsigned char>(chAddCode[k]), addOnX + int(k * 8 * Siz / 100), addOnBaseline, scaled);
    }
    if (non_light == 1) {
      digitFont('<');
      drawDigit('<', addOnX + int(addOnLength * 8 * Siz / 100), addOnBaseline, scaled);
    }
    TextFace(normal);
  }
}
