// Shapes in the classic pixel model: exact extents, pens, modes, clipping.
#include <cmath>
#include <functional>
#include <set>

#include "PictureKit.h"

using qdtest::InkOf;
using qdtest::Pixel;
using qdtest::Str;
using qdtest::World;

namespace {

// One row of the extents table below. The shape is drawn once into a new port and its ink is
// measured against box; count, area and symmetric add checks where they apply. A row that knows
// only its bounding box sets count to -1 and area to 0.
struct ShapeCase {
  const char* name;
  // Runs after the row's own World exists, so it may leave the pen size changed without harm to
  // later rows.
  std::function<void()> draw;
  Rect box;       // expected bounding box of the ink
  int count;      // exact pixel count, or -1
  double area;    // approximate pixel count (10 %), or 0
  bool symmetric; // ink mirrors left-right and top-bottom inside box
};

// Takes left, top, right, bottom, while Rect itself is laid out top, left, bottom, right. R(10,
// 10, 30, 40) is 20 wide and 30 tall; the brace-initialised Rects elsewhere in these tests use the
// struct's own order.
Rect R(short l, short t, short r, short b) { return Rect{t, l, b, r}; }

// Compares each pixel with its left-right and its top-bottom partner and stops at the first
// difference. Right and bottom are exclusive, hence the -1: in a box from 10 to 20, column 10
// pairs with 19. An empty box counts as mirrored.
bool Mirrors(GrafPtr port, const Rect& box) {
  for (int v = box.top; v < box.bottom; ++v)
    for (int h = box.left; h < box.right; ++h) {
      uint32_t p = Pixel(port, h, v);
      if (p != Pixel(port, box.right - 1 - (h - box.left), v)) return false;
      if (p != Pixel(port, h, box.bottom - 1 - (v - box.top))) return false;
    }
  return true;
}

TEST(QuickDrawShapes, ExtentsFollowTheClassicPixelModel) {
  // The exact counts follow from a pen that hangs right and down of the path. A frame of 20 x 30
  // with a 1x1 pen leaves 18 x 28 inside, so 600 - 504 = 96; with a 3x2 pen the inside is 14 x 26.
  // A line from 0 to 10 touches 11 columns, so a pen 6 high inks 66 pixels.
  const std::vector<ShapeCase> cases = {
      {"PaintRect covers left..right-1", [] { Rect r = R(10, 10, 20, 20); PaintRect(&r); }, R(10, 10, 20, 20), 100, 0,
       true},
      {"FrameRect 1x1 stays inside", [] { Rect r = R(10, 10, 30, 40); FrameRect(&r); }, R(10, 10, 30, 40), 96, 0,
       true},
      {"FrameRect 3x2 pen inside",
       [] { Rect r = R(10, 10, 30, 40); PenSize(3, 2); FrameRect(&r); }, R(10, 10, 30, 40), 600 - 14 * 26, 0, true},
      {"FrameRect pen wider than half fills",
       [] { Rect r = R(10, 10, 16, 16); PenSize(4, 4); FrameRect(&r); }, R(10, 10, 16, 16), 36, 0, true},
      {"Line with a 1x6 pen hangs below-right",
       [] { PenSize(1, 6); MoveTo(0, 0); LineTo(10, 0); }, R(0, 0, 11, 6), 66, 0, true},
      {"Vertical line 2x1 pen", [] { PenSize(2, 1); MoveTo(5, 5); LineTo(5, 15); }, R(5, 5, 7, 16), 22, 0, true},
      {"Diagonal line", [] { MoveTo(0, 0); LineTo(9, 9); }, R(0, 0, 10, 10), 10, 0, false},
      {"Line of one point", [] { MoveTo(3, 4); Line(0, 0); }, R(3, 4, 4, 5), 1, 0, true},
      {"Zero pen draws nothing", [] { PenSize(0, 3); MoveTo(3, 4); LineTo(30, 4); }, R(0, 0, 0, 0), 0, 0, true},
      {"PaintOval inscribed", [] { Rect r = R(10, 10, 50, 30); PaintOval(&r); }, R(10, 10, 50, 30), -1,
       M_PI * 20 * 10, true},
      {"FrameOval inscribed", [] { Rect r = R(10, 10, 50, 30); FrameOval(&r); }, R(10, 10, 50, 30), -1, 0, true},
      {"Thin tall oval still touches all sides", [] { Rect r = R(10, 10, 12, 40); PaintOval(&r); },
       R(10, 10, 12, 40), -1, 0, true},
      {"PaintRoundRect 16x16 corners",
       [] { Rect r = R(10, 10, 50, 40); PaintRoundRect(&r, 16, 16); }, R(10, 10, 50, 40), -1,
       1200 - 4 * (64 - M_PI * 16), true},
      {"FrameRoundRect 2x2 pen",
       [] { Rect r = R(10, 10, 50, 40); PenSize(2, 2); FrameRoundRect(&r, 20, 12); }, R(10, 10, 50, 40), -1, 0,
       true},
      {"PaintArc 0..90 is the upper right quarter",
       [] { Rect r = R(10, 10, 50, 50); PaintArc(&r, 0, 90); }, R(30, 10, 50, 30), -1, M_PI * 400 / 4, false},
      {"PaintArc 90..180 is the lower right quarter",
       [] { Rect r = R(10, 10, 50, 50); PaintArc(&r, 90, 90); }, R(30, 30, 50, 50), -1, M_PI * 400 / 4, false},
      {"Negative arc goes anticlockwise",
       [] { Rect r = R(10, 10, 50, 50); PaintArc(&r, 0, -90); }, R(10, 10, 30, 30), -1, M_PI * 400 / 4, false},
      {"FrameArc draws only the curve",
       [] { Rect r = R(10, 10, 50, 50); FrameArc(&r, 0, 180); }, R(30, 10, 50, 50), -1, 0, false},
      {"Polygon rectangle covers like a rectangle",
       [] {
         // The outline has no line back to its start, yet painting fills the whole rectangle: 20 x
         // 10 = 200 pixels, with column 30 and row 20 left out as for a Rect.
         PolyHandle p = OpenPoly();
         MoveTo(10, 10); LineTo(30, 10); LineTo(30, 20); LineTo(10, 20);
         ClosePoly();
         PaintPoly(p);
         KillPoly(p);
       },
       R(10, 10, 30, 20), 200, 0, true},
      {"Triangle", [] {
         // The slanted side runs along h + v = 40, so the centre of pixel (29, 10) lies right on
         // it and the expected box ends at 29, not 30. Rows of 19 pixels down to 1 make 190,
         // within a tenth of the ideal 200.
         PolyHandle p = OpenPoly();
         MoveTo(10, 10); LineTo(30, 10); LineTo(10, 30); LineTo(10, 10);
         ClosePoly();
         PaintPoly(p);
         KillPoly(p);
       },
       R(10, 10, 29, 29), -1, 200, false},
      {"FramePoly draws the lines with the pen", [] {
         // Framing draws just the two recorded lines and adds no closing one. With the 2x2 pen
         // they ink 22 x 2 and 2 x 12 pixels and share a 2x2 corner: 44 + 24 - 4 = 64.
         PolyHandle p = OpenPoly();
         MoveTo(10, 10); LineTo(30, 10); LineTo(30, 20);
         ClosePoly();
         // Set after the polygon is closed: the size that counts is the one in force at FramePoly.
         PenSize(2, 2);
         FramePoly(p);
         KillPoly(p);
       },
       R(10, 10, 32, 22), 22 * 2 + 2 * 12 - 2 * 2, 0, false},
      {"FillRect grey is every other pixel",
       [] { Rect r = R(10, 10, 20, 20); Pattern g; FillRect(&r, GetQDGlobalsGray(&g)); }, R(10, 10, 20, 20), 50, 0,
       false},
      {"Hidden pen draws nothing", [] { Rect r = R(10, 10, 20, 20); HidePen(); PaintRect(&r); ShowPen(); },
       R(0, 0, 0, 0), 0, 0, true},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new port for each row brings white pixels and a default pen, so the 4x4 pen of one row
    // cannot thicken the next.
    World w(100, 100);
    c.draw();
    qdtest::Ink ink = InkOf(w.get());
    EXPECT_TRUE(EqualRect(&ink.box, &c.box)) << Str(ink.box) << " expected " << Str(c.box);
    // Zero is checked too, which is how the rows that must draw nothing are held to it; only a
    // negative count skips this.
    if (c.count >= 0) {
      EXPECT_EQ(ink.count, c.count);
    }
    if (c.area > 0) {
      EXPECT_NEAR(ink.count, c.area, c.area * 0.1);
    }
    if (c.symmetric && ink.count) {
      EXPECT_TRUE(Mirrors(w.get(), c.box));
    }
  }
}

// The box is 80 x 20 about (40, 10), so the 45 degree ray rises 1 for every 4 across. At the
// centre of column 60 it passes v = 10 - 20.5 / 4, about 4.9: the centre of row 4 lies above it,
// inside the wedge, and that of row 6 below it, outside.
TEST(QuickDrawShapes, ArcAnglesAreRelativeToTheRectangle) {
  // In a 80x20 rectangle 45 degrees points at the top-right corner, so the
  // wedge 0..45 holds points near that diagonal that a circle's 45 would not.
  World w(100, 40);
  Rect r = R(0, 0, 80, 20);
  PaintArc(&r, 0, 45);
  EXPECT_EQ(Pixel(w.get(), 60, 4), 0u);         // just above the diagonal
  EXPECT_EQ(Pixel(w.get(), 60, 6), 0xFFFFFFu);  // just below it
  EXPECT_EQ(Pixel(w.get(), 41, 1), 0u);
  EXPECT_EQ(Pixel(w.get(), 38, 1), 0xFFFFFFu);  // left of 12 o'clock
  // Stretching a circle keeps the share a wedge has of the whole, so the wedge is still an eighth
  // of the ellipse: pi * 40 * 10 / 8, about 157 pixels.
  EXPECT_NEAR(InkOf(w.get()).count, M_PI * 40 * 10 / 8, 20);
}

TEST(QuickDrawShapes, OvalCornersStayEmptyAndEdgesAreTouched) {
  World w(100, 100);
  // Top, left, bottom, right: 60 wide and 30 tall, so the last column is 69, the last row 39, and
  // the middle lies at h = 40, v = 25.
  Rect r{10, 10, 40, 70};
  PaintOval(&r);
  EXPECT_EQ(Pixel(w.get(), 10, 10), 0xFFFFFFu);
  EXPECT_EQ(Pixel(w.get(), 69, 39), 0xFFFFFFu);
  EXPECT_EQ(Pixel(w.get(), 40, 10), 0u);  // top edge at the middle
  EXPECT_EQ(Pixel(w.get(), 10, 25), 0u);  // left edge at the middle
  EXPECT_EQ(Pixel(w.get(), 69, 25), 0u);
  EXPECT_EQ(Pixel(w.get(), 40, 39), 0u);
  // Framing then painting the inside leaves nothing white within the oval.
  World w2(100, 100);
  FrameOval(&r);
  // Inset by the 1x1 pen's width, the inner oval has to meet the frame exactly: a gap or a spill
  // would make w2 differ from the oval painted in one go in w3.
  Rect in = r;
  InsetRect(&in, 1, 1);
  PaintOval(&in);
  World w3(100, 100);
  PaintOval(&r);
  EXPECT_EQ(qdtest::Pixels(w2.get()), qdtest::Pixels(w3.get()));
  w.Save("qd_oval");
}

TEST(QuickDrawShapes, XorTwiceRestoresThePixels) {
  World w(120, 100);
  // Teal fills just the upper 60 of 100 rows, so the shapes cross both a colour and plain white,
  // and the undoing is tried on each.
  Rect back{0, 0, 60, 120};
  RGBColor teal{0x0000, 0x8000, 0x8000};
  RGBForeColor(&teal);
  PaintRect(&back);
  ForeColor(blackColor);
  std::vector<uint32_t> before = qdtest::Pixels(w.get());
  // The shapes overlap one another on purpose. Each inversion cancels its own repeat whatever was
  // drawn between, so running the same list twice must restore every pixel.
  auto drawAll = [] {
    Rect r{10, 10, 70, 90};
    PenMode(patXor);
    PenSize(3, 2);
    FrameRect(&r);
    PaintOval(&r);
    FrameRoundRect(&r, 20, 20);
    PaintArc(&r, 30, 200);
    MoveTo(5, 95);
    LineTo(115, 5);
    InvertRect(&r);
    PenNormal();
  };
  drawAll();
  // Guards the last comparison, which would also hold if drawAll drew nothing at all.
  EXPECT_NE(qdtest::Pixels(w.get()), before);
  w.Save("qd_xor_once");
  drawAll();
  EXPECT_EQ(qdtest::Pixels(w.get()), before);
}

// Each mode is tried over both pixel values at once: the left half is painted black first, the
// right stays white. The pen pattern is solid black, so the notPat modes act as with an all-white
// one: notPatCopy whitens everything, while notPatOr, notPatXor and notPatBic leave the pixels
// alone.
TEST(QuickDrawShapes, PenModesAgainstExistingPixels) {
  struct ModeCase {
    short mode;
    uint32_t onBlack, onWhite;  // result of painting black over black / white
  };
  // Painting with the black pattern in foreground black, background white.
  const ModeCase cases[] = {
      {patCopy, 0, 0},           {patOr, 0, 0},           {patXor, 0xFFFFFF, 0},      {patBic, 0xFFFFFF, 0xFFFFFF},
      {notPatCopy, 0xFFFFFF, 0xFFFFFF}, {notPatOr, 0, 0xFFFFFF}, {notPatXor, 0, 0xFFFFFF}, {notPatBic, 0, 0xFFFFFF},
      {srcCopy, 0, 0},           {srcXor, 0xFFFFFF, 0},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    World w(20, 10);
    Rect left{0, 0, 10, 10}, all{0, 0, 10, 20};
    // Has to come before PenMode, so that the black half is laid down with the new port's default
    // mode and not the one under test.
    PaintRect(&left);
    PenMode(c.mode);
    PaintRect(&all);
    EXPECT_EQ(Pixel(w.get(), 5, 5), c.onBlack);
    EXPECT_EQ(Pixel(w.get(), 15, 5), c.onWhite);
  }
}

TEST(QuickDrawShapes, ColoursAndErase) {
  World w(30, 10);
  RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF}, got;
  RGBForeColor(&red);
  RGBBackColor(&blue);
  GetForeColor(&got);
  EXPECT_EQ(got.red, 0xFFFF);
  Rect a{0, 0, 10, 10}, b{0, 10, 10, 20}, c{0, 20, 10, 30};
  PaintRect(&a);
  EraseRect(&b);
  Pattern grey;
  FillRect(&c, GetQDGlobalsGray(&grey));
  EXPECT_EQ(Pixel(w.get(), 5, 5), 0xFF0000u);
  EXPECT_EQ(Pixel(w.get(), 15, 5), 0x0000FFu);
  // The grey pattern takes the foreground for its set bits and the background for its clear ones.
  // Collecting a row into a set proves that both occur and that nothing is blended, without fixing
  // which pixel comes first.
  std::set<uint32_t> fillColours;
  for (int h = 20; h < 30; ++h) fillColours.insert(Pixel(w.get(), h, 5));
  EXPECT_EQ(fillColours, (std::set<uint32_t>{0xFF0000u, 0x0000FFu}));
  ForeColor(greenColor);
  GetForeColor(&got);
  // Only the dominance of green is required, not an exact value for the classic colour.
  EXPECT_GT(got.green, got.red);
  EXPECT_GT(got.green, got.blue);
  BackColor(whiteColor);
  GetBackColor(&got);
  // The AND is 0xFFFF only if all three components are.
  EXPECT_EQ(got.red & got.green & got.blue, 0xFFFF);
}

