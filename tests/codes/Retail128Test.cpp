// The retail Code 128 symbols made straight from digit pairs, and the APEX
// and SICI check characters with the SISAC translation, read back by
// zxing-cpp.
#include <gtest/gtest.h>

#include <string>

#include "Code128Kit.h"
#include "codes/Code128.h"
#include "codes/Encoders.h"
#include "common/Messages.h"

using namespace qvtest;
using namespace c128test;

TEST(Retail128, SymbolsDecodeWithTheirCheckDigits) {
  CaptureMessages();
  struct Case {
    int code, variant;
    std::string typed;
    std::string decoded;
    std::string shown;  // text line
    double module;
  } cases[] = {
      // JC Penney: an even count loses its last digit; a 0 always follows.
      {kCodeCode128, kVarCode128JCPenney, "12345", "123450", "12345", 330},
      {kCodeCode128, kVarCode128JCPenney, "123456", "123450", "12345", 330},
      {kCodeCode128, kVarCode128JCPenney, "7", "70", "7", 330},
      // M&S BEL: the retail check digit, weights 3 and 1 from the first digit.
      {kCodeMSBel, 0, "1000000000000000000", "10000000000000000007", "=10000000000000000007", 330},
      {kCodeMSBel, 0, "1234567890123456789", "12345678901234567890", "=12345678901234567890", 330},
      {kCodeMSBel, 0, "0000000000000000000", "00000000000000000000", "=00000000000000000000", 330},
      {kCodeMSBel, 0, "12345678901234567891", "12345678901234567890", "=12345678901234567890", 330},
      {kCodeMSShoe, 0, "0123456789", "0123456789", "", 330},
      {kCodeMSTopBottom, 0, "9876543210", "9876543210", "", 1000},
      // APEX: the modulo-23 letter after eight characters; more are cut.
      {kCodeCode128, kVarCode128APEX, "12345678", "12345678B", "12345678B", 330},
      {kCodeCode128, kVarCode128APEX, "12345678XYZ", "12345678B", "12345678B", 330},
      // SICI: the symbol carries the SISAC translation, the text the SICI and its check character.
      {kCodeCode128, kVarCode128SICI, "0095-4403(199502)12:3;1-5", "00954403" "929" "199502" "0769" "12" "3" "01",
       "0095-4403(199502)12:3;1-5L", 330},
      {kCodeCode128, kVarCode128SICI, "0095-4403(199502/03)12:3;1-5",
       "00954403" "930" "199502" "03" "0769" "12" "3" "01", "0095-4403(199502/03)12:3;1-5L", 330},
      {kCodeCode128, kVarCode128SICI, "0095-4403(199558)12:3;1-5", "00954403" "929" "199558" "0769" "12" "3" "01",
       "0095-4403(199558)12:3;1-5#", 330},
      {kCodeCode128, kVarCode128SICI, "1234-567X(1996)1:2345;9", "1234567X" "901" "1996" "0500" "1" "2345" "09",
       "1234-567X(1996)1:2345;9K", 330},
      {kCodeCode128, kVarCode128SICI, "1234-5679()123456:12;A", "12345679" "900" "3994" "123456" "12" "0A",
       "1234-5679()123456:12;A8", 330},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    variation = 1;
    ASSERT_EQ(Encode(c.code, c.variant, c.typed, c.code == kCodeMSShoe || c.code == kCodeMSTopBottom ? 0 : 1), 0)
        << QvRefusalText();
    if (!c.shown.empty()) {
      EXPECT_EQ(Symbol().text, c.shown);
    }
    Decoded d = DecodeSymbol(c.module);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.decoded);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST(Retail128, ShoeMarginsAndSetC) {
  ASSERT_EQ(Encode(kCodeMSShoe, 0, "0123456789"), 0);
  const std::string row = Symbol().rows[0];
  EXPECT_EQ(row.substr(0, 3), "===");
  EXPECT_EQ(row.substr(row.size() - 3), "===");
  // Start C, five pairs, check, stop.
  EXPECT_EQ(RowModules(row, 330).size(), 7u * 11 + 13);
  EXPECT_EQ(MainBytes().size(), 7u);
  EXPECT_EQ(MainBytes()[0], 137);
  // M&S BEL: no margins of its own.
  ASSERT_EQ(Encode(kCodeMSBel, 0, "1000000000000000000"), 0);
  EXPECT_NE(Symbol().rows[0][0], '=');
}

TEST(Retail128, ApexLetterIsAlwaysOfTheAlphabet) {
  for (const char* typed : {"00000000", "ZZZZZZZZ", "A1B2C3D4", "99999999", "abcdefgh"}) {
    ASSERT_EQ(Encode(kCodeCode128, kVarCode128APEX, typed), 0);
    const char first = chMainCode2[8];
    EXPECT_NE(std::string("BWDFGKQVYXASTNJHRPLCZME").find(first), std::string::npos) << typed;
    ASSERT_EQ(Encode(kCodeCode128, kVarCode128APEX, typed), 0);
    EXPECT_EQ(chMainCode2[8], first) << typed;
  }
}

// The UPS helpers no variant selects: the mod 10 check digit of a tracking
// number (1Z 999 AA1 01 2345 678 4 is UPS's published example) and the
// shipment number's base-26 characters.
TEST(Retail128, UpsHelpers) {
  const struct {
    std::string text, check, mapped;
  } mod10[] = {
      {"999AA1012345678", "999AA10123456784", "999221012345678"},
      {"KUTJ", "KUTJ1", "2211"},
      {"ISBL", "ISBL1", "0033"},
      {"0", "00", "0"},
  };
  for (const auto& c : mod10) {
    SCOPED_TRACE(c.text);
    SetData(c.text);
    EXPECT_EQ(UPSMod10(), chMainCode);
    EXPECT_EQ(std::string(chMainCode), c.check);
    EXPECT_EQ(len1, int(c.check.size()));
    EXPECT_EQ(std::string(chMainCode2), c.mapped);
  }
  const struct {
    std::string text, result;
  } shipment[] = {
      {"ABCDEFGH3999999", "ABCDEFFSN98"},
      {"ABCDEFGH4000000", "ABCDEFFSN99"},
      {"ABCDEFGH4000021", "ABCDEFFSN9Z"},
      {"ABCDEFGH4000022", "ABCDEFFSNB3"},  // a last digit of 26 is written as 3
      {"ABCDEFGH12", "ABCDEF33333"},       // digits outside 0 to 25
      {"ABC", "ABC33333"},
  };
  for (const auto& c : shipment) {
    SCOPED_TRACE(c.text);
    SetData(c.text);
    UPSShipmentCheck();
    EXPECT_EQ(std::string(chMainCode), c.result);
    EXPECT_EQ(len1, int(c.result.size()));
  }
}
