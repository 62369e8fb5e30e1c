// EAN-13, EAN-8, UPC-A, UPC-E, ISBN, ISSN and ISMN through the dispatcher:
// symbols that zxing-cpp reads back to the full number, bars that match
// zint's, the row layout the renderers count in, the human-readable rows and
// the text above, and the refusals of bad data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/Shared.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"
#include "common/decode.h"
#include "common/elements.h"
#include "common/messages.h"
#include "common/testkit.h"

using namespace qvtest;

namespace {

void setMain(const std::string& s) {
  std::snprintf(chMainCode, sizeof chMainCode, "%s", s.c_str());
  std::snprintf(chMainCode2, sizeof chMainCode2, "%s", s.c_str());
  len1 = len11 = int(std::strlen(chMainCode));
}

void setAddOn(const std::string& s) {
  std::snprintf(chAddCode, sizeof chAddCode, "%s", s.c_str());
  std::snprintf(chAddCode2, sizeof chAddCode2, "%s", s.c_str());
  len2 = len22 = int(std::strlen(chAddCode));
}

// Typical settings: 100 %, bars 20 mm high, text with long guards and marks.
void settings() {
  Siz = 100;
  Hei = 20;
  human = 1;
  flushBars = 1;
  non_light = 1;
  strip_extra = 0;
  BW = 0;
}

// Encodes through the dispatcher; the typed text goes through the split as
// the settings window would give it.
int encode(int c, int v, const std::string& data, const std::string& addOn = "") {
  code = c;
  variation1 = v;
  Gettw(data.c_str(), int(data.size()), addOn.c_str(), int(addOn.size()));
  return QUOrvel();
}

LinearSymbol symbol() { return ReadLinear(chNum, cu_len); }

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(char(c));
  return s;
}

std::string spacers(int n) { return std::string(size_t(n), ';'); }

const std::string SP = "?:;";

// The last row with every bar of the symbol: the band row of UPC-A and of
// the Torvus and CADW variants keeps only a few.
std::string fullBarRow(const LinearSymbol& s) {
  const bool band = code == kCodeUPCA || (code == kCodeEAN13 && (variation1 == kVarEAN13Torvus ||
                                                                 variation1 == kVarEAN13CADW));
  return s.rows[s.rows.size() - (band && human == 1 ? 2 : 1)];
}

std::string modules(const std::string& row) {
  return ElementsToModules(TrimQuietZones(RowElements(row).elements), 330);
}

}  // namespace

