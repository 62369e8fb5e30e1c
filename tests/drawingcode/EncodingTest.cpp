// Encoding a Barcode record and the drawing's geometry: the width string,
// the filled and restored data, the resolutions, rotations, origins, the
// bitmap limit and the self-test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "codes2d/PDF417.h"
#include "common/Decode.h"
#include "common/TestKit.h"
#include "drawingcode/PngKit.h"
#include "drawingcode/PngRenderer.h"
#include "drawingcode/Renderer.h"

namespace {

using pngtest::Made;
using pngtest::Record;
using pngtest::Render;

void Set(char* field, size_t size, const std::string& text) { pngtest::SetText(field, size, text); }

}  // namespace

TEST(RecordEncoding, Defaults) {
  Record r;
  EXPECT_EQ(r->codeType, kCodeEAN13);
  EXPECT_EQ(std::strlen(r->data), 12u);
  EXPECT_EQ(r->resolution, 203);
  EXPECT_EQ(r->barHeight, 26.0);
  EXPECT_EQ(r->magnification, 100.0);
  EXPECT_STREQ(r->belowFont, "Arial");
  EXPECT_EQ(r->textSize, 10);
  EXPECT_EQ(r->alignment, 1);
  EXPECT_EQ(r->borderWidth, 0.0);
  EXPECT_EQ(r->dataMatrixFormat, -1);
  EXPECT_EQ(r->quietZone, 1);
  EXPECT_EQ(r->png, nullptr);
  // The sample number is an EAN-13 that draws.
  const Made m = Render(r);
  EXPECT_TRUE(m.drawn);
}

TEST(RecordEncoding, WidthStringOfModuleCounts) {
  Record r;
  const unsigned char in[] = {190, 59, 59, 190, 13, 238, 129, 140};
  const unsigned char out[] = {1, 255, 255, 1, 13, 238, 251, 5};
  for (size_t i = 0; i < sizeof in; ++i) EXPECT_EQ(charToDots(*r.get(), in[i]), out[i]) << int(in[i]);
  // A row, then the text line, which stays text when it is shown.
  const char widths[] = "\xBE;\x82+\r\xBE;\r12:";
  std::memcpy(r->widths, widths, sizeof widths);
  r->widthsLength = int(sizeof widths - 1);
  r->showTextBelow = 1;
  code = kCodeCode128;
  CreateWidthString(r.get());
  EXPECT_EQ(std::string(r->widths, size_t(r->widthsLength)), std::string("\x01\xFF\x02\xFE\r\x01\xFF\r12:"));
  // The EAN types start from their second row.
  std::memcpy(r->widths, widths, sizeof widths);
  code = kCodeEAN13;
  CreateWidthString(r.get());
  EXPECT_EQ(std::string(r->widths, size_t(r->widthsLength)), std::string("\xBE;\x82+\r\x01\xFF\r12:"));
}

// Short EAN data is filled with zeros for the encoder and given back as typed.
TEST(RecordEncoding, ShortDataIsFilledAndRestored) {
  Record r;
  Set(r->data, sizeof r->data, "123");
  const Made m = Render(r);
  ASSERT_TRUE(m.drawn);
  EXPECT_STREQ(r->data, "123");
  EXPECT_EQ(r->dataLength, 3);
  EXPECT_EQ(std::string(chMainCode, 12), "123000000000");
  EXPECT_EQ(qvtest::DecodeBitmap(m.png.Gray(), "EAN-13").text, "1230000000000");
}

TEST(RecordEncoding, TypesWithoutAnEncoderHereMakeNoImage) {
  for (int type : {kCodeCode93, kCodeMicroPDF417, kCodeTelepen}) {
    qvtest::ResetAll();
    Record r;
    r->codeType = type;
    Set(r->data, sizeof r->data, "ABC123");
    const Made m = Render(r);
    EXPECT_FALSE(m.drawn) << type;
    EXPECT_EQ(r->png, nullptr);
    EXPECT_EQ(m.width, -1);  // the reported size untouched
  }
}

TEST(RecordEncoding, Pdf417SizeFromTheTextLength) {
  struct Case {
    int length, level, side;
  };
  for (const Case& c : {Case{40, 2, 7}, Case{41, 3, 7}, Case{161, 4, 13}, Case{321, 5, 17}}) {
    qvtest::SetCodeText(std::string(size_t(c.length), 'a'));
    calcpdfrowcols();
    EXPECT_EQ(BW, c.level) << c.length;
    EXPECT_EQ(int(Siz), int(1 + std::sqrt((c.level == 2 ? 8 : c.level == 3 ? 16 : c.level == 4 ? 32 : 64) +
                                          0.8333 * c.length)))
        << c.length;
    EXPECT_EQ(Siz, Hei);
  }
}

