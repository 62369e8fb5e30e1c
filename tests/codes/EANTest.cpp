// EAN-13, EAN-8, UPC-A, UPC-E, ISBN, ISSN and ISMN through the dispatcher:
// symbols that zxing-cpp reads back to the full number, bars that match
// zint's, the row layout the renderers count in, the human-readable rows and
// the text above, and the refusals of bad data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/EANFamily.h"
#include "codes/Encoders.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/Messages.h"
#include "common/TestKit.h"

using namespace qvtest;

namespace {

// Fills both main-code buffers and both lengths directly, without Gettw, for tests that call
// single routines such as UPRecon or EAN13. snprintf cuts an overlong string at the buffer size,
// and taking the length from the buffer afterwards keeps len1 and len11 in step with what was
// really stored.
void setMain(const std::string& s) {
  std::snprintf(chMainCode, sizeof chMainCode, "%s", s.c_str());
  std::snprintf(chMainCode2, sizeof chMainCode2, "%s", s.c_str());
  len1 = len11 = int(std::strlen(chMainCode));
}

// The same for the add-on. An empty string gives len2 and len22 of 0, which is how the direct-call
// test asks for a symbol without an add-on.
void setAddOn(const std::string& s) {
  std::snprintf(chAddCode, sizeof chAddCode, "%s", s.c_str());
  std::snprintf(chAddCode2, sizeof chAddCode2, "%s", s.c_str());
  len2 = len22 = int(std::strlen(chAddCode));
}

// Typical settings: 100 %, bars 20 mm high, text with long guards and marks.
void settings() {
  // Puts the shared option globals back to known values, since the tests change them as they go.
  // An override such as human = 0 must therefore come after this call. It leaves code, variation1,
  // nu and the fonts as they are.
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
  // The type and variant are set before the data is split and dispatched. The result stays in
  // globals: on 0 the rows stand in the first cu_len bytes of chNum and the completed number in
  // chMainCode; refused data returns 1 and leaves cu_len at 0.
  code = c;
  variation1 = v;
  Gettw(data.c_str(), int(data.size()), addOn.c_str(), int(addOn.size()));
  return QUOrvel();
}

// Reads whatever the latest encoding left in chNum, so it has to be called after encode() and
// before the next one.
LinearSymbol symbol() { return ReadLinear(chNum, cu_len); }

// Builds strings from byte values above 127, such as the bar byte 190, which can't be written as
// plain characters.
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
  // Depends on code, variation1 and human as they stand at the time of the call, so call it before
  // the next encode(). The band row exists only with human = 1; it is then the last row and the
  // full bars are one row above it, which needs at least two rows.
  const bool band = code == kCodeUPCA || (code == kCodeEAN13 && (variation1 == kVarEAN13Torvus ||
                                                                 variation1 == kVarEAN13CADW));
  return s.rows[s.rows.size() - (band && human == 1 ? 2 : 1)];
}

// Gives a row as a string of 1 for a bar module and 0 for a space module. Quiet zones are trimmed
// first, so rows with different margins, or zint's dump, can be compared position by position.
std::string modules(const std::string& row) {
  return ElementsToModules(TrimQuietZones(RowElements(row).elements), 330);
}

}  // namespace

// A full round trip per case: encode, take one full bar row, draw it and let zxing read it. The
// comparison with the expected number covers the completed digits as well as the bars.
TEST(EanUpc, ZxingReadsTheFullNumber) {
  CaptureMessages();
  struct Case {
    int code, variant;
    // Typed without the check digit in nearly every case. Some variants also put digits in front:
    // Peacocks turns 12345678 into 4850 + 12345678 + check 1, Halfords turns 12345 into 5015025 +
    // 12345 + check 5, WHS6 gives 00 + 12345 + 7, and NDC532 gives 3 + 0002812345 + 4.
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
    // Two rows are the least that fullBarRow can work with when the symbol has a band row, because
    // it then steps back two from the end.
    ASSERT_GE(s.rows.size(), 2u) << c.data;
    ElementRow row = RowElements(fullBarRow(s));
    // A byte the element reader has no width for would shift the bars after it, so it is reported
    // here before the decoder gets a distorted picture.
    EXPECT_EQ(row.unknownBytes, 0) << c.data;
    Bitmap b = RenderElements(row.elements, 30, 200, 60);
    // Leaves a picture of the UPC-A symbol with add-on in the output folder, to be looked at by
    // eye; no assertion depends on it.
    if (c.code == kCodeUPCA && *c.addOn) WritePng(b, OutDir() + "/upca_addon.png");
    Decoded d = *c.addOn ? DecodeBitmapWithAddOn(b, c.format) : DecodeBitmap(b, c.format);
    ASSERT_TRUE(d.ok) << c.data << " " << c.addOn;
    EXPECT_EQ(d.format, c.format) << c.data;
    EXPECT_EQ(d.text, c.expected) << c.data;
  }
  EXPECT_TRUE(Messages().empty());
}

