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
#include "eps/FontNames.h"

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
  // Each side 2 wide and centred on its edge, as the stroke of Illustrator 88 lies.
  const std::vector<std::string> expected = {"0 w", "0 0 0 0 k", "*u",
                                             "-1.000000 -1.000000 m", "-1.000000 51.000000 l", "101.000000 51.000000 l",
                                             "101.000000 -1.000000 l", "-1.000000 -1.000000 l", "f",
                                             "1.000000 1.000000 m", "99.000000 1.000000 l", "99.000000 49.000000 l",
                                             "1.000000 49.000000 l", "1.000000 1.000000 l", "f", "*U"};
  EXPECT_EQ(ai3, expected);
  const std::vector<std::string> pdf = Written(kIllPdf, box);
  EXPECT_EQ(CountLines(Capture(box), "*u"), 0);
  EXPECT_EQ(pdf[7], "h");
  const std::vector<std::string> ai88 = Written(kIllAi88, [] { DrawPostBox(0, 0, 100, 50, 13.606302); });
  EXPECT_EQ(ai88[1], "13.606302 w");  // as wide as the filled frames
  EXPECT_EQ(Written(kIllAi88, [] { DrawPostBox(0, 0, 100, 50, 2); })[1], "2 w");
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
      // The fixed names are compared exactly: in other letter case the
      // platform names the font it draws the name with.
      {"ocr-anormal", "OCRA"},
      // The classic desktop fonts by the files that stand in for them.
      {"Geneva", "DejaVuSans"},
      {"Chicago", "DejaVuSans"},
      {"Monaco", "DejaVuSansMono"},
      {"New York", "DejaVuSerif"},
      {"OCR-B", "OCRB-Regular"},
      {"Times-Roman", "Times-Roman"},
      {"DejaVuSans-Bold", "DejaVuSans-Bold"},  // an installed font's PostScript name
  };
  for (const auto& [desktop, ps] : cases) EXPECT_EQ(PsName(desktop), ps) << desktop;
  // The bar font keeps its name; while the human-readable font is the bar
  // font the other fonts of a label (its text items) keep theirs.
  SetPascal(fontBelow, "Quorvel");
  EXPECT_EQ(PsName("Quorvel"), "Quorvel");
  EXPECT_EQ(PsName("Times"), "Times-Roman");
  EXPECT_EQ(PsName("OCR-ANormal"), "OCR-Plain");
}

// A family record with its style-mapping table at byte 32: name strings
// 1 "Helvetica", 2 "-", 3 "Bold", 4 "Oblique", then the string lists of
// bold (5: 2 3), italic (6: 2 4) and bold italic (7: 2 3 4), chosen by the
// style indexes 1, 2 and 3; index 4 (outline, or underline in the older
// compression) chooses 7 too.
std::vector<unsigned char> FamilyRecord() {
  std::vector<unsigned char> r(32, 0);
  r[27] = 32;  // the 32-bit offset of the table at byte 24
  std::vector<unsigned char> t(60, 0);
  t[10 + 1] = 5;
  t[10 + 2] = 6;
  t[10 + 3] = 7;
  t[10 + 4] = 7;
  t[10 + 0] = 1;  // plain: below 2, the base name alone
  t[59] = 7;      // the string count at byte 58
  for (const std::string s : {"Helvetica", "-", "Bold", "Oblique", "\x02\x03", "\x02\x04", "\x02\x03\x04"}) {
    t.push_back(static_cast<unsigned char>(s.size()));
    t.insert(t.end(), s.begin(), s.end());
  }
  r.insert(r.end(), t.begin(), t.end());
  return r;
}

