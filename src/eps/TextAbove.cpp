// The text above the code: the ISBN lines, chHeadCode as glyphs or font
// text, the Halfords and "EAN Text Above" retail texts and the room kept
// above GS1-128 coupons.
#include <cstring>

#include "state/Shared.h"
#include "eps/Glyphs.h"
#include "eps/EpsText.h"

namespace {

// The length byte is compared along with the characters, so names of different length never match;
// bytes after the name don't count.
bool SamePString(const unsigned char* a, const unsigned char* b) {
  return std::memcmp(a, b, a[0] + 1u) == 0;
}

// Codes for which the text above is scaled by twice the factor: callers take 20 for 10, or 200 for
// 100.
bool WideCodes() {
  return (code >= kCodeITF && code <= kCodeCodabar) || code == kCodeLaetus || code == kCodeSICK;
}

// 1/100 000 point of a length in micrometres.
int Hundred(double um) { return static_cast<int>(um * 72 / 25400 * 100000); }

// Keeps its place as an unrounded micrometre value and converts it anew for every glyph, so the
// truncation in Hundred does not add up along a line.
struct Pen {
  QvBarsFrame& f;
  double x;  // micrometres

  int X() const { return Hundred(x) + f.SymbolOrigin(); }

  // Draws one character at the text line and moves on by its advance.
  void Glyph(char c, int advance, int yHundred) {
    const char text[2] = {c, 0};
    if (f.ocraGlyphs)
      f.lastAdvance = getCharacterOut2(text, X(), yHundred);
    else
      getCharacterOut(text, X(), yHundred);
    // A nonzero advance kept in the frame wins over the caller's, which serves only while
    // lastAdvance is 0.
    x += (f.lastAdvance != 0 ? f.lastAdvance : advance) * gCtexsizeX;
  }
};

// A field filled to its last byte has no closing zero; its whole size is then the length, so
// reading stays inside chHeadCode.
int HeadLength() {
  const void* end = std::memchr(chHeadCode, 0, kHeadCodeSize);
  return end ? static_cast<int>(static_cast<const char*>(end) - chHeadCode) : kHeadCodeSize;
}

// Takes its size from gCtexsize as it stands, so the caller must set the text scale first. It
// draws up to HeadLength, whatever len3 says.
void FontText(const unsigned char* font, int x, int y) {
  const int size = static_cast<int>(gCtexsize * 1000000);
  SetAnyEpsFontP(size, size, font, -1);
  TextPositionAccurate(x, y);
  DrawTextEPS(chHeadCode, 0, HeadLength() - 1);
}

void Isbn(QvBarsFrame& f) {
  int normal = 2310, narrow = 2000, thin = 1700;
  int x0 = 0;
  const bool v13 = variation1 == kVarISBN13 || variation1 == 2;
  if (fontAbove[0] == 4 && std::memcmp(fontAbove + 1, "OCRA", 4) == 0) {
    SetDrawTxtSize2(static_cast<int>(f.s * 60));
    if (!v13) x0 = 1980;
    thin = 1500;
    // Makes Pen draw with getCharacterOut2, and stays set in the frame after the return.
    f.ocraGlyphs = true;
  } else if (variation1 == kVarISBN1310) {
    SetDrawTxtSize(static_cast<int>(f.s * 60));
    f.y += 0.2 * f.ts;
  } else {
    SetDrawTxtSize(static_cast<int>(f.s * 80));
  }
  // Comes after the font branches because it replaces what they chose: an OCRA start of 1980
  // becomes 1080, which with the 3700 added below gives 4780.
  if (!SamePString(fontBelow, defFont)) {
    thin = 1000;
    x0 = 1080;
  }
  if (v13) {
    normal = 2100;
    narrow = 1700;
  } else {
    x0 += 3700;
  }
  auto advance = [&](char c) {
    if (c == '-' || c == ' ') return narrow;
    if (c == 'I' || c == '[') return thin;
    return normal;
  };
  Pen pen{f, static_cast<double>(static_cast<int>(f.textOffset + x0 * gCtexsizeX))};
  auto drawLine = [&](const char* text) {
    for (const char* p = text; *p; ++p)
      pen.Glyph(*p, advance(*p), static_cast<int>(f.y - f.g) * 100000);
  };
  if (variation1 != kVarISBN1310) {
    const int n = HeadLength();
    for (int i = 0; i + 1 < n; ++i)
      pen.Glyph(chHeadCode[i], advance(chHeadCode[i]), static_cast<int>(f.y - f.g) * 100000);
  } else {
    // Two lines, ISBN-10 and ISBN-13, each in 30 bytes: a longer tail is cut.
    int n = HeadLength();
    // len3 can only shorten the text; a negative or larger value leaves the measured length.
    if (len3 >= 0 && len3 < n) n = len3;
    // The character at index 4 is dropped, the inserted prefix taking its place: "ISBN 123" gives
    // "ISBN-10: 123" and "ISBN-13: 978-123".
    const char* tail = n > 5 ? chHeadCode + 5 : "";
    const int tailLength = n > 5 ? n - 5 : 0;
    const int head = n < 4 ? n : 4;
    char first[30], second[30];
    std::memcpy(first, chHeadCode, head);
    std::memcpy(first + head, "-10: ", 5);
    // At most 4 + 5 + 20 characters and the closing zero, exactly 30 bytes; the second line has 4
    // + 9 + 16 and the zero.
    int k = tailLength < 20 ? tailLength : 20;
    std::memcpy(first + head + 5, tail, k);
    first[head + 5 + k] = 0;
    std::memcpy(second, chHeadCode, head);
    std::memcpy(second + head, "-13: 978-", 9);
    k = tailLength < 16 ? tailLength : 16;
    std::memcpy(second + head + 9, tail, k);
    second[head + 9 + k] = 0;
    // The two ISBN forms compute their check digits differently, so the last character copied from
    // the tail gives way to the thirteenth of chMainCode, if there are that many.
    const int last = head + 9 + k - 1;
    if (last >= 0 && len1 >= 13) second[last] = chMainCode[12];
    x0 += 4000;
    pen.x = static_cast<int>(f.textOffset + x0 * gCtexsizeX);
    drawLine(first);
    pen.x = static_cast<int>(f.textOffset + 3700 * gCtexsizeX);
    f.y -= 0.6 * f.ts;
    drawLine(second);
  }
  // Leaves f.y lower for what follows: with a text size of 10, by 8 after one line and by 12 after
  // two, the raise before and the 0.6 step between lines included.
  f.y += 0.2 * f.ts;
  f.y -= f.ts;
}

void GlyphsOrHelvetica(QvBarsFrame& f) {
  int x0;
  if (!SamePString(fontAbove, defFont)) {
    // Truncated before the multiplication, so the scale moves in steps of 8: an f.s of 1.25 gives
    // 12 and then 96, not 100.
    const int t = static_cast<int>(f.s * (WideCodes() ? 20 : 10));
    SetDrawTxtSize2(t * 8);
    x0 = 330;
    f.ocraGlyphs = true;
  } else {
    if (code == kCodePlusCode || code == kCodePIP)
      SetDrawTxtSize(static_cast<int>(f.s * 120));
    else
      SetDrawTxtSize(static_cast<int>(f.s * (WideCodes() ? 200 : 100)));
    x0 = 0;
  }
  f.y -= 0.1 * f.ts;
  x0 += 3300;
  if (code == kCodePlusCode) x0 += 17820;
  Pen pen{f, static_cast<double>(static_cast<int>(f.textOffset + x0 * gCtexsizeX))};
  // Reached only for the codes the dispatcher sends here ahead of its own HaTex test; the others
  // with this value get justified text.
  if (HaTex == 2) {
    FontText(gHelvetica, pen.X(), static_cast<int>(f.y - f.g) * 100000);
  } else {
    const int n = len3 < HeadLength() ? len3 : HeadLength();
    for (int i = 0; i < n; ++i) {
      const char c = chHeadCode[i];
      pen.Glyph(c, c == '-' || c == ' ' ? 2000 : 2310, static_cast<int>(f.y - f.g) * 100000);
    }
  }
  f.y += 0.2 * f.ts;
  f.y -= f.ts;
}

// fontAbove decides just the scale, the start and the lift k; the text is both measured and drawn
// in fontBelow, so that its width fits the justification.
void JustifiedFontText(QvBarsFrame& f) {
  const int size = static_cast<int>(f.s * (WideCodes() ? 200 : 100));
  int x0 = 0, k = 0;
  if (!SamePString(fontAbove, defFont)) {
    SetDrawTxtSize2(size);
    x0 = 330;
    f.ocraGlyphs = true;
    k = static_cast<int>(f.ts * 0.2);
  } else {
    SetDrawTxtSize(size);
  }
  f.y -= 0.1 * f.ts;
  const int n = len3 < HeadLength() ? len3 : HeadLength();
  const int tw = MeasureTextInEPS2(chHeadCode, n < 0 ? 0 : n, 10, fontBelow);
  // Points to shift the text within the width: for a width of 200 and a text of 80, 120 at -1
  // (right), 0 at 0 (left), 60 otherwise (centred).
  int16_t o = 0;
  if (TEjust == -1)
    o = static_cast<int16_t>(f.width - tw);
  else if (TEjust != 0)
    o = static_cast<int16_t>((f.width - tw) * 0.5);
  const int x = static_cast<int>(f.textOffset + x0 * gCtexsizeX);
  // x is in micrometres and the rest in points, so each is converted to 1/100000 point on its own
  // before they are added.
  FontText(fontBelow, static_cast<int>(x * 72.0 / 25400 * 100000) +
                          static_cast<int>((o + f.left + f.g + extraMargin + 1) * 100000),
           static_cast<int>(f.y - f.g + k) * 100000);
  f.y += 0.2 * f.ts;
  f.y -= f.ts;
}

void Halfords(QvBarsFrame& f) {
  SetDrawTxtSize2(static_cast<int>(f.s * 8) * 8);
  f.y += 0.2 * f.ts;
  Pen pen{f, static_cast<double>(static_cast<int>(f.textOffset + 6600 * gCtexsizeX))};
  FontText(gHelvetica, pen.X(), static_cast<int>(f.y - f.g) * 100000);
  // Takes back the raise used for drawing, so f.y ends exactly one text size lower.
  f.y -= 0.2 * f.ts;
  f.y -= f.ts;
}

void TextAbove(QvBarsFrame& f) {
  // The variant's font is declared as "Times" in the document's font list.
  unsigned char times[8] = {5, 'T', 'i', 'm', 'e', 's', 0};
  const int n = len3 < HeadLength() ? len3 : HeadLength();
  const int tw = MeasureTextInEPS2(chHeadCode, n < 0 ? 0 : n, 10, times);
  // Measured back from the right edge, so a longer text starts further left and its end stays in
  // place.
  const int16_t o = static_cast<int16_t>(f.width - f.left - tw - static_cast<int>(Siz * 0.0654) - 2);
  SetDrawTxtSize2(100);
  FontText(times, static_cast<int>((o - (f.left + f.g + extraMargin)) * 100000),
           static_cast<int>(f.y - f.g) * 100000);
  if (drawExtraText == 1) {
    SetDrawTxtSize2(80);
    Pen pen{f, static_cast<double>(static_cast<int>(f.textOffset + 19600 * gCtexsizeX))};
    const int size = static_cast<int>(gCtexsize * 1000000);
    SetAnyEpsFontP(size, size, times, -1);
    TextPositionAccurate(pen.X(), static_cast<int>(f.y) * 100000);
    DrawTextEPS("CODE    ", 0, 7);
  }
  // A fixed 24 points, whatever the text size, as for the GS1-128 coupon.
  f.y -= 24;
}

}  // namespace

// The first match wins, so the order matters: ISBN ignores HaTex, and HaTex 1 or 2 keeps the
// Halfords, text-above and coupon cases from being reached. Each branch lowers f.y by the room it
// uses; with no match f.y stays as it was.
void QvEpsTextAbove(QvBarsFrame& f) {
  if (code == kCodeISBN)
    Isbn(f);
  else if (code == kCodePlusCode || code == kCodePIP || (code == kCodeISSN && variation1 == 0) ||
           code == kCodeITF6NoCheck || HaTex == 1)
    GlyphsOrHelvetica(f);
  else if (HaTex == 2)
    JustifiedFontText(f);
  else if (code == kCodeEAN13 && variation1 == kVarEAN13Halfords)
    Halfords(f);
  else if (code == kCodeEAN13 && variation1 == kVarEAN13TextAbove)
    TextAbove(f);
  else if (code == kCodeGS1128 && variation1 == kVarGS1128Coupon)
    f.y -= 24;
}
