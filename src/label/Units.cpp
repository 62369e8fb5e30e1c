/*
 * Converts lengths between the user's units and the internal 1/720 inch, and works out where
 * labels lie on a sheet and whether they fit. Conversions between two units go through the
 * internal one, and those without a unit argument follow the global gMeasType. A layout's across
 * and down each carry a second number for the gutter, so they have to be unpacked before use as
 * counts. The sheet functions compute in 64 bits because the lengths may be scaled by 1000.
 */
#include "label/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "codes/Codes.h"

namespace {

// Each conversion multiplies first and divides second.
double ToInternal(double v, int unit, bool* known) {
  *known = true;
  // An inch has 72 points, hence 10 units to a point; kMeas812 divides the inch into 812 parts. An
  // unknown unit gives 0 and clears known.
  switch (unit) {
    case kMeasInch: return 720 * v;
    case kMeasCm: return (720 * v) / 2.54;
    case kMeasMm: return (720 * v) / 25.4;
    case kMeasPoint: return 10 * v;
    case kMeas812: return (720 * v) / 812;
    default: *known = false; return 0;
  }
}

// Mirrors ToInternal case by case; a new unit needs an entry in both.
double FromInternal(double v, int unit, bool* known) {
  *known = true;
  switch (unit) {
    case kMeasInch: return v / 720;
    case kMeasCm: return (2.54 * v) / 720;
    case kMeasMm: return (25.4 * v) / 720;
    case kMeasPoint: return v / 10;
    case kMeas812: return (812 * v) / 720;
    default: *known = false; return 0;
  }
}

}  // namespace

double convertFromMeas(double length) {
  bool known;
  return ToInternal(length, gMeasType, &known);
}

double convertToMeas(double length720) {
  bool known;
  return FromInternal(length720, gMeasType, &known);
}

double convertToMeas2(double length720) { return convertToMeas(length720); }

// Formats in the current unit and trims trailing zeros: in inches 1080 gives "1.500", then "1.5",
// and 720 gives "1".
std::string QvLengthText(double length720) {
  const int decimals = gMeasType == kMeasInch ? 3 : gMeasType == kMeasCm ? 2 : 1;
  double value = convertToMeas(length720);
  if (!std::isfinite(value)) value = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string out = text;
  // Without this test, the zeros of a whole number such as "100" would be trimmed as well.
  if (out.find('.') != std::string::npos) {
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
  }
  // A tiny negative length rounds to "-0.000", which the trimming turns into "-0".
  if (out == "-0") out = "0";
  return out;
}

// The second call overwrites known, so only toUnit decides the return: an unknown one gives the
// length in 1/720 inch, while an unknown fromUnit gives 0.
double convertMeas(double value, int fromUnit, int toUnit) {
  bool known;
  const double internal = ToInternal(value, fromUnit, &known);
  const double result = FromInternal(internal, toUnit, &known);
  return known ? result : internal;
}

int QvLabelCount(int32_t packed) { return int(uint32_t(packed) % kLabelCountModulus); }
int QvPackedExtra(int32_t packed) { return int(uint32_t(packed) / kLabelCountModulus); }
// count must stay below kLabelCountModulus, or it spills into extra. Count 3 with extra 2 is
// stored as 3 + 2 x modulus; the remainder gives back 3 and the quotient 2.
int32_t QvPackCount(int count, int extra) { return int32_t(count + int64_t(kLabelCountModulus) * extra); }

int getGutterExtraCol(LabelLayout layout) { return QvPackedExtra(layout.across); }
int getGutterExtraWidth(LabelLayout layout) { return QvPackedExtra(layout.down); }

// Columns and rows count from 1. With margin 10, width 100 and gap 5, column 3 starts at 10 + 2 x
// 105 = 220.
void QvLabelPosition(const LabelLayout& sheet, int column, int row, int64_t* left, int64_t* top) {
  *left = int64_t(sheet.leftMargin) + int64_t(column - 1) * (int64_t(sheet.labelWidth) + sheet.hGap);
  *top = int64_t(sheet.topMargin) + int64_t(row - 1) * (int64_t(sheet.labelHeight) + sheet.vGap);
  const int extraColumn = getGutterExtraCol(sheet);
  // A gutter column of 2 shifts column 3 and those after it; 0 means no gutter.
  if (extraColumn > 0 && column > extraColumn) *left += getGutterExtraWidth(sheet);
}

// Measures to the far edges of the last label, taking a count of 0 as 1. The needed size is handed
// out even when the answer is false.
bool QvSheetHoldsLabels(const LabelLayout& sheet, int64_t* neededWidth, int64_t* neededHeight) {
  const int across = std::max(QvLabelCount(sheet.across), 1);
  const int down = std::max(QvLabelCount(sheet.down), 1);
  int64_t left, top;
  QvLabelPosition(sheet, across, down, &left, &top);
  const int64_t width = left + sheet.labelWidth;
  const int64_t height = top + sheet.labelHeight;
  if (neededWidth) *neededWidth = width;
  if (neededHeight) *neededHeight = height;
  // A sheet with neither side set has no limit.
  if (sheet.sheetWidth == 0 && sheet.sheetHeight == 0) return true;
  return width <= sheet.sheetWidth && height <= sheet.sheetHeight;
}

// scale is the number of layout units in 1/720 inch.
bool QvSheetWithinBounds(const LabelLayout& sheet, int scale) {
  const int64_t labels = int64_t(std::max(QvLabelCount(sheet.across), 1)) * std::max(QvLabelCount(sheet.down), 1);
  // 1 mm is 720 / 25.4 units of 1/720 inch: a side is short when 25.4 x side < 720.
  const auto shortSide = [scale](int32_t side) { return int64_t(side) * 254 < int64_t(7200) * scale; };
  return labels <= kSheetMaxLabels && !shortSide(sheet.labelWidth) && !shortSide(sheet.labelHeight);
}

// One side over the limit is enough to show the message and refuse the page.
bool QvPdfPageFits(double width, double height) {
  if (width <= kPdfMaxPageSide && height <= kPdfMaxPageSide) return true;
  char size[96];
  std::snprintf(size, sizeof size, "a page of %.0f x %.0f points", width, height);
  QvDocumentMessageWith(kMsgPdfPageTooLarge, size);
  return false;
}

// Multiplies the lengths by 1000, clamped to 32 bits. across and down are copied unscaled, since a
// factor would destroy their packing.
LabelLayout QvSheetOutputLayout(const LabelLayout& sheet) {
  LabelLayout out = sheet;
  auto scaled = [](int32_t v) {
    return int32_t(std::clamp<int64_t>(int64_t(v) * 1000, INT32_MIN, INT32_MAX));
  };
  // A length added to LabelLayout must be listed here too, or it stays unscaled.
  for (int32_t LabelLayout::*field : {&LabelLayout::leftMargin, &LabelLayout::topMargin, &LabelLayout::hGap,
                                      &LabelLayout::vGap, &LabelLayout::labelWidth, &LabelLayout::labelHeight,
                                      &LabelLayout::sheetWidth, &LabelLayout::sheetHeight})
    out.*field = scaled(sheet.*field);
  return out;
}
