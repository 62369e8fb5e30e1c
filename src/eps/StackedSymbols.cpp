// The two-dimensional symbols on the EPS stream: matrix codes as square
// modules, PDF417 and MicroPDF417 rows, GS1 DataBar rows with their
// separators and composite component, and the rows of Codablock F. Every
// line of the element string is read up to its carriage return, and no scan
// passes cu_len.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "eps/Glyphs.h"
#include "toolbox/Fonts.h"

namespace {

constexpr double kUnits = 100000.0;  // output units (1/100000 point) per point
constexpr double kPointsPerMm = 2.8346;

// The item's second colour set, from its record.
void BackColourOfItem(int item) {
  const LabelItem* it = item >= 0 && item < kMaxLabelItems ? QvLabelItem(labelParts[item]) : nullptr;
  doBackColour(3, it ? it->cyan22 : cyan22, it ? it->magenta22 : magenta22, it ? it->yellow22 : yellow22,
               it ? it->black22 : black22);
}

// Every run of dark modules of one line as a rectangle from top down to low
// (page points), placed along the row as the linear bars are: scaled by s and
// f, the bar width reduction taken from the right edge, the margin xoff in front.
void LineRuns(const QvBarsFrame& fr, const QvElementLine& ln, double f, double top, double low) {
  for (const QvDarkRun& run : QvLineDarkRuns(ln)) {
    int wr = QvClampToInt(run.width * fr.s * f) - BWidthRed;
    if (wr < 0) wr = 0;
    const int xs = QvClampToInt(QvClampToInt(run.start * fr.s) * f);
    const int X = QvClampToInt(double(QvUmToUnits(xs)) + fr.xoff * kUnits);
    DrawBlock2(X, QvUmToUnits(wr), fr.ts, int(fr.g), 0, 0, top - int(fr.g) - fr.bottom, low - fr.bottom, fr.left,
               fr.bottom);
  }
}

// One character after another as glyphs of the OCR-A set, 2910 micrometres
// (at the scale of t) apart, from x (points) on the baseline y (points).
void OcraLine(const char* text, int t, double x, double y) {
  SetDrawTxtSize(t);
  long xc = 0;  // micrometres
  const int yUnits = QvClampToInt(std::trunc(y) * kUnits);
  for (int i = 0; text[i] != 0 && i < kMainCodeSize; ++i) {
    const char c[2] = {text[i], 0};
    getCharacterOut2(c, QvUmToUnits(double(xc)) + QvClampToInt(x * kUnits), yUnits);
    xc += long(2910 * gCtexsizeX);
  }
}

// count characters of text as one run of font text in font, size in output
// units, from (x, y) in output units: each at the font's own advance.
void FontRun(const char* text, int count, int size, const unsigned char* font, int x, int y) {
  if (count <= 0) return;
  SetAnyEpsFontP(size, size, font, -1);
  TextPositionAccurate(x, y);
  DrawTextEPS(text, 0, count - 1);
}

// Matrix codes: one line per four module rows, 'e' + 8, 4, 2, 1 per column
// (8 the top row), each module a square hanging from its row's top.
void MatrixSymbol(QvBarsFrame& fr) {
  const double f = fr.f;
  const double mw = QvClampToInt(1000 * fr.s * f * 72 / 25400 * kUnits);  // module in output units
  const double mp = mw / kUnits;                                          // ... in points
  const int size = customTeSize > 0 ? customTeSize : int(Siz * 0.1);
  const int t = customTeSize > 0 ? customTeSize * 10 : int(10 * Siz / 100 * 10);
  const QvLineText shown = QvMatrixLineText();
  const char* const text = shown.text;
  const int textLen = shown.length;
  // The code's text is font text, as the picture draws it: in the text
  // font, with Helvetica for the bar font, whose glyphs show few of the
  // characters a matrix code carries, and those at the digits' pitch.
  const unsigned char* font = QvDataBarTextFont(fontBelow);
  const int tw = MeasureTextInEPS2(text, textLen, size, font);
  const bool single = QvEpsSingleCode();
  const double boxWidth = single ? gCodeWidthBox : fr.width - fr.left;
  const double itemTop = single ? fr.bottom + gCodeHeightBox : fr.y;
  const double topBand = attTop == 1 ? Siz * 10 / 100 : 0;
  const double x0 = int((boxWidth - tw) * 0.5 * f);
  const double textX = x0 + fr.left + fr.g + extraMargin;

  // The text at t tenths of a point on the baseline y (points), lifted as
  // the line's font text is.
  auto codeText = [&](double y) {
    SetDrawTxtSize(t);
    const int units = int(1000000 * gCtexsize);
    FontRun(text, textLen, units, font, QvClampToInt(textX * kUnits),
            QvClampToInt(std::trunc(y) * kUnits + 5000 * gCtexsize + 100000 * gBaseAdjust));
  };
  if (attTop == 1) {
    const double y = itemTop - t / 10 - fr.g;
    if (fr.ocraGlyphs) OcraLine(text, t, textX, y);
    else codeText(y);
  }

  int columns = 0, rows = 0;
  QvMatrixSize(&columns, &rows);
  const int quiet = QvMatrixQuietZone(code) + std::max(0, extrablocks);
  const double h = gOffset > 0 ? gOffset * f * kUnits : 0;
  const double left = (fr.left + int(fr.g)) * kUnits + h;  // the quiet zone's left edge, output units
  const double top = (itemTop - topBand - fr.g) * kUnits;  // its top edge

  if (transpar_ent == 0 && ill != kIllType3) {
    BackColourOfItem(fr.item);
    FillPostBox(left / kUnits, top / kUnits, left / kUnits + (columns + 2 * quiet) * mp,
                top / kUnits - (rows + 2 * quiet) * mp, 0);
    doColour(3);
  }

  int wr = QvClampToInt(1000 * fr.s * f) - BWidthRed;
  if (wr < 0) wr = 0;
  const int W = QvUmToUnits(wr);
  int line = 0;
  for (const QvElementLine& ln : QvElementLines()) {
    for (int i = ln.start; i < ln.end; ++i) {
      const int bits = chNum[i] - 'e';
      if (bits <= 0 || bits > 15) continue;
      const long xc = 1000L * (i - ln.start);
      const double X = QvClampToInt(QvClampToInt(xc * fr.s) * f * 72 / 25400 * kUnits);
      for (int k = 0; k < 4; ++k) {
        if (!(bits & (8 >> k))) continue;
        const double rowTop = top - (quiet + 4 * line + k) * mw;
        Draw2DBlockDatamatrix(QvClampToInt(left + quiet * mw + X), W, 0, 0, rowTop, 0, 0, 0);
      }
    }
    ++line;
  }

  if (human == 1) codeText(fr.bottom + t * 0.01 - fr.g);
}

// PDF417 and MicroPDF417: every module row as a band, the first from the
// top of the symbol box less its quiet zone.
void Pdf417Rows(QvBarsFrame& fr) {
  const double row = QvRowCodeRowTenths() * fr.ts / 10.0;
  double y = fr.bottom + QvEpsRowSymbolHeight() - QvRowCodeQuietPoints();
  for (const QvElementLine& ln : QvElementLines()) {
    LineRuns(fr, ln, fr.f, y, y - row);
    y -= row;
  }
}

// Codablock F: every row one text line high from the top of the symbol
// box, at the half width the box holds.
void CodablockRows(QvBarsFrame& fr) {
  const double row = QvRowCodeRowTenths() * fr.ts / 10.0;
  double y = fr.bottom + QvEpsRowSymbolHeight();
  for (const QvElementLine& ln : QvElementLines()) {
    LineRuns(fr, ln, QvDrawnElementScale(code), y, y - row);
    y -= row;
  }
}

// The text line of the element string: what follows the last module row.
int TextLine(const char** text) {
  const int limit = std::min(cu_len, kElementSize);
  int start = 0;
  for (int i = 0; i < limit; ++i)
    if (chNum[i] == 13) start = i + 1;
  *text = reinterpret_cast<const char*>(chNum + start);
  int n = 0;
  while (start + n < limit && chNum[start + n] != 0) ++n;
  return n;
}

// A DataBar text, font text centred in the available width at baseline y
// (points, whole), raised by what it shows below its baseline when sitting
// (the line, which stands on the symbol's lower edge).
void CentredFontText(const QvBarsFrame& fr, const char* text, int count, double y, bool sitting) {
  if (count <= 0) return;
  const int size = customTeSize != 0 ? customTeSize : fr.ts;
  const unsigned char* font = QvDataBarTextFont(fontBelow);
  const int tw = MeasureTextInEPS2(text, count, size, font);
  const double x0 = int((fr.width - tw) * 0.5 - 2);
  double baseline = std::trunc(y);
  if (sitting) {
    short family = 0;
    GetFNum(font, &family);
    baseline += QvTextInkDepth(family, 0, size, text, count);
  }
  SetDrawTxtSize2(size * 10);
  FontRun(text, count, int(gCtexsize * 1000000), font, QvClampToInt((x0 + fr.left + fr.g + extraMargin) * kUnits),
          QvClampToInt(baseline * kUnits));
}

// GS1 DataBar, placed from the top of the bars: the composite component's
// rows (3 tenths of the text size, u, each) and its separator line (u), then
// the linear part. One-row forms fill the rest of the height down to the
// text band; the stacked forms follow the table below, a separator line
// being u high (2u for stacked DataBar-14, its one line). The frame and
// inset g lie above the rows, which start g below the bar height.
void DataBarRows(QvBarsFrame& fr) {
  const double u = fr.ts / 10.0;
  const bool coupon = variation1 == kVarDataBarCoupon;
  double y = int(kPointsPerMm * Hei);
  if (coupon && human == 1) {
    CentredFontText(fr, chHeadCode, std::clamp(len3, 0, int(strnlen(chHeadCode, sizeof chHeadCode))),
                    fr.y + fr.g, false);  // on the text line the caller gave
    y = kPointsPerMm * Hei - fr.ts - 0.2 * fr.ts;
  }
  y -= fr.g;
  const std::vector<QvElementLine> lines = QvElementLines();
  const int n = int(lines.size());
  if (n == 0) return;
  // Where the linear part starts: the lines before it are the composite
  // component, whose last line separates the two.
  int L = 0;
  switch (variation1) {
    case kVarDataBarStacked: L = n > 3 ? n - 3 : 0; break;
    case kVarDataBarStackedOmni: L = n > 5 ? n - 5 : 0; break;
    case kVarDataBarExpandedStacked:
    case kVarDataBarCoupon:
      L = stackrows > 0 && stackrows < n ? stackrows + 1 : 0;
      if (L > 0) ++stackrows;
      break;
    default: L = n > 1 ? n - 1 : 0; break;
  }
  auto row = [&](int k, double top, double low) {
    LineRuns(fr, lines[size_t(k)], fr.f, fr.bottom + top, fr.bottom + low);
  };
  for (int k = 0; k + 1 < L; ++k, y -= 3 * u) row(k, y, y - 3 * u);
  if (L > 0) {
    row(L - 1, y, y - u);
    y -= u;
  }

  // The linear part: bar rows and the separator lines between them. T is its
  // top, A the height it has, R the measure of a row.
  const bool shown = human > 0, text = human == 1;
  const double tb = shown && !coupon ? fr.ts : 0;  // the text band under the bars
  const double T = L > 0 || coupon ? y : kPointsPerMm * Hei - fr.g;
  const bool stacked = variation1 == kVarDataBarStacked;
  const bool omni = variation1 == kVarDataBarStackedOmni;
  const bool expanded = variation1 == kVarDataBarExpandedStacked || coupon;
  double A = T, R = 0;
  if (stacked || omni) {
    if (shown) A -= fr.ts;
    R = A / 2 + (shown ? (stacked ? fr.ts : fr.ts / 2) : 0);
  } else if (expanded) {
    const int linear = n - stackrows;
    const int barRows = std::max(1, linear - 3 * (linear / 4));
    if (shown && !coupon) A -= fr.ts;
    R = A / barRows - u;
  }
  // State of the walk: 0 the first bar row, 1 a separator line, 2 a further
  // bar row. S is where the last bar row ends, B where the last separator
  // line does.
  int m = 0;
  double S = 0, B = 0;
  for (int l = 0; L + l < n; ++l) {
    double top = 0, low = 0;
    if (m == 0) {
      top = T;
      low = omni || expanded ? T - R + 1.5 * u : stacked ? R + u : R + tb;
      S = low;
    } else if (m == 1) {
      if (stacked) {  // its one separator line, 2u high
        top = A / 2 + u + (text ? tb : 0);
        low = R - u;
      } else {
        // The separator lines stand one under the other below the row above;
        // the text band is not added to them: they would cover that row.
        const int k = l % 4;
        top = S - (k - 1) * u;
        low = S - k * u;
        if (k == 3) B = low;
        if (k == 0) top = low;  // no such line between two rows: nothing drawn
      }
    } else {
      if (stacked) {
        top = A / 2 - u + (text ? tb : 0);
        low = tb;
      } else if (expanded) {
        top = B;
        low = top - R + 1.5 * u;
        if (top - R >= 0) S = low;
      } else {
        top = B;
        low = tb;
      }
    }
    if (top != low) row(L + l, top, low);
    const int next = l + 1;
    if (stacked) m = std::min(next, 2);
    else if (expanded) m = next % 4 == 0 ? 2 : next % 4 == 1 ? 1 : m;
    else if (next == 1 || next == 4) ++m;
  }

  if (human == 1 && !coupon) {
    const char* line = nullptr;
    const int count = std::min(18, TextLine(&line));
    CentredFontText(fr, line, count, fr.bottom + fr.g, true);
  }
}

}  // namespace

double QvEpsRowSymbolHeight() {
  if (code != kCodePDF417 && code != kCodeMicroPDF417 && code != kCodeCodablockF) return 2.8346456 * Hei;
  return QvRowCodeSymbolHeight();
}

void QvEpsStackedAndMatrix(QvBarsFrame& fr) {
  if (QvMatrixCode(code)) MatrixSymbol(fr);
  else if (code == kCodePDF417 || code == kCodeMicroPDF417) Pdf417Rows(fr);
  else if (code == kCodeDataBar) DataBarRows(fr);
  else if (code == kCodeCodablockF) CodablockRows(fr);
}
