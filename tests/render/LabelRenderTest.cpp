// A whole label: text, shapes and two barcodes on the printer's page and in
// the recorded picture; the picture written as a PICT file plays back to the
// same pixels; rendering leaves the settings as they were and is not
// re-entered.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "RenderKit.h"

using namespace qvtest;
using namespace rtest;

namespace {

// A text item's text is its attachment.
void attachText(int n, const char* text) {
  LabelItem* it = QvLabelItem(labelParts[n]);
  if (Handle old = QvHandleOfRef(it->externalH)) DisposeHandle(old);
  const size_t len = std::strlen(text);
  Handle h = NewHandle(long(len) + 2);
  std::memcpy(*h, text, len);
  (*h)[len] = (*h)[len + 1] = 0;
  it->externalH = QvRefOfHandle(h);
}

void addItem(int kind, Rect r, const char* text = "", int type = kCodeEAN13, double siz = 200) {
  ASSERT_EQ(addLabelItem(), 0);
  const int n = labelBack.topItem;
  getItemData(n);
  QvLabelItem(labelParts[n])->iteTyp = int16_t(kind);
  code = type;
  variation1 = 0;
  Siz = siz;
  Hei = 30;
  human = 1;
  flushBars = 1;
  non_light = 1;
  line = 2;
  para = 0;
  end_bars = 0;
  customTeSize = kind == kItemText ? 14 : 0;
  transpar_ent = 0;
  cyan2 = magenta2 = yellow2 = 0;
  black2 = 100;
  cyan22 = magenta22 = yellow22 = black22 = 0;
  qvtest::SetPascal(defFont, "Helvetica");
  std::snprintf(chMainCode, sizeof chMainCode, "%s", text);
  std::snprintf(chMainCode2, sizeof chMainCode2, "%s", text);
  len1 = len11 = int(std::strlen(text));
  chAddCode[0] = chAddCode2[0] = 0;
  len2 = len22 = 0;
  setItemData(n, 4);
  if (kind == kItemBarcode) line = 0;
  QvLabelItem(labelParts[n])->itRect = r;
  if (kind == kItemBarcode) QvLabelItem(labelParts[n])->line = 0;
  if (kind == kItemText) attachText(n, text);
}

void makeLabel() {
  initLabelItems();
  labelBack.labelWidth = 5000;  // 500 x 400 points
  labelBack.labelHeight = 4000;
  labelBack.topItem = -1;
  addItem(kItemText, Rect{10, 10, 40, 300}, "Box\\d065 label");
  addItem(kItemRect, Rect{10, 340, 60, 490});
  addItem(kItemOval, Rect{70, 340, 120, 490});
  addItem(kItemRoundRect, Rect{130, 340, 180, 490});
  addItem(kItemLine, Rect{190, 340, 230, 490});
  addItem(kItemBarcode, Rect{60, 10, 0, 0}, "590123412345", kCodeEAN13, 300);
  addItem(kItemBarcode, Rect{250, 10, 0, 0}, "Label-128", kCodeCode128, 150);
}

Bitmap crop(const Bitmap& b, int x0, int y0, int x1, int y1) {
  Bitmap o;
  o.width = x1 - x0;
  o.height = y1 - y0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) o.px.push_back(b.at(x, y));
  return o;
}

}  // namespace

