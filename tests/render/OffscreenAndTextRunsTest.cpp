// The picture language's offscreen world pair and quarter turn, the spaced
// text run, the EAN/UPC digits set one by one under their bars, and the
// DataBar drawer laid out from the origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RenderKit.h"
#include "support/Support.h"
#include "toolbox/Fonts.h"

using namespace qvtest;
using namespace rtest;

namespace {

bool dark(const Bitmap& b, int x, int y) { return b.at(x, y) < 128; }

// The columns from x0 to x1 (not included) that hold ink anywhere in the rows.
std::vector<int> inkColumns(const Bitmap& b, int x0, int x1) {
  std::vector<int> out;
  for (int x = std::max(0, x0); x < std::min(b.width, x1); ++x)
    for (int y = 0; y < b.height; ++y)
      if (dark(b, x, y)) {
        out.push_back(x);
        break;
      }
  return out;
}

}  // namespace

// The world pair: made current at the depth asked, disposed with the port
// given made current again; a world that cannot be made leaves the port.
TEST(OffscreenWorlds, MadeCurrentAndFinished) {
  World page(0, 0, 20, 20);
  Rect bounds;
  SetRect(&bounds, 0, 0, 30, 10);
  SetUpOffscreen2(&bounds, 8);
  ASSERT_NE(offscreenWorld, nullptr);
  EXPECT_EQ(QvCurrentPort(), offscreenWorld);
  EXPECT_EQ(offscreenWorld->depth, 8);
  FinishOffscreenWorld2(page.w, nullptr, 1);
  EXPECT_EQ(offscreenWorld, nullptr);
  EXPECT_EQ(QvCurrentPort(), page.w);
  EXPECT_GE(picNum, 1);
  EXPECT_LE(picNum, 4);

  Rect empty;
  SetRect(&empty, 0, 0, 0, 10);
  SetUpOffscreen2(&empty, 8);
  EXPECT_EQ(offscreenWorld, nullptr);
  EXPECT_EQ(QvCurrentPort(), page.w);
  picNum = 0;
  FinishOffscreenWorld2(nullptr, nullptr, 1);  // no world: nothing changes
  EXPECT_EQ(QvCurrentPort(), page.w);
  EXPECT_EQ(picNum, 0);
}

