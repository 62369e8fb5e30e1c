// Labels and sheets: every barcode item of a label is drawn at its own
// rectangle, and every label of a sheet at its own place with its own serial
// value, read back from Ghostscript's rendering.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "EpsKit.h"
#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Pascal.h"
#include "common/Bars.h"
#include "common/TestKit.h"
#include "eps/Eps.h"
#include "label/LabelItems.h"
#include "render/RenderKit.h"
#include "toolbox/Handles.h"

using namespace qvtest;

namespace {

constexpr int kDpi = 300;

int Px(double points) { return int(points * kDpi / 72); }

// The part of the page rendering that shows the rectangle r (points from the
// top left of the page), with a margin of 4 points.
Bitmap Region(const Bitmap& page, Rect r) {
  return Crop(page, Px(r.left - 4), Px(r.top - 4), Px(r.right - r.left + 8), Px(r.bottom - r.top + 8));
}

TEST(Label, EveryBarcodeAtItsOwnRectangle) {
  labelBack.labelWidth = 3000;  // 300 x 200 points
  labelBack.labelHeight = 2000;
  const Rect first = {20, 10, 77, 120}, second = {120, 170, 177, 280};
  CodeSettings(kCodeEAN13, 0, "590123412345");
  AddItem(kItemBarcode, first);
  line = gline = 2;
  AddItem(kItemRect, {100, 160, 190, 290});  // a frame around the second code
  line = gline = 0;
  CodeSettings(kCodeEAN13, 0, "400638133393");
  AddItem(kItemBarcode, second);
  line = gline = 1;
  AddItem(kItemOval, {10, 150, 90, 290});
  AddItem(kItemLine, {100, 10, 190, 140});

  for (const Flavour& f : AllFlavours()) {
    UseFlavour(f);
    const std::string path = WriteDocument(std::string("label-") + f.name + (f.ill == kIllPdf ? ".pdf" : ".eps"));
    std::vector<std::string> page;
    // PostScript and the font form (one glyph holds the label) have no box.
    if (f.purePost != kPostEps || f.ill == kIllType3)
      page = {"-dDEVICEWIDTHPOINTS=300", "-dDEVICEHEIGHTPOINTS=200", "-dFIXEDMEDIA"};
    GsRender r = RenderWithGhostscript(path, kDpi, page);
    ASSERT_TRUE(r.ok) << f.name << r.log;
    ASSERT_EQ(r.bitmap.width, Px(300)) << f.name;
    Decoded a = DecodeBitmap(Region(r.bitmap, first), "EAN-13");
    Decoded b = DecodeBitmap(Region(r.bitmap, second), "EAN-13");
    EXPECT_EQ(a.text, "5901234123457") << f.name;
    EXPECT_EQ(b.text, "4006381333931") << f.name;
  }
}

// One serial step in decimal: current + increment, empty past the end.
void DecimalStep(const char*, char* end, char* increment, int, int, char* current) {
  const long long next = std::atoll(current) + std::atoll(increment);
  if (next > std::atoll(end)) current[0] = 0;
  else std::snprintf(current, 256, "%012lld", next);
}

TEST(Sheet, EveryLabelAtItsPlaceWithItsValue) {
  // A single code repeated over a sheet of 2 x 2 labels, 130 x 80 points
  // each, 20 points from the left and top, 10 points apart; no sheet size.
  ASSERT_TRUE(SingleCode(kCodeEAN13, 0, "590123412345"));
  labelBack3.leftMargin = 200000;
  labelBack3.topMargin = 200000;
  labelBack3.across = 2;
  labelBack3.down = 2;
  labelBack3.hGap = 100000;
  labelBack3.vGap = 100000;
  labelBack3.labelWidth = 1300000;
  labelBack3.labelHeight = 800000;
  // A serial run from item 0's value, one up per label.
  gcite = 1;
  gemode = 1;
  std::strcpy(gcurr, "590123412345");
  std::strcpy(gincr, "1");
  std::strcpy(gfini, "590123412399");
  gtlen = 12;
  QvSetSheetRunHooks({DecimalStep, nullptr, nullptr});

  for (const Flavour& f : {Flavour{"Ai5", kIllAi5, kPostEps}, Flavour{"Pdf", kIllPdf, kPostEps}}) {
    UseFlavour(f);
    // Each document starts the run anew.
    gcite = 1;
    std::strcpy(gcurr, "590123412345");
    serPos[0] = 0;  // the run left its last value there
    StoreSingleCode();
    const std::string path = WriteDocument(std::string("sheet-") + f.name + (f.ill == kIllPdf ? ".pdf" : ".eps"));
    const std::string text = ReadFile(path);
    if (f.ill != kIllPdf) {
      EXPECT_NE(text.find("%%BoundingBox: 0 0 595 841\r"), std::string::npos);
    }
    EXPECT_EQ(labelBack3.sheetWidth, 5950000);
    GsRender r = RenderWithGhostscript(path, 300);
    ASSERT_TRUE(r.ok) << r.log;
    // Labels go down the first column, then the second.
    const char* values[4] = {"590123412345", "590123412346", "590123412347", "590123412348"};
    int k = 0;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j, ++k) {
        const int left = 20 + 140 * i, top = 20 + 90 * j;
        const int px = left * 300 / 72, py = top * 300 / 72;
        Decoded d = DecodeBitmap(Crop(r.bitmap, px, py, 130 * 300 / 72, 80 * 300 / 72), "EAN-13");
        ASSERT_TRUE(d.ok) << f.name << " label " << k;
        EXPECT_EQ(d.text.substr(0, 12), values[k]) << f.name << " label " << k;
      }
  }
}

