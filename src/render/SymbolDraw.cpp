// The symbol drawer: the symbol rectangle, background, box and bearer bars,
// the small-EAN bracket, cut marks, Codablock F rows and gauge marks, with
// the symbol itself handed to the drawer of its kind; and its measuring
// twin, which works out the same box without drawing.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>

#include "codes/Codes.h"
#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "render/Render.h"
#include "toolbox/Fonts.h"

namespace {


int textFactor(int c) {
  return (c == kCodeITF || c == kCodeCode128 || c == kCodeCode39 || c == kCodeGS1128 || c == kCodeCodabar ||
          c == kCodeSICK || c == kCodeLaetus)
             ? 20
             : 10;
}

void selectBarFont(int size) {
  short f = 0;
  GetFNum(barFont, &f);
  TextFont(f);
  SetFractEnable(true);
  TextFace(normal);
  TextSize(short(size));
}

// Rows and columns of a Data Matrix size "rowsXcolumns" in chAddCode; false
// when there is no usable size (no X, or no columns).
bool dataMatrixSize(int* rows, int* cols) {
  if (code != kCodeDataMatrix || chAddCode[0] == 0) return false;
  const char* x = std::strchr(chAddCode, 'X');
  if (!x) return false;
  *rows = std::atoi(chAddCode);
  *cols = std::atoi(x + 1);
  return *cols > 0 && *rows > 0;
}

// Bottom of a matrix symbol's rectangle from its top and width (points): a
// Data Matrix of a size given in chAddCode as that size asks, other
// symbols whose rows are fewer than their columns (Code One, the
// rectangular Data Matrix sizes) as tall as their rows, the rest square.
int matrixBottom(int top, int width) {
  int rows = 0, cols = 0;
  if (dataMatrixSize(&rows, &cols)) return int(top + double(width) / cols * rows);
  QvMatrixSize(&cols, &rows);
  if (rows <= 0 || rows == cols) return top + width;
  return int(top + width - (cols - rows) * 1000.0 / 25400 * 72 * Siz / 100);
}

bool rowCode() { return code == kCodePDF417 || code == kCodeMicroPDF417 || code == kCodeCodablockF; }

// The height in points of a PDF417, MicroPDF417 or Codablock F symbol, its
// rows and light margins (the file's height), or 0 for other code types.
int stackedRowsHeight() { return rowCode() ? int(std::ceil(QvRowCodeSymbolHeight())) : 0; }

// Width of the matrix text in the font and at the size it is drawn in
// (QvDataBarTextFont; customTeSize, else T): the text above when there is
// one, else the code text. The bar font at T is selected again afterwards.
int matrixTextWidth(int T) {
  short f = 0;
  GetFNum(QvDataBarTextFont(fontBelow), &f);
  TextFont(f);
  TextSize(short(customTeSize != 0 ? customTeSize : T));
  int w;
  if (chHeadCode[0] != 0) {
    w = TextWidth(chHeadCode, 0, short(std::min<size_t>(std::strlen(chHeadCode), 32767)));
  } else {
    const QvLineText line = QvMatrixLineText();
    w = TextWidth(line.text, 0, short(line.length));
  }
  selectBarFont(T);
  return w;
}

}  // namespace

// Codablock F: each row of the element string as a run of the bar font, one
// text line (T points, `pitch` drawing units) below the other, the first
// standing on the symbol's top plus one line. The font is set at the row
// height, so that the glyphs' bars fill each line; DrawScaledText narrows
// them to the half width of the symbol box. Returns T times the rows drawn
// plus one.
static int codablockRows(int h, int top, int T, int pitch) {
  selectBarFont(pitch);
  int r = 0;
  const int end = std::min(cu_len, kElementSize);
  for (int start = 0; start < end;) {
    int stop = start;
    while (stop < end && chNum[stop] != 13) ++stop;
    if (stop >= end) break;  // a last row without its carriage return is no row
    r += 1;
    DrawScaledText(h, top + r * pitch, 5, int(Siz), reinterpret_cast<const char*>(chNum + start), stop - start, T,
                   1);
    start = stop + 1;
  }
  return T * (r + 1);
}

