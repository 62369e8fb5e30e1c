// The add-on digits and the human-readable line under a linear symbol: the
// running layout (measured, justified, drawn character by character) and
// the EAN/UPC layout (fixed offsets, small first and last digits, bold
// digits).
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/Glyphs.h"
#include "eps/EpsText.h"
#include "label/Editing.h"
#include "toolbox/Fonts.h"

namespace {

constexpr int kLineBuffer = 256;  // 255 bytes and a zero byte

// Converts micrometres to hundred-thousandths of a point, truncating: 25400 um is one inch, so 72
// points, so 7200000. Pens in this file run in micrometres and go through here only when a drawing
// position is needed.
int Hundred(double um) { return static_cast<int>(um * 72 / 25400 * 100000); }

bool IsOneOf(int v, std::initializer_list<int> list) {
  for (int x : list)
    if (x == v) return true;
  return false;
}

bool RunningGlyph(unsigned char c) {
  // The text rows of EAN-13 set their digit groups apart with the module
  // spacers ':' and ';', which are spaces there, not characters.
  if (code == kCodeEAN13 && (c == ':' || c == ';')) return false;
  // The space character is in the list, so it counts as a glyph here and is drawn, whereas
  // EanGlyph rejects it and leaves it to the space rules.
  return (c >= 37 && c <= 57) || (c >= 65 && c <= 96) || (c >= 97 && c <= 122) ||
         (c >= 174 && c <= 183) || std::strchr("<> -%$+/#:;", c) != nullptr;
}

bool EanGlyph(unsigned char c) {
  // Narrower than RunningGlyph: lowercase letters, ':' and ';' are not glyphs here, so
  // EanUpcLayout takes them as spaces if charToWidth is negative and otherwise steps over them.
  return (c >= '0' && c <= '9') || (c >= 174 && c <= 183) || (c >= 37 && c <= 40) ||
         (c >= 65 && c <= 96) || c == '>' || c == '<' || c == '-';
}

// The pen step of a space element; the two widest spaces count half.
int SpaceStep(unsigned char c, double scale) {
  // Space elements have a negative width, so the result is negated to move the pen right. A width
  // of -2540 is first halved to -1270 and gives a step of 1270 at scale 1.
  int w = charToWidth(c);
  if (w == -2540 || w == -1016) w /= 2;
  return static_cast<int>(-w * scale);
}

// The carriage return is ruled out first because it ends the text; a run of spaces must not
// swallow it.
bool IsSpaceElement(unsigned char c) { return c != '\r' && charToWidth(c) < 0; }

int Measured(unsigned char c) {
  const char text[1] = {static_cast<char>(c)};
  return MeasureTextInEPS(text, 1, gCtexsizeX, fontBelow);
}

// The extra step between tracked characters, truncated: a gTrackAdjust of 2.0 gives 566.
int Tracking() { return static_cast<int>(gTrackAdjust * 72 / 25400 * 100000); }

// Passes back through a the advance reported by the drawing call. The layouts treat 0 as no
// advance given and then work out a step themselves; a null a drops the value.
void Draw(unsigned char c, int x, int y, QvBarsFrame&, int* a, bool data = false) {
  const char text[2] = {static_cast<char>(c), 0};
  const int r = data ? QvDataCharacterOut(text, x, y) : getCharacterOut(text, x, y);
  if (a) *a = r;
}

// Draws the add-on digits at a fixed pitch and, for text below the add-on, raises the caller's *b
// as a side effect. It must therefore run before EanUpcLayout, which takes b as its starting
// offset.
void AddOnDigits(QvBarsFrame& f, int* b) {
  if (f.addonStart < 1 || !QvAddOnCode(code)) return;
  // Text below the add-on: digits, mark and human-readable line share one
  // baseline, raised once.
  const bool below = variation1 >= kVarTextBelowAddon;
  if (below && !f.barFontText) *b += static_cast<int>(f.ts * 0.2);
  auto glyphY = [&]() {
    if (below) return static_cast<int>((f.g + *b + f.bottom) * 100000);
    // Here the cast closes before the multiplication, so this baseline falls on a whole point,
    // while the other two keep their fractions: 12.7 becomes 1200000 here and 1270000 there.
    if (code == kCodeISBN || (code == kCodeISSN && variation1 != 1))
      return static_cast<int>(f.y + f.ts / 2 + f.ts * 0.3 - f.lastTopDrop - f.g) * 100000;
    return static_cast<int>((f.y + (f.ts - f.ts * 0.85) - f.g) * 100000);
  };
  const int x0 = f.SymbolOrigin();
  int pen = f.addonStart + 1320;
  // len2 is capped at the array size, and a carriage return or zero byte ends the digits earlier.
  const int n = len2 < kAddCodeSize ? len2 : kAddCodeSize;
  for (int i = 0; i < n && chAddCode[i] != '\r' && chAddCode[i] != 0; ++i) {
    Draw(chAddCode[i], Hundred(static_cast<int>(pen * f.s)) + x0, glyphY(), f, nullptr);
    pen += 2970;
  }
  if (non_light == 1) {
    // The pen already stands one pitch past the last digit, so going back 660 puts the mark 2970 -
    // 660 = 2310 um from that digit's origin, before scaling.
    pen -= 660;
    Draw('<', Hundred(static_cast<int>(pen * f.s)) + x0, glyphY(), f, nullptr);
  }
}

// The size of the running line, in tenths of a point.
int RunningTextSize(double s) {
  // A custom size is in points and wins over the scale: 9 gives 90. Otherwise scale 1 gives 100
  // (10 points) for the listed codes and 200 (20 points) for the rest.
  if (customTeSize != 0) return customTeSize * 10;
  if (IsOneOf(code, {kCodeCode93, kCodeCode11, kCodePlessey, kCodeTelepen, kCodeMSI, kCode2Of5, kCodeEAN13}))
    return static_cast<int>(s * 100);
  return static_cast<int>(s * 200);
}

// Works in two passes: the first filters the text into buffer and adds up its width, the second
// draws from buffer once justification has fixed the starting pen. QvLineInkDepth relies on the
// same RunningTextSize, so a change of size rule belongs there.
void RunningLayout(QvBarsFrame& f, const unsigned char* text, int length) {
  const double s = f.s;
  const int n = RunningTextSize(s);
  SetDrawTxtSize(n);
  // Set after the general size, so this code ignores a custom text size.
  if (code == kCodeITFEthelAustin) SetDrawTxtSize(static_cast<int>(s * 200));
  const int b = code == kCodeITF ? 0 : static_cast<int>(f.ts * 0.1);
  const int c = static_cast<int>(2310 * gCtexsizeX);
  int pen = code == kCodeEAN13 ? -static_cast<int>(1320 * gCtexsizeX) : 0;

  // Collect and measure.
  char buffer[kLineBuffer];
  int count = 0;
  const bool tracked = gTrackAdjust != 0 && strip_extra == 2;
  // The comparison relies on the numeric order of the code constants; a constant added or moved
  // around kCodeEAN8 changes which codes are measured glyph by glyph.
  const bool measureGlyphs = !f.barFontText && code > kCodeEAN8 &&
                             !IsOneOf(code, {kCodeUPCA, kCodeUPCE, kCodeMotherCare});
  // A line of data shows every character of it; the others hold gaps too.
  const bool data = QvLineShowsData();
  auto glyph = [data](unsigned char ch) {
    return data ? QvDataGlyphOf(ch).how != kLineGlyphNone : RunningGlyph(ch);
  };
  // A character of it set in Helvetica among the bar font's takes the
  // line's pitch, or its own width where that is wider (0: no such one).
  auto helveticaStep = [data, c](unsigned char ch) {
    const QvDataGlyph g = data ? QvDataGlyphOf(ch) : QvDataGlyph{kLineGlyphNone, ch};
    if (g.how != kLineGlyphHelvetica) return 0;
    const char shown[1] = {static_cast<char>(g.shown)};
    return std::max(c, MeasureTextInEPS(shown, 1, gCtexsizeX, gHelvetica));
  };
  if (proMode == 2 && sepImp == 1) {
    // The separate text replaces the element's text unfiltered, cut to 255 bytes to leave room for
    // the zero byte. It is not measured: the pen stays at 0, so the justification below works with
    // a width of 0.
    count = static_cast<int>(strnlen(sepText, kLineBuffer - 1));
    std::memcpy(buffer, sepText, count);
    pen = 0;
  } else {
    for (int i = 0; i < length && count < kLineBuffer - 1; ++i) {
      const unsigned char ch = text[i];
      // Unless the line shows data, bytes from 127 up are dropped here, so the 174 to 183 range
      // that RunningGlyph accepts can reach the buffer only through sepText.
      if (ch == '\t' || ch == '\r' || ch == '\n' || (ch >= 127 && !(data && glyph(ch)))) continue;
      // The first rule that applies gives the step: tracking, the frame's last advance, the
      // Helvetica step, then the measured or fixed pitch, with parentheses handled apart. The
      // drawing pass tests in the same order; change both together, or the drawn line no longer
      // matches the width it was justified by.
      if (glyph(ch)) {
        if (tracked && count >= 1)
          pen += static_cast<int>(Measured(ch) + Tracking());
        else if (f.lastAdvance != 0)
          pen += static_cast<int>(f.lastAdvance * gCtexsizeX);
        else if (helveticaStep(ch) != 0)
          pen += helveticaStep(ch);
        else if (ch != '(' && ch != ')')
          pen += measureGlyphs ? Measured(ch) : c;
        else
          pen += f.ocrbText ? c : static_cast<int>(1320 * gCtexsizeX);
        buffer[count++] = static_cast<char>(ch);
      } else if (strip_extra == 0 || ((strip_extra == 1 || strip_extra == 2) && ch != '?')) {
        // With strip_extra 0 every remaining byte is kept as a gap, with 1 or 2 every one but '?';
        // any other value drops them all.
        pen += SpaceStep(ch, gCtexsizeX);
        buffer[count++] = static_cast<char>(ch);
      }
    }
  }
  // count is at most 255, so this stays inside the buffer. QvEpsGroupedText gets no length and
  // needs the zero byte.
  buffer[count] = 0;
  // The two retail variants are not drawn with the steps added up above, so they are justified by
  // a fixed width of 68086 um, about 193 points.
  int width = pen;
  if (code == kCodeCode128 && (variation1 == kVarCode128BOCLong || variation1 == kVarCode128BOCShort))
    width = 68086;

  // Justify within the item.
  const int q = getLeftMarginEPS();
  // TEjust -1 sets the line right, 0 left, and any other value centred. Centred with no inset, a
  // 100 point item is 35277 um wide, so a 10000 um line starts at (35277 - 10000) / 2 = 12638.
  if (TEjust == -1)
    pen = static_cast<int>(static_cast<int>(f.width * 352.77777777777777 - width) -
                           (q * f.f * s + line / 72 * 25400));
  else if (TEjust == 0)
    pen = static_cast<int>(q * f.f * s + line / 72 * 25400);
  else
    pen = static_cast<int>((static_cast<int>(f.width * 352.77777777777777) - width) / 2 +
                           (insetAmount / 2) / 72.0 * 25400);

  int y;
  if (f.textOnTop)
    y = f.topBaseline * 100000;
  else if (AboveHu == 1)
    y = (b + f.bottom) * 100000;
  else
    y = static_cast<int>((f.g + b + f.bottom) * 100000);

  // The retail variants' grouped line is drawn as a whole.
  if (code == kCodeCode128 && (variation1 == kVarCode128BOCLong || variation1 == kVarCode128BOCShort)) {
    QvEpsGroupedText(buffer, Hundred(pen) + f.left * 100000, y, s);
    return;
  }

  // Draw.
  int a = 0;
  int i = 0;
  while (i < count && buffer[i] != '\r' && buffer[i] != 0) {
    const unsigned char ch = static_cast<unsigned char>(buffer[i]);
    if (glyph(ch)) {
      Draw(ch, Hundred(pen) + f.left * 100000, y, f, &a, data);
      if (tracked && count >= 1)
        pen += static_cast<int>(Measured(ch) + Tracking());
      else if (a != 0)
        pen += static_cast<int>(a * gCtexsizeX);
      else if (helveticaStep(ch) != 0)
        pen += helveticaStep(ch);
      else if (ch != '(' && ch != ')')
        pen += f.barFontText ? c : Measured(ch);
      else
        pen += f.ocrbText ? c : static_cast<int>(1320 * gCtexsizeX);
      ++i;
    } else if (IsSpaceElement(ch)) {
      while (i < count && IsSpaceElement(static_cast<unsigned char>(buffer[i])))
        pen += SpaceStep(static_cast<unsigned char>(buffer[i++]), gCtexsizeX);
    } else {
      // Without this step the loop would never end on such a byte; the pen stays where it is.
      ++i;  // neither a glyph nor a space: stepped over
    }
  }
}

// Walks the text once, without measuring or justifying: the pen starts at a fixed place and the
// symbol origin is added at drawing time. Corrections for single digits go into X, k and d, never
// into the pen, so they do not shift the digits that follow.
void EanUpcLayout(QvBarsFrame& f, const unsigned char* text, int length, int b) {
  const double s = f.s;
  const bool upcaGap = code == kCodeUPCA && variation1 == kVarUPCAGAP;
  const bool customSize = customTeSize != 0 && strip_extra == 0;
  const int base = customSize ? customTeSize * 10 : static_cast<int>(s * 100);
  SetDrawTxtSize(upcaGap ? static_cast<int>(s * 80) : base);
  if (customSize && IsOneOf(code, {kCodeEAN13, kCodeISBN, kCodeISSN, kCodeEAN8, kCodeUPCA, kCodeUPCE,
                                   kCodeMotherCare, kCodePlusCode, kCodePIP}))
    gCtexsize2 = s;
  // Must follow the custom size assignment, which also covers UPC-A and would otherwise replace
  // 0.825 with s. gCtexsize2 scales both the spaces and the fallback digit pitch below.
  if (upcaGap) gCtexsize2 = 0.825;
  const bool below = variation1 >= kVarTextBelowAddon && f.addonStart >= 1;
  // For an add-on code with its text below, AddOnDigits has already added this fifth of the text
  // size to b; adding it again would put the line off the add-on's baseline.
  if (!f.barFontText && !below) b += static_cast<int>(f.ts * 0.2);
  const bool peacocks = code == kCodeMotherCare || (code == kCodeEAN13 && variation1 == kVarEAN13Peacocks);
  if (peacocks) SetDrawTxtSize(static_cast<int>(s * 90));

  const int c = static_cast<int>(2310 * gCtexsizeX);
  bol = 0;
  const int y = static_cast<int>((f.g + b + f.bottom) * 100000);
  int pen = peacocks ? c + static_cast<int>(990 * gCtexsizeX) : 0;
  const int x0 = f.SymbolOrigin();
  // The Option key held while the line is written widens the spaces
  // between the digit groups to the text's own scale.
  const bool optionKey = optionKeyDown() != 0;

  // The ordinal of the next glyph to draw, from 1. Spaces and skipped bytes do not advance it, so
  // the position rules below hold however the text is spaced.
  int j = 1;
  int a = 0;
  int i = 0;
  while (i < length && text[i] != '\r' && text[i] != 0) {
    const unsigned char ch = text[i];
    if (!EanGlyph(ch)) {
      if (!IsSpaceElement(ch)) {
        ++i;  // neither a glyph nor a space: stepped over
        continue;
      }
      while (i < length && IsSpaceElement(text[i]))
        pen += SpaceStep(text[i++], f.barFontText || optionKey ? gCtexsizeX : gCtexsize2);
      continue;
    }
    int X = Hundred(pen);
    int k = 0;
    const int d = ch == '-' ? static_cast<int>(f.ts * 0.15 * 100000) : 0;
    // The small first digit is set at 70 percent and moved right by about 3.24 points at scale 1.
    // The base size comes back right after it is drawn.
    if (code == kCodeEAN13 && smallFirstChar == 1 && j == 1) {
      SetDrawTxtSize(static_cast<int>(s * 70));
      k = static_cast<int>(s * 3.239595058 * 100000);
    }
    // Glyphs 2 to 7 move right as one group, by 1 point at scale 1, or 1.4 points with the bar
    // font's digits.
    if (code == kCodeEAN13 && variation1 != kVarEAN13Peacocks && j >= 2 && j <= 7)
      X += static_cast<int>(s * (f.barFontText ? 140000 : 100000));
    if (code == kCodeUPCA && !upcaGap) {
      const int v = variation1;
      // Which glyph is the small last one depends on the variant: the 14th for 3 and 4, the 13th
      // for 5, the 12th otherwise. The first is small in each case.
      const bool small = j == 1 || (j == 12 && v != 3 && v != 4 && v != 5) ||
                         (j == 14 && (v == 3 || v == 4)) || (j == 13 && v == 5);
      if (small) SetDrawTxtSize(static_cast<int>(s * 80));
      if (j == 1) X += static_cast<int>(s * 140000);
      // The NDC variants (3, 4, 5) keep their twelfth character in the row;
      // their small last character is placed by its own rule below.
      if (j == 12 && v != 3 && v != 4 && v != 5) {
        if (chAddCode[0] != 0) {
          X += static_cast<int>(s * 140000);
        } else {
          // Without an add-on, the offset of the small last digit is adjusted to the digit itself,
          // the 13th main character. At scale 1 a '1' moves 116000 + 421000 = 537000, or 5.37
          // points, and a '6' 4.19 points. A shorter main code gets the plain 4.21.
          int t = 0;
          switch (len1 >= 13 ? chMainCode[12] : 0) {
            case '1': t = 116000; break;
            case '2': case '8': t = 10000; break;
            case '4': t = 14000; break;
            case '6': t = -2000; break;
            default: break;
          }
          X += static_cast<int>((t + 421000) * s);
        }
      }
      if (v == 5 && j == 13) X += static_cast<int>((10000 + 421000) * s);
      // The mark stands above the first digit, 0.7 of the text size over the baseline, and shares
      // its small size. Its advance is dropped, so the digit is still drawn at the same pen.
      if (j == 1 && (v == 3 || v == 4 || v == 5 || v == 6))
        Draw(v == 6 ? '^' : 'N', X + x0 + k, static_cast<int>(y + f.ts * 0.7 * 100000), f, nullptr);
    }
    // Cleared for each glyph, so that bold ends with the variant's range: for kVarEAN13Coty62,
    // glyphs 7 to 12 are bold and the 13th is plain again.
    bol = 0;
    if (code == kCodeEAN13) {
      if ((variation1 == kVarEAN13Coty62 && j >= 7 && j <= 12) ||
          (variation1 == kVarEAN13Coty5 && j >= 8 && j <= 12) ||
          (variation1 == kVarEAN13Coty6 && j >= 8 && j <= 13))
        bol = 1;
    }
    Draw(ch, X + x0 + k + d, y, f, &a);
    if (code == kCodeEAN13 && smallFirstChar == 1 && j == 1) SetDrawTxtSize(base);
    if (code == kCodeUPCA && !upcaGap && (j == 1 || j == 12)) SetDrawTxtSize(static_cast<int>(s * 100));
    ++j;
    if (a != 0)
      pen += static_cast<int>(a * gCtexsizeX);
    else
      pen += f.barFontText ? c : static_cast<int>(2310 * gCtexsize2);
    ++i;
  }
}

}  // namespace

