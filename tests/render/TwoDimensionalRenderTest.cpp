// Matrix, stacked, DataBar and Codablock F symbols in the picture language:
// the recorded picture of a single code read back by zxing-cpp, a label of
// four such symbols, upright and turned, each read at its own place, and the
// module grid of the symbols zxing does not read compared with the element
// string.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "RenderKit.h"
#include "common/Bars.h"
#include "common/Ghostscript.h"

using namespace qvtest;
using namespace rtest;

namespace {

struct Symbol {
  const char* name;
  int type;
  int variant;
  const char* data;
  const char* format;
  const char* expected;
  double siz;  // magnification of the single code
};

const Symbol kSymbols[] = {
    {"qr", kCodeQRCode, kVarQRStandard, "Quorvel QR 2026", "QRCode", "Quorvel QR 2026", 60},
    {"datamatrix", kCodeDataMatrix, kVarDataMatrixStandard, "Quorvel DM", "DataMatrix", "Quorvel DM", 60},
    {"gs1datamatrix", kCodeDataMatrix, kVarDataMatrixGS1, "(01)09501101530003(17)260101", "DataMatrix",
     "010950110153000317260101", 60},
    {"aztec", kCodeAztec, kVarAztecStandard, "Quorvel Aztec", "Aztec", "Quorvel Aztec", 60},
    {"databar14", kCodeDataBar, kVarDataBar14, "0950110153000", "DataBar", "09501101530003", 100},
    {"databarexpanded", kCodeDataBar, kVarDataBarExpanded, "(01)09501101530003(3103)000123", "DataBarExpanded",
     "(01)09501101530003(3103)000123", 100},
    {"pdf417", kCodePDF417, kVarPDF417Standard, "Quorvel PDF417 rows", "PDF417", "Quorvel PDF417 rows", 100},
    {"macropdf417", kCodePDF417, kVarPDF417Standard, "*1;5\\6*ABC", "PDF417", "ABC", 100},
};

// The single code's recorded picture played back at 50 micrometres to the
// pixel, on white.
Bitmap singleCodePicture(int type, int variant, const char* data, double siz, bool text, const char* addOn = "",
                         double hei = 15) {
  singleCode(type, variant, data, addOn, 0, siz);
  human = text ? 1 : 0;
  Hei = hei;
  setItemData(0, 4);
  World scratch(0, 0, 10, 10);
  PICout2(0, 0, kDrawWindow);
  EXPECT_NE(Pict, nullptr);
  if (!Pict) return {};
  const Rect frame = qvtest::PictureDrawing(Pict);
  Rect to = {0, 0, short((frame.bottom - frame.top) / 5), short((frame.right - frame.left) / 5)};
  OffsetRect(&to, 40, 40);
  World out(0, 0, short(to.right + 40), short(to.bottom + 40));
  const Rect all = out.w->portRect;
  EraseRect(&all);
  DrawPicture(Pict, &to);
  QvSavePortPNG(out.w, (OutDir() + "/render_2d_" + std::to_string(type) + "_" + std::to_string(variant) + ".png").c_str());
  return toBitmap(out.w);
}

}  // namespace

TEST(TwoDimensionalRender, SingleCodesDecodeFromTheRecordedPicture) {
  for (const Symbol& s : kSymbols) {
    SCOPED_TRACE(s.name);
    qvtest::ResetAll();
    const Bitmap b = singleCodePicture(s.type, s.variant, s.data, s.siz, true);
    const Decoded d = DecodeBitmap(b, s.format);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, s.expected);
  }
}

// Four symbols on one label, one in each quarter, drawn on the printer's
// page upright and turned by 90 degrees about their centres: each reads at
// its own place.
TEST(TwoDimensionalRender, FourSymbolsOfALabelEachAtItsPlaceUprightAndTurned) {
  const Symbol* const four[] = {&kSymbols[0], &kSymbols[1], &kSymbols[3], &kSymbols[6]};
  for (int angle : {0, 90}) {
    SCOPED_TRACE(angle);
    qvtest::ResetAll();
    labelBack.labelWidth = labelBack.labelHeight = 8000;  // 800 points square
    for (int k = 0; k < 4; ++k) {
      const Symbol& s = *four[k];
      if (addLabelItem() != 0) FAIL();
      const int n = labelBack.topItem;
      iteTyp = kItemBarcode;
      setItemData(n, 4);
      getItemData(n);
      code = s.type;
      variation1 = s.variant;
      Siz = s.type == kCodePDF417 ? 200 : 300;
      Hei = 30;
      human = 0;
      transpar_ent = 0;
      black2 = 100;
      SetCodeText(s.data);
      const short left = short(400 * (k % 2) + 60), top = short(400 * (k / 2) + 60);
      itRect = Rect{top, left, short(top + 280), short(left + 280)};
      setItemData(n, 4);
      LabelItem* it = QvLabelItem(labelParts[n]);
      it->iteTyp = kItemBarcode;
      it->itRect = itRect;
      it->orientBits = int16_t((it->orientBits & ~(0x1FF << 1)) | ((angle & 0x1FF) << 1));
    }
    World out(0, 0, 800, 800);
    thermScale = 1;
    PICout2(0, 0, kDrawPrinter);
    QvSavePortPNG(out.w, (OutDir() + "/render_four_" + std::to_string(angle) + ".png").c_str());
    const Bitmap page = TurnClockwise(toBitmap(out.w), angle);
    for (int k = 0; k < 4; ++k) {
      const Symbol& s = *four[k];
      SCOPED_TRACE(s.name);
      // Item k's quarter, found again after the page is turned back: each
      // item turns about its own centre, so it stays in its quarter.
      int qx = k % 2, qy = k / 2;
      if (angle == 90) std::swap(qx, qy), qx = 1 - qx;
      const Decoded d = DecodeBitmap(Crop(page, 400 * qx, 400 * qy, 400, 400), s.format);
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.text, s.expected);
    }
  }
}

