// Matrix, stacked, DataBar and Codablock F symbols in every flavour through
// Ghostscript: what zxing-cpp reads is read back as the data; what it cannot
// read is compared module by module with the element string; and the
// bounding box of an EPS holds the quiet zones of the symbology.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "EpsKit.h"
#include "state/Shared.h"
#include "common/Bars.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/Ghostscript.h"
#include "common/TestKit.h"
#include "codes/Codes.h"
#include "label/LabelItems.h"

using namespace qvtest;

namespace {

struct Symbol {
  const char* name;
  int code;
  int variation;
  const char* data;
  double siz;
  const char* format;    // zxing's name
  const char* expected;  // what it reads
};

const Symbol kDecoded[] = {
    {"Qr", kCodeQRCode, kVarQRStandard, "Quorvel QR 2026", 60, "QRCode", "Quorvel QR 2026"},
    {"DataMatrix", kCodeDataMatrix, kVarDataMatrixStandard, "Quorvel DM", 60, "DataMatrix", "Quorvel DM"},
    {"Gs1DataMatrix", kCodeDataMatrix, kVarDataMatrixGS1, "(01)09501101530003(17)260101", 60, "DataMatrix",
     "010950110153000317260101"},
    {"Aztec", kCodeAztec, kVarAztecStandard, "Quorvel Aztec", 60, "Aztec", "Quorvel Aztec"},
    {"DataBar14", kCodeDataBar, kVarDataBar14, "0950110153000", 100, "DataBar", "09501101530003"},
    {"DataBarExpanded", kCodeDataBar, kVarDataBarExpanded, "(01)09501101530003(3103)000123", 100, "DataBarExpanded",
     "(01)09501101530003(3103)000123"},
    {"Pdf417", kCodePDF417, kVarPDF417Standard, "Quorvel PDF417 rows", 100, "PDF417", "Quorvel PDF417 rows"},
    {"MacroPdf417", kCodePDF417, kVarPDF417Standard, "*1;5\\6*ABC", 100, "PDF417", "ABC"},
};

struct DecodeCase {
  Symbol symbol;
  Flavour flavour;
};

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> all;
  for (const Symbol& s : kDecoded)
    for (const Flavour& f : AllFlavours()) all.push_back({s, f});
  return all;
}

std::vector<std::string> PageFor(const Flavour& f) {
  if (f.purePost == kPostEps && f.ill != kIllType3) return {};
  return {"-dDEVICEWIDTHPOINTS=400", "-dDEVICEHEIGHTPOINTS=300", "-dFIXEDMEDIA"};
}

std::string FileName(const std::string& base, const Flavour& f) {
  return base + "-" + f.name + (f.ill == kIllPdf ? ".pdf" : ".eps");
}

// Every case is written first; Ghostscript then renders them all in one run
// for each page setup.
TEST(TwoDimensionalFlavours, DecodeInGhostscript) {
  const std::vector<DecodeCase> cases = DecodeCases();
  std::vector<GsPage> files;
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(FileName(c.symbol.name, c.flavour));
    ResetAll();  // each case from the start values
    ASSERT_TRUE(SingleCode(c.symbol.code, c.symbol.variation, c.symbol.data, c.symbol.siz));
    UseFlavour(c.flavour);
    int err = -1;
    files.push_back({WriteDocument(FileName(c.symbol.name, c.flavour), &err), PageFor(c.flavour)});
    ASSERT_EQ(err, noErr);
  }
  const std::vector<GsRender> pages = RenderEachWithGhostscript(files, 400);
  for (size_t i = 0; i < cases.size(); ++i) {
    const DecodeCase& c = cases[i];
    SCOPED_TRACE(files[i].path);
    ASSERT_TRUE(pages[i].ok) << pages[i].log;
    const Decoded d = DecodeBitmap(DarkPartFramed(pages[i].bitmap), c.symbol.format);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.symbol.expected);
    if (std::string(c.symbol.name) == "MacroPdf417") {
      EXPECT_EQ(d.sequenceIndex, 1);
      EXPECT_EQ(d.sequenceId, "005006");
    }
  }
}