void QvRGBFromCMYK(int c, int m, int y, int k, RGBColor* out) {
  // Ink sums are kept within 0..100, so that no ink gives more than white.
  auto ch = [k](int v) { return uint16_t(int((100 - std::clamp(long(v) + k, 0L, 100L)) * 655.355)); };
  out->red = ch(c);
  out->green = ch(m);
  out->blue = ch(y);
}

int QvSymbolTextSize(double siz) {
  if (code == kCodeITF6NoCheck) return int(5 * siz / 100);
  return int(siz * textFactor(code) / 100);
}

void setBackColourInPict(int c, int m, int y, int k) {
  PenMode(patOr);
  TextMode(srcOr);
  RGBColor rgb;
  QvRGBFromCMYK(c, m, y, k, &rgb);
  RGBForeColor(&rgb);
}

void setColourInPict() { setBackColourInPict(cyan2, magenta2, yellow2, black2); }

int drawHGaugePict(int /*glyph*/, int x, int y) {
  Rect r;
  SetRect(&r, short(x + 241), short(int(y - 707.7)), short(x + 321), short(y));
  PaintRect(&r);
  SetRect(&r, short(x + 141), short(y - 391), short(x + 321), short(y - 291));
  PaintRect(&r);
  SetRect(&r, short(x + 141), short(int(y - 707.7)), short(x + 221), short(y));
  PaintRect(&r);
  return 0;
}

void DrawScaledText(int h, int v, int size, int magnification, const char* text, int length, int divisor,
                    int verticalMode) {
  if (length <= 0 || divisor == 0) return;
  DrawChar(' ');
  if (h != -1000) MoveTo(short(h), short(v));
  const double s = size * (magnification / 100.0) / divisor;
  const bool exact = verticalMode == 1 && s == 1.0;
  const bool wholeTen = std::fmod(Siz, 10.0) == 0;
  // Codablock F rows are always scaled: the bar font's em is a full-width
  // element at 10 points, and these rows are drawn at half width.
  if ((!wholeTen && !exact) || code == kCodeDataBar || code == kCodeMicroPDF417 || code == kCodeCodablockF) {
    // The scale as the exact fraction size × magnification / (100 × divisor),
    // not cut to hundredths, so that a row keeps the width of its box at
    // every magnification.
    long num = long(size) * magnification, den = 100L * divisor;
    if (num <= 0 || den <= 0) return;
    const long g = std::gcd(num, den);
    num /= g;
    den /= g;
    while (num > SHRT_MAX || den > SHRT_MAX) num = (num + 1) / 2, den = (den + 1) / 2;
    Point numer{}, denom{};
    numer.h = short(num);
    denom.h = short(den);
    switch (verticalMode) {
      case 0: numer.v = short(num); denom.v = short(den); break;
      case 2: numer.v = 1; denom.v = 10; break;
      case 3: numer.v = 2; denom.v = 1; break;
      case 4: numer.v = 1; denom.v = 5; break;
      default: numer.v = 1; denom.v = 1; break;
    }
    StdText(short(length), text, numer, denom);
    return;
  }
  int base = 10;
  if (code == kCodeITF6NoCheck) base = 5;
  else if ((code >= 4 && code <= 8) || code == 12 || code == 17) base = 20;
  if (code == kCodeUPCA && variation1 == kVarUPCAGAP && text[0] >= '0' && text[0] <= '9') base = 8;
  if ((code == kCodeMotherCare || (code == kCodeEAN13 && variation1 == kVarEAN13Peacocks)) && length >= 6 &&
      text[length - 6] >= '0' && text[length - 6] <= '9')
    base = 9;
  TextSize(short(base * Siz / 100));
  TextFace(bol ? bold : normal);
  DrawText(text, 0, short(length));
}

