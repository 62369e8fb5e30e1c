// Printed labels: a turned text item is drawn turned (the upright drawing
// turned counterclockwise about its box's centre), and a serial item
// advances from label to label, repeated and stopped at its end value.
#include <gtest/gtest.h>

#include "RenderKit.h"
#include "toolbox/Windows.h"

using namespace qvtest;
using namespace rtest;

namespace {

void attachText(LabelItem* it, const char* text) {
  const size_t len = std::strlen(text);
  Handle h = NewHandle(long(len) + 2);
  std::memcpy(*h, text, len);
  (*h)[len] = (*h)[len + 1] = 0;
  it->externalH = QvRefOfHandle(h);
}

// A 400-point label with one text item in box, turned by angle.
void textLabel(const Rect& box, int angle, const char* text) {
  initLabelItems();
  labelBack.labelWidth = labelBack.labelHeight = 4000;
  labelBack.topItem = -1;
  ASSERT_EQ(addLabelItem(), 0);
  getItemData(0);
  customTeSize = 24;
  transpar_ent = 1;
  cyan2 = magenta2 = yellow2 = 0;
  black2 = 100;
  qvtest::SetPascal(fontBelow, "Helvetica");
  setItemData(0, 4);
  LabelItem* it = QvLabelItem(labelParts[0]);
  it->iteTyp = kItemText;
  it->itRect = box;
  it->orientBits = int16_t((it->orientBits & ~(0x1FF << 1)) | ((angle & 0x1FF) << 1));
  attachText(it, text);
}

Bitmap printed(int angle, const char* png) {
  World page(0, 0, 400, 400);
  thermScale = 1;
  PICout2(0, 0, kDrawPrinter);
  QvSavePortPNG(page.w, (OutDir() + "/" + png).c_str());
  (void)angle;
  return toBitmap(page.w);
}

Bitmap crop(const Bitmap& b, const Rect& r) {
  Bitmap o;
  o.width = r.right - r.left;
  o.height = r.bottom - r.top;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) o.px.push_back(b.at(x, y));
  return o;
}

// Pixels where two bitmaps of one size differ in darkness.
int differing(const Bitmap& a, const Bitmap& b) {
  int n = 0;
  for (size_t i = 0; i < a.px.size() && i < b.px.size(); ++i) n += (a.px[i] < 128) != (b.px[i] < 128);
  return n;
}

}  // namespace

TEST(TurnedText, TurnedTextItemsAreTheUprightDrawingTurned) {
  const Rect box{150, 100, 180, 300};  // top, left, bottom, right: 200 x 30 about (200, 165)
  textLabel(box, 0, "Turned 90");
  const Bitmap upright = printed(0, "text_item_0.png");
  const Bitmap uprightBox = crop(upright, box);
  ASSERT_GT(darkPixels(uprightBox), 200u);

  for (int angle : {90, 180, 270}) {
    SCOPED_TRACE(angle);
    ResetAll();
    textLabel(box, angle, "Turned 90");
    const Bitmap page = printed(angle, ("text_item_" + std::to_string(angle) + ".png").c_str());
    Rect turned = box;
    QDRotatedRect(&turned, Point{165, 200}, angle > 180 ? angle - 360 : angle, nullptr, 0);  // turns fold to -180..180
    // The turned drawing keeps its exact size, placed at the turned corner.
    const bool quarter = angle != 180;
    turned.right = short(turned.left + (quarter ? 30 : 200));
    turned.bottom = short(turned.top + (quarter ? 200 : 30));
    const Bitmap inTurned = crop(page, turned);
    EXPECT_EQ(darkPixels(page), darkPixels(inTurned));  // nothing outside the turned box
    if (angle != 180) {
      // The upright box away from the turned one is empty.
      EXPECT_EQ(darkPixels(crop(page, Rect{150, 100, 180, 180})), 0u);
    }
    // Turned back, the text is the upright text, but for a pixel's shift.
    const Bitmap back = TurnClockwise(inTurned, angle);
    ASSERT_EQ(back.width, uprightBox.width);
    ASSERT_EQ(back.height, uprightBox.height);
    int best = 1 << 30;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        Bitmap shifted = back;
        for (int y = 0; y < back.height; ++y)
          for (int x = 0; x < back.width; ++x) {
            const int sx = x + dx, sy = y + dy;
            shifted.px[size_t(y) * back.width + x] =
                (sx >= 0 && sy >= 0 && sx < back.width && sy < back.height) ? back.at(sx, sy) : 255;
          }
        best = std::min(best, differing(shifted, uprightBox));
      }
    EXPECT_LE(best, int(darkPixels(uprightBox) / 50)) << "turned text does not match the upright text";
  }
}

TEST(SerialAdvance, PrintedLabelsStepTheValueRepeatAndStopAtTheEnd) {
  struct Case {
    int repeat;
    std::vector<std::string> values;  // the stored value after each printed label
    size_t printedToTheEnd;           // the label after which the item is marked so (0: none)
  };
  const Case cases[] = {
      {1, {"0099", "0101", "0103", "0103"}, 4},
      {3, {"0097", "0097", "0099", "0099", "0099", "0101"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repeat);
    ResetAll();
    initLabelItems();
    labelBack.labelWidth = labelBack.labelHeight = 4000;
    labelBack.topItem = -1;
    ASSERT_EQ(addLabelItem(), 0);
    LabelItem* it = QvLabelItem(labelParts[0]);
    it->iteTyp = kItemText;
    it->itRect = Rect{10, 10, 40, 200};
    it->humanBits = int16_t((it->humanBits & 1) | (1 << 1));  // serial
    it->flushBits = int16_t((it->flushBits & 0x7F) | (c.repeat << 7));
    it->layerBits = int16_t((it->layerBits & 0x7F) | (c.repeat << 7));
    it->len1 = 6;  // "A" + 4 digits + "z"
    const char stored[] = "0097\vA\vz";
    std::memcpy(it->chMainCode, stored, sizeof stored);
    std::memcpy(it->serPos, stored, sizeof stored);
    std::snprintf(it->serEnd, sizeof it->serEnd, "0103");
    std::snprintf(it->incAmount, sizeof it->incAmount, "0002");
    iRepeat2 = 1;
    World page(0, 0, 400, 400);
    thermScale = 1;
    for (size_t n = 0; n < c.values.size(); ++n) {
      PICout2(0, 0, kDrawPrinter);
      const std::string text(it->chMainCode);
      EXPECT_EQ(text, c.values[n] + "\vA\vz") << "after label " << n + 1;
      EXPECT_EQ(std::string(it->serPos), text);
      // Marked once the end value itself is printed, not when it is reached.
      EXPECT_EQ((it->checkBits & kCheckSerialRunOver) != 0, n + 1 >= c.printedToTheEnd && c.printedToTheEnd > 0)
          << "after label " << n + 1;
    }
    // The screen never advances.
    const std::string before(it->chMainCode);
    PICout2(0, 0, kDrawWindow);
    EXPECT_EQ(std::string(it->chMainCode), before);
    if (disp2) DisposeWindow(disp2);
    disp2 = nullptr;
  }
}
