// Presentation options: bearer bars, a box, end bars and cut marks leave a
// symbol that still reads, in the stroked and the filled forms; colours come
// out as process or spot colour operators as the flavour asks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "EpsKit.h"
#include "state/Shared.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Pascal.h"
#include "common/TestKit.h"

using namespace qvtest;

namespace {

const Flavour kStroked = {"Ai88", kIllAi88, kPostEps};
const Flavour kFilled = {"Ai3", kIllAi3, kPostEps};
const Flavour kPdf = {"Pdf", kIllPdf, kPostEps};

struct Option {
  const char* name;
  double line;
  int para;
  int endBars;
  int cutMarks;
};

const Option kOptions[] = {
    {"Box", 3, 0, 0, 0},        {"Bearers", 5, 1, 0, 0},      {"BearersAndEndBars", 4, 1, 1, 0},
    {"EndBars", 3, 0, 1, 0},    {"CutMarks", 0, 0, 0, 1},     {"BoxAndCutMarks", 2, 0, 0, 1},
};

void PrintTo(const Option& o, std::ostream* out) { *out << o.name; }

std::string OptionName(const testing::TestParamInfo<Option>& info) { return info.param.name; }

bool Has(const std::string& text, const std::string& line) { return CountLines(text, line) > 0; }

class Frames : public testing::TestWithParam<Option> {};

TEST_P(Frames, LeaveADecodableSymbol) {
  const Option& o = GetParam();
  std::vector<GsPage> files;
  std::vector<bool> eans;
  {
    for (const Flavour& f : {kStroked, kFilled, kPdf}) {
      for (int type : {kCodeEAN13, kCodeCode128}) {
        const bool ean = type == kCodeEAN13;
        ASSERT_TRUE(SingleCode(type, 0, ean ? "590123412345" : "Quorvel-42", ean ? 100 : 50, 25));
        line = gline = o.line;
        para = o.para;
        end_bars = o.endBars;
        cutMarks = o.cutMarks;
        ASSERT_EQ(StoreSingleCode(), 0);
        UseFlavour(f);
        const std::string name = std::string("option-") + o.name + "-" + f.name + (ean ? "-ean" : "-128") +
                                 (f.ill == kIllPdf ? ".pdf" : ".eps");
        const std::string path = WriteDocument(name);
        files.push_back({path, {}});
        eans.push_back(ean);

        const std::string text = ReadFile(path);
        const bool box = o.line != 0 && o.para == 0 && o.endBars == 0;
        if (box && f.ill == kIllAi3) {
          EXPECT_TRUE(Has(text, "*u") && Has(text, "*U")) << name;  // a filled ring
        }
        if (box && f.ill == kIllPdf) {
          EXPECT_TRUE(Has(text, "h")) << name;
          EXPECT_FALSE(Has(text, "*u")) << name;
        }
        if (box && f.ill == kIllAi88) {
          EXPECT_TRUE(Has(text, "s")) << name;  // a stroked frame
        }
        if (o.cutMarks) {
          EXPECT_EQ(CountLines(text, "S"), 4 + (o.line != 0 && f.ill == kIllAi88 ? 1 : 0)) << name;
        }
      }
    }
  }
  // Every file with one Ghostscript run.
  const std::vector<GsRender> pages = RenderEachWithGhostscript(files, 600);
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].path);
    ASSERT_TRUE(pages[i].ok) << pages[i].log;
    const Decoded d = DecodeBitmap(pages[i].bitmap, eans[i] ? "EAN-13" : "Code128");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, eans[i] ? "5901234123457" : "Quorvel-42");
  }
}

INSTANTIATE_TEST_SUITE_P(Options, Frames, testing::ValuesIn(kOptions), OptionName);

