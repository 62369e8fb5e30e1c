// The postal, pharmacode and Telepen symbols in every flavour of the writer
// (the EPS flavours, the Type 3 font form, plain and PJL-wrapped PostScript,
// PDF): Ghostscript's picture has the bands of Royal Mail, KIX and POSTNET
// hanging from the top of the symbol one text height each, with the bars of
// each band's row, and the bars of the linear ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EpsKit.h"
#include "state/Shared.h"
#include "common/Bars.h"
#include "common/Elements.h"
#include "common/Ghostscript.h"

using namespace qvtest;

namespace {

struct Symbol {
  const char* name;
  int code, variation;
  const char* data;
  bool postal;
};

const Symbol kSymbols[] = {
    {"RoyalMail", kCodeRoyalMail, kVarRoyalMail, "SN34RD1A", true},
    {"Kix", kCodeRoyalMail, kVarKIX, "2500GG30250", true},
    {"Postnet", kCodePostnet, 0, "555551237", true},
    {"Laetus", kCodeLaetus, kVarLaetusStandard, "12345", false},
    {"LaetusMini", kCodeLaetus, kVarLaetusMini, "12345", false},
    {"Telepen", kCodeTelepen, kVarTelepenStandard, "Quorvel", false},
};

class PostalFlavours : public testing::TestWithParam<Flavour> {};

std::string FlavourName(const testing::TestParamInfo<Flavour>& info) { return info.param.name; }

}  // namespace

TEST_P(PostalFlavours, BandsAndBars) {
  const Flavour& f = GetParam();
  std::vector<std::string> page;
  if (f.purePost != kPostEps || f.ill == kIllType3)
    page = {"-dDEVICEWIDTHPOINTS=300", "-dDEVICEHEIGHTPOINTS=150", "-dFIXEDMEDIA"};
  std::vector<GsPage> files;
  std::vector<LinearSymbol> symbols;
  for (const Symbol& s : kSymbols) {
    SCOPED_TRACE(s.name);
    // At size 50 the bands are 5 points high.
    ASSERT_TRUE(SingleCode(s.code, s.variation, s.data, 50, 20));
    symbols.push_back(ReadLinear(chNum, cu_len));
    ASSERT_FALSE(symbols.back().rows.empty());
    UseFlavour(f);
    files.push_back(
        {WriteDocument(std::string("postal-") + s.name + "-" + f.name + (f.ill == kIllPdf ? ".pdf" : ".eps")), page});
  }
  // Every symbol with one Ghostscript run.
  const std::vector<GsRender> pages = RenderEachWithGhostscript(files, 400);
  for (size_t i = 0; i < std::size(kSymbols); ++i) {
    const Symbol& s = kSymbols[i];
    SCOPED_TRACE(s.name);
    const GsRender& g = pages[i];
    ASSERT_TRUE(g.ok) << g.log;
    if (s.postal) {
      EXPECT_EQ(BandsInBitmap(g.bitmap, symbols[i].rows, 5 * 400.0 / 72), "");
    } else {
      const bool mini = s.code == kCodeLaetus && s.variation == kVarLaetusMini;
      EXPECT_EQ(BarsInBitmap(g.bitmap, RowElements(symbols[i].rows[0], mini).elements, 2.0), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFlavour, PostalFlavours, testing::ValuesIn(AllFlavours()), FlavourName);