TEST(QuickDrawShapes, ClipLimitsDrawing) {
  World w(100, 100);
  Rect clip{15, 15, 25, 25}, all{0, 0, 100, 100};
  ClipRect(&clip);
  PaintRect(&all);
  // Row 50 lies outside the clip, so this line must add nothing to the 10 x 10 pixels.
  MoveTo(0, 50);
  LineTo(99, 50);
  qdtest::Ink ink = InkOf(w.get());
  EXPECT_TRUE(EqualRect(&ink.box, &clip)) << Str(ink.box);
  EXPECT_EQ(ink.count, 100);

  // A region of two rectangles clips to exactly their union.
  RgnHandle a = NewRgn(), b = NewRgn(), u = NewRgn(), got = NewRgn();
  SetRectRgn(a, 0, 0, 10, 10);
  // Shares 5 x 3 pixels with the first rectangle, so the union gains only the 20 columns from 10
  // to 30 over 3 rows: 100 + 60 = 160.
  SetRectRgn(b, 5, 5, 30, 8);
  UnionRgn(a, b, u);
  SetClip(u);
  GetClip(got);
  EXPECT_EQ((*got)->rgnBBox.right, 30);
  World w2(100, 100);
  // The clip belongs to a port, so the newly made one needs it set again.
  SetClip(u);
  PaintRect(&all);
  EXPECT_EQ(InkOf(w2.get()).count, 100 + 20 * 3);
  // Goes two pixels beyond the union's bounds of 30 x 10 on the right and below, so ink that
  // spills over the edge is caught too.
  for (int v = 0; v < 12; ++v)
    for (int h = 0; h < 32; ++h)
      EXPECT_EQ(Pixel(w2.get(), h, v) == 0, bool(PtInRgn(Point{short(v), short(h)}, u))) << h << "," << v;
  for (RgnHandle r : {a, b, u, got}) DisposeRgn(r);
}

