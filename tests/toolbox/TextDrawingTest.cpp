// Text of the picture language: pen advance, measuring, metrics, modes.
#include <cmath>
#include <cstring>
#include <set>

#include "PictureKit.h"
#include "toolbox/Fonts.h"

using qdtest::InkOf;
using qdtest::Pixel;
using qdtest::Pixels;
using qdtest::World;

namespace {

// Draws short Helvetica strings into small off-screen worlds and checks pen, measured widths and
// pixels against one another. A world becomes the current port when it is built, so UseHelvetica
// follows it and is called again for the next one. PStr supplies the length-prefixed strings the
// Pascal-style calls expect, cutting text at 255 bytes because the length sits in one byte. The
// fractional-width switch takes no port, so the first two tests set it before measuring.
struct PStr {
  Str255 s;
  explicit PStr(const char* text) {
    size_t n = std::min<size_t>(std::strlen(text), 255);
    s[0] = uint8_t(n);
    std::memcpy(s + 1, text, n);
  }
};

void UseHelvetica(short size) {
  Str255 name;
  PStr n("Helvetica");
  std::memcpy(name, n.s, sizeof name);
  short font = 0;
  GetFNum(name, &font);
  TextFont(font);
  TextSize(size);
}

TEST(QuickDrawText, DrawingAdvancesThePenByTheMeasuredWidth) {
  World w(300, 60);
  UseHelvetica(12);
  // Widths are rounded per character only while fractional widths are off; with them on, the
  // CharWidth sum below could differ from StringWidth.
  SetFractEnable(false);
  const char* text = "Quorvel 0123";
  PStr s(text);
  short width = StringWidth(s.s);
  EXPECT_EQ(width, TextWidth(text, 0, short(std::strlen(text))));
  int sum = 0;
  for (const char* c = text; *c; ++c) sum += CharWidth(uint8_t(*c));
  EXPECT_EQ(width, sum);  // whole-pixel widths add up
  MoveTo(10, 40);
  DrawString(s.s);
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 10 + width);
  EXPECT_EQ(pen.v, 40);
  DrawChar('!');
  GetPen(&pen);
  EXPECT_EQ(pen.h, 10 + width + CharWidth('!'));

  // The ink sits on the baseline and inside the advance.
  qdtest::Ink ink = InkOf(w.get());
  EXPECT_GE(ink.box.left, 10);
  EXPECT_LE(ink.box.right, pen.h + 1);
  EXPECT_LE(ink.box.bottom, 40 + 4);          // Q's tail is the only descender
  EXPECT_NEAR(ink.box.top, 40 - 9, 1);        // capital height of 12-point Helvetica
  // Q's tail hides the baseline in the first world; H has a flat foot and no descender, so its
  // lowest ink shows where the baseline is.
  World h(100, 60);
  UseHelvetica(12);
  MoveTo(10, 40);
  DrawString(PStr("HHH").s);
  EXPECT_NEAR(InkOf(h.get()).box.bottom, 40, 1);
  w.Save("qd_text");
}

TEST(QuickDrawText, FractionalWidthsFollowSetFractEnable) {
  World w(400, 40);
  UseHelvetica(9);
  // Forty copies magnify a small difference: 0.1 pixel per character becomes 4 pixels over the
  // string.
  const std::string text(40, 'i');
  const double exact = QvCharAdvance(w.get()->txFont, normal, 9, 'i', true);
  const double whole = QvCharAdvance(w.get()->txFont, normal, 9, 'i', false);
  ASSERT_NE(exact, whole);  // otherwise this size shows nothing
  SetFractEnable(true);
  EXPECT_TRUE(QvFractEnable());
  EXPECT_EQ(TextWidth(text.data(), 0, short(text.size())), std::lround(40 * exact));
  MoveTo(0, 20);
  DrawText(text.data(), 0, short(text.size()));
  Point pen;
  GetPen(&pen);
  // The measured width rounds to nearest but the pen is cut down: a sum of 79.6 measures 80 and
  // leaves the pen at 79. The 1e-9 keeps floating-point error just under a whole number from
  // costing a pixel.
  EXPECT_EQ(pen.h, short(std::floor(40 * exact + 1e-9)));
  SetFractEnable(false);
  EXPECT_EQ(TextWidth(text.data(), 0, short(text.size())), std::lround(40 * whole));
}

TEST(QuickDrawText, FontInfoIsRoundedMetrics) {
  World w(10, 10);
  UseHelvetica(12);
  FontInfo fi;
  GetFontInfo(&fi);
  EXPECT_GT(fi.ascent, fi.descent);
  EXPECT_GT(fi.descent, 0);
  EXPECT_GE(fi.ascent + fi.descent, 11);
  EXPECT_LE(fi.ascent + fi.descent, 17);
  EXPECT_GE(fi.widMax, CharWidth('W'));
  EXPECT_GE(fi.leading, 0);
  TextSize(24);
  FontInfo big;
  GetFontInfo(&big);
  // Each ascent is rounded on its own: 8.6 gives 9, doubled 18, while 17.2 gives 17, hence the
  // tolerance of 1.
  EXPECT_NEAR(big.ascent, 2 * fi.ascent, 1);
}

