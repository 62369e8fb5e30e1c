// The library check digits (Dynix, Ameritech, MSI), the start and stop
// letters and the grouped library text. The MSI rule is checked against the
// check digit zint writes into an MSI symbol.
#include <gtest/gtest.h>

#include <string>

#include "Code128Kit.h"
#include "codes/Encoders.h"

using namespace qvtest;
using c128test::SetData;

namespace {

std::string mainText() { return std::string(chMainCode, size_t(len1)); }

// The check digit zint appends to an MSI symbol (mod 10): start 110, four
// bits a digit (1 as 110, 0 as 100), stop 1001.
char zintMsiCheck(const std::string& digits) {
  ZintRun z = ZintDump("MSI_PLESSEY", digits, {"--vers=1"});
  EXPECT_TRUE(z.ok) << z.error;
  if (!z.ok || z.rows.empty()) return '?';
  const std::string& m = z.rows[0];
  const size_t at = 3 + 12 * digits.size();
  if (m.size() < at + 12) return '?';
  int d = 0;
  for (size_t bit = 0; bit < 4; ++bit) d = d * 2 + (m.substr(at + 3 * bit, 3) == "110" ? 1 : 0);
  return char('0' + d);
}

}  // namespace

TEST(LibraryCodes, CheckDigitsOfTheThreeRules) {
  struct Case {
    const char* digits;
    char dynix, ameritech, msi;
  } cases[] = {
      {"1234567890123", '7', '7', '7'},  // odd length: all three double the same digits
      {"123456", '9', '9', '6'},         // even length: MSI counts from the right
      {"1234", '6', '6', '4'},
      {"0000", '0', '0', '0'},           // a sum that is a multiple of 10
      {"9", '1', '1', '1'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    SetData(c.digits);
    DynixCheckDigit();
    EXPECT_EQ(mainText(), std::string(c.digits) + c.dynix);
    EXPECT_EQ(len11, int(std::strlen(c.digits)));  // the typed copy's length stays

    SetData(c.digits);
    ameritechcalcheckMod10();
    EXPECT_EQ(mainText(), std::string(c.digits) + c.ameritech);
    EXPECT_EQ(len11, int(std::strlen(c.digits)));

    SetData(c.digits);
    MSICheckMod10(chMainCode);
    EXPECT_EQ(mainText(), std::string(c.digits) + c.msi);
    EXPECT_EQ(len11, int(std::strlen(c.digits)) + 1);
  }
}

TEST(LibraryCodes, MsiRuleMatchesZintAtAnyLength) {
  for (const std::string digits : {"1", "1234", "123456", "80523", "1234567890123",
                                   "987654321098765432109876543210", "3141592653589793238462643383279502884197"}) {
    SCOPED_TRACE(digits);
    SetData(digits);
    MSICheckMod10(chMainCode);
    ASSERT_EQ(len1, int(digits.size()) + 1);
    EXPECT_EQ(chMainCode[digits.size()], zintMsiCheck(digits));
    EXPECT_EQ(chMainCode[digits.size() + 1], 0);
  }
}

TEST(LibraryCodes, DynixSkipsBlanksAndKeepsThem) {
  SetData("1 2345 67890123");
  DynixCheckDigit();
  EXPECT_EQ(mainText(), "1 2345 678901237");
  EXPECT_EQ(len1, 16);
}

TEST(LibraryCodes, StartAndStopLetters) {
  SetData("123");
  DynixModel();
  EXPECT_EQ(mainText(), "A123B");
  EXPECT_EQ(chMainCode[5], 0);
  SetData("123");
  MSIModel();
  EXPECT_EQ(mainText(), "B123A");
}

TEST(LibraryCodes, GroupedText) {
  struct Case {
    const char* code;   // with its start and stop letters
    const char* typed;  // the typed copy
    const char* shown;
  } cases[] = {
      {"A12345678901234B", "1234567890123", "1  2345  67890123  4"},
      // Shorter texts get the blank pairs only where a character follows.
      {"A12345B", "1234", "1  2345"},
      {"A123B", "12", "1  23"},
      {"A1B", "", "1"},
      {"AB", "", ""},
      // Typed blanks give the spacing; the check digit follows the last group.
      {"A12345678901237B", "1 2345 67890123", "1 2345 678901237"},
      {"A1234567B", "12 34 5", "12 34 567"},
      // A character past the typed spacing (a check character) follows it.
      {"A1234567XB", "12 34 5", "12 34 567X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SetData(c.code);
    std::strcpy(chMainCode2, c.typed);
    len11 = int(std::strlen(c.typed));
    DynixRemodel();
    EXPECT_EQ(mainText(), c.shown);
    EXPECT_EQ(chMainCode[len1], 0);
    SetData(c.code);
    std::strcpy(chMainCode2, c.typed);
    AmeritechRemodel();
    EXPECT_EQ(mainText(), c.shown);
  }
  std::strcpy(chMainCode2, "1 2 3");
  EXPECT_EQ(GetCustSpace(), 2);
}
