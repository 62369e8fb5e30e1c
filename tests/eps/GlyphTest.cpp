// The outline glyph writer: the glyphs given point for point come out with
// exactly their operators and coordinates, framed for each flavour; the
// scale, placement, marks, gauge and text headers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EpsKit.h"
#include "state/Shared.h"
#include "common/Pascal.h"
#include "common/TestKit.h"
#include "eps/Glyphs.h"
#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "toolbox/Files.h"

using namespace qvtest;

namespace {

// What a piece of the writer puts into the document stream.
std::string Capture(const std::function<void()>& write) {
  const std::string dir = OutDir("eps");
  // One file per test: ctest runs tests side by side.
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string path = dir + "/capture-" + info->test_suite_name() + "-" + info->name() + ".txt";
  std::remove(path.c_str());
  short ref = 0;
  EXPECT_EQ(QvCreateFile(path, 0, 0, FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("TEXT")), noErr);
  EXPECT_EQ(QvOpenFile(path, 0, 0, fsRdWrPerm, &ref), noErr);
  QvEpsOpen(ref);
  write();
  EXPECT_EQ(QvEpsFlush(), noErr);
  FSClose(ref);
  return ReadFile(path);
}

// One operator line of a glyph point list, placed as the writer places it:
// trunc(g x 100 000 x points per unit) + origin, in points.
std::string Point(int gx, int gy, int ox, int oy, double perUnit) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%f %f", (long(gx * (100000.0 * perUnit)) + ox) / 100000.0,
                (long(gy * (100000.0 * perUnit)) + oy) / 100000.0);
  return buf;
}

// Lines of a contour given as "m x,y; c x,y x,y x,y; l x,y; ...".
std::vector<std::string> ContourLines(const std::string& given, int ox, int oy, double perUnit) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < given.size()) {
    size_t end = given.find(';', at);
    if (end == std::string::npos) end = given.size();
    std::string part = given.substr(at, end - at);
    at = end + 1;
    while (!part.empty() && part[0] == ' ') part.erase(0, 1);
    if (part.empty()) continue;
    const char op = part[0];
    std::string line;
    int x, y, n = 0;
    const char* p = part.c_str() + 1;
    while (std::sscanf(p, " %d,%d%n", &x, &y, &n) == 2) {
      line += (line.empty() ? "" : " ") + Point(x, y, ox, oy, perUnit);
      p += n;
    }
    out.push_back(line + " " + op);
  }
  return out;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const char* kZeroOuter =
    "m 2257,6107; c 3297,6108 3863,5782 3875,3394; c 3887,1055 3317,678 2257,657; "
    "c 1171,635 600,1089 591,3394; c 581,5766 1177,6106 2257,6107";
const char* kZeroCounter =
    "m 2256,1352; c 3057,1348 3231,1846 3216,3353; c 3198,5088 2957,5394 2255,5409; "
    "c 1479,5426 1267,5000 1246,3320; c 1227,1848 1567,1354 2256,1352";

TEST(Glyph, PlacementOfAPoint) {
  SetDrawTxtSize(100);
  EXPECT_EQ(Capture([] { plineto(7056, 0, 0, 0); }), "10.000000 0.000000 l\r");
  EXPECT_EQ(Capture([] { pmoveto(2257, 6107, 1000000, 2000000); }), "13.198690 28.655040 m\r");
  SetDrawTxtSize2(100);  // 841 units to the text size
  EXPECT_EQ(Capture([] { plineto(841, 0, 0, 0); }), "10.000000 0.000000 l\r");
  EXPECT_EQ(Capture([] { pfill(); pcolourwhite(); }), "f\r0 0 0 0 k\r");
  ill = kIllAi5;
  EXPECT_EQ(Capture([] { pend(1); pend(0); }), "*U*u");
  ill = kIllPdf;
  EXPECT_EQ(Capture([] { pend(1); }), "");
}

