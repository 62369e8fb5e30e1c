// The discrete wide/narrow codes: Industrial, IATA and Matrix 2 of 5, Code 11,
// Plessey and MSI. Their bars, read back from the element string as narrow
// and wide bars and spaces, equal zint's symbols of the same data with the
// same check characters; the check characters and the shown text follow the
// symbologies' rules; characters outside a set are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/Messages.h"
#include "common/TestKit.h"

using namespace qvtest;

namespace {

int Encode(int c, int v, int noCheck, const std::string& data, int withText = 0) {
  code = c;
  variation1 = v;
  nCheck = noCheck;
  Siz = 100;
  Hei = 10;
  human = withText;
  std::snprintf(chMainCode, kMainCodeSize, "%s", data.c_str());
  std::snprintf(chMainCode2, kMainCodeSize, "%s", data.c_str());
  len1 = len11 = int(data.size());
  return QUOrvel();
}

LinearSymbol Symbol() { return ReadLinear(chNum, cu_len); }

// Row 0 as 'N'/'W' per bar and space, quiet zones cut.
std::string OurNarrowWide() {
  const LinearSymbol s = Symbol();
  if (s.rows.empty()) return "";
  const ElementRow r = RowElements(s.rows[0]);
  EXPECT_EQ(r.unknownBytes, 0);
  return NarrowWide(TrimQuietZones(r.elements));
}

std::string ZintNarrowWide(const std::string& symbology, const std::string& data,
                           const std::vector<std::string>& extra = {}) {
  const ZintRun z = ZintDump(symbology, data, extra);
  EXPECT_TRUE(z.ok) << z.error;
  if (!z.ok || z.rows.empty()) return "";
  return NarrowWide(TrimQuietZones(ModulesToElements(z.rows[0], 1)));
}

struct ZintCase {
  int code, variation, nCheck;
  const char* data;          // as typed here
  const char* symbology;     // zint's name
  const char* zintData;      // as given to zint
  std::vector<std::string> options;
};

void ExpectSameAsZint(const std::vector<ZintCase>& cases) {
  for (const ZintCase& c : cases) {
    SCOPED_TRACE(std::string(c.symbology) + " " + c.data);
    ASSERT_EQ(Encode(c.code, c.variation, c.nCheck, c.data), 0);
    EXPECT_EQ(OurNarrowWide(), ZintNarrowWide(c.symbology, c.zintData, c.options));
  }
}

// The code text refused with a message naming the character.
void ExpectRefused(int c, int v, const std::string& data, const std::string& says) {
  SCOPED_TRACE(data);
  CaptureMessages();
  const size_t before = Messages().size();
  EXPECT_EQ(Encode(c, v, 0, data, 1), 1);
  EXPECT_EQ(cu_len, 0);
  ASSERT_EQ(Messages().size(), before + 1);
  EXPECT_NE(Messages().back().text.find(says), std::string::npos) << Messages().back().text;
}

}  // namespace

TEST(TwoOfFive, BarsEqualZint) {
  ExpectSameAsZint({
      {kCode2Of5, kVar2Of5A, 0, "12", "C25IND", "12", {}},
      {kCode2Of5, kVar2Of5A, 0, "0123456789", "C25IND", "0123456789", {}},
      {kCode2Of5, kVar2Of5B, 0, "7", "C25IATA", "7", {}},
      {kCode2Of5, kVar2Of5B, 0, "0123456789", "C25IATA", "0123456789", {}},
      {kCode2Of5, kVar2Of5Matrix, 0, "5", "C25STANDARD", "5", {}},
      {kCode2Of5, kVar2Of5Matrix, 0, "0123456789", "C25STANDARD", "0123456789", {}},
  });
}

