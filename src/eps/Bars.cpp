// The bars of a symbol on the EPS stream: drawCodebars walks the element
// string of a linear or postal code and writes one rectangle per bar; the
// small writers below put one bar, postal band, stacked row or matrix module
// on the stream in the path operators of the flavour.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "eps/Records.h"
#include "toolbox/Numbers.h"

namespace {

constexpr double kPointsPerMm = 2.8346456;
constexpr double kUnits = 100000.0;  // output units (1/100000 point) per point

int ToInt(double v) { return QvClampToInt(v); }

// Path operators of the flavour.
struct PathOps {
  const char* first;   // " m\r"
  const char* next;    // " L\r"
  const char* filled;  // closing corner of a filled path
  const char* stroked; // closing corner of an outline
};

const PathOps& Ops() {
  static const PathOps pdf = {" m\r", " l\r", " l\rf\r", " l\rs\r"};
  static const PathOps type3 = {" moveto\r", " rlineto\r", " rlineto closepath\r", " rlineto closepath\r"};
  static const PathOps illustrator = {" m\r", " L\r", " L\rf\r", " L\rs\r"};
  return ill == kIllPdf ? pdf : ill == kIllType3 ? type3 : illustrator;
}

// A rectangle in the float form, corners (x0, yA), (x1, yA), (x1, yB), (x0, yB).
void FloatRect(double x0, double x1, double yA, double yB, bool filled) {
  const PathOps& op = Ops();
  const double corners[5][2] = {{x0, yA}, {x1, yA}, {x1, yB}, {x0, yB}, {x0, yA}};
  for (int i = 0; i < 5; ++i) QvEpsReals(corners[i], 2, i == 0 ? op.first : i < 4 ? op.next : filled ? op.filled : op.stroked);
}

// What makes a bar's text: its corners and the flavour's operators.
struct BarKey {
  double x0, x1, yA, yB;
  const PathOps* ops;
  int filled;
  int spare = 0;  // no padding: the key is hashed and compared by its bytes
  bool operator==(const BarKey& k) const { return std::memcmp(this, &k, sizeof k) == 0; }
};

// A bar of a linear code: in a batch the codes' bars stand at the same few
// places, so each is formatted once and its text put back after that.
void BarRect(double x0, double x1, double yA, double yB, bool filled) {
  static QvEpsRecords<BarKey, QvBytesHash<BarKey>> kept;
  kept.Put(BarKey{x0, x1, yA, yB, &Ops(), filled ? 1 : 0}, [&] { FloatRect(x0, x1, yA, yB, filled); });
}

// A value in 1/100000 point in the fixed-point form: truncated to four decimals.
void AppendFixedUnits(char* out, size_t size, int v) {
  unsigned char digits[32];
  NumToString(v, digits);
  padToLen(digits, 6);
  const int n = digits[0];
  char piece[32];
  int k = 0;
  for (int i = 1; i <= n - 5; ++i) piece[k++] = char(digits[i]);
  piece[k++] = '.';
  for (int i = n - 4; i <= n - 1; ++i) piece[k++] = char(digits[i]);
  piece[k] = 0;
  std::strncat(out, piece, size - std::strlen(out) - 1);
}

// A square module from x (1/100000 point) plus b whole points, w wide, from
// the edge yA (points) downwards (direction -1) or upwards (1).
void SquareModule(int x, int w, int b, double yA, int direction) {
  const double x0 = (double(x) + b * kUnits) / kUnits;
  const double x1 = (double(x) + w + b * kUnits) / kUnits;
  FloatRect(x0, x1, yA, yA + direction * (x1 - x0), true);
}

// A postal band in the fixed-point form, gathered into one piece of text.
void FixedRect(int x0, int x1, int yA, int yB, bool filled) {
  const PathOps& op = Ops();
  char path[256] = "";
  const int xs[5] = {x0, x1, x1, x0, x0};
  const int ys[5] = {yA, yA, yB, yB, yA};
  for (int i = 0; i < 5; ++i) {
    AppendFixedUnits(path, sizeof path, xs[i]);
    unsigned char y[32];
    NumToString(ys[i], y);
    std::strncat(path, " ", sizeof path - std::strlen(path) - 1);
    std::strncat(path, reinterpret_cast<const char*>(y + 1), sizeof path - std::strlen(path) - 1);
    const char* o = i == 0 ? op.first : i < 4 ? op.next : filled ? op.filled : op.stroked;
    std::strncat(path, o, sizeof path - std::strlen(path) - 1);
  }
  TEInsert2(path);
}

// Code types whose bars leave room for the text above the code.
bool TextAboveRoom() {
  return code == kCodeISBN || (code == kCodeISSN && variation1 == kVarISSNOCR) ||
         (code == kCodeEAN13 && (variation1 == kVarEAN13Halfords || variation1 == kVarEAN13TextAbove)) ||
         code == kCodePlusCode || code == kCodePIP || code == kCodeITF6NoCheck || HaTex == 1 || HaTex == 2;
}

// The top of the bars before the top drop.
double BarTop(int ts, double g) {
  double t = kPointsPerMm * Hei - 2 * g;
  if (TextAboveRoom()) t -= ts + 0.2 * ts;
  if (code == kCodeISBN && variation1 == kVarISBN1310) t -= 0.4 * ts;
  return t;
}

bool Postal() { return code == kCodeRoyalMail || code == kCodePostnet; }

// The codes whose human-readable text may be set on top of the bars.
bool TopTextCode() {
  if (code < kCodeITF) return false;
  switch (code) {
    case kCodeUPCA:
    case kCodeUPCE:
    case kCodeMS78:
    case kCodeMotherCare:
    case kCodePlusCode:
    case kCodePIP:
    case kCodeRoyalMail:
    case kCodePostnet:
    case kCodeFIM:
      return false;
    default:
      return true;
  }
}

bool AddonCode() { return QvAddOnCode(code) || (code == kCodeGS1128 && variation1 == kVarGS1128Coupon); }


bool SameName(const unsigned char* pascal, const char* name) {
  const size_t n = std::strlen(name);
  return pascal[0] == n && std::memcmp(pascal + 1, name, n) == 0;
}

// fontBelow as a terminated length-prefixed string.
void TerminateFontBelow() {
  if (fontBelow[0] > 254) fontBelow[0] = 254;
  fontBelow[fontBelow[0] + 1] = 0;
}

// The element byte at i, or a carriage return past the end of the string.
unsigned char At(int i) {
  const int end = std::min(cu_len, kElementSize);
  return i >= 0 && i < end ? chNum[i] : 13;
}

// The second colour set of an item, from its record.
void ItemBackColour(int item, int* c, int* m, int* y, int* k) {
  const LabelItem* it = item >= 0 && item < kMaxLabelItems ? QvLabelItem(labelParts[item]) : nullptr;
  *c = it ? it->cyan22 : cyan22;
  *m = it ? it->magenta22 : magenta22;
  *y = it ? it->yellow22 : yellow22;
  *k = it ? it->black22 : black22;
}

// The linear walk: one rectangle per bar of the row(s) of the element string.
void LinearBars(QvBarsFrame& fr) {
  int pos = QvFullBarRow();  // the first copy of the row, which has every bar
  const bool postal = Postal();
  if (postal) {
    pos = 0;
    multi_line = code == kCodeRoyalMail ? 3 : 2;
  }
  const int ts = fr.ts;
  fr.tsd = ts;
  if (customTeSize != 0 && !postal && customTeSize > ts && AboveHu == 0) fr.tsd = customTeSize;
  const double tsd = fr.tsd;
  fr.textOnTop = attTop == 1 && TopTextCode();
  if (fr.textOnTop) fr.topBaseline = int(GetTextPosAboveCode(int(line + fr.g), int(tsd)));
  const int lift = int(fr.y - (tsd - ts));

  int n = 0;        // bar number over the whole symbol
  long x = 0;       // micrometres at 100 %
  for (;;) {
    const int lineStart = pos;
    while (At(pos) != 13 && charToWidth(At(pos)) < 0) x -= charToWidth(At(pos++));
    while (At(pos) != 13) {
      const int barStart = pos;
      long sum = 0;
      while (At(pos) != 13 && charToWidth(At(pos)) > 0) sum += charToWidth(At(pos++));
      ++n;
      double drop = CheckDrop(n, ts);
      int topDrop = CheckTopDrop(n, ts);
      if (fr.addonStart == 0 && topDrop >= 1 && AddonCode()) fr.addonStart = int(x);
      if (variation1 >= kVarTextBelowAddon) topDrop = 0;
      if (fr.textOnTop) {
        drop = tsd;
        topDrop = int(tsd);
      }
      fr.lastTopDrop = topDrop;
      int wr = ToInt(sum * fr.s * fr.f) - BWidthRed;
      if (wr < 0) wr = 0;
      const int xs = ToInt(ToInt(x * fr.s) * fr.f);
      const int W = QvUmToUnits(wr);
      const int X = ToInt(double(QvUmToUnits(xs)) + fr.xoff * kUnits);

      if (grip >= 1) {
        int c, m, y, k;
        ItemBackColour(fr.item, &c, &m, &y, &k);
        doBackColour(2, c, m, y, k);
        char width[64] = "";
        AppendFixedUnits(width, sizeof width, QvUmToUnits(grip));
        EpsPrintf("%s w\r", width);
        if (postal) DrawMultiLineBlockg(X, W, ts, int(fr.g), lift, int(drop), topDrop, int(tsd), fr.left, fr.bottom);
        else DrawBlockg(X, W, ts, fr.g, lift, drop, topDrop, int(tsd), fr.left, fr.bottom);
        doColour(3);
        TEInsert2("0 w\r");
      }

      // The last bar of a transparent SICK or Laetus code in the second ink.
      if (transpar_ent == 1 && (code == kCodeSICK || code == kCodeLaetus) && barStart - lineStart == glastbar) {
        const int saved[4] = {cyan2, magenta2, yellow2, black2};
        cyan2 = cyan22;
        magenta2 = magenta22;
        yellow2 = yellow22;
        black2 = black22;
        if (cyan2 < 60 && black2 < 60 && magenta2 < 60) cyan2 = magenta2 = yellow2 = black2 = 100;
        doColour(3);
        cyan2 = saved[0];
        magenta2 = saved[1];
        yellow2 = saved[2];
        black2 = saved[3];
      }

      if (postal) DrawMultiLineBlock(X, W, ts, int(fr.g), lift, int(drop), topDrop, int(tsd), fr.left, fr.bottom);
      else DrawBlock(X, W, ts, fr.g, lift, drop, topDrop, tsd, fr.left, fr.bottom);

      x += sum;
      while (At(pos) != 13 && charToWidth(At(pos)) < 0) x -= charToWidth(At(pos++));
    }
    --multi_line;
    if (multi_line <= 0 || pos >= std::min(cu_len, kElementSize)) break;
    ++pos;  // over the carriage return: the next band of a postal code
    x = 0;
  }
  if (multi_line < 0) multi_line = 0;
}

}  // namespace

