// The small writers in the text they put into a document, where that text is
// the interface: path operators per flavour, frames as rings or strokes,
// marks, lines and ovals, number forms; and the PostScript names of fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EpsKit.h"
#include "state/Shared.h"
#include "common/Decode.h"
#include "common/Pascal.h"
#include "common/TestKit.h"
#include "eps/Eps.h"

using namespace qvtest;

namespace {

std::vector<std::string> Written(int flavour, const std::function<void()>& body) {
  ill = flavour;
  return Lines(Capture(body));
}

std::string WrittenText(int flavour, const std::function<void()>& body) {
  ill = flavour;
  return Capture(body);
}

TEST(Writers, BarOperatorsPerFlavour) {
  // A bar one point wide from 10.5 points, from y 0 to 20.
  Hei = 20 / 2.8346456;
  auto bar = [] { DrawBlock(1050000, 100000, 10, 0, 0, 10, 0, 0, 0, 0); };
  const std::vector<std::string> pdf = Written(kIllPdf, bar);
  ASSERT_EQ(pdf.size(), 6u);
  EXPECT_EQ(pdf[0], "10.500000 20.000000 m");
  EXPECT_EQ(pdf[1], "11.500000 20.000000 l");
  EXPECT_EQ(pdf[4], "10.500000 20.000000 l");
  EXPECT_EQ(pdf[5], "f");
  const std::vector<std::string> type3 = Written(kIllType3, bar);
  ASSERT_EQ(type3.size(), 5u);
  EXPECT_EQ(type3[0], "10.500000 20.000000 moveto");
  EXPECT_EQ(type3[2], "11.500000 -10.000000 rlineto");
  EXPECT_EQ(type3[4], "10.500000 20.000000 rlineto closepath");
  const std::vector<std::string> ai = Written(kIllAi5, bar);
  EXPECT_EQ(ai[1], "11.500000 20.000000 L");
  EXPECT_EQ(ai[5], "f");
  // An empty stacked row writes nothing.
  EXPECT_TRUE(Written(kIllAi5, [] { DrawBlock2(0, 100000, 10, 0, 0, 0, 5, 5 - 0, 0, 0); }).empty());
}

TEST(Writers, BarWalkStopsAtTheEndOfTheElementString) {
  // Row 0, one copy without its carriage return, then stale bytes past cu_len.
  const unsigned char s[] = {'?', 190, ';', 190, 13, '?', 190, ';', 196, 190, 190, 190, 190};
  std::memcpy(chNum, s, sizeof s);
  cu_len = 9;
  code = kCodeCode128;
  Siz = 100;
  Hei = 20;
  const std::string text = WrittenText(kIllAi3, [] { drawCodebars(10, 0, 40, 100, 0, -1, 0, 0); });
  int bars = 0;
  for (const std::string& l : Lines(text)) bars += l.size() > 2 && l.substr(l.size() - 2) == " m";
  EXPECT_EQ(bars, 2);
}

TEST(Writers, PostalBandsInFixedPoint) {
  const std::vector<std::string> band = Written(kIllAi3, [] { DrawMultiLineBlock(12345, 100000, 10, 0, 40, 10, 0, 10, 0, 0); });
  ASSERT_EQ(band.size(), 6u);
  EXPECT_EQ(band[0], "0.1234 50 m");
  EXPECT_EQ(band[1], "1.1234 50 L");
  EXPECT_EQ(band[2], "1.1234 40 L");
  unsigned char n[8] = {4, '-', '1', '2', '3'};
  padToLen(n, 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(n + 1), n[0]), "-00123");
}

