// The measuring twin and the symbol drawer agree on the symbol box; the
// turned-rectangle geometry; the box numbers of hand-made element strings.
#include <gtest/gtest.h>

#include "RenderKit.h"

using namespace qvtest;
using namespace rtest;

namespace {

// An ITF pattern of exactly 25400 micrometres: five bars and spaces of 2540.
void inchPattern() {
  code = kCodeITF;
  cu_len = 0;
  chNum[cu_len++] = 13;
  for (int i = 0; i < 5; ++i) {
    chNum[cu_len++] = 140;
    chNum[cu_len++] = 129;
  }
  chNum[cu_len++] = 13;
}

}  // namespace

TEST(Measure, BoxOfAKnownPattern) {
  labelBack.labelWidth = 1000;
  Siz = 100;
  Hei = 10;
  inchPattern();
  ASSERT_EQ(GetCodeWidth(), 25400);
  Rect frame, window;
  MeasureBarCodeBox(&frame, &window);
  EXPECT_EQ(frame.right, 74);
  EXPECT_EQ(frame.bottom, 28);  // trunc(2.8346 x 10)
  EXPECT_EQ(window.left, 200);
  EXPECT_EQ(window.top, 120);
  EXPECT_EQ(window.right, 274);
  EXPECT_EQ(window.bottom, 148);

  // Single-code mode: hundredths of a millimetre; the overall-height mode adds
  // the fraction of the frame line.
  labelBack.labelWidth = 0;
  MeasureBarCodeBox(&frame, &window);
  EXPECT_EQ(frame.right, 74 * 2540 / 72);
  const int plain = frame.bottom;
  EXPECT_EQ(plain, int(2540 * (2.8346 * 10) / 72));
  lMode = 4;
  gline = 2.75;
  MeasureBarCodeBox(&frame, &window);
  EXPECT_EQ(frame.bottom, plain + 26);
}

TEST(Measure, UpcaWithoutAddOnIsFourPointsWider) {
  labelBack.labelWidth = 1000;
  singleCode(kCodeUPCA, 0, "03600029145", "12");
  labelBack.labelWidth = 1000;
  getItemData(0);
  ASSERT_EQ(QUOrvel(), 0);
  Rect with, without, w;
  len2 = 2;
  MeasureBarCodeBox(&with, &w);
  len2 = 0;
  MeasureBarCodeBox(&without, &w);
  EXPECT_EQ(without.right - with.right, 4);
}

// The drawer's box and the measured box for a table of settings: the same
// except for the constants the measuring adds (none here: EAN-13 and Code 128).
TEST(Measure, MeasuringAndDrawingAgree) {
  struct Case {
    int type;
    const char* data;
    double siz, hei, line;
    int human, inset, para;
  };
  const Case cases[] = {
      {kCodeEAN13, "590123412345", 100, 20, 0, 1, 0, 0},
      {kCodeEAN13, "590123412345", 150, 12.5, 0, 0, 0, 0},
      {kCodeEAN13, "590123412345", 200, 30, 2, 1, 4, 0},
      {kCodeEAN13, "590123412345", 80, 15, 3, 1, 0, 1},
      {kCodeCode128, "Quorvel", 100, 10, 0, 1, 0, 0},
      {kCodeCode128, "Quorvel", 250, 18, 1.5, 0, 6, 1},
  };
  World port(0, 0, 1200, 600);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.data) + " at " + std::to_string(c.siz));
    singleCode(c.type, 0, c.data);
    labelBack.labelWidth = 5000;
    getItemData(0);
    Siz = c.siz;
    Hei = c.hei;
    line = c.line;
    human = c.human;
    insetAmount = c.inset;
    para = c.para;
    ASSERT_EQ(QUOrvel(), 0);
    Rect frame, window;
    MeasureBarCodeBox(&frame, &window);
    QvInstallDrawProcs();
    int right = 0, bottom = 0;
    PICbcode(0, 0, &right, &bottom, 0);
    // The drawer works the width out in single precision, the measuring in
    // double: they may part by the last point.
    EXPECT_NEAR(frame.right, right, 1);
    EXPECT_EQ(frame.bottom, bottom);
    EXPECT_EQ(window.right - window.left, frame.right);
    // Drawn where the box says: nothing dark beyond it.
    const Bitmap b = toBitmap(port.w);
    size_t outside = 0;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        if ((x >= std::max<int>(right, frame.right) || y >= bottom + int(c.siz / 10)) && b.at(x, y) < 128) ++outside;
    EXPECT_EQ(outside, 0u);
    EXPECT_GT(darkPixels(b), size_t(right * 2)) << "the symbol is drawn";
    QvSavePortPNG(port.w, (OutDir() + "/measure_" + std::to_string(&c - cases) + ".png").c_str());
    EraseRect(&port.w->portRect);
  }
}

TEST(Measure, WholePercentWhileDrawingExactAfter) {
  singleCode(kCodeEAN13, 0, "590123412345");
  labelBack.labelWidth = 5000;
  getItemData(0);
  Siz = 87.5;
  ASSERT_EQ(QUOrvel(), 0);
  World port(0, 0, 600, 300);
  QvInstallDrawProcs();
  int right = 0, bottom = 0;
  PICbcode(0, 0, &right, &bottom, 0);
  EXPECT_EQ(Siz, 87.5);
  const int W = int(GetCodeWidth());
  EXPECT_EQ(right, int(float(W) / 25400.0f * 72.0f * 87.0f / 100.0f + 2));
}