// Symbols zxing-cpp does not read, and the stacked DataBar forms: the module
// grid drawn is the element string's, and the EPS box holds the quiet zone
// the symbology needs beside (and for the matrix codes above and below) the
// modules.
struct GridCase {
  const char* name;
  int code;
  int variation;
  const char* data;
  bool matrix;         // lines of four module rows; else one byte per module
  double quietX;       // modules of quiet zone needed left and right
  double quietY;       // ... above and below
  double moduleUm;     // module width at 100 %
  double siz = 100;    // magnification
};

const GridCase kGrids[] = {
    {"MicroQr", kCodeMicroQRCode, 0, "12345", true, 2, 2, 1000},
    {"CodeOne", kCodeCodeOne, 0, "Code One 42", true, 1, 1, 1000},
    {"AztecRunes", kCodeAztec, kVarAztecRune, "42", true, 0, 0, 1000},
    {"DataMatrixRectangle", kCodeDataMatrix, kVarDataMatrixStandard, "RECT", true, 1, 1, 1000},
    {"DataBarStacked", kCodeDataBar, kVarDataBarStacked, "0950110153000", false, 0, 0, 330},
    {"DataBarStackedOmni", kCodeDataBar, kVarDataBarStackedOmni, "0950110153000", false, 0, 0, 330},
    {"DataBarLimited", kCodeDataBar, kVarDataBarLimited, "0950110153000", false, 0, 0, 330},
    {"DataBarExpandedStacked", kCodeDataBar, kVarDataBarExpandedStacked, "(01)09501101530003(3103)000123", false, 0,
     0, 330},
    {"CodablockF", kCodeCodablockF, 0, "Codablock F rows, all of them drawn", false, 10, 0, 165, 300},
    {"Pdf417Truncated", kCodePDF417, kVarPDF417Trunc, "Quorvel", false, 2, 2, 330},
    {"MicroPdf417", kCodeMicroPDF417, 0, "Quorvel MicroPDF417", false, 1, 1, 330},
    // Composite symbols: the component's rows, its separator and the linear
    // rows, each line placed by its leading light modules.
    {"DataBar14Composite", kCodeDataBar, kVarDataBar14, "0361234567890|(21)12345", false, 0, 0, 330},
    {"DataBarTruncatedComposite", kCodeDataBar, kVarDataBarTruncated, "0361234567890|(11)990102", false, 0, 0,
     330},
    {"DataBarStackedComposite", kCodeDataBar, kVarDataBarStacked, "0361234567890|(17)010615(10)A123456", false,
     0, 0, 330},
    {"DataBarStackedOmniComposite", kCodeDataBar, kVarDataBarStackedOmni, "0361234567890|(11)990102", false, 0,
     0, 330},
    {"DataBarLimitedCcb", kCodeDataBar, kVarDataBarLimited,
     "0|(21)ABCDEFGHIJKLMNOPQRST(10)abcdefghijklmnopqrst", false, 0, 0, 330},
    {"DataBarExpandedComposite", kCodeDataBar, kVarDataBarExpanded, "(01)98898765432106(3202)012345|(21)12345",
     false, 0, 0, 330},
    {"DataBarExpandedStackedComposite", kCodeDataBar, kVarDataBarExpandedStacked,
     "(01)98898765432106(3202)012345(15)991231|(21)ABC", false, 0, 0, 330},
};

// The element string as module rows; Codablock F's Code 128 bytes by their widths.
ModuleGrid GridOfElements(const GridCase& c) {
  if (c.matrix) return ReadMatrix(chNum, cu_len).grid;
  if (c.code != kCodeCodablockF) return ReadModuleRows(chNum, cu_len).grid;
  ModuleGrid g;
  for (const std::string& row : ReadLinear(chNum, cu_len).rows) g.push_back(ElementsToModules(RowElements(row).elements, 330));
  return g;
}

