#include "eps/Glyphs.h"

#include <cstring>

#include "state/Shared.h"
#include "eps/Eps.h"
#include "eps/Records.h"
#include "codes/Codes.h"

namespace {

void Put(const char* text) { TEInsert2(text, static_cast<int>(std::strlen(text))); }

// A glyph coordinate placed at its origin, in 1/100 000 point.
long Place(int g, int origin) {
  return static_cast<long>(g * (100000.0 * globHeight)) + origin;
}

bool SamePString(const unsigned char* a, const unsigned char* b) {
  return std::memcmp(a, b, a[0] + 1u) == 0;
}

bool IsBarFont() { return SamePString(fontBelow, barFont); }

bool IsFourLetterName(const unsigned char* name, const char* letters) {
  return name[0] == 4 && std::memcmp(name + 1, letters, 4) == 0;
}

}  // namespace

void SetDrawTxtSize(int s) {
  gCtexsize = gCtexsize2 = gCtexsizeX = s / 100.0;
  globHeight = s / 70560.0;
}

void SetDrawTxtSize2(int s) {
  gCtexsize = gCtexsize2 = gCtexsizeX = s / 100.0;
  globHeight = s / 8410.0;
}

void pmoveto(int gx, int gy, int ox, int oy) {
  const long p[2] = {Place(gx, ox), Place(gy, oy)};
  QvEpsPoints(p, 2, " m\r");
}

void plineto(int gx, int gy, int ox, int oy) {
  const long p[2] = {Place(gx, ox), Place(gy, oy)};
  QvEpsPoints(p, 2, " l\r");
}

void pcurveto(int x1, int y1, int x2, int y2, int x3, int y3, int ox, int oy) {
  const long p[6] = {Place(x1, ox), Place(y1, oy), Place(x2, ox), Place(y2, oy), Place(x3, ox), Place(y3, oy)};
  QvEpsPoints(p, 6, " c\r");
}

void pfill() { Put("f\r"); }

void pcolourwhite() { Put("0 0 0 0 k\r"); }

void pend(int flag) {
  if (ill == kIllPdf) return;
  Put(flag == 1 ? "*U" : "*u");
}

void TextPositionAccurate(int x, int y) {
  if (ill == kIllPdf) {
    QvPdfTextStart(x / 100000.0, y / 100000.0);
    return;
  }
  const char* m;
  switch (static_cast<int>(trans2)) {
    case 90: m = "0 1 -1 0"; break;
    case 180: m = "-1 0 0 -1"; break;
    case 270: m = "0 -1 1 0"; break;
    default: m = "1 0 0 1"; break;  // 0, and any angle the callers never pass
  }
  if (ill <= 90)
    EpsPrintf("[%s %f %f]e\r", m, x / 100000.0, y / 100000.0);
  else
    EpsPrintf("0 To\r%s %f %f 0 Tp\rTP\r0 Tr\r", m, x / 100000.0, y / 100000.0);
}

namespace {

void WriteOutlineText(const QvOutlineGlyph& glyph, int ox, int oy) {
  const bool counters = glyph.contours > 1;
  const bool compound = (ill >= 93 || ill == kIllIndigo) && ill != kIllPdf;
  // PDF, and the Type 3 font form, which has no colour to paint counters
  // white with, take the glyph as one path filled once (nonzero rule).
  const bool onePath = ill == kIllPdf || ill == kIllType3;
  if (counters && compound) Put("*u\r");
  const int32_t* d = glyph.data;
  const int32_t* end = glyph.data + glyph.length;
  int contour = 0;
  while (d < end) {
    if (*d == kGlyphEnd) {
      ++d;
      ++contour;
      const bool last = contour == glyph.contours;
      if (onePath && !last)
        Put("h\r");
      else
        pfill();
      if (!last && !onePath && ill < 93) pcolourwhite();
      continue;
    }
    if (*d == kGlyphMove) {
      pmoveto(d[1], d[2], ox, oy);
      d += 3;
    } else if (*d == kGlyphLine) {
      plineto(d[1], d[2], ox, oy);
      d += 3;
    } else {
      pcurveto(d[1], d[2], d[3], d[4], d[5], d[6], ox, oy);
      d += 7;
    }
  }
  if (counters && compound) Put("*U\r");
}

// What makes an outline's text: the glyph, where it stands, its scale and
// the flavour's framing.
struct OutlineKey {
  const QvOutlineGlyph* glyph;
  int ox, oy;
  int flavour;
  int spare = 0;  // no padding: the key is hashed and compared by its bytes
  double scale;
  bool operator==(const OutlineKey& k) const { return std::memcmp(this, &k, sizeof k) == 0; }
};

}  // namespace

void QvWriteOutline(const QvOutlineGlyph& glyph, int ox, int oy) {
  // Only an outline that starts its own path reads the same wherever it
  // stands; the reader needs that to take a record for its text. In a batch
  // every code writes the same glyphs at the same places.
  if (glyph.length < 3 || glyph.data[0] != kGlyphMove) return WriteOutlineText(glyph, ox, oy);
  static QvEpsRecords<OutlineKey, QvBytesHash<OutlineKey>> kept;
  kept.Put(OutlineKey{&glyph, ox, oy, ill, 0, globHeight}, [&] { WriteOutlineText(glyph, ox, oy); });
}

QvLineGlyph QvLineGlyphOf(unsigned char ch) {
  const bool bar = IsBarFont();
  const bool mark = ch == '<' || ch == '>';
  if (!mark && ((textAsFont == 1 && bar) || (!bar && code != kCodeMS78 && code != kCodeMotherCare)))
    return kLineGlyphFont;
  if (QvFindOutline(kOcrbGlyphs, kOcrbGlyphsCount, ch, 0)) return kLineGlyphOutline;
  return ch > ' ' && ch != 127 ? kLineGlyphHelvetica : kLineGlyphNone;
}