// The first digit is carried by the parity of the left half only: every
// row of the parity table reads back as its digit.
TEST(EanUpc, Ean13EveryLeadingDigitReadsBack) {
  CaptureMessages();
  for (char first = '0'; first <= '9'; ++first) {
    const std::string data = std::string(1, first) + "12345678901";
    settings();
    ASSERT_EQ(encode(kCodeEAN13, kVarEAN13Standard, data), 0) << data;
    // The encoder has appended the check digit to chMainCode, and that completed number is what
    // zxing must return. The next assertion is needed because an encoder that altered the first
    // twelve digits would otherwise be compared with its own altered number.
    const std::string number = chMainCode;
    ASSERT_EQ(number.substr(0, 12), data);
    Bitmap b = RenderElements(RowElements(fullBarRow(symbol())).elements, 30, 200, 60);
    Decoded d = DecodeBitmap(b, "EAN-13");
    ASSERT_TRUE(d.ok) << data;
    EXPECT_EQ(d.text, number) << data;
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
    // UPC-E goes to zint already compressed, while this code is given the eleven UPC-A digits:
    // 04210000526 here is 0425261 there. Equal bars thus prove the compression too.
    const char* zintData;
    // Zint has to be told the distance to the add-on that this code uses: 7 modules for EAN, 9 for
    // UPC-A, and for UPC-E 10 before two digits but 9 before five.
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
    // With an EAN-13 or UPC-E add-on, row 0 carries the add-on digits as text and row 1 the add-on
    // bars, hence two sizes. Two digits add the nine bytes ;;;;1;;2< to row 0 (67 + 9 = 76, 37 + 9
    // = 46), five digits add eighteen (85 and 55). A single size means that row 0 already is the
    // row that gets repeated.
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
    // Switching the text off removes the text and band rows, so the rows counted below are just
    // the layout rows and their copies.
    human = 0;
    ASSERT_EQ(encode(c.code, c.variant, c.data, c.addOn), 0) << c.data;
    LinearSymbol s = symbol();
    EXPECT_TRUE(s.text.empty());
    const size_t distinct = c.rowBytes.size();
    // At least one row beyond the distinct ones must exist, or the comparison of the copies below
    // would pass without comparing anything.
    ASSERT_GE(s.rows.size(), distinct + 1) << c.data;
    for (size_t i = 0; i < distinct; ++i) EXPECT_EQ(s.rows[i].size(), c.rowBytes[i]) << c.data << " row " << i;
    // The rows below repeat the last distinct row. Copies go on while the
    // stacked height, counted from one row pitch (two with the add-on row),
    // stays within 20 mm: 6 rows of 3.527 mm.
    for (size_t i = distinct; i < s.rows.size(); ++i) EXPECT_EQ(s.rows[i], s.rows[distinct - 1]) << c.data;
    // Five rows stand 5 x 3.527 = 17.6 mm high, which is within 20, so a sixth is added; six stand
    // 21.2 mm and end the copying. With an add-on the count starts from two pitches, and the total
    // is six again.
    EXPECT_EQ(s.rows.size(), 6u) << c.data;
  }

  // The add-on digits stand in row 0, over the add-on, with the right mark.
  settings();
  encode(kCodeEAN13, 0, "590123412345", "12");
  // The EAN-13 row is 67 bytes long, so what follows from index 67 is the add-on part alone. The
  // closing < is the mark that non_light = 1 asks for; with 0 an ordinary spacer takes its place
  // and the row keeps its length.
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
  // One row more than without an add-on: the digit row, the bar row and the one copy that is made
  // whatever the height.
  EXPECT_EQ(symbol().rows.size(), 3u);
  // An unbounded bar height fills the buffer with whole rows only.
  for (double height : {1e9, 1e300}) {
    // 1e300 fits no integer type, so this also covers a height that could not be turned into a
    // whole number of rows.
    Hei = height;
    encode(kCodeEAN13, 0, "590123412345", "12345");
    EXPECT_LE(cu_len, kElementSize);
    // The longest row here has 101 bytes and ends in a carriage return, 102 in all. Fewer than 102
    // bytes left free means that no further row would have fitted, and the closing 13 below shows
    // that the last one was not cut.
    EXPECT_GT(cu_len, kElementSize - 102);
    EXPECT_EQ(chNum[cu_len - 1], 13);
  }
  // A size of 0 never reaches the height: one copy, not a full buffer.
  Siz = 0;
  Hei = 20;
  encode(kCodeUPCE, 0, "04210000526");
  EXPECT_EQ(symbol().rows.size(), 2u);
  EXPECT_TRUE(Messages().empty());
}

TEST(EanUpc, BarBytesAndWidthSteps) {
  settings();
  human = 0;
  encode(kCodeEAN13, 0, "590123412345");
  EXPECT_STREQ(chMainCode, "5901234123457");
  const std::string row0 = symbol().rows[0];
  // The three slices pin the 67 bytes of an EAN-13 row: two margin bytes, four spacers and a
  // three-byte guard make 9; six characters of four bytes reach 33; the five-byte centre reaches
  // 38; six more characters reach 62; then a three-byte guard and two margin bytes.
  EXPECT_EQ(row0.substr(0, 9), bytes({'?', '=', ';', ';', ';', ';', 190, ';', 190}));
  EXPECT_EQ(row0.substr(33, 5), bytes({';', 190, ';', 190, ';'}));
  EXPECT_EQ(row0.substr(62), bytes({190, ';', 190, '?', '='}));
  // From here bars are drawn two steps wider, which shows as 2 added to the bar bytes. Spaces keep
  // their bytes.
  BW = 2;
  encode(kCodeEAN13, 0, "590123412345", "12");
  for (const std::string& row : symbol().rows)
    for (unsigned char b : row) {
      EXPECT_NE(b, 254);  // three-module bars are 202 + 2
      // Bytes below 190 are spaces, margin bytes, add-on digits and marks. From 190 up just the
      // listed bar bytes may occur, for example 192 = 190 + 2 and 204 = 202 + 2. The loop variable
      // is unsigned because a signed char would make the bar bytes negative and let them pass as
      // smaller than 190.
      EXPECT_TRUE(b < 190 || b == 190 || b == 192 || b == 198 || b == 204 || b == 210 || b == 216 || b == 222 ||
                  b == 229 || b == 234)
          << int(b);
    }
  // The two-module bar of the add-on start guard: a plain 190, then 190 + 2.
  const std::string row1 = symbol().rows[1];
  EXPECT_EQ(row1.substr(67, 4), bytes({192, ';', 190, 192}));
}

namespace {

// Indexes of the long guard bars (238) in a row.
std::vector<size_t> longBars(const std::string& row) {
  std::vector<size_t> at;
  // The cast matters where char is signed: byte 238 would read as -18 and never match.
  for (size_t i = 0; i < row.size(); ++i)
    if (static_cast<unsigned char>(row[i]) == 238) at.push_back(i);
  return at;
}

}  // namespace