// Every symbol is written first; Ghostscript then renders them all in one
// run for each page setup.
TEST(TwoDimensionalGrids, ModulesOfTheElementStringInsideTheirQuietZone) {
  struct Made {
    const GridCase* c;
    ModuleGrid grid;
    bool pdf;
  };
  std::vector<Made> made;
  std::vector<GsPage> files;
  for (const GridCase& c : kGrids) {
    SCOPED_TRACE(c.name);
    ResetAll();  // each case from the start values
    ASSERT_TRUE(SingleCode(c.code, c.variation, c.data, c.siz, 30));  // bars tall enough for every component
    if (c.code == kCodeDataMatrix) {
      // A rectangular size asked for in the add-on text.
      std::snprintf(chAddCode2, sizeof chAddCode2, "8X18");
      len22 = 4;
      ASSERT_EQ(StoreSingleCode(), 0);
    }
    const ModuleGrid grid = GridOfElements(c);
    ASSERT_FALSE(grid.empty());
    for (const Flavour& f : {Flavour{"Ai5", kIllAi5, kPostEps}, Flavour{"Pdf", kIllPdf, kPostEps}}) {
      UseFlavour(f);
      files.push_back({WriteDocument(FileName(std::string("grid-") + c.name, f)), PageFor(f)});
      made.push_back({&c, grid, f.ill == kIllPdf});
    }
  }
  const std::vector<GsRender> pages = RenderEachWithGhostscript(files, 300);
  for (size_t i = 0; i < made.size(); ++i) {
    const GridCase& c = *made[i].c;
    const GsRender& r = pages[i];
    SCOPED_TRACE(files[i].path);
    ASSERT_TRUE(r.ok) << r.log;
    EXPECT_EQ(ModulesInBitmap(r.bitmap, made[i].grid), "");
    if (made[i].pdf) continue;
    // The EPS is cropped to its bounding box: the margins of the picture
    // around the dark modules are the quiet zones the box holds.
    int x0 = r.bitmap.width, x1 = -1, y0 = r.bitmap.height, y1 = -1;
    for (int y = 0; y < r.bitmap.height; ++y)
      for (int x = 0; x < r.bitmap.width; ++x)
        if (r.bitmap.at(x, y) < 128) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
    ASSERT_GE(x1, 0);
    const double pixels = c.moduleUm * c.siz / 100 / 25400 * 300;
    EXPECT_GE(x0 + 1, c.quietX * pixels) << "left";
    EXPECT_GE(r.bitmap.width - x1, c.quietX * pixels) << "right";
    EXPECT_GE(y0 + 1, c.quietY * pixels) << "top";
    EXPECT_GE(r.bitmap.height - y1, c.quietY * pixels) << "bottom";
  }
}

// Where the rows of every DataBar form, of PDF417 and of MicroPDF417 stand
// as Ghostscript paints them, in
// points above the symbol's lower edge, top row first (rows that repeat the
// row above count once): a one-row form fills the bar height T = 2.8346 x
// Hei; stacked DataBar-14 has rows from T to T / 2 + u and from T / 2 - u
// to 0 with its separator line between (2u); the other stacked forms have
// separator lines of u under a first row that ends 1.5u below T - R, R
// being T / 2 for the omnidirectional form and T / rows - u for the
// expanded ones, each row as high as the first. u is a tenth of the text
// size, 1 point here. PDF417 and MicroPDF417 rows are 3u high each. Every
// form is written first and rendered with the others in one run.
struct RowPlace {
  double low, top;
};

// An expanded stacked symbol of the given bar rows under T.
std::vector<RowPlace> ExpandedRows(double T, int rows) {
  const double u = 1, R = T / rows - u;
  std::vector<RowPlace> places;
  double top = T;
  for (int r = 0; r < rows; ++r) {
    const double low = top - R + 1.5 * u;
    places.push_back({low, top});
    if (r + 1 == rows) break;
    for (int k = 1; k <= 3; ++k) places.push_back({low - k * u, low - (k - 1) * u});
    top = low - 3 * u;
  }
  return places;
}

