// Measurement units and sheet geometry. Sheet lengths are held in 1/720
// inch, item rectangles in points (10 internal units); the user sees and
// types lengths in the unit gMeasType. The label counts of a sheet record
// are packed: count + 1280 x extra value (the extra-gutter column in
// `across`, the extra-gutter width in 1/720 inch in `down`).
#pragma once

#include <string>

#include "state/Shared.h"

// A length in the unit gMeasType to 1/720 inch, and back. A unit the
// conversions do not know gives 0.
double convertFromMeas(double length);
double convertToMeas(double length720);
// The same as convertToMeas; the label-width field of the layout dialog uses it.
double convertToMeas2(double length720);
// A length in 1/720 inch as the user reads it in the unit gMeasType: at the
// unit's usual precision (inches to 3 decimals, centimetres to 2,
// millimetres and points to 1), without trailing zeros ("210", "8.268").
std::string QvLengthText(double length720);
// A length from one unit to another through 1/720 inch; a target unit
// outside 0..4 gives the internal value.
double convertMeas(double value, int fromUnit, int toUnit);

// The count of a packed field (modulo 1280) and its extra value (divided by
// 1280, unsigned).
int QvLabelCount(int32_t packed);
int QvPackedExtra(int32_t packed);
int32_t QvPackCount(int count, int extra);
// The extra-gutter column (0: none) and the extra-gutter width (1/720 inch).
int getGutterExtraCol(LabelLayout layout);
int getGutterExtraWidth(LabelLayout layout);

// The top-left corner of the label in column c and row r (both from 1), in
// the sheet's units; the extra gutter moves the columns after its column.
void QvLabelPosition(const LabelLayout& sheet, int column, int row, int64_t* left, int64_t* top);
// Whether the labels of a sheet fit its sheet size (a sheet size of 0 takes
// any); the needed width and height in the sheet's units.
bool QvSheetHoldsLabels(const LabelLayout& sheet, int64_t* neededWidth, int64_t* neededHeight);
// The bound on what a sheet may produce: at most kSheetMaxLabels labels on a
// page, and labels at least 1 mm on a side. A sheet beyond it is refused
// (message kMsgSheetUnbounded) before anything is written or printed.
constexpr int kSheetMaxLabels = 10000;
constexpr short kMsgSheetUnbounded = 133;
// Whether a sheet (lengths in 1/720 inch, or in units of 1/(720 x scale)
// inch) keeps within that bound.
bool QvSheetWithinBounds(const LabelLayout& sheet, int scale = 1);
// The largest side of a PDF page, in points (200 inches): PDF readers take
// no larger page, and Ghostscript's PDF writer refuses one.
constexpr double kPdfMaxPageSide = 14400;
constexpr short kMsgPdfPageTooLarge = 96;
// Whether a PDF page of width x height points can be made; when not,
// message kMsgPdfPageTooLarge says so with the page's size.
bool QvPdfPageFits(double width, double height);
// The sheet of sheet output (labelBack3, lengths in 1/720 000 inch) for a
// sheet record in 1/720 inch.
LabelLayout QvSheetOutputLayout(const LabelLayout& sheet);