TEST(EanUpc, HumanReadableRows) {
  CaptureMessages();
  // These follow from the row layout: the first guard starts after two margin bytes and four
  // spacers, at 6; the centre has its bars at 34 and 36; the last guard starts at 62. The odd
  // index between each pair is the space.
  const std::vector<size_t> eanGuards = {6, 8, 34, 36, 62, 64};
  struct Case {
    int code, variant;
    const char* data;
    const char* addOn;
    // nonLight controls the closing < of the text, and strip together with flush = 0 gives the
    // bare number without spacers. flush alone does not decide the long guards: EAN-13 with a
    // two-digit add-on has them at flush 0, and UPC-E with a five-digit add-on has none at flush
    // 1.
    int nonLight, strip, flush;
    // For EAN-13 the digits are spaced to sit under their halves: the leading digit, seven
    // spacers, six digits, five spacers, six digits. The gaps differ by variant, so the strings
    // are compared byte for byte.
    std::string text;
    // Byte indexes as longBars returns them, counted from the start of the row with its margin; an
    // empty list means that no bar is lengthened.
    std::vector<size_t> guards;  // long bars of the last bar row
  } cases[] = {
      {kCodeEAN13, 0, "590123412345", "", 1, 0, 1, "5" + spacers(7) + "901234" + spacers(5) + "123457;;;<", eanGuards},
      {kCodeEAN13, 0, "590123412345", "", 0, 0, 1, "5" + spacers(7) + "901234" + spacers(5) + "123457;;;", eanGuards},
      {kCodeEAN13, 0, "590123412345", "", 1, 1, 0, "5901234123457<", {}},
      {kCodeEAN13, 0, "590123412345", "12", 1, 0, 0, "5" + spacers(7) + "901234" + spacers(5) + "123457;;;?=?=",
       eanGuards},
      {kCodeEAN13, kVarEAN13Peacocks, "12345678", "", 1, 0, 1, spacers(7) + "485012" + spacers(5) + "3456781;;;",
       {6, 8, 62, 64}},
      {kCodeEAN13, kVarEAN13Debenhams, "501234567890", "", 0, 1, 0, "2;;;;;3456;;;;;789;;;;;00", {}},
      {kCodeISBN, kVarISBN13, "978090123456", "", 1, 0, 1, "9" + spacers(8) + "780901" + spacers(4) + "234568;;;<",
       eanGuards},
      {kCodeEAN8, 0, "1234567", "", 1, 0, 1, ">;;;;1234;;;;5670;;;<", {2, 4, 22, 24, 42, 44}},
      {kCodeEAN8, kVarEAN8WPC, "1234567", "", 1, 0, 1, ">;;;1234;;;;;5670;;;<", {2, 4, 22, 24, 42, 44}},
      {kCodeEAN8, kVarEAN8WHS6, "12345", "", 0, 0, 1, SP + ";;;" + SP + ";;;123457;;;" + SP, {2, 4, 42, 44}},
      {kCodeEAN8, kVarEAN8ASDA, "1234567", "AZ", 0, 0, 0, "A;;;1234;;;;5670;;;Z", {}},
      {kCodeEAN8, kVarEAN8ASDA, "1234567", "", 0, 0, 0, SP + ";;;1234;;;;5670;;;" + SP, {}},  // no zero bytes
      {kCodeEAN8, kVarEAN8Wickes, "1234567", "", 1, 0, 1, "W;;;" + SP + "=;234;;;;;567;;;" + SP + ";;W", {3, 5, 43, 45}},
      {kCodeMS78, kVarMS7C, "1234567", "", 1, 0, 0,
       ";'" + spacers(8) + bytes({176, 177, 178, 179}) + spacers(5) + bytes({180, 181, 174}) + spacers(8) + "&", {}},
      {kCodeEAN8, kVarEAN8Wickes, "1234567", "", 1, 0, 1, "W;;;" + SP + "=;234;;;;;567;;;" + SP + ";;W", {3, 5, 43, 45}},
      {kCodeMS78, kVarMS7C, "1234567", "", 1, 0, 0,
       ";'" + spacers(8) + bytes({176, 177, 178, 179}) + spacers(5) + bytes({180, 181, 174}) + spacers(8) + "&", {}},
      {kCodeMS78, kVarMS8B, "0012345", "", 1, 0, 1,
       "M;;;;;" + bytes({174, 174, 175, 176}) + ";;;;" + bytes({177, 178, 179, 181}) + ";;;;S", {5, 7, 45, 47}},
      {kCodeUPCA, 0, "03600029145", "", 1, 0, 1, "0" + spacers(8) + SP + "36000;;;;29145" + SP + ";;;2", {34, 36}},
      {kCodeUPCA, kVarUPCANDC532, "0002812345", "", 1, 0, 0, "3;;;;;" + SP + "00028-123-45" + SP + "4", {}},
      {kCodeUPCE, 0, "04210000526", "", 1, 0, 1, "0;;;;425261;;;;;;4", {2, 4, 30, 32, 34}},
      {kCodeUPCE, 0, "04210000526", "12345", 1, 0, 1, "0;;;;425261;;;;;;4", {}},
  };
  for (const auto& c : cases) {
    settings();
    // These three must follow settings(), which would overwrite them.
    non_light = c.nonLight;
    strip_extra = c.strip;
    flushBars = c.flush;
    ASSERT_EQ(encode(c.code, c.variant, c.data, c.addOn), 0) << c.data;
    LinearSymbol s = symbol();
    EXPECT_EQ(s.text, c.text) << c.code << "/" << c.variant << " " << c.data;
    // The ASDA variant takes its marks from the add-on, so AZ gives an A in front and a Z behind.
    // With an empty add-on there is no character to copy, and the filler bytes of SP have to stand
    // there instead of zeros.
    EXPECT_EQ(std::find(chNum, chNum + cu_len, 0), chNum + cu_len) << "a zero byte would end the text early";
    EXPECT_EQ(longBars(fullBarRow(s)), c.guards) << c.code << "/" << c.variant << " " << c.data;
  }
}