// A square module as wide as it is high: a matrix code's hangs from its
// row, the other rises from it; and a postal band left of the origin, whose
// minus stands in front of the fixed-point digits and of the whole points.
TEST(Writers, SquareModulesAndANegativeBand) {
  struct Case {
    const char* name;
    std::function<void()> write;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"hanging", [] { Draw2DBlockDatamatrix(1000000, 90000, 0, 2, 5000000, 0, 1, 0); },
       {"12.000000 49.000000 m", "12.900000 49.000000 l", "12.900000 48.100000 l", "12.000000 48.100000 l",
        "12.000000 49.000000 l", "f"}},
      {"rising", [] { Draw2DBlock(1000000, 90000, 100000, 2, 5000000, 0, 1, 0); },
       {"12.000000 52.000000 m", "12.900000 52.000000 l", "12.900000 52.900000 l", "12.000000 52.900000 l",
        "12.000000 52.000000 l", "f"}},
      {"band", [] { DrawMultiLineBlock(-123, 100000, 10, 0, -20, 5, 0, 10, 0, 0); },
       {"-.0012 -10 m", "0.9987 -10 l", "0.9987 -15 l", "-.0012 -15 l", "-.0012 -10 l", "f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Written(kIllPdf, c.write), c.lines);
  }
}

TEST(Writers, FramesAreRingsOrStrokes) {
  auto box = [] { DrawPostBox(0, 0, 100, 50, 2); };
  const std::vector<std::string> ai3 = Written(kIllAi3, box);
  const std::vector<std::string> expected = {"0 w", "0 0 0 0 k", "*u",
                                             "-1.000000 0.000000 m", "-1.000000 50.000000 l", "101.000000 50.000000 l",
                                             "101.000000 0.000000 l", "-1.000000 0.000000 l", "f",
                                             "1.000000 2.000000 m", "99.000000 2.000000 l", "99.000000 48.000000 l",
                                             "1.000000 48.000000 l", "1.000000 2.000000 l", "f", "*U"};
  EXPECT_EQ(ai3, expected);
  const std::vector<std::string> pdf = Written(kIllPdf, box);
  EXPECT_EQ(CountLines(Capture(box), "*u"), 0);
  EXPECT_EQ(pdf[7], "h");
  const std::vector<std::string> ai88 = Written(kIllAi88, [] { DrawPostBox(0, 0, 100, 50, 13.606302); });
  EXPECT_EQ(ai88[1], "13 w");
  EXPECT_EQ(ai88[7], "s");
  // With bearers and end bars only the top bearer.
  para = end_bars = 1;
  EXPECT_EQ(Written(kIllAi3, [] { DrawPostPara(0, 0, 100, 50, 4); }).size(), 8u);  // width, colour and one bar
}

TEST(Writers, MarksLinesAndOvals) {
  const std::vector<std::string> marks = Written(kIllAi3, [] { DrawPostCutMarks(0, 0, 200, 100, 1); });
  ASSERT_EQ(marks.size(), 18u);
  EXPECT_EQ(std::vector<std::string>(marks.begin() + 2, marks.begin() + 6),
            (std::vector<std::string>{"0 10 m", "10 10 L", "10 0 L", "S"}));
  EXPECT_EQ(std::vector<std::string>(marks.end() - 4, marks.end()),
            (std::vector<std::string>{"200 90 m", "190 90 L", "190 100 L", "S"}));
  const std::vector<std::string> lineItem = Written(kIllAi3, [] { DrawPostLine(700, 10, 200, 650, 1); });
  EXPECT_EQ(std::vector<std::string>(lineItem.end() - 4, lineItem.end()),
            (std::vector<std::string>{"10 700 m", "200 650 L", "S", ""}));
  // A framed oval 3 wide: the outer outline from 1 point outside the top,
  // counter-clockwise; the inner one from 2 points inside the left, clockwise.
  const std::vector<std::string> oval = Written(kIllAi3, [] { DrawPostCircle(0, 100, 200, 0, 3); });
  EXPECT_EQ(oval[3], "100 101 m");
  auto ends = [](const std::string& l, const std::string& tail) { return l.size() >= tail.size() && l.substr(l.size() - tail.size()) == tail; };
  EXPECT_TRUE(ends(oval[4], " -1 50 c")) << oval[4];
  EXPECT_EQ(oval[9], "2 50 m");
  EXPECT_TRUE(ends(oval[10], " 100 98 c")) << oval[10];
  EXPECT_EQ(Lines(Capture([] { ill = kIllPdf; FillPostCircle(0, 100, 200, 0, 0); }))[2].back(), 'c');
}

TEST(Writers, ColourComponentsAndItemRectangles) {
  ill = kIllAi1;
  cyan2 = 9;
  magenta2 = 50;
  yellow2 = 0;
  black2 = 100;
  EXPECT_EQ(Capture([] { doColour(3); }), ".09 .50 0 1 k\r");
  ill = kIllType3;
  EXPECT_EQ(Capture([] {
              doColour(0);
              doBackColour(3, 1, 2, 3, 4);
            }),
            "");
  Rect out;
  CorrectItemRect(Rect{0, 0, 100, 300}, Rect{10, 20, 60, 120}, &out);
  EXPECT_EQ(out.left, 20);
  EXPECT_EQ(out.right, 120);
  EXPECT_EQ(out.top, 90);
  EXPECT_EQ(out.bottom, 40);
}

std::string PsName(const std::string& desktop) {
  Str255 name;
  SetPascal(name, desktop);
  unsigned char out[256];
  GetLaserFontName(out, name);
  EXPECT_EQ(out[out[0] + 1], 0) << desktop;  // also zero-terminated
  return std::string(reinterpret_cast<char*>(out + 1), out[0]);
}

TEST(FontNames, FixedVendorBaseInstalledAndFallback) {
  SetPascal(fontBelow, "Helvetica");
  const std::pair<const char*, const char*> cases[] = {
      {"OCR-ANormal", "OCR-Plain"},
      {"OCR-B Bar Std", "OCR-BBarStd"},
      {"Frutiger Condensed Bold", "Frutiger-BoldCn"},
      {"Frutiger Bold Condensed", "Frutiger-BoldCn"},
      {"Times", "Times-Roman"},
      {"Helvetica-Bold", "Helvetica-Bold"},
      {"DejaVu Sans", "DejaVuSans"},  // fontconfig: the installed font's own name
      {"Nimbus Roman", "NimbusRoman-Regular"},
      {"No Such Font 42", "Helvetica"},
      {"ocr-anormal", "Helvetica"},  // the fixed names are compared exactly
  };
  for (const auto& [desktop, ps] : cases) EXPECT_EQ(PsName(desktop), ps) << desktop;
  // The bar font keeps its name; while the human-readable font is the bar
  // font the other fonts of a label (its text items) keep theirs.
  SetPascal(fontBelow, "Quorvel");
  EXPECT_EQ(PsName("Quorvel"), "Quorvel");
  EXPECT_EQ(PsName("Times"), "Times-Roman");
  EXPECT_EQ(PsName("OCR-ANormal"), "OCR-Plain");
}

}  // namespace