// The text part of the element string: the bytes after its last carriage
// return, up to cu_len or a zero byte.
static const unsigned char* QvElementTextPart(int* length) {
  // The end is the smallest of cu_len, the array size and the first zero byte. For "ab", a
  // carriage return and "cd", start is 3 and the length 2; a string ending in a carriage return
  // gives length 0.
  int end = cu_len < kElementSize ? cu_len : kElementSize;
  const void* nul = std::memchr(chNum, 0, end);
  if (nul) end = static_cast<int>(static_cast<const unsigned char*>(nul) - chNum);
  int start = 0;
  for (int i = 0; i < end; ++i)
    if (chNum[i] == '\r') start = i + 1;
  *length = end - start;
  // Points into chNum itself and need not end in a zero byte, so callers must go by the length.
  return chNum + start;
}

// Returns the greatest ink depth, in points, among the characters a data line sets in Helvetica or
// the text font. It is 0 when no line is shown, attTop is set or the line does not show data.
double QvLineInkDepth() {
  if (human != 1 || attTop != 0 || !QvLineShowsData()) return 0;
  int length = 0;
  const unsigned char* text = QvElementTextPart(&length);
  // RunningTextSize gives tenths of a point, hence the division by 10.
  const double size = RunningTextSize(Siz / 100) / 10.0;
  double depth = 0;
  for (int i = 0; i < length; ++i) {
    const QvDataGlyph g = QvDataGlyphOf(text[i]);
    if (g.how != kLineGlyphHelvetica && g.how != kLineGlyphFont) continue;  // the bar font's glyphs stand on it
    short family = 0;
    GetFNum(g.how == kLineGlyphHelvetica ? gHelvetica : fontBelow, &family);
    const char shown = static_cast<char>(g.shown);
    depth = std::max(depth, QvTextInkDepth(family, 0, size, &shown, 1));
  }
  return depth;
}