// The regular '0' drawn at a known origin in each flavour's framing.
TEST(Glyph, ZeroIsWrittenWithTheGivenOperatorsInEachFlavour) {
  const int ox = 1000000, oy = 2000000;
  SetDrawTxtSize(100);
  const double u = 100 / 70560.0;
  const auto outer = ContourLines(kZeroOuter, ox, oy, u);
  const auto counter = ContourLines(kZeroCounter, ox, oy, u);
  const QvOutlineGlyph* zero = QvFindOutline(kOcrbGlyphs, kOcrbGlyphsCount, '0', 0);
  ASSERT_NE(zero, nullptr);
  struct Framing {
    int ill;
    std::vector<std::string> lines;
  } cases[] = {
      {kIllAi5, Concat({{"*u"}, outer, {"f"}, counter, {"f", "*U"}})},
      {kIllAi3, Concat({{"*u"}, outer, {"f"}, counter, {"f", "*U"}})},
      {kIllAi88, Concat({outer, {"f", "0 0 0 0 k"}, counter, {"f"}})},
      {kIllAi1, Concat({outer, {"f", "0 0 0 0 k"}, counter, {"f"}})},
      {kIllIndigo, Concat({{"*u"}, outer, {"f", "0 0 0 0 k"}, counter, {"f", "*U"}})},
      {kIllPdf, Concat({outer, {"h"}, counter, {"f"}})},
  };
  for (const Framing& c : cases) {
    ill = c.ill;
    EXPECT_EQ(Lines(Capture([&] { QvWriteOutline(*zero, ox, oy); })), c.lines) << "ill " << c.ill;
    // Written again at the same place (put back from what the first writing
    // recorded), and at another size there.
    EXPECT_EQ(Lines(Capture([&] { QvWriteOutline(*zero, ox, oy); })), c.lines) << "ill " << c.ill << ", again";
    SetDrawTxtSize(120);
    const std::vector<std::string> larger = Lines(Capture([&] { QvWriteOutline(*zero, ox, oy); }));
    SetDrawTxtSize(100);
    ASSERT_FALSE(larger.empty());
    EXPECT_EQ(larger[c.lines[0] == "*u" ? 1 : 0], ContourLines(kZeroOuter, ox, oy, 120 / 70560.0)[0]);
  }
}

TEST(Glyph, OtherGivenOutlinesAreWrittenAsGiven) {
  SetDrawTxtSize(120);
  const double u = 120 / 70560.0;
  ill = kIllAi88;
  struct Given {
    unsigned char byte;
    int variant;
    std::vector<const char*> contours;
  } given[] = {
      {'0', 1,
       {"m 2257,656; c 1138,633 599,1191 590,3392; c 582,5670 1150,6105 2254,6106; "
        "c 3326,6107 3863,5680 3874,3393; c 3885,1152 3345,679 2257,656",
        "m 2249,5147; c 1703,5159 1500,4941 1480,3321; c 1463,1925 1774,1615 2254,1613; "
        "c 2821,1611 2995,1894 2981,3352; c 2965,5010 2739,5136 2249,5147"}},
      {0xAE, 0,
       {"m 4025,3297; c 4025,1744 3497,556 2255,556; c 1028,556 431,1675 431,3273; "
        "c 431,5067 1176,5990 2239,5990; c 3427,5990 4025,4857 4025,3297",
        "m 2844,3382; c 2844,4430 2712,4997 2232,4997; c 1681,4997 1610,4260 1610,3219; "
        "c 1610,2140 1758,1551 2239,1551; c 2760,1551 2844,2280 2844,3382"}},
      {'<', 0, {"m 811,1239; l 3735,3361; l 818,5477; l 821,6132; l 4623,3396; l 825,591; l 811,1239"}},
      {'<', 1, {"m 2271,6090; l 2271,5349; l 4197,3344; l 2271,1332; l 2271,591; l 4908,3344; l 2271,6090"}},
      {'>', 0, {"m 3807,591; l 9,3396; l 3811,6132; l 3825,5458; l 964,3377; l 3802,1306; l 3807,591"}},
      {'>', 1, {"m 2662,6121; l 0,3360; l 2662,591; l 2662,1329; l 717,3360; l 2662,5383; l 2662,6121"}},
      {'M', 0,
       {"m 3149,3923; l 4881,5923; l 6050,5923; l 6050,532; l 4706,532; l 4706,3899; l 3252,2208; "
        "l 3047,2208; l 1592,3899; l 1592,532; l 248,532; l 248,5923; l 1419,5923; l 3149,3923"}},
      {'-', 0, {"m 544,3110; l 3392,3110; l 3392,2528; l 544,2528; l 544,3110"}},
  };
  for (const Given& g : given) {
    const QvOutlineGlyph* glyph = QvFindOutline(kOcrbGlyphs, kOcrbGlyphsCount, g.byte, g.variant);
    ASSERT_NE(glyph, nullptr);
    std::vector<std::string> expected;
    for (size_t i = 0; i < g.contours.size(); ++i) {
      if (i > 0) expected.push_back("0 0 0 0 k");
      const auto lines = ContourLines(g.contours[i], 500000, 300000, u);
      expected.insert(expected.end(), lines.begin(), lines.end());
      expected.push_back("f");
    }
    EXPECT_EQ(Lines(Capture([&] { QvWriteOutline(*glyph, 500000, 300000); })), expected)
        << "byte " << int(g.byte) << " variant " << g.variant;
  }
}