TEST(TwoDimensionalRows, DataBarAndPdf417RowsStandWhereTheirFormPutsThem) {
  const int dpi = 288;  // four pixels a point
  const double hei = 30, T = 2.8346 * hei;
  std::vector<std::vector<RowPlace>> wanted = {
      {{0, T}}, {{0, T}}, {{0, T}}, {{0, T}},
      {{T / 2 + 1, T}, {T / 2 - 1, T / 2 + 1}, {0, T / 2 - 1}},
      {{T / 2 + 1.5, T}, {T / 2 + 0.5, T / 2 + 1.5}, {T / 2 - 0.5, T / 2 + 0.5}, {T / 2 - 1.5, T / 2 - 0.5},
       {0, T / 2 - 1.5}},
      ExpandedRows(T, 2), ExpandedRows(T, 4)};
  std::vector<DataBarForm> forms = DataBarForms();
  std::vector<double> heights(forms.size(), hei);
  // Stacked DataBar-14 with bars 60 points high: a first row from 60 down to
  // 31, the separator from 31 to 29, the second row from 29 to 0.
  forms.push_back(DataBarForms()[4]);
  heights.push_back(60 / 2.8346);
  wanted.push_back({{31, 60}, {29, 31}, {0, 29}});
  ASSERT_EQ(forms.size(), wanted.size());

  const Flavour eps{"Ai5", kIllAi5, kPostEps};
  std::vector<ModuleGrid> grids;
  std::vector<GsPage> files;
  for (size_t i = 0; i < forms.size(); ++i) {
    const DataBarForm& form = forms[i];
    SCOPED_TRACE(form.name);
    ResetAll();
    ASSERT_TRUE(SingleCode(kCodeDataBar, form.variation, form.data, 100, heights[i])) << QvRefusalText();
    if (form.segments[0]) {
      std::snprintf(chAddCode2, sizeof chAddCode2, "%s", form.segments);
      len22 = int(std::strlen(form.segments));
      ASSERT_EQ(StoreSingleCode(), 0);
    }
    grids.push_back(ReadModuleRows(chNum, cu_len).grid);
    UseFlavour(eps);
    files.push_back({WriteDocument(FileName(std::string("rows-") + form.name + std::to_string(i), eps)), {}});
  }
  // PDF417 and MicroPDF417: rows of 3u each, one under the other, from
  // their quiet zone (2 and 1 modules) under the top of the symbol box.
  for (const auto& [type, data] : {std::pair<int, const char*>{kCodePDF417, "Quorvel"},
                                   std::pair<int, const char*>{kCodeMicroPDF417, "Quorvel MicroPDF417"}}) {
    ResetAll();
    ASSERT_TRUE(SingleCode(type, 0, data, 100, hei)) << QvRefusalText();
    grids.push_back(ReadModuleRows(chNum, cu_len).grid);
    const double box = QvRowCodeSymbolHeight(), quiet = (type == kCodePDF417 ? 2 : 1) * 0.33 * 72 / 25.4;
    std::vector<RowPlace> rows;
    for (size_t r = 0; r < grids.back().size(); ++r)
      rows.push_back({box - quiet - 3.0 * double(r + 1), box - quiet - 3.0 * double(r)});
    wanted.push_back(rows);
    UseFlavour(eps);
    files.push_back({WriteDocument(FileName(std::string("rows-") + data, eps)), {}});
  }
  const std::vector<GsRender> pages = RenderEachWithGhostscript(files, dpi);
  ASSERT_EQ(pages.size(), files.size());
  const double px = dpi / 72.0;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].path);
    ASSERT_TRUE(pages[i].ok) << pages[i].log;
    const std::vector<RowSpan> spans = ModuleRowSpans(pages[i].bitmap, grids[i]);
    ASSERT_EQ(spans.size(), wanted[i].size());
    // The EPS is cropped to its box, whose lower edge is the symbol's.
    const int h = pages[i].bitmap.height;
    for (size_t r = 0; r < spans.size(); ++r) {
      ASSERT_GE(spans[r].height, 0) << "row " << r << " is not drawn";
      // A pixel row an edge only half covers is no row's: half a point.
      EXPECT_NEAR((h - spans[r].top) / px, wanted[i][r].top, 0.5) << "top of row " << r;
      EXPECT_NEAR((h - spans[r].top - spans[r].height) / px, wanted[i][r].low, 0.5) << "foot of row " << r;
    }
  }
}

}  // namespace

