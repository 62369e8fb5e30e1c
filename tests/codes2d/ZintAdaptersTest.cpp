// Aztec Code, Aztec Runes, Code One and Micro QR Code through libzint: the
// matrices against `zint --dump` for the same data and options, Aztec read
// back by zxing-cpp, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/Codes.h"
#include "codes2d/MatrixKit.h"
#include "common/Messages.h"
#include "state/Shared.h"

using namespace qvtest;
using namespace mxtest;

namespace {

// GS1 data as typed (Bracketed gives zint's form).
const std::string kGS1Typed = "(01)09501101530003(10)AB12(21)C";

}  // namespace

TEST(ZintAdapters, MatricesEqualZintDump) {
  CaptureMessages();
  struct Case {
    int code, variation;
    std::string typed;    // Mac Roman, as typed
    std::string zintArg;  // -b
    std::string zintData;  // UTF-8, as zint's command line takes it
    std::vector<std::string> options;
  } cases[] = {
      {kCodeAztec, kVarAztecRune, "25", "AZRUNE", "25", {}},
      {kCodeAztec, kVarAztecRune, "0", "AZRUNE", "0", {}},
      {kCodeAztec, kVarAztecRune, "255", "AZRUNE", "255", {}},
      {kCodeAztec, kVarAztecStandard, "Quorvel 2026", "AZTEC", "Quorvel 2026", {"--secure=3"}},
      {kCodeAztec, kVarAztecStandard, std::string(300, 'x') + "0123456789", "AZTEC",
       std::string(300, 'x') + "0123456789", {"--secure=3"}},
      {kCodeAztec, kVarAztecStandard, "Gr\x9A\xA7" "e", "AZTEC", "Größe", {"--secure=3"}},
      {kCodeAztec, kVarAztecStandard, "5 \xDB", "AZTEC", "5 €", {"--secure=3"}},  // needs an ECI
      {kCodeAztec, kVarAztecGS1, kGS1Typed, "AZTEC", Bracketed(kGS1Typed), {"--secure=3", "--gs1"}},
      {kCodeCodeOne, 0, "Quorvel", "CODEONE", "Quorvel", {}},
      {kCodeCodeOne, 0, std::string(120, '7') + "abc", "CODEONE", std::string(120, '7') + "abc", {}},
      {kCodeCodeOne, 0, "Gr\x9A\xA7" "e", "CODEONE", "Größe", {}},
      {kCodeCodeOne, 1, kGS1Typed, "CODEONE", Bracketed(kGS1Typed), {"--gs1"}},
      {kCodeMicroQRCode, 0, "12345", "MICROQR", "12345", {"--secure=1"}},  // M1
      {kCodeMicroQRCode, 0, "HELLO", "MICROQR", "HELLO", {"--secure=1"}},
      {kCodeMicroQRCode, 0, "Quorvel 0123456789", "MICROQR", "Quorvel 0123456789", {"--secure=1"}},
      {kCodeMicroQRCode, 0, "Gr\x9A\xA7" "e", "MICROQR", "Größe", {"--secure=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zintArg + " " + c.zintData);
    ASSERT_EQ(Encode(c.code, c.variation, c.typed), 0) << QvRefusalText();
    EXPECT_EQ(chNum[cu_len], 0);  // terminated, the NUL not counted
    const GridRead read = Matrix();
    EXPECT_EQ(read.badBytes, 0);
    const ZintRun z = ZintDump(c.zintArg, c.zintData, c.options);
    ASSERT_TRUE(z.ok) << z.error;
    ASSERT_EQ(read.grid.size(), (z.rows.size() + 3) / 4 * 4);
    // zint pads its dump rows to whole hex digits; so does DumpLikeZint.
    EXPECT_EQ(DumpLikeZint(FirstRows(read.grid, z.rows.size())), DumpText(z));
  }
  EXPECT_TRUE(Messages().empty());
}

TEST(ZintAdapters, RuneBandsOfAnElevenModuleSymbol) {
  ASSERT_EQ(Encode(kCodeAztec, kVarAztecRune, "25"), 0);
  // Three bands of 11 columns and a carriage return; the last band has
  // three rows, so its bytes carry no 1.
  ASSERT_EQ(cu_len, 3 * 12);
  for (int b = 0; b < 3; ++b) EXPECT_EQ(chNum[b * 12 + 11], '\r');
  for (int x = 0; x < 11; ++x) EXPECT_EQ((chNum[24 + x] - 'e') & 1, 0) << x;
}

// zxing-cpp reads Aztec Code: compact and full-range symbols, Mac Roman
// text, and GS1 data with FNC1 in first position.
TEST(ZintAdapters, AztecDecodes) {
  struct Case {
    int variation;
    std::string typed, text;  // text as zxing gives it, UTF-8
    bool compact;
  } cases[] = {
      {kVarAztecStandard, "Quorvel", "Quorvel", true},
      {kVarAztecStandard, "Gr\x9A\xA7" "e", "Größe", true},
      {kVarAztecStandard, std::string(700, 'Q') + "-0123456789", std::string(700, 'Q') + "-0123456789", false},
      {kVarAztecGS1, kGS1Typed, "010950110153000310AB12\x1D" "21C", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 40));
    ASSERT_EQ(Encode(kCodeAztec, c.variation, c.typed), 0) << QvRefusalText();
    const ModuleGrid g = TrimGrid(Matrix().grid);
    // Compact symbols are 15 to 27 modules wide; the long text needs a
    // full-range one well above that.
    if (c.compact) {
      EXPECT_LE(g.size(), 27u);
    } else if (c.variation == kVarAztecStandard) {
      EXPECT_GT(g.size(), 27u);
    }
    const Decoded d = DecodeMatrix("Aztec");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.text);
    if (c.variation == kVarAztecGS1) {
      EXPECT_EQ(d.symbology, "]z1");
    }
  }
}

// What zint cannot make is reported, the element string stays empty and
// the dispatcher fails.
TEST(ZintAdapters, RefusalsAreReported) {
  struct Case {
    int code, variation;
    std::string typed;
  } cases[] = {
      {kCodeAztec, kVarAztecRune, "256"},
      {kCodeAztec, kVarAztecRune, "2A"},
      {kCodeAztec, kVarAztecStandard, std::string(2000, '\x8E')},  // more than the largest symbol holds
      {kCodeMicroQRCode, 0, std::string(40, 'A')},                 // more than M4 holds at level L
      {kCodeMicroQRCode, 0, "\xDB"},  // the euro sign: Micro QR has no ECI
      {kCodeCodeOne, 0, std::string(2000, '\x8E')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 20));
    CaptureMessages();
    EXPECT_EQ(Encode(c.code, c.variation, c.typed), 1);
    EXPECT_EQ(cu_len, 0);
    EXPECT_EQ(chNum[0], 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].text.find("cannot encode this data"), std::string::npos) << Messages()[0].text;
  }
}
