// Code 39 in every variant: read back by zxing-cpp, bar for bar (narrow and
// wide) the same as zint's symbol where zint has the variant, the check
// characters of each rule and the human-readable line; refusals of what
// Code 39 cannot encode.
#include <gtest/gtest.h>

#include <string>

#include "LinearKit.h"
#include "codes/Encoders.h"
#include "common/Messages.h"

using namespace qvtest;
using namespace lineartest;
using c128test::Encode;
using c128test::Show;

namespace {

constexpr double kNarrow = 1016;

struct Case {
  int variant;
  int check;              // nCheck
  std::string typed;
  std::string decoded;    // zxing's text (Full ASCII read as such)
  std::string shown;      // the human-readable line
  std::string zint;       // zint's symbology, empty where zint has none
  std::string zintData;
  std::vector<std::string> zintExtra;
};

int encode39(const Case& c) {
  nCheck = c.check;
  ratio = -1;
  return Encode(kCodeCode39, c.variant, c.typed, 1);
}

}  // namespace

TEST(Code39, VariantsReadAndMatchZint) {
  CaptureMessages();
  const Case cases[] = {
      // Plain, with and without the mod 43 character (drawn, not shown).
      {kVarCode39Standard, 1, "CODE39", "CODE39", "CODE39", "CODE39", "CODE39", {}},
      {kVarCode39Standard, 0, "CODE39", "CODE39W", "CODE39", "CODE39", "CODE39", {"--vers=1"}},
      {kVarCode39Standard, 0, "ABC-12 $/+%", "ABC-12 $/+%E", "ABC-12 $/+%", "CODE39", "ABC-12 $/+%", {"--vers=1"}},
      {kVarCode39Standard, 0, "QUORVEL-39", "QUORVEL-396", "QUORVEL-39", "CODE39", "QUORVEL-39", {"--vers=1"}},
      {kVarCode39SS, 1, "ABC-12", "ABC-12", "*ABC-12*", "CODE39", "ABC-12", {}},
      {kVarCode39CIP7, 1, "1234567", "1234567", "1234567", "CODE39", "1234567", {}},
      // Full ASCII: pairs for other characters; the check character is
      // taken over the pairs and drawn as one character.
      {kVarCode39FullAscii, 1, "Hello, World!", "Hello, World!", "Hello, World!", "EXCODE39", "Hello, World!", {}},
      {kVarCode39FullAscii, 0, "Hello", "Hello3", "Hello", "EXCODE39", "Hello", {"--vers=1"}},
      {kVarCode39FullAscii, 1, "a\tz~", "a\tz~", "az~", "EXCODE39", "a\tz~", {}},
      // Pharmaceutical codes.
      {kVarCode39Code32, 1, "A12345678", "3PRM8N", "A123456788", "CODE32", "12345678", {}},
      {kVarCode39Code32, 1, "A00000000", "000000", "A000000000", "CODE32", "00000000", {}},
      // (zint's PZN is the eight-digit form only.)
      {kVarCode39PZN7, 1, "PZN-1234562", "-1234562", "PZN-1234562", "", "", {}},
      {kVarCode39PZN8, 1, "PZN-12345678", "-12345678", "PZN-12345678", "PZN", "1234567", {}},
      {kVarCode39HIBC, 0, "+A123BJC5D6E71", "+A123BJC5D6E71G", "+A123BJC5D6E71G", "HIBC_39", "A123BJC5D6E71", {}},
      // Cut to 13 and 7 characters; the Dutch code shows its mod 43 character.
      {kVarCode39DutchPharma, 0, "123456789012345", "12345678901238", "*12345678901238*", "", "", {}},
      {kVarCode39PortugesePharma, 1, "1234567890", "1234567", "*1234567*", "", "", {}},
      {kVarCode39DutchPharma, 1, "12345", "12345", "*12345*", "", "", {}},
      // Library codes: the check digit is drawn; the line is grouped.
      {kVarCode39Dynix, 1, "1234567890123", "12345678901237", "1  2345  67890123  7", "", "", {}},
      {kVarCode39Dynix, 0, "1234567890123", "12345678901237F", "1  2345  67890123  7", "", "", {}},
      {kVarCode39Dynix, 1, "1 2345 67890123", "12345678901237", "1 2345 678901237", "", "", {}},
      {kVarCode39Ameritech, 1, "1234567890123", "12345678901237", "1  2345  67890123  7", "", "", {}},
      {kVarCode39MSI, 1, "123456", "1234566", "1  2345  66", "", "", {}},
      // RSA CARL: weights 9 down for nine characters, 11 down otherwise.
      {kVarCode39RSACARL, 1, "000000050", "0000000500", "00000  00500", "", "", {}},
      {kVarCode39RSACARL, 1, "12345678901", "123456789014", "123456  789014", "", "", {}},
      // ACT: the letter from the first nine characters replaces the ninth
      // (eight typed: the text's end counts as the ninth).
      {kVarCode39ACT, 1, "12345678", "12345678W", "12345678W", "", "", {}},
      {kVarCode39ACT, 1, "1234567890", "12345678Y", "12345678Y", "", "", {}},
      // ALICE: digit sum 22 (remainder 0) gives A, 23 gives K, at the seventh place.
      {kVarCode39ALICE, 1, "09922012345", "099220A2345", "099220A2345", "", "", {}},
      {kVarCode39ALICE, 1, "099221123456", "099221K2345", "099221K2345", "", "", {}},
      {kVarCode39ALICE, 1, "099221", "099221K", "099221K", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.typed) + " variant " + std::to_string(c.variant) + " nCheck " + std::to_string(c.check));
    ASSERT_EQ(encode39(c), 0);
    EXPECT_EQ(Show(Text()), Show(c.shown));
    if (!c.zint.empty()) {
      EXPECT_EQ(RowNarrowWide(), ZintNarrowWide(c.zint, c.zintData, c.zintExtra));
    }
    DecodeOptions options;
    options.code39FullAscii = c.variant == kVarCode39FullAscii;
    const Decoded d = DecodeRow("Code39", kNarrow, options);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(Show(d.text), Show(c.decoded));
  }
  EXPECT_TRUE(Messages().empty());
}