TEST(EanUpc, BandRows) {
  CaptureMessages();
  settings();
  encode(kCodeUPCA, 0, "03600029145");
  LinearSymbol s = symbol();
  const std::string band = s.rows.back();
  // The band row has fewer bytes than the 70 of the full row because its middle is blank, yet it
  // must cover the same width. That is why the comparison below is made in modules, not bytes.
  ASSERT_EQ(band.size(), 66u);
  // Guards and the first and last characters keep their bars, at the places
  // of the full row (whose quiet zone is as wide).
  const std::string full = modules(fullBarRow(s)), kept = modules(band);
  ASSERT_EQ(kept.size(), full.size());
  for (size_t i = 0; i < full.size(); ++i) {
    // Ten modules are kept at either side: 3 of the guard and 7 of the outer character. The 75
    // between them out of 95 must be blank.
    const bool keeps = i < 10 || i >= full.size() - 10;
    EXPECT_EQ(kept[i], keeps ? full[i] : '0') << i;
  }
  // The outer guards already continue down through the band row, so in the row above it just the
  // two centre bars need to be long.
  EXPECT_EQ(longBars(fullBarRow(s)), std::vector<size_t>({34, 36}));

  // With an add-on the add-on bars run on through the band, in place.
  encode(kCodeUPCA, 0, "03600029145", "12");
  s = symbol();
  EXPECT_EQ(RowElements(s.rows.back()).unknownBytes, 0);
  const std::string fullRow = modules(fullBarRow(s)), bandRow = modules(s.rows.back());
  // The last 20 modules are a two-digit add-on: start guard 4, digit 7, separator 2, digit 7.
  EXPECT_EQ(bandRow.substr(bandRow.size() - 20), fullRow.substr(fullRow.size() - 20));
  EXPECT_EQ(bandRow.size(), fullRow.size());

  // Torvus: only the outer guards, long, run into the text.
  settings();
  strip_extra = 1;
  encode(kCodeEAN13, kVarEAN13Torvus, "501234567890");
  s = symbol();
  EXPECT_EQ(s.text, SP + ";;;;501;23;45;6;78;90;0<");
  const std::string torvus = s.rows.back();
  EXPECT_EQ(longBars(torvus), std::vector<size_t>({7, 9, 63, 65}));
  // 3 + 89 + 3 = 95 modules, the full EAN-13 width, so the two guards stand exactly below those of
  // the rows above.
  EXPECT_EQ(modules(torvus), "101" + std::string(89, '0') + "101");
  EXPECT_TRUE(longBars(s.rows[s.rows.size() - 2]).empty());
  // settings() is not called again here, so strip_extra is still 1 for the CADW case.
  flushBars = 0;
  encode(kCodeEAN13, kVarEAN13CADW, "501234567890", "12345");
  s = symbol();
  EXPECT_EQ(s.text, "5" + spacers(8) + "012345" + spacers(4) + "678900;;;?=");
  // A blank main part, then the add-on's 16 bars and 15 spaces.
  EXPECT_EQ(RowElements(s.rows.back()).elements.size(), 1 + 16 + 15u);
}

TEST(EanUpc, CharacterBlanksAreSevenModulesOfSpace) {
  // Each digit's blank in set A, B (written as A) and C: four space bytes
  // as wide as the character, 7 modules, read from chAddCode while nu is 1.
  const int module = charToWidth(';');
  // Spaces have negative widths and bars positive ones. The sums below are compared with 7 *
  // module, which is negative too, so a bar byte slipped into a blank would show.
  ASSERT_LT(module, 0);
  // The writers append at cu_len, so it is set to 0 first and chNum then holds just this one
  // character's bytes.
  auto blank = [](int (*writer)(int), int position) {
    cu_len = 0;
    writer(position);
    return std::string(reinterpret_cast<const char*>(chNum), size_t(cu_len));
  };
  setMain("0123456789");
  setAddOn("98765");
  for (int n : {0, 1}) {
    // nu chooses the source of the digit: 0 reads chMainCode, which has ten digits here, and 1
    // reads chAddCode, which has five. That is why the position loop has two limits.
    nu = n;
    for (int position = 0; position < (n ? 5 : 10); ++position) {
      const std::string a = blank(spacesetA, position), b = blank(spacesetB, position);
      EXPECT_EQ(b, a) << position;
      ASSERT_EQ(a.size(), 4u) << position;
      int width = 0;
      for (char c : a) width += charToWidth(static_cast<unsigned char>(c));
      EXPECT_EQ(width, 7 * module) << "nu " << n << " position " << position;
      // Set C belongs to the right half of the main number; add-on digits use sets A and B only,
      // so there is nothing to compare for nu = 1.
      if (n == 0) {
        const std::string c = blank(spacesetC, position);
        width = 0;
        for (char e : c) width += charToWidth(static_cast<unsigned char>(e));
        EXPECT_EQ(width, 7 * module) << position;
      }
    }
  }
  // nu is a global that later encodings would see, so it goes back to the main number before the
  // remaining calls, which also read chMainCode.
  nu = 0;
  EXPECT_EQ(blank(spacesetB, 12), "") << "no digit there";
  // EaSpace: the left-half character's blank in its parity (4 is ABAABB).
  setMain("4012345678901");
  // Sets A and B were shown above to give equal blanks, so comparing with set A is enough
  // whichever parity the position has. Position 0 is the digit carried by parity and 7 lies in the
  // right half; for both, EaSpace writes nothing.
  for (int position = 1; position <= 6; ++position) EXPECT_EQ(blank(EaSpace, position), blank(spacesetA, position));
  EXPECT_EQ(blank(EaSpace, 0), "");
  EXPECT_EQ(blank(EaSpace, 7), "");
}