TEST(TwoOfFive, ElementBytesAndText) {
  // Industrial: the start bars inside the data as '-', the stop bars as '*'.
  ASSERT_EQ(Encode(kCode2Of5, kVar2Of5A, 0, "-*"), 0);
  EXPECT_EQ(OurNarrowWide(), "WNWNNN" "WNWNNN" "WNNNWN" "WNNNW");
  // Wide 2.5 times narrow; BW 3 shifts bars only.
  BW = 3;
  ASSERT_EQ(Encode(kCode2Of5, kVar2Of5Matrix, 0, "1", 1), 0);
  const LinearSymbol s = Symbol();
  ASSERT_FALSE(s.rows.empty());
  const std::string row = s.rows[0];
  const std::string expected = {char(143), char(128), char(133), char(128), char(133), char(128),   // start
                                char(143), char(128), char(133), char(128), char(143), char(128),  // 1
                                char(143), char(128), char(133), char(128), char(133)};            // stop
  EXPECT_EQ(row, expected);
  EXPECT_EQ(s.text, "1");
  EXPECT_EQ(s.rows.size(), 2u);  // 10 mm of 10-point rows
}

TEST(TwoOfFive, CharactersOutsideTheSetAreRefused) {
  ExpectRefused(kCode2Of5, kVar2Of5A, "12A4", "character 'A' (character 3");
  ExpectRefused(kCode2Of5, kVar2Of5B, "12 4", "character 0x20");
  ExpectRefused(kCode2Of5, kVar2Of5Matrix, "12-4", "character '-'");
}

TEST(Code11, BarsEqualZint) {
  // The data is drawn as typed, start and stop characters included; zint
  // adds them itself, and no check digit (--vers=2).
  ExpectSameAsZint({
      {kCodeCode11, 0, 0, "*123-45*", "CODE11", "123-45", {"--vers=2"}},
      {kCodeCode11, 0, 0, "*0123456789-*", "CODE11", "0123456789-", {"--vers=2"}},
      {kCodeCode11, 0, 0, "*6-*", "CODE11", "6-", {"--vers=2"}},
  });
}

TEST(Code11, ElementBytes) {
  BW = 2;
  ASSERT_EQ(Encode(kCodeCode11, 0, 0, "*123-45*", 1), 0);
  const LinearSymbol s = Symbol();
  ASSERT_FALSE(s.rows.empty());
  EXPECT_EQ(s.rows[0].size(), 48u);  // six bytes a character, no quiet zone
  for (unsigned char c : s.rows[0]) EXPECT_TRUE(c == 132 || c == 142 || c == 128 || c == 129) << int(c);
  EXPECT_EQ(s.text, "*123-45*");
  ExpectRefused(kCodeCode11, 0, "*12A*", "character 'A'");
}

TEST(Plessey, BarsEqualZint) {
  ExpectSameAsZint({
      {kCodePlessey, 0, 0, "12345", "PLESSEY", "12345", {}},
      {kCodePlessey, 0, 0, "0", "PLESSEY", "0", {}},
      {kCodePlessey, 0, 0, "1", "PLESSEY", "1", {}},
      {kCodePlessey, 0, 0, "A", "PLESSEY", "A", {}},
      {kCodePlessey, 0, 0, "0123456789ABCDEF", "PLESSEY", "0123456789ABCDEF", {}},
      {kCodePlessey, 0, 0, "C0FFEE", "PLESSEY", "C0FFEE", {}},
  });
}