bool QvLineShowsData() {
  switch (code) {
    case kCodeCode39:
    case kCodeCode93:
    case kCodeCode128:
    case kCodeGS1128:
    case kCodeCodabar:
    case kCodeCode11:
    case kCodeTelepen:
    case kCodePlessey:
    case kCodeRoyalMail:
      return true;
    default:
      return false;
  }
}

QvDataGlyph QvDataGlyphOf(unsigned char ch) {
  const bool bar = IsBarFont();
  if (bar && (code == kCodeCode128 || code == kCodeGS1128)) {
    if (ch == '>' || ch == '<') return {kLineGlyphOutline, ch};  // the parentheses
    if (ch == kLineLess) return {kLineGlyphHelvetica, '<'};
    if (ch == kLineGreater) return {kLineGlyphHelvetica, '>'};
  }
  if (ch <= ' ' || ch >= 127) return {kLineGlyphNone, ch};
  if (!bar) return {kLineGlyphFont, ch};
  // The bar font's digits, capitals, '-', '$' and '#' are those characters;
  // of them the outline set has the digits, '-' and a few capitals.
  const bool own = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || ch == '-' || ch == '$' || ch == '#';
  if (own && textAsFont == 1) return {kLineGlyphFont, ch};
  if (own && QvFindOutline(kOcrbGlyphs, kOcrbGlyphsCount, ch, 0)) return {kLineGlyphOutline, ch};
  return {kLineGlyphHelvetica, ch};
}

namespace {

// The character c[0] as font text at the text size, in `font`, its baseline
// rise above y (1/100 000 point).
void WriteFontText(const char* c, int x, int y, const unsigned char* font, double rise) {
  const int size = static_cast<int>(1000000 * gCtexsize);
  SetAnyEpsFontP(size, size, font, -1);
  TextPositionAccurate(x, static_cast<int>(y + rise + 100000 * gBaseAdjust));
  DrawTextEPS(c, 0, 0);
}

// One character of a line, shown as `how` says.
int WriteLineCharacter(const char* c, int x, int y, QvLineGlyph how) {
  const unsigned char ch = static_cast<unsigned char>(c[0]);
  const bool bar = IsBarFont();
  const bool mark = ch == '<' || ch == '>';
  if (how == kLineGlyphFont) {
    WriteFontText(c, x, y, fontBelow, bar ? 0 : static_cast<int>(5000 * gCtexsize));
    if (ch == 'M') return 3122;
    if ((ch == '(' || ch == ')') && !IsFourLetterName(fontBelow, "OCRB")) return 1320;
    return 0;
  }
  const int fontX = x, fontY = y;  // where font text of this character would start
  if (!bar && mark) y = static_cast<int>(y - 0.1 * lineHeight * 100000);
  y = static_cast<int>(y + 100000 * gBaseAdjust);
  gCtexsize = gCtexsizeX;
  x = static_cast<int>(x - 48505 * gCtexsize);
  if (line != 0 && AboveHu == 0) y = static_cast<int>(y + 83720 * gCtexsize / 2);

  // Digits take the heavier outline while bol is 1; the marks their style
  // from barco bit 0.
  int variant = 0;
  if (mark) variant = barco & 1;
  else if (ch >= '0' && ch <= '9') variant = bol == 1 ? 1 : 0;
  const QvOutlineGlyph* g = how == kLineGlyphOutline ? QvFindOutline(kOcrbGlyphs, kOcrbGlyphsCount, ch, variant)
                                                     : nullptr;
  if (g) {
    doColour(3);
    QvWriteOutline(*g, x, y);
  } else if (how == kLineGlyphHelvetica) {
    // The outline set holds digits and a few capitals: any other character
    // is written in Helvetica rather than left out of the line.
    // Beside the bar font's text it shares its baseline.
    doColour(3);  // a glyph before may have left its counters' white
    WriteFontText(c, fontX, fontY, gHelvetica, textAsFont == 1 && bar ? 0 : 5000 * gCtexsize);
  }
  if (ch == 'M') return 3122;
  if (bol == 1) Put("0 w\r");
  return 0;
}

}  // namespace

int getCharacterOut(const char* c, int x, int y) {
  return WriteLineCharacter(c, x, y, QvLineGlyphOf(static_cast<unsigned char>(c[0])));
}

int QvDataCharacterOut(const char* c, int x, int y) {
  const QvDataGlyph g = QvDataGlyphOf(static_cast<unsigned char>(c[0]));
  const char shown[2] = {static_cast<char>(g.shown), 0};
  return WriteLineCharacter(g.how == kLineGlyphOutline ? c : shown, x, y, g.how);
}

int drawHGauge(int k, int x, int y) {
  const int d = 50 * (k + 1);
  const int pts[][2] = {{2310 - d, 7077}, {2310 - d, 3910}, {2310 + d, 3910}, {2310 + d, 7077},
                        {3210 + d, 7077}, {3210 + d, 0},    {2310 + d, 0},    {2310 + d, 2910},
                        {2310 - d, 2910}, {2310 - d, 0},    {1410 - d, 0},    {1410 - d, 7077},
                        {2310 - d, 7077}};
  doColour(3);
  pmoveto(pts[0][0], pts[0][1], x, y);
  for (size_t i = 1; i < sizeof pts / sizeof pts[0]; ++i) plineto(pts[i][0], pts[i][1], x, y);
  pfill();
  return 0;
}