TEST(QuickDrawShapes, SetOriginMovesLocalCoordinates) {
  World w(50, 50);
  SetOrigin(100, 200);
  Rect bounds;
  GetPortBounds(w.get(), &bounds);
  EXPECT_EQ(bounds.left, 100);
  EXPECT_EQ(bounds.top, 200);
  // In local coordinates. With the origin at (100, 200), left 110 and top 210 land 10 pixels in
  // from the port's corner each way.
  Rect r{210, 110, 220, 120};
  PaintRect(&r);
  // Moving the origin back renames the pixels but does not shift them, so the square is now found
  // at (10, 10).
  SetOrigin(0, 0);
  EXPECT_EQ(InkOf(w.get()).count, 100);
  EXPECT_EQ(Pixel(w.get(), 10, 10), 0u);
  EXPECT_EQ(Pixel(w.get(), 9, 10), 0xFFFFFFu);
}

TEST(QuickDrawShapes, PenStateRoundTrips) {
  World w(10, 10);
  PenSize(3, 4);
  PenMode(patXor);
  MoveTo(5, 6);
  Move(1, 1);
  PenState s;
  GetPenState(&s);
  EXPECT_EQ(s.pnLoc.h, 6);
  EXPECT_EQ(s.pnLoc.v, 7);
  PenNormal();
  GetPenState(&s);
  EXPECT_EQ(s.pnSize.h, 1);
  EXPECT_EQ(s.pnMode, patCopy);
  // Points are written v first: this location is v = 1, h = 2, as the checks on GetPen below
  // expect.
  PenState other{{1, 2}, {5, 5}, patOr, {}};
  SetPenState(&other);
  Point pt;
  GetPen(&pt);
  EXPECT_EQ(pt.h, 2);
  EXPECT_EQ(pt.v, 1);
  EXPECT_EQ(w.get()->pnSize.h, 5);
}