TEST(QuickDrawText, SlicesScalingAndHiddenPen) {
  const char* text = "ABCDEFGH";
  World a(200, 40), b(200, 40);
  // Building b left it current, so a has to be selected before its font and pen are set.
  SetGWorld(a.get(), nullptr);
  UseHelvetica(14);
  MoveTo(5, 30);
  DrawText(text, 2, 3);
  SetGWorld(b.get(), nullptr);
  UseHelvetica(14);
  MoveTo(5, 30);
  DrawString(PStr("CDE").s);
  EXPECT_EQ(Pixels(a.get()), Pixels(b.get()));

  // Twice as wide: the pen moves twice as far.
  World c(300, 40);
  UseHelvetica(14);
  short width = TextWidth(text, 0, 8);
  MoveTo(0, 30);
  // Point lists v before h, so the scale is 1/1 down and 2/1 across.
  StdText(8, text, Point{1, 2}, Point{1, 1});
  Point pen;
  GetPen(&pen);
  EXPECT_NEAR(pen.h, 2 * width, 1);
  EXPECT_NEAR(InkOf(c.get()).box.right, 2 * width, 3);

  // With the pen hidden nothing is drawn, yet the pen moves.
  World d(200, 40);
  UseHelvetica(14);
  HidePen();
  MoveTo(0, 30);
  DrawText(text, 0, 8);
  ShowPen();
  GetPen(&pen);
  EXPECT_EQ(pen.h, width);
  EXPECT_EQ(InkOf(d.get()).count, 0);
}

TEST(QuickDrawText, ModesClipAndDepth) {
  const PStr s("Wxyz");
  {  // srcCopy fills the line box with the background colour.
    World w(100, 40);
    UseHelvetica(14);
    RGBColor blue{0, 0, 0xFFFF};
    RGBBackColor(&blue);
    TextMode(srcCopy);
    MoveTo(10, 25);
    DrawString(s.s);
    FontInfo fi;
    GetFontInfo(&fi);
    std::set<uint32_t> colours;
    // This is the second row of the line box, where background should show between the strokes;
    // scanning the whole width means no chosen column has to miss the glyphs.
    for (int h = 10; h < 10 + StringWidth(s.s); ++h) colours.insert(Pixel(w.get(), h, 25 - fi.ascent + 1));
    EXPECT_TRUE(colours.count(0x0000FF));
    EXPECT_EQ(Pixel(w.get(), 5, 20), 0xFFFFFFu);
  }
  {  // srcXor twice restores; srcBic paints the glyphs in the background colour.
    World w(100, 40);
    Rect half{0, 0, 40, 50};
    PaintRect(&half);
    std::vector<uint32_t> before = Pixels(w.get());
    UseHelvetica(18);
    TextMode(srcXor);
    for (int i = 0; i < 2; ++i) {
      MoveTo(20, 28);
      DrawString(s.s);
      if (i == 0) {
        // Without this check, text that drew nothing would also count as restored.
        EXPECT_NE(Pixels(w.get()), before);
      }
    }
    EXPECT_EQ(Pixels(w.get()), before);
    TextMode(srcBic);
    MoveTo(2, 28);
    DrawString(s.s);
    EXPECT_GT(InkOf(w.get()).count, 0);
    // PaintRect blackened 40 * 50 = 2000 pixels; fewer now means white glyphs were cut out of
    // them.
    EXPECT_LT(InkOf(w.get(), half).count, 40 * 50);
  }
  {  // The clip limits text.
    World w(100, 40);
    UseHelvetica(18);
    Rect clip{0, 0, 40, 30};
    ClipRect(&clip);
    MoveTo(10, 28);
    DrawString(s.s);
    qdtest::Ink ink = InkOf(w.get());
    EXPECT_GT(ink.count, 0);
    EXPECT_LE(ink.box.right, 30);
  }
  {  // A one-bit world has only black and white.
    World w(100, 40, 1);
    UseHelvetica(18);
    MoveTo(10, 28);
    DrawString(s.s);
    std::set<uint32_t> colours;
    for (uint32_t p : Pixels(w.get())) colours.insert(p);
    // Equality rules out grey edge pixels and also demands that both colours occur.
    EXPECT_EQ(colours, (std::set<uint32_t>{0u, 0xFFFFFFu}));
  }
  {  // Underline runs under the baseline across the text's width.
    World w(100, 40);
    UseHelvetica(14);
    TextFace(underline);
    MoveTo(10, 25);
    DrawString(PStr("ooo").s);
    short width = StringWidth(PStr("ooo").s);
    EXPECT_NE(Pixel(w.get(), 10 + width / 2, 26), 0xFFFFFFu);
    EXPECT_EQ(Pixel(w.get(), 10 + width / 2, 29), 0xFFFFFFu);
  }
}

}  // namespace
