/*
 * Compares pictures of bar codes and matrix symbols with what should have been drawn. The checks
 * answer with a string that is empty on a match and otherwise says what differs. Linear rows are
 * cut into runs by MeasureRow and compared by CompareBars after scaling, so no module width is
 * needed; grids are sampled at the module centres inside the dark area and compared row by row.
 * The remaining functions reshape a picture or widen one bar in an EPS text.
 */
#include "common/Bars.h"

#include "state/Shared.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qvtest {

// The runs start and end with a bar, as the light pixels outside the first and last dark one are
// left out. With threshold 128 the pixels 255 0 0 255 0 255 give a bar of 2, a space of 1 and a
// bar of 1. A row outside the picture, or one with nothing dark, gives no runs.
std::vector<Element> MeasureRow(const Bitmap& b, int y, int threshold) {
  std::vector<Element> runs;
  if (y < 0 || y >= b.height) return runs;
  int first = -1, last = -1;
  for (int x = 0; x < b.width; ++x)
    if (b.at(x, y) < threshold) {
      if (first < 0) first = x;
      last = x;
    }
  if (first < 0) return runs;
  for (int x = first; x <= last; ++x) {
    const bool dark = b.at(x, y) < threshold;
    if (!runs.empty() && runs.back().bar == dark) {
      ++runs.back().width;
      ++runs.back().bytes;
    } else {
      runs.push_back({dark, 1, 1});
    }
  }
  return runs;
}

std::string CompareBars(const std::vector<Element>& measured, const std::vector<Element>& expectedAll,
                        double tolerancePx) {
  // Measured rows carry no quiet zones, so the expected ones must lose theirs before the counts
  // can agree.
  const std::vector<Element> expected = TrimQuietZones(expectedAll);
  char why[160];
  if (measured.size() != expected.size()) {
    std::snprintf(why, sizeof why, "%zu bars and spaces measured, %zu expected", measured.size(), expected.size());
    return why;
  }
  double spanMeasured = 0, spanExpected = 0;
  for (size_t i = 0; i < measured.size(); ++i) {
    spanMeasured += measured[i].width;
    spanExpected += expected[i].width;
  }
  // Two empty lists pass the count check and end here, so comparing nothing with nothing is a
  // mismatch and the division below never meets a zero.
  if (spanExpected <= 0) return "nothing expected";
  // The expected widths may be in any unit. For 1, 2, 1 against 3, 5, 3 pixels the scale is 11 / 4
  // = 2.75, the wanted widths are 2.75, 5.5 and 2.75, and the largest difference is 0.5. A symbol
  // drawn too large or too small as a whole is therefore not noticed here.
  const double scale = spanMeasured / spanExpected;
  for (size_t i = 0; i < measured.size(); ++i) {
    const double want = expected[i].width * scale;
    if (measured[i].bar != expected[i].bar || std::fabs(measured[i].width - want) > tolerancePx) {
      std::snprintf(why, sizeof why, "element %zu: %s of %d pixels, expected %s of %.1f", i,
                    measured[i].bar ? "bar" : "space", measured[i].width, expected[i].bar ? "bar" : "space", want);
      return why;
    }
  }
  return "";
}

// One matching pixel row is enough. When none matches, the reported row is the first with the most
// runs, which is likelier to cross the bars than a row with only a few.
std::string BarsInBitmap(const Bitmap& b, const std::vector<Element>& expected, double tolerancePx) {
  std::string best = "no dark pixel in the picture";
  size_t mostBars = 0;
  for (int y = 0; y < b.height; ++y) {
    const std::vector<Element> runs = MeasureRow(b, y);
    if (runs.empty()) continue;
    const std::string why = CompareBars(runs, expected, tolerancePx);
    if (why.empty()) return "";
    if (runs.size() > mostBars) {
      mostBars = runs.size();
      best = "row " + std::to_string(y) + ": " + why;
    }
  }
  return best;
}