TEST(Options, ProcessColoursInEveryFlavour) {
  ASSERT_TRUE(SingleCode(kCodeEAN13, 0, "590123412345"));
  cyan2 = 50;
  yellow2 = 9;
  black2 = 100;
  magenta22 = 20;  // the background
  ASSERT_EQ(StoreSingleCode(), 0);
  for (const Flavour& f : AllFlavours()) {
    UseFlavour(f);
    const std::string text = ReadFile(WriteDocument(std::string("colour-") + f.name + ".eps"));
    if (f.ill == kIllType3) {
      EXPECT_FALSE(Has(text, ".50 0 .09 1 k")) << f.name;
      continue;
    }
    EXPECT_TRUE(Has(text, ".50 0 .09 1 k")) << f.name;
    EXPECT_TRUE(Has(text, "0 .20 0 0 k")) << f.name;
    EXPECT_EQ(Has(text, "0 J 0 j 0.057 w 4 M []0 d"), f.ill == kIllPdf) << f.name;
    EXPECT_EQ(Has(text, "0 O 0 R"), f.ill >= kIllAi88 && f.ill != kIllPdf) << f.name;
  }
}

TEST(Options, SpotColourFormsByFlavour) {
  ASSERT_TRUE(SingleCode(kCodeEAN13, 0, "590123412345"));
  customColour = 1;
  SetPascal(customCol, "Blue (Spot)");
  cyan2 = 100;
  magenta2 = 60;
  black2 = 0;
  ASSERT_EQ(StoreSingleCode(), 0);
  for (const Flavour& f : AllFlavours()) {
    UseFlavour(f);
    const std::string path = WriteDocument(std::string("spot-") + f.name + (f.ill == kIllPdf ? ".pdf" : ".eps"));
    const std::string text = ReadFile(path);
    const bool spot = f.ill == kIllAi88 || f.ill == kIllAi3 || f.ill == kIllAi5;
    EXPECT_EQ(Has(text, "1 .60 0 0 (Blue \\(Spot\\)) 0 x"), spot) << f.name;
    EXPECT_EQ(Has(text, "1 .60 0 0 k"), !spot && f.ill != kIllType3) << f.name;
    EXPECT_EQ(Has(text, "%%DocumentCustomColors: (Blue \\(Spot\\))"), spot) << f.name;
    if (f.ill == kIllPdf) {
      EXPECT_EQ(text.find("Blue"), std::string::npos);
    }
    // Every flavour still draws the symbol in Ghostscript.
    std::vector<std::string> page;
    if (f.purePost != kPostEps || f.ill == kIllType3)
      page = {"-dDEVICEWIDTHPOINTS=200", "-dDEVICEHEIGHTPOINTS=100", "-dFIXEDMEDIA"};
    GsRender r = RenderWithGhostscript(path, 300, page);
    ASSERT_TRUE(r.ok) << f.name << r.log;
    EXPECT_EQ(DecodeBitmap(r.bitmap, "EAN-13").text, "5901234123457") << f.name;
  }
}

TEST(Options, ReducedBarsKeepTheirBaseWidth) {
  // A label item with a bar width reduction: its element bytes are shifted
  // by the reduction step, and each bar is still its base width less the
  // reduction.
  labelBack.labelWidth = 1500;
  labelBack.labelHeight = 800;
  CodeSettings(kCodeEAN13, 0, "590123412345");
  BWidthRed = 100;
  AddItem(kItemBarcode, {0, 0, 80, 150});
  UseFlavour(kFilled);
  const std::string path = WriteDocument("reduced.eps");
  EXPECT_GE(BW, 1);  // the item was encoded with shifted bytes
  // The first bar (the first path whose second corner lies to the right of
  // its first; the background box goes up first): 330 less 100 micrometres.
  const std::vector<std::string> lines = Lines(ReadFile(path));
  double x0 = 0, x1 = 0, y = 0;
  for (size_t i = 0; i + 1 < lines.size() && x1 <= x0; ++i)
    if (lines[i].size() > 2 && lines[i].substr(lines[i].size() - 2) == " m") {
      ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf", &x0, &y), 2);
      ASSERT_EQ(std::sscanf(lines[i + 1].c_str(), "%lf", &x1), 1);
    }
  EXPECT_NEAR(x1 - x0, 230 * 72 / 25400.0, 1e-4);
  GsRender r = RenderWithGhostscript(path, 600);
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(DecodeBitmap(r.bitmap, "EAN-13").text, "5901234123457");
}

}  // namespace