TEST(Glyph, OcraGivenGlyphsAreWrittenAsGiven) {
  SetDrawTxtSize2(96);
  const double u = 96 / 8410.0;
  ill = kIllPdf;
  const auto zero = Concat(
      {ContourLines("m 589,63; l 531,0; l 118,0; c 98,11 83,21 70,32; c 61,41 52,52 43,67; l 43,778; "
                    "c 43,794 47,808 56,824; c 65,839 76,850 90,858; l 519,858; c 542,847 565,829 589,804; "
                    "l 589,63",
                    0, 0, u),
       {"h"}, ContourLines("m 482,108; l 482,744; l 149,744; l 149,108; l 482,108", 0, 0, u), {"f"}});
  EXPECT_EQ(Lines(Capture([] { QvWriteOutline(*QvFindOutline(kOcraGlyphs, kOcraGlyphsCount, '0', 0), 0, 0); })),
            zero);
  const auto one = Concat(
      {ContourLines("m 613,0; l 81,0; c 69,6 61,12 54,22; c 48,31 46,41 45,52; c 45,62 46,72 51,83; "
                    "c 55,92 62,102 70,115; l 260,115; l 260,767; l 47,767; c 35,778 30,793 29,810; "
                    "c 29,825 33,838 43,850; c 53,862 66,870 84,873; l 350,873; c 356,873 361,872 368,868; "
                    "c 373,865 378,862 383,855; l 383,118; l 503,118; l 503,372; c 510,383 519,390 530,394; "
                    "c 541,397 554,399 571,400; l 582,400; l 613,366; l 613,0",
                    0, 0, u),
       {"f"}});
  EXPECT_EQ(Lines(Capture([] { QvWriteOutline(*QvFindOutline(kOcraGlyphs, kOcraGlyphsCount, '1', 0), 0, 0); })),
            one);
}

