// The symbols that are not single-row linear codes: GS1 DataBar row by row
// (stacked kinds and a composite component above the linear part), the
// matrix codes module by module, and PDF417 in its three-row form.
#include <algorithm>
#include <cstring>
#include <vector>

#include "drawingcode/Renderer.h"

using Tyvra::AOFont;
using Tyvra::AOFontManager;
using Tyvra::AVDC;
using Tyvra::UtString;

namespace {

// Modules of a width-string byte: bars 1 to 126 positive, spaces 128 to 255
// (256 less the byte) negative, anything else 0.
int Modules(unsigned char b) {
  // CR would count here as a bar of 13 modules, so callers must end a row before it.
  if (b >= 1 && b <= 126) return b;
  if (b >= 128) return -(256 - b);
  return 0;
}

// Draws the bars of one row (bytes from..to) at y, height h; x starts at 0
// and runs over spaces and bars; with skipFirst the first bar is left out.
void DrawRow(AVDC* dc, const unsigned char* w, int from, int to, double module, long border, double y, double h,
             bool skipFirst) {
  // Kept as a double and truncated only when drawing, so rounding errors do not add up along the
  // row.
  double x = 0;
  bool first = true;
  int i = from;
  while (i < to) {
    const int m = Modules(w[i]);
    if (m < 0) {
      x += -m * module;
      ++i;
      continue;
    }
    if (m == 0) {
      ++i;
      continue;
    }
    // Neighbouring bar bytes are joined into one rectangle. At 1.5 pixels a module, two single
    // bars drawn apart would each be cut to 1 pixel, while the joined run is 3 pixels wide.
    int run = 0;
    while (i < to && Modules(w[i]) > 0) run += Modules(w[i++]);
    const double bar = run * module;
    // A bar left out still moves x on below, so the rest of the row keeps its place.
    if (!(skipFirst && first)) dc->FillRectangle(int(x + border), int(y + border), int(bar), int(h));
    first = false;
    x += bar;
  }
}

AOFont FontAt(const char* name, double pixels) {
  return AOFontManager::GetFontManager()->GetNamedFont(UtString(name), short(pixels));
}

// Splits the width string into rows, draws the composite rows from the top, then the linear rows
// with their separators, and last the text line. Returns 0 in every case, so the result tells
// nothing about success.
int DrawDataBar(const Barcode& rec, AVDC* dc, int width, int height, float moduleWidth, long border) {
  const double u = moduleWidth;
  const double scale = gRendererScale;
  const bool text = rec.showTextBelow == 1;
  const int variant = rec.variant;
  const bool expanded = variant == kVarDataBarExpandedStacked || variant == kVarDataBarCoupon;
  double y0 = rec.originY;
  // Height kept free for the text below. The coupon reserves none, because its text goes above and
  // pushes y0 down instead.
  const int t = text && variant != kVarDataBarCoupon ? int(rec.textHeight * scale) : 0;
  if (variant == kVarDataBarCoupon && text) {
    y0 += int(rec.textSize * scale);
    AOFont font = FontAt(rec.aboveFont, int(rec.textSize * scale));
    const UtString above(rec.textAbove);
    const float tw = dc->GetUtStringWidth(above, font);
    dc->DrawUtString(above, font, float(rec.originX + (width - tw) / 2), float(y0 + border));
  }

  // Row starts; the end of the last row is appended.
  const auto* w = reinterpret_cast<const unsigned char*>(rec.widths);
  // Both the shared length and the record's must still belong to this symbol; the shorter one
  // wins.
  const int length = std::clamp(std::min(cu_len, rec.widthsLength), 0, int(sizeof rec.widths) - 1);
  std::vector<int> starts;
  int p = 0;
  while (p < length) {
    starts.push_back(p);
    const unsigned char* cr = static_cast<const unsigned char*>(std::memchr(w + p, 13, size_t(length - p)));
    p = cr ? int(cr - w) + 1 : length;
  }
  // The extra entry gives the last row an end too. With length 30 and CRs at 10 and 21 the starts
  // are 0, 11, 22 and 30: three rows, or two once the text line is taken off. A CR at the very end
  // adds no empty row.
  starts.push_back(p);
  int rows = int(starts.size()) - 1;
  if (text && rows > 0) --rows;
  if (rows <= 0) return 0;
  auto rowEnd = [&](int r) {
    int e = starts[size_t(r) + 1];
    if (e > starts[size_t(r)] && w[e - 1] == 13) --e;
    return e;
  };

  // Number of rows above the linear part, separator included. A stacked symbol keeps its last 3
  // rows and the omnidirectional one its last 5, so 8 stacked rows give 5. The expanded kinds use
  // the shared stackrows and raise it by one, so a second drawing would start from the raised
  // value.
  int linear = 0;
  if (variant == kVarDataBarStacked && rows > 3) linear = rows - 3;
  else if (variant == kVarDataBarStackedOmni && rows > 5) linear = rows - 5;
  else if (expanded && stackrows > 0 && stackrows < rows) linear = stackrows + 1, ++stackrows;
  else if (variant != kVarDataBarStacked && variant != kVarDataBarStackedOmni && !expanded && rows > 1)
    linear = rows - 1;
  // Leaves at least one linear row: 4 rows with stackrows 3 would otherwise give 4.
  linear = std::min(linear, rows - 1);

  // The composite component, its last row the separator.
  for (int r = 0; r < linear; ++r) {
    const bool separator = r == linear - 1;
    // The separator is drawn two modules high but y0 moves on by about one, so the linear bars
    // overlap its lower half. At 3 pixels a module it is 6 high and the bars start 3 below its
    // top.
    DrawRow(dc, w, starts[size_t(r)], rowEnd(r), u, border, y0, separator ? 2 * u : 4 * u, true);
    if (separator) y0 += int(2 * u) - int(u);
    else y0 += int(4 * u);
  }

  const double H = height;
  double h = H;
  const int n = rows - linear;
  if (variant == kVarDataBarStacked) {
    h = (H - y0 - t) / 2;
  } else if (variant == kVarDataBarStackedOmni) {
    h = (H - y0 - t) / 2;
    if (text) h -= lineHeight / 2;
  } else if (expanded) {
    // Each further bar row brings three separator rows, so 5 rows hold 2 bar rows and 9 hold 3.
    // With 200 pixels free, 5 rows and a 2-pixel module, h is 200 / 2 - 2 = 98.
    const int q = n / 4, bars = std::max(1, n - 3 * q);
    h = (H - y0 - t) / bars - u;
  }

  double pos = y0, b = 0, next = 0;
  // Phase 0 is the first bar row, 1 a separator row and 2 a later bar row. b holds the lower edge
  // of the last bar row and next the top of the one to come. For the omnidirectional kind with h
  // 50, u 2 and pos 0, bars end at 47, separators start at 47, 49 and 51, and the second bar row
  // starts at 53.
  int phase = 0;
  for (int k = 0; k < n; ++k) {
    const int r = linear + k;
    double y = pos, height2 = h;
    if (phase == 0) {
      y = pos;
      if (variant == kVarDataBarStackedOmni || expanded) {
        height2 = h - 1.5 * u;
        b = pos + h - 1.5 * u;
      } else if (variant == kVarDataBarStacked) {
        height2 = h - u;
        b = pos + h - u;
      } else {
        height2 = h - t;
      }
    } else if (phase == 1) {
      height2 = u;
      switch (k % 4) {
        case 1:
          y = b;
          if (variant != kVarDataBarStackedOmni && !expanded) next = b + u;
          break;
        case 2:
          y = b + u;
          break;
        default:
          y = b + 2 * u;
          next = b + 3 * u;
          break;
      }
    } else {
      y = next;
      height2 = h;
      if (expanded) b = y + h;
    }
    DrawRow(dc, w, starts[size_t(r)], rowEnd(r), u, border, y, height2, false);
    const int number = k + 1;
    if (variant == kVarDataBarStacked) {
      phase = std::min(number, 2);
    } else if (expanded) {
      // The expanded kinds repeat in fours: after row 4 comes a bar row, after row 5 separators
      // again. The omnidirectional kind below makes each change once.
      if (number % 4 == 0) phase = 2;
      else if (number % 4 == 1) phase = 1;
    } else if (number == 1 || number == 4) {
      phase = std::min(phase + 1, 2);
    }
  }

  if (text && variant != kVarDataBarCoupon) {
    AOFont font = FontAt(rec.belowFont, int(rec.textSize * scale));
    // The row taken off the count earlier is the text line; trailing CRs and zeros are dropped so
    // that they do not widen the measured text.
    const int from = starts[size_t(rows)];
    int to = length;
    while (to > from && (w[to - 1] == 13 || w[to - 1] == 0)) --to;
    const UtString line(reinterpret_cast<const char*>(w + from), to - from);
    const float tw = dc->GetUtStringWidth(line, font);
    float x = float(border);
    if (rec.alignment == 1) x = float(width / 2) - tw / 2;
    else if (rec.alignment == 2) x = float(width - border) - tw;
    dc->DrawUtString(line, font, x, float(H - 0.5 * u - border));
  }
  return 0;
}

// Cells of a module form: bands of rowsPerLine module rows, each cell of a
// column's byte (less base) set from the top bit down; cellHeight a module
// row. Returns the columns of the first line.
int DrawBands(const Barcode& rec, AVDC* dc, int module, int x, int y, unsigned char base, int rowsPerLine,
              int cellHeight) {
  const auto* w = reinterpret_cast<const unsigned char*>(rec.widths);
  const int length = std::clamp(rec.widthsLength, 0, int(sizeof rec.widths) - 1);
  // Bit of the uppermost module row. With base 'e' and 4 rows it is 8, so the byte 'n' (9 above
  // 'e') sets the top and bottom cells. Zero or an out-of-range value draws nothing but still
  // takes up a column.
  const int top = 1 << (rowsPerLine - 1);
  int firstLine = -1;
  int cy = rec.originY + y, cx = x, column = 0;
  for (int i = 0; i < length; ++i) {
    const unsigned char c = w[i];
    if (c == 13) {
      if (firstLine < 0) firstLine = column;
      cy += rowsPerLine * cellHeight;
      cx = x;
      column = 0;
      continue;
    }
    const int bits = int(c) - int(base);
    if (bits > 0 && bits < 2 * top)
      for (int row = 0; row < rowsPerLine; ++row)
        if (bits & (top >> row)) dc->FillRectangle(rec.originX + cx, cy + row * cellHeight, module, cellHeight);
    cx += module;
    ++column;
  }
  // Without any CR the whole string is the first line.
  if (firstLine < 0) firstLine = column;
  return firstLine;
}

}  // namespace