// Data that PDF417 cannot hold leaves the message instead of a symbol, and no image.
TEST(RecordEncoding, Pdf417ThatDoesNotFitLeavesItsMessage) {
  Record r;
  r->codeType = kCodePDF417;
  Set(r->data, sizeof r->data, std::string(2000, '\xA5'));
  const Made m = Render(r);
  EXPECT_FALSE(m.drawn);
  EXPECT_EQ(std::string(r->widths).rfind("Not enough rows and columns", 0), 0u) << r->widths;
  EXPECT_EQ(r->widthsLength, int(std::strlen(r->widths)));
}

TEST(RecordEncoding, TextRoutines) {
  unsigned char text[] = "  padded \t";
  EXPECT_STREQ(reinterpret_cast<char*>(btrim(text)), "padded");
  unsigned char one[] = " ";
  EXPECT_STREQ(reinterpret_cast<char*>(btrim(one)), " ");
  char* replaced = replaceallb("a<b>c<", "<", "(");
  EXPECT_STREQ(replaced, "a(b>c(");
  std::free(replaced);
  char* grown = replaceallb("xx", "x", "xx");  // the search goes on after each replacement
  EXPECT_STREQ(grown, "xxxx");
  std::free(grown);
  char* plain = replaceallb("abc", nullptr, "z");
  EXPECT_STREQ(plain, "abc");
  std::free(plain);
  char field[4];
  EXPECT_STREQ(nthfieldc(field, sizeof field, "one,two", ',', 3), "two");
  EXPECT_STREQ(nthfieldc(field, sizeof field, "one,twelve", ',', 2), "twe");  // bounded
  EXPECT_EQ(countfields("", ','), 0);
  EXPECT_EQ(countfields("a,b,c", ','), 2);
}

// 250 dpi is no printer resolution: drawn at the 300-dpi scale (8.32 after
// doubling), recorded as 203 dpi, the origin back at 0, 0.
TEST(Drawing, UnknownResolutionIsResetAndItsOriginToo) {
  Record r;
  r->resolution = 250;
  r->originX = 30;
  r->originY = 12;
  const Made m = Render(r);
  ASSERT_TRUE(m.png.ok);
  EXPECT_EQ(r->resolution, 203);
  EXPECT_EQ(r->originX, 0);
  EXPECT_EQ(r->originY, 0);
  EXPECT_EQ(m.png.Dpi(), 406);
  EXPECT_EQ(m.png.height, int(26 * 8.32 * 2.8346));
  EXPECT_EQ(m.height, m.png.height / 6);
  EXPECT_TRUE(qvtest::DecodeBitmap(m.png.Gray(), "EAN-13").ok);
}

TEST(Drawing, RotationTurnsTheImageAndSwapsTheReportedSize) {
  Record upright;
  const Made a = Render(upright);
  Record turned;
  turned->rotation = 90;
  const Made b = Render(turned);
  ASSERT_TRUE(a.png.ok && b.png.ok);
  EXPECT_EQ(b.png.width, a.png.height);
  EXPECT_EQ(b.png.height, a.png.width);
  EXPECT_EQ(b.width, a.height);
  EXPECT_EQ(b.height, a.width);
  // A quarter turn clockwise, pixel for pixel: the upright picture's left
  // column, read from the bottom up, is the top row.
  int differing = 0;
  for (int y = 0; y < b.png.height; ++y)
    for (int x = 0; x < b.png.width; ++x) differing += b.png.Pixel(x, y) != a.png.Pixel(y, a.png.height - 1 - x);
  EXPECT_EQ(differing, 0);
}

TEST(Drawing, BlankOutputModeGivesAWhiteImageOfTheSameSize) {
  Record drawn;
  const Made a = Render(drawn);
  Record blank;
  blank->outputMode = 500;
  const Made b = Render(blank);
  ASSERT_TRUE(b.png.ok);
  EXPECT_EQ(b.png.width, a.png.width);
  EXPECT_EQ(b.png.height, a.png.height);
  EXPECT_TRUE(pngtest::DarkBox(b.png, 0, 0, b.png.width, b.png.height).empty());
}