std::string BandsInBitmap(const Bitmap& b, const std::vector<std::string>& bandRows, double bandPx,
                          double tolerancePx) {
  int top = -1;
  for (int y = 0; y < b.height && top < 0; ++y)
    if (!MeasureRow(b, y).empty()) top = y;
  if (top < 0) return "no dark pixel in the picture";
  // The longest unbroken dark stretch down from the top row, over all columns. It equals the
  // height of the symbol only if some bar is dark through all the bands.
  int height = 0;
  for (int x = 0; x < b.width; ++x) {
    int y = top;
    while (y < b.height && b.at(x, y) < 128) ++y;
    height = std::max(height, y - top);
  }
  const double bands = double(bandRows.size());
  if (std::fabs(height - bandPx * bands) > 3.0)
    return "the tallest bar is " + std::to_string(height) + " pixels, not " + std::to_string(bandPx * bands);
  for (size_t k = 0; k < bandRows.size(); ++k) {
    const std::vector<Element> expected = RowElements(bandRows[k]).elements;
    // Three rows inside each band, clear of its edges, where rounding may mix two bands. With
    // bands of 30 pixels, band 1 is read 34, 45 and 55 rows below the top.
    for (double at : {0.15, 0.5, 0.85}) {
      const int y = top + int((double(k) + at) * bandPx);
      const std::string why = CompareBars(MeasureRow(b, y), expected, tolerancePx);
      if (!why.empty()) return "band " + std::to_string(k) + ", row " + std::to_string(y) + ": " + why;
    }
  }
  return "";
}

namespace {

// The smallest rectangle that holds every pixel darker than threshold;
// false when there is none.
bool DarkArea(const Bitmap& b, int threshold, int* x0, int* y0, int* x1, int* y1) {
  *x0 = b.width;
  *y0 = b.height;
  *x1 = *y1 = -1;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (b.at(x, y) < threshold) {
        *x0 = std::min(*x0, x);
        *x1 = std::max(*x1, x);
        *y0 = std::min(*y0, y);
        *y1 = std::max(*y1, y);
      }
  // Without a dark pixel x1 is still -1, which DarkPartFramed also tests for itself.
  return *x1 >= 0;
}

// Runs of pixel rows down the dark area that sample alike at the centre of
// every module column of a symbol `columns` modules wide ('1' dark).
struct SampledRun {
  // One character for each module column.
  std::string row;
  // How many pixel rows in succession gave this same row.
  int height;
};
std::vector<SampledRun> SampledRuns(const Bitmap& b, size_t columns, int threshold) {
  std::vector<SampledRun> runs;
  int x0, y0, x1, y1;
  if (!DarkArea(b, threshold, &x0, &y0, &x1, &y1)) return runs;
  // The dark area must span exactly the given columns, which is why callers pass the width of the
  // trimmed grid. An area from x 10 to 51 with 21 columns gives modules of 2 pixels, sampled at
  // 11, 13 and so on up to 51.
  const double module = double(x1 + 1 - x0) / double(columns);
  for (int y = y0; y <= y1; ++y) {
    std::string row;
    for (size_t c = 0; c < columns; ++c) {
      const int x = std::min(x1, int(x0 + (double(c) + 0.5) * module));
      row.push_back(b.at(x, y) < threshold ? '1' : '0');
    }
    if (!runs.empty() && runs.back().row == row) ++runs.back().height;
    else runs.push_back({row, 1});
  }
  return runs;
}

// The grid's rows with repeats of a row counted once.
std::vector<std::string> DistinctRows(const ModuleGrid& g) {
  // Only neighbours are merged: A A B A becomes A B A.
  std::vector<std::string> rows;
  for (const std::string& row : g)
    if (rows.empty() || rows.back() != row) rows.push_back(row);
  return rows;
}

}  // namespace