TEST(QuickDrawRects, HelpersFollowTheClassicRules) {
  Rect a, b, c;
  SetRect(&a, 0, 0, 10, 10);
  SetRect(&b, 5, 5, 20, 20);
  EXPECT_TRUE(SectRect(&a, &b, &c));
  EXPECT_EQ(c.left, 5);
  EXPECT_EQ(c.right, 10);
  // Edges are half-open: a ends before column 10, where b starts. The failed intersection must
  // also reset the result to zeros, since c still holds the one from before.
  SetRect(&b, 10, 0, 20, 10);  // touching is not intersecting
  EXPECT_FALSE(SectRect(&a, &b, &c));
  EXPECT_TRUE(EmptyRect(&c));
  EXPECT_EQ(c.right, 0);
  UnionRect(&a, &b, &c);
  EXPECT_EQ(c.right, 20);
  EXPECT_TRUE(PtInRect(Point{9, 9}, &a));
  // The point is v = 10, h = 9, one row below the last that belongs to the rectangle.
  EXPECT_FALSE(PtInRect(Point{10, 9}, &a));
  OffsetRect(&a, 3, 4);
  EXPECT_EQ(a.top, 4);
  EXPECT_EQ(a.right, 13);
  // After the offset a spans 3..13 across and 4..14 down; taking 2 off each side and 1 off top and
  // bottom gives 5..11 and 5..13.
  InsetRect(&a, 2, 1);
  EXPECT_EQ(a.left, 5);
  EXPECT_EQ(a.bottom, 13);
  // Only 6 x 8 is left, less than the 20 this takes off each way. The result collapses to all
  // zeros instead of turning inside out.
  InsetRect(&a, 10, 10);
  c = Rect{0, 0, 0, 0};
  EXPECT_TRUE(EqualRect(&a, &c));
  Point p, q;
  SetPt(&p, 3, 4);
  SetPt(&q, 1, 1);
  // The first point is added into the second: (3, 4) + (1, 1) = (4, 5). SubPt likewise takes its
  // first from its second, leaving (2, 3).
  AddPt(q, &p);
  EXPECT_EQ(p.h, 4);
  SubPt(Point{2, 2}, &p);
  EXPECT_EQ(p.h, 2);
  EXPECT_EQ(p.v, 3);
}