// getCharacterOut: which characters are outlines, what they return, and
// where the glyph goes.
TEST(Glyph, CharacterOutChoosesOutlineOrFontText) {
  qvtest::SetPascal(fontBelow, "Quorvel");
  SetDrawTxtSize(100);
  ill = kIllAi88;
  textAsFont = 0;
  int r = -1;
  bol = 1;
  std::string out = Capture([&] { r = getCharacterOut("M", 0, 0); });
  EXPECT_EQ(r, 3122);
  EXPECT_EQ(out.find("0 w\r"), std::string::npos);
  // A letter without an outline is written as Helvetica text instead.
  out = Capture([&] { r = getCharacterOut("A", 0, 0); });
  EXPECT_EQ(r, 0);
  EXPECT_NE(out.find("/_Helvetica 10.0000 10.0000 0 0 z\r"), std::string::npos) << out;
  EXPECT_NE(out.find("0 (A)t\r"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 4), "0 w\r");  // the line width after a bold digit
  bol = 0;
  out = Capture([&] { r = getCharacterOut("A", 0, 0); });
  EXPECT_NE(out.find("0 (A)t\r"), std::string::npos) << out;
  EXPECT_EQ(out.find(" w\r"), std::string::npos) << out;
  // A blank has nothing to write.
  EXPECT_EQ(Capture([&] { r = getCharacterOut(" ", 0, 0); }), "");

  // '<' stays an outline with textAsFont and the bar font; a digit becomes text.
  textAsFont = 1;
  out = Capture([&] { getCharacterOut("<", 0, 0); });
  EXPECT_NE(out.find(" m\r"), std::string::npos);
  EXPECT_EQ(out.find(")t\r"), std::string::npos);
  out = Capture([&] { getCharacterOut("7", 0, 0); });
  EXPECT_NE(out.find("(7)t\r"), std::string::npos);
  EXPECT_EQ(out.find(" m\r"), std::string::npos);

  // Another font is text whatever textAsFont says, but not for the two
  // retailer codes; '(' advances 1320 outside OCR-B.
  textAsFont = 0;
  qvtest::SetPascal(fontBelow, "Helvetica");
  out = Capture([&] { r = getCharacterOut("(", 0, 0); });
  EXPECT_EQ(r, 1320);
  EXPECT_NE(out.find("(\\()t\r"), std::string::npos);
  qvtest::SetPascal(fontBelow, "OCRB");
  Capture([&] { r = getCharacterOut("(", 0, 0); });
  EXPECT_EQ(r, 0);
  code = kCodeMotherCare;
  out = Capture([&] { getCharacterOut("8", 0, 0); });
  EXPECT_NE(out.find(" m\r"), std::string::npos);
}

TEST(Glyph, OutlineOriginMovesByTheCellRules) {
  qvtest::SetPascal(fontBelow, "Quorvel");
  ill = kIllAi88;
  SetDrawTxtSize(100);  // gCtexsize 1
  gBaseAdjust = -1.5;
  line = 1;
  AboveHu = 0;
  const std::string out = Capture([] { getCharacterOut("-", 5000000, 2000000); });
  // x - 48505, y - 150000 + 83720 / 2; the hyphen starts at (544, 3110).
  const std::string first = Point(544, 3110, 5000000 - 48505, 2000000 - 150000 + 41860, 100 / 70560.0) + " m";
  EXPECT_NE(out.find(first), std::string::npos) << out;
}

TEST(Glyph, OcraCharacterAlwaysAdvances2910) {
  black2 = 100;  // the ink is black, so a white fill can only be a counter
  SetDrawTxtSize2(60);
  int r = 0;
  for (const char* c : {" ", ":", "M", "a", ".", "/"}) {
    EXPECT_EQ(Capture([&] { r = getCharacterOut2(c, 0, 0); }), "") << c;
    EXPECT_EQ(r, 2910);
  }
  ill = kIllPdf;
  std::string out = Capture([&] { r = getCharacterOut2("8", 0, 0); });
  EXPECT_EQ(r, 2910);
  EXPECT_EQ(out.find("*u"), std::string::npos);
  EXPECT_EQ(out.find("0 0 0 0 k"), std::string::npos);
  int h = 0;
  for (const auto& l : Lines(out)) h += l == "h";
  EXPECT_EQ(h, 2);  // three contours, one path
  ill = kIllIndigo;
  out = Capture([&] { getCharacterOut2("B", 0, 0); });
  EXPECT_NE(out.find("*u\r"), std::string::npos);
  EXPECT_NE(out.find("0 0 0 0 k\r"), std::string::npos);
  out = Capture([&] { getCharacterOut2("1", 0, 0); });
  EXPECT_EQ(out.find("*u"), std::string::npos);  // no counters, no compound marks

  // A negative baseline shift moves the glyph down, truncated.
  ill = kIllAi88;
  gBaseAdjust = -0.000005;
  out = Capture([&] { getCharacterOut2("-", 0, 1000000); });
  EXPECT_NE(out.find(Point(54, 364, 0, 999999, 60 / 8410.0)), std::string::npos) << out;

  // Font text in fontAbove also returns 2910.
  gBaseAdjust = 0;
  textAsFont = 1;
  qvtest::SetPascal(fontAbove, "Helvetica");
  out = Capture([&] { r = getCharacterOut2("X", 0, 0); });
  EXPECT_EQ(r, 2910);
  EXPECT_NE(out.find("(X)t\r"), std::string::npos);
}

