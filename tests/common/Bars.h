// Bars read back from a picture: a rendered linear or postal symbol measured
// pixel by pixel, and compared with the elements the element string says.
#pragma once

#include <string>
#include <vector>

#include "common/Elements.h"

namespace qvtest {

// One pixel row of a bitmap as runs of dark (bar, grey below threshold) and
// light pixels, from its first dark pixel to its last; widths in pixels.
std::vector<Element> MeasureRow(const Bitmap& b, int y, int threshold = 128);

// Empty when the measured runs are the expected elements (their quiet zones
// trimmed) at one scale: as many bars and spaces, in the same order, each
// within tolerancePx pixels of its expected width times the scale (the
// measured span over the expected span). Otherwise what differs first.
std::string CompareBars(const std::vector<Element>& measured, const std::vector<Element>& expected,
                        double tolerancePx = 1.5);

// Looks through every pixel row of the bitmap for one that crosses exactly
// the expected bars (CompareBars). Empty when a row does; otherwise the
// difference found on the row that crosses the most bars.
std::string BarsInBitmap(const Bitmap& b, const std::vector<Element>& expected, double tolerancePx = 1.5);

// A postal symbol, whose element string holds one row per band: empty when
// the bars hang from the first pixel row with a dark pixel, the tallest bar
// is bandPx times the band count high (within 3 pixels), and pixel rows near
// the top, in the middle and near the bottom of each band cross exactly the
// bars of its row (CompareBars). Otherwise what differs first.
std::string BandsInBitmap(const Bitmap& b, const std::vector<std::string>& bandRows, double bandPx,
                          double tolerancePx = 2.0);

// A two-dimensional symbol (matrix or module rows) drawn alone in the bitmap:
// empty when sampling the centre of every module column, on every pixel row
// of the dark area, gives the rows of the grid from top to bottom (pixel rows
// that repeat the row above, and rows seen on one pixel row only, the edges
// between rows, counted once; the grid's repeated rows too). The grid is
// trimmed of its light border, which the dark area then spans. Otherwise
// what differs first.
std::string ModulesInBitmap(const Bitmap& b, const ModuleGrid& grid, int threshold = 128);

// The heights in pixels of the grid's rows as drawn, top first, measured as
// ModulesInBitmap samples them; rows that repeat the row above count as one
// (so the result has one height for each such run), and pixel rows that
// sample as no row of the grid (the edges between rows) count for none.
// -1 for a row not found in order.
std::vector<int> ModuleRowHeights(const Bitmap& b, const ModuleGrid& grid, int threshold = 128);
// The same rows with the first pixel row of each (top 0); height -1 for a
// row not found in order.
struct RowSpan {
  int top = -1;
  int height = -1;
};
std::vector<RowSpan> ModuleRowSpans(const Bitmap& b, const ModuleGrid& grid, int threshold = 128);

// The forms of GS1 DataBar as the row-height tests draw them: one-row forms,
// and stacked forms whose bar rows have separator rows between them.
struct DataBarForm {
  const char* name;
  int variation;
  const char* data;
  const char* segments;  // segments a row of the expanded stacked forms, else ""
  int barRows;
  int between;           // separator rows between two bar rows
};
const std::vector<DataBarForm>& DataBarForms();
// Empty when row heights in pixels (ModuleRowHeights of the symbol's module
// rows) are those of the form: its bar rows alike (within 1 pixel), each
// separator row one module high (within 1.5) and all together the bar
// height (within 2); otherwise what differs first.
std::string DataBarRowHeightsFault(const std::vector<int>& heights, const DataBarForm& form, double modulePx,
                                   double barsPx);

// The dark part of a bitmap (grey below 128) with a white margin of
// marginPx on every side, as the symbol would stand on a page of its own;
// empty when nothing is dark.
Bitmap DarkPartFramed(const Bitmap& b, int marginPx = 40);

// The bitmap turned clockwise by angle (0, 90, 180, 270): undoes a turn of
// the renderers, which turn counterclockwise.
Bitmap TurnClockwise(const Bitmap& b, int angle);

// An EPS the system wrote with its n-th bar path (1-based; the five-point
// paths after the first fill colour other than white, "0 0 0 1 k") widened
// to the right by points: a symbol out of specification for the verifier.
std::string WidenEpsBar(const std::string& eps, int n, double points);

}  // namespace qvtest