// Region algebra against a brute-force pixel set on a small grid.
TEST(QuickDrawRegions, AlgebraMatchesPixelSets) {
  // Turns a region into the set of (h, v) pairs it holds, probing -5 to 44 on both axes. Every
  // shape compared through it must fit in there, also after growing by 2, or pixels would be lost
  // unnoticed.
  auto setOf = [](RgnHandle r) {
    std::set<std::pair<int, int>> s;
    for (int v = -5; v < 45; ++v)
      for (int h = -5; h < 45; ++h)
        if (PtInRgn(Point{short(v), short(h)}, r)) s.insert({h, v});
    return s;
  };
  RgnHandle a = NewRgn(), b = NewRgn(), c = NewRgn(), tmp = NewRgn(), out = NewRgn();
  SetRectRgn(a, 0, 0, 20, 20);
  SetRectRgn(tmp, 10, 5, 30, 12);
  // The result goes into one of the operands, so UnionRgn must cope with an output that is also an
  // input.
  UnionRgn(a, tmp, a);  // an L-ish shape
  SetRectRgn(b, 5, 8, 15, 35);
  auto sa = setOf(a), sb = setOf(b);
  std::set<std::pair<int, int>> want;

  UnionRgn(a, b, out);
  want = sa;
  want.insert(sb.begin(), sb.end());
  EXPECT_EQ(setOf(out), want);

  SectRgn(a, b, out);
  want.clear();
  for (auto p : sa)
    if (sb.count(p)) want.insert(p);
  EXPECT_EQ(setOf(out), want);

  DiffRgn(a, b, out);
  want.clear();
  for (auto p : sa)
    if (!sb.count(p)) want.insert(p);
  EXPECT_EQ(setOf(out), want);
  EXPECT_FALSE(EmptyRgn(out));

  // Growing by 2 takes every pixel within 2 in both axes (a box around each).
  CopyRgn(a, c);
  InsetRgn(c, -2, -2);
  want.clear();
  for (auto p : sa)
    for (int dv = -2; dv <= 2; ++dv)
      for (int dh = -2; dh <= 2; ++dh) want.insert({p.first + dh, p.second + dv});
  EXPECT_EQ(setOf(c), want);
  // Shrinking undoes it for this shape and shrinking keeps what has a full box.
  InsetRgn(c, 2, 2);
  EXPECT_EQ(setOf(c), sa);
  CopyRgn(a, c);
  // A pixel survives if the box of 3 to each side and 1 above and below it lies wholly in the
  // shape. In the arm that ends before column 30, (26, 8) stays, as it needs column 29, and (27,
  // 8) goes.
  InsetRgn(c, 3, 1);
  want.clear();
  for (auto p : sa) {
    bool keep = true;
    for (int dv = -1; dv <= 1; ++dv)
      for (int dh = -3; dh <= 3; ++dh) keep = keep && sa.count({p.first + dh, p.second + dv});
    if (keep) want.insert(p);
  }
  EXPECT_EQ(setOf(c), want);

  OffsetRgn(b, 3, -2);
  EXPECT_EQ((*b)->rgnBBox.left, 8);
  EXPECT_EQ((*b)->rgnBBox.top, 6);
  // Leaves a region with pixels in out, so that the empty result just below has to replace an old
  // one.
  SectRgn(a, b, out);
  SetRectRgn(tmp, 100, 100, 110, 110);
  SectRgn(a, tmp, out);
  EXPECT_TRUE(EmptyRgn(out));
  for (RgnHandle r : {a, b, c, tmp, out}) DisposeRgn(r);
}