std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// The font-name routines nothing calls: PostScript names from a family's
// style-mapping table, the 5-3-3 file names, blank stripping and their
// small byte routines.
TEST(FontNames, StyleTablesFileNamesAndBlanks) {
  const std::vector<unsigned char> family = FamilyRecord();
  const unsigned char* table = family.data() + 32;
  const size_t tableLength = family.size() - 32;
  const struct {
    Style style;
    const char* ps;         // MyPSFontName
    const char* styleName;  // GetStyleName
  } styles[] = {
      {normal, "Helvetica", "Helvetica"},
      {bold, "Helvetica-Bold", "Helvetica-Bold"},
      {italic, "Helvetica-Oblique", "Helvetica-Oblique"},
      {Style(bold | italic), "Helvetica-BoldOblique", "Helvetica-BoldOblique"},
      {Style(bold | underline), "Helvetica-Bold", "Helvetica"},  // underline: ignored, or index 5
      {underline, "Helvetica", "Helvetica-BoldOblique"},         // index 0, or 4 in the older compression
      {outline, "Helvetica-BoldOblique", "Helvetica-BoldOblique"},
      {shadow, "Helvetica", "Helvetica"},                        // index 8 names nothing
  };
  for (const auto& c : styles) {
    Str255 out;
    MyPSFontName(family.data(), family.size(), c.style, out);
    EXPECT_EQ(Text(out), c.ps) << "style " << int(c.style);
    GetStyleName(table, tableLength, c.style, out);
    EXPECT_EQ(Text(out), c.styleName) << "style " << int(c.style);
  }
  const std::pair<Style, int> compressed[] = {{normal, 0}, {bold, 1}, {italic, 2}, {outline, 4}, {shadow, 8},
                                              {condense, 16}, {extend, 32}, {Style(condense | extend), 16},
                                              {underline, 0}, {Style(bold | italic | outline | shadow | extend), 47}};
  for (const auto& [style, index] : compressed) EXPECT_EQ(MyCompressStyle(style), index) << int(style);

  // No table (offset 0 or negative), a record cut short: an empty or cut
  // name, never a read beyond the bytes given.
  Str255 out;
  std::vector<unsigned char> none = family;
  none[27] = 0;
  MyPSFontName(none.data(), none.size(), bold, out);
  EXPECT_EQ(out[0], 0);
  none[24] = 0x80;
  MyPSFontName(none.data(), none.size(), bold, out);
  EXPECT_EQ(out[0], 0);
  MyPSFontName(family.data(), 32 + 65, bold, out);  // the first string cut after 4 characters
  EXPECT_EQ(Text(out), "Helv");
  MyNthStyleName(table, tableLength, 4, out);
  EXPECT_EQ(Text(out), "Oblique");
  MyNthStyleName(table, tableLength, 9, out);
  EXPECT_EQ(out[0], 0);
  char chars[256];
  EXPECT_EQ(GetStyle(0, chars, table, tableLength), 9);
  EXPECT_EQ(std::string(chars, 9), "Helvetica");

  // A name longer than a length-prefixed string can hold is cut at 255.
  std::vector<unsigned char> big(60, 0);
  big[10 + 1] = 3;
  big[59] = 3;
  const std::string long200(200, 'x');
  for (const std::string& s : {long200, long200, std::string("\x02\x02")}) {
    big.push_back(static_cast<unsigned char>(s.size()));
    big.insert(big.end(), s.begin(), s.end());
  }
  GetStyleName(big.data(), big.size(), bold, out);
  EXPECT_EQ(out[0], 255);
  Str255 a;
  SetPascal(a, long200);
  Str255 b;
  SetPascal(b, "0123456789" + std::string(90, 'y'));
  ConcatPStrings(a, b);
  EXPECT_EQ(Text(a), long200 + "0123456789" + std::string(45, 'y'));
  FillBytes(a + 1, 0, 'z');
  EXPECT_EQ(a[1], 'x');
  FillBytes(a + 1, 3, 'z');
  EXPECT_EQ(Text(a).substr(0, 4), "zzzx");

  // File names of printer fonts by the 5-3-3 rule, letters as ASCII.
  const std::pair<const char*, const char*> files[] = {
      {"Helvetica-BoldOblique", "HelveBolObl"}, {"Times-Roman", "TimesRom"}, {"Symbol", "Symbo"},
      {"OCR-ABarStd", "OCRABarStd"},           {"a", "a"},                 {"", ""},
      {"Zapf-1Dingbats", "ZapfDin"},           {"T\xe9st-\x8e" "Bold", "TBol"}};
  for (const auto& [ps, file] : files) {
    Str255 name;
    SetPascal(name, ps);
    char result[256];
    GetLaserFileName(name, result);
    EXPECT_STREQ(result, file) << ps;
  }
  // Blanks out, the letter after them in upper case.
  const std::pair<const char*, const char*> blanks[] = {
      {"helvetica neue  lt", "helveticaNeueLt"}, {" a b", "AB"}, {"no blanks", "noBlanks"}, {"1 2", "12"}, {"", ""}};
  for (const auto& [in, want] : blanks) {
    std::string text = in;
    EXPECT_STREQ(stripspaces(text.data()), want) << in;
  }
}

}  // namespace