TEST(LabelRender, ItemsOfEveryKindOnThePrintedPage) {
  makeLabel();
  World page(0, 0, 500, 400);
  thermScale = 1;
  PICout2(0, 0, kDrawPrinter);
  QvSavePortPNG(page.w, (OutDir() + "/label_printer.png").c_str());
  const Bitmap b = toBitmap(page.w);
  // Shapes: the frames of the rectangle, oval, round rectangle and the line.
  EXPECT_LT(b.at(340, 30), 128);   // rectangle's left edge
  EXPECT_LT(b.at(415, 70), 128);   // oval's top
  EXPECT_GT(b.at(341, 71), 128);   // outside the oval's curve
  EXPECT_LT(b.at(415, 130), 128);  // round rectangle's top
  EXPECT_GT(b.at(340, 130), 128);  // its rounded corner (the frame lies across the edge)
  EXPECT_LT(b.at(415, 210), 128);  // the line through the middle
  // The text of the text item, its escape expanded.
  EXPECT_GT(darkPixels(crop(b, 10, 10, 300, 40)), 50u);
  const Decoded ean = DecodeBitmap(crop(b, 0, 55, 335, 245), "EAN-13");
  ASSERT_TRUE(ean.ok);
  EXPECT_EQ(ean.text, "5901234123457");
  const Decoded c128 = DecodeBitmap(crop(b, 0, 245, 500, 400), "Code128");
  ASSERT_TRUE(c128.ok);
  EXPECT_EQ(c128.text, "Label-128");
  // Barcode items got their measured size written into their rectangles
  // only on the screen.
  EXPECT_EQ(QvLabelItem(labelParts[5])->itRect.right, 0);
}

TEST(LabelRender, RecordedPictureAsPictFilePlaysBackTheSame) {
  makeLabel();
  World scratch(0, 0, 10, 10);
  PICout2(0, 0, kDrawWindow);
  ASSERT_NE(Pict, nullptr);
  // Framed in points, as other programs show it; drawn finer than points:
  // its extended header gives the resolution and the source rectangle.
  Rect frame;
  QDGetPictureBounds(Pict, &frame);
  EXPECT_EQ(frame.right, 500);
  EXPECT_EQ(frame.bottom, 400);
  const std::vector<uint8_t> bytes = QvPictBytes(Pict);
  ASSERT_GT(bytes.size(), 40u);
  const auto word = [&](size_t at) { return int(int16_t(uint16_t(bytes[at] << 8 | bytes[at + 1]))); };
  EXPECT_EQ(word(14), 0x0C00);
  EXPECT_EQ(word(16), -2);
  EXPECT_EQ(word(20), 72 * kLabelPictureScale);  // the integer part of hRes
  EXPECT_EQ(word(24), 72 * kLabelPictureScale);
  EXPECT_EQ(word(32), 400 * kLabelPictureScale);
  EXPECT_EQ(word(34), 500 * kLabelPictureScale);
  const Rect label{0, 0, 400, 500};
  EXPECT_GT(QvLabelItem(labelParts[5])->itRect.right, 10);  // measured size stored on the screen

  const std::string path = OutDir() + "/label.pict";
  ASSERT_TRUE(QvWritePictFile(Pict, path.c_str()));
  PicHandle back = QvReadPictFile(path.c_str());
  ASSERT_NE(back, nullptr);
  World a(0, 0, 500, 400);
  DrawPicture(Pict, &label);
  QvSavePortPNG(a.w, (OutDir() + "/label_pict.png").c_str());
  const Bitmap direct = toBitmap(a.w);
  World b(0, 0, 500, 400);
  DrawPicture(back, &label);
  const Bitmap replay = toBitmap(b.w);
  EXPECT_EQ(direct.px, replay.px);
  EXPECT_GT(darkPixels(direct), 2000u);
  const Decoded ean = DecodeBitmap(crop(replay, 0, 55, 335, 245), "EAN-13");
  ASSERT_TRUE(ean.ok);
  EXPECT_EQ(ean.text, "5901234123457");
  KillPicture(back);
}

