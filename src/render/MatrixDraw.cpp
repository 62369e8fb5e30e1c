// The two-dimensional symbols in the picture language: matrix codes as
// square modules, PDF417 and MicroPDF417 rows, GS1 DataBar rows with their
// separators and composite component, and the rows of Codablock F. Every
// rectangle goes through bar_ptr, every text through drawstring_ptr; no
// scan of the element string passes cu_len.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "codes/Codes.h"
#include "eps/Eps.h"
#include "render/Render.h"
#include "toolbox/Fonts.h"

namespace {

// Units of the row drawers: label mode draws in points, single-code mode in
// hundredths of a millimetre.
struct RowUnits {
  int P = 0;                 // bar height in units
  double O = 1.0;            // units per point
  double M = 352.777777777;  // micrometres per unit
};

RowUnits rowUnits() {
  RowUnits u;
  if (labelBack.labelWidth != 0) {
    u.P = int(2.8346 * Hei);
  } else {
    u.P = int(100 * Hei);
    u.O = 35.277777777;
    u.M = 10.0;
  }
  return u;
}

void paint(int left, int top, int right, int bottom) {
  Rect r;
  r.left = short(std::clamp(left, -32768, 32767));
  r.top = short(std::clamp(top, -32768, 32767));
  r.right = short(std::clamp(right, -32768, 32767));
  r.bottom = short(std::clamp(bottom, -32768, 32767));
  QvFixRect(&r);
  DrawProcs.bar_ptr(&r);
}

// Every run of dark modules of one line, from top to bottom (units), scaled
// by f besides the magnification, placed from x0.
void lineRuns(const QvElementLine& ln, const RowUnits& u, double f, int x0, int top, int bottom) {
  const double Q = Siz / 100;
  for (const QvDarkRun& run : QvLineDarkRuns(ln)) {
    const int width = int(0.05 + std::max(0.0, run.width * Q * f - BWidthRed / 10) / u.M);
    const int x = int(0.05 + run.start * Q * f / u.M);
    DrawBlockPict3(x, width, 0, x0, top, 0, 0, bottom, 0, u.P, 0.0);  // h and v hold the frame
  }
}

// The font of a DataBar text or of a matrix code's text
// (QvDataBarTextFont); its number.
short selectDataBarFont() {
  short f = 0;
  GetFNum(QvDataBarTextFont(fontBelow), &f);
  TextFont(f);
  return f;
}

// The text after the last module row (the human-readable line).
int textLine(const char** text) {
  const int limit = std::min(cu_len, kElementSize);
  int start = 0;
  for (int i = 0; i < limit; ++i)
    if (chNum[i] == 13) start = i + 1;
  *text = reinterpret_cast<const char*>(chNum + start);
  int n = 0;
  while (start + n < limit && chNum[start + n] != 0) ++n;
  return n;
}

// The text size of the DataBar texts: customTeSize, or 10 points at the
// magnification. The size set, in drawing units.
short dataBarTextSize(const RowUnits& u) {
  if (customTeSize != 0) {
    const short size = short(customTeSize * u.O);
    TextSizeGC(size, customTeSize);
    gCtexsize = float(gCtexsize / (Siz / 100));
    return size;
  }
  const short size = short(10 * Siz / 100 * u.O);
  TextSizeGC(size, 10);
  return size;
}

}  // namespace

void Draw2DBlockPict2(int left, int size, int, int top, int, double) {
  int right = left + size;
  if (right - left < 1) right = left + 1;
  paint(left, top, right, top + size);
}

void DrawBlockPict3(int x, int w, int /*T*/, int X0, int e, int, int f, int g, int k, int /*P*/, double O) {
  const int left = x + X0 + k;
  int right = left + w;
  if (right - left < 1) right = left + 1;
  paint(left, int(e + f - line * O), right, int(g + k - line * O));
}