TEST(EanUpc, TextAboveIsbnIssnIsmn) {
  CaptureMessages();
  // The bar font has letter glyphs at these codes: [ is I, _ is S, ] is B, ^ is N and 96 is M. In
  // the same way % stands for a check character X. The last part of the test shows the plain
  // letters that replace them in another font.
  const std::string isbn = "[_]^ ", issn = "[__^ ", ismn = bytes({'[', '_', 96, '^', ' '});
  struct Case {
    int code, variant;
    const char* typed;
    const char* ean;   // the 13 digits encoded
    // The text above has its own check character. For 090123456 the ISBN-10 weights 10 down to 2
    // give 158, which is 4 modulo 11, so the text ends in 7, while the EAN number in the bars ends
    // in 8. For 390123456 the sum 188 leaves 1, so the check is 10, written X.
    std::string head;  // chHeadCode, the carriage return included
  } cases[] = {
      {kCodeISBN, kVarISBNOCR, "090123456", "9780901234568", isbn + "0-901234-56-7\r"},
      {kCodeISBN, kVarISBNOCR, "390123456", "9783901234569", isbn + "3-901234-56-%\r"},
      {kCodeISBN, kVarISBNOCRBTypeK, "880123456", "9788801234565", isbn + "88-01-23456-2\r"},
      {kCodeISBN, kVarISBN1310, "800123456", "9788001234563", isbn + "8-00-123456-8\r"},  // group outside the table
      {kCodeISBN, kVarISBNOCR, "578123456", "9785781234561", isbn + "5-78-123456-%\r"},
      {kCodeISBN, kVarISBNOCR, "0-19-853453", "9780198534532", isbn + "0-19-853453-1\r"},  // typed hyphens unused
      {kCodeISBN, kVarISBN13, "978090123456", "9780901234568", isbn + "978-0-901234-56-8\r"},
      {kCodeISBN, kVarISBN13, "978 0 90 123456", "9780901234568", isbn + "978-0-90-123456-8\r"},
      {kCodeISBN, kVarISBN13, "979100123456", "9791001234563", isbn + "979-1-00-123456-3\r"},
      {kCodeISBN, kVarISBN13, "978598123456", "9785981234569", isbn + "978-5-9812345-6-9\r"},
      {kCodeISBN, kVarISMN, "979012345678", "9790123456785", ismn + "979-0-1234-5678-5\r"},
      {kCodeISBN, kVarISMN, "979002345678", "9790023456786", ismn + "979-0-023-45678-6\r"},
      {kCodeISBN, kVarISMN, "979 0 9 123456 7", "9790912345672", ismn + "979-0-9-123456-7-2\r"},
      // A typed check digit gives way to the computed one: it is not shown twice.
      {kCodeISBN, kVarISBN13, "978-0-306-40615-7", "9780306406157", isbn + "978-0-306-40615-7\r"},
      {kCodeISBN, kVarISBN13, "978-0-306-40615-9", "9780306406157", isbn + "978-0-306-40615-7\r"},
      {kCodeISBN, kVarISMN, "979-0-9-123456-7-2", "9790912345672", ismn + "979-0-9-123456-7-2\r"},
      {kCodeISSN, kVarISSNOCR, "0317847", "9770317847001", issn + "0317-8471\r"},
      {kCodeISSN, kVarISSNNoText, "031784712", "9770317847124", issn + "0317-8471\r"},
      {kCodeISSN, kVarISSNOCR, "2434561", "9772434561006", issn + "2434-561%\r"},
  };
  // Text above and below in the bar font: its letter glyphs stay.
  std::memcpy(defFont, "\x07Quorvel", 8);
  for (const auto& c : cases) {
    settings();
    std::memcpy(fontBelow, defFont, 8);
    // Font names begin with a length byte, here 9 and then nine letters, which is why ten bytes
    // are copied. The name differs from the font below on purpose: only then does the comparison
    // at the end of the loop prove that the encoder changed it.
    std::memcpy(fontAbove, "\x09Helvetica", 10);
    ASSERT_EQ(encode(c.code, c.variant, c.typed), 0) << c.typed;
    EXPECT_EQ(std::string(chHeadCode), c.head) << c.typed;
    const int before = int(c.head.size()) - 1;
    // For ISSN len3 counts the carriage return as well: 5 characters of the word and blank, 9 of
    // the number and 1 give 15. For the others it stops before the return.
    EXPECT_EQ(len3, c.code == kCodeISSN ? 15 : before) << c.typed;
    EXPECT_STREQ(chMainCode, c.ean) << c.typed;
    EXPECT_EQ(std::memcmp(fontAbove, fontBelow, 8), 0) << "the text above takes the font below";
  }
  encode(kCodeISBN, kVarISMN, "979 0 9 123456 7");
  EXPECT_STREQ(chMainCode2, "979-0-9-123456-7") << "blanks of the typed copy become hyphens";

  // With another font below the glyphs become plain letters.
  std::memcpy(fontBelow, "\x04OCRB", 5);
  encode(kCodeISBN, kVarISBNOCR, "390123456");
  EXPECT_STREQ(chHeadCode, "ISBN 3-901234-56-X\r");
  encode(kCodeISBN, kVarISMN, "979012345678");
  EXPECT_STREQ(chHeadCode, "ISMN 979-0-1234-5678-5\r");
  encode(kCodeISSN, kVarISSNOCR, "2434561");
  EXPECT_STREQ(chHeadCode, "ISSN 2434-561X\r");
  EXPECT_TRUE(Messages().empty());
}

