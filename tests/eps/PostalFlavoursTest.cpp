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
  for (const Symbol& s : kSymbols) {
    SCOPED_TRACE(s.name);
    // At size 50 the bands are 5 points high.
    ASSERT_TRUE(SingleCode(s.code, s.variation, s.data, 50, 20));
    const LinearSymbol symbol = ReadLinear(chNum, cu_len);
    ASSERT_FALSE(symbol.rows.empty());
    UseFlavour(f);
    const std::string path =
        WriteDocument(std::string("postal-") + s.name + "-" + f.name + (f.ill == kIllPdf ? ".pdf" : ".eps"));
    std::vector<std::string> page;
    if (f.purePost != kPostEps || f.ill == kIllType3)
      page = {"-dDEVICEWIDTHPOINTS=300", "-dDEVICEHEIGHTPOINTS=150", "-dFIXEDMEDIA"};
    const GsRender g = RenderWithGhostscript(path, 400, page);
    ASSERT_TRUE(g.ok) << g.log;
    if (s.postal) {
      EXPECT_EQ(BandsInBitmap(g.bitmap, symbol.rows, 5 * 400.0 / 72), "");
    } else {
      const bool mini = s.code == kCodeLaetus && s.variation == kVarLaetusMini;
      EXPECT_EQ(BarsInBitmap(g.bitmap, RowElements(symbol.rows[0], mini).elements, 2.0), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFlavour, PostalFlavours, testing::ValuesIn(AllFlavours()), FlavourName);
