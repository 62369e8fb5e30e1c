#include "common/GlyphReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/Ghostscript.h"
#include "common/TestKit.h"
#include "toolbox/Fonts.h"

namespace qvtest {

std::vector<InkBox> GlyphBoxes(std::vector<InkBox> parts) {
  std::sort(parts.begin(), parts.end(), [](const InkBox& a, const InkBox& b) { return a.left < b.left; });
  std::vector<InkBox> glyphs;
  for (const InkBox& p : parts) {
    if (!glyphs.empty() && p.left < glyphs.back().right) {
      InkBox& g = glyphs.back();
      g.left = std::min(g.left, p.left);
      g.right = std::max(g.right, p.right);
      g.top = std::min(g.top, p.top);
      g.bottom = std::max(g.bottom, p.bottom);
    } else {
      glyphs.push_back(p);
    }
  }
  return glyphs;
}

namespace glyphreader {

constexpr int kCols = 8, kRows = 12;

// What a glyph is compared by: the share of ink in each cell of a grid over
// its box, the box's proportions, and where it stands on the line (its top
// and bottom above the baseline, in capital heights).
struct Features {
  std::array<double, kCols * kRows> cells{};
  double aspect = 0;  // ln(height / width)
  double top = 0, bottom = 0;
};

Features Measure(const Bitmap& b, const InkBox& k, double baseline, double cap) {
  Features f;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const int x0 = k.left + c * k.Width() / kCols, x1 = std::max(x0 + 1, k.left + (c + 1) * k.Width() / kCols);
      const int y0 = k.top + r * k.Height() / kRows, y1 = std::max(y0 + 1, k.top + (r + 1) * k.Height() / kRows);
      int dark = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) dark += b.at(x, y) < 128;
      f.cells[size_t(r * kCols + c)] = double(dark) / ((x1 - x0) * (y1 - y0));
    }
  f.aspect = std::log(double(k.Height()) / k.Width());
  f.top = (baseline - k.top) / cap;
  f.bottom = (baseline - k.bottom) / cap;
  return f;
}

// How unlike two glyphs are: their ink cell by cell, their proportions and
// their places on the line.
double Distance(const Features& a, const Features& b) {
  double cells = 0;
  for (size_t i = 0; i < a.cells.size(); ++i) cells += std::fabs(a.cells[i] - b.cells[i]);
  return cells / double(a.cells.size()) + 0.3 * std::fabs(a.aspect - b.aspect) +
         0.25 * (std::fabs(a.top - b.top) + std::fabs(a.bottom - b.bottom));
}

struct Letter {
  char character;
  Features features;
};

// The glyph names of printable ASCII, from '!' on.
const char* const kNames[] = {
    "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle", "parenleft",
    "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero", "one", "two", "three",
    "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less", "equal", "greater",
    "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q",
    "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum",
    "underscore", "grave", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p",
    "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde"};

// The fonts of the alphabet: Helvetica; the bar font; OCR-B, whose style
// the bar font's outline glyphs take.
const char* const kFonts[] = {"Helvetica", "Quorvel", "QvOCRB"};
constexpr int kFontCount = 3;

// Which characters each font gives: Helvetica all but its small l, which is
// its capital I's bar and is read as I; the others the digits, capitals and
// signs the bar font draws as themselves.
bool InAlphabet(int font, char c) {
  if (font == 0) return c != 'l';
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-' || c == '$' || c == '#';
}

constexpr int kDpi = 300, kSize = 24, kPitch = 40, kPerRow = 16;

struct Alphabet {
  bool ok = false;
  std::string error;
  std::vector<Letter> letters;
};