std::string ModulesInBitmap(const Bitmap& b, const ModuleGrid& grid, int threshold) {
  const ModuleGrid g = TrimGrid(grid);
  if (g.empty() || g[0].empty()) return "the grid has no dark module";
  // Only the sequence of patterns is compared. Equal neighbouring rows are merged on both sides,
  // so row heights do not count here; ModuleRowSpans measures those.
  const std::vector<SampledRun> runs = SampledRuns(b, g[0].size(), threshold);
  if (runs.empty()) return "nothing dark in the picture";
  // The distinct rows seen down the dark area: a row seen on one pixel row
  // only is an edge between two rows.
  std::vector<std::string> seen;
  // Dropping a single-pixel run can bring two equal rows together, so they are merged again to
  // stay comparable with DistinctRows.
  for (const SampledRun& r : runs)
    if (r.height >= 2 && (seen.empty() || seen.back() != r.row)) seen.push_back(r.row);
  const std::vector<std::string> want = DistinctRows(g);
  // Running to the longer list reports missing rows as well as surplus ones.
  for (size_t i = 0; i < std::max(want.size(), seen.size()); ++i) {
    const std::string a = i < want.size() ? want[i] : "(none)";
    const std::string m = i < seen.size() ? seen[i] : "(none)";
    if (a != m)
      return "row " + std::to_string(i) + " of " + std::to_string(want.size()) + ": expected " + a + ", drawn " + m +
             " (" + std::to_string(seen.size()) + " rows drawn)";
  }
  return "";
}

std::vector<RowSpan> ModuleRowSpans(const Bitmap& b, const ModuleGrid& grid, int threshold) {
  const ModuleGrid g = TrimGrid(grid);
  const std::vector<std::string> want = DistinctRows(g);
  // One entry for each distinct row; a row that is not found keeps the default RowSpan.
  std::vector<RowSpan> spans(want.size());
  if (g.empty() || g[0].empty()) return spans;
  const std::vector<SampledRun> runs = SampledRuns(b, g[0].size(), threshold);
  int x0, y0, x1, y1;
  // SampledRuns does not tell where its first run begins, so the top of the dark area is looked up
  // again.
  if (!DarkArea(b, threshold, &x0, &y0, &x1, &y1)) return spans;
  size_t at = 0;
  int y = y0;  // the first pixel row of runs[at]
  // Both lists are walked once, in order. With y0 at 10 and runs of A 5 high, an edge 1 high and B
  // 8 high, the spans are 10 with 5 and 16 with 8. Once a row is not found the runs are used up,
  // and the rows after it stay unfilled too.
  for (size_t i = 0; i < want.size(); ++i) {
    while (at < runs.size() && runs[at].row != want[i]) y += runs[at++].height;  // edges between rows
    if (at == runs.size()) break;
    spans[i] = {y, runs[at].height};
    y += runs[at++].height;
  }
  return spans;
}

std::vector<int> ModuleRowHeights(const Bitmap& b, const ModuleGrid& grid, int threshold) {
  std::vector<int> heights;
  for (const RowSpan& s : ModuleRowSpans(b, grid, threshold)) heights.push_back(s.height);
  return heights;
}

const std::vector<DataBarForm>& DataBarForms() {
  static const std::vector<DataBarForm> forms = {
      {"DataBar14", kVarDataBar14, "0950110153000", "", 1, 0},
      {"Truncated", kVarDataBarTruncated, "0950110153000", "", 1, 0},
      {"Limited", kVarDataBarLimited, "0950110153000", "", 1, 0},
      {"Expanded", kVarDataBarExpanded, "(01)09501101530003(3103)000123", "", 1, 0},
      {"Stacked", kVarDataBarStacked, "0950110153000", "", 2, 1},
      {"StackedOmni", kVarDataBarStackedOmni, "0950110153000", "", 2, 3},
      {"ExpandedStackedTwoRows", kVarDataBarExpandedStacked, "(01)09501101530003(3103)000123", "4", 2, 3},
      {"ExpandedStackedFourRows", kVarDataBarExpandedStacked, "(01)98898765432106(3202)012345(15)991231", "2", 4,
       3},
  };
  return forms;
}

