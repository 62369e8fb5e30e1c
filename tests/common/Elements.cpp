/*
 * Looks up element bytes in a table of signed widths and turns them into runs of bars and spaces,
 * module strings or grids, and bitmaps. A linear buffer goes through ReadLinear to raw rows,
 * RowElements merges a row into runs, and those can be trimmed, classified, rounded to modules or
 * drawn. Stacked and matrix forms become a ModuleGrid, which TrimGrid and RenderGrid take further.
 * The shared state is one constant table, built at its first use.
 */
#include "common/Elements.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvtest {

namespace {

struct AlphabetEntry {
  // Signed: above zero for a bar, below zero for a space. Readers take the kind of an element from
  // this sign alone.
  int width;
  int mini;  // Laetus Mini width, 0 when it is the same
};

// The element alphabet as a table of 256 entries, written out from the
// published byte list: bars, their narrowed forms base + 1 to base + 5, spaces.
struct Alphabet {
  AlphabetEntry e[256];
  Alphabet() {
    // Every byte starts as 111, a width no entry below uses, so OracleIsElement can tell an
    // unlisted byte by its width.
    for (auto& x : e) x = {111, 0};
    // Fills the base and the codes after it: bar(130, 1016, 0, 5) sets 130 to 135. A range that
    // ran too far would overwrite the next base or be overwritten by it, depending on the order of
    // the calls.
    auto bar = [&](int b, int w, int mini, int shifted) {
      e[b] = {w, mini};
      for (int k = 1; k <= shifted; ++k) e[b + k] = {w, mini};
    };
    bar(130, 1016, 0, 5);
    bar(140, 2540, 0, 5);
    bar(150, 2235, 0, 5);
    bar(184, 1000, 0, 5);
    bar(190, 330, 350, 5);
    bar(196, 660, 650, 5);
    bar(202, 990, 1000, 5);
    bar(208, 1320, 0, 5);
    bar(214, 300, 0, 5);
    bar(220, 630, 0, 5);
    bar(227, 690, 0, 4);   // 232 is a base of its own
    bar(232, 1020, 0, 5);
    bar(238, 330, 350, 5);
    bar(20, 1000, 0, 0);
    bar(254, 990, 1000, 0);
    // The sign is added here, so the calls below give plain widths: space(58, 660, 650) stores
    // -660 and -650.
    auto space = [&](int b, int w, int mini) { e[b] = {-w, mini ? -mini : 0}; };
    space(32, 1016, 0);
    space(128, 1016, 0);
    space(41, 300, 0);
    space(46, 300, 0);
    space(42, 630, 0);
    space(43, 690, 0);
    space(44, 1020, 0);
    space(47, 3000, 0);
    space(162, 3000, 0);
    space(58, 660, 650);
    space(59, 330, 350);
    space(61, 990, 1000);
    space(63, 1320, 0);
    space(123, 1000, 0);
    space(160, 1000, 0);
    space(124, 2000, 0);
    space(161, 2000, 0);
    space(125, 2235, 0);
    space(129, 2540, 0);
    space(163, 4000, 0);
    space(255, 4000, 0);
  }
};

const Alphabet& alphabet() {
  static const Alphabet a;
  return a;
}

}  // namespace

int OracleWidth(unsigned char b, bool laetusMini) {
  const AlphabetEntry& x = alphabet().e[b];
  // A mini width of 0 falls back to the normal one: byte 190 gives 330 or 350, byte 130 gives 1016
  // either way.
  return laetusMini && x.mini ? x.mini : x.width;
}

bool OracleIsElement(unsigned char b) { return alphabet().e[b].width != 111; }

ElementRow RowElements(const std::string& row, bool laetusMini) {
  ElementRow r;
  for (unsigned char c : row) {
    // The byte is counted but still measured, so its 111 widens a bar beside it or makes a bar of
    // its own.
    if (!OracleIsElement(c)) ++r.unknownBytes;
    int w = OracleWidth(c, laetusMini);
    bool bar = w > 0;
    // Neighbours of one kind merge: bytes 190, 190, 59 give a bar of 660 from two bytes, then a
    // space of 330 from one.
    if (!r.elements.empty() && r.elements.back().bar == bar) {
      r.elements.back().width += std::abs(w);
      r.elements.back().bytes += 1;
    } else {
      r.elements.push_back({bar, std::abs(w), 1});
    }
  }
  return r;
}

