// GS1-128 read back as GS1 data (symbology ]C1, GS between fields), the
// application-identifier pass with its separators, check-digit completion
// and refusals, the backslash escapes, and the GS1 preparation of the other
// code types.
#include <gtest/gtest.h>

#include <string>

#include "Code128Kit.h"
#include "codes/Encoders.h"
#include "common/Messages.h"

using namespace qvtest;
using namespace c128test;

TEST(GS1128, FieldsDecodeAsGS1Data) {
  CaptureMessages();
  struct Case {
    int variant;
    std::string typed;
    std::string decoded;  // with GS (29) after variable fields that another follows
    std::string shown;    // the text line
  } cases[] = {
      {0, "(01)09501101530003", "0109501101530003", "(01)09501101530003"},
      // A GTIN one digit short gets its check digit, in the symbol and in the text.
      {0, "(01)0123456789012", "0101234567890128", "(01)01234567890128"},
      {0, "(00)10614141234567890", "00106141412345678908", "(00)106141412345678908"},
      {0, "(10)ABC(21)XYZ", "10ABC\x1D" "21XYZ", "(10)ABC(21)XYZ"},
      {0, "(01)09501101530003(10)ABC(17)250101", "010950110153000310ABC\x1D" "17250101",
       "(01)09501101530003(10)ABC(17)250101"},
      {0, "(02)0950110153000(37)12(400)PO-123", "0209501101530003" "3712\x1D" "400PO-123",
       "(02)09501101530003(37)12(400)PO-123"},
      {0, "(3103)001234(15)991231(10)A1", "310300123415991231" "10A1", "(3103)001234(15)991231(10)A1"},
      // Numeric variable fields: set C on both sides of the separator.
      {0, "(21)12345678(22)6789", "2112345678\x1D" "226789", "(21)12345678(22)6789"},
      {0, "(90)1234(91)ABCD", "901234\x1D" "91ABCD", "(90)1234(91)ABCD"},
      // Dates of predefined length: no separator after them.
      {0, "(12)010425(8020)ABC123", "12010425" "8020ABC123", "(12)010425(8020)ABC123"},
      {0, "(16)260101(10)AB", "16260101" "10AB", "(16)260101(10)AB"},
      {0, "(8110)123", "8110123", "(8110)123"},
      {0, "(8110)12(10)A", "811012\x1D" "10A", "(8110)12(10)A"},
      // Fixed-length fields outside the predefined lengths end with a separator too.
      {0, "(8005)123456(10)AB", "8005123456\x1D" "10AB", "(8005)123456(10)AB"},
      {0, "(422)826(10)AB", "422826\x1D" "10AB", "(422)826(10)AB"},
      {0, "(410)9501101530003(10)AB", "4109501101530003" "10AB", "(410)9501101530003(10)AB"},
      // Blanks are dropped from the symbol, kept in the text; a typed FNC1 is not doubled.
      {0, "(01) 0950110153000 3 (10) AB", "010950110153000310AB", "(01)09501101530003(10)AB"},
      {0, "(10) AB", "10AB", "(10) AB"},
      {0, "\\1(01)09501101530003", "0109501101530003", "(01)09501101530003"},
      {kVarGS1128Comet, "(10)ABC", "10ABC", "(10)ABC"},
      // The numbered variants: the check digit is computed, the text shows the field.
      {kVarGS1128EAN14, "0950110153000", "0109501101530003", "(01)09501101530003"},
      {kVarGS1128EAN14, "950110153000", "0109501101530003", "(01)09501101530003"},
      {kVarGS1128SSCC14, "0950110153000", "0109501101530003", "(01)09501101530003"},
      {kVarGS1128SSCC18, "10614141234567890", "00106141412345678908", "(00)106141412345678908"},
      {kVarGS1128SSCC18, "1061414123456789 0", "00106141412345678908", "(00)106141412345678908"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    chMainCode4[0] = 0;
    ASSERT_EQ(Encode(kCodeGS1128, c.variant, c.typed, 1), 0);
    Decoded d = DecodeSymbol(330, c.variant == 0 && c.typed == "(10)ABC(21)XYZ" ? "gs1128_fields.png" : nullptr);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.symbology, "]C1");
    EXPECT_EQ(Show(d.bytes), Show(c.decoded));
    EXPECT_EQ(Symbol().text, c.shown);
    // The numbered variants leave the symbol bytes; the others put the text back.
    if (c.variant == 0) {
      EXPECT_EQ(std::string(chMainCode), c.shown);
    }
  }
  EXPECT_TRUE(Messages().empty());
}