int DrawDatamatrixPC(int h, int v, int T, double S, int Wb, int Hb) {
  (void)T;
  const double Q = Siz / 100;
  const int q = QvMatrixQuietZone(code);
  int R = int(72 * 4000 * S * Q / 25400);  // four modules
  const int m = int(std::ceil(R / 4.0));
  const bool label = labelBack.labelWidth != 0;
  const std::vector<QvElementLine> lines = QvElementLines();
  if (label) {
    // Whole units per module, so that the grid is even.
    R = m * 4;
    int y = v + q * m;
    for (const QvElementLine& ln : lines) {
      int c = 0;
      for (int i = ln.start; i < ln.end; ++i, c += m) {
        const int bits = chNum[i] - 'e';
        if (bits <= 0 || bits > 15) continue;
        const int left = h + c + q * m;
        if (bits & 1) Draw2DBlockPict2(left, m, 0, y + 3 * m, 0, 0);
        if (bits & 2) Draw2DBlockPict2(left, m, 0, y + 2 * m, 0, 0);
        if (bits & 4) Draw2DBlockPict2(left, m, 0, y + m, 0, 0);
        if (bits & 8) Draw2DBlockPict2(left, m, 0, y, 0, 0);
      }
      y += R;
    }
    return 0;
  }
  int y = v + q * (R / 4);

  const LabelItem* first = QvLabelItem(labelParts[0]);
  if (!transpar_ent) {
    // The symbol and its quiet zone (and the extra blocks) in the item's
    // second colour set.
    int columns = 0, rows = 0;
    QvMatrixSize(&columns, &rows);
    const double module = 1000.0 / 25400 * 72 * Q * 35.27777777777778;
    const double wp = GetCodeWidth() / 25400 * 72 * Q * 35.27777777777778;
    const double hp = wp - (columns - rows) * module;
    const int e = m * std::max(0, extrablocks);
    if (first) setBackColourInPict(first->cyan22, first->magenta22, first->yellow22, first->black22);
    else setBackColourInPict(cyan22, magenta22, yellow22, black22);
    Rect r;
    SetRect(&r, short(h - e), short(v - e), short(std::min(32767.0, h + wp + e)), short(std::min(32767.0, v + hp + e)));
    PaintRect(&r);
  }
  if (first) setBackColourInPict(first->cyan2, first->magenta2, first->yellow2, first->black2);
  else setColourInPict();
  PenMode(patOr);

  // Each module reaches to where the next one starts, less the bar width
  // reduction, so that neighbouring modules meet without a seam.
  const int reduction = int(72 * std::min(int(1000 * S * Q), BWidthRed) / 25400);
  auto columnLeft = [&](int c) { return int(h + int(72 * int(1000.0 * c * S) * Q / 25400) + q * (R / 4.0)); };
  const int y0 = y;
  auto rowTop = [&](int r) { return int(y0 + r * (R / 4.0)); };
  int line = 0;
  for (const QvElementLine& ln : lines) {
    for (int i = ln.start; i < ln.end; ++i) {
      const int bits = chNum[i] - 'e';
      if (bits <= 0 || bits > 15) continue;
      const int c = i - ln.start;
      const int left = columnLeft(c), width = columnLeft(c + 1) - left - reduction;
      if (width <= 0) continue;
      for (int k = 0; k < 4; ++k) {
        if (!(bits & (8 >> k))) continue;
        const int top = rowTop(4 * line + k);
        paint(left, top, left + width, rowTop(4 * line + k + 1) - reduction);
      }
    }
    ++line;
  }

  selectDataBarFont();
  int size;
  if (customTeSize != 0) {
    size = int(customTeSize * S);
    TextSizeGC(short(size), customTeSize);
  } else {
    size = int(10 * Q * S);
    TextSizeGC(short(size), 10);
  }
  const float d = float(size) * 0.1f;
  const QvLineText text = QvMatrixLineText();
  const int w = TextWidth(text.text, 0, short(text.length));
  int x = TEjust == -1 ? int(Wb * S - w) : TEjust == 0 ? 0 : int((Wb * S - w) / 2);
  if (attTop != 0) DrawProcs.drawstring_ptr(text.text, short(x), short(size), short(text.length));
  if (human != 0) DrawProcs.drawstring_ptr(text.text, short(x), short(int(int(Hb * S) - d)), short(text.length));
  return 0;
}