// A quarter turn clockwise of a rectangle of the port: its row y becomes its
// column y from the right; colours of the 8-bit table come through; the
// rest of the port is left alone, and what leaves a rectangle that is not
// square is lost.
TEST(OffscreenWorlds, QuarterTurnClockwise) {
  struct Case {
    const char* name;
    Rect turned;  // top, left, bottom, right
    Rect mark;    // painted red before the turn
    Rect after;   // where the mark is afterwards (empty: gone)
  };
  const Case cases[] = {
      {"whole port", {0, 0, 40, 40}, {2, 5, 6, 15}, {5, 34, 15, 38}},
      {"inside the port", {10, 10, 30, 30}, {10, 10, 12, 14}, {10, 28, 14, 30}},
      {"not square", {0, 0, 10, 40}, {8, 30, 10, 32}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World page(0, 0, 40, 40);
    const Rect all = page.w->portRect;
    EraseRect(&all);
    const Rect outside{0, 39, 1, 40};  // top right pixel: outside every case but the first
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    PaintRect(&c.mark);
    ForeColor(blackColor);
    if (c.turned.top != 0 || c.turned.left != 0) PaintRect(&outside);
    Rotate90(page.w, &c.turned);
    RGBColor got{};
    for (short v = 0; v < 40; ++v)
      for (short h = 0; h < 40; ++h) {
        GetCPixel(h, v, &got);
        const Point p{v, h};
        const bool inAfter = PtInRect(p, &c.after);
        const bool isRed = got.red == 0xFFFF && got.green == 0 && got.blue == 0;
        ASSERT_EQ(isRed, inAfter) << h << "," << v;
      }
    if (c.turned.top != 0 || c.turned.left != 0) {
      GetCPixel(39, 0, &got);
      EXPECT_EQ(got.red, 0);  // still black
    }
  }
}

// A text run in one piece, at a fixed pitch, tracked, or only measured.
TEST(GroupedText, StyledRunAtAPitchTrackedOrMeasured) {
  World page(0, 0, 200, 40);
  const Rect all = page.w->portRect;
  TextFont(QvFontNumber("Helvetica"));
  TextSize(12);
  const unsigned char text[] = "AWB";
  const int a = CharWidth('A'), w = CharWidth('W'), b = CharWidth('B');
  struct Case {
    int draw;
    double spacing;
    int moved;     // the pen's move
    int firstInk;  // left edge of the ink of the second character, from 10 (-1: no ink)
  };
  const Case cases[] = {
      {1, 0, TextWidth(text, 0, 3), a},
      {0, 0, TextWidth(text, 0, 3), -1},
      {1, 20.5, 41 + b, 20},
      {1, -3, a + w + b + 9, a + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spacing);
    EraseRect(&all);
    MoveTo(10, 30);
    EXPECT_NEAR(DrawStyledText(text, 0, 3, 0, c.draw, c.spacing), c.moved, 1);
    const std::vector<int> ink = inkColumns(toBitmap(page.w), 10 + c.firstInk - 1, 200);
    if (c.firstInk < 0) {
      EXPECT_TRUE(inkColumns(toBitmap(page.w), 0, 200).empty());
    } else {
      // The W starts within a pixel or two of its place (its side bearing).
      ASSERT_FALSE(ink.empty());
      EXPECT_LE(ink.front(), 10 + c.firstInk + 2);
    }
  }
}

// EAN-13 at 400 %: each digit stands in its symbol character's seven modules
// (GS1's layout: 11 modules of quiet zone, 3 of guard, six characters, a
// 5-module centre guard, six more), the first digit in the quiet zone, none
// in the centre guard.
TEST(GroupedText, EanUpcDigitsStandUnderTheirBars) {
  code = kCodeEAN13;
  variation1 = 0;
  Siz = 400;
  Hei = 30;
  human = 1;
  std::memcpy(fontBelow, barFont, sizeof(Str255));
  SetCodeText("590123412345");
  ASSERT_EQ(QUOrvel(), 0);
  World page(0, 0, 480, 100);
  const Rect all = page.w->portRect;
  EraseRect(&all);
  const int x = 20;
  PrintHumansEANUPC(10, 80, x, 0, 0, nullptr, 0);
  const Bitmap b = toBitmap(page.w);
  QvSavePortPNG(page.w, (OutDir() + "/ean13_digits_under_bars.png").c_str());
  const double m = 330.0 * 4 / 25400 * 72;  // a module in points (pixels)
  auto slot = [&](double from, double to) { return inkColumns(b, int(x + from * m) - 1, int(x + to * m) + 2); };
  EXPECT_FALSE(slot(0, 11).empty());
  for (int k = 1; k <= 12; ++k) {
    SCOPED_TRACE(k);
    const double from = k <= 6 ? 14 + 7 * (k - 1) : 61 + 7 * (k - 7);
    const std::vector<int> ink = slot(from, from + 7);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.front(), int(x + from * m) - 1);
    EXPECT_LE(ink.back(), int(x + (from + 7) * m) + 1);
  }
  EXPECT_TRUE(inkColumns(b, int(x + 56 * m) + 2, int(x + 61 * m) - 1).empty());
}

// The Coty variants set some digits in bold (counted from 1, the digit in
// the quiet zone first): in a font with a bold face those digits carry more
// ink than the plain line's, every other digit the same.
TEST(GroupedText, CotyVariantsSetTheirDigitsInBold) {
  struct Case {
    int variant;
    int firstBold, lastBold;
  };
  const Case cases[] = {
      {0, 0, -1},
      {kVarEAN13Coty62, 7, 12},
      {kVarEAN13Coty5, 8, 12},
      {kVarEAN13Coty6, 8, 13},
  };
  const double m = 330.0 * 4 / 25400 * 72;  // a module in pixels at 400 %
  const int x = 20;
  auto inkPerDigit = [&](int variant) {
    ResetAll();
    code = kCodeEAN13;
    variation1 = variant;
    Siz = 400;
    Hei = 30;
    human = 1;
    SetPascal(fontBelow, "Helvetica");
    SetCodeText("590123412345");
    EXPECT_EQ(QUOrvel(), 0);
    World page(0, 0, 480, 100);
    const Rect all = page.w->portRect;
    EraseRect(&all);
    PrintHumansEANUPC(10, 80, x, 0, 0, nullptr, 0);
    const Bitmap b = toBitmap(page.w);
    std::vector<int> ink;
    for (int k = 1; k <= 13; ++k) {
      const double from = k == 1 ? 0 : k <= 7 ? 14 + 7 * (k - 2) : 61 + 7 * (k - 8);
      const double to = k == 1 ? 11 : from + 7;
      int n = 0;
      for (int px = int(x + from * m); px < int(x + to * m); ++px)
        for (int y = 0; y < b.height; ++y) n += dark(b, px, y);
      ink.push_back(n);
    }
    return ink;
  };
  const std::vector<int> plain = inkPerDigit(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    const std::vector<int> ink = inkPerDigit(c.variant);
    for (int k = 1; k <= 13; ++k) {
      SCOPED_TRACE(k);
      const int was = plain[size_t(k - 1)], now = ink[size_t(k - 1)];
      ASSERT_GT(was, 0);
      if (k >= c.firstBold && k <= c.lastBold) {
        EXPECT_GT(now, was * 115 / 100);
      } else {
        EXPECT_LT(now, was * 110 / 100);  // a bold neighbour may reach in a little
      }
    }
  }
}