TEST(EanUpc, TenCharacterIsmnWithTheLetterM) {
  // Published ten-character ISMNs: M counts 3 in the check digit. Without
  // typed separators the publisher takes its length from its first digit;
  // typed ones are kept.
  const std::string word = bytes({'[', '_', 96, '^', ' ', 96});
  struct Case {
    const char* typed;
    // The first digit after M sets the publisher's length when no separators are typed: 2 gives
    // four digits, 2306-7118, and 0 gives three, 001-23456. The check digit comes from weights 3
    // and 1 in turn with M as 3: M23067118 sums to 9+2+9+0+18+7+3+1+24 = 73, so 7 completes it to
    // 80.
    std::string head;
    const char* plain;  // the text above in another font
  } cases[] = {
      {"M23067118", word + "-2306-7118-7\r", "ISMN M-2306-7118-7\r"},
      {"M 2306 7118", word + "-2306-7118-7\r", "ISMN M-2306-7118-7\r"},
      {"M-345-24680", word + "-345-24680-5\r", "ISMN M-345-24680-5\r"},
      {"M00123456", word + "-001-23456-6\r", "ISMN M-001-23456-6\r"},
  };
  std::memcpy(defFont, "\x07Quorvel", 8);
  for (const auto& c : cases) {
    for (bool barFontBelow : {true, false}) {
      // genISMN is called without Gettw, so its two inputs are prepared by hand: chMainCode
      // without separators and chMainCode2 as typed, from which the typed grouping is taken.
      std::string digits;
      for (const char* t = c.typed; *t; ++t)
        if (*t != ' ' && *t != '-') digits += *t;
      std::snprintf(chMainCode, sizeof chMainCode, "%s", digits.c_str());
      std::snprintf(chMainCode2, sizeof chMainCode2, "%s", c.typed);
      len1 = len11 = int(digits.size());
      if (barFontBelow) std::memcpy(fontBelow, "\x07Quorvel", 8);
      else std::memcpy(fontBelow, "\x04OCRB", 5);
      std::memcpy(fontAbove, fontBelow, 8);
      ASSERT_EQ(genISMN(), 0);
      EXPECT_EQ(std::string(chHeadCode), barFontBelow ? c.head : std::string(c.plain)) << c.typed;
      // Holds for both fonts, because a glyph and the letter it stands for take one byte each and
      // the two expected strings are equally long.
      EXPECT_EQ(len3, int(c.head.size()) - 1) << c.typed;
      // The M is replaced by 0, the digit that stands for it in the 979-0 form, and the digits
      // behind it keep their places.
      EXPECT_EQ(chMainCode[0], '0') << c.typed;
      EXPECT_EQ(std::string(chMainCode + 1), digits.substr(1)) << "the check digit is not left behind";
      EXPECT_EQ(std::strchr(chMainCode2, ' '), nullptr) << c.typed;
    }
  }
}

TEST(EanUpc, HyphenationGroups) {
  // Boundaries of the registration groups the table holds, through ISBN-13
  // entry: 978 and nine digits.
  struct Case {
    const char* nine;
    // A number outside the ranges of a longer group falls back to a one-digit group: 981400000 is
    // split as 981-4000-00, but 981410000 as 9-81-410000. The pairs in the table stand on the two
    // sides of such limits, or of a change in the publisher's length.
    const char* hyphenated;  // without the prefix and check
  } cases[] = {
      {"019999999", "0-19-999999"},   {"020000000", "0-200-00000"},  {"384999999", "3-8499-9999"},
      {"485000000", "4-85000-000"},   {"494999999", "4-949999-99"},  {"495000000", "4-9500000-0"},
      {"283999999", "2-8399-9999"},   {"284000000", "2-84000-000"},  {"109999999", "1-09-999999"},
      {"186970000", "1-86970-000"},   {"186980000", "1-869800-00"},  {"199900000", "1-9990000-0"},
      {"889500000", "88-95000-00"},   {"889400000", "88-940000-0"},  {"888400000", "88-8400-000"},
      {"882000000", "88-200-0000"},   {"908100000", "90-810000-0"},  {"908200000", "9-08-200000"},
      {"919700000", "91-970000-0"},   {"919500000", "91-9500-000"},  {"910000000", "91-0-000000"},
      {"965950000", "965-95000-0"},   {"965960000", "9-659-60000"},  {"981400000", "981-4000-00"},
      {"981410000", "9-81-410000"},   {"996495000", "9964-950-00"},  {"996470000", "9964-70-000"},
      {"997699900", "9976-9990-0"},   {"997690000", "9976-900-00"},  {"998299000", "9982-9900-0"},
      {"998280000", "9982-800-00"},   {"600000000", "6-00-000000"},  {"750000000", "7-500-00000"},
  };
  std::memcpy(defFont, "\x07Quorvel", 8);
  std::memcpy(fontBelow, defFont, 8);
  for (const auto& c : cases) {
    settings();
    ASSERT_EQ(encode(kCodeISBN, kVarISBN13, std::string("978") + c.nine), 0) << c.nine;
    const std::string head = chHeadCode;
    // Skips five characters of ISBN and blank and the four of 978-, which makes 9. The hyphenated
    // part is then nine digits and two hyphens, 11 characters, and the last hyphen and the check
    // digit are left out.
    EXPECT_EQ(head.substr(9, 11), c.hyphenated) << c.nine;
  }
}

TEST(EanUpc, UpcEExpansionAndCompression) {
  struct Case {
    // The seventh digit tells how to expand. In 0425261 the 1 goes behind 42 and the 526 to the
    // end: 0 42100 00526. 0123453 gives 0 12300 00045, 0123454 gives 0 12340 00005 and 0123455
    // gives 0 12345 00005. An eighth digit is dropped, a leading 2 becomes 0, and input that is
    // too short or not numeric stays unchanged.
    const char* in;
    const char* out;
  } cases[] = {
      {"0425261", "04210000526"}, {"2425261", "04210000526"}, {"04252614", "04210000526"},
      {"1420081", "14210000008"}, {"0123453", "01230000045"}, {"0123454", "01234000005"},
      {"0123455", "01234500005"}, {"042526", "042526"},       {"042526X", "042526X"},
  };
  for (const auto& c : cases) {
    setMain(c.in);
    UPRecon();
    EXPECT_STREQ(chMainCode, c.out) << c.in;
    EXPECT_STREQ(chMainCode2, c.out) << c.in;
    EXPECT_EQ(len1, int(std::strlen(c.out))) << c.in;
  }
  // Every compression case expands back to the number it came from.
  CaptureMessages();
  for (const char* upcA : {"04210000526", "01230000045", "01234000005", "01234500005", "14210000008"}) {
    settings();
    ASSERT_EQ(encode(kCodeUPCE, kVarUPCEStandard, upcA), 0) << upcA;
    // Seven digits and the check digit. UPRecon accepts this form directly and ignores the eighth
    // digit, so the result is the eleven digits that were encoded.
    ASSERT_EQ(len1, 8);
    UPRecon();
    EXPECT_STREQ(chMainCode, upcA);
  }
  setMain("12345");
  AddLeadZero();
  EXPECT_STREQ(chMainCode, "012345");
  EXPECT_STREQ(chMainCode2, "012345");
  EXPECT_EQ(len1, 6);
  EXPECT_EQ(len11, 6);
}