Alphabet Render() {
  Alphabet a;
  const std::string dir = ScratchDir("glyph-alphabet");
  struct Cell {
    char character;
    int font;  // in kFonts
    double x, y;  // the glyph's origin, points from the lower left corner
  };
  std::vector<Cell> cells;
  for (int font = 0; font < kFontCount; ++font)
    for (char c = '!'; c <= '~'; ++c)
      if (InAlphabet(font, c)) cells.push_back({c, font, 0, 0});
  const int rows = int((cells.size() + kPerRow - 1) / kPerRow);
  const double width = kPitch * (kPerRow + 1), height = kPitch * (rows + 1);
  std::string program = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 " + std::to_string(int(width)) + " " +
                        std::to_string(int(height)) + "\n";
  for (size_t i = 0; i < cells.size(); ++i) {
    Cell& c = cells[i];
    c.x = kPitch / 2.0 + kPitch * double(i % kPerRow);
    c.y = height - kPitch * double(i / kPerRow + 1);
    char line[160];
    std::snprintf(line, sizeof line, "/%s findfont %d scalefont setfont %.2f %.2f moveto /%s glyphshow\n",
                  kFonts[c.font], kSize, c.x, c.y, kNames[c.character - '!']);
    program += line;
  }
  program += "showpage\n";
  const std::string eps = dir + "/alphabet.eps", map = dir + "/Fontmap";
  if (!WriteFile(eps, program) ||
      !WriteFile(map, "/Quorvel (" + QvFontFile(QvFontNumber("Quorvel"), 0) + ") ;\n/QvOCRB (" +
                          QvFontFile(QvFontNumber("OCRB"), 0) + ") ;\n")) {
    a.error = "cannot write " + eps;
    return a;
  }
  const GsRender r = RenderWithGhostscript(eps, kDpi, {"-sFONTMAP=Fontmap.GS:" + map});
  if (!r.ok) {
    a.error = r.log;
    return a;
  }
  const auto px = [&](double points) { return points * kDpi / 72; };
  const std::vector<InkBox> parts = InkBoxes(r.bitmap);
  const auto glyphOf = [&](const Cell& c) {
    // The ink whose centre lies in the glyph's cell.
    InkBox g{0, 0, 0, 0};
    bool any = false;
    const double left = px(c.x - kPitch / 4.0), right = px(c.x + kPitch * 3 / 4.0);
    const double top = r.bitmap.height - px(c.y + kPitch * 3 / 4.0), bottom = r.bitmap.height - px(c.y - kPitch / 4.0);
    for (const InkBox& p : parts) {
      const double cx = (p.left + p.right) / 2.0, cy = (p.top + p.bottom) / 2.0;
      if (cx < left || cx >= right || cy < top || cy >= bottom) continue;
      g = any ? InkBox{std::min(g.left, p.left), std::min(g.top, p.top), std::max(g.right, p.right),
                       std::max(g.bottom, p.bottom)}
              : p;
      any = true;
    }
    return g;
  };
  double cap[kFontCount] = {};
  for (const Cell& c : cells)
    if (c.character == 'H') cap[c.font] = glyphOf(c).Height();
  if (*std::min_element(cap, cap + kFontCount) <= 0) {
    a.error = "no capital H in the rendered alphabet";
    return a;
  }
  for (const Cell& c : cells) {
    const InkBox g = glyphOf(c);
    if (g.Width() <= 0) {
      a.error = std::string("no glyph rendered for ") + c.character;
      return a;
    }
    a.letters.push_back({c.character, Measure(r.bitmap, g, r.bitmap.height - px(c.y), cap[c.font])});
  }
  a.ok = true;
  return a;
}

const Alphabet& TheAlphabet() {
  static const Alphabet a = Render();
  return a;
}

}  // namespace glyphreader

LineRead ReadLine(const Bitmap& picture) {
  namespace g = glyphreader;
  LineRead read;
  const g::Alphabet& alphabet = g::TheAlphabet();
  if (!alphabet.ok) {
    read.error = alphabet.error;
    return read;
  }
  read.ok = true;
  const std::vector<InkBox> glyphs = GlyphBoxes(TextInkBoxes(picture));
  if (glyphs.empty()) return read;
  // The baseline: where most glyphs end; the capital height: that of the
  // tall glyphs standing on it.
  std::vector<int> bottoms;
  for (const InkBox& k : glyphs) bottoms.push_back(k.bottom);
  std::nth_element(bottoms.begin(), bottoms.begin() + long(bottoms.size() / 2), bottoms.end());
  const int baseline = bottoms[bottoms.size() / 2];
  int tallest = 0;
  for (const InkBox& k : glyphs)
    if (std::abs(k.bottom - baseline) <= 2) tallest = std::max(tallest, k.Height());
  std::vector<int> heights;
  for (const InkBox& k : glyphs)
    if (std::abs(k.bottom - baseline) <= 2 && k.Height() * 10 >= tallest * 7) heights.push_back(k.Height());
  std::nth_element(heights.begin(), heights.begin() + long(heights.size() / 2), heights.end());
  const double cap = heights[heights.size() / 2];
  for (const InkBox& glyph : glyphs) {
    const g::Features f = g::Measure(picture, glyph, baseline, cap);
    std::vector<std::pair<double, char>> near;
    for (const g::Letter& l : alphabet.letters) near.push_back({g::Distance(f, l.features), l.character});
    std::sort(near.begin(), near.end());
    read.text += near[0].second;
    char line[80];
    std::snprintf(line, sizeof line, "%c %.3f, %c %.3f, %c %.3f\n", near[0].second, near[0].first, near[1].second,
                  near[1].first, near[2].second, near[2].first);
    read.detail += line;
  }
  return read;
}

}  // namespace qvtest