int gRecords;      // records read by the fake import reader
int gFileRecords;  // the records of its file
bool gEmptyEnd;    // a line end after the last record: one more read, empty, ends the file

// An import file of gFileRecords records: a read fills the record's field
// and says whether the file ended with it.
int FakeRecords() {
  ++gRecords;
  const bool record = gRecords <= gFileRecords;
  std::snprintf(importItems[0], sizeof importItems[0], "%s", record ? "field" : "");
  return gRecords >= gFileRecords + (gEmptyEnd ? 1 : 0) ? 1 : 0;
}
void BuildFromRecord(char* out, size_t size, const char*) {
  std::snprintf(out, size, "40063813339%d|12", gRecords);
}

// A sheet run of records over a column of four labels: the first label
// shows the run's first record (item 0 holds it), each further label reads
// the next one, and the sheet ends with the file's last record, whether the
// file or a line end ends it: no label after it, none left out.
TEST(Sheet, ImportRunEndsWithTheFilesLastRecord) {
  for (const bool emptyEnd : {false, true}) {
    SCOPED_TRACE(emptyEnd ? "a line end after the last record" : "the file ends the last record");
    ASSERT_TRUE(SingleCode(kCodeEAN13, 0, "590123412345"));
    labelBack3.across = 1;
    labelBack3.down = 4;
    labelBack3.labelWidth = 1300000;
    labelBack3.labelHeight = 800000;
    gcite = 1;
    gemode = 2;
    gRecords = 0;
    gFileRecords = 2;
    gEmptyEnd = emptyEnd;
    QvSetSheetRunHooks({nullptr, FakeRecords, BuildFromRecord});
    UseFlavour({"Ai5", kIllAi5, kPostEps});
    const std::string text = ReadFile(WriteDocument("sheet-import.eps"));
    EXPECT_EQ(gRecords, emptyEnd ? 3 : 2);
    EXPECT_EQ(CountLines(text, "u"), 3);  // three of the four labels
    EXPECT_EQ(gcite, 3);                  // the number of the last label's code
    // The add-on after the "|" went to item 0.
    EXPECT_STREQ(QvLabelItem(labelParts[0])->chAddCode, "12");
    killLabelItems();
  }
}

