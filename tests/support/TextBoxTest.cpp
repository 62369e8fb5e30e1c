// Text boxes: line breaking, vertical alignment and justification, the
// one-line form cut with an ellipsis, and the measures of a text box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/Support.h"
#include "toolbox/Fonts.h"
#include "toolbox/Resources.h"
#include "toolbox/PictureKit.h"

using qdtest::Pixel;
using qdtest::World;

namespace {

// Courier at 10 points: every character advances 6 pixels.
void Mono() {
  TextFont(QvFontNumber("Courier"));
  TextSize(10);
  TextFace(normal);
}

std::vector<std::string> Lines(const std::string& text, double width, std::vector<short>* codes = nullptr) {
  std::vector<std::string> out;
  for (long pos = 0; pos < long(text.size());) {
    short code;
    long n = QvBreakLine(text.data() + pos, long(text.size()) - pos, width, &code);
    if (n <= 0) break;
    out.push_back(text.substr(size_t(pos), size_t(n)));
    if (codes) codes->push_back(code);
    pos += n;
  }
  return out;
}

// Rows with dark ink, grouped into runs; the bottom row + 1 of each run is
// the baseline of a line of capitals.
std::vector<int> Baselines(GrafPtr port, const Rect& within) {
  std::vector<int> out;
  bool inRun = false;
  for (int v = within.top; v <= within.bottom; ++v) {
    bool ink = false;
    for (int h = within.left; v < within.bottom && h < within.right && !ink; ++h)
      ink = ((Pixel(port, h, v) >> 8) & 0xFF) < 0x80;
    if (inRun && !ink) out.push_back(v);
    inRun = ink;
  }
  return out;
}

int RightmostInk(GrafPtr port, int top, int bottom, int width) {
  int right = -1;
  for (int v = top; v < bottom; ++v)
    for (int h = 0; h < width; ++h)
      if (((Pixel(port, h, v) >> 8) & 0xFF) < 0x80) right = std::max(right, h);
  return right;
}

}  // namespace

TEST(TextBoxBreaking, LinesFollowWordsCharactersAndReturns) {
  World world(10, 10);
  Mono();
  ASSERT_EQ(CharWidth('a'), 6);
  struct Case {
    const char* text;
    int columns;  // box width in characters
    std::vector<std::string> lines;
    std::vector<short> codes;
  } cases[] = {
      {"aaa bbb ccc", 6, {"aaa ", "bbb ", "ccc"}, {smBreakWord, smBreakWord, smBreakOverflow}},
      {"aaa bbb ccc", 7, {"aaa bbb ", "ccc"}, {smBreakWord, smBreakOverflow}},  // exactly full
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}, {smBreakChar, smBreakChar, smBreakOverflow}},
      {"ab\rcd", 20, {"ab\r", "cd"}, {smBreakWord, smBreakOverflow}},
      {"aaaa      bbbb", 4, {"aaaa      ", "bbbb"}, {smBreakWord, smBreakOverflow}},  // blanks hang
      {"aa bbbbbbbb", 4, {"aa ", "bbbb", "bbbb"}, {smBreakWord, smBreakChar, smBreakOverflow}},
      {"abc", 0, {"a", "b", "c"}, {smBreakChar, smBreakChar, smBreakOverflow}},  // one character at least
      {"", 10, {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<short> codes;
    EXPECT_EQ(Lines(c.text, 6.0 * c.columns, &codes), c.lines) << c.text << " @" << c.columns;
    EXPECT_EQ(codes, c.codes) << c.text << " @" << c.columns;
    EXPECT_EQ(cTextShapeFigureNumberLines_Mac(c.text, long(std::strlen(c.text)), Fixed(6 * c.columns) << 16),
              long(c.lines.size()))
        << c.text;
  }
}