TEST(LabelRender, RenderingTwiceDrawsTheSameAndKeepsTheSettings) {
  makeLabel();
  getItemData(5);
  std::snprintf(chHeadCode, sizeof chHeadCode, "HEAD_^[");
  len3 = int(std::strlen(chHeadCode));
  HaTex = 2;
  setItemData(5, 4);
  std::string longData(3000, 'x');
  std::snprintf(chMainCode, sizeof chMainCode, "%s", longData.c_str());
  const std::string headBefore = chHeadCode;
  Str255 aboveBefore;
  std::memcpy(aboveBefore, fontAbove, sizeof aboveBefore);
  const int sizeBefore = customTeSize;

  World page(0, 0, 500, 400);
  PICout2(0, 0, kDrawPrinter);
  const Bitmap first = toBitmap(page.w);
  EraseRect(&page.w->portRect);
  PICout2(0, 0, kDrawPrinter);
  EXPECT_EQ(first.px, toBitmap(page.w).px);
  // The long code text is put back whole, not cut at 255 characters.
  EXPECT_EQ(std::strlen(chMainCode), sizeof chMainCode - 1);
  getItemData(5);
  EXPECT_EQ(std::string(chHeadCode), headBefore);
  EXPECT_EQ(std::memcmp(fontAbove, aboveBefore, aboveBefore[0] + 1), 0);
  (void)sizeBefore;
}

// A message raised while the label draws (a link that is no GS1 text, on a
// GS1 Data Matrix text item) runs the message window's loop; a redraw asked
// for from there must not start a second render.
TEST(LabelRender, NoSecondRenderWhileOneRuns) {
  makeLabel();
  getItemData(0);
  code = kCodeDataMatrix;
  variation1 = kVarDataMatrixGS1;
  std::snprintf(chMainCode, sizeof chMainCode, "<<link,item=6,mode=GS1>>");
  std::snprintf(chMainCode2, sizeof chMainCode2, "%s", chMainCode);
  setItemData(0, 4);
  QvLabelItem(labelParts[0])->iteTyp = kItemText;
  attachText(0, "<<link,item=6,mode=GS1>>");
  static bool sawGuard = false;
  static int shown = 0;
  sawGuard = false;
  shown = 0;
  QvSetMessageHooks({[](int, const char*) {
                       ++shown;
                       sawGuard = QvRendering();
                       PICout2(0, 0, kDrawWindow);  // would record a new picture
                     },
                     nullptr});
  World page(0, 0, 500, 400);
  Pict = nullptr;
  PICout2(0, 0, kDrawPrinter);
  QvDefaultMessageHooks();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(sawGuard);
  EXPECT_EQ(Pict, nullptr);
  EXPECT_FALSE(QvRendering());
}

// Production data on the screen: an import item shows the first record of
// the import file, a named item the field of the personal-data file.
TEST(LabelRender, ImportAndPersonalDataOnTheScreen) {
  const std::string dir = ScratchDir("label_data");
  const std::string importPath = dir + "/records.txt";
  {
    std::ofstream f(importPath, std::ios::binary);
    f << "590123412345,second\r400638133393,third\r";
  }
  makeLabel();
  qvtest::SetPascal(impoFile, importPath.c_str());
  impoMode = 0;
  LabelItem* bar = QvLabelItem(labelParts[5]);
  bar->humanBits = int16_t((bar->humanBits & 1) | (2 << 1));  // import mode
  std::snprintf(bar->serPos, kItemTextSize, "x<<1>>");
  World scratch(0, 0, 10, 10);
  PICout2(0, 0, kDrawWindow);
  EXPECT_STREQ(QvLabelItem(labelParts[5])->chMainCode, "590123412345");
  EXPECT_STREQ(importItems[1], "second");
  EXPECT_EQ(vimportRef, 0);  // read through a reference of its own, closed again

  // Without an import file the template shows unmerged.
  impoFile[0] = 0;
  PICout2(0, 0, kDrawWindow);
  EXPECT_STREQ(QvLabelItem(labelParts[5])->chMainCode, "<<1>>");
}