// A UPC-E number typed as such is encoded as typed or refused, never
// rewritten into another number: zint refuses the same numbers, and the
// refusal holds exactly for the numbers whose UPC-A form compresses back to
// other digits.
TEST(EanUpc, UpcETypedNumberIsEncodedAsTypedOrRefused) {
  CaptureMessages();
  struct Case {
    // 0120453 expands to 0 12000 00045, whose maker part ends in 000, so it compresses by the
    // first rule to 0120450 and not to what was typed. Likewise 0123054 would come back as 0123053
    // and 0123405 as 0123454. 0120454 expands to 0 12040 00005 and returns unchanged, so it is
    // accepted.
    const char* typed;
    bool refused;
  } cases[] = {
      {"0120453", true},  {"0123054", true},  {"0123405", true},  {"0123406", true},
      {"0123407", true},  {"0123408", true},  {"0123409", true},  {"0120454", false},
      {"0123453", false}, {"0123455", false}, {"0425261", false}, {"1420081", false},
      {"01234558", false},
  };
  for (const auto& c : cases) {
    settings();
    // Messages() keeps growing over the cases, so the count is taken before the call and just the
    // difference is judged.
    const size_t before = Messages().size();
    const int result = encode(kCodeUPCE, kVarUPCE8Digit, c.typed);
    EXPECT_EQ(result, c.refused ? 1 : 0) << c.typed;
    EXPECT_EQ(Messages().size(), before + (c.refused ? 1 : 0)) << c.typed;
    if (c.refused) {
      EXPECT_EQ(cu_len, 0) << c.typed;
      EXPECT_NE(Messages().back().text.find("is not a UPC-E number"), std::string::npos) << c.typed;
    } else {
      // Seven characters are compared because the eighth is the check digit, which most cases
      // leave out and the encoder adds.
      EXPECT_EQ(std::string(chMainCode, 7), std::string(c.typed, 7)) << c.typed;
    }
    ZintRun z = ZintDump("UPCE", c.typed);
    EXPECT_EQ(!z.ok, c.refused) << c.typed << ": " << z.error;
  }
  // A number system other than 0 and 1 is not made 0.
  settings();
  EXPECT_EQ(encode(kCodeUPCE, kVarUPCE8Digit, "2425261"), 1);
  EXPECT_EQ(Messages().back().number, 65);

  // Over every ending: refused exactly when the round trip changes the digits.
  for (int ns = 0; ns <= 1; ++ns)
    for (int tail = 0; tail < 10000; ++tail) {
      // One digit of number system, the fixed 12, four digits of ending and the terminator fill
      // the eight bytes exactly. Fixing 12 loses no cases, since the first two maker digits play
      // no part in choosing a compression rule.
      char typed[8];
      std::snprintf(typed, sizeof typed, "%d12%04d", ns, tail);
      setMain(typed);
      const bool refused = QvUpcETypedRefused();
      // The typed number is put back before UPRecon, which replaces the buffers with the
      // eleven-digit form and so must start from the typed digits.
      setMain(typed);
      UPRecon();
      // Passing chMainCode is possible although the encoding overwrites it: the std::string
      // parameter makes a copy before Gettw runs.
      ASSERT_EQ(encode(kCodeUPCE, kVarUPCEStandard, chMainCode), 0) << typed;
      EXPECT_EQ(refused, std::string(chMainCode, 7) != typed) << typed;
    }
}

