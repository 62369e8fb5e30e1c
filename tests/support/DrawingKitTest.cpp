// The interface drawing kit: greys, bit tests, swatches, pop-up boxes and marks.
#include <gtest/gtest.h>

#include <cstring>

#include "state/Shared.h"
#include "support/Support.h"
#include "toolbox/Windows.h"
#include "toolbox/PictureKit.h"

using qdtest::Pixel;
using qdtest::World;

namespace {

uint32_t Grey(unsigned short g) { return uint32_t(g >> 8) * 0x010101u; }

bool IsDark(uint32_t p) { return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60; }

}  // namespace

TEST(BitTests, MatchAnswersZero) {
  struct Case {
    long value, mask;
    int is, isIn;
  } cases[] = {
      {3, 2, 0, 0},    // shared low bit; every mask bit present
      {16, 16, 1, 0},  // Is looks at bits 1, 2, 4 and 8 only
      {7, 5, 0, 0},
      {4, 5, 0, 1},    // one bit shared, not all of the mask
      {8, 0, 1, 0},    // an empty mask is always contained
      {0, 0, 1, 0},
      {2, 1, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Is(c.value, c.mask), c.is) << c.value << " " << c.mask;
    EXPECT_EQ(IsIn(c.value, c.mask), c.isIn) << c.value << " " << c.mask;
  }
}

TEST(InterfaceGreys, FollowTheStyle) {
  World world(4, 4);
  struct Case {
    int style;
    unsigned short back, fore;
  } cases[] = {{0, kGreyLight, kGreyLight}, {1, kGreyMid, kGreyMid}, {2, 0xFFFF, kGreyMid}, {7, kGreyLight, kGreyMid}};
  for (const Case& c : cases) {
    greyInterface = c.style;
    setGrey();
    setForeGrey();
    RGBColor back, fore;
    GetBackColor(&back);
    GetForeColor(&fore);
    EXPECT_EQ(back.red, c.back) << c.style;
    EXPECT_EQ(back.blue, c.back) << c.style;
    EXPECT_EQ(fore.green, c.fore) << c.style;
  }
}

TEST(ColourBlock, InksBecomeRgbAndSumsAreCapped) {
  struct Case {
    int c, m, y, k;
    uint32_t rgb;
  } cases[] = {
      {0, 0, 0, 0, 0xFFFFFF},
      {60, 0, 0, 60, 0x006666},  // cyan + black capped at 100: no red
      {100, 100, 100, 0, 0x000000},
      {50, 0, 0, 0, 0x7FFFFF},
      {-40, 250, 0, 0, 0xFF00FF},  // out-of-range inks stay within white and none
  };
  for (const Case& c : cases) {
    World world(40, 30);
    Rect r{5, 5, 25, 35};
    ShowColourBlock(&r, c.c, c.m, c.y, c.k, 0);
    EXPECT_EQ(Pixel(world.get(), 20, 15), c.rgb) << c.c << "," << c.m << "," << c.y << "," << c.k;
    EXPECT_EQ(Pixel(world.get(), 5, 15), 0x000000u);  // the frame
    RGBColor fore;
    GetForeColor(&fore);
    EXPECT_EQ(fore.red, 0);  // left black
  }
}

TEST(ColourBlock, StyleOneDrawsADiagonal) {
  World world(40, 40);
  Rect r{0, 0, 40, 40};
  ShowColourBlock(&r, 100, 0, 0, 0, 1);
  EXPECT_EQ(Pixel(world.get(), 20, 20), 0x00FFFFu);  // on the stroke
  EXPECT_EQ(Pixel(world.get(), 30, 8), 0xFFFFFFu);   // beside it
}

TEST(PopupMenuBox, WideTextStartsThreeInAndIsClipped) {
  World world(120, 30);
  unsigned char buffer[256] = {0};
  const char* text = "A very long item text that cannot fit";
  std::memcpy(buffer + 1, text, std::strlen(text));
  Rect r{5, 10, 25, 110};
  EXPECT_EQ(Draw3dPopupMenu(&r, buffer), 0);
  world.Save("popup-wide");
  EXPECT_EQ(buffer[0], std::strlen(text));
  const Rect area{6, 13, 24, 94};
  EXPECT_EQ(r.left, area.left);
  EXPECT_EQ(r.right, area.right);
  int leftmost = 1000;
  for (int v = area.top; v < area.bottom; ++v) {
    for (int h = area.left; h < area.right; ++h)
      if (IsDark(Pixel(world.get(), h, v))) leftmost = std::min(leftmost, h);
    // Right of the text area up to the bevel: no text, only the red arrow.
    for (int h = area.right; h < 108; ++h) EXPECT_FALSE(IsDark(Pixel(world.get(), h, v))) << h << "," << v;
  }
  EXPECT_GE(leftmost, area.left + 3);
  EXPECT_LE(leftmost, area.left + 5);
}