// An origin moves the drawing and the image grows by it: nothing is drawn
// outside; a negative origin is taken as 0.
TEST(Drawing, OriginNeverPlacesDrawingOutsideTheBitmap) {
  Record plain;
  plain->codeType = kCodeDataMatrix;
  plain->showTextBelow = 0;
  Set(plain->data, sizeof plain->data, "ORIGIN");
  const Made a = Render(plain);
  Record moved;
  moved->codeType = kCodeDataMatrix;
  moved->showTextBelow = 0;
  moved->originX = 40;
  moved->originY = 25;
  Set(moved->data, sizeof moved->data, "ORIGIN");
  const Made b = Render(moved);
  ASSERT_TRUE(a.png.ok && b.png.ok);
  EXPECT_EQ(b.png.width, a.png.width + 40);
  EXPECT_EQ(b.png.height, a.png.height + 25);
  const pngtest::Box boxA = pngtest::DarkBox(a.png, 0, 0, a.png.width, a.png.height);
  const pngtest::Box boxB = pngtest::DarkBox(b.png, 0, 0, b.png.width, b.png.height);
  EXPECT_EQ(boxB.left, boxA.left + 40);
  EXPECT_EQ(boxB.top, boxA.top + 25);
  EXPECT_EQ(boxB.right, boxA.right + 40);
  EXPECT_EQ(boxB.bottom, boxA.bottom + 25);
  Record negative;
  negative->originX = -500;
  negative->originY = -500;
  const Made c = Render(negative);
  EXPECT_EQ(negative->originX, 0);
  EXPECT_TRUE(qvtest::DecodeBitmap(c.png.Gray(), "EAN-13").ok);
}

// A Data Matrix of a rectangular size is 4 module rows a line high; a square
// one as high as wide.
TEST(Drawing, DataMatrixHeights) {
  Record square;
  square->codeType = kCodeDataMatrix;
  square->showTextBelow = 0;
  Set(square->data, sizeof square->data, "SQUARE");
  const Made s = Render(square);
  ASSERT_TRUE(s.png.ok);
  EXPECT_EQ(s.png.width, s.png.height);
  Record oblong;
  oblong->codeType = kCodeDataMatrix;
  oblong->showTextBelow = 0;
  Set(oblong->data, sizeof oblong->data, "OBLONG");
  Set(oblong->addOnText, sizeof oblong->addOnText, "12X26");
  oblong->addOnLength = 5;
  const Made o = Render(oblong);
  ASSERT_TRUE(o.png.ok);
  EXPECT_NE(oblong->dataMatrixFormat, -1);
  const int module = 11, lines = 3;  // 12 rows in bands of 4
  EXPECT_EQ(o.png.height, lines * 4 * module + 2 * module);
  EXPECT_EQ(o.png.width, 26 * module + 2 * module);
  EXPECT_EQ(qvtest::DecodeBitmap(o.png.Gray(), "DataMatrix").text, "OBLONG");
}

// Past 65535 pixels a side the bitmap cannot be made: the layer's exception,
// nothing drawn, no PNG; settings that give no size at all are refused too.
TEST(Drawing, SymbolBeyondTheBitmapLimitIsRefused) {
  struct Case {
    const char* name;
    int type;
    double magnification, barHeight;
    int textSize;
  };
  const Case cases[] = {
      {"wide Code 128", kCodeCode128, 20000, 26, 10},
      {"high EAN-13", kCodeEAN13, 100, 1e300, 10},
      {"no magnification", kCodeQRCode, std::nan(""), 26, 10},
      {"text of a million points", kCodeDataMatrix, 100, 26, 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record r;
    r->codeType = c.type;
    r->magnification = c.magnification;
    r->barHeight = c.barHeight;
    r->textSize = c.textSize;
    Set(r->data, sizeof r->data, c.type == kCodeEAN13 ? "590123412345" : "TOO LARGE FOR A BITMAP");
    int w = 0, h = 0;
    try {
      QvRenderBarcode(r.get(), &w, &h);
      ADD_FAILURE() << "no exception";
    } catch (const Tyvra::UtException& e) {
      EXPECT_EQ(e.Code(), int32_t(0xFF000004));
    }
    EXPECT_EQ(r->png, nullptr);
  }
}

TEST(Drawing, SelfTestDrawsItsDataMatrix) {
  int w = 0, h = 0;
  BuildBarcodeNew(&w, &h);
  // 12 x 26 modules of 11 pixels with a quiet zone of 4 modules each side.
  EXPECT_EQ(w, (26 * 11 + 2 * 11 * 4) / 6);
  EXPECT_EQ(h, (3 * 4 * 11 + 2 * 11 * 4) / 6);
}