TEST(Plessey, CheckCharactersAndText) {
  struct Case {
    const char* data;
    const char* withCheck;
  };
  const Case cases[] = {{"12345", "123456E"}, {"0", "000"}, {"1", "173"}, {"A", "A9F"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    ASSERT_EQ(Encode(kCodePlessey, 0, 0, c.data, 1), 0);
    EXPECT_EQ(std::string(chMainCode), c.withCheck);
    EXPECT_EQ(Symbol().text, c.data);  // the check characters are not shown
  }
  // Without the check, zint's bars less its eight check bits (16 elements
  // before the termination).
  ASSERT_EQ(Encode(kCodePlessey, 0, 1, "12345", 1), 0);
  std::string zint = ZintNarrowWide("PLESSEY", "12345");
  zint.erase(8 + 8 * 5, 16);
  EXPECT_EQ(OurNarrowWide(), zint);
  EXPECT_EQ(Symbol().text, "12345");
  // Variant 1 groups the text.
  ASSERT_EQ(Encode(kCodePlessey, 1, 1, "1234567", 1), 0);
  EXPECT_EQ(Symbol().text, "123 456 7");
  ExpectRefused(kCodePlessey, 0, "12a45", "character 'a'");
  ExpectRefused(kCodePlessey, 0, "12G45", "character 'G'");
}

TEST(MSI, BarsEqualZint) {
  ExpectSameAsZint({
      {kCodeMSI, kVarMSIStandard, 1, "1234", "MSI_PLESSEY", "1234", {}},  // no check digit
      {kCodeMSI, kVarMSIStandard, 0, "1234", "MSI_PLESSEY", "1234", {"--vers=1"}},
      {kCodeMSI, kVarMSIStandard, 0, "80523", "MSI_PLESSEY", "80523", {"--vers=1"}},
      {kCodeMSI, kVarMSIStandard, 0, "0000", "MSI_PLESSEY", "0000", {"--vers=1"}},
      {kCodeMSI, kVarMSIStandard, 0, "123456789012345678901234567890", "MSI_PLESSEY",
       "123456789012345678901234567890", {"--vers=1"}},
      {kCodeMSI, kVarMSI1010, 0, "1234", "MSI_PLESSEY", "1234", {"--vers=2"}},
      {kCodeMSI, kVarMSI1010, 0, "9876543210", "MSI_PLESSEY", "9876543210", {"--vers=2"}},
      {kCodeMSI, kVarMSIBelgian, 0, "123456", "MSI_PLESSEY", "123456", {"--vers=2"}},
  });
}

TEST(MSI, CheckDigitsAndText) {
  struct Case {
    int variation, nCheck;
    const char* data;
    const char* withCheck;
    const char* text;
  };
  const Case cases[] = {
      {kVarMSIStandard, 0, "1234", "12344", "1234"},
      {kVarMSI1010, 0, "1234", "123448", "12344"},
      {kVarMSIBelgian, 0, "123456", "12345666", "1234-566"},
      {kVarMSIBelgian, 0, "1234567", "12345666", "1234-566"},  // cut to six digits
      {kVarMSIStandard, 0, "1234567890123", "12345678901237", "1234567890123"},
      {kVarMSIStandard, 1, "1234", "1234", "1234"},
      {kVarMSI1010, 1, "1234", "1234", "1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    ASSERT_EQ(Encode(kCodeMSI, c.variation, c.nCheck, c.data, 1), 0);
    EXPECT_EQ(std::string(chMainCode), c.withCheck);
    EXPECT_EQ(Symbol().text, c.text);
  }
  // MSI 1234: the start bit, 0001 0010 0011 0100, the check 0100, the stop bits 00.
  ASSERT_EQ(Encode(kCodeMSI, kVarMSIStandard, 0, "1234"), 0);
  std::string bits;
  const std::string nw = OurNarrowWide();
  for (size_t i = 0; i < nw.size(); i += 2) bits.push_back(nw[i] == 'W' ? '1' : '0');
  EXPECT_EQ(bits, "1" "0001" "0010" "0011" "0100" "0100" "00");
  ExpectRefused(kCodeMSI, kVarMSIStandard, "12.4", "character '.'");
}

// Code10CheckAscii, which no code type selects: the sum of the character
// codes mod 10, appended.
TEST(Plessey, Code10CheckAscii) {
  const struct {
    std::string text, result;
  } cases[] = {{"12345", "123455"}, {"A", "A5"}, {"", "0"}, {"zz", "zz4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetCodeText(c.text);
    EXPECT_EQ(Code10CheckAscii(chMainCode), 0);
    EXPECT_EQ(std::string(chMainCode), c.result);
    EXPECT_EQ(len1, int(c.result.size()));
    EXPECT_EQ(len11, int(c.result.size()));
  }
}
