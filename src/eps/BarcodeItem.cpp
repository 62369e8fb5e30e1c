// One barcode item on the EPS stream: its background, bars and texts, the
// retail marks of a few variants, frame or bearer bars, the small-EAN
// bracket, cut marks, height gauges and light-margin marks.
#include <cmath>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "toolbox/Fonts.h"
#include "toolbox/Drawing.h"

namespace {

constexpr double kPointsPerMm = 2.8346456;
constexpr int kUnits = 100000;


// Code types whose texts and gauges are twice the usual size.
bool LargeText() { return (code >= kCodeITF && code <= kCodeCodabar) || code == kCodeSICK || code == kCodeLaetus; }

bool PeacocksITF() {
  return code == kCodeITF && (variation1 == kVarITFPeacocks || variation1 == kVarITFPeacocksNew);
}

bool PeacocksEAN8() { return code == kCodeEAN8 && variation1 == kVarEAN8Peacocks; }

// Codes whose human-readable text carries its own light-margin marks.
bool OwnMarks() {
  switch (code) {
    case kCodeEAN13:
    case kCodeISBN:
    case kCodeISSN:
    case kCodeEAN8:
    case kCodeUPCA:
    case kCodeUPCE:
    case kCodeMS78:
    case kCodeMotherCare:
    case kCodePlusCode:
      return true;
    default:
      return false;
  }
}

short BarFontNumber() {
  short n = 0;
  GetFNum(barFont, &n);
  return n;
}

// PDF has no translate operator, so the shift is concatenated as a matrix. Both forms add to the
// current origin, which is why EPSbcode can undo its shift with the negated offsets.
void Translate(double x, double y) {
  if (ill == kIllPdf) EpsPrintf("1 0 0 1 %f %f cm\r", x, y);
  else EpsPrintf("%f %f translate\r", x, y);
}

// Table from BW to the step of the left gauge; values outside 0 to 8 give 9. BW 2, for example,
// gives 3 here and 2 in the right table.
int LeftGaugeStep(int bw) {
  static const int kSteps[] = {1, 1, 3, 4, 5, 6, 7, 8, 9};
  return bw >= 0 && bw <= 8 ? kSteps[bw] : 9;
}

int RightGaugeStep(int bw) {
  static const int kSteps[] = {0, 0, 2, 2, 4, 4, 6, 6, 8};
  return bw >= 0 && bw <= 8 ? kSteps[bw] : 9;
}

int DigitStep(char c) { return c >= '1' && c <= '9' ? c - '1' : 9; }

}  // namespace