LinearSymbol ReadLinear(const unsigned char* s, int len) {
  LinearSymbol out;
  std::string cur;
  int i = 0;
  // The last carriage return divides rows from text, so it is found first. Without one this stays
  // -1, the row loop never runs and the whole buffer is the tail.
  int lastCr = -1;
  for (int k = 0; k < len; ++k)
    if (s[k] == 13) lastCr = k;
  for (; i <= lastCr; ++i) {
    if (s[i] == 13) {
      out.rows.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(char(s[i]));
    }
  }
  std::string tail(reinterpret_cast<const char*>(s) + i, size_t(len - i));
  // An empty first row is left out because it would match the start of any tail and add a row that
  // is not there.
  if (!out.rows.empty() && !out.rows[0].empty() && tail.size() >= out.rows[0].size() &&
      tail.compare(0, out.rows[0].size(), out.rows[0]) == 0) {
    out.rows.push_back(out.rows[0]);
    out.lastRowOpen = true;
    tail.erase(0, out.rows[0].size());
  }
  // The cut comes after the open row is taken off, so it shortens just the text; zero bytes inside
  // rows are kept.
  size_t zero = tail.find('\0');
  if (zero != std::string::npos) tail.resize(zero);
  out.text = tail;
  return out;
}

std::vector<Element> TrimQuietZones(const std::vector<Element>& e) {
  size_t a = 0, b = e.size();
  while (a < b && !e[a].bar) ++a;
  while (b > a && !e[b - 1].bar) --b;
  // A row of nothing but spaces leaves a equal to b, and the result is empty.
  return std::vector<Element>(e.begin() + long(a), e.begin() + long(b));
}

std::string ElementsToModules(const std::vector<Element>& e, double moduleUm) {
  std::string m;
  for (const Element& x : e) {
    // Rounding absorbs small width differences: 1016 at a module of 330 is 3.08 and gives 3. An
    // element under half a module gives 0 and disappears from the string. moduleUm must be above
    // zero.
    int n = int(std::lround(x.width / moduleUm));
    m.append(size_t(std::max(n, 0)), x.bar ? '1' : '0');
  }
  return m;
}

std::string NarrowWide(const std::vector<Element>& e) {
  // Zero means that none of this kind has been seen yet, so the first width is taken as it is.
  int narrowBar = 0, narrowSpace = 0;
  for (const Element& x : e) {
    int& n = x.bar ? narrowBar : narrowSpace;
    if (n == 0 || x.width < n) n = x.width;
  }
  std::string out;
  for (const Element& x : e) {
    int n = x.bar ? narrowBar : narrowSpace;
    // The factor 1.5 in whole numbers. With a narrowest of 330 the limit is 990: a width of 660
    // gives 1320 and is wide, while 495 gives exactly 990 and stays narrow.
    out.push_back(x.width * 2 > n * 3 ? 'W' : 'N');
  }
  return out;
}

std::vector<Element> ModulesToElements(const std::string& modules, int moduleUm) {
  std::vector<Element> e;
  for (char c : modules) {
    // Any character other than '1' counts as a space. "110" at 330 becomes a bar of 660 and a
    // space of 330.
    bool bar = c == '1';
    if (!e.empty() && e.back().bar == bar) {
      e.back().width += moduleUm;
      e.back().bytes += 1;
    } else {
      e.push_back({bar, moduleUm, 1});
    }
  }
  return e;
}