std::string DataBarRowHeightsFault(const std::vector<int>& heights, const DataBarForm& form, double modulePx,
                                   double barsPx) {
  // Four bar rows with three rows between neighbours make 4 + 3 * 3 = 13; a single bar row makes
  // 1.
  const size_t rows = size_t(form.barRows + (form.barRows - 1) * form.between);
  if (heights.size() != rows)
    return std::to_string(heights.size()) + " rows, not " + std::to_string(rows);
  int total = 0;
  for (size_t i = 0; i < rows; ++i) {
    if (heights[i] < 0) return "row " + std::to_string(i) + " is not drawn";
    total += heights[i];
    // With three rows between, the bar rows are 0, 4, 8 and 12, and the others should be one
    // module high. Bar rows are held against the first one only; the total below checks their
    // actual size.
    const bool barRow = i % size_t(form.between + 1) == 0;
    const double want = barRow ? heights[0] : modulePx;
    if (std::fabs(heights[i] - want) > (barRow ? 1.0 : 1.5))
      return "row " + std::to_string(i) + " is " + std::to_string(heights[i]) + " pixels high, not " +
             std::to_string(want);
  }
  if (std::fabs(total - barsPx) > 2.0)
    return "the rows are " + std::to_string(total) + " pixels high together, not " + std::to_string(barsPx);
  return "";
}

Bitmap DarkPartFramed(const Bitmap& b, int marginPx) {
  int x0, y0, x1, y1;
  DarkArea(b, 128, &x0, &y0, &x1, &y1);
  Bitmap page;
  // Nothing dark gives an empty picture, without even the margin.
  if (x1 < 0) return page;
  page.width = x1 - x0 + 1 + 2 * marginPx;
  page.height = y1 - y0 + 1 + 2 * marginPx;
  page.px.assign(size_t(page.width) * size_t(page.height), 255);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      page.px[size_t(y - y0 + marginPx) * size_t(page.width) + size_t(x - x0 + marginPx)] = b.at(x, y);
  return page;
}

Bitmap TurnClockwise(const Bitmap& b, int angle) {
  if (angle % 360 == 0) return b;
  Bitmap o;
  // The angle is expected to be 0, 90, 180 or 270; the last branch below does the half turn.
  const bool quarter = angle == 90 || angle == 270;
  o.width = quarter ? b.height : b.width;
  o.height = quarter ? b.width : b.height;
  o.px.resize(b.px.size());
  for (int y = 0; y < o.height; ++y)
    for (int x = 0; x < o.width; ++x) {
      // Each target pixel looks up its source, so none is left unset. At 90 degrees, in a picture
      // 3 wide and 2 high, target (1, 0) takes source (0, 0): the top left corner moves to the top
      // right.
      int sx, sy;
      if (angle == 90) {
        sx = y;
        sy = b.height - 1 - x;
      } else if (angle == 270) {
        sx = b.width - 1 - y;
        sy = x;
      } else {
        sx = b.width - 1 - x;
        sy = b.height - 1 - y;
      }
      o.px[size_t(y) * size_t(o.width) + size_t(x)] = b.at(sx, sy);
    }
  return o;
}

std::string WidenEpsBar(const std::string& eps, int n, double points) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : eps) {
    line += c;
    if (c == '\r') lines.push_back(line), line.clear();
  }
  // The piece after the last carriage return is kept too, even when empty, so joining the lines
  // gives back the same text.
  lines.push_back(line);
  int bar = 0;
  bool ink = false;
  for (size_t i = 0; i + 5 < lines.size(); ++i) {
    // Remembers whether the latest colour line set pure black, so that shapes filled in another
    // colour are not counted as bars.
    if (lines[i].size() > 3 && lines[i].compare(lines[i].size() - 3, 3, " k\r") == 0) ink = lines[i] == "0 0 0 1 k\r";
    // A bar is a path whose move line is followed five lines later by the fill; the four lines
    // between are left to be its other points and its closing.
    if (!ink || lines[i].find(" m\r") == std::string::npos || lines[i + 5] != "f\r") continue;
    // Bars count from 1. If there are fewer than n, the text comes back unchanged.
    if (++bar != n) continue;
    // Points 1 and 2 are the right edge.
    for (size_t k : {i + 1, i + 2}) {
      double x, y;
      char op;
      std::sscanf(lines[k].c_str(), "%lf %lf %c", &x, &y, &op);
      char text[64];
      // Only x moves: an edge at 12 widened by 0.5 is written as 12.500000. A negative value makes
      // the bar narrower.
      std::snprintf(text, sizeof text, "%.6f %.6f %c\r", x + points, y, op);
      lines[k] = text;
    }
    break;
  }
  std::string out;
  for (const std::string& l : lines) out += l;
  return out;
}

}  // namespace qvtest
