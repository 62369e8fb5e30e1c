// The postal codes against zint: the bands of Royal Mail and KIX and the
// two heights of POSTNET, bar for bar, and the FIM marks; then the check
// characters, the text line and the data they refuse.
#include <gtest/gtest.h>

#include <string>

#include "Code128Kit.h"
#include "codes/Encoders.h"
#include "common/Messages.h"

using namespace qvtest;
using c128test::Encode;

namespace {

// The bands of a postal symbol as module rows (one byte each), without the
// quiet zones, written as zint dumps them.
std::string PostalDump() { return DumpLikeZint(TrimGrid(ReadModuleRows(chNum, cu_len).grid)); }

// The text line that follows the last band.
std::string TextLine() {
  const std::string all(reinterpret_cast<const char*>(chNum), size_t(cu_len));
  const size_t cr = all.rfind('\r');
  return cr == std::string::npos ? all : all.substr(cr + 1);
}

}  // namespace

TEST(Postal, BandsEqualZint) {
  struct Case {
    int code, variant;
    const char* data;
    const char* symbology;
    size_t bands;
  } cases[] = {
      {kCodeRoyalMail, kVarRoyalMail, "SN34RD1A", "RM4SCC", 3},
      {kCodeRoyalMail, kVarRoyalMail, "W1J0TR0", "RM4SCC", 3},
      {kCodeRoyalMail, kVarRoyalMail, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", "RM4SCC", 3},
      {kCodeRoyalMail, kVarRoyalMail, "Z", "RM4SCC", 3},
      {kCodeRoyalMail, kVarKIX, "2500GG30250", "KIX", 3},
      {kCodeRoyalMail, kVarKIX, "1231FZ13XHS", "KIX", 3},
      {kCodeRoyalMail, kVarKIX, "0123456789ABCDEFGH", "KIX", 3},
      {kCodeRoyalMail, kVarKIX, "IJKLMNOPQRSTUVWXYZ", "KIX", 3},
      {kCodePostnet, 0, "12345", "POSTNET", 2},
      {kCodePostnet, 0, "555551237", "POSTNET", 2},
      {kCodePostnet, 0, "12345678901", "POSTNET", 2},
      {kCodePostnet, 0, "00000", "POSTNET", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    ASSERT_EQ(Encode(c.code, c.variant, c.data), 0);
    const GridRead bands = ReadModuleRows(chNum, cu_len);
    EXPECT_EQ(bands.badBytes, 0);
    EXPECT_EQ(bands.grid.size(), c.bands);
    ASSERT_EQ(chNum[cu_len - 1], 13);  // each band ends with a carriage return, no text line
    const ZintRun z = ZintDump(c.symbology, c.data);
    ASSERT_TRUE(z.ok) << z.error;
    EXPECT_EQ(PostalDump(), DumpText(z));
  }
}

TEST(Postal, RoyalMailCheckCharacterAndText) {
  CaptureMessages();
  struct Case {
    const char* typed;
    int variant;
    char check;         // written behind the data (0: none)
    const char* shown;  // the text line
  } cases[] = {
      // Rows 2 + 5 + 1 = 8 (2 mod 6), columns 3 + 2 + 0 = 5: "A".
      {"8P5", kVarRoyalMail, 'A', "8P5"},
      {"sn34rd1a", kVarRoyalMail, 'K', "SN34RD1A"},  // lower case reads as upper case
      {"2500gg30250", kVarKIX, 0, "2500GG30250"},
      {"W1J 0TR", kVarRoyalMail, 0, "W1J 0TR"},  // a blank writes no bar
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(Encode(kCodeRoyalMail, c.variant, c.typed, 1), 0);
    EXPECT_EQ(TextLine(), c.shown);
    if (c.check) {
      EXPECT_EQ(chMainCode[std::string(c.typed).size()], c.check);
    }
  }
  ASSERT_EQ(Encode(kCodeRoyalMail, kVarRoyalMail, "sn34rd1a"), 0);
  const ZintRun upper = ZintDump("RM4SCC", "SN34RD1A");
  ASSERT_TRUE(upper.ok) << upper.error;
  EXPECT_EQ(PostalDump(), DumpText(upper));
  // A blank is no character of the symbol: the bars are those without it.
  ASSERT_EQ(Encode(kCodeRoyalMail, kVarRoyalMail, "W1J0TR"), 0);
  const std::string unspaced = PostalDump();
  ASSERT_EQ(Encode(kCodeRoyalMail, kVarRoyalMail, "W1J 0TR"), 0);
  EXPECT_EQ(PostalDump(), unspaced);
  // '(' and ')' are a start and a stop bar of their own, '-' writes "X".
  ASSERT_EQ(Encode(kCodeRoyalMail, kVarKIX, "(X)"), 0);
  const std::string marks = PostalDump();
  ASSERT_EQ(Encode(kCodeRoyalMail, kVarRoyalMail, "X"), 0);
  const std::string x = PostalDump();  // start, X, check, stop
  ASSERT_EQ(Encode(kCodeRoyalMail, kVarKIX, "(-)"), 0);
  EXPECT_EQ(PostalDump(), marks);
  const ZintRun z = ZintDump("RM4SCC", "X");
  ASSERT_TRUE(z.ok) << z.error;
  EXPECT_EQ(x, DumpText(z));
  EXPECT_TRUE(Messages().empty());
}

TEST(Postal, PostnetCheckDigit) {
  // A digit sum that is a multiple of 10 gives 0: two tall and three short bars.
  ASSERT_EQ(Encode(kCodePostnet, 0, "55"), 0);
  EXPECT_EQ(chMainCode[2], '0');
  EXPECT_EQ(len1, 2);  // the check digit is behind the data
  const ModuleGrid g = TrimGrid(ReadModuleRows(chNum, cu_len).grid);
  ASSERT_EQ(g.size(), 2u);
  // Frame bar, 5 (01010), 5, the check digit 0 (11000), frame bar; a bar and
  // a gap each. The upper band holds the tall bars, the lower one every bar.
  std::string upper, lower;
  for (char tall : std::string("1") + "01010" + "01010" + "11000" + "1") {
    upper += std::string(1, tall) + "0";
    lower += "10";
  }
  upper.pop_back();
  lower.pop_back();
  EXPECT_EQ(g[0], upper);
  EXPECT_EQ(g[1], lower);
}

TEST(Postal, FimMarksEqualZint) {
  for (const char* letter : {"A", "B", "C", "D"}) {
    SCOPED_TRACE(letter);
    ASSERT_EQ(Encode(kCodeFIM, 0, letter), 0);
    const LinearSymbol s = c128test::Symbol();
    ASSERT_FALSE(s.rows.empty());
    for (const std::string& row : s.rows) EXPECT_EQ(row, s.rows[0]);
    EXPECT_TRUE(s.text.empty());
    const ZintRun z = ZintDump("FIM", letter);
    ASSERT_TRUE(z.ok) << z.error;
    EXPECT_EQ(DumpLikeZint({c128test::RowModules(s.rows[0], 2540)}), DumpText(z));
  }
}

TEST(Postal, RefusedData) {
  struct Case {
    int code, variant;
    const char* data;
  } cases[] = {
      {kCodeFIM, 0, "E"},  {kCodeFIM, 0, "1"},  {kCodeFIM, 0, "a"},
      {kCodeFIM, 0, "AB"}, {kCodePostnet, 0, "1234X"}, {kCodePostnet, 0, "12.45"},
      {kCodeRoyalMail, kVarRoyalMail, "SN3*4RD"}, {kCodeRoyalMail, kVarKIX, "2500\xC4G"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    CaptureMessages();
    EXPECT_EQ(Encode(c.code, c.variant, c.data), 1);
    EXPECT_EQ(cu_len, 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(inerror, 1);
  }
  // Longer texts than the element string holds are refused, not cut.
  CaptureMessages();
  EXPECT_EQ(Encode(kCodeRoyalMail, kVarRoyalMail, std::string(256, 'A')), 1);
  EXPECT_EQ(Encode(kCodeRoyalMail, kVarRoyalMail, std::string(255, 'A')), 0);
  EXPECT_EQ(ReadModuleRows(chNum, cu_len).grid.size(), 3u);
}
