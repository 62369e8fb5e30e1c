// The outline tables: every glyph lies in the box its design gives, has its
// number of contours, and runs clockwise outside and counter-clockwise in
// its counters, so that a nonzero fill leaves the counters open.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "eps/Outlines.h"

namespace {

struct Box {
  int x0, x1, y0, y1;
};

struct Contour {
  std::vector<std::pair<int, int>> points;  // every point, control points included
};

std::vector<Contour> Contours(const QvOutlineGlyph& g) {
  std::vector<Contour> out(1);
  for (int i = 0; i < g.length;) {
    const int op = g.data[i];
    if (op == kGlyphEnd) {
      out.emplace_back();
      ++i;
      continue;
    }
    const int n = op == kGlyphCurve ? 3 : 1;
    for (int k = 0; k < n; ++k) out.back().points.push_back({g.data[i + 1 + 2 * k], g.data[i + 2 + 2 * k]});
    i += 1 + 2 * n;
  }
  out.pop_back();
  return out;
}

double SignedArea(const Contour& c) {
  double a = 0;
  const auto& p = c.points;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& q = p[(i + 1) % p.size()];
    a += double(p[i].first) * q.second - double(q.first) * p[i].second;
  }
  return a / 2;
}

void CheckGlyph(const QvOutlineGlyph* g, int contours, Box box, const char* what,
                bool outerClockwise = true) {
  SCOPED_TRACE(what);
  ASSERT_NE(g, nullptr);
  const auto cs = Contours(*g);
  ASSERT_EQ(int(cs.size()), contours);
  EXPECT_EQ(g->contours, contours);
  Box b{INT_MAX, INT_MIN, INT_MAX, INT_MIN};
  for (const auto& c : cs) {
    // Each contour ends where it starts.
    EXPECT_EQ(c.points.front(), c.points.back());
    for (auto [x, y] : c.points) {
      b.x0 = std::min(b.x0, x);
      b.x1 = std::max(b.x1, x);
      b.y0 = std::min(b.y0, y);
      b.y1 = std::max(b.y1, y);
    }
  }
  EXPECT_EQ(b.x0, box.x0);
  EXPECT_EQ(b.x1, box.x1);
  EXPECT_EQ(b.y0, box.y0);
  EXPECT_EQ(b.y1, box.y1);
  // The second style of the light-margin marks is given running
  // counter-clockwise; with one contour the direction does not change the fill.
  if (outerClockwise)
    EXPECT_LT(SignedArea(cs[0]), 0) << "outer contour clockwise";
  else
    EXPECT_GT(SignedArea(cs[0]), 0);
  for (size_t i = 1; i < cs.size(); ++i) EXPECT_GT(SignedArea(cs[i]), 0) << "counter " << i;
}

struct Case {
  unsigned char byte;
  int variant;
  int contours;
  Box box;
};