TEST(QuickDrawRegions, OpenRgnTracesAnOutline) {
  World w(60, 60);
  RgnHandle rgn = NewRgn();
  OpenRgn();
  MoveTo(10, 10);
  LineTo(50, 20);
  LineTo(20, 50);
  LineTo(10, 10);
  CloseRgn(rgn);
  EXPECT_EQ(InkOf(w.get()).count, 0);  // nothing drawn while the region was open
  // The region is compared through what it lets through: painting everything under it must give
  // the very pixels that painting the same triangle as a polygon gives.
  SetClip(rgn);
  Rect all{0, 0, 60, 60};
  PaintRect(&all);
  std::vector<uint32_t> viaClip = qdtest::Pixels(w.get());
  World w2(60, 60);
  PolyHandle p = OpenPoly();
  MoveTo(10, 10);
  LineTo(50, 20);
  LineTo(20, 50);
  LineTo(10, 10);
  ClosePoly();
  PaintPoly(p);
  KillPoly(p);
  EXPECT_EQ(viaClip, qdtest::Pixels(w2.get()));
  // A framed rectangle inside an open region adds the rectangle.
  OpenRgn();
  Rect r{5, 5, 15, 25};
  FrameRect(&r);
  // Replaces what the region held. The triangle reached to 50, and the bounds checked next are the
  // rectangle's alone.
  CloseRgn(rgn);
  EXPECT_TRUE(EqualRect(&(*rgn)->rgnBBox, &r));
  EXPECT_TRUE(PtInRgn(Point{10, 10}, rgn));
  DisposeRgn(rgn);
}

TEST(QuickDrawOffscreen, CopyBitsScalesAndCombines) {
  // A 4x4 source with a black 2x2 block at its top-left and one black pixel.
  World src(4, 4);
  Rect block{0, 0, 2, 2};
  PaintRect(&block);
  RGBColor black{0, 0, 0};
  SetCPixel(3, 3, &black);

  World dst(16, 16);
  // Doubles the source: pixel (x, y) becomes the 2x2 block at (2x, 2y), so the lone black pixel
  // (3, 3) covers 6..7 both ways, and (4, 4) comes from the white (2, 2).
  Rect s{0, 0, 4, 4}, d{0, 0, 8, 8};
  CopyBits(GetPortBitMapForCopyBits(src.get()), GetPortBitMapForCopyBits(dst.get()), &s, &d, srcCopy, nullptr);
  qdtest::Ink ink = InkOf(dst.get());
  EXPECT_EQ(ink.count, 16 + 4);  // each source pixel became 2x2
  EXPECT_EQ(Pixel(dst.get(), 3, 3), 0u);
  EXPECT_EQ(Pixel(dst.get(), 4, 4), 0xFFFFFFu);
  EXPECT_EQ(Pixel(dst.get(), 6, 6), 0u);
  EXPECT_EQ(Pixel(dst.get(), 7, 7), 0u);

  // srcOr keeps black that is already there; srcCopy would whiten it.
  Rect stripe{8, 8, 9, 16};
  PaintRect(&stripe);
  Rect d2{8, 8, 16, 16};
  CopyBits(src.get(), dst.get(), &s, &d2, srcOr, nullptr);
  EXPECT_EQ(Pixel(dst.get(), 14, 8), 0u);   // from the stripe
  EXPECT_EQ(Pixel(dst.get(), 9, 9), 0u);    // from the block
  EXPECT_EQ(Pixel(dst.get(), 12, 12), 0xFFFFFFu);
  CopyBits(src.get(), dst.get(), &s, &d2, srcCopy, nullptr);
  EXPECT_EQ(Pixel(dst.get(), 14, 8), 0xFFFFFFu);

  // Shrinking drops pixels by sampling; a mask limits what is drawn.
  World small(8, 8);
  Rect big{0, 0, 16, 16}, half{0, 0, 8, 8};
  CopyBits(dst.get(), small.get(), &big, &half, srcCopy, nullptr);
  EXPECT_EQ(Pixel(small.get(), 1, 1), 0u);
  World masked(16, 16);
  RgnHandle mask = NewRgn();
  // The mask is in destination coordinates: of the enlarged black block, 4 x 4, it lets the two
  // left columns through, 2 * 4 pixels.
  SetRectRgn(mask, 0, 0, 2, 16);
  CopyBits(src.get(), masked.get(), &s, &d, srcCopy, mask);
  EXPECT_EQ(InkOf(masked.get()).count, 2 * 4);
  DisposeRgn(mask);

  // srcXor twice restores; copying within one port works on a snapshot.
  std::vector<uint32_t> before = qdtest::Pixels(dst.get());
  CopyBits(src.get(), dst.get(), &s, &big, srcXor, nullptr);
  EXPECT_NE(qdtest::Pixels(dst.get()), before);
  CopyBits(src.get(), dst.get(), &s, &big, srcXor, nullptr);
  EXPECT_EQ(qdtest::Pixels(dst.get()), before);
  // The two areas overlap. Pixel (8, 8) must receive the old (6, 6), which is black; a copy
  // working in place from the top left would first have overwritten (6, 6) with the white of (4,
  // 4).
  Rect from{0, 0, 8, 8}, to{2, 2, 10, 10};
  SetGWorld(dst.get(), nullptr);
  CopyBits(dst.get(), dst.get(), &from, &to, srcCopy, nullptr);
  EXPECT_EQ(Pixel(dst.get(), 2 + 3, 2 + 3), 0u);
  EXPECT_EQ(Pixel(dst.get(), 2 + 6, 2 + 6), 0u);
  dst.Save("qd_copybits");
}