TEST(GS1128, WrongCheckDigitIsRefusedNamingTheDigit) {
  CaptureMessages();
  for (int c : {kCodeGS1128, kCodeDataMatrix, kCodeDataBar}) {
    const int v = c == kCodeDataMatrix ? kVarDataMatrixGS1 : c == kCodeDataBar ? kVarDataBarExpanded : 0;
    EXPECT_EQ(Encode(c, v, "(01)09501101530008(17)260101"), 1) << c;
    EXPECT_EQ(cu_len, 0) << c;
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().text, "GS1 data: the check digit of (01) must be 3, not 8.");
  }
}

TEST(GS1128, CouponTextAbove) {
  CaptureMessages();
  chHeadCode[0] = 0;
  len3 = 0;
  ASSERT_EQ(Encode(kCodeGS1128, kVarGS1128Coupon, "(8100) 712345", 1), 0);
  EXPECT_STREQ(chHeadCode, "12345");
  EXPECT_EQ(len3, 5);
  EXPECT_EQ(Symbol().text, "(8100) 712345");
  Decoded d = DecodeSymbol();
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.text, "8100712345");
}

TEST(GS1128, SeparatorBetweenNumericFieldsChangesSets) {
  // A numeric variable field then a numeric field: Code B before FNC1 and Code C after it.
  code = kCodeGS1128;
  variation1 = 0;
  SetData("(30)1234(3103)001234");
  ASSERT_EQ(Proc128(), 0);
  const std::vector<int> expected = {137, 134, 30 + 32, 12 + 32, 34 + 32, 132, 134, 131, 31 + 32, 3 + 32, 0 + 32,
                                     12 + 32, 34 + 32};
  EXPECT_EQ(MainBytes(), expected);
}

TEST(GS1128, OldDisplayTextDoesNotComeBack) {
  CaptureMessages();
  // A completed GTIN leaves its display text behind; the next code must not show it.
  ASSERT_EQ(Encode(kCodeGS1128, 0, "(01)0123456789012"), 0);
  EXPECT_STREQ(chMainCode4, "(01)01234567890128");
  ASSERT_EQ(Encode(kCodeGS1128, 0, "(10)ABC", 1), 0);
  EXPECT_STREQ(chMainCode, "(10)ABC");
  EXPECT_EQ(Symbol().text, "(10)ABC");
  // The same when the size fit prepares the data first.
  lMode = 1;
  cLength = 50;
  ASSERT_EQ(Encode(kCodeGS1128, 0, "(01)0123456789012"), 0);
  ASSERT_EQ(Encode(kCodeGS1128, 0, "(10)ABC", 1), 0);
  EXPECT_EQ(Symbol().text, "(10)ABC");
}

TEST(GS1Filter, SeparatorsAndFields) {
  struct Case {
    int code;
    std::string data;
    int start;
    const char* separator;
    std::string out;
  } cases[] = {
      {kCodeCode128, "(10)ABC(21)XYZ", 0, "t", "10ABCt21XYZ"},
      // No separator after a fixed field.
      {kCodeCode128, "(01)12345678901231(10)ABC", 0, "t", "011234567890123110ABC"},
      {kCodeCode128, "(8110)123", 0, "t", "8110123"},
      {kCodeCode128, "xy(10)A(20)12", 2, "<GS>", "xy10A<GS>2012"},
      // GS1 DataBar: a '|' starts the composite part; no separator before it.
      {kCodeDataBar, "(01)12345678901231(10)ABC|(21)X(22)Y", 0, "#", "0112345678901231" "10ABC|21X#22Y"},
      {kCodeDataBar, "0950110153000|(10)ABC(21)X", 14, "#", "0950110153000|10ABC#21X"},
  };
  for (const auto& c : cases) {
    code = c.code;
    SetData(c.data);
    ASSERT_EQ(EAN_APP_ID_FILTER(c.start, c.separator), 0) << c.data << ": " << QvRefusalText();
    EXPECT_EQ(std::string(chMainCode), c.out) << c.data;
    EXPECT_EQ(len1, int(c.out.size())) << c.data;
  }
  // The check digit is completed for GS1-128 only; the display copies show it.
  code = kCodeGS1128;
  SetData("\x89\x86(01)0123456789012");
  chMainCode3[0] = chMainCode4[0] = 0;
  ASSERT_EQ(EAN_APP_ID_FILTER(2, "\xC4"), 0);
  EXPECT_EQ(std::string(chMainCode), "\x89\x86" "0101234567890128");
  for (const char* copy : {chMainCode2, chMainCode3, chMainCode4}) EXPECT_STREQ(copy, "(01)01234567890128");
  EXPECT_EQ(calcheck2("0123456789012", 14), '8');
}