TEST(EanUpc, BadDataIsRefused) {
  CaptureMessages();
  struct Case {
    int code, variant;
    const char* data;
    const char* addOn;
    int number;            // message number
    // A null pointer marks the cases where the message is given by number alone; for those it is
    // enough that some text arrives.
    const char* message;   // the text of a message given as text
  } cases[] = {
      {kCodeEAN13, 0, "59012341234A", "", kMsgDataRefused, "EAN 13 needs 12 digits."},
      {kCodeEAN13, 0, "5901234123", "", kMsgDataRefused, "EAN 13 needs 12 digits."},
      {kCodeEAN13, 0, "590123412345", "1A", kMsgDataRefused, "Add-on needs 2 digits."},
      {kCodeEAN13, kVarEAN13Halfords, "12B45", "", kMsgDataRefused, "EAN 13 needs 12 digits."},
      {kCodeEAN13, kVarEAN13Presscode419, "590123412345", "1234X", kMsgDataRefused, "Add-on needs 5 digits."},
      {kCodeMotherCare, 0, "50123456789O", "", kMsgDataRefused, "MotherCare needs 12 digits."},
      {kCodePlusCode, 0, "5012345678.0", "PLUS", kMsgDataRefused, "Plus needs 12 digits."},
      {kCodeEAN8, 0, "12345A7", "", kMsgDataRefused, "EAN 8 needs 7 digits."},
      {kCodeEAN8, kVarEAN8Wickes, "12345", "", kMsgDataRefused, "EAN 8 needs 7 digits."},
      {kCodeEAN8, kVarEAN8ASDA, "12E4567", "AZ", kMsgDataRefused, "EAN 8 needs 7 digits."},
      {kCodeEAN8, kVarEAN8Primark7, "123456", "", kMsgDataRefused, "EAN 8 needs 7 digits."},
      {kCodeEAN8, kVarEAN8WHS6, "12A45", "", kMsgDataRefused, "WH Smith 8 needs 5 digits."},
      {kCodeMS78, kVarMS7A, "123456", "", kMsgDataRefused, "M&S 7 needs 7 digits."},
      {kCodeUPCA, 0, "0360002914A", "", kMsgDataRefused, "UPC-a needs 11 digits."},
      {kCodeUPCA, kVarUPCANDC442, "000281234", "", kMsgDataRefused, "NDC UPC needs 10 digits."},
      {kCodeUPCE, 0, "0421000052A", "", kMsgDataRefused, "UPC-e needs 11 digits."},
      {kCodeUPCE, 0, "01234000089", "", 65, nullptr},  // no rule fits
      {kCodeUPCE, 0, "21234500005", "", 65, nullptr},  // number system 2
      {kCodeUPCE, kVarUPCE8Digit, "042526", "", kMsgDataRefused, "UPC-e needs 11 digits."},
      {kCodeISBN, kVarISBN13, "977019853453", "", kMsgDataRefused, "ISBN's must start with 978 or 979"},
      {kCodeISBN, kVarISBNOCR, "09012345X", "", kMsgDataRefused, "ISBN needs 9 digits."},
      {kCodeISBN, kVarISMN, "979112345678", "", kMsgDataRefused, "ISMN's must start with 9790"},
      {kCodeISSN, 0, "03178A7", "", kMsgDataRefused, "ISSN needs 7 digits."},
      {kCodeISSN, 0, "0317847A1", "", kMsgDataRefused, "ISSN needs 7 digits."},
      {kCodeSmallEAN, 0, "ABCDEFGHIJKL", "", kMsgDataRefused, "Small Item EAN needs 7 digits."},
      {kCodeSmallEAN, 0, "123\x01" "567", "", kMsgDataRefused, "Small Item EAN needs 7 digits."},
      // Code types that carry no add-on refuse one instead of dropping it.
      {kCodeEAN8, 0, "1234567", "12", kMsgDataRefused, "EAN 8 codes carry no add-on: leave the add-on empty."},
      {kCodeEAN8, kVarEAN8WHS6, "12345", "12345", kMsgDataRefused, "EAN 8 codes carry no add-on: leave the add-on empty."},
      {kCodeMS78, kVarMS8B, "0012345", "1", kMsgDataRefused, "M&S 7 and 8 codes carry no add-on: leave the add-on empty."},
      {kCodeSmallEAN, 0, "1234567", "12", kMsgDataRefused, "Small Item EAN codes carry no add-on: leave the add-on empty."},
      {kCodeMotherCare, 0, "501234567890", "123", kMsgDataRefused, "MotherCare codes carry no add-on: leave the add-on empty."},
  };
  for (const auto& c : cases) {
    settings();
    const size_t before = Messages().size();
    // Cleared per case, or the 1 left by the previous refusal would satisfy the assertion at the
    // end of the loop.
    inerror = 0;
    EXPECT_EQ(encode(c.code, c.variant, c.data, c.addOn), 1) << c.data;
    EXPECT_EQ(cu_len, 0) << c.data;
    // Exactly one message: a refusal must neither pass silently nor be reported again by a later
    // step.
    ASSERT_EQ(Messages().size(), before + 1) << c.data;
    EXPECT_EQ(Messages().back().number, c.number) << c.data;
    if (c.message) EXPECT_EQ(Messages().back().text, c.message) << c.data;
    else EXPECT_FALSE(Messages().back().text.empty());
    EXPECT_EQ(inerror, 1) << c.data;
  }

  // The ASDA variant prints its add-on text as marks; Small EAN takes digits.
  const size_t beforeGood = Messages().size();
  settings();
  EXPECT_EQ(encode(kCodeEAN8, kVarEAN8ASDA, "1234567", "AZ"), 0);
  EXPECT_EQ(encode(kCodeSmallEAN, 0, "1234567"), 0);
  EXPECT_EQ(Messages().size(), beforeGood);

  // In label mode a numbered message goes to the preview instead of a box.
  labelBack.labelWidth = 1440;
  const size_t before = Messages().size();
  EXPECT_EQ(encode(kCodeUPCE, 0, "01234000089"), 1);
  EXPECT_EQ(Messages().size(), before);
  EXPECT_FALSE(std::string(gerrorstr).empty());
  EXPECT_EQ(cu_len, 0);
}

TEST(EanUpc, DirectCallsAsTheRendererMakesThem) {
  // The self-contained renderer calls the encoders without the dispatcher,
  // with cu_len 0 and whatever an earlier encoding left in nu.
  CaptureMessages();
  settings();
  code = kCodeEAN13;
  variation1 = 0;
  setMain("590123412345");
  setAddOn("");
  // Deliberate leftovers: with nu still 1 the digits would be taken from chAddCode, which holds 99
  // although its length is 0. EAN13 has to select the main number itself, and from row 0 on, so
  // rows 0 and 1 are compared.
  nu = 1;
  std::snprintf(chAddCode, sizeof chAddCode, "99");
  cu_len = 0;
  EXPECT_EQ(EAN13(), 0);
  EXPECT_EQ(modules(symbol().rows[0]), modules(symbol().rows[1]));
  // The 95 modules are guard 101, six left characters, centre 01010, six right characters and
  // guard 101. The left half is 901234 in the parity ABBAAB, which carries the leading 5.
  const std::string expected = "10100010110100111011001100100110111101001110101010110011011011001000010101110010011101000100101";
  EXPECT_EQ(modules(symbol().rows[0]), expected);

  // Unchecked data is refused here too, never written short.
  setMain("59012341234");
  EXPECT_EQ(EAN13(), 1);
  EXPECT_EQ(cu_len, 0);
  // Overlong input is not refused: the first twelve digits are used, the check digit 7 is written
  // behind them and the rest is dropped.
  setMain("5901234123456789");
  EXPECT_EQ(EAN13(), 0);
  EXPECT_STREQ(chMainCode, "5901234123457");
  code = kCodeUPCA;
  setMain("0360002914");
  EXPECT_EQ(UPCA(), 1);
  code = kCodeISBN;
  variation1 = kVarISBNOCR;
  // The length of nine is right here, so the refusal comes from the one character that is not a
  // digit.
  setMain("0901?3456");
  EXPECT_EQ(ISBN(), 1);
  EXPECT_EQ(cu_len, 0);
  // The short EAN-13, the short UPC-A and the ISBN give one message each; the overlong EAN-13
  // gives none.
  EXPECT_EQ(Messages().size(), 3u);
}
