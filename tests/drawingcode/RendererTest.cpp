// The PNG renderer end to end: a Barcode record of each family encoded and
// drawn, the PNG read back with libpng (size, pixel density) and decoded by
// zxing-cpp, and the texts found where the layout puts them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/Decode.h"
#include "common/TestKit.h"
#include "drawingcode/PngKit.h"
#include "drawingcode/PngRenderer.h"
#include "drawingcode/Renderer.h"

namespace {

using pngtest::Made;
using pngtest::Record;
using pngtest::Render;
using pngtest::SetText;
#define SET(field, text) SetText(field, sizeof field, text)

struct Case {
  const char* name;
  int type;
  int variant;
  const char* data;
  const char* addOn;
  const char* formats;  // zxing's names
  const char* expected;  // decoded text
};

}  // namespace

// Every family: the PNG has the reported size and the density of twice the
// resolution, and zxing-cpp reads the symbol.
TEST(Renderer, EveryFamilyDecodesAtItsReportedSize) {
  const Case cases[] = {
      {"EAN-13 with add-on", kCodeEAN13, 0, "590123412345", "12", "EAN-13", "5901234123457 12"},
      {"UPC-E", kCodeUPCE, 0, "01234500006", "", "UPC-E", "01234565"},
      {"ISBN", kCodeISBN, kVarISBN13, "978030640615", "", "EAN-13", "9780306406157"},
      {"Code 128", kCodeCode128, 0, "Quorvel-128", "", "Code128", "Quorvel-128"},
      {"GS1-128", kCodeGS1128, 0, "(01)09501101530003(17)260101", "", "Code128", "010950110153000317260101"},
      {"Code 39", kCodeCode39, 0, "CODE39", "", "Code39", "CODE39W"},  // W: the mod 43 check
      {"ITF-14", kCodeITF, kVarITFEAN14, "1540014128876", "", "ITF", "15400141288763"},
      {"DataBar Expanded stacked", kCodeDataBar, kVarDataBarExpandedStacked, "(01)98898765432106(3103)001750", "",
       "DataBarExpanded", "(01)98898765432106(3103)001750"},
      {"PDF417", kCodePDF417, 0, "Quorvel PDF417 test", "", "PDF417", "Quorvel PDF417 test"},
      {"Data Matrix", kCodeDataMatrix, 0, "Quorvel Data Matrix", "", "DataMatrix", "Quorvel Data Matrix"},
      {"QR Code", kCodeQRCode, 0, "https://quorvel.example/qr", "", "QRCode", "https://quorvel.example/qr"},
      {"Aztec", kCodeAztec, 0, "Quorvel Aztec", "", "Aztec", "Quorvel Aztec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ResetAll();
    Record r;
    r->codeType = c.type;
    r->variant = c.variant;
    SET(r->data, c.data);
    SET(r->addOnText, c.addOn);
    r->addOnLength = int(std::strlen(c.addOn));
    const Made m = Render(r);
    ASSERT_TRUE(m.drawn);
    ASSERT_TRUE(m.png.ok);
    EXPECT_EQ(m.png.Dpi(), 406);
    EXPECT_EQ(m.png.physX, m.png.physY);
    EXPECT_EQ(m.png.width / 6, m.width);
    EXPECT_EQ(m.png.height / 6, m.height);
    qvtest::WritePng(m.png.Gray(), qvtest::OutDir() + "/renderer-" + std::to_string(c.type) + "-" +
                                       std::to_string(c.variant) + ".png");
    const qvtest::Decoded d = std::strlen(c.addOn) ? qvtest::DecodeBitmapWithAddOn(m.png.Gray(), c.formats)
                                                   : qvtest::DecodeBitmap(m.png.Gray(), c.formats);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.expected);
    if (c.type == kCodeGS1128) {
      EXPECT_EQ(d.symbology, "]C1");
    }
  }
}

// The dark runs of one pixel row: [start, end) pairs.
static std::vector<std::pair<int, int>> DarkRuns(const pngtest::Png& p, int y) {
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < p.width;) {
    if (p.Grey(x, y) >= 128) {
      ++x;
      continue;
    }
    const int start = x;
    while (x < p.width && p.Grey(x, y) < 128) ++x;
    runs.push_back({start, x});
  }
  return runs;
}