TEST(GS1Filter, RefusesWhatItCannotRead) {
  struct Case {
    int code;
    std::string data;
    std::string reason;  // a part of the message
  } cases[] = {
      {kCodeGS1128, "0109501101530003", "in parentheses"},
      {kCodeGS1128, "", "in parentheses"},
      {kCodeGS1128, "(01)09501101530003 ", "digits only"},
      {kCodeGS1128, "(10)A B", "blank"},
      {kCodeGS1128, "(01)095011015300", "needs 14 digits, or 13"},
      {kCodeGS1128, "(01)095011015300031", "needs 14 digits, or 13"},
      {kCodeDataBar, "(01)0950110153000", "(01) takes 14 digits."},
      // A date of five digits gets no check digit.
      {kCodeGS1128, "(01)09501101530003(17)25010", "(17) takes 6 digits"},
      {kCodeGS1128, "(17)25010A", "digits only"},
      {kCodeGS1128, "(10)AB#C", "character #"},
      {kCodeGS1128, "(10)AB)C", "character )"},
      {kCodeGS1128, "(10)", "no data"},
      {kCodeGS1128, "(10)(21)A", "no data"},
      {kCodeGS1128, "(1)AB", "2 to 4 digits"},
      {kCodeGS1128, "(12345)6", "2 to 4 digits"},
      {kCodeGS1128, "(10ABC", "2 to 4 digits"},
      {kCodeGS1128, "(310)123456", "(310) is not"},
      {kCodeGS1128, "(10)" + std::string(21, 'A'), "takes up to 20 characters"},
      {kCodeGS1128, "(30)123456789", "takes up to 8 digits"},
      {kCodeQRCode, "\\1" + std::string(400, 'A'), "in parentheses"},
      {kCodeQRCode, "\\1(10)ABC(21)" + std::string(400, 'A'), "takes up to 20 characters"},
  };
  for (const auto& c : cases) {
    code = c.code;
    SetData(c.data);
    const int start = c.data.rfind("\\1", 0) == 0 ? 2 : 0;
    ASSERT_EQ(EAN_APP_ID_FILTER(start, "#"), 1) << c.data;
    EXPECT_NE(std::string(QvRefusalText()).find(c.reason), std::string::npos) << c.data << ": " << QvRefusalText();
    EXPECT_EQ(std::string(chMainCode), c.data.substr(0, kMainCodeSize - 1));  // untouched
  }
  // More than the output holds.
  std::string many;
  while (many.size() < 2000) many += "(10)ABCDEFGHIJ";
  code = kCodeQRCode;
  SetData(many);
  ASSERT_EQ(EAN_APP_ID_FILTER(0, "\\1"), 1);
  EXPECT_NE(std::string(QvRefusalText()).find("too long"), std::string::npos);
}

namespace {

// zint's verdict on the same element string ("[01]..."): true when it refuses
// it or warns about its length, characters, identifier or check characters.
bool ZintFindsFault(const std::string& typed, std::string* said) {
  std::string bracketed = typed;
  for (char& c : bracketed) c = c == '(' ? '[' : c == ')' ? ']' : c;
  std::string out;
  const int rc = RunCapture({"zint", "-b", "DATAMATRIX", "--gs1", "--dump", "-d", bracketed}, &out, said);
  return rc != 0 || said->find("Warning 2") != std::string::npos;
}

}  // namespace