// What the line and the renderers read afterwards: the shown text in
// chMainCode/len1 (the Dynix code gives back the typed text), and the same
// symbol again when the dispatcher encodes once more.
TEST(Code39, EncodingAgainGivesTheSameSymbol) {
  const Case cases[] = {
      {kVarCode39Standard, 0, "CODE39", "", "CODE39", "", "", {}},
      {kVarCode39FullAscii, 0, "Hello", "", "Hello", "", "", {}},
      {kVarCode39Code32, 1, "A12345678", "", "A123456788", "", "", {}},
      {kVarCode39PZN7, 1, "PZN-1234562", "", "PZN-1234562", "", "", {}},
      {kVarCode39DutchPharma, 0, "123456789012345", "", "1234567890123", "", "", {}},
      {kVarCode39Dynix, 0, "1 2345 67890123", "", "1 2345 67890123", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(encode39(c), 0);
    EXPECT_EQ(std::string(chMainCode), c.shown);
    EXPECT_EQ(len1, int(c.shown.size()));
    const std::string first(reinterpret_cast<const char*>(chNum), size_t(cu_len));
    ASSERT_EQ(QUOrvel(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chNum), size_t(cu_len)), first);
  }
}

// The add-on field chooses the wide-to-narrow ratio for the one symbol; the
// setting itself stays. The start character's second element is wide.
TEST(Code39, RatioFromTheAddOnText) {
  struct RatioCase {
    const char* addOn;
    std::string wideSpace;  // the bytes of the start character's wide space
  } cases[] = {
      {"3", "\x80\x80\x80"}, {"2.5", "\x81"}, {"2.2", "\x7D"}, {"2.0", "\x80\x80"}, {"2", "\x80\x80"},
      {"x", "\x81"},  // by magnification: 80 % gives 2.5
      {"", "\x80\x80"},  // the ratio setting, 2.0
  };
  for (const RatioCase& c : cases) {
    SCOPED_TRACE(c.addOn);
    ratio = 0;
    nCheck = 1;
    code = kCodeCode39;
    variation1 = kVarCode39Standard;
    Siz = 80;
    Hei = 8;
    c128test::SetData("A");
    std::strcpy(chAddCode, c.addOn);
    len2 = len22 = int(std::strlen(c.addOn));
    ASSERT_EQ(QUOrvel(), 0);
    const std::string row = Row();
    ASSERT_GT(row.size(), 9u + c.wideSpace.size());
    EXPECT_EQ(row.substr(0, 8), std::string(8, '\x80'));  // the light margin
    EXPECT_EQ(static_cast<unsigned char>(row[8]), 130);
    EXPECT_EQ(Show(row.substr(9, c.wideSpace.size())), Show(c.wideSpace));
    EXPECT_EQ(static_cast<unsigned char>(row[9 + c.wideSpace.size()]), 130);
    EXPECT_EQ(ratio, 0);
  }
  // A ratio setting that gives no wide elements draws no symbol.
  CaptureMessages();
  ratio = 7;
  chAddCode[0] = 0;
  len2 = len22 = 0;
  EXPECT_EQ(QUOrvel(), 1);
  EXPECT_EQ(cu_len, 0);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].text.find("Code 39: the wide-to-narrow ratio (setting 7)"), std::string::npos);
}