// A picture scaled by a factor that is not whole (a preview of 215 pixels
// stretched into 220) drifts to neither side: a source that mirrors left to
// right and top to bottom is still mirrored after the copy. Sampling each
// destination pixel at its top-left corner instead moves every edge up to a
// pixel to one side, and duplicates columns unevenly across the picture.
TEST(QuickDrawOffscreen, CopyBitsScalesAboutPixelCentres) {
  // The sizes grow, shrink, or do one on each axis. For 5 columns into 7, sampling at centres
  // takes columns 0 1 1 2 3 3 4, which mirrors; sampling at left edges would take 0 0 1 2 2 3 4,
  // which does not.
  const struct {
    short sw, sh, dw, dh;
  } sizes[] = {{5, 3, 7, 8}, {215, 74, 220, 120}, {9, 7, 4, 5}, {12, 6, 29, 13}, {40, 40, 33, 47}};
  for (const auto& z : sizes) {
    SCOPED_TRACE(std::to_string(z.sw) + "x" + std::to_string(z.sh) + " to " + std::to_string(z.dw) + "x" +
                 std::to_string(z.dh));
    World src(z.sw, z.sh);
    const RGBColor black{0, 0, 0};
    // Stripes of uneven widths, mirrored about the centre each way.
    const auto dark = [](int i, int n) { return (std::min(i, n - 1 - i) * 7 / 3) % 3 == 0; };
    for (short v = 0; v < z.sh; ++v)
      for (short h = 0; h < z.sw; ++h)
        if (dark(h, z.sw) != dark(v, z.sh)) SetCPixel(h, v, &black);
    // Checks the source first, so that a failure after the copy can only come from the scaling.
    ASSERT_TRUE(Mirrors(src.get(), R(0, 0, z.sw, z.sh)));
    World dst(z.dw, z.dh);
    const Rect s = R(0, 0, z.sw, z.sh), d = R(0, 0, z.dw, z.dh);
    CopyBits(src.get(), dst.get(), &s, &d, srcCopy, nullptr);
    // A blank destination would pass as mirrored, so some ink is required.
    EXPECT_GT(InkOf(dst.get()).count, 0);
    EXPECT_TRUE(Mirrors(dst.get(), d));
  }
}

TEST(QuickDrawOffscreen, CopyBitsFromBitsInMemory) {
  // A 10x3 one-bit image, rows padded to 2 bytes: an arrow-like pattern.
  uint8_t bits[3 * 2] = {0b10000000, 0b01000000, 0b11111111, 0b11000000, 0b10000000, 0b01000000};
  BitMap map;
  map.baseAddr = reinterpret_cast<Ptr>(bits);
  // Ten one-bit pixels take two bytes, the last six bits being padding. The leftmost pixel is the
  // top bit of the first byte.
  map.rowBytes = 2;
  map.bounds = Rect{0, 0, 3, 10};
  map.pixelSize = 1;
  // Same size as the source, moved 5 right and 4 down, so source column 9 of row 0 arrives at (14,
  // 4).
  const Rect s{0, 0, 3, 10}, d{4, 5, 7, 15};
  World w(20, 10);
  RGBColor red{0xFFFF, 0, 0}, yellow{0xFFFF, 0xFFFF, 0};
  RGBForeColor(&red);
  RGBBackColor(&yellow);
  CopyBits(&map, GetPortBitMapForCopyBits(w.get()), &s, &d, srcCopy, nullptr);
  EXPECT_EQ(Pixel(w.get(), 5, 4), 0xFF0000u);   // set bit: foreground
  EXPECT_EQ(Pixel(w.get(), 6, 4), 0xFFFF00u);   // clear bit: background
  EXPECT_EQ(Pixel(w.get(), 14, 4), 0xFF0000u);  // bit 9 of row 0
  EXPECT_EQ(Pixel(w.get(), 14, 5), 0xFF0000u);
  EXPECT_EQ(Pixel(w.get(), 4, 4), 0xFFFFFFu);   // outside the destination
  // Recorded in a picture, it plays back in the same colours.
  std::vector<uint32_t> direct = qdtest::Pixels(w.get());
  World rec(20, 10);
  RGBForeColor(&red);
  RGBBackColor(&yellow);
  const Rect frame{0, 0, 10, 20};
  PicHandle pic = OpenPicture(&frame);
  CopyBits(&map, GetPortBitMapForCopyBits(rec.get()), &s, &d, srcCopy, nullptr);
  ClosePicture();
  // The port's colours are changed before playback, so red and yellow can only come back if the
  // picture carries them itself.
  ForeColor(blackColor);
  BackColor(whiteColor);
  DrawPicture(pic, &frame);
  EXPECT_EQ(qdtest::Pixels(rec.get()), direct);
  KillPicture(pic);
  // A map that is not a port cannot be a destination.
  CopyBits(GetPortBitMapForCopyBits(w.get()), &map, &s, &s, srcCopy, nullptr);
  // CopyBits returns nothing, so the refusal is read from QDError.
  EXPECT_EQ(QDError(), paramErr);
}

