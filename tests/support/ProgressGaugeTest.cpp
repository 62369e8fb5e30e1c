// The progress gauge: placement, the bar's end, the text line.
#include <cstring>
#include <vector>

#include "support/SupportFixture.h"
#include "toolbox/PictureKit.h"

using qdtest::Pixel;

namespace {

// The first byte is the length, 6. The hex escape ends there only because "S" is not a hex digit;
// a title starting with a digit or a letter from A to F would be drawn into the escape.
const unsigned char kSaving[] = "\x06Saving";

// Gauge is read afresh at each call, since ShowGauge replaces the window and a port kept from
// before would belong to the old one.
GrafPtr GaugePort() { return GetWindowPort(Gauge); }

}  // namespace

class ProgressGaugeTest : public SupportTest {};

TEST_F(ProgressGaugeTest, OpensAsAFloatingBoxWithTitleAndTrough) {
  ShowGauge(kSaving);
  ASSERT_NE(Gauge, nullptr);
  EXPECT_EQ(GetWRefCon(Gauge), 1);
  EXPECT_EQ(QvGetWindowKind(Gauge), kQvPlainWindow);
  EXPECT_EQ(qdtest::Str(QvContentRect(Gauge)), qdtest::Str(Rect{140, 40, 200, 280}));
  Str255 title;
  GetWTitle(Gauge, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Quorvel");
  GrafPtr p = GaugePort();
  EXPECT_EQ(Pixel(p, 20, 35), 0x000000u);  // trough
  EXPECT_EQ(Pixel(p, 8, 28), 0xFFFFFFu);   // its white outer pixels
  EXPECT_EQ(Pixel(p, 7, 27), 0x000000u);   // the frame outside
  EXPECT_EQ(Pixel(p, 3, 50), 0xFFFFFFu);
  const qdtest::Ink titleInk = qdtest::InkOf(p, Rect{0, 0, 22, 240});
  EXPECT_GT(titleInk.count, 0);
  EXPECT_LE(titleInk.box.bottom, 24);  // baseline 20, and the tail of the g
  QvSaveWindowPNG(Gauge, Png("gauge").c_str());
}

TEST_F(ProgressGaugeTest, BarEnds) {
  // The expected ends fit 14 + 216 * done / total, held to 228: 5 of 10 gives 14 + 108 = 122, 1 of
  // 216 gives 15, and 10 of 10 would give 230. A total of zero or less counts as finished.
  struct Case {
    long done, total;
    short end;
  } cases[] = {{5, 10, 122}, {10, 10, 228}, {20, 10, 228}, {1, 0, 228}, {1, 216, 15}, {3, -4, 228}};
  for (const Case& c : cases) EXPECT_EQ(QvGaugeEnd(c.done, c.total), c.end) << c.done << "/" << c.total;

  ShowGauge(kSaving);
  SetGauge(5, 10);
  GrafPtr p = GaugePort();
  // The colour constant has 16 bits per component. Its high byte, repeated in all three channels,
  // gives the 24-bit value that Pixel returns.
  const uint32_t grey = uint32_t(kGreyLight >> 8) * 0x010101u;
  EXPECT_EQ(Pixel(p, 12, 33), 0xFFFFFFu);
  // The end is exclusive: for an end of 122 the last filled column is 121.
  EXPECT_EQ(Pixel(p, 121, 33), 0xFFFFFFu);
  EXPECT_EQ(Pixel(p, 122, 33), 0x000000u);
  EXPECT_EQ(Pixel(p, 121, 40), grey);
  EXPECT_EQ(Pixel(p, 11, 33), 0x000000u);
  EXPECT_EQ(Pixel(p, 60, 37), 0x000000u);  // the gap between the bands
  QvSaveWindowPNG(Gauge, Png("gauge-half").c_str());
}

TEST_F(ProgressGaugeTest, NothingDoneChangesNothing) {
  ShowGauge(kSaving);
  const std::vector<uint32_t> before = qdtest::Pixels(GaugePort());
  // Nothing done, or less than nothing, leaves every pixel as it was, not even the smallest bar
  // being drawn.
  SetGauge(0, 10);
  SetGauge(-3, 10);
  EXPECT_EQ(qdtest::Pixels(GaugePort()), before);
}

TEST_F(ProgressGaugeTest, TextShowsAtMostTwentyCharacters) {
  const char* longText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  ShowGauge(kSaving);
  SetGauge(10, 10);
  SetGaugeText(longText, 30);
  const std::vector<uint32_t> shown = qdtest::Pixels(GaugePort());
  QvSaveWindowPNG(Gauge, Png("gauge-text").c_str());
  // The gauge is opened again so that the second text starts from the same picture. Lengths 30 and
  // 20 must then draw identical pixels, which proves the limit without examining single letters.
  ShowGauge(kSaving);
  SetGauge(10, 10);
  SetGaugeText(longText, 20);
  EXPECT_EQ(qdtest::Pixels(GaugePort()), shown);
  // White glyphs on black over the bar.
  const qdtest::Ink white = [&] {
    qdtest::Ink ink;
    int n = 0;
    for (int v = 28; v < 47; ++v)
      for (int h = 8; h < 232; ++h) n += Pixel(GaugePort(), h, v) == 0xFFFFFFu;
    ink.count = n;
    return ink;
  }();
  EXPECT_GT(white.count, 0);
}

TEST_F(ProgressGaugeTest, HiddenInterfaceAndThermalPlacement) {
  hideIF = 1;
  ShowGauge(kSaving);
  ASSERT_NE(Gauge, nullptr);
  const Rect hidden = QvContentRect(Gauge);
  // Hiding keeps the size of 60 by 240 and moves the box 200 up and 200 left. Its bottom edge
  // lands on 0, so the window exists and can be drawn in without touching the desktop.
  EXPECT_EQ(qdtest::Str(hidden), qdtest::Str(Rect{-60, -160, 0, 80}));
  const Rect desk = QvDesktopBounds();
  Rect on;
  EXPECT_FALSE(SectRect(&hidden, &desk, &on));
  static const unsigned char thermal[] = "\x0FThermal labels";
  // The test leaves hideIF at 1, yet this title puts the gauge back on the screen, 260 tall where
  // the usual one is 60.
  ShowGauge(thermal);
  EXPECT_EQ(qdtest::Str(QvContentRect(Gauge)), qdtest::Str(Rect{140, 40, 400, 280}));
  EXPECT_EQ(QvWindowCount(), 1);  // the earlier gauge was replaced
}

TEST_F(ProgressGaugeTest, OneCharacterTitleIsCentred) {
  static const unsigned char one[] = "\x01W";
  ShowGauge(one);
  const qdtest::Ink ink = qdtest::InkOf(GaugePort(), Rect{0, 0, 22, 240});
  ASSERT_GT(ink.count, 0);
  // The box is 240 wide, so its middle is 120. The tolerance allows for a glyph whose ink is not
  // quite centred in its advance width.
  EXPECT_NEAR((ink.box.left + ink.box.right) / 2.0, 120.0, 1.5);
}