TEST(Code39, RefusesWhatItCannotEncode) {
  const std::string set = "digits, capital letters, blank and - . $ / + %";
  struct Refusal {
    int variant;
    std::string typed;
    std::string says;
  } cases[] = {
      {kVarCode39Standard, "Code39", Outside("Code 39", "'o'", 2, set)},
      {kVarCode39Standard, "A*B", Outside("Code 39", "'*'", 2, set)},
      {kVarCode39SS, "A\tB", Outside("Code 39", "0x09", 2, set)},
      {kVarCode39HIBC, "+abc", Outside("Code 39", "'a'", 2, set)},
      {kVarCode39FullAscii, "Gr\x9A\xA7" "e", Outside("Full ASCII Code 39", "'\x9A'", 3, "ASCII characters")},
      {kVarCode39Code32, "A1234567", "Code 32 needs 8 digits after its first character."},
      {kVarCode39Code32, "A1234X678", "Code 32 takes 8 digits after its first character, not 'X'."},
      {kVarCode39PZN7, "PZN-123456", "PZN7 needs 7 digits after PZN-."},
      {kVarCode39PZN8, "PZN-1234567A", "PZN8 takes 8 digits after PZN-, not 'A'."},
      {kVarCode39Dynix, "12A4", Outside("Code 39 Dynix", "'A'", 3, "digits and blanks")},
      {kVarCode39Dynix, "   ", "Code 39 Dynix needs digits."},
      {kVarCode39MSI, "12 34", Outside("Code 39 library codes", "0x20", 3, "digits")},
      {kVarCode39ACT, "1234567", "ACT 39 needs at least 8 characters."},
      {kVarCode39ALICE, "12345", "ALICE needs at least 6 characters."},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.typed);
    CaptureMessages();
    const int keptRatio = ratio = 3;
    nCheck = 0;
    std::strcpy(chAddCode, "2.5");
    len2 = 3;
    EXPECT_EQ(Encode(kCodeCode39, c.variant, c.typed, 1), 1);
    EXPECT_EQ(cu_len, 0);
    EXPECT_EQ(inerror, 1);
    EXPECT_EQ(std::string(chMainCode), c.typed);
    EXPECT_EQ(len1, int(c.typed.size()));
    EXPECT_EQ(ratio, keptRatio);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, c.says);
  }
}

// The two conversions no variant selects: HIBC's '+' before the sixth to
// fifteenth characters, and the code text rewritten in base 2, least
// significant digit first.
TEST(Code39, UnselectedConversions) {
  const struct {
    std::string text, result;
  } hibc[] = {
      {"ABCDEFGHIJKLMNOPQ", "+FGHIJKLMNO"},
      {"ABCDEFG", "+FG"},
      {"ABC", "+"},
  };
  for (const auto& c : hibc) {
    SCOPED_TRACE(c.text);
    c128test::SetData(c.text);
    HIBCCode39(chMainCode);
    EXPECT_EQ(std::string(chMainCode), c.result);
    EXPECT_EQ(len1, int(c.result.size()));
    EXPECT_EQ(len11, len1);
  }
  const struct {
    std::string text, result;
  } binary[] = {
      {"6", "011"},
      {"0", "0"},
      {"1024", "00000000001"},
      {"12a", "0011"},
      {"18446744073709551615", std::string(64, '1')},
      {"99999999999999999999", std::string(64, '1')},  // beyond 64 bits: the largest
  };
  for (const auto& c : binary) {
    SCOPED_TRACE(c.text);
    c128test::SetData(c.text);
    ToBinary();
    EXPECT_EQ(std::string(chMainCode), c.result);
    EXPECT_EQ(len1, int(c.result.size()));
  }
}