TEST(GlyphTable, OcrbSetFitsItsBoxesContoursAndDirections) {
  const Case cases[] = {
      {'0', 0, 2, {581, 3887, 635, 6108}},  {'0', 1, 2, {582, 3885, 633, 6107}},
      {'1', 0, 1, {1188, 2887, 561, 6099}}, {'1', 1, 1, {1162, 2886, 560, 6098}},
      {'2', 0, 1, {598, 3819, 561, 6193}},  {'2', 1, 1, {602, 3817, 560, 6132}},
      {'3', 0, 1, {625, 3919, 506, 6124}},  {'3', 1, 1, {584, 3918, 504, 6139}},
      {'4', 0, 1, {548, 3769, 562, 6155}},  {'4', 1, 1, {540, 3768, 448, 6598}},
      {'5', 0, 1, {764, 3925, 461, 6108}},  {'5', 1, 1, {762, 3925, 469, 6099}},
      {'6', 0, 2, {717, 3954, 577, 6109}},  {'6', 1, 2, {717, 3954, 577, 6120}},
      {'7', 0, 1, {624, 3891, 552, 6114}},  {'7', 1, 1, {623, 3892, 550, 6114}},
      {'8', 0, 3, {667, 3818, 553, 6110}},  {'8', 1, 3, {666, 3816, 552, 6110}},
      {'9', 0, 2, {685, 3923, 552, 6083}},  {'9', 1, 2, {684, 3923, 538, 6082}},
      {0xAE, 0, 2, {431, 4025, 556, 5990}}, {0xAF, 0, 1, {1732, 2904, 584, 5879}},
      {0xB0, 0, 1, {600, 4165, 559, 6020}}, {0xB1, 0, 1, {738, 3979, 528, 6060}},
      {0xB2, 0, 2, {538, 4198, 578, 6039}}, {0xB3, 0, 1, {803, 4059, 542, 6005}},
      {0xB4, 0, 2, {381, 3953, 524, 6057}}, {0xB5, 0, 1, {573, 4137, 548, 6010}},
      {0xB6, 0, 3, {462, 4074, 551, 6084}}, {0xB7, 0, 2, {446, 4019, 540, 6073}},
      {'%', 0, 1, {456, 4243, 532, 6105}},  {'(', 0, 1, {456, 4243, 532, 6105}},
      {'-', 0, 1, {544, 3392, 2528, 3110}}, {'B', 0, 3, {495, 4539, 533, 5346}},
      {']', 0, 3, {435, 4319, 595, 5932}},  {'L', 0, 1, {290, 3960, 533, 5346}},
      {'M', 0, 1, {248, 6050, 532, 5923}},  {'\'', 0, 1, {204, 4571, 532, 5594}},
      {'\\', 0, 1, {406, 4244, 511, 5941}}, {'`', 0, 1, {406, 4244, 511, 5941}},
      {'N', 0, 1, {645, 4049, 621, 5988}},  {'^', 0, 1, {645, 4049, 621, 5988}},
      {'R', 0, 2, {331, 4551, 574, 5387}},  {'S', 0, 1, {3, 4129, 562, 6094}},
      {'_', 0, 1, {590, 4000, 556, 6126}},  {'&', 0, 1, {897, 4368, 602, 5697}},
      {'T', 0, 1, {98, 4883, 533, 5346}},   {'W', 0, 1, {934, 4732, 540, 6098}},
      {'[', 0, 1, {852, 3591, 634, 5972}},  {'<', 0, 1, {811, 4623, 591, 6132}},
      {'<', 1, 1, {2271, 4908, 591, 6090}}, {'>', 0, 1, {9, 3825, 591, 6132}},
      {'>', 1, 1, {0, 2662, 591, 6121}},
  };
  for (const Case& c : cases) {
    char what[32];
    std::snprintf(what, sizeof what, "byte %d variant %d", c.byte, c.variant);
    const QvOutlineGlyph* g = QvFindOutline(kOcrbGlyphs, kOcrbGlyphsCount, c.byte, c.variant);
    ASSERT_NE(g, nullptr) << what;
    EXPECT_EQ(g->variant, c.variant) << what;
    const bool secondMark = (c.byte == '<' || c.byte == '>') && c.variant == 1;
    CheckGlyph(g, c.contours, c.box, what, !secondMark);
  }
  // Every point of the set lies within x 0..6050, y 448..6598.
  for (int i = 0; i < kOcrbGlyphsCount; ++i)
    for (const auto& c : Contours(kOcrbGlyphs[i]))
      for (auto [x, y] : c.points) {
        EXPECT_GE(x, 0);
        EXPECT_LE(x, 6050);
        EXPECT_GE(y, 448);
        EXPECT_LE(y, 6598);
      }
}

// The mean stroke width of a glyph of strokes: twice its area over its
// outline's length (a stroke of width w and length l has area w l and an
// outline of about 2 l). Counters subtract their area and add their length.
double StrokeWidth(const QvOutlineGlyph& g) {
  double area = 0, perimeter = 0;
  for (const auto& c : Contours(g)) {
    area += SignedArea(c);
    for (size_t i = 1; i < c.points.size(); ++i)
      perimeter += std::hypot(c.points[i].first - c.points[i - 1].first, c.points[i].second - c.points[i - 1].second);
  }
  return perimeter > 0 ? 2 * std::fabs(area) / perimeter : 0;
}