TEST(QuickDrawOffscreen, IndexedDepthsReadBackTheirTables) {
  {
    // With one bit per pixel a colour reads back as the nearer of black and white: 0xC000 as
    // 0xFFFF, 0x4000 as 0.
    World w(10, 10, 1);
    RGBColor light{0xC000, 0xC000, 0xC000}, dark{0x4000, 0x4000, 0x4000}, got;
    RGBForeColor(&light);
    Rect a{0, 0, 10, 5}, b{0, 5, 10, 10};
    PaintRect(&a);
    RGBForeColor(&dark);
    PaintRect(&b);
    GetCPixel(1, 1, &got);
    EXPECT_EQ(got.red, 0xFFFF);
    GetCPixel(7, 1, &got);
    EXPECT_EQ(got.red, 0);
    SetCPixel(1, 1, &dark);
    GetCPixel(1, 1, &got);
    EXPECT_EQ(got.green, 0);
    // A missing pixel map yields 0, which fails the check instead of following a null handle.
    EXPECT_EQ(GetGWorldPixMap(w.get()) ? (*GetGWorldPixMap(w.get()))->pixelSize : 0, 1);
    EXPECT_TRUE(LockPixels(GetGWorldPixMap(w.get())));
    UnlockPixels(GetGWorldPixMap(w.get()));
  }
  {
    World w(10, 10, 8);
    // The first colour is in the 8-bit table and reads back unchanged; the second is slightly off
    // in each component and must snap to that same entry.
    RGBColor exact{0x3333, 0x6666, 0x9999}, near{0x3400, 0x6500, 0x9A00}, got;
    SetCPixel(0, 0, &exact);
    SetCPixel(1, 0, &near);
    GetCPixel(0, 0, &got);
    EXPECT_EQ(got.red, 0x3333);
    EXPECT_EQ(got.blue, 0x9999);
    GetCPixel(1, 0, &got);
    EXPECT_EQ(got.red, 0x3333);
    EXPECT_EQ(got.green, 0x6666);
    RGBColor grey{0x1111, 0x1111, 0x1111};
    SetCPixel(2, 0, &grey);
    GetCPixel(2, 0, &got);
    EXPECT_EQ(got.red, 0x1111);  // the grey ramp
  }
  {
    World w(10, 10, 4);
    RGBColor orange{0xFF00, 0x6000, 0x0000}, got;
    SetCPixel(0, 0, &orange);
    GetCPixel(0, 0, &got);
    EXPECT_EQ(got.red, 0xFFFF);
    // Sixteen colours hold no exact match, so the orange reads back as the nearest entry, its
    // green 0x6000 becoming 0x6464.
    EXPECT_EQ(got.green, 0x6464);
  }
  // Invalid worlds are refused.
  GWorldPtr g = nullptr;
  Rect empty{0, 0, 0, 10}, ok{0, 0, 10, 10};
  EXPECT_EQ(NewGWorld(&g, 32, &empty, nullptr, nullptr, 0), paramErr);
  EXPECT_EQ(NewGWorld(&g, 7, &ok, nullptr, nullptr, 0), paramErr);
  // Neither the rectangle without height nor the depth of 7 may leave anything in the caller's
  // pointer.
  EXPECT_EQ(g, nullptr);
}

TEST(QuickDrawPorts, ResizeKeepsTopLeftPixels) {
  GrafPort port;
  Rect b{0, 0, 10, 10};
  ASSERT_TRUE(QvOpenPort(&port, b, 32));
  SetPort(&port);
  Rect r{0, 0, 5, 5};
  PaintRect(&r);
  ASSERT_TRUE(QvResizePort(&port, 20, 4));
  EXPECT_EQ(port.portRect.right, 20);
  EXPECT_EQ(port.portRect.bottom, 4);
  // Of the 5 x 5 square the new height of 4 keeps 4 rows, so 20 pixels stay black, and the added
  // columns must come up white.
  EXPECT_EQ(InkOf(&port).count, 20);
  Rect big{0, 0, 4, 20};
  PaintRect(&big);
  // Painting the whole of the new size shows that the pixels were really enlarged, not just
  // portRect: 20 x 4 = 80.
  EXPECT_EQ(InkOf(&port).count, 80);
  QvClosePort(&port);
  // Closing the current port must leave none current, or later drawing would go to a port that
  // lives on this test's stack.
  EXPECT_EQ(QvCurrentPort(), nullptr);
  EXPECT_FALSE(QvOpenPort(&port, b, 3));
}

}  // namespace