// The fields against GS1's own table: lengths, fixed and variable parts,
// character sets and check characters, each case also put to zint's GS1
// checks where its table has the identifier.
TEST(GS1Filter, FieldsAgainstTheGS1Table) {
  const std::string a90(90, 'A');
  struct Case {
    std::string data;
    const char* refusal;  // a part of the message, nullptr when accepted
    bool askZint;         // zint 2.11 knows the identifier and checks nothing else in it
  } cases[] = {
      {"(235)" + std::string(28, 'A'), nullptr, true},
      {"(235)" + std::string(29, 'A'), "(235) takes up to 28 characters", true},
      {"(425)840", nullptr, true},
      {"(425)840276", nullptr, true},
      {"(425)840276250380826", nullptr, true},
      {"(425)8402", "(425) takes 3 digits, then up to 4 more groups of 3 digits", true},
      {"(425)840276250380826250", "(425) takes 3 digits, then up to 4 more groups of 3 digits", true},
      {"(22)" + std::string(20, 'A'), nullptr, true},
      {"(22)" + std::string(21, 'A'), "(22) takes up to 20 characters", true},
      {"(90)" + std::string(30, 'A'), nullptr, true},
      {"(90)" + std::string(31, 'A'), "(90) takes up to 30 characters", true},
      {"(91)" + a90, nullptr, true},
      {"(99)" + a90 + "A", "(99) takes up to 90 characters", true},
      {"(12)010425", nullptr, true},
      {"(12)01042", "(12) takes 6 digits", true},
      {"(16)0104251", "(16) takes 6 digits", true},
      {"(421)840ABC", nullptr, true},
      {"(421)84AB", "(421) takes 3 digits, then up to 9 characters", true},
      {"(8001)12345123451201", nullptr, true},
      {"(8001)1234512345123", "(8001) takes 14 digits", true},
      {"(3910)9781234", nullptr, true},
      {"(8010)9501101ABC#-/", nullptr, true},
      {"(8010)9501101abc", "cannot hold the character a", true},
      {"(8030)" + std::string(10, 'z') + "-_", nullptr, false},
      {"(04)12345678901231", "(04) is not an application identifier", true},
      {"(8100)712345", "(8100) is not an application identifier", false},
      // Check digits, wherever the field carries one.
      {"(01)09501101530003", nullptr, true},
      {"(01)09501101530008", "check digit of (01) must be 3, not 8", true},
      {"(00)106141412345678900", "check digit of (00) must be 8, not 0", true},
      {"(02)09501101530009(37)1", "check digit of (02) must be 3, not 9", true},
      {"(414)9501101530004", "check digit of (414) must be 3, not 4", true},
      {"(253)9501101530003ABC", nullptr, true},
      {"(253)9501101530002ABC", "check digit of (253) must be 3, not 2", true},
      {"(8003)09501101530003X", nullptr, true},
      {"(8003)09501101530001X", "check digit of (8003) must be 3, not 1", true},
      {"(8006)095011015300030102", nullptr, true},
      {"(8006)095011015300050102", "check digit of (8006) must be 3, not 5", true},
      {"(8017)950110153000000007", nullptr, true},
      {"(8017)950110153000000006", "check digit of (8017) must be 7, not 6", true},
      {"(8013)1987654Ad4X4bL5ttr2310c2K", nullptr, true},
      {"(8013)1987654Ad4X4bL5ttr2310c2L", "check characters of (8013) must be 2K, not 2L", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    code = kCodeDataMatrix;
    variation1 = kVarDataMatrixGS1;
    SetData(c.data);
    const int result = EAN_APP_ID_FILTER(0, "<GS>");
    EXPECT_EQ(result, c.refusal ? 1 : 0) << QvRefusalText();
    if (c.refusal) {
      EXPECT_NE(std::string(QvRefusalText()).find(c.refusal), std::string::npos) << QvRefusalText();
    }
    if (c.askZint) {
      std::string said;
      EXPECT_EQ(ZintFindsFault(c.data, &said), c.refusal != nullptr) << said;
    }
  }
  // Predefined lengths are followed by the next field at once.
  code = kCodeDataMatrix;
  SetData("(12)010425(8020)ABC123(16)260101(17)260101(10)A(21)B");
  ASSERT_EQ(EAN_APP_ID_FILTER(0, "<GS>"), 0) << QvRefusalText();
  EXPECT_EQ(std::string(chMainCode), "12010425" "8020ABC123<GS>" "16260101" "17260101" "10A<GS>" "21B");
}

TEST(Escapes, DataAndDisplayCopy) {
  struct Case {
    std::string typed;
    std::string data;
    std::string display;
  } cases[] = {
      {"\\d065", "A", ""},
      {"x\\d065y", "xAy", "xy"},
      {"\\1\\2\\3\\4", "\x86\x81\x80\x85", ""},
      {"a\\tb\\rc\\nd", "a\tb\rc\nd", "abcd"},
      {"\\x", "\\x", ""},   // not an escape: stays data, leaves the display
      {"ab\\", "ab\\", "ab\\"},  // a backslash at the end stays
      {"\\d6A7", std::string(1, '\x06'), ""},  // the leading digits give the value
      {"\\d300", std::string(1, char(300 & 0xFF)), ""},
      {"\\\\1", "\\\x86", "1"},
  };
  for (const auto& c : cases) {
    SetData(c.typed);
    SeeFancyChars(chMainCode);
    EXPECT_EQ(Show(std::string(chMainCode, size_t(len1))), Show(c.data)) << c.typed;
    EXPECT_EQ(Show(std::string(chMainCode2, size_t(len11))), Show(c.display)) << c.typed;
  }
}

TEST(Escapes, DecimalEscapeAtTheEndRemovesOnlyWhatIsThere) {
  // Bytes past the data (left from an earlier, longer text) must not be pulled in.
  for (const std::string& tail : {std::string("\\d"), std::string("\\d6"), std::string("\\d65")}) {
    std::memset(chMainCode, 'Z', 64);
    std::memset(chMainCode2, 'Z', 64);
    const std::string typed = "AB" + tail;
    std::memcpy(chMainCode, typed.data(), typed.size());
    std::memcpy(chMainCode2, typed.data(), typed.size());
    len1 = len11 = int(typed.size());
    SeeFancyChars(chMainCode);
    EXPECT_EQ(len1, 3) << tail;
    EXPECT_EQ(std::string(chMainCode, 2), "AB");
    EXPECT_EQ(chMainCode[3], 0);
    EXPECT_EQ(len11, 2) << tail;
    EXPECT_STREQ(chMainCode2, "AB");
  }
}

TEST(GS1Preparation, MatrixCodesAndDataBar) {
  CaptureMessages();
  // The filter starts after the FNC1 escape; the escape then becomes FNC1.
  code = kCodeQRCode;
  variation1 = kVarQRGS1;
  SetData("(01)09501101530003(10)AB(21)C");
  ASSERT_EQ(QUOrvel(), 0);
  EXPECT_EQ(Show(std::string(chMainCode, size_t(len1))), Show("\x86" "010950110153000310AB\x86" "21C"));
  // Typed without parentheses: refused, as it is for GS1-128.
  for (int c : {kCodeDataMatrix, kCodeQRCode, kCodeAztec, kCodeCodeOne}) {
    code = c;
    variation1 = c == kCodeDataMatrix ? kVarDataMatrixGS1 : 1;
    SetData("1012345");
    EXPECT_EQ(QUOrvel(), 1) << c;
  }
  EXPECT_EQ(MessagesBesidesPendingEncoders().size(), 4u);
  // DataBar: the whole text for Expanded, the part after the '|' otherwise.
  code = kCodeDataBar;
  variation1 = kVarDataBarExpanded;
  SetData("(01)09501101530003(10)ABC|(21)X");
  ASSERT_EQ(EAN_APP_ID_FILTER(0, "#"), 0);
  EXPECT_STREQ(chMainCode, "010950110153000310ABC|21X");
  variation1 = kVarDataBar14;
  SetData("0950110153000|(10)ABC(21)X");
  ASSERT_EQ(EAN_APP_ID_FILTER(14, "#"), 0);
  EXPECT_STREQ(chMainCode, "0950110153000|10ABC#21X");
  SetData("0950110153000|10ABC");
  EXPECT_EQ(QUOrvel(), 1);
  EXPECT_EQ(MessagesBesidesPendingEncoders().size(), 5u);
  EXPECT_NE(Messages().back().text.find("in parentheses"), std::string::npos);
}
