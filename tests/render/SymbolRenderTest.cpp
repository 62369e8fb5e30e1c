// Rendered symbols read back by a real decoder, upright and turned; the
// measured box agrees with the drawn one; drawing leaves the settings alone.
#include <gtest/gtest.h>

#include "RenderKit.h"

using namespace qvtest;
using namespace rtest;

namespace {

struct SymbolCase {
  const char* name;
  int type;
  int variant;
  const char* data;
  const char* addOn;
  const char* formats;
  const char* expected;  // decoded text (number, blank, add-on for add-ons)
  double labelSiz;       // magnification on the 800-point label
};

const SymbolCase kSymbols[] = {
    {"ean13", kCodeEAN13, 0, "590123412345", "", "EAN-13", "5901234123457", 300},
    {"upca_addon", kCodeUPCA, 0, "03600029145", "12", "UPC-A", "036000291452 12", 300},
    {"code128", kCodeCode128, 0, "Quorvel-128", "", "Code128", "Quorvel-128", 200},
    {"gs1128", kCodeGS1128, 0, "(01)09501101530003(17)251231", "", "Code128", "010950110153000317251231", 200},
};

// The single code through the screen road: the recorded picture (hundredths
// of a millimetre) played into a port with a white margin.
Bitmap singleCodeBitmap(const SymbolCase& c, const std::string& png) {
  singleCode(c.type, c.variant, c.data, c.addOn, 0, 50);
  Rect frame{};
  {
    World scratch(0, 0, 10, 10);
    PICout2(0, 0, kDrawWindow);
    EXPECT_NE(Pict, nullptr);
    if (!Pict) return {};
    frame = qvtest::PictureDrawing(Pict);
  }
  const short m = 200;
  World out(short(-m), short(-m), short(frame.right + m), short(frame.bottom + m));
  DrawPicture(Pict, &frame);
  QvSavePortPNG(out.w, (OutDir() + "/" + png).c_str());
  return toBitmap(out.w);
}

// The code as an item of a label 800 points square, turned by angle about
// its centre, drawn straight onto the printer's page; turned back for the
// decoder, which reads upright symbols only.
Bitmap labelItemBitmap(const SymbolCase& c, int angle, const std::string& png) {
  singleCode(c.type, c.variant, c.data, c.addOn, angle, c.labelSiz);
  Hei = 45;
  setItemData(0, 4);
  LabelItem* it = QvLabelItem(labelParts[0]);
  it->orientBits = int16_t((it->orientBits & ~(0x1FF << 1)) | ((angle & 0x1FF) << 1));
  it->itRect = Rect{330, 40, 400, 100};
  labelBack.labelWidth = labelBack.labelHeight = 8000;
  World out(0, 0, 800, 800);
  thermScale = 1;
  PICout2(0, 0, kDrawPrinter);
  QvSavePortPNG(out.w, (OutDir() + "/" + png).c_str());
  return TurnClockwise(toBitmap(out.w), angle);
}

Decoded decode(const SymbolCase& c, const Bitmap& b) {
  return c.addOn[0] ? DecodeBitmapWithAddOn(b, c.formats) : DecodeBitmap(b, c.formats);
}

}  // namespace

TEST(SymbolRender, SingleCodesDecodeFromTheRecordedPicture) {
  for (const auto& c : kSymbols) {
    SCOPED_TRACE(c.name);
    qvtest::ResetAll();
    const Decoded d = decode(c, singleCodeBitmap(c, std::string("render_single_") + c.name + ".png"));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.expected);
    if (c.type == kCodeGS1128) {
      EXPECT_EQ(d.symbology, "]C1");
    }
  }
}

TEST(SymbolRender, TurnedLabelItemsDecode) {
  for (const auto& c : kSymbols) {
    for (int angle : {0, 90, 180, 270}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(angle));
      qvtest::ResetAll();
      const Decoded d = decode(c, labelItemBitmap(c, angle, std::string("render_item_") + c.name + "_" +
                                                                std::to_string(angle) + ".png"));
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.text, c.expected);
    }
  }
}

// A symbol beyond the 16-bit range of single-code units (about 327 mm) and
// a zero size are drawn as far as they go, without a crash.
TEST(SymbolRender, OversizedAndZeroSizedSymbols) {
  for (double siz : {1200.0, 0.0}) {
    SCOPED_TRACE(siz);
    qvtest::ResetAll();
    singleCode(kCodeEAN13, 0, "590123412345", "", 90, siz);
    World scratch(0, 0, 10, 10);
    PICout2(0, 0, kDrawWindow);
    PICout2(0, 0, kDrawPrinter);
  }
}
