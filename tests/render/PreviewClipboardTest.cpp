// The screen render's side effects: the preview window made at the symbol's
// size and resized with it, closed when the code fails; the recorded picture,
// which the picture output puts on the clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "RenderKit.h"
#include "label/Batch.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Scrap.h"
#include "toolbox/Windows.h"

using namespace qvtest;
using namespace rtest;

namespace {

class Preview : public testing::Test {
 protected:
  void TearDown() override {
    if (disp2) DisposeWindow(disp2);
    disp2 = nullptr;
    dispcon = nullptr;
  }
};

// The window frame the measuring gives for the current single code.
Rect measuredWindow() {
  getItemData(0);
  EXPECT_EQ(QUOrvel(), 0);
  Rect frame{}, window{};
  MeasureBarCodeBox(&frame, &window);
  return window;
}

Rect content() {
  Rect r{};
  GetWindowPortBounds(disp2, &r);
  return r;
}

// The preview as the user sees it: the recorded picture at the symbol's
// size (w), above the button.
void savePreview(const char* name, const Rect& w) {
  GrafPtr kept = QvCurrentPort();
  SetPort(GetWindowPort(disp2));
  Rect all = content();
  EraseRect(&all);
  Rect pic;
  SetRect(&pic, 0, 0, short(w.right - w.left), short(w.bottom - w.top));
  DrawPicture(Pict, &pic);
  DrawControls(disp2);
  QvSavePortPNG(GetWindowPort(disp2), (OutDir() + "/" + name).c_str());
  SetPort(kept);
}

}  // namespace

TEST_F(Preview, MadeAtTheSymbolSizeResizedWithItAndClosedOnFailure) {
  struct Case {
    int type;
    const char* data;
    double siz;
    int specs;
    int extra;  // below the symbol: the button's strip
  };
  const Case cases[] = {
      {kCodeEAN13, "590123412345", 100, 0, 40},
      {kCodeCode128, "Preview-128", 150, 1, 40},     // size read-outs: 64 more each way, and the top bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    TearDown();
    ResetAll();
    World scratch(0, 0, 10, 10);
    singleCode(c.type, 0, c.data, "", 0, c.siz);
    showSpecs = c.specs;
    const Rect w = measuredWindow();
    PICout2(0, 0, kDrawWindow);
    ASSERT_NE(disp2, nullptr);
    ASSERT_NE(dispcon, nullptr);
    // Never narrower than the title and the Output button need; the strip
    // above the symbol always. As high as the picture, which holds the
    // symbol box and what the code draws beyond it (the light-margin marks
    // of the Code 128 stand below the box), at a point to the pixel.
    const int width = std::max(w.right - w.left + (c.specs ? 64 : 0), 150);
    const Rect picture = qvtest::PictureDrawing(Pict);
    const double pictureHeight = (picture.bottom - picture.top) * 72.0 / 2540;
    EXPECT_GE(pictureHeight, w.bottom - w.top - 1);
    // Framed in points, as other programs take the picture written.
    Rect frame;
    QDGetPictureBounds(Pict, &frame);
    EXPECT_NEAR(frame.bottom - frame.top, pictureHeight, 1);
    EXPECT_NEAR(frame.right - frame.left, (picture.right - picture.left) * 72.0 / 2540, 1);
    const int height = content().bottom;
    EXPECT_EQ(content().right, width);
    EXPECT_NEAR(height, pictureHeight + offbar + (c.specs ? 64 : 0) + c.extra, 1.5);
    const Rect b = (*dispcon)->contrlRect;
    EXPECT_EQ(b.left, width / 2 - 60);
    EXPECT_EQ(b.right, width / 2 + 60);
    EXPECT_EQ(b.top, height - 35);
    EXPECT_EQ(b.bottom, height - 15);
    EXPECT_EQ(FrontWindow(), disp2);
    savePreview((std::string("preview_") + std::to_string(c.type) + ".png").c_str(), w);
  }

  // A larger symbol: the same window, resized, the button moved along.
  TearDown();
  ResetAll();
  World scratch(0, 0, 10, 10);
  singleCode(kCodeEAN13, 0, "590123412345", "", 0, 100);
  PICout2(0, 0, kDrawWindow);
  const WindowPtr first = disp2;
  const Rect before = content();
  singleCode(kCodeEAN13, 0, "590123412345", "", 0, 200);
  const Rect w = measuredWindow();
  PICout2(0, 0, kDrawWindow);
  EXPECT_EQ(disp2, first);
  EXPECT_GT(content().right, before.right);
  EXPECT_EQ(content().right, std::max(w.right - w.left, 150));
  EXPECT_EQ(content().bottom, w.bottom - w.top + offbar + 40);
  EXPECT_EQ((*dispcon)->contrlRect.left, content().right / 2 - 60);
  EXPECT_EQ((*dispcon)->contrlRect.top, content().bottom - 35);
  savePreview("preview_resized.png", w);

  // A code that cannot be made closes the preview; the last picture stays.
  const PicHandle kept = Pict;
  QvSetMessageHooks({[](int, const char*) {}, nullptr});
  singleCode(kCodeEAN13, 0, "59012341234X", "", 0, 100);
  PICout2(0, 0, kDrawWindow);
  QvDefaultMessageHooks();
  EXPECT_EQ(disp2, nullptr);
  EXPECT_EQ(dispcon, nullptr);
  EXPECT_EQ(Pict, kept);

  // With the Output step following (automation), no window is made.
  showDia = 1;
  singleCode(kCodeEAN13, 0, "590123412345", "", 0, 100);
  PICout2(0, 0, kDrawWindow);
  EXPECT_EQ(disp2, nullptr);
  EXPECT_NE(Pict, nullptr);
}