TEST(Measure, TurnedRectangles) {
  Rect r{0, 0, 20, 100};
  QDRotatedRect(&r, Point{10, 50}, 90, nullptr, 0);
  EXPECT_EQ(r.top, -40);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.bottom, 60);
  EXPECT_EQ(r.right, 60);
  r = Rect{0, 0, 20, 100};
  QDRotatedRect(&r, Point{10, 50}, -270, nullptr, 0);
  EXPECT_EQ(r.top, -40);
  EXPECT_EQ(r.left, 39);
  EXPECT_EQ(r.bottom, 60);
  EXPECT_EQ(r.right, 60);
  // The outline as a region holds the turned corners' inside.
  World port(-100, -100, 200, 200);
  RgnHandle rgn = NewRgn();
  r = Rect{0, 0, 20, 100};
  QDRotatedRect(&r, Point{10, 50}, 90, rgn, 1);
  EXPECT_TRUE(PtInRgn(Point{0, 50}, rgn));
  EXPECT_FALSE(PtInRgn(Point{5, 5}, rgn));
  DisposeRgn(rgn);
}

// Box and bearer bars by para and end_bars, and the cut-mark inset.
TEST(Measure, BoxAndBearerBars) {
  struct Case {
    int para, endBars;
    bool top, bottom, sides;
  } cases[] = {
      {0, 0, true, true, true},     // a framed box
      {1, 1, true, false, false},   // a single top bar
      {1, 0, true, true, false},    // two bearer bars
      {0, 1, false, false, true},   // two vertical bars
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.para) + "/" + std::to_string(c.endBars));
    singleCode(kCodeEAN13, 0, "590123412345");
    labelBack.labelWidth = 5000;
    getItemData(0);
    Siz = 200;
    Hei = 40;
    line = 3;
    para = c.para;
    end_bars = c.endBars;
    human = 0;
    ASSERT_EQ(QUOrvel(), 0);
    World port(0, 0, 400, 200);
    QvInstallDrawProcs();
    int right = 0, bottom = 0;
    PICbcode(0, 0, &right, &bottom, 0);
    const Bitmap b = toBitmap(port.w);
    const int mx = right / 2;
    EXPECT_EQ(b.at(mx, 1) < 128, c.top);
    // The bottom bar stands one pen width higher than the box's bottom edge.
    EXPECT_EQ(b.at(mx, bottom - 5) < 128 || b.at(mx, bottom - 2) < 128, c.bottom);
    EXPECT_EQ(b.at(1, bottom / 2) < 128, c.sides);
    EXPECT_EQ(line, 3);
  }
}

TEST(Measure, DataMatrixBoxFromItsSize) {
  labelBack.labelWidth = 5000;
  code = kCodeDataMatrix;
  Siz = 100;
  cu_len = 0;
  for (int i = 0; i < 34; ++i) chNum[cu_len++] = 'e';
  chNum[cu_len++] = 13;
  std::snprintf(chAddCode, sizeof chAddCode, "12X26");
  Rect frame, window;
  MeasureBarCodeBox(&frame, &window);
  EXPECT_EQ(frame.right, 102);
  EXPECT_EQ(frame.bottom, 102 * 12 / 26);
  World port(0, 0, 200, 200);
  QvInstallDrawProcs();
  int right = 0, bottom = 0;
  PICbcode(0, 0, &right, &bottom, 0);
  EXPECT_EQ(right, 104);
  EXPECT_EQ(bottom, 48);
  // Without a size, or with no columns, the box is square.
  for (const char* size : {"", "12X0", "12"}) {
    std::snprintf(chAddCode, sizeof chAddCode, "%s", size);
    PICbcode(0, 0, &right, &bottom, 0);
    EXPECT_EQ(bottom, right) << size;
  }
}

// The grouped line of the retail Code 128 variants: the second group in a
// dark box whose size follows the scale; the background is white after.
TEST(Measure, GroupedTextBox) {
  World port(0, 0, 200, 100);
  RGBColor grey{0x8000, 0x8000, 0x8000};
  RGBBackColor(&grey);
  Siz = 100;
  DrawMS128Text("12345678901234567890", 20, 2, 20, 60, 0.5);
  const Bitmap b = toBitmap(port.w);
  // The box (x + 10, y - 9, x + 31, y) is black where no light glyph is.
  size_t dark = 0;
  for (int y = 51; y < 60; ++y)
    for (int x = 30; x < 51; ++x) dark += b.at(x, y) < 64;
  EXPECT_GT(dark, 21u * 9u / 2);
  EXPECT_GT(b.at(29, 55), 128);  // left of the box
  EXPECT_GT(b.at(52, 50), 128);  // right of the box, above the text
  RGBColor back;
  GetBackColor(&back);
  EXPECT_EQ(back.red, 0xFFFF);
  EXPECT_EQ(back.blue, 0xFFFF);
}