// A text line such as "ISBN 978-..." mixes capitals with digits: every capital
// and mark of the set has the stroke of the regular digits, only the heavier
// digits are heavier. (The zero, M, hyphen and light-margin marks are drawn
// as given, not from strokes.)
TEST(GlyphTable, LettersHaveTheStrokeOfTheRegularDigits) {
  const QvOutlineGlyph* one = QvFindOutline(kOcrbGlyphs, kOcrbGlyphsCount, '1', 0);
  ASSERT_NE(one, nullptr);
  double lo = 1e9, hi = 0;
  for (unsigned char d = '1'; d <= '9'; ++d) {
    const double w = StrokeWidth(*QvFindOutline(kOcrbGlyphs, kOcrbGlyphsCount, d, 0));
    lo = std::min(lo, w);
    hi = std::max(hi, w);
    EXPECT_GT(StrokeWidth(*QvFindOutline(kOcrbGlyphs, kOcrbGlyphsCount, d, 1)), 1.1 * w) << "heavier " << d;
  }
  for (unsigned char c : std::string("%(B]L'\\`N^RS_&TW[")) {
    const double w = StrokeWidth(*QvFindOutline(kOcrbGlyphs, kOcrbGlyphsCount, c, 0));
    EXPECT_GE(w, 0.95 * lo) << c;
    EXPECT_LE(w, 1.05 * hi) << c;
  }
}

TEST(GlyphTable, BytesWithoutOutlineFindNothing) {
  for (int b : {int('A'), int('a'), int(' '), int(':'), int('.'), int('/'), 0xB8, 0xAD})
    EXPECT_EQ(QvFindOutline(kOcrbGlyphs, kOcrbGlyphsCount, b, 0), nullptr) << int(b);
  // A byte without a heavier form takes its one outline.
  EXPECT_NE(QvFindOutline(kOcrbGlyphs, kOcrbGlyphsCount, 'M', 1), nullptr);
  for (int b : {' ', ':', 'M', 'a', '.', '/'})
    EXPECT_EQ(QvFindOutline(kOcraGlyphs, kOcraGlyphsCount, b, 0), nullptr) << int(b);
  for (int b : {'A', 'p', 's', '0'})
    EXPECT_EQ(QvFindOutline(kPeacockGlyphs, kPeacockGlyphsCount, b, 0), nullptr) << int(b);
}

TEST(GlyphTable, OcraAndPeacockSetsFitTheirBoxes) {
  const Case ocra[] = {
      {'-', 0, 1, {54, 542, 253, 364}}, {'0', 0, 2, {43, 589, 0, 858}},
      {'1', 0, 1, {29, 613, 0, 873}},   {'2', 0, 1, {47, 622, -4, 877}},
      {'3', 0, 1, {12, 593, 0, 871}},   {'4', 0, 1, {29, 531, -2, 853}},
      {'5', 0, 1, {54, 618, 0, 858}},   {'6', 0, 2, {45, 611, 0, 866}},
      {'7', 0, 1, {47, 618, -7, 855}},  {'8', 0, 3, {43, 602, 0, 866}},
      {'9', 0, 2, {30, 598, -7, 869}},  {'B', 0, 3, {84, 651, 0, 889}},
      {'I', 0, 1, {52, 618, 0, 898}},   {'N', 0, 1, {55, 613, -8, 919}},
      {'S', 0, 1, {72, 639, -2, 866}},  {'X', 0, 1, {67, 650, -7, 872}},
  };
  for (const Case& c : ocra) {
    char what[32];
    std::snprintf(what, sizeof what, "OCR-A %c", c.byte);
    CheckGlyph(QvFindOutline(kOcraGlyphs, kOcraGlyphsCount, c.byte, 0), c.contours, c.box, what);
  }
  CheckGlyph(QvFindOutline(kPeacockGlyphs, kPeacockGlyphsCount, 'P', 0), 2, {39, 4488, 522, 6125}, "P");
  CheckGlyph(QvFindOutline(kPeacockGlyphs, kPeacockGlyphsCount, 'S', 0), 1, {82, 3886, 533, 6368}, "S");
}

}  // namespace