// A label of a code, a frame, an oval and a line, written as a sheet of
// 2 x 2: Ghostscript renders every label, in the Type 3 font form (whose
// one glyph holds the whole sheet) as in the other forms, and each label
// shows its code and its shapes at its place.
TEST(Sheet, EveryLabelOfASheetWithShapesRendersInEveryForm) {
  labelBack.labelWidth = 2000;  // 200 x 130 points
  labelBack.labelHeight = 1300;
  black2 = 100;
  line = gline = 2;
  AddItem(kItemRect, {5, 5, 125, 195});
  line = gline = 0;
  CodeSettings(kCodeEAN13, 0, "590123412345");
  AddItem(kItemBarcode, {15, 12, 110, 130});
  line = gline = 2;
  AddItem(kItemOval, {20, 135, 60, 185});
  AddItem(kItemLine, {70, 135, 115, 185});
  line = gline = 0;
  labelBack3.leftMargin = 200000;  // 20 points from the left and top, 10 apart
  labelBack3.topMargin = 200000;
  labelBack3.across = 2;
  labelBack3.down = 2;
  labelBack3.hGap = 100000;
  labelBack3.vGap = 100000;
  labelBack3.labelWidth = 2000000;
  labelBack3.labelHeight = 1300000;

  const std::vector<std::string> a4 = {"-dDEVICEWIDTHPOINTS=595", "-dDEVICEHEIGHTPOINTS=841", "-dFIXEDMEDIA"};
  for (const Flavour& f : {Flavour{"Type3", kIllType3, kPostEps}, Flavour{"Ai1", kIllAi1, kPostEps},
                           Flavour{"Ai5", kIllAi5, kPostEps}, Flavour{"Pdf", kIllPdf, kPostEps}}) {
    SCOPED_TRACE(f.name);
    UseFlavour(f);
    labelBack3.sheetWidth = labelBack3.sheetHeight = 0;  // the writer makes it A4
    const std::string path = WriteDocument(std::string("sheet-shapes-") + f.name + (f.ill == kIllPdf ? ".pdf" : ".eps"));
    // The font form has no bounding box: it prints on the sheet's page.
    const GsRender r = RenderWithGhostscript(path, kDpi, f.ill == kIllType3 ? a4 : std::vector<std::string>{});
    ASSERT_TRUE(r.ok) << r.log;
    ASSERT_EQ(r.bitmap.width, Px(595));
    // Dark within a point of (x, y), points from the page's top left.
    const auto dark = [&](double x, double y) {
      for (int dy = -Px(1); dy <= Px(1); ++dy)
        for (int dx = -Px(1); dx <= Px(1); ++dx)
          if (r.bitmap.at(Px(x) + dx, Px(y) + dy) < 128) return true;
      return false;
    };
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE("label " + std::to_string(i) + "," + std::to_string(j));
        const double left = 20 + 210 * i, top = 20 + 140 * j;
        EXPECT_EQ(DecodeBitmap(Region(r.bitmap, Rect{int16_t(top + 15), int16_t(left + 12), int16_t(top + 110),
                                                     int16_t(left + 130)}),
                               "EAN-13")
                      .text,
                  "5901234123457");
        EXPECT_TRUE(dark(left + 5, top + 65));     // the frame's left side
        EXPECT_TRUE(dark(left + 195, top + 65));   // and its right
        EXPECT_TRUE(dark(left + 135, top + 40));   // the oval's leftmost point
        EXPECT_FALSE(dark(left + 160, top + 40));  // and its middle, left clear
        EXPECT_TRUE(dark(left + 160, top + 92.5)); // the line's middle
      }
  }
}

}  // namespace

