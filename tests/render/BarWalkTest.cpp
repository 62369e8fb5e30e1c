// The bar walk of the linear drawer seen through the drawing-procedure
// table: bar runs, widths after reduction, units of the two modes, and the
// add-on digits of the EAN family.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "RenderKit.h"

using namespace rtest;

namespace {

std::vector<Rect> gBars;
struct Glyph {
  char c;
  short h, v;
};
std::vector<Glyph> gGlyphs;

void recordBar(const Rect* r) { gBars.push_back(*r); }
int recordGlyph(const char* c, short h, short v) {
  gGlyphs.push_back({*c, h, v});
  return 0;
}
void recordRun(const char*, short, short, short) {}

void recording() {
  QvInstallDrawProcs();
  DrawProcs.bar_ptr = recordBar;
  DrawProcs.text_ptr = recordGlyph;
  DrawProcs.drawstring_ptr = recordRun;
  gBars.clear();
  gGlyphs.clear();
}

// Row 0, a carriage return, the bar row, a carriage return: leading space
// 990, a bar of two 330 bytes, space 330, a bar 330 plus a byte that is no
// element ('A' reads 111), space 330, a bar 330.
void handRow() {
  const unsigned char row[] = {61, 190, 190, 59, 190, 'A', 59, 190};
  cu_len = 0;
  for (unsigned char b : row) chNum[cu_len++] = b;
  chNum[cu_len++] = 13;
  for (unsigned char b : row) chNum[cu_len++] = b;
  chNum[cu_len++] = 13;
}

}  // namespace

TEST(BarWalk, RunsWidthsAndUnits) {
  World port(0, 0, 100, 100);
  code = kCodeCode39;
  Siz = 100;
  Hei = 20;
  human = 0;
  non_light = 0;
  handRow();
  struct Case {
    int mode, reduction;
    std::vector<int> widths, lefts;
  } cases[] = {
      // Hundredths of a millimetre: 660, 441, 330 micrometres; the reduction
      // takes a tenth of BWidthRed.
      {1, 0, {66, 44, 33}, {99, 198, 275}},
      {1, 20, {65, 43, 32}, {99, 198, 275}},
      // Points: every bar is at least one unit wide.
      {0, 20, {1, 1, 1}, {2, 5, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.reduction));
    BWidthRed = c.reduction;
    recording();
    DrawPictBarcode(20, 0, 0, 200, 0, 0, 0, c.mode);
    ASSERT_EQ(gBars.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(gBars[i].right - gBars[i].left, c.widths[i]) << i;
      EXPECT_EQ(gBars[i].left, c.lefts[i]) << i;
    }
  }
}

TEST(BarWalk, EanAddOnDigitsStandAboveLoweredBars) {
  World port(0, 0, 400, 200);
  std::memcpy(fontBelow, defFont, sizeof fontBelow);  // as the code type's load leaves it
  labelBack.labelWidth = 5000;
  code = kCodeEAN13;
  variation1 = 0;
  Siz = 100;
  Hei = 25;
  human = 1;
  flushBars = 1;
  non_light = 1;
  std::snprintf(chMainCode, sizeof chMainCode, "590123412345");
  std::snprintf(chMainCode2, sizeof chMainCode2, "590123412345");
  len1 = len11 = 12;
  std::snprintf(chAddCode, sizeof chAddCode, "12345");
  std::snprintf(chAddCode2, sizeof chAddCode2, "12345");
  len2 = len22 = 5;
  ASSERT_EQ(QUOrvel(), 0);
  recording();
  int right, bottom;
  PICbcode(0, 0, &right, &bottom, 0);
  // The add-on bars have their tops lowered by the text size.
  int lowered = 0, firstLowered = -1;
  for (const Rect& r : gBars)
    if (r.top > gBars[0].top) {
      ++lowered;
      if (firstLowered < 0) firstLowered = r.left;
    }
  EXPECT_GT(lowered, 10);
  // Digits 1..5 of the add-on, 2970 micrometres apart (8.4 points), then '<'.
  std::vector<Glyph> addOn;
  for (const Glyph& g : gGlyphs)
    if (g.v < gBars.back().top + 1 && g.h >= firstLowered - 1) addOn.push_back(g);
  ASSERT_EQ(addOn.size(), 6u);
  EXPECT_EQ(std::string({addOn[0].c, addOn[1].c, addOn[2].c, addOn[3].c, addOn[4].c}), "12345");
  EXPECT_EQ(addOn[5].c, '<');
  for (int i = 1; i < 5; ++i) EXPECT_NEAR(addOn[i].h - addOn[i - 1].h, 2970 / 352.78, 1.0);
}

// The text above the code: each character advances by the width its drawing
// gave, or by the common width when it gave none; a parenthesis's narrow
// width does not carry over to the characters after it.
TEST(BarWalk, TextAboveAdvancesCharacterByCharacter) {
  World port(0, 0, 400, 200);
  std::memcpy(fontBelow, defFont, sizeof fontBelow);
  std::memcpy(fontAbove, defFont, sizeof fontAbove);
  labelBack.labelWidth = 5000;
  code = kCodeCode128;
  variation1 = 0;
  Siz = 100;
  Hei = 25;
  human = 0;
  HaTex = 1;
  std::snprintf(chMainCode, sizeof chMainCode, "12345");
  std::snprintf(chMainCode2, sizeof chMainCode2, "12345");
  len1 = len11 = 5;
  ASSERT_EQ(QUOrvel(), 0);
  std::snprintf(chHeadCode, sizeof chHeadCode, "(1)23");
  len3 = 5;
  recording();
  DrawProcs.text_ptr = [](const char* c, short h, short v) {
    gGlyphs.push_back({*c, h, v});
    return (*c == '(' || *c == ')') ? 1320 : 0;
  };
  int right, bottom;
  PICbcode(0, 0, &right, &bottom, 0);
  ASSERT_GE(gGlyphs.size(), 5u);
  const std::vector<Glyph> head(gGlyphs.begin(), gGlyphs.begin() + 5);
  EXPECT_EQ(std::string({head[0].c, head[1].c, head[2].c, head[3].c, head[4].c}), "(1)23");
  const int narrow = head[1].h - head[0].h;  // after '('
  const int wide = head[4].h - head[3].h;    // after '2'
  EXPECT_NEAR(narrow, 1320 / 352.78, 1.0);
  EXPECT_NEAR(wide, 2310 / 352.78, 1.0);
  EXPECT_NEAR(head[2].h - head[1].h, 2310 / 352.78, 1.0);  // after '1', which follows '('
}