// A picture item plays its picture into its rectangle; an item on the guide
// layer is drawn on the screen but on no printed label.
TEST(LabelRender, PicturesAndTheGuideLayer) {
  makeLabel();
  PicHandle pic;
  {
    World scratch(0, 0, 20, 20);
    Rect f{0, 0, 10, 10};
    pic = OpenPicture(&f);
    Rect inner{2, 2, 8, 8};
    PaintRect(&inner);
    ClosePicture();
  }
  ASSERT_EQ(addLabelItem(), 0);
  const int n = labelBack.topItem;
  LabelItem* it = QvLabelItem(labelParts[n]);
  it->iteTyp = kItemPicture;
  it->Hei = 0;
  it->itRect = Rect{300, 400, 400, 500};
  it->externalH = QvRefOfHandle(reinterpret_cast<Handle>(pic));
  QvLabelItem(labelParts[1])->layerBits |= 0x20;  // the rectangle on the guide layer

  World page(0, 0, 500, 400);
  PICout2(0, 0, kDrawPrinter);
  Bitmap b = toBitmap(page.w);
  EXPECT_LT(b.at(450, 350), 128);  // the picture's painted middle, scaled
  EXPECT_GT(b.at(405, 305), 128);  // its white border
  EXPECT_GT(b.at(340, 30), 128);   // the guide-layer rectangle is not printed

  World screen(0, 0, 10, 10);
  PICout2(0, 0, kDrawWindow);
  World played(0, 0, 500, 400);
  Rect frame{0, 0, 400, 500};
  DrawPicture(Pict, &frame);
  b = toBitmap(played.w);
  EXPECT_LT(b.at(340, 30), 128);  // on the screen it is drawn
  EXPECT_LT(b.at(450, 350), 128);
}

// Lines, frames and outlines 1 point wide, as the line tool and the shape
// tools make them, drawn from the label's picture at the canvas's zooms:
// every stretch of each shows, at least a pixel wide, where the page puts
// it (a band thinner than a pixel lost its pixels, or all of them).
TEST(LabelRender, HairLinesShowAtEveryZoom) {
  initLabelItems();
  labelBack.labelWidth = 3000;  // 300 x 200 points
  labelBack.labelHeight = 2000;
  labelBack.topItem = -1;
  addItem(kItemLine, Rect{20, 20, 100, 100});    // at 45 degrees, on whole points
  addItem(kItemLine, Rect{130, 20, 130, 140});   // along the x axis
  addItem(kItemRect, Rect{20, 160, 90, 280});
  addItem(kItemOval, Rect{110, 160, 180, 280});
  for (int i = 0; i <= labelBack.topItem; ++i) QvLabelItem(labelParts[i])->line = 1;
  World scratch(0, 0, 10, 10);
  PICout2(0, 0, kDrawWindow);
  ASSERT_NE(Pict, nullptr);

  // Points of each path, in label points.
  std::vector<std::pair<double, double>> path;
  for (int t = 0; t <= 40; ++t) {
    const double f = t / 40.0;
    path.push_back({20 + 80 * f, 20 + 80 * f});   // the diagonal line
    path.push_back({20 + 120 * f, 130});          // the level line
    path.push_back({160 + 120 * f, 20});          // the frame's top and left
    path.push_back({160, 20 + 70 * f});
    const double a = 2 * M_PI * f;                // the oval
    path.push_back({220 + 60 * std::cos(a), 145 + 35 * std::sin(a)});
  }
  for (int zoom : {50, 100, 200}) {
    SCOPED_TRACE("zoom " + std::to_string(zoom));
    const double z = zoom / 100.0;
    const short w = short(300 * z), h = short(200 * z);
    World canvas(0, 0, w, h);
    const Rect to{0, 0, h, w};
    DrawPicture(Pict, &to);
    QvSavePortPNG(canvas.w, (OutDir() + "/hairlines_" + std::to_string(zoom) + ".png").c_str());
    const Bitmap b = toBitmap(canvas.w);
    const auto inkNear = [&](double x, double y) {
      const int cx = int(x * z), cy = int(y * z);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (cx + dx >= 0 && cy + dy >= 0 && cx + dx < b.width && cy + dy < b.height && b.at(cx + dx, cy + dy) < 128)
            return true;
      return false;
    };
    int missed = 0;
    for (const auto& [x, y] : path) missed += inkNear(x, y) ? 0 : 1;
    EXPECT_EQ(missed, 0) << "of " << path.size() << " points of the paths";
  }
}