// The screen render records the picture and leaves the clipboard alone; the
// picture output to the clipboard, once asked for (the Output step), puts
// the picture there, and the renders after it leave it there.
TEST_F(Preview, PictureOutputPutsThePictureOnTheClipboardOnlyWhenAskedFor) {
  World scratch(0, 0, 10, 10);
  ZeroScrap();
  showDia = 1;
  singleCode(kCodeCode128, 0, "Clip-128", "", 0, 100);
  tool = kOutPict;
  outToFile = kToClipboard;
  PICout2(0, 0, kDrawWindow);
  ASSERT_NE(Pict, nullptr);
  EXPECT_EQ(GetScrap(nullptr, FOUR_CHAR_CODE("PICT"), nullptr), long(noTypeErr));
  const std::string recorded(*reinterpret_cast<Handle>(Pict), size_t(GetHandleSize(reinterpret_cast<Handle>(Pict))));
  Rect recordedFrame;
  QDGetPictureBounds(Pict, &recordedFrame);

  outer2();
  Handle h = NewHandle(0);
  const long n = GetScrap(h, FOUR_CHAR_CODE("PICT"), nullptr);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(*h, size_t(n)), recorded);
  PicHandle clip = QvPictFromBytes(reinterpret_cast<const uint8_t*>(*h), size_t(n));
  DisposeHandle(h);
  ASSERT_NE(clip, nullptr);
  Rect frame;
  QDGetPictureBounds(clip, &frame);
  EXPECT_EQ(std::memcmp(&frame, &recordedFrame, sizeof frame), 0);
  frame = qvtest::PictureDrawing(clip);  // played in the units it is drawn in

  // The clipboard's picture plays back to the symbol.
  const short m = 200;
  World out(short(-m), short(-m), short(frame.right + m), short(frame.bottom + m));
  DrawPicture(clip, &frame);
  QvSavePortPNG(out.w, (OutDir() + "/clipboard_pict.png").c_str());
  const Bitmap b = toBitmap(out.w);
  KillPicture(clip);
  EXPECT_GT(darkPixels(b), 1000u);
  const Decoded d = DecodeBitmap(b, "Code128");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.text, "Clip-128");

  // A render after it, of another code, leaves it.
  singleCode(kCodeCode128, 0, "Second", "", 0, 100);
  PICout2(0, 0, kDrawWindow);
  ASSERT_NE(Pict, nullptr);
  Handle h2 = NewHandle(0);
  const long n2 = GetScrap(h2, FOUR_CHAR_CODE("PICT"), nullptr);
  EXPECT_EQ(std::string(*h2, size_t(std::max(n2, 0L))), recorded);
  DisposeHandle(h2);
}