// Works largely through shared globals: gxyy and filRef are set first, and line, insetAmount and
// BW change on the way, so the order of the sections matters. What is written later also paints
// over what came before. The result is 0 in every case.
int EPSbcode(short fileRef, int itemIndex, Rect reference, double offsetX, double offsetY) {
  gxyy = 0;
  filRef = fileRef;
  // Whole points, cut down: Siz 85 gives 8 for the usual 10 and 17 for the large 20.
  const int ts = int(Siz * (LargeText() ? 20 : 10) / 100);
  TextFont(BarFontNumber());
  SetFractEnable(true);
  TextFace(0);
  TextSize(short(ts));
  if (labelBack3.labelWidth != 0) offsetX = offsetY = 0;  // the page code places sheet labels

  const LabelItem* item = itemIndex >= 0 && itemIndex < kMaxLabelItems ? QvLabelItem(labelParts[itemIndex]) : nullptr;
  const int back[4] = {item ? item->cyan22 : cyan22, item ? item->magenta22 : magenta22,
                       item ? item->yellow22 : yellow22, item ? item->black22 : black22};
  Rect box;
  CorrectItemRect(reference, item ? item->itRect : itRect, &box);
  const int L = box.left, R = box.right, B = box.bottom, T = box.top;
  const double S = Siz / 100;
  const bool matrix = QvMatrixCode(code);
  // Micrometres to points, 25400 to the inch: a width of 25400 at Siz 50 gives 36.
  const double wsym = GetCodeWidth() / 25400 * 72 * S;
  const double X = wsym + 2 * line + 2 * insetAmount + 2 * extraMargin + L + (matrix ? 0 : 2);
  // For a matrix code W is X itself, an x coordinate that includes L, while H is the width X - L;
  // a linear code has its plain box width and a height worked out from Hei in millimetres.
  const double W = matrix ? X : R - L;
  double H = matrix ? X - L : kPointsPerMm * Hei + 2 * line + 2 * insetAmount;
  if (!matrix && ((code == kCodeEAN13 && variation1 == kVarEAN13TextAbove) || code == kCodeISBN ||
                  (code == kCodeISSN && variation1 == kVarISSNOCR)))
    H += 2;
  const bool moved = offsetX != 0 || offsetY != 0;

  if (moved) Translate(offsetX, offsetY);
  doColour(0);
  // Twice the fraction of gline: 1.5 gives 1, a whole number gives 0.
  if (lMode & 4) gxyy = 2 * (gline - std::floor(gline));
  if (transpar_ent != 1 && ill != kIllType3 && !matrix) {
    doBackColour(3, back[0], back[1], back[2], back[3]);
    // A single code's background fills its symbol box, quiet zones included.
    const bool label = labelBack.labelWidth != 0;
    FillPostBox(label ? L : L + gCodeBoxLeft, B + QvEpsRowSymbolHeight() + gBaseAdjust + gxyy,
                label ? R : gCodeWidthBox, B, 0);
  }
  // Switched on after the background, so that only the bars and marks overprint; the matching 0 O
  // stands at the end.
  const bool overprinting = overPrint == 1 && ill != kIllType3 && ill != kIllPdf;
  if (overprinting) TEInsert2("1 O\r");

  // Bars, modules and their texts.
  const double inner = gline + insetAmount;
  if (matrix) drawCodebars(ts, 0, labelBack.labelWidth != 0 ? T : H, W - insetAmount, L, itemIndex, inner, B);
  else drawCodebars(ts, 0, T - ts, std::trunc(W) - insetAmount, L, itemIndex, inner, B);

  // Retail marks.
  const double edge = line + insetAmount;
  if (code == kCodeEAN13 && (variation1 == kVarEAN13Littlewoods || variation1 == kVarEAN13Debenhams)) {
    const bool littlewoods = variation1 == kVarEAN13Littlewoods;
    const int m = littlewoods ? (chMainCode[5] == '0' ? 45 : 39) : 30;
    const int end = littlewoods ? 90 : 82;
    doColour(3);
    FillPostBox(int(m * S + edge + L), int(edge - 2 + B), int(end * S + edge + L), int(edge + B), 0);
  } else if (code == kCodeISBN && variation1 == kVarISBNOCRBTypeK && len2 > 0) {
    doColour(3);
    const double x1 = 106 * S + edge + extraMargin + L, x2 = 150 * S + edge + extraMargin + L;
    // Three stripes, each 1 point high with 2 points between them: k = 3 fills from 3 to 4 points
    // below H + edge + B.
    for (int k = 3; k <= 9; k += 3) FillPostBox(int(x1), int(H - k + edge + B), int(x2), int(H - k - 1 + edge + B), 0);
  }

  // Frame, bearer bars, top line or end bars.
  int h = 0, lw = 0;
  const bool peacocksITF = PeacocksITF();
  if (line != 0 || peacocksITF) {
    // This variant needs a line even when none is set; it is zeroed again after the drawing, so
    // the gauges and marks below see none.
    if (peacocksITF) line = 2;
    // Half the thickness, as a stroke is centred on its path: 5 gives 2, and 1 stays 1 rather than
    // dropping to 0.
    h = line > 1 ? int(line / 2) : int(line);
    const int d = code == kCodeMS78 && variation1 == kVarMS7C ? 1 : 0;
    const int a = AboveHu == 1 ? ts : 0;
    lw = line != 0 || para == 1 ? int(line) : 0;
    const int savedInset = insetAmount;
    // With cut marks the inset is cut to whole tens (27 gives 20), otherwise the frame uses none;
    // the item's own inset returns below for the gauges and marks.
    const int i = cutMarks == 1 ? insetAmount / 10 * 10 : 0;
    insetAmount = i;
    const double yTop = B + kPointsPerMm * Hei - line / 2 + gxyy;
    const double yLow = yTop - kPointsPerMm * cuHei - line;
    const double x1 = h - d + i - extraMargin / 2 + L;
    const double x2 = X - h - i + extraMargin / 2;
    if (peacocksITF) {
      DrawPostTopLine(h - d + i + L, h - d + a + i + B, R - h - i, h - lw - i + T, int(line));
    } else if (para == 0 && end_bars == 0) {
      const double yt = matrix ? T + gxyy : B + kPointsPerMm * Hei + gxyy;
      double yb = B;
      // With AboveHu set the lower edge rises: to ts above B when cuHei and Hei share the same
      // whole millimetre (22.1 and 22.85), otherwise to cuHei plus two line widths below the top.
      if (AboveHu != 0)
        yb = std::floor(cuHei) == std::floor(Hei) ? B + ts : yt - kPointsPerMm * cuHei - 2 * gline;
      DrawPostBox(x1, yb, x2, yt, gline);
    } else if (para == 1) {
      double yb = h - d + i + gBaseAdjust + B;
      if (AboveHu != 0) {
        if (lMode & 4) yb = yLow;
        else yb = std::trunc(h - d + a + i + gBaseAdjust + B) + (end_bars != 1 && line == 5 ? 1 : 0);
      }
      DrawPostPara(x1, yb, x2, std::trunc(yTop), int(line));
    } else if (end_bars == 1) {
      const int a2 = AboveHu == 0 ? int(line) : a;
      DrawPostEnd(x1, std::trunc(d + a2 + i + gBaseAdjust + B), x2, lw - i + T, int(line));
    }
    if (savedInset > 0) insetAmount = savedInset;
    if (peacocksITF || PeacocksEAN8()) line = 0;
  }

  if (code == kCodeSmallEAN)
    DrawPostSmallItem(insetAmount + 1 + L, int(H - insetAmount + B), R - 1 - insetAmount, int(H / 2) + B, 1);
  if (cutMarks == 1) {
    // A single code's page is only the bars' height high: its upper marks
    // stand at the top of the page, where they can be seen.
    const double top = labelBack.labelWidth == 0 && labelBack3.labelWidth == 0 ? std::min(H, gCodeHeightBox) : H;
    DrawPostCutMarks(L, B, matrix ? int(X) : R, int(top + B), 1);
  }

  // Height gauges.
  if (Hgauge > 0) {
    // BWidthRed is counted in steps of 50 micrometres, scaled with Siz: 120 at Siz 100 is 2.4
    // steps and gives BW 2. A zero unit or a count out of range gives 0.
    const double unit = 50 * Siz / 100;
    const double steps = unit > 0 ? BWidthRed / unit : 0;
    BW = steps > 0 && steps < 1000 ? int(steps) : 0;
    if (Hgauge == 2) SetDrawTxtSize(LargeText() ? 200 : 100);
    else SetDrawTxtSize(int(ts * 10 * S));
    int left = LeftGaugeStep(BW), right = RightGaugeStep(BW);
    // ITF takes the steps from the first two add-on digits instead: 37 gives 2 and 6.
    if (code == kCodeITF && len2 > 1) {
      left = DigitStep(chAddCode[0]);
      right = DigitStep(chAddCode[1]);
    }
    const int g = line != 0 || para == 1 || end_bars == 1 ? h : 0;
    int v;
    if (HgaugeJ == 1) {
      v = int(H - line - g - ts + 2);
    } else if (HgaugeJ == 2) {
      if (AboveHu == 1) {
        double t = customTeSize != 0 && customTeSize > ts ? customTeSize : ts;
        if (end_bars != 0 && para == 0) t = std::trunc(t - line);
        v = int(t + lw + line + 2);
      } else {
        v = int(2 + line);
      }
    } else {
      v = int(H / 2 - ts / 2) + (AboveHu == 1 ? ts / 2 : 0);
    }
    drawHGauge(left, (2 * g + insetAmount + L) * kUnits, (B + v) * kUnits);
    drawHGauge(right, (R - hWidth - 2 * g - insetAmount) * kUnits, (B + v) * kUnits);
    BW = 0;
  }

  // Light-margin marks.
  const bool peacocks = peacocksITF || PeacocksEAN8();
  if ((non_light == 1 && !OwnMarks()) || peacocks) {
    int size = ts;
    if (customTeSize != 0) {
      SetDrawTxtSize(customTeSize * 10);
      size = customTeSize;
    } else {
      SetDrawTxtSize(int((LargeText() ? 200 : 100) * S));
      size = int(S * (LargeText() ? 20 : 10));
    }
    const int g2 = line != 0 || para == 1 ? 2 * h : 0;
    double y = B + g2 + insetAmount;
    // Half of gBaseAdjust, eased by a tenth of the text size: with size 10, a value of -4 lowers
    // the marks by 1 point.
    if (gBaseAdjust < 0) y = std::trunc(B + g2 + insetAmount + 0.1 * size + gBaseAdjust / 2);
    else if (gBaseAdjust > 0) y = std::trunc(B + g2 + insetAmount - 0.1 * size + gBaseAdjust / 2);
    if (AboveHu == 1) y -= g2;
    const int yUnits = int(y * kUnits);
    const int xLeft = g2 + insetAmount + L + (peacocksITF ? 12 : 0);
    const char* leftMark = peacocks ? "P" : ">";
    const char* rightMark = peacocks ? "S" : "<";
    if (peacocks) getCharacterOutPeacock(leftMark, xLeft * kUnits, yUnits);
    else getCharacterOut(leftMark, xLeft * kUnits, yUnits);
    // The right mark is placed by its left edge, so its advance is taken off to make it end as far
    // from R as the left mark starts from L.
    const double w = QvCharAdvance(BarFontNumber(), 0, size, static_cast<unsigned char>(rightMark[0]), true);
    const double xRight = R - w - g2 - insetAmount - (peacocksITF ? 12 : 0);
    if (peacocks) getCharacterOutPeacock(rightMark, int(xRight * kUnits), yUnits);
    else getCharacterOut(rightMark, int(xRight * kUnits), yUnits);
  }

  if (overprinting) TEInsert2("0 O\r");
  // No graphics state was saved, so the origin is put back by hand for whatever is written next.
  if (moved) Translate(-offsetX, -offsetY);
  return 0;
}