TEST(EanUpc, ZxingReadsTheFullNumber) {
  if (!HaveDecoder()) GTEST_SKIP() << "built without zxing-cpp";
  CaptureMessages();
  struct Case {
    int code, variant;
    const char* data;
    const char* addOn;
    const char* format;
    const char* expected;  // zxing's text: the number, then a blank and the add-on
  } cases[] = {
      {kCodeEAN13, kVarEAN13Standard, "590123412345", "", "EAN-13", "5901234123457"},
      {kCodeEAN13, kVarEAN13Standard, "001234567890", "", "EAN-13", "0012345678905"},
      {kCodeEAN13, kVarEAN13Standard, "590123412345", "12", "EAN-13", "5901234123457 12"},
      {kCodeEAN13, kVarEAN13Standard, "400638133393", "12345", "EAN-13", "4006381333931 12345"},
      {kCodeEAN13, kVarEAN13Presscode414, "977123456700", "12345", "EAN-13", "9771234567003 12345"},
      {kCodeEAN13, kVarTextBelowAddon, "977123456700", "07", "EAN-13", "9771234567003 07"},
      {kCodeEAN13, kVarEAN13Torvus, "501234567890", "", "EAN-13", "5012345678900"},
      {kCodeEAN13, kVarEAN13CADW, "501234567890", "54", "EAN-13", "5012345678900 54"},
      {kCodeEAN13, kVarEAN13Peacocks, "12345678", "", "EAN-13", "4850123456781"},
      {kCodeEAN13, kVarEAN13Halfords, "12345", "", "EAN-13", "5015025123455"},
      {kCodeMotherCare, 0, "501234567890", "", "EAN-13", "5012345678900"},
      {kCodeEAN8, kVarEAN8Standard, "1234567", "", "EAN-8", "12345670"},
      {kCodeEAN8, kVarEAN8Standard, "0000001", "", "EAN-8", "00000017"},
      {kCodeEAN8, kVarEAN8WHS6, "12345", "", "EAN-8", "00123457"},
      {kCodeEAN8, kVarEAN8Wickes, "5012345", "", "EAN-8", "50123452"},
      {kCodeMS78, kVarMS8B, "0012345", "", "EAN-8", "00123457"},
      {kCodeUPCA, kVarUPCAStandard, "03600029145", "", "UPC-A", "036000291452"},
      {kCodeUPCA, kVarUPCAStandard, "03600029145", "12", "UPC-A", "036000291452 12"},
      {kCodeUPCA, kVarUPCAGAP, "00000000001", "99999", "UPC-A", "000000000017 99999"},
      {kCodeUPCA, kVarUPCANDC532, "0002812345", "", "UPC-A", "300028123454"},
      {kCodeUPCE, kVarUPCEStandard, "04210000526", "", "UPC-E", "04252614"},  // rule 1
      {kCodeUPCE, kVarUPCEStandard, "01230000045", "", "UPC-E", "01234531"},  // rule 2
      {kCodeUPCE, kVarUPCEStandard, "01234000005", "", "UPC-E", "01234543"},  // rule 3
      {kCodeUPCE, kVarUPCEStandard, "01234500005", "", "UPC-E", "01234558"},  // rule 4
      {kCodeUPCE, kVarUPCEStandard, "14210000008", "", "UPC-E", "14200812"},  // number system 1
      {kCodeUPCE, kVarUPCEStandard, "04210000526", "12", "UPC-E", "04252614 12"},
      {kCodeUPCE, kVarUPCEStandard, "14210000008", "12345", "UPC-E", "14200812 12345"},
      {kCodeUPCE, kVarUPCE8Digit, "0425261", "", "UPC-E", "04252614"},
      {kCodeISBN, kVarISBNOCR, "090123456", "", "EAN-13", "9780901234568"},
      {kCodeISBN, kVarISBN1310, "0-19-853453", "51299", "EAN-13", "9780198534532 51299"},
      {kCodeISBN, kVarISBN13, "979 10 0123456", "", "EAN-13", "9791001234563"},
      {kCodeISBN, kVarISMN, "979-0-1234-5678", "", "EAN-13", "9790123456785"},
      {kCodeISSN, kVarISSNOCR, "0317-8471", "", "EAN-13", "9770317847001"},
      {kCodeISSN, kVarISSNOCR, "031784712", "", "EAN-13", "9770317847124"},
      {kCodeISSN, kVarTextBelowAddon, "0317847", "03", "EAN-13", "9770317847001 03"},
  };
  for (const auto& c : cases) {
    settings();
    ASSERT_EQ(encode(c.code, c.variant, c.data, c.addOn), 0) << c.data;
    LinearSymbol s = symbol();
    ASSERT_GE(s.rows.size(), 2u) << c.data;
    ElementRow row = RowElements(fullBarRow(s));
    EXPECT_EQ(row.unknownBytes, 0) << c.data;
    Bitmap b = RenderElements(row.elements, 30, 200, 60);
    if (c.code == kCodeUPCA && *c.addOn) WritePng(b, OutDir() + "/upca_addon.png");
    Decoded d = *c.addOn ? DecodeBitmapWithAddOn(b, c.format) : DecodeBitmap(b, c.format);
    ASSERT_TRUE(d.ok) << c.data << " " << c.addOn;
    EXPECT_EQ(d.format, c.format) << c.data;
    EXPECT_EQ(d.text, c.expected) << c.data;
  }
  EXPECT_TRUE(Messages().empty());
}

TEST(EanUpc, BarsMatchZint) {
  CaptureMessages();
  struct Case {
    int code;
    const char* data;
    const char* addOn;
    const char* symbology;
    const char* zintData;
    std::vector<std::string> extra;
  } cases[] = {
      {kCodeEAN13, "590123412345", "", "EANX", "590123412345", {}},
      {kCodeEAN13, "590123412345", "12", "EANX", "590123412345+12", {"--addongap=7"}},
      {kCodeEAN13, "978020137962", "90000", "EANX", "978020137962+90000", {"--addongap=7"}},
      {kCodeEAN8, "9638507", "", "EANX", "9638507", {}},
      {kCodeUPCA, "72527273070", "", "UPCA", "72527273070", {}},
      {kCodeUPCA, "03600029145", "12", "UPCA", "03600029145+12", {"--addongap=9"}},
      {kCodeUPCA, "03600029145", "24680", "UPCA", "03600029145+24680", {"--addongap=9"}},
      {kCodeUPCE, "04210000526", "", "UPCE", "0425261", {}},
      {kCodeUPCE, "04210000526", "33", "UPCE", "0425261+33", {"--addongap=10"}},
      {kCodeUPCE, "14210000008", "86104", "UPCE", "1420081+86104", {"--addongap=9"}},
  };
  for (const auto& c : cases) {
    settings();
    ASSERT_EQ(encode(c.code, 0, c.data, c.addOn), 0) << c.data;
    ZintRun z = ZintDump(c.symbology, c.zintData, c.extra);
    ASSERT_TRUE(z.ok) << z.error;
    EXPECT_EQ(DumpLikeZint({modules(fullBarRow(symbol()))}), DumpText(z)) << c.data << " " << c.addOn;
  }
}