TEST(TextBoxAlignment, BaselinesByVerticalAlignment) {
  World world(200, 200);
  Mono();
  const short lh = CP_FontHeight();
  const short ascent = CP_FontAscentHeight();
  ASSERT_GT(lh, 0);
  // Three lines of capitals (no descenders) at a width of 6 characters.
  const char* three = "HHH HHH HHH";
  struct Case {
    short vAlign;
    short boxLines;  // box height in lines
    const char* text;
    std::vector<int> baselines;  // offsets from the box top
  } cases[] = {
      {kAlignTop, 2, three, {ascent, ascent + lh}},     // the third line falls below the box
      {kAlignCentre, 2, three, {ascent, ascent + lh}},  // no free space: starts at the top
      {kAlignCentre, 5, three, {lh + ascent, 2 * lh + ascent, 3 * lh + ascent}},
      {kAlignBottom, 3, "HHH", {3 * lh}},               // the baseline on the bottom edge
  };
  for (const Case& c : cases) {
    BackColor(whiteColor);
    Rect all{0, 0, 200, 200};
    EraseRect(&all);
    const Rect box{20, 10, short(20 + c.boxLines * lh), 10 + 36};
    BuildTextItem(c.text, -1, box, "Courier", 10, 0, 0, kJustLeft, c.vAlign);
    std::vector<int> expected;
    for (int b : c.baselines) expected.push_back(box.top + b);
    EXPECT_EQ(Baselines(world.get(), all), expected) << "align " << c.vAlign << " lines " << c.boxLines;
  }
}

TEST(TextBoxAlignment, EmptyTextDrawsNothingAndKeepsTheFont) {
  World world(50, 50);
  TextFont(QvFontNumber("Times"));
  TextSize(18);
  Rect box{0, 0, 50, 50};
  BuildTextItem("", -1, box, "Courier", 10, bold, 0, kJustLeft, kAlignTop);
  EXPECT_EQ(world.get()->txFont, QvFontNumber("Times"));
  EXPECT_EQ(world.get()->txSize, 18);
  EXPECT_EQ(qdtest::InkOf(world.get()).count, 0);
}

TEST(TextBoxJustification, FullStretchesAllButLastAndReturnLines) {
  World world(200, 120);
  const short lh = [] {
    Mono();
    return CP_FontHeight();
  }();
  // Lines at 10 characters: "HH HH HHH " stretched, "HH\r" kept, "HH HH HHH "
  // stretched, "HH H" last.
  const char* text = "HH HH HHH HH\rHH HH HHH HH H";
  const Rect box{0, 0, short(6 * lh), 60};
  BuildTextItem(text, -1, box, "Courier", 10, 0, 0, kJustFull, kAlignTop);
  world.Save("textbox-full");
  const int right1 = RightmostInk(world.get(), 0, lh, 200);
  const int right2 = RightmostInk(world.get(), lh, 2 * lh, 200);
  const int right3 = RightmostInk(world.get(), 2 * lh, 3 * lh, 200);
  const int right4 = RightmostInk(world.get(), 3 * lh, 4 * lh, 200);
  EXPECT_GE(right1, 56);  // the last glyph ends at the right edge
  EXPECT_LT(right1, 60);
  EXPECT_LT(right2, 14);  // "HH" before the return, natural width
  EXPECT_GE(right3, 56);
  EXPECT_LT(right4, 24);  // the last line is not stretched
}

TEST(TextBoxJustification, CentreAndRight) {
  World world(200, 40);
  Mono();
  const Rect box{0, 20, 30, 140};
  BuildTextItem("HHHH", -1, box, "Courier", 10, 0, 0, kJustRight, kAlignTop);
  const int right = RightmostInk(world.get(), 0, 30, 200);
  EXPECT_GE(right, 136);
  EXPECT_LT(right, 140);
  Rect all{0, 0, 40, 200};
  EraseRect(&all);
  BuildTextItem("HHHH", -1, box, "Courier", 10, 0, 0, kJustCentre, kAlignTop);
  const qdtest::Ink ink = qdtest::InkOf(world.get());
  EXPECT_NEAR((ink.box.left + ink.box.right) / 2.0, 80.0, 2.0);
}