int DrawMicroPDF417PC(int h, int v, int T, double, int, int, int, int) {
  // The rows as the file draws them: below the light margin, each as high
  // as its modules (QvRowCodeRowTenths of the text size).
  const RowUnits u = rowUnits();
  const double row = QvRowCodeRowTenths() * T / 10.0;
  double top = v + QvRowCodeQuietPoints();
  for (const QvElementLine& ln : QvElementLines()) {
    lineRuns(ln, u, 1.0, h, int(std::lround(top)), int(std::lround(top + row)));
    top += row;
  }
  return 0;
}

int DrawRSSStackedPC(int h, int v, int T, double, int, int, int, int D) {
  const RowUnits u = rowUnits();
  const double o = T / 20.0;
  const bool coupon = variation1 == kVarDataBarCoupon;
  int c = 0;
  if (coupon && human == 1) {
    selectDataBarFont();
    dataBarTextSize(u);
    const int n = std::clamp(len3, 0, int(strnlen(chHeadCode, sizeof chHeadCode)));
    const int w = TextWidth(chHeadCode, 0, short(n));
    DrawProcs.drawstring_ptr(chHeadCode, short(h + (D - w) / 2), short(v + T), short(n));
    c = int(T + 0.2 * T);
  }

  const std::vector<QvElementLine> lines = QvElementLines();
  const int N = int(lines.size());
  if (N == 0) return 0;
  // Where the linear part starts: the rows before it are the composite
  // component, whose last row separates the two.
  int B = 0;
  switch (variation1) {
    case kVarDataBarStacked: B = N > 3 ? N - 3 : 0; break;
    case kVarDataBarStackedOmni: B = N > 5 ? N - 5 : 0; break;
    case kVarDataBarExpandedStacked:
    case kVarDataBarCoupon:
      B = stackrows > 0 && stackrows < N ? stackrows + 1 : 0;
      if (B > 0) ++stackrows;
      break;
    default: B = N > 1 ? N - 1 : 0; break;
  }
  const int sep = std::max(1, int(2 * o));  // a separator line, one module high
  for (int k = 0; k + 1 < B; ++k) {
    lineRuns(lines[size_t(k)], u, 1.0, h, v + c, int(v + c + 4 * o));
    c += int(4 * o);
  }
  if (B > 0) {
    lineRuns(lines[size_t(B - 1)], u, 1.0, h, v + c, v + c + sep);
    c += sep;
  }

  // The linear part: its bar rows share what the separator lines between
  // them leave down to the text line.
  const int period = variation1 == kVarDataBarStacked ? 2 : 4;
  int barRows = 0, separators = 0;
  for (int j = 0; j < N - B; ++j) (j % period == 0 ? barRows : separators) += 1;
  const int band = human == 1 && !coupon ? T : 0;
  const double rowHeight = std::max(0.0, double(u.P - band - c - separators * sep) / std::max(1, barRows));
  double top = v + c;
  for (int j = 0; j < N - B; ++j) {
    const double height = j % period == 0 ? rowHeight : sep;
    lineRuns(lines[size_t(B + j)], u, 1.0, h, int(top), int(top + height));
    top += height;
  }

  if (human == 1 && !coupon) {
    const short font = selectDataBarFont();
    const short size = dataBarTextSize(u);
    const char* text = nullptr;
    const int n = std::min(18, textLine(&text));
    const int w = TextWidth(text, 0, short(n));
    // On the lower edge, raised by what the line shows below its baseline.
    const int depth = int(std::ceil(QvTextInkDepth(font, 0, size, text, n)));
    DrawProcs.drawstring_ptr(text, short(h + (D - w) / 2), short(v + u.P - depth), short(n));
  }
  return 0;
}

int DrawRSSStackedPC2(int /*h*/, int /*v*/, int T, double S, int a, int b, int c, int D) {
  return DrawRSSStackedPC(0, 0, T, S, a, b, c, D);
}