TEST(EanUpc, RowLayout) {
  CaptureMessages();
  struct Case {
    int code, variant;
    const char* data;
    const char* addOn;
    std::vector<size_t> rowBytes;  // the distinct rows from the top: row 0, row 1
  } cases[] = {
      {kCodeEAN13, 0, "590123412345", "", {67}},
      {kCodeEAN13, 0, "590123412345", "12", {76, 83}},
      {kCodeEAN13, 0, "590123412345", "12345", {85, 101}},
      {kCodeEAN13, kVarEAN13Presscode414, "590123412345", "12345", {101}},
      {kCodeUPCA, 0, "03600029145", "", {70}},
      {kCodeUPCA, 0, "03600029145", "12", {78, 85}},  // the add-on 9 modules off
      {kCodeUPCA, kVarUPCANDC532, "0002812345", "", {67}},
      {kCodeEAN8, 0, "1234567", "", {47}},
      {kCodeEAN8, kVarEAN8Wickes, "1234567", "", {53}},
      {kCodeMS78, 0, "1234567", "", {53}},
      {kCodeUPCE, 0, "04210000526", "", {37}},
      {kCodeUPCE, 0, "04210000526", "12", {46, 56}},
      {kCodeUPCE, 0, "04210000526", "12345", {55, 73}},
  };
  for (const auto& c : cases) {
    settings();
    human = 0;
    ASSERT_EQ(encode(c.code, c.variant, c.data, c.addOn), 0) << c.data;
    LinearSymbol s = symbol();
    EXPECT_TRUE(s.text.empty());
    const size_t distinct = c.rowBytes.size();
    ASSERT_GE(s.rows.size(), distinct + 1) << c.data;
    for (size_t i = 0; i < distinct; ++i) EXPECT_EQ(s.rows[i].size(), c.rowBytes[i]) << c.data << " row " << i;
    // The rows below repeat the last distinct row. Copies go on while the
    // stacked height, counted from one row pitch (two with the add-on row),
    // stays within 20 mm: 6 rows of 3.527 mm.
    for (size_t i = distinct; i < s.rows.size(); ++i) EXPECT_EQ(s.rows[i], s.rows[distinct - 1]) << c.data;
    EXPECT_EQ(s.rows.size(), 6u) << c.data;
  }

  // The add-on digits stand in row 0, over the add-on, with the right mark.
  settings();
  encode(kCodeEAN13, 0, "590123412345", "12");
  EXPECT_EQ(symbol().rows[0].substr(67), ";;;;1;;2<");
  non_light = 0;
  encode(kCodeEAN13, 0, "590123412345", "12");
  EXPECT_EQ(symbol().rows[0].substr(67), ";;;;1;;2;");
  encode(kCodeUPCE, 0, "04210000526", "12345");
  EXPECT_EQ(symbol().rows[0].substr(37), ";;;;1;;2;;3;;4;;5<");

  // A bar height below one row still gives row 0 and a copy.
  settings();
  human = 0;
  Hei = 1;
  encode(kCodeEAN13, 0, "590123412345");
  EXPECT_EQ(symbol().rows.size(), 2u);
  encode(kCodeEAN13, 0, "590123412345", "12");
  EXPECT_EQ(symbol().rows.size(), 3u);
  // An unbounded bar height fills the buffer with whole rows only.
  Hei = 1e9;
  encode(kCodeEAN13, 0, "590123412345", "12345");
  EXPECT_LE(cu_len, kElementSize);
  EXPECT_EQ(chNum[cu_len - 1], 13);
  EXPECT_TRUE(Messages().empty());
}

TEST(EanUpc, BarBytesAndWidthSteps) {
  settings();
  human = 0;
  encode(kCodeEAN13, 0, "590123412345");
  EXPECT_STREQ(chMainCode, "5901234123457");
  const std::string row0 = symbol().rows[0];
  EXPECT_EQ(row0.substr(0, 9), bytes({'?', '=', ';', ';', ';', ';', 190, ';', 190}));
  EXPECT_EQ(row0.substr(33, 5), bytes({';', 190, ';', 190, ';'}));
  EXPECT_EQ(row0.substr(62), bytes({190, ';', 190, '?', '='}));
  BW = 2;
  encode(kCodeEAN13, 0, "590123412345", "12");
  for (const std::string& row : symbol().rows)
    for (unsigned char b : row) {
      EXPECT_NE(b, 254);  // three-module bars are 202 + 2
      EXPECT_TRUE(b < 190 || b == 190 || b == 192 || b == 198 || b == 204 || b == 210 || b == 216 || b == 222 ||
                  b == 229 || b == 234)
          << int(b);
    }
  // The two-module bar of the add-on start guard: a plain 190, then 190 + 2.
  const std::string row1 = symbol().rows[1];
  EXPECT_EQ(row1.substr(67, 4), bytes({192, ';', 190, 192}));
}