// Gives the pen step RunningLayout would take for a space element, and 0 for any character it
// draws, the space character included.
int QvRunningLineGap(unsigned char ch, double scale) {
  return !RunningGlyph(ch) && IsSpaceElement(ch) ? SpaceStep(ch, scale) : 0;
}

void QvEpsHumanReadable(QvBarsFrame& f) {
  const double s = f.s;
  int n;
  const bool runningCode = IsOneOf(code, {kCodeCode39, kCodeITF, kCodeCode93, kCodeCode128, kCodeGS1128,
                                          kCodeCode11, kCodePlessey, kCodeCodabar, kCodeTelepen});
  if (customTeSize != 0 && runningCode)
    n = customTeSize * 10;
  else if ((code >= kCodeITF && code <= kCodeCodabar) || code == kCodeLaetus || code == kCodeSICK)
    n = static_cast<int>(s * 200);
  else
    n = static_cast<int>(s * 100);
  SetDrawTxtSize(n);

  int b = 0;
  // Runs whether or not the human-readable line is shown, using the size just set; the layouts
  // then set their own. Only EanUpcLayout uses the raised b.
  AddOnDigits(f, &b);

  const bool ikea = code == kCodeITF && variation1 == kVarITFIKEA;
  if (ikea) {
    gTrackAdjust = 2.0;
    // Toggling this bit turns a strip_extra of 0 into 2, the value RunningLayout requires before
    // it applies gTrackAdjust.
    strip_extra ^= 2;
  }
  if (human == 1) {
    int length = 0;
    const unsigned char* text = QvElementTextPart(&length);
    // EAN-13 takes the running layout only with flushBars 0 and strip_extra 1. Any code not listed
    // here falls to EanUpcLayout.
    const bool running =
        IsOneOf(code, {kCodeCode39, kCodeCode93, kCodeCode128, kCodeGS1128, kCodeCode11, kCodePlessey,
                       kCodeCodabar, kCodeTelepen, kCodeITF, kCodeITFEthelAustin, kCodeMSI, kCode2Of5,
                       kCodeRoyalMail, kCodeLaetus}) ||
        (code == kCodeEAN13 && flushBars == 0 && strip_extra == 1);
    if (running)
      RunningLayout(f, text, length);
    else
      EanUpcLayout(f, text, length, b);
  }
  if (ikea) {
    gTrackAdjust = 0.0;
    // The second toggle gives strip_extra its earlier value back, so nothing in between may change
    // that bit or return early.
    strip_extra ^= 2;
  }
}