namespace {

// Splits the bytes into lines at carriage returns; a last line without one counts.
std::vector<std::string> lines(const unsigned char* s, int len) {
  // Two carriage returns in a row keep an empty line between them, but one at the very end adds no
  // further line.
  std::vector<std::string> out;
  std::string cur;
  for (int i = 0; i < len; ++i) {
    if (s[i] == 13) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(char(s[i]));
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Each line becomes bitsPerByte grid rows, one per bit, and each byte one column in all of them.
// An empty line still adds its rows, without columns.
GridRead readBits(const unsigned char* s, int len, unsigned char base, int bitsPerByte) {
  GridRead r;
  for (const std::string& line : lines(s, len)) {
    std::vector<std::string> band;
    band.resize(size_t(bitsPerByte));
    for (unsigned char c : line) {
      int v = int(c) - int(base);
      if (v < 0 || v >= (1 << bitsPerByte)) {
        ++r.badBytes;
        // A bad byte becomes a light column instead of being skipped, so the columns after it keep
        // their places.
        v = 0;
      }
      // The highest bit goes to the top row: with four bits, 'e' + 10 is 1010 and reads dark,
      // light, dark, light downwards.
      for (int k = 0; k < bitsPerByte; ++k)
        band[size_t(k)].push_back((v >> (bitsPerByte - 1 - k)) & 1 ? '1' : '0');
    }
    for (auto& row : band) r.grid.push_back(row);
  }
  return r;
}

}  // namespace

GridRead ReadMatrix(const unsigned char* s, int len) { return readBits(s, len, 'e', 4); }

GridRead ReadThreeRow(const unsigned char* s, int len, unsigned char base) {
  return readBits(s, len, base, 3);
}

GridRead ReadModuleRows(const unsigned char* s, int len) {
  GridRead r;
  for (const std::string& line : lines(s, len)) {
    std::string row;
    for (unsigned char c : line) {
      if (!OracleIsElement(c)) ++r.badBytes;
      // An unlisted byte has the positive width 111, so it reads dark as well as being counted as
      // bad.
      row.push_back(OracleWidth(c) > 0 ? '1' : '0');
    }
    r.grid.push_back(row);
  }
  return r;
}

ModuleGrid TrimGrid(const ModuleGrid& g) {
  size_t width = 0;
  for (const auto& row : g) width = std::max(width, row.size());
  // Rows may differ in length; what a short row lacks counts as light, and the result comes out
  // rectangular.
  auto dark = [&](size_t y, size_t x) { return x < g[y].size() && g[y][x] == '1'; };
  size_t top = 0, bottom = g.size();
  auto rowEmpty = [&](size_t y) { return g[y].find('1') == std::string::npos; };
  while (top < bottom && rowEmpty(top)) ++top;
  while (bottom > top && rowEmpty(bottom - 1)) --bottom;
  // Both start at the opposite extreme so that the first dark module sets them. A grid without
  // dark modules has top equal to bottom by now and returns no rows.
  size_t left = width, right = 0;
  for (size_t y = top; y < bottom; ++y)
    for (size_t x = 0; x < width; ++x)
      if (dark(y, x)) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
      }
  ModuleGrid out;
  for (size_t y = top; y < bottom; ++y) {
    std::string row;
    for (size_t x = left; x < right; ++x) row.push_back(dark(y, x) ? '1' : '0');
    out.push_back(row);
  }
  return out;
}

Bitmap RenderElements(const std::vector<Element>& e, double umPerPixel, int height, int quietPx) {
  double total = 0;
  for (const Element& x : e) total += x.width;
  Bitmap b;
  b.width = int(std::lround(total / umPerPixel)) + 2 * quietPx;
  b.height = height + 2 * quietPx;
  b.px.assign(size_t(b.width) * size_t(b.height), 255);
  double pos = 0;
  for (const Element& x : e) {
    // Edges are rounded from the running position, not width by width, so rounding errors do not
    // add up. Three elements of 330 at 100 per pixel end at 3, 7 and 10; rounding each width alone
    // would end at 9.
    int x0 = quietPx + int(std::lround(pos / umPerPixel));
    pos += x.width;
    int x1 = quietPx + int(std::lround(pos / umPerPixel));
    if (!x.bar) continue;
    for (int y = quietPx; y < quietPx + height; ++y)
      for (int xx = x0; xx < x1 && xx < b.width; ++xx) b.px[size_t(y) * size_t(b.width) + size_t(xx)] = 0;
  }
  return b;
}

Bitmap RenderGrid(const ModuleGrid& g, int pixelsPerModule, int rowHeight, int quietModules) {
  size_t cols = 0;
  for (const auto& row : g) cols = std::max(cols, row.size());
  Bitmap b;
  b.width = int(cols + 2 * size_t(quietModules)) * pixelsPerModule;
  // rowHeight stretches the grid rows but not the margin: 4 rows of height 2 with 2 quiet modules
  // at 3 pixels give (8 + 4) * 3 = 36.
  b.height = (int(g.size()) * rowHeight + 2 * quietModules) * pixelsPerModule;
  b.px.assign(size_t(b.width) * size_t(b.height), 255);
  for (size_t y = 0; y < g.size(); ++y)
    for (size_t x = 0; x < g[y].size(); ++x) {
      if (g[y][x] != '1') continue;
      int px0 = (quietModules + int(x)) * pixelsPerModule;
      int py0 = (quietModules + int(y) * rowHeight) * pixelsPerModule;
      for (int dy = 0; dy < rowHeight * pixelsPerModule; ++dy)
        std::memset(&b.px[size_t(py0 + dy) * size_t(b.width) + size_t(px0)], 0, size_t(pixelsPerModule));
    }
  return b;
}

Bitmap WithMargin(const Bitmap& b, int margin) {
  Bitmap out;
  out.width = b.width + 2 * margin;
  out.height = b.height + 2 * margin;
  out.px.assign(size_t(out.width) * size_t(out.height), 255);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) out.px[size_t(y + margin) * size_t(out.width) + size_t(x + margin)] = b.at(x, y);
  return out;
}

bool WritePng(const Bitmap& b, const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b.width, b.height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return false;
  // Cairo wants a flush before its pixels are touched directly and mark_dirty afterwards, or it
  // may work from stale contents.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < b.height; ++y) {
    // Rows are found by cairo's stride, which may be longer than the pixels need.
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < b.width; ++x) {
      uint32_t v = b.at(x, y);
      // The same grey goes into red, green and blue, so 128 becomes 0x808080; RGB24 ignores the
      // top byte.
      row[x] = (v << 16) | (v << 8) | v;
    }
  }
  cairo_surface_mark_dirty(s);
  bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace qvtest