int PICbcode(int x, int y, int* right, int* bottom, int item) {
  bol = 0;
  const double exactSiz = Siz;
  const double savedLine = line;
  Siz = std::trunc(Siz);
  const int T = QvSymbolTextSize(Siz);
  selectBarFont(code == kCodeITF6NoCheck ? int(Siz * 0.05) : T);

  int E = 0;
  if (code == kCodeITF6NoCheck) E = int(5 * Siz / 100);
  else if (code == kCodeITFEthelAustin) E = T;
  else if (code == kCodeISSN && variation1 < 255) E = int(0.2 * T);

  const int W = int(GetCodeWidth());
  const float w = float(W) / 25400.0f * 72.0f;
  Rect sym;
  sym.left = short(x);
  sym.top = short(y);
  const long symRight = long(w * float(Siz) / 100.0f + 2 * line + 2 * insetAmount + 2 * extraMargin + x + 2);
  const long symBottom = long(2.8346 * Hei + y + E);
  sym.right = short(std::clamp<long>(symRight, -32768, 32767));
  sym.bottom = short(std::clamp<long>(symBottom, -32768, 32767));
  // PDF417 takes its own height, not the bar height.
  if (rowCode()) sym.bottom = short(std::min<long>(32767, y + stackedRowsHeight()));
  if (QvMatrixCode(code)) {
    sym.bottom = short(matrixBottom(sym.top, sym.right - sym.left));
    gOffset = 0;
    if (human == 1 || attTop == 1) {
      const int t = matrixTextWidth(T);
      if (t > sym.right - sym.left) {
        gOffset = (t - (sym.right - sym.left)) / 2;
        sym.right = short(sym.left + t);
      }
    }
    if (human == 1) sym.bottom = short(sym.bottom + T);
    if (attTop == 1) sym.bottom = short(sym.bottom + T);
    if (extrablocks > 0) {
      const double e = int(extrablocks * 2000 * 72 / 25400) * (Siz * 0.01);
      sym.bottom = short(int(sym.bottom + e));
      sym.right = short(int(sym.right + e));
    }
  }
  const bool single = labelBack.labelWidth == 0;
  const double S = single ? 35.0 : 1.0;
  // Picture coordinates are 16 bits: a symbol whose drawing does not fit
  // them is not drawn (its box is still given).
  const long unitsRight = single ? long(symRight) * 2540 / 72 : symRight;
  const long unitsBottom = single ? long(symBottom) * 2540 / 72 : symBottom;
  if (unitsRight > 32767 || unitsBottom > 32767 || symRight < x || symBottom < y) {
    if (right) *right = int(std::min<long>(symRight, 32767));
    if (bottom) *bottom = int(std::min<long>(symBottom, 32767));
    Siz = exactSiz;
    return 0;
  }
  Rect draw = sym;
  if (single) {
    draw.left = short(sym.left * 2540 / 72);
    draw.top = short(sym.top * 2540 / 72);
    draw.right = short(sym.right * 2540 / 72);
    draw.bottom = short(sym.bottom * 2540 / 72);
  }
  if (right) *right = sym.right;
  if (bottom) *bottom = sym.bottom;
  const int width = sym.right - sym.left;
  const int height = sym.bottom - sym.top;

  // Background in the item's second colour set.
  if (!transpar_ent && !QvMatrixCode(code)) {
    LabelItem* it = (item >= 0 && item < kMaxLabelItems) ? QvLabelItem(labelParts[item]) : nullptr;
    if (it)
      setBackColourInPict(it->cyan22, it->magenta22, it->yellow22, it->black22);
    else
      setBackColourInPict(cyan22, magenta22, yellow22, black22);
    PaintRect(&draw);
  }
  setColourInPict();

  int d = 0;  // offset of the gauge marks: the last pen width set
  bool boxDrawn = false;
  const bool peacocksITF = code == kCodeITF && (variation1 == kVarITFPeacocks || variation1 == kVarITFPeacocksNew);
  if (peacocksITF) line = 2;
  if (line != 0) {
    boxDrawn = true;
    const int p = int(line * S);
    PenSize(short(p), short(p));
    d = p;
    int i = cutMarks ? (insetAmount / 10) * 10 : 0;
    i = int(i * S);
    Rect b;
    b.left = short(draw.left + i);
    b.top = short(draw.top + i);
    b.right = short(draw.right - i);
    if (AboveHu == 1) {
      const int t = (customTeSize != 0 && customTeSize > T) ? int(customTeSize * S) : int(T * S);
      b.bottom = short(draw.bottom - t - i);
    } else {
      b.bottom = short(int(draw.bottom - i - gBaseAdjust));
    }
    if (!peacocksITF) {
      if (para == 0 && end_bars == 0) {
        FrameRect(&b);
      } else if (para == 1 && end_bars == 1) {
        b.bottom = short(b.bottom - p);
        MoveTo(short(b.left + p), b.top);
        LineTo(short(b.right - 2 * p), b.top);
      } else if (para == 1) {
        b.bottom = short(b.bottom - p);
        MoveTo(short(b.left + p), b.top);
        LineTo(short(b.right - 2 * p), b.top);
        MoveTo(short(b.left + p), b.bottom);
        LineTo(short(b.right - 2 * p), b.bottom);
      } else {
        b.bottom = short(int(b.bottom - line));
        MoveTo(b.left, short(int(b.top + line)));
        LineTo(b.left, b.bottom);
        MoveTo(short(b.right - p), short(int(b.top + line)));
        LineTo(short(b.right - p), b.bottom);
      }
    } else {
      b.bottom = short(b.bottom - p);
      MoveTo(short(b.left + p), b.top);
      LineTo(short(b.right - 2 * p), b.top);
      line = 0;
    }
  }
  if (code == kCodeSmallEAN) {
    PenSize(short(S), short(S));
    d = int(S);
    const int q = draw.top + T / 2 + insetAmount;
    MoveTo(short(draw.left + insetAmount), short(q));
    LineTo(short(draw.left + insetAmount), short(draw.top + insetAmount));
    LineTo(short(draw.right - 1 - insetAmount), short(draw.top + insetAmount));
    LineTo(short(draw.right - 1 - insetAmount), short(q));
  }
  if (cutMarks == 1) {
    PenSize(short(S), short(S));
    const int m = 10 * int(S);
    d = m;
    const int l = draw.left, t = draw.top, r = draw.right, bo = draw.bottom;
    MoveTo(short(l + m - 1), short(t)); LineTo(short(l + m - 1), short(t + m)); LineTo(short(l), short(t + m));
    MoveTo(short(r - m), short(t)); LineTo(short(r - m), short(t + m)); LineTo(short(r), short(t + m));
    MoveTo(short(l + m - 1), short(bo)); LineTo(short(l + m - 1), short(bo - m)); LineTo(short(l), short(bo - m));
    MoveTo(short(r - m), short(bo)); LineTo(short(r - m), short(bo - m)); LineTo(short(r), short(bo - m));
  }
  PenSize(1, 1);

  int result = 0;
  // Points to drawing units.
  auto units = [single](double points) { return single ? int(points * 2540 / 72) : int(points); };
  const int h = units(line + insetAmount + x + extraMargin + 1);
  const int v = units(line + insetAmount + y);
  const int T2 = int(10 * Siz / 100 * S);
  if (QvMatrixCode(code)) {
    const int eb = int(int(extrablocks * 1000 / 25400.0 * 72) * Siz / 100 * S);
    const int g = gOffset > 0 ? int(gOffset * S) : 0;
    int a = 0;
    if (attTop == 1) a = customTeSize > 0 ? int(customTeSize * Siz / 100 * S) : int(10 * Siz / 100 * S);
    DrawDatamatrixPC(h + eb + g, v + eb + a, T2, S, width, height);
  } else if (code == kCodeMicroPDF417 || code == kCodePDF417) {
    DrawMicroPDF417PC(h, v, T2, S, 0, 0, 0, draw.right - draw.left);
  } else if (code == kCodeDataBar) {
    DrawRSSStackedPC(h, v, T2, S, 0, 0, 0, draw.right - draw.left);
  } else if (code == kCodeCodablockF) {
    result = codablockRows(h, units(line + insetAmount + y), T, units(T));
  } else {
    if (!single) {
      DrawPictBarcode(T, int(sym.top + line), int(height - (insetAmount + line) - T), width, sym.left, item,
                      int(line + insetAmount), 0);
    } else {
      DrawPictBarcode(T * 2540 / 72, int(line) * 2540 / 72, int((height - (insetAmount + line) - T) * 2540 / 72),
                      sym.right * 2540 / 72, sym.left * 2540 / 72, item, int(line + insetAmount) * 2540 / 72, 1);
    }
    if (Hgauge > 0) {
      selectBarFont(T);
      int Tg = T;
      if (Hgauge == 2) {
        Tg = textFactor(code);
        TextSize(short(Tg));
      }
      int gy;
      if (HgaugeJ == 0) {
        gy = height / 2 + y + (AboveHu == 0 ? Tg / 2 : 0);
      } else if (HgaugeJ == 1) {
        gy = int(sym.top + line + Tg + 2 + insetAmount);
      } else if (AboveHu == 1) {
        int u = (customTeSize != 0 && customTeSize > Tg) ? customTeSize : Tg;
        if (end_bars && !para) u = int(u - line);
        gy = int(sym.bottom - line - u);
      } else {
        gy = int(sym.bottom - line);
      }
      const int lx = sym.left + d + insetAmount;
      int rx;
      if (!single) {
        rx = sym.right - (boxDrawn ? insetAmount : 0) - d - insetAmount;
      } else {
        rx = sym.right * 2540 / 72 - 450 - d;
        gy = gy * 2540 / 72;
      }
      drawHGaugePict(0, lx, gy);
      drawHGaugePict(0, rx, gy);
      hWidth = 12;
    }
  }
  PenNormal();
  Siz = exactSiz;
  line = savedLine;  // a Peacocks ITF symbol leaves the settings as they were
  return result;
}