// The symbols zxing-cpp does not read, and the stacked DataBar forms: the
// picture's modules are the element string's.
TEST(TwoDimensionalRender, ModuleGridsOfTheElementString) {
  struct Case {
    const char* name;
    int type;
    int variant;
    const char* data;
    bool matrix;
    double siz;
  } const cases[] = {
      {"microqr", kCodeMicroQRCode, 0, "12345", true, 100},
      {"codeone", kCodeCodeOne, 0, "Code One 42", true, 100},
      {"aztecrunes", kCodeAztec, kVarAztecRune, "42", true, 100},
      {"databarstacked", kCodeDataBar, kVarDataBarStacked, "0950110153000", false, 100},
      {"databarstackedomni", kCodeDataBar, kVarDataBarStackedOmni, "0950110153000", false, 100},
      {"databarlimited", kCodeDataBar, kVarDataBarLimited, "0950110153000", false, 100},
      {"codablockf", kCodeCodablockF, 0, "CodablockF:AllRowsDrawn(4)", false, 300},
      {"micropdf417", kCodeMicroPDF417, 0, "Quorvel MicroPDF417", false, 100},
      // Composite symbols: component rows, separator, linear rows.
      {"databar14cc", kCodeDataBar, kVarDataBar14, "0361234567890|(21)12345", false, 100},
      {"databartruncatedcc", kCodeDataBar, kVarDataBarTruncated, "0361234567890|(11)990102", false, 100},
      {"databarstackedcc", kCodeDataBar, kVarDataBarStacked, "0361234567890|(17)010615(10)A123456", false, 100},
      {"databarstackedomnicc", kCodeDataBar, kVarDataBarStackedOmni, "0361234567890|(11)990102", false, 100},
      {"databarlimitedccb", kCodeDataBar, kVarDataBarLimited, "0|(21)ABCDEFGHIJKLMNOPQRST(10)abcdefghijklmnopqrst",
       false, 100},
      {"databarexpandedcc", kCodeDataBar, kVarDataBarExpanded, "(01)98898765432106(3202)012345|(21)12345", false,
       100},
      {"databarexpandedstackedcc", kCodeDataBar, kVarDataBarExpandedStacked,
       "(01)98898765432106(3202)012345(15)991231|(21)ABC", false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ResetAll();
    const Bitmap b = singleCodePicture(c.type, c.variant, c.data, c.siz, false);
    ModuleGrid grid;
    if (c.matrix) {
      grid = ReadMatrix(chNum, cu_len).grid;
    } else if (c.type == kCodeCodablockF) {
      for (const std::string& row : ReadLinear(chNum, cu_len).rows)
        grid.push_back(ElementsToModules(RowElements(row).elements, 330));
    } else {
      grid = ReadModuleRows(chNum, cu_len).grid;
    }
    EXPECT_EQ(ModulesInBitmap(b, grid), "");
  }
}

// The heights of the rows of every DataBar form in the picture: a one-row
// form fills the bar height; in the stacked forms each separator row is one
// module high and the bar rows share the rest alike.
TEST(TwoDimensionalRender, DataBarRowHeightsOfEveryForm) {
  const double hei = 30;  // millimetres
  const double pixelsPerMm = 1000 / 50.0;
  for (const DataBarForm& form : DataBarForms()) {
    SCOPED_TRACE(form.name);
    qvtest::ResetAll();
    const Bitmap b = singleCodePicture(kCodeDataBar, form.variation, form.data, 100, false, form.segments, hei);
    const ModuleGrid grid = ReadModuleRows(chNum, cu_len).grid;
    EXPECT_EQ(DataBarRowHeightsFault(ModuleRowHeights(b, grid), form, 0.33 * pixelsPerMm, hei * pixelsPerMm), "");
  }
}

// Codablock F on the screen and in the recorded picture: every row of the
// element string is a run of the bar font, one text line below the other,
// and the played-back picture shows the element string's modules, each row
// one text line high; as a single code at a whole-ten magnification and as
// a label item at one that is not (whose text size is cut to whole points;
// a label's picture draws the item as its page code does, the rows as bars).
TEST(TwoDimensionalRender, CodablockRowsAreBarFontTextOneTextLineApart) {
  struct Case {
    const char* name;
    bool label;
    double siz;
    double pixelsPerPoint;  // of the playback: about four to a module
  } const cases[] = {{"single code at 300 %", false, 300, 3}, {"label item at 87 %", true, 87, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ResetAll();
    const char* data = "Codablock rows 0123";
    double unitsPerPoint = 1;
    if (!c.label) {
      singleCode(kCodeCodablockF, 0, data, "", 0, c.siz);
      human = 0;
      setItemData(0, 4);
      unitsPerPoint = 2540.0 / 72;
    } else {
      labelBack.labelWidth = 4000;
      labelBack.labelHeight = 1500;
      if (addLabelItem() != 0) FAIL();
      const int n = labelBack.topItem;
      iteTyp = kItemBarcode;
      setItemData(n, 4);
      getItemData(n);
      code = kCodeCodablockF;
      variation1 = 0;
      Siz = c.siz;
      Hei = 10;
      human = 0;
      transpar_ent = 0;
      black2 = 100;
      SetCodeText(data);
      itRect = Rect{20, 20, 140, 380};
      setItemData(n, 4);
      LabelItem* it = QvLabelItem(labelParts[n]);
      it->iteTyp = kItemBarcode;
      it->itRect = itRect;
    }
    World scratch(0, 0, 10, 10);
    PICout2(0, 0, kDrawWindow);
    ASSERT_NE(Pict, nullptr);
    const LinearSymbol symbol = ReadLinear(chNum, cu_len);
    ASSERT_GE(symbol.rows.size(), 2u);
    const int T = int(std::trunc(c.siz) / 10);  // the text size in points
    const int pitch = int(T * unitsPerPoint);

    // The picture's text runs: each row's bytes whole, in the bar font, each
    // baseline one text line below the one before.
    const auto* pic = reinterpret_cast<const uint8_t*>(*reinterpret_cast<Handle>(Pict));
    const std::string bytes(reinterpret_cast<const char*>(pic), size_t(GetHandleSize(reinterpret_cast<Handle>(Pict))));
    if (!c.label) {
      EXPECT_NE(bytes.find("Quorvel"), std::string::npos);
    }
    int lastV = INT_MIN;
    for (size_t k = 0; k < symbol.rows.size() && !c.label; ++k) {
      SCOPED_TRACE("row " + std::to_string(k));
      const std::string& row = symbol.rows[k];
      // A long-text opcode: 0x0028, the baseline and pen x, the count, the bytes.
      const std::string run = std::string(1, char(row.size())) + row;
      size_t at = bytes.find(run);
      while (at != std::string::npos && !(at >= 6 && bytes[at - 6] == 0 && bytes[at - 5] == 0x28))
        at = bytes.find(run, at + 1);
      ASSERT_NE(at, std::string::npos);
      const int v = int(int16_t(uint16_t(uint8_t(bytes[at - 4]) << 8 | uint8_t(bytes[at - 3]))));
      if (k > 0) {
        EXPECT_EQ(v - lastV, pitch);
      }
      lastV = v;
    }

    // Played back: the modules of the rows, each row one text line high (a
    // label's frame is in points, whatever units it is drawn in; a single
    // code's drawing in hundredths of a millimetre).
    Rect frame;
    if (c.label) QDGetPictureBounds(Pict, &frame);
    else frame = qvtest::PictureDrawing(Pict);
    const double scale = c.pixelsPerPoint / unitsPerPoint;
    Rect to = {0, 0, short((frame.bottom - frame.top) * scale), short((frame.right - frame.left) * scale)};
    OffsetRect(&to, 20, 20);
    World out(0, 0, short(to.right + 20), short(to.bottom + 20));
    const Rect all = out.w->portRect;
    EraseRect(&all);
    DrawPicture(Pict, &to);
    QvSavePortPNG(out.w, (OutDir() + "/render_codablock_" + std::to_string(int(c.siz)) + ".png").c_str());
    const Bitmap b = toBitmap(out.w);
    ModuleGrid grid;
    for (const std::string& row : symbol.rows) grid.push_back(ElementsToModules(RowElements(row).elements, 330));
    EXPECT_EQ(ModulesInBitmap(b, grid), "");
    for (int h : ModuleRowHeights(b, grid)) EXPECT_NEAR(h, T * c.pixelsPerPoint, 2.0);
  }
}