TEST(TextBoxOneLineAndMeasures, OneLineCutToTheBoxAndPlaced) {
  World world(200, 120);
  Mono();
  const short lh = CP_FontHeight();
  const short ascent = CP_FontAscentHeight();
  const std::string twenty(20, 'H');  // 120 pixels
  struct Case {
    std::string text;
    short just, vAlign;
    Rect box;
    int baseline;       // offset from the box's top
    int left, right;    // where the ink lies, within 2 pixels (-1: not checked)
  } cases[] = {
      {"HHHH", kJustLeft, kAlignTop, {10, 20, 60, 140}, ascent, 20, 44},
      {"HHHH", kJustRight, kAlignTop, {10, 20, 60, 140}, ascent, 116, 140},
      {"HHHH", kJustCentre, kAlignCentre, {10, 20, 60, 140}, (50 - lh) / 2 + ascent, 68, 92},
      {"HHHH", kJustLeft, kAlignBottom, {10, 20, 60, 140}, 50 - lh, 20, 44},
      {"HH\rHHHH", kJustLeft, kAlignTop, {10, 20, 60, 140}, ascent, 20, 32},  // the first line only
      {twenty, kJustLeft, kAlignTop, {10, 20, 60, 80}, ascent, 20, -1},       // cut to 60 pixels
      {twenty, kJustRight, kAlignTop, {10, 20, 60, 80}, ascent, -1, 80},
      {std::string(400, 'H'), kJustLeft, kAlignTop, {10, 20, 60, 180}, ascent, 20, -1},
  };
  for (const Case& c : cases) {
    Rect all{0, 0, 120, 200};
    BackColor(whiteColor);
    EraseRect(&all);
    cTextShape shape;
    cTextShapeInit(&shape, c.text.c_str(), -1, c.box, "Courier", 10, 0, 0, c.just, c.vAlign);
    cTextShapeDrawTrunc(&shape);
    const std::string what = c.text.substr(0, 8) + " just " + std::to_string(c.just);
    EXPECT_EQ(Baselines(world.get(), all), std::vector<int>{c.box.top + c.baseline}) << what;
    const qdtest::Ink ink = qdtest::InkOf(world.get());
    EXPECT_GE(ink.box.left, c.box.left) << what;
    EXPECT_LE(ink.box.right, c.box.right) << what;
    if (c.left >= 0) {
      EXPECT_NEAR(ink.box.left, c.left, 2) << what;
    }
    if (c.right >= 0) {
      EXPECT_NEAR(ink.box.right, c.right, 2) << what;
    }
  }
  // A cut text ends with the ellipsis: in the last of the ten letter cells
  // that fit there is ink near the baseline only, no letter's stem.
  const Rect all{0, 0, 120, 200};
  EraseRect(&all);
  cTextShape shape;
  cTextShapeInit(&shape, twenty.c_str(), -1, Rect{10, 0, 60, 60}, "Courier", 10, 0, 0, kJustLeft, kAlignTop);
  cTextShapeDrawTrunc(&shape);
  world.Save("textbox-truncated");
  const short baseline = short(10 + ascent);
  EXPECT_GT(qdtest::InkOf(world.get(), Rect{short(baseline - 3), 54, baseline, 60}).count, 0);
  EXPECT_EQ(qdtest::InkOf(world.get(), Rect{10, 54, short(baseline - 4), 60}).count, 0);
  EXPECT_GT(qdtest::InkOf(world.get(), Rect{10, 48, short(baseline - 4), 54}).count, 0) << "a letter before it";
}

TEST(TextBoxOneLineAndMeasures, LongestLineAndDepthInTheRecordsFont) {
  World world(50, 50);
  TextFont(QvFontNumber("Times"));
  TextSize(18);
  Mono();
  const short lh = CP_FontHeight();
  TextFont(QvFontNumber("Times"));
  TextSize(18);
  struct Case {
    const char* text;
    short width, lineHeight;
    short longest;
    long depth;
  } cases[] = {
      {"HH HHHH\rH", 36, -1, 4 * 6 + 4, 3L * lh},  // "HH ", "HHHH", "H"
      {"HH HHHH\rH", 36, 20, 4 * 6 + 4, 60},
      {"HHHHHHHH", 30, -1, 5 * 6 + 4, 2L * lh},     // broken within the word
      {"", 30, -1, 0, 0},
  };
  for (const Case& c : cases) {
    cTextShape shape;
    cTextShapeInit(&shape, c.text, c.lineHeight, Rect{0, 0, 100, c.width}, "Courier", 10, 0, 0, kJustLeft,
                   kAlignTop);
    EXPECT_EQ(cTextShapeGetLongestLineLength(&shape), c.longest) << c.text;
    EXPECT_EQ(cTextShapeGetActualTextDepth(&shape), c.depth) << c.text;
  }
  EXPECT_EQ(world.get()->txFont, QvFontNumber("Times")) << "the port keeps its font";
  EXPECT_EQ(world.get()->txSize, 18);
  EXPECT_EQ(cTextShapeGetLongestLineLength(nullptr), 0);
  EXPECT_EQ(cTextShapeGetActualTextDepth(nullptr), 0);
}

TEST(StringItems, FixedEntriesAndMissingLists) {
  char text[256];
  EXPECT_STREQ(StringResourceGetString(text, 139, 20), "Quorvel x11");
  EXPECT_STREQ(StringResourceGetString(text, 4242, 1), "");
}