TEST(PopupMenuBox, ArrowIsRedAndMovesWithStyle) {
  for (int style : {0, 1}) {
    greyInterface = style;
    World world(60, 24);
    Rect r{0, 0, 24, 60};
    Draw3dMenuPop(&r, 0);
    // The arrow's widest row is row 5 of the icon, columns 2 to 12.
    const int h = 60 - 16 - (style == 0 ? 4 : 0);
    const int v = (24 - 16) / 2 + (style == 0 ? 0 : 1);
    EXPECT_EQ(Pixel(world.get(), h + 2, v + 5), 0xDD0806u) << style;
    EXPECT_EQ(Pixel(world.get(), h + 7, v + 10), 0xDD0806u) << style;
    EXPECT_EQ(Pixel(world.get(), h + 7, v + 11), 0xFFFFFFu) << style;
  }
}

TEST(Marks, HitTestAndInvalidationRectangles) {
  Rect bounds{100, 100, 160, 200};
  static const unsigned char title[] = "\x01M";
  WindowPtr w = NewCWindow(nullptr, &bounds, title, true, documentProc, kQvInFront, false, 0);
  ASSERT_NE(w, nullptr);
  Rect all{0, 0, 60, 100};
  ValidWindowRect(w, &all);
  const short x = 20, y = 10;
  EXPECT_EQ(inMark(w, x, y, Point{short(y + 5), short(x + 13)}), 0);  // right edge is outside
  EXPECT_EQ(inMark(w, x, y, Point{short(y + 11), short(x + 5)}), 0);  // so is the bottom edge
  EXPECT_EQ(inMark(w, x, y, Point{short(y + 1), short(x + 1)}), 1);
  RgnHandle rgn = NewRgn();
  GetWindowUpdateRgn(w, rgn);
  EXPECT_EQ(qdtest::Str((*rgn)->rgnBBox), qdtest::Str(Rect{short(y + 1), short(x + 1), short(y + 11), short(x + 13)}));
  ValidWindowRect(w, &all);
  invalMark(w, x, y);
  GetWindowUpdateRgn(w, rgn);
  EXPECT_EQ(qdtest::Str((*rgn)->rgnBBox), qdtest::Str(Rect{short(y + 1), short(x + 1), short(y + 12), short(x + 14)}));
  DisposeRgn(rgn);
  DisposeWindow(w);
}

TEST(Marks, OffWithDarkStyleIsOnlyTheBevel) {
  greyInterface = 1;
  World world(30, 30);
  drawMark(5, 6, 0);
  world.Save("mark-off-style1");
  for (int v = 0; v < 30; ++v)
    for (int h = 0; h < 30; ++h) {
      const bool edge = (v == 6 || v == 19 || h == 5 || h == 17) && v >= 6 && v <= 19 && h >= 5 && h <= 17;
      if (!edge) {
        EXPECT_EQ(Pixel(world.get(), h, v), 0xFFFFFFu) << h << "," << v;
      }
    }
  EXPECT_EQ(Pixel(world.get(), 5, 12), Grey(kGreyDark));     // left edge dark
  EXPECT_EQ(Pixel(world.get(), 17, 12), 0xFFFFFFu);          // right edge white
}

TEST(Marks, OnStatesDrawACrossOrTheColourIcon) {
  {
    greyInterface = 1;
    World world(30, 30);
    drawMark(5, 6, 1);
    EXPECT_EQ(Pixel(world.get(), 5 + 7, 6 + 6), 0x000000u);  // where the strokes cross
  }
  {
    greyInterface = 0;
    World world(30, 30);
    drawMark(5, 6, 1);
    world.Save("mark-on-style0");
    EXPECT_TRUE(IsDark(Pixel(world.get(), 5 + 5, 6 + 8)));  // the dot of the icon
    EXPECT_EQ(Pixel(world.get(), 5 + 8, 6 + 4), 0xFFFFFFu);  // the glint
  }
}

TEST(Bevels, SunkenAndRaisedSwapTheColours) {
  World world(20, 20);
  Rect r{0, 0, 20, 20};
  ThreeD(&r, 1);
  EXPECT_EQ(Pixel(world.get(), 1, 10), Grey(kGreyDark));
  EXPECT_EQ(Pixel(world.get(), 10, 1), Grey(kGreyDark));
  BackColor(blackColor);
  EraseRect(&r);
  ThreeD(&r, 0);
  EXPECT_EQ(Pixel(world.get(), 1, 10), 0xFFFFFFu);
  EXPECT_EQ(Pixel(world.get(), 18, 10), Grey(kGreyDark));
  EXPECT_EQ(Pixel(world.get(), 10, 18), Grey(kGreyDark));
  EXPECT_EQ(Pixel(world.get(), 18, 19), 0x000000u);  // the light edge reaches the bottom row, the dark one not
}