int QvClampToInt(double v) {
  if (!(v > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return int(v);
}

int QvBarsFrame::SymbolOrigin() const { return ToInt((left + int(g) + extraMargin + 1) * kUnits); }

int QvUmToUnits(double um) { return ToInt(um * 72 / 25400 * kUnits); }

void drawCodebars(int ts, int textOffset, double textLine, double width, int left, int item, double g, int bottom) {
  QvBarsFrame fr;
  fr.ts = ts;
  fr.textOffset = textOffset;
  fr.y = textLine;
  fr.width = width;
  fr.left = left;
  fr.item = item;
  fr.g = g;
  fr.bottom = bottom;

  TerminateFontBelow();
  fr.barFontText = SameName(fontBelow, "Quorvel") || SameName(fontBelow, "QUOrvel");
  fr.ocrbText = fontBelow[0] == 4 && std::memcmp(fontBelow + 1, "OCRB", 4) == 0;
  multi_line = 1;
  fr.s = Siz / 100;
  fr.f = QvElementScale(code);
  fr.xoff = code == kCodeDataMatrix && labelBack3.labelWidth != 0 ? extraMargin : extraMargin + 1;

  doColour(3);
  QvEpsTextAbove(fr);
  doColour(3);
  switch (code) {
    case kCodeDataMatrix:
    case kCodeQRCode:
    case kCodeAztec:
    case kCodeCodeOne:
    case kCodeMicroQRCode:
    case kCodeMicroPDF417:
    case kCodePDF417:
    case kCodeDataBar:
    case kCodeCodablockF:
      QvEpsStackedAndMatrix(fr);
      return;
    default:
      break;
  }
  LinearBars(fr);
  doColour(3);
  QvEpsHumanReadable(fr);
}

void DrawBlock(int x, int w, int ts, double g, int /*y*/, double drop, double topDrop, double tsd, int left,
               int bottom) {
  const double x0 = (double(x) + left * kUnits + int(g) * kUnits) / kUnits;
  const double x1 = (double(x) + w + left * kUnits + int(g) * kUnits) / kUnits;
  const double yA = BarTop(ts, g) - topDrop + g + bottom + gxyy;
  double b = tsd - drop;
  if (lMode & 4) {
    b = (Hei - cuHei) * kPointsPerMm - drop - 2 * g;
  } else if ((code == kCodeEAN13 || code == kCodeISBN || code == kCodeISSN || code == kCodeEAN8) && drop == 0 &&
             insetAmount == 0 && int(Hei) == int(26.26 * Siz / 100)) {
    // The default height of the EAN codes: bars without a drop end 22.85 mm
    // below the top of the symbol, above the digits; a frame moves them up
    // with the digits and the guard bars (by g, below).
    cuHei = 22.85 * Siz / 100;
    b = (Hei - cuHei) * kPointsPerMm - drop;
  }
  if (AboveHu != 1) b += g;
  BarRect(x0, x1, yA, b + bottom + gxyy, true);
}

void DrawBlockg(int x, int w, int ts, double g, int /*y*/, double drop, int topDrop, int tsd, int left,
                int bottom) {
  const double x0 = (double(x) + left * kUnits + int(g) * kUnits) / kUnits;
  const double x1 = (double(x) + w + left * kUnits + int(g) * kUnits) / kUnits;
  const double yA = BarTop(ts, g) - topDrop + g + bottom + gxyy;
  double b = int(tsd - drop);
  if (lMode & 4) b = int((Hei - cuHei) * kPointsPerMm - drop - 2 * g);
  if (AboveHu != 1) b = int(b + g);
  FloatRect(x0, x1, yA, b + bottom + gxyy, false);
}

void DrawMultiLineBlock(int x, int w, int /*ts*/, int g, int y, int drop, int topDrop, int tsd, int left,
                        int /*bottom*/) {
  const int x0 = ToInt(double(x) + g * kUnits + left * kUnits);
  FixedRect(x0, ToInt(double(x0) + w), y + tsd - topDrop, y + tsd - drop, true);
}

void DrawMultiLineBlockg(int x, int w, int /*ts*/, int g, int y, int drop, int topDrop, int tsd, int left,
                         int /*bottom*/) {
  const int x0 = ToInt(double(x) + g * kUnits + left * kUnits);
  FixedRect(x0, ToInt(double(x0) + w), y + tsd - topDrop, y + tsd - drop, false);
}

void DrawBlock2(int x, int w, int /*ts*/, int g, double /*y*/, int /*lift*/, double yTop, double yBottom, int left,
                int bottom) {
  const double x0 = (double(x) + left * kUnits + g * kUnits) / kUnits;
  const double x1 = (double(x) + w + left * kUnits + g * kUnits) / kUnits;
  const double yA = yTop + g + bottom;
  const double yB = yBottom + bottom;
  if (x0 == x1 || yA == yB) return;
  FloatRect(x0, x1, yA, yB, true);
}

void Draw2DBlockDatamatrix(int x, int w, double /*h*/, int b, double y, int /*drop*/, int down, int /*tsd*/) {
  SquareModule(x, w, b, y / kUnits - down, -1);
}

void Draw2DBlock(int x, int w, double h, int b, double y, int /*drop*/, int down, int /*tsd*/) {
  SquareModule(x, w, b, (y + h) / kUnits + b - down, 1);
}

double GetTextPosAboveCode(int a, int b) {
  double p = kPointsPerMm * Hei - a - b;
  TerminateFontBelow();
  const bool barFontName = (fontBelow[0] == barFont[0] && std::memcmp(fontBelow + 1, barFont + 1, fontBelow[0]) == 0) ||
                           SameName(fontBelow, "QUOrvel");
  if ((textAsFont == 1 && barFontName) || (!barFontName && code != kCodeMS78 && code != kCodeMotherCare)) p += 0.2 * b;
  return p;
}

void padToLen(unsigned char* pstr, int n) {
  const int len = pstr[0];
  if (len >= n || n > 255) return;
  const int sign = len > 0 && pstr[1] == '-' ? 1 : 0;
  const int digits = len - sign;
  const int pad = n - len;
  std::memmove(pstr + 1 + sign + pad, pstr + 1 + sign, size_t(digits));
  std::memset(pstr + 1 + sign, '0', size_t(pad));
  pstr[0] = static_cast<unsigned char>(n);
}