// The retailers' rule along the foot of the symbol and the add-on's digits
// with their light-margin mark, 8 points apart at 100 %.
TEST(GroupedText, EanUpcRetailRulesAndAddOn) {
  struct Case {
    int variant;
    const char* main;
    int from, to;  // the rule's ends from the symbol's left edge (0, 0: none)
  };
  const Case cases[] = {
      {kVarEAN13Littlewoods, "5000000000000", 45, 90},
      {kVarEAN13Littlewoods, "5000010000000", 39, 90},
      {kVarEAN13Debenhams, "5000000000000", 30, 80},
      {0, "5000000000000", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    ResetAll();
    code = kCodeEAN13;
    variation1 = c.variant;
    Siz = 100;
    std::snprintf(chMainCode, sizeof chMainCode, "%s", c.main);
    cu_len = 0;  // no digits: only the rule
    World page(0, 0, 200, 60);
    const Rect all = page.w->portRect;
    EraseRect(&all);
    const Rect symbol{0, 10, 50, 150};
    PrintHumansEANUPC(10, 20, 10, 0, 0, &symbol, 0);
    const Bitmap b = toBitmap(page.w);
    const std::vector<int> foot = inkColumns(b, 0, 200);
    if (c.to == 0) {
      EXPECT_TRUE(foot.empty());
      continue;
    }
    ASSERT_FALSE(foot.empty());
    EXPECT_EQ(foot.front(), 10 + c.from);
    EXPECT_EQ(foot.back(), 10 + c.to - 1);
    EXPECT_TRUE(dark(b, 10 + c.from, 48) && dark(b, 10 + c.from, 49) && !dark(b, 10 + c.from, 47));
  }

  ResetAll();
  code = kCodeEAN13;
  Siz = 100;
  human = 1;
  non_light = 1;
  std::memcpy(fontBelow, barFont, sizeof(Str255));
  std::snprintf(chAddCode, sizeof chAddCode, "12");
  World page(0, 0, 100, 40);
  const Rect all = page.w->portRect;
  EraseRect(&all);
  PrintHumansEANUPC(10, 30, 0, 40, 30, nullptr, 0);
  const Bitmap b = toBitmap(page.w);
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(inkColumns(b, 40 + 8 * k, 40 + 8 * k + 8).empty()) << k;
  EXPECT_TRUE(inkColumns(b, 0, 40).empty());
  EXPECT_TRUE(inkColumns(b, 40 + 24 + 2, 100).empty());
}

// The earlier DataBar drawer lays the symbol out from the origin whatever
// place it is given: the same pixels as the drawer at (0, 0), and a symbol
// that reads.
TEST(TwoDimensionalRender, EarlierDataBarDrawerStartsAtTheOrigin) {
  labelBack.labelWidth = 2000;
  code = kCodeDataBar;
  variation1 = kVarDataBar14;
  Siz = 300;
  Hei = 20;
  human = 0;
  line = 0;
  SetCodeText("0950110153000");
  ASSERT_EQ(QUOrvel(), 0);
  QvInstallDrawProcs();
  const int T = QvSymbolTextSize(Siz);
  World later(0, 0, 320, 80);
  const Rect all = later.w->portRect;
  EraseRect(&all);
  ForeColor(blackColor);
  DrawRSSStackedPC2(60, 30, T, 1.0, 0, 0, 0, 300);
  const Bitmap fromOrigin = toBitmap(later.w);
  World first(0, 0, 320, 80);
  EraseRect(&all);
  ForeColor(blackColor);
  DrawRSSStackedPC(0, 0, T, 1.0, 0, 0, 0, 300);
  EXPECT_EQ(toBitmap(first.w).px, fromOrigin.px);
  const Decoded d = DecodeBitmap(WithMargin(fromOrigin, 30), "DataBar");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.text, "09501101530003");
}