namespace {

// A label holding one two-dimensional symbol, written as a sheet of 2 x 2
// labels of 150 x 150 points, 20 points from the left and top, 10 apart:
// each label's symbol reads at its own place.
TEST(TwoDimensionalSheet, EveryLabelReadsAtItsPlace) {
  for (const Symbol& s : {kDecoded[0], kDecoded[1], kDecoded[3], kDecoded[4], kDecoded[6]}) {
    SCOPED_TRACE(s.name);
    qvtest::ResetAll();
    labelBack.labelWidth = labelBack.labelHeight = 1500;
    CodeSettings(s.code, s.variation, s.data, s.siz, 15);
    AddItem(kItemBarcode, Rect{10, 10, 140, 140});
    labelBack3.leftMargin = labelBack3.topMargin = 200000;
    labelBack3.across = labelBack3.down = 2;
    labelBack3.hGap = labelBack3.vGap = 100000;
    labelBack3.labelWidth = labelBack3.labelHeight = 1500000;
    for (const Flavour& f : {Flavour{"Ai5", kIllAi5, kPostEps}, Flavour{"Pdf", kIllPdf, kPostEps}}) {
      SCOPED_TRACE(f.name);
      UseFlavour(f);
      const std::string path = WriteDocument(FileName(std::string("sheet-") + s.name, f));
      const GsRender r = RenderWithGhostscript(path, 300);
      ASSERT_TRUE(r.ok) << r.log;
      for (int k = 0; k < 4; ++k) {
        const int left = 20 + 160 * (k % 2), top = 20 + 160 * (k / 2);
        const Bitmap cell = Crop(r.bitmap, left * 300 / 72, top * 300 / 72, 150 * 300 / 72, 150 * 300 / 72);
        const Decoded d = DecodeBitmap(DarkPartFramed(cell), s.format);
        ASSERT_TRUE(d.ok) << "label " << k;
        EXPECT_EQ(d.text, s.expected) << "label " << k;
      }
    }
  }
}

}  // namespace

namespace {

// A label of four barcode items, one in each quarter, three of them turned:
// each item turns counterclockwise about its own rectangle, as in the
// label's picture, so each reads at its own place in every flavour once its
// cell is turned back clockwise; the EAN-13 then crosses its bars left to
// right, so it was turned the right way round.
TEST(TwoDimensionalSheet, TurnedBarcodeItemsReadAtTheirPlaces) {
  struct Turned {
    Symbol symbol;
    int angle;
  } const four[] = {
      {kDecoded[0], 90},
      {kDecoded[1], 0},
      {{"Ean13", kCodeEAN13, kVarEAN13Standard, "590123412345", 100, "EAN-13", "5901234123457"}, 270},
      {kDecoded[6], 180},
  };
  labelBack.labelWidth = labelBack.labelHeight = 4000;  // 400 points square
  std::vector<Element> eanBars;
  for (int k = 0; k < 4; ++k) {
    const Turned& t = four[k];
    CodeSettings(t.symbol.code, t.symbol.variation, t.symbol.data, t.symbol.siz, 15);
    if (t.symbol.code == kCodeEAN13) {
      ASSERT_EQ(QUOrvel(), 0);
      eanBars = TrimQuietZones(RowElements(ReadLinear(chNum, cu_len).rows[0]).elements);
    }
    const int16_t left = int16_t(200 * (k % 2) + 10), top = int16_t(200 * (k / 2) + 10);
    const int n = AddItem(kItemBarcode, Rect{top, left, int16_t(top + 180), int16_t(left + 180)});
    ASSERT_GE(n, 0);
    LabelItem* it = QvLabelItem(labelParts[n]);
    it->orientBits = int16_t((it->orientBits & ~(0x1FF << 1)) | ((t.angle & 0x1FF) << 1));
  }
  for (const Flavour& f : AllFlavours()) {
    if (f.ill == kIllType3) continue;  // the font form holds one glyph
    SCOPED_TRACE(f.name);
    UseFlavour(f);
    const std::string path = WriteDocument(FileName("turned-items", f));
    std::vector<std::string> page;
    if (f.purePost != kPostEps) page = {"-dDEVICEWIDTHPOINTS=400", "-dDEVICEHEIGHTPOINTS=400", "-dFIXEDMEDIA"};
    const GsRender r = RenderWithGhostscript(path, 300, page);
    ASSERT_TRUE(r.ok) << r.log;
    for (int k = 0; k < 4; ++k) {
      const Turned& t = four[k];
      SCOPED_TRACE(t.symbol.name);
      const Bitmap cell = Crop(r.bitmap, (200 * (k % 2)) * 300 / 72, (200 * (k / 2)) * 300 / 72, 200 * 300 / 72,
                               200 * 300 / 72);
      const Bitmap upright = TurnClockwise(cell, t.angle);
      const Decoded d = DecodeBitmap(DarkPartFramed(upright), t.symbol.format);
      ASSERT_TRUE(d.ok) << path;
      EXPECT_EQ(d.text, t.symbol.expected);
      if (t.symbol.code == kCodeEAN13) {
        EXPECT_EQ(BarsInBitmap(upright, eanBars, 2.5), "");
      }
    }
  }
}

}  // namespace