namespace {

// The page part of a document: what follows the end of its setup.
std::string PagePart(const std::string& text) {
  const size_t at = text.find("%%EndSetup");
  return at == std::string::npos ? text : text.substr(at);
}

// Drawing the label's picture on the printer leaves nothing behind that
// moves a barcode in the label's document: the page written after a render
// is the page written before it. (A render for the window fits each
// barcode item's rectangle to its symbol, so the document follows that.)
TEST(Label, ThePictureOfTheLabelLeavesTheDocumentAsItWas) {
  for (int dest : {kDrawPrinter}) {
    qvtest::ResetAll();
    labelBack.labelWidth = 3000;  // 300 x 200 points
    labelBack.labelHeight = 2000;
    CodeSettings(kCodeEAN13, 0, "590123412345");
    AddItem(kItemBarcode, Rect{20, 10, 180, 160});  // taller than the symbol
    CodeSettings(kCodeQRCode, kVarQRStandard, "Quorvel", 60);
    AddItem(kItemBarcode, Rect{20, 170, 180, 290});
    UseFlavour({"Ai5", kIllAi5, kPostEps});
    const std::string name = "label-after-picture-" + std::to_string(dest);
    const std::string before = PagePart(ReadFile(WriteDocument(name + "-before.eps")));
    {
      rtest::World port(0, 0, 300, 200);
      thermScale = 1;
      PICout2(0, 0, dest);
    }
    EXPECT_EQ(PagePart(ReadFile(WriteDocument(name + "-after.eps"))), before);
  }
}

// Pixels where two bitmaps differ in darkness, laid on each other at their
// top-left corners (what one lacks counts as light).
int Differing(const Bitmap& a, const Bitmap& b) {
  int n = 0;
  for (int y = 0; y < std::max(a.height, b.height); ++y)
    for (int x = 0; x < std::max(a.width, b.width); ++x) {
      const bool darkA = x < a.width && y < a.height && a.at(x, y) < 128;
      const bool darkB = x < b.width && y < b.height && b.at(x, y) < 128;
      n += darkA != darkB;
    }
  return n;
}

// A label item turned half way round is drawn upside down in every flavour:
// its ink is the upright item's ink turned by 180 degrees, not the upright
// ink again, wherever on the label it lands (the items stand in the middle
// of a large label). A text item and a barcode item (bars only, so that its
// ink is not the same upside down).
TEST(Label, AnItemTurnedHalfWayRoundIsDrawnUpsideDown) {
  struct Item {
    const char* name;
    std::function<void(int angle)> add;  // the item on an empty label, turned by angle
  };
  auto turn = [](int n, int angle) {
    LabelItem* it = QvLabelItem(labelParts[n]);
    it->orientBits = int16_t((it->orientBits & ~(0x1FF << 1)) | ((angle & 0x1FF) << 1));
  };
  const Item items[] = {
      {"text",
       [&](int angle) {
         CodeSettings(kCodeEAN13, 0, "590123412345");
         customTeSize = 24;
         transpar_ent = 1;
         SetPascal(fontBelow, "Helvetica");
         const int n = AddItem(kItemText, Rect{180, 200, 220, 420});
         const char text[] = "Quorvel 42";
         Handle h = NewHandle(Size(sizeof text - 1));
         std::memcpy(*h, text, sizeof text - 1);
         QvLabelItem(labelParts[n])->externalH = QvRefOfHandle(h);
         turn(n, angle);
       }},
      {"barcode",
       [&](int angle) {
         CodeSettings(kCodeEAN13, 0, "590123412345");
         turn(AddItem(kItemBarcode, Rect{140, 200, 260, 400}), angle);
       }},
  };
  for (const Flavour& f : AllFlavours()) {
    if (f.ill == kIllType3) continue;  // the font form holds one glyph
    for (const Item& item : items) {
      SCOPED_TRACE(std::string(f.name) + ", " + item.name);
      Bitmap ink[2];
      for (int k = 0; k < 2; ++k) {
        ResetAll();
        labelBack.labelWidth = 6000;  // 600 x 400 points
        labelBack.labelHeight = 4000;
        item.add(180 * k);
        UseFlavour(f);
        const std::string path = WriteDocument(std::string("turned-half-") + item.name + "-" + std::to_string(180 * k) +
                                               "-" + f.name + (f.ill == kIllPdf ? ".pdf" : ".eps"));
        std::vector<std::string> page;
        if (f.purePost != kPostEps) page = {"-dDEVICEWIDTHPOINTS=600", "-dDEVICEHEIGHTPOINTS=400", "-dFIXEDMEDIA"};
        const GsRender r = RenderWithGhostscript(path, kDpi, page);
        ASSERT_TRUE(r.ok) << r.log;
        ink[k] = DarkPartFramed(r.bitmap, 0);
        ASSERT_GT(ink[k].px.size(), 0u) << path << " shows nothing";
      }
      const int asTurned = Differing(TurnClockwise(ink[1], 180), ink[0]);
      const int asUpright = Differing(ink[1], ink[0]);
      EXPECT_LT(asTurned * 4, asUpright) << "the item was not turned upside down";
    }
  }
}

}  // namespace