TEST(Glyph, PeacockCapitals) {
  SetDrawTxtSize(100);
  ill = kIllAi5;
  int r = 0;
  EXPECT_EQ(Capture([&] { r = getCharacterOutPeacock("A", 0, 0); }), "");
  EXPECT_EQ(r, 2910);
  const std::string p = Capture([&] { r = getCharacterOutPeacock("P", 0, 0); });
  EXPECT_EQ(r, 2910);
  EXPECT_NE(p.find("*u\r"), std::string::npos);  // P has a bowl
  EXPECT_EQ(Capture([] { getCharacterOutPeacock("S", 0, 0); }).find("*u"), std::string::npos);
}

TEST(Glyph, GaugeStemsAreSpreadByTheStep) {
  SetDrawTxtSize(70);
  const double perUnit = 70 / 70560.0;
  ill = kIllAi88;
  for (int k : {0, 9}) {
    const auto lines = Lines(Capture([&] { drawHGauge(k, 0, 0); }));
    // Lines: colour, then 13 points, then "f". Points 1 and 3 are the inner
    // edges of the stems at the top.
    ASSERT_EQ(lines.back(), "f");
    double x1, y1, x3, y3;
    ASSERT_EQ(std::sscanf(lines[lines.size() - 14].c_str(), "%lf %lf", &x1, &y1), 2);
    ASSERT_EQ(std::sscanf(lines[lines.size() - 12].c_str(), "%lf %lf", &x3, &y3), 2);
    EXPECT_NEAR((x3 - x1) / perUnit, 100 * (k + 1), 1) << k;
  }
}

TEST(Glyph, TextPositionHeaders) {
  trans2 = 90;
  ill = kIllAi88;
  EXPECT_EQ(Capture([] { TextPositionAccurate(1234500, 0); }), "[0 1 -1 0 12.345000 0.000000]e\r");
  ill = kIllAi5;
  EXPECT_EQ(Capture([] { TextPositionAccurate(1234500, 0); }),
            "0 To\r0 1 -1 0 12.345000 0.000000 0 Tp\rTP\r0 Tr\r");
  trans2 = 270;
  ill = kIllAi1;
  EXPECT_EQ(Capture([] { TextPosition(5, 7); }), "[0 -1 1 0 5 7]e\r");
}

}  // namespace