int MeasureBarCodeBox(Rect* frame, Rect* window) {
  const double exactSiz = Siz;
  const int T = QvSymbolTextSize(Siz);
  selectBarFont(code == kCodeITF6NoCheck ? int(Siz * 0.05) : T);
  int X = QvMatrixCode(code) ? 0 : 2;
  if (code == kCodeUPCA && len2 == 0) X += 4;
  int E = 0;
  if (code == kCodeITF6NoCheck) E = int(5 * Siz / 100);
  else if (code == kCodeITFEthelAustin) E = T;
  else if (code == kCodeISSN && variation1 == 0) E = int(0.2 * T);
  const int W = int(GetCodeWidth());
  int right = int(W / 25400.0 * 72 * Siz / 100 + 2 * line + X + 2 * insetAmount + 2 * extraMargin);
  int bottom = rowCode() ? stackedRowsHeight() : int(2.8346 * Hei + E - gBaseAdjust);
  right = short(right);
  bottom = short(bottom);
  if (QvMatrixCode(code)) {
    bottom = matrixBottom(0, right);
    if (human == 1 || attTop == 1) {
      const int t = matrixTextWidth(T);
      if (t > right) right = t;
    }
    if (human == 1) bottom += T;
    if (attTop == 1) bottom += T;
    if (extrablocks > 0) {
      const double e = int(extrablocks * 2000 * 72 / 25400) * (Siz * 0.01);
      bottom = int(bottom + e);
      right = int(right + e);
    }
  }
  if (window) SetRect(window, 200, 120, short(right + 200), short(bottom + 120));
  if (frame) {
    if (labelBack.labelWidth != 0) {
      SetRect(frame, 0, 0, short(right), short(bottom));
    } else {
      int h;
      if (QvMatrixCode(code)) {
        h = bottom * 2540 / 72;
      } else {
        // The picture holds the descenders of its line below the symbol box
        // (which stays the item's rectangle and the documents' page). The
        // line stands above the box's lower edge by the frame and inset, and
        // in a font other than the bar font by 3 points less a tenth of the
        // text size (DrawPictBarcode).
        const bool barText = fontBelow[0] == defFont[0] && std::memcmp(fontBelow + 1, defFont + 1, defFont[0]) == 0;
        const double lift = (barText ? 0 : 3 * exactSiz / 100 - int(0.1 * T)) + line + insetAmount;
        const double depth = std::max(0.0, QvLineInkDepth() - lift);
        h = int(2540 * (rowCode() ? QvRowCodeSymbolHeight() : 2.8346 * Hei + E - gBaseAdjust + depth) / 72);
        if (lMode & 4) h = int(h + 2540 * (gline - std::floor(gline)) / 72);  // overall height
      }
      // A picture's coordinates are 16-bit: a symbol of more than 32767
      // hundredths of a millimetre (about 929 points) a side has no frame.
      const long frameRight = long(right) * 2540 / 72;
      if (frameRight > SHRT_MAX || h > SHRT_MAX) {
        SetRect(frame, 0, 0, 0, 0);
        Siz = exactSiz;
        return kFrameBeyondPicture;
      }
      SetRect(frame, 0, 0, short(frameRight), short(h));
    }
  }
  Siz = exactSiz;
  return 0;
}