int DrawDatabarStacked(const Barcode& record, AVDC* context, int, int width, int height, float module, long border, int,
                       int) {
  return DrawDataBar(record, context, width, height, module, border);
}

// Signed bytes read the same way: -5 to -1 are 251 to 255.
int DrawDatabarStackedFM(const Barcode& record, AVDC* context, int, int width, int height, float module, long border,
                         int, int) {
  return DrawDataBar(record, context, width, height, module, border);
}

// A nonzero hide only measures and never touches the context. The width is worked out from scale
// while cells are module pixels wide, so the two agree when module is 2 * scale: 26 columns at
// scale 3 give 156.
int drawDatamatrix(const Barcode& record, AVDC* context, int scale, int hide, int, int module, int x, int y) {
  if (hide != 0) {
    // Measuring only: the first line's length.
    const void* cr = std::memchr(record.widths, 13, size_t(std::clamp(record.widthsLength, 0, int(sizeof record.widths))));
    const int first = cr ? int(static_cast<const char*>(cr) - record.widths) : record.widthsLength;
    return first * 2 * scale;
  }
  return DrawBands(record, context, module, x, y, 'e', 4, module) * 2 * scale;
}

// Each line covers three module rows of three modules, so it is nine modules high. 'H' (4 above
// 'D') sets only the top one.
int drawPdf417(const Barcode& record, AVDC* context, int module, int x, int y) {
  return DrawBands(record, context, module, x, y, 'D', 3, 3 * module) * module;
}