// EAN-13 at 203 dpi, 100 %, 26 mm: scale 5.638, module 6 pixels, bar area 415
// pixels high; bars end a text height (56 pixels) short, the six guard bars
// half of it. The digits stand on the baseline 415 + 6 - 2 x 6 = 409: the
// first left of the guards, six between the left and centre guards, six
// between the centre and right guards, then the light-margin mark.
TEST(Renderer, EanDigitsStandBetweenTheGuardsOnTheirBaseline) {
  Record r;
  r->codeType = kCodeEAN13;
  SET(r->data, "590123412345");
  const Made m = Render(r);
  ASSERT_TRUE(m.png.ok);
  ASSERT_EQ(m.png.height, 415);
  // Below the short bars (rows 0..358) and above the digits only the guards are dark.
  EXPECT_FALSE(DarkRuns(m.png, 358).size() == 6);
  const auto guards = DarkRuns(m.png, 362);
  ASSERT_EQ(guards.size(), 6u);
  for (const auto& g : guards) EXPECT_EQ(g.second - g.first, 6);
  const int baseline = 409, top = 388;  // rows below the guards' ends (387)
  const pngtest::Box first = pngtest::DarkBox(m.png, 0, top, guards[0].first, m.png.height);
  const pngtest::Box left = pngtest::DarkBox(m.png, guards[1].second, top, guards[2].first, m.png.height);
  const pngtest::Box right = pngtest::DarkBox(m.png, guards[3].second, top, guards[4].first, m.png.height);
  const pngtest::Box mark = pngtest::DarkBox(m.png, guards[5].second, top, m.png.width, m.png.height);
  for (const pngtest::Box* b : {&first, &left, &right, &mark}) ASSERT_FALSE(b->empty());
  for (const pngtest::Box* b : {&first, &left, &right}) EXPECT_NEAR(b->bottom, baseline, 1);
  // Each group of six digits fills its room between the guards (7 modules a digit).
  EXPECT_GT(left.right - left.left, 5 * 7 * 6 - 6);
  EXPECT_GT(right.right - right.left, 5 * 7 * 6 - 6);
  // Nothing of the text reaches into the bars' rows.
  EXPECT_TRUE(pngtest::DarkBox(m.png, guards[1].second, 359, guards[2].first, 362).empty());
}

// Code 128 with the text above and below: the text size doubles (20 points,
// 112 pixels), the bars start at (20 + 2) x 5.638 = 124 under the text above,
// whose baseline is 124 - 2 x 5.638; the line below stands on 124 + 415 + 11 -
// 5 x 5.638, both centred over the symbol's width.
TEST(Renderer, CodeTextsStandAboveAndBelowTheBars) {
  Record r;
  r->codeType = kCodeCode128;
  r->showTextAbove = 1;
  SET(r->data, "AEH-147");  // flat bottoms: no overshoot below the baseline
  const Made m = Render(r);
  ASSERT_TRUE(m.png.ok);
  EXPECT_EQ(r->textSize, 20);
  EXPECT_EQ(m.png.height, 415 + int(24 * 5.638));
  const pngtest::Box above = pngtest::DarkBox(m.png, 0, 0, m.png.width, 124);
  ASSERT_FALSE(above.empty());
  EXPECT_NEAR(above.bottom, 124 - 2 * 5.638, 1.5);
  EXPECT_NEAR((above.left + above.right) / 2.0, m.png.width / 2.0, 3);
  EXPECT_FALSE(DarkRuns(m.png, 124).empty());                          // the bars' first row
  EXPECT_TRUE(pngtest::DarkBox(m.png, 0, 114, m.png.width, 124).empty());  // a gap above it
  // Bars end a text height short: 124 + 415 - 112.
  EXPECT_FALSE(DarkRuns(m.png, 426).empty());
  EXPECT_TRUE(DarkRuns(m.png, 427).empty());
  const pngtest::Box below = pngtest::DarkBox(m.png, 0, 427, m.png.width, m.png.height);
  ASSERT_FALSE(below.empty());
  EXPECT_NEAR(below.bottom, 124 + 415 + 11 - 5 * 5.638, 1.5);
  EXPECT_NEAR((below.left + below.right) / 2.0, m.png.width / 2.0, 3);
  EXPECT_EQ(below.right - below.left, above.right - above.left);  // the same text, the same size

  // Every drawing doubles the record's text size again.
  const Made again = Render(r);
  EXPECT_EQ(r->textSize, 40);
}

// The other DataBar kinds drawn row by row: one row, two rows with their
// separator, and the omnidirectional stack of two rows and three separators;
// zxing-cpp reads the one-row kinds and the stacked ones it knows.
TEST(Renderer, DataBarRowsDecode) {
  struct Kind {
    const char* name;
    int variant;
  };
  for (const Kind& k : {Kind{"DataBar-14", kVarDataBar14}, Kind{"stacked", kVarDataBarStacked},
                        Kind{"stacked omnidirectional", kVarDataBarStackedOmni}, Kind{"Expanded", kVarDataBarExpanded}}) {
    SCOPED_TRACE(k.name);
    qvtest::ResetAll();
    Record r;
    r->codeType = kCodeDataBar;
    r->variant = k.variant;
    SET(r->data, k.variant == kVarDataBarExpanded ? "(01)98898765432106(3103)001750" : "0950110153000");
    const Made m = Render(r);
    ASSERT_TRUE(m.drawn);
    ASSERT_TRUE(m.png.ok);
    EXPECT_EQ(m.png.width / 6, m.width);
    qvtest::WritePng(m.png.Gray(), qvtest::OutDir() + "/renderer-databar-" + std::to_string(k.variant) + ".png");
    const qvtest::Decoded d = qvtest::DecodeBitmap(m.png.Gray(), k.variant == kVarDataBarExpanded ? "DataBarExpanded" : "DataBar");
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.text, k.variant == kVarDataBarExpanded ? "(01)98898765432106(3103)001750" : "09501101530003");
  }
}