namespace {

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// An element string of one bar row and the given text part.
void ElementText(const std::string& text) {
  const std::string s = std::string("\xBE\xBE\r") + text;
  std::memcpy(chNum, s.data(), s.size());
  cu_len = static_cast<int>(s.size());
}

TEST(HumanLine, BytesWithoutGlyphAreSteppedOver) {
  qvtest::SetPascal(fontBelow, "Helvetica");  // font text: every glyph character shows as a string
  ill = kIllAi88;
  human = 1;
  for (int c : {kCodeCode128, kCodeEAN13}) {
    code = c;
    ElementText(c == kCodeCode128 ? "A!~B\x7F" "C" : "5!9~0");
    QvBarsFrame f;
    f.ts = 10;
    const std::string out = Capture([&] { QvEpsHumanReadable(f); });
    if (c == kCodeCode128) {
      // A line of data shows every character of it: only DEL has nothing to show.
      EXPECT_EQ(Count(out, "(A)t\r") + Count(out, "(!)t\r") + Count(out, "(~)t\r") + Count(out, "(B)t\r") +
                    Count(out, "(C)t\r"),
                5)
          << out;
      EXPECT_EQ(Count(out, "(\x7F)"), 0);
    } else {
      EXPECT_EQ(Count(out, "(5)t\r") + Count(out, "(9)t\r") + Count(out, "(0)t\r"), 3) << out;
      EXPECT_EQ(Count(out, "(!)"), 0);
      EXPECT_EQ(Count(out, "(~)"), 0);
    }
  }
}

TEST(HumanLine, TheLineBufferHoldsAtMost255Bytes) {
  qvtest::SetPascal(fontBelow, "Helvetica");
  ill = kIllAi88;
  human = 1;
  code = kCodeCode128;
  ElementText(std::string(3000, 'A'));
  QvBarsFrame f;
  f.ts = 10;
  const std::string out = Capture([&] { QvEpsHumanReadable(f); });
  EXPECT_EQ(Count(out, "(A)t\r"), 255);
}

TEST(TextAbove, IsbnTenThirteenLinesAreBounded) {
  qvtest::SetPascal(fontBelow, "Helvetica");
  qvtest::SetPascal(defFont, "Helvetica");
  qvtest::SetPascal(fontAbove, "Helvetica");
  ill = kIllAi88;
  code = kCodeISBN;
  variation1 = kVarISBN1310;
  const std::string head = "ISBN " + std::string(100, '7');
  std::memcpy(chHeadCode, head.c_str(), head.size() + 1);
  len3 = static_cast<int>(head.size());
  std::memcpy(chMainCode, "9783161484105", 14);
  len1 = 13;
  QvBarsFrame f;
  f.ts = 10;
  f.y = 100;
  const std::string out = Capture([&] { QvEpsTextAbove(f); });
  // The first line keeps 20 characters of the tail, the second 16, its last
  // replaced by the EAN-13 check digit.
  EXPECT_EQ(Count(out, "(7)t\r"), 20 + 15 + 1);  // and the 7 of "978-"
  EXPECT_EQ(Count(out, "(5)t\r"), 1);
  EXPECT_EQ(Count(out, "(:)t\r"), 2);
  // Up 0.2 ts for the smaller lines, down 0.6 ts to the second, up 0.2 ts and down ts.
  EXPECT_NEAR(f.y, 100 + 2 - 6 + 2 - 10, 1e-9);
}

TEST(TextAbove, EmptyIssnTextStillLowersTheLine) {
  code = kCodeISSN;
  variation1 = 0;
  qvtest::SetPascal(fontBelow, "Quorvel");
  qvtest::SetPascal(defFont, "Quorvel");
  qvtest::SetPascal(fontAbove, "Quorvel");
  chHeadCode[0] = 0;
  len3 = 0;
  QvBarsFrame f;
  f.ts = 10;
  f.y = 50;
  EXPECT_EQ(Capture([&] { QvEpsTextAbove(f); }), "");
  EXPECT_NEAR(f.y, 50 - 0.9 * 10, 1e-9);
}

TEST(TextBlock, WrapsAtWordsAndCutsLongWords) {
  qvtest::SetPascal(fontBelow, "Courier");  // 0.6 em a character
  customTeSize = 10;              // 6 points a character
  ill = kIllAi1;
  trans2 = 0;
  // 5 characters (30 points) fit a 40-point box; "AAAA BBBB" does not.
  EXPECT_EQ(Capture([] { epsTextBlock(Rect{100, 0, 0, 40}, "AAAA BBBB", 0); }),
            "[1 0 0 1 0 88]e\r(AAAA )t\rT\r[1 0 0 1 0 76]e\r(BBBB)t\rT\r");
  // A box narrower than 5 points takes nothing.
  EXPECT_EQ(Capture([] { epsTextBlock(Rect{100, 0, 0, 4}, "A", 0); }), "");
  // An empty line between two carriage returns is an empty string.
  EXPECT_EQ(Count(Capture([] { epsTextBlock(Rect{100, 0, 0, 40}, "A\r\rB", 0); }), "()t\r"), 1);
  // A word wider than the box is cut, at least one character a line.
  EXPECT_EQ(Count(Capture([] { epsTextBlock(Rect{100, 0, 0, 5}, "WW", 0); }), ")t\r"), 2);
  // The first line is written even below the box.
  EXPECT_EQ(Count(Capture([] { epsTextBlock(Rect{10, 0, 5, 40}, "A B C D E F G H", 0); }), ")t\r"), 1);
}

TEST(TextObjects, FontSelectionAndStringsPerForm) {
  qvtest::SetPascal(fontBelow, "Helvetica");
  trans2 = 0;
  ill = kIllAi88;
  EXPECT_EQ(Capture([] { SetAnyEpsFontP(1200000, 1234567, fontBelow, -1); }),
            "/_Helvetica 12.0000 12.3456 0 0 z\r");
  EXPECT_EQ(Capture([] { DrawTextEPS("A", 0, 0); }), "0 (A)t\rT\r");
  ill = kIllAi1;
  EXPECT_EQ(Capture([] { DrawTextEPS("AB(1)\\", 0, 5); }), "(AB\\(1\\)\\\\)t\rT\r");
  EXPECT_EQ(Capture([] { SetAnyEpsFontP(50000, 50000, fontBelow, -1); }), "/_Helvetica 0.5000 0.5000 0 0 z\r");
  ill = kIllAi5;
  const std::string ai3 = Capture([] { SetAnyEpsFontP(1200000, 1200000, fontBelow, -1); });
  EXPECT_EQ(ai3, "0 To\r1 0 0 1 10 10 0 Tp\rTP\r0 Tr\r/_Helvetica 12.0000 Tf\rTO\r");
  EXPECT_NE(Capture([] { DrawTextEPS("x", 0, 0); }).find("(x)Tx\r(\\r)TX\rTO\r"), std::string::npos);
}

// The font selections and the PDF text object that nothing calls, by form,
// and text angles: one that is not a right angle stands upright (a matrix of
// two numbers would stop the interpreter).
TEST(TextObjects, UncalledWritersAndTextAngles) {
  qvtest::SetPascal(fontBelow, "Helvetica");
  struct Row {
    const char* what;
    int flavour;
    double angle;
    void (*write)();
    const char* expected;
  };
  const Row rows[] = {
      {"SetAnyEpsFont, 88", kIllAi88, 0, [] { SetAnyEpsFont(12, 14, fontBelow, -1); }, "/_Helvetica 12 14 0 0 z\r"},
      {"SetAnyEpsFont, 3", kIllAi3, 0, [] { SetAnyEpsFont(12, 14, fontBelow, -1); },
       "0 To\r1 0 0 1 0 0 0 Tp\rTP\r0 Tr\r/_Helvetica 12 Tf\rTO\r"},
      {"SetEpsFont, 1.1", kIllAi1, 0, [] { SetEpsFont(9, 10); }, "/_QUOrvel 9 10 0 0 z\r"},
      {"SetEpsFont, 5 turned", kIllAi5, 90, [] { SetEpsFont(9, 9); },
       "0 To\r0 1 -1 0 0 0 0 Tp\rTP\r0 Tr\r/_QUOrvel 9 Tf\rTO\r"},
      {"DrawTextPDF", kIllPdf, 0, [] { DrawTextPDF("AB(1)\\", 0, 5, 150000, 250000, 1234); },
       "BT\r/F1 12 Tf\r1 0 0 1 1.500000 2.500000 Tm\r0 Tc\r0 Tw\r(AB\\(1\\)\\\\)Tj\rET\r"},
      {"270, 1.1", kIllAi1, 270, [] { TextPosition(1, 2); }, "[0 -1 1 0 1 2]e\r"},
      {"45, 1.1", kIllAi1, 45, [] { TextPosition(150, 376); }, "[1 0 0 1 150 376]e\r"},
      {"45, 3", kIllAi3, 45, [] { TextPosition(150, 376); }, "0 To\r1 0 0 1 150 376 0 Tp\rTP\r0 Tr\r"},
      {"300, 88", kIllAi88, 300, [] { TextPositionAccurate(100000, 200000); }, "[1 0 0 1 1.000000 2.000000]e\r"},
  };
  for (const Row& r : rows) {
    ill = r.flavour;
    SetOrient(200, Rect{0, 0, 100, 100}, r.angle);
    EXPECT_EQ(Capture(r.write), r.expected) << r.what;
  }
  SetOrient(201, Rect{0, 0, 100, 100}, 0);
  // Blanks before the last character become hyphens.
  unsigned char name[256] = "\x07" "A B  C ";
  replaceSpace(name);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "A-B--C ");
}

}  // namespace
