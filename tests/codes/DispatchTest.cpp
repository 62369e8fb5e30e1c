// The dispatcher: length checks, preparations, the size fit and the
// overall height, check digits, and its behaviour on repeated and oversized
// input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/Messages.h"
#include "toolbox/Cursors.h"

using namespace qvtest;

namespace {

// Loads both copies of the code text: the working one (chMainCode, len1) and the typed one
// (chMainCode2, len11). The lengths are measured after copying, so a text longer than the buffer
// is cut and its length still matches.
void setMain(const std::string& s) {
  std::snprintf(chMainCode, sizeof chMainCode, "%s", s.c_str());
  std::snprintf(chMainCode2, sizeof chMainCode2, "%s", s.c_str());
  len1 = len11 = int(std::strlen(chMainCode));
}

// Does for the add-on what setMain does for the code text. Nothing in setMain clears it, so a case
// that wants no add-on after one that had it must set an empty string.
void setAddOn(const std::string& s) {
  std::snprintf(chAddCode, sizeof chAddCode, "%s", s.c_str());
  std::snprintf(chAddCode2, sizeof chAddCode2, "%s", s.c_str());
  len2 = len22 = int(std::strlen(chAddCode));
}

// Builds a Pascal string: the length in the first byte, then the characters, with no closing zero.
// The length byte limits the name to 255 characters. Callers pass data() of the temporary vector,
// which is valid only until the end of that call expression.
std::vector<unsigned char> pname(const char* s) {
  std::vector<unsigned char> v{static_cast<unsigned char>(std::strlen(s))};
  v.insert(v.end(), s, s + std::strlen(s));
  return v;
}

}  // namespace

// After the name, CheckLength takes the number of digits needed and the two add-on lengths
// allowed. It returns 0 to accept and 1 to refuse, and a cut applies to the working and the typed
// copy alike.
TEST(CheckLength, CutsReportsAndDropsAddOns) {
  CaptureMessages();
  code = kCodeEAN13;
  setMain("5901234123457");  // 13 typed: the check digit is dropped silently
  EXPECT_EQ(CheckLength(pname("EAN 13").data(), 12, 2, 5), 0);
  EXPECT_STREQ(chMainCode, "590123412345");
  EXPECT_STREQ(chMainCode2, "590123412345");
  EXPECT_EQ(len1, 12);
  EXPECT_TRUE(Messages().empty());

  // Eleven digits are one short. Unlike a surplus, a shortage cannot be mended, so it raises the
  // message, sets inerror and returns 1.
  setMain("59012341234");
  EXPECT_EQ(CheckLength(pname("EAN 13").data(), 12, 2, 5), 1);
  EXPECT_EQ(inerror, 1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, kMsgDataRefused);
  EXPECT_EQ(Messages()[0].text, "EAN 13 needs 12 digits.");

  struct AddOn {
    const char* text;
    // The two lengths CheckLength lets through. An add-on of another length is emptied while the
    // code itself is still accepted; with 0 and 0 the length is not tested, so "123" stays.
    int a, b;
    int kept;
  } addOns[] = {{"12", 2, 5, 2}, {"12345", 2, 5, 5}, {"123", 2, 5, 0}, {"1234", 2, 5, 0}, {"123", 0, 0, 3}};
  for (const auto& c : addOns) {
    setMain("590123412345");
    setAddOn(c.text);
    EXPECT_EQ(CheckLength(pname("EAN 13").data(), 12, c.a, c.b), 0);
    EXPECT_EQ(len2, c.kept) << c.text;
    if (!c.kept) {
      EXPECT_STREQ(chAddCode, "");
    }
  }

  // ISSN keeps its surplus; ISBN keeps its typed copy whole.
  code = kCodeISSN;
  // Twelve digits where 7 are asked for: len1 must still be 12 afterwards, where EAN 13 above was
  // cut to the number needed.
  setMain("977123456789");
  EXPECT_EQ(CheckLength(pname("ISSN").data(), 7, 2, 5), 0);
  EXPECT_EQ(len1, 12);
  code = kCodeISBN;
  // The working copy is then replaced by the bare nine digits, while the typed copy keeps its
  // hyphens. Cutting the typed copy to nine characters as well would leave "0-19-8534".
  setMain("0-19-853453");
  std::strcpy(chMainCode, "019853453");
  len1 = 9;
  EXPECT_EQ(CheckLength(pname("ISBN").data(), 9, 2, 5), 0);
  EXPECT_STREQ(chMainCode2, "0-19-853453");
}

// Weights alternate 3, 1, 3 from the right, so they do not depend on the length. For 1234567:
// 21+6+15+4+9+2+3 = 60, already a multiple of ten, hence 0. For 590123412345 the sum is 83, hence
// 7. An empty text sums to 0 and gets the digit 0.
TEST(CheckDigits, Gs1Modulo10) {
  struct Case {
    const char* data;
    char check;
  } cases[] = {{"501234567890", '0'}, {"590123412345", '7'}, {"400638133393", '1'},
               {"001234567890", '5'}, {"0950110153000", '3'}, {"1234567", '0'}, {"", '0'}};
  for (const auto& c : cases) {
    setMain(c.data);
    calcheck();
    EXPECT_EQ(len1, int(std::strlen(c.data)) + 1);
    EXPECT_EQ(chMainCode[len1 - 1], c.check) << c.data;
    EXPECT_EQ(chMainCode[len1], 0);
  }
  // Characters are not checked, but the result is always a digit.
  setMain("AB~!");
  calcheck();
  EXPECT_TRUE(chMainCode[4] >= '0' && chMainCode[4] <= '9');
  // A full buffer gets no digit.
  std::memset(chMainCode, '1', kMainCodeSize - 1);
  // The terminator sits in the last byte, so one more digit would push it out of the buffer.
  // calcheck must leave len1 as it is.
  chMainCode[kMainCodeSize - 1] = 0;
  len1 = kMainCodeSize - 1;
  calcheck();
  EXPECT_EQ(len1, kMainCodeSize - 1);
}

TEST(CheckDigits, AgreeWithZintAndZxing) {
  // The fixed seed makes each run test the same four numbers, so a failure can be repeated.
  std::mt19937 rng(20240601);
  for (int k = 0; k < 4; ++k) {
    std::string data;
    for (int i = 0; i < 12; ++i) data.push_back(char('0' + rng() % 10));
    ZintRun z = ZintDump("EANX", data);
    ASSERT_TRUE(z.ok) << z.error;
    // An EAN-13 symbol is 95 modules wide: guards of 3, 5 and 3 and twelve digits of 7. Anything
    // zint puts after them is cut off before rendering.
    std::string row = z.rows[0].substr(0, 95);
    Decoded d = DecodeBitmap(RenderElements(ModulesToElements(row, 330), 30, 100, 60), "EAN-13");
    ASSERT_TRUE(d.ok) << data;
    // Both sides start from the same twelve digits: zint adds its check digit while drawing and
    // the decoder reads it back, calcheck appends its own here. The full thirteen digits are
    // compared.
    setMain(data);
    calcheck();
    EXPECT_EQ(std::string(chMainCode), d.text);
  }
}

// Len pads with a leading zero to an odd count, LenEven to an even one. The empty text shows the
// difference: its length 0 is even, so Len turns it into "0" and LenEven leaves it empty.
TEST(CheckDigits, PaddingToEvenAndOdd) {
  struct Case {
    const char* data;
    const char* len;
    const char* lenEven;
  } cases[] = {{"123", "123", "0123"}, {"1234", "01234", "1234"}, {"", "0", ""}};
  for (const auto& c : cases) {
    setMain(c.data);
    Len();
    EXPECT_STREQ(chMainCode, c.len);
    EXPECT_EQ(len1, int(std::strlen(c.len)));
    EXPECT_EQ(len11, int(std::strlen(c.data)));  // the typed copy's length stays
    setMain(c.data);
    LenEven();
    EXPECT_STREQ(chMainCode, c.lenEven);
  }
}

// getCodeScale turns a wanted width in mm into a size in percent: 40 mm over the 38.1 mm of an
// EAN-13 is about 105. In lMode, bit 1 asks for the fit and bit 2 leaves the quiet zones out of
// the width, so the same length then gives a larger size.
TEST(SizeFit, NominalWidthsByCodeType) {
  struct Case {
    int code, variant, nCheck, ratio, lMode;
    int len1;
    const char* addOn;
    int length;
    double siz;  // expected; start value 77
  } cases[] = {
      {kCodeEAN13, 0, 0, 0, 1, 12, "", 40, 105},  // 38.1 mm with quiet zones
      {kCodeEAN13, 0, 0, 0, 3, 12, "", 40, 129},  // 31.35 mm without
      {kCodeEAN13, 0, 0, 0, 1, 12, "12", 50, 111},
      {kCodeEAN13, 0, 0, 0, 3, 12, "12345", 50, 102},
      {kCodeEAN13, 0, 0, 0, 1, 12, "123", 50, 77},  // no width for this add-on
      {kCodeEAN13, 0, 0, 0, 1, 12, "", 3, 10},      // 7 % is raised to 10
      {kCodeISBN, 0, 0, 0, 1, 9, "", 40, 105},
      {kCodePIP, 0, 0, 0, 1, 12, "", 40, 105},
      {kCodeUPCA, 0, 0, 0, 1, 11, "", 40, 102},
      {kCodeUPCE, 0, 0, 0, 1, 11, "", 30, 136},
      {kCodeUPCE, 0, 0, 0, 3, 11, "", 30, 187},
      {kCodeEAN8, 0, 0, 0, 1, 7, "", 30, 115},
      {kCodeSmallEAN, 0, 0, 0, 3, 7, "", 30, 136},
      {kCodeITF, 0, 0, 5, 1, 13, "", 100, 65},
      {kCodeITF, 0, 1, 5, 1, 13, "", 100, 69},
      {kCodeITF, 0, 1, 5, 3, 13, "", 100, 87},
      {kCodeITFEthelAustin, 0, 1, 5, 1, 13, "", 100, 65},
      {kCodeCode39, 0, 1, 3, 1, 5, "", 100, 91},
      {kCodeCode39, 0, 0, 5, 1, 5, "", 100, 78},
      {kCodeCode39, 0, 1, 0, 3, 5, "", 100, 117},
      {kCodeCode39, 0, 1, 2, 1, 5, "", 100, 93},
      {kCodeCode39, 0, 1, -1, 1, 5, "", 100, 87},  // size 77 chooses 2.5
      {kCodeCode39, 0, 1, 7, 1, 5, "", 100, 77},   // no such ratio
      {kCodeCodabar, 0, 1, 0, 1, 10, "", 100, 87},
      {kCodeCodabar, 0, 0, 0, 1, 10, "", 100, 80},
      {kCodeSICK, 0, 0, 0, 1, 7, "", 100, 158},
      {kCodeLaetus, 0, 0, 0, 1, 3, "", 100, 370},
      {kCodeMSBel, 0, 0, 0, 1, 19, "", 50, 106},
      {kCodeMSShoe, 0, 0, 0, 1, 10, "", 40, 108},
      {kCodeMSTopBottom, 0, 0, 0, 3, 10, "", 40, 137},
      {kCodeCode11, 0, 0, 0, 1, 10, "", 50, 111},
      {kCodeCode11, 0, 0, 0, 1, 0, "", 50, 77},  // an empty text has no width
      {kCodePlessey, 0, 0, 0, 1, 8, "", 100, 114},
      {kCode2Of5, 0, 0, 0, 1, 10, "", 100, 135},
      {kCodeCode93, 0, 0, 0, 1, 10, "", 100, 135},
      {kCodeCode93, 0, 1, 0, 3, 10, "", 100, 181},
      {kCodeMSI, 0, 0, 0, 1, 10, "", 100, 120},
      {kCodeTelepen, 0, 1, 0, 1, 10, "", 100, 95},
      {kCodeTelepen, 0, 1, 0, 1, 10, "2", 100, 156},
      {kCodeTelepen, 0, 0, 0, 1, 10, "2", 100, 136},
      {kCodeQRCode, 0, 0, 0, 1, 10, "", 100, 77},  // no fit for this type
      {kCodeEAN13, 0, 0, 0, 0, 12, "", 40, 77},    // fit not asked for
  };
  for (const auto& c : cases) {
    code = c.code;
    variation1 = c.variant;
    nCheck = c.nCheck;
    ratio = c.ratio;
    lMode = c.lMode;
    // An unfitted row is recognised by the 77 it still holds. The value is also an input, because
    // the ratio -1 row derives its ratio from the size; another start value could change that
    // row's result.
    Siz = 77;
    // The table gives only a length, so the text is that many ones.
    setMain(std::string(size_t(c.len1), '1'));
    setAddOn(c.addOn);
    getCodeScale(c.length);
    EXPECT_EQ(Siz, c.siz) << "code " << c.code << " lMode " << c.lMode << " length " << c.length;
  }
  // The inch mode of the size field fits by itself.
  code = kCodeEAN13;
  // With lMode 0 the fit is not asked for there; spec 2 alone has to bring the same 105 as the
  // first row of the table.
  lMode = 0;
  spec = 2;
  setMain("590123412345");
  setAddOn("");
  getCodeScale(40);
  EXPECT_EQ(Siz, 105);
  // Any type below 12 % under the fit becomes 10 %.
  code = kCodeQRCode;
  // lMode is still 0 and spec still 2 here, and the type has no nominal width, so only the lower
  // limit can change the size.
  Siz = 5;
  getCodeScale(40);
  EXPECT_EQ(Siz, 10);
}

// The width of these types depends on the text, so the fit has to work through it, yet the encoder
// needs it afterwards unchanged.
TEST(SizeFit, Code128CountLeavesTheTextsAlone) {
  for (int c : {kCodeCode128, kCodeGS1128}) {
    code = c;
    lMode = 1;
    Siz = 77;
    setMain("(01)12345678901231");
    // The typed copy is made different from the working one, so restoring either from the other
    // would show up in the comparisons below.
    std::strcpy(chMainCode2, "typed copy");
    len11 = 10;
    getCodeScale(60);
    EXPECT_NE(Siz, 77);
    EXPECT_STREQ(chMainCode, "(01)12345678901231");
    EXPECT_EQ(len1, 18);
    EXPECT_STREQ(chMainCode2, "typed copy");
    EXPECT_EQ(len11, 10);
  }
}

// Hei becomes cuHei plus the text size, twice the line width and twice the inset, those three in
// points at 2.8346 to the mm. The MSI row adds 10 + 4 + 6 = 20 points, about 7.06 mm, and so
// expects about 27.06.
TEST(SizeFit, OverallHeightDoesNotCreep) {
  struct Case {
    int code;
    double siz;
    int customTeSize;
    double line;
    int inset;
    double cuHei;
    double hei;  // expected
  } cases[] = {
      {kCodeEAN13, 100, 0, 0, 0, 20, 20 + 10 / 2.8346},
      {kCodeEAN8, 50, 0, 0, 0, 20, 20 + 5 / 2.8346},
      {kCodeCode39, 100, 0, 0, 0, 20, 20 + 20 / 2.8346},
      {kCodeCode39, 100, 30, 0, 0, 20, 20 + 30 / 2.8346},
      {kCodeCode39, 100, 10, 0, 0, 20, 20 + 20 / 2.8346},  // the larger size wins
      {kCodeMSI, 100, 0, 2, 3, 20, 20 + (10 + 4 + 6) / 2.8346},
      {kCodeEAN13, 100, 0, 0, 0, -30, 2},  // at least 2 mm
      {kCodeRoyalMail, 100, 0, 0, 0, 20, 15},  // postal codes keep their height
      {kCodeFIM, 100, 0, 0, 0, 20, 15},
  };
  for (const auto& c : cases) {
    code = c.code;
    Siz = c.siz;
    customTeSize = c.customTeSize;
    line = c.line;
    insetAmount = c.inset;
    cuHei = c.cuHei;
    Hei = 15;
    lMode = 4;
    // Hei has to be worked out from cuHei each time. If a call added to the Hei left by the one
    // before, the second and third rounds would grow.
    for (int k = 0; k < 3; ++k) {
      getCodeScale(0);
      EXPECT_NEAR(Hei, c.hei, 1e-9) << "code " << c.code << " call " << k;
    }
    // FullToHei takes the additions off again. That cannot give cuHei back where the 2 mm minimum
    // replaced the sum, nor for the postal types, whose Hei never had anything added.
    if (c.hei > 2 && c.code != kCodeRoyalMail && c.code != kCodeFIM && c.code != kCodeEAN8) {
      FullToHei();  // back to the overall height
      EXPECT_NEAR(Hei, c.cuHei, 1e-9) << c.code;
    }
  }
}

TEST(Dispatcher, EmptyTextAndCodesWithoutEncoder) {
  CaptureMessages();
  // No text is set before this call, so the test relies on chMainCode being empty at its start.
  // The flag is raised first to show that an empty text does not clear it.
  inerror = 1;
  EXPECT_EQ(QUOrvel(), 1);
  EXPECT_EQ(inerror, 1);
  EXPECT_EQ(cu_len, 0);
  for (int c : {int(kCodeITFHallmark), int(kCodeITFIceland), int(kCodeIKEA), 33, 46, -1, 1000}) {
    code = c;
    setMain("123456");
    // A leftover count, planted so that the 0 below proves QUOrvel resets it even when no encoder
    // runs. Such a code counts as success, and the text still reaches chMainCode3.
    cu_len = 99;
    EXPECT_EQ(QUOrvel(), 0) << c;
    EXPECT_EQ(cu_len, 0);
    EXPECT_STREQ(chMainCode3, "123456");
  }
  EXPECT_TRUE(Messages().empty());
}

// Making a code shows the busy cursor, which stays for the caller to take
// away, whether the code is made or refused; an empty text changes nothing.
TEST(Dispatcher, ShowsTheBusyCursorForACode) {
  CaptureMessages();
  code = kCodeEAN13;
  for (const char* text : {"590123412345", "59012"}) {
    // Puts the arrow back before each text; otherwise the watch left by the first would pass for
    // that of the second.
    InitCursor();
    setMain(text);
    QUOrvel();
    EXPECT_EQ(QvCurrentCursor(), kThemeWatchCursor) << text;
  }
  InitCursor();
  setMain("");
  EXPECT_EQ(QUOrvel(), 1);
  EXPECT_EQ(QvCurrentCursor(), kThemeArrowCursor);
}

// The digits drawn must be even in number, the check digit included: 7 typed digits pass with
// nCheck 0, 6 with nCheck 1. The leading M of the kVarITFNext rows is not counted. The IKEA row
// passes with an odd count and the Accessorize10 row with ten digits plus check; Peacocks wants
// seven digits and, as "1234567" shows, also looks at how they begin.
TEST(Dispatcher, ItfLengthRules) {
  CaptureMessages();
  code = kCodeITF;
  struct Case {
    int variant, nCheck;
    const char* data;
    int result, message;
  } cases[] = {
      {0, 0, "1234567", 0, 0},     {0, 0, "123456", 1, 29},         {0, 1, "123456", 0, 0},
      {0, 1, "1234567", 1, 29},    {kVarITFNext, 0, "M12345", 0, 0}, {kVarITFNext, 0, "M1234", 1, 29},
      {kVarITFNext, 1, "M1234", 0, 0}, {kVarITFIKEA, 1, "123", 0, 0},
      {kVarITFAccessorize10, 0, "1234567890", 0, 0}, {kVarITFAccessorize12, 1, "123456789", 1, 29},
      {kVarITFPeacocks, 0, "0123456", 0, 0}, {kVarITFPeacocks, 0, "012345", 1, 67},
      {kVarITFPeacocks, 0, "1234567", 1, 67},
  };
  for (const auto& c : cases) {
    variation1 = c.variant;
    nCheck = c.nCheck;
    setMain(c.data);
    // Cleared for each row, so that the flag raised by an earlier refusal cannot satisfy the check
    // for this one.
    inerror = 0;
    // Messages pile up over the rows, so each row compares the count before and after its own
    // call.
    const size_t before = MessagesBesidesPendingEncoders().size();
    EXPECT_EQ(QUOrvel(), c.result) << c.variant << " " << c.data;
    const std::vector<RaisedMessage> rules = MessagesBesidesPendingEncoders();
    if (c.message) {
      ASSERT_EQ(rules.size(), before + 1);
      EXPECT_EQ(rules.back().number, c.message);
      EXPECT_FALSE(rules.back().text.empty());
      EXPECT_EQ(inerror, 1);
    } else {
      EXPECT_EQ(rules.size(), before);
    }
  }
}

// The ISBN rows accept 978 and 979, while ISMN also needs the 0 after 979. The OCR variant takes
// nine digits and no prefix, so there only the length can be refused.
TEST(Dispatcher, IsbnAndIsmnPrefixes) {
  CaptureMessages();
  code = kCodeISBN;
  struct Case {
    int variant;
    const char* data;
    int result;
    const char* message;
  } cases[] = {
      {kVarISBN13, "978019853453", 0, nullptr},
      {kVarISBN13, "979019853453", 0, nullptr},
      {kVarISBN13, "977019853453", 1, "ISBN's must start with 978 or 979"},
      {kVarISMN, "979123456789", 1, "ISMN's must start with 9790"},
      {kVarISMN, "979012345678", 0, nullptr},
      {kVarISBNOCR, "019853453", 0, nullptr},
      {kVarISBNOCR, "01985345", 1, "ISBN needs 9 digits."},
  };
  for (const auto& c : cases) {
    variation1 = c.variant;
    setMain(c.data);
    inerror = 0;
    const size_t before = Messages().size();
    EXPECT_EQ(QUOrvel(), c.result) << c.data;
    if (c.message) {
      ASSERT_EQ(Messages().size(), before + 1);
      EXPECT_EQ(Messages().back().text, c.message);
      EXPECT_EQ(inerror, 1);
    }
  }
  // In label mode a wrong prefix is refused without a word, inerror untouched.
  labelBack.labelWidth = 1440;
  variation1 = kVarISBN13;
  setMain("977019853453");
  inerror = 0;
  const size_t before = Messages().size();
  EXPECT_EQ(QUOrvel(), 1);
  EXPECT_EQ(Messages().size(), before);
  EXPECT_EQ(inerror, 0);
}

TEST(Dispatcher, RetailPreparations) {
  CaptureMessages();
  code = kCodeEAN13;
  variation1 = kVarEAN13Halfords;
  setMain("12345");
  EXPECT_EQ(QUOrvel(), 0);
  // Nine spaces and the sixteen characters of the item text make the 25 in len3.
  EXPECT_STREQ(chHeadCode, "         Item Code: 12345");
  EXPECT_EQ(len3, 25);
  // The item code goes behind a fixed 5015025, which gives the twelve digits EAN-13 needs. The
  // weighted sum is 65, so the check digit is 5.
  EXPECT_STREQ(chMainCode, "5015025123455");  // the encoder appends the check digit
  // A short item code is reported, not padded with whatever follows it.
  setMain("123");
  // Seven fixed digits and three typed ones make ten, two short of twelve. The single message also
  // shows that the call before raised none.
  EXPECT_EQ(QUOrvel(), 1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "EAN 13 needs 12 digits.");

  variation1 = kVarEAN13Peacocks;
  setMain("12345678");
  EXPECT_EQ(QUOrvel(), 0);
  EXPECT_STREQ(chMainCode, "4850123456781");
  // The typed copy receives the prefix too, but not the check digit that the encoder adds to the
  // working copy.
  EXPECT_STREQ(chMainCode2, "485012345678");

  // MotherCare carries no add-on: one given is refused, not dropped.
  code = kCodeMotherCare;
  variation1 = 0;
  setMain("501234567890");
  setAddOn("12");
  EXPECT_EQ(QUOrvel(), 1);
  EXPECT_EQ(Messages().back().text, "MotherCare codes carry no add-on: leave the add-on empty.");
  setAddOn("");
  EXPECT_EQ(QUOrvel(), 0);

  // Six bytes: the length byte, four letters and the closing zero of the literal. The heading must
  // then take over this font.
  std::memcpy(defFont, "\x04OCRB", 6);
  code = kCodePlusCode;
  setMain("501234567890");
  setAddOn("PLUS7");
  EXPECT_EQ(QUOrvel(), 0);
  EXPECT_STREQ(chHeadCode, "PLUS7 ");
  // len3 does not count the space that ends the heading. The add-on has moved into the heading, so
  // len2 drops to 0 and it is not drawn a second time as bars.
  EXPECT_EQ(len3, 5);
  EXPECT_EQ(len2, 0);
  EXPECT_EQ(std::memcmp(fontAbove, defFont, 6), 0);

  code = kCodePIP;
  setMain("501234567890");
  setAddOn("A1");
  EXPECT_EQ(QUOrvel(), 0);
  EXPECT_STREQ(chHeadCode, "PIP   A1");
  EXPECT_EQ(len3, 8);
  EXPECT_EQ(std::memcmp(fontAbove, gHelvetica, 11), 0);

  code = kCodeUPCE;
  variation1 = 0;
  setMain("04252614");
  QUOrvel();
  // chMainCode4 has to hold the eight digits as typed, whatever the encoder makes of the working
  // copy.
  EXPECT_STREQ(chMainCode4, "04252614");

  code = kCodeDUN16;
  setMain("123456789012345");
  QUOrvel();
  EXPECT_EQ(code, kCodeDUN16);

  // The two-dimensional GS1 types get the FNC1 escape in front, and the GS1
  // field pass reads the data after it; the display copy, which the line
  // under the symbol shows, stays the data as typed.
  code = kCodeDataMatrix;
  variation1 = kVarDataMatrixGS1;
  setMain("(01)09501101530003");
  EXPECT_EQ(QUOrvel(), 0);
  EXPECT_STREQ(chMainCode, "\\10109501101530003");
  EXPECT_STREQ(chMainCode2, "(01)09501101530003");
  // Both lengths are 18 by coincidence: dropping the two parentheses takes off as many characters
  // as the escape of backslash and 1 adds.
  EXPECT_EQ(len1, 18);
  EXPECT_EQ(len11, 18);
}

TEST(Dispatcher, SmallItemEan) {
  CaptureMessages();
  code = kCodeSmallEAN;
  setMain("5012345");
  EXPECT_EQ(QUOrvel(), 0);
  // The same byte 129 stands before, between and after the two halves of four digits, and 13 ends
  // the row. The weighted sum of 5012345 is 48, so the eighth digit is 2.
  const unsigned char expected[] = {129, '5', '0', '1', '2', 129, '3', '4', '5', '2', 129, 13};
  ASSERT_EQ(cu_len, 12);
  EXPECT_EQ(std::memcmp(chNum, expected, 12), 0);
  EXPECT_STREQ(chMainCode3, "50123452");
  setMain("501234");
  EXPECT_EQ(QUOrvel(), 1);
  EXPECT_EQ(Messages().back().text, "Small Item EAN needs 7 digits.");
}

namespace {

// What one run of the dispatcher leaves behind. The elements are copied out because the next run
// writes to the same chNum.
struct Snapshot {
  std::vector<unsigned char> elements;
  double siz, hei;
  std::string main;
  int result;
};

// Sets type and texts but not Siz or Hei, so a second call starts from the values the first one
// fitted.
Snapshot encode(int c, int v, const std::string& data, const std::string& addOn) {
  code = c;
  variation1 = v;
  setMain(data);
  setAddOn(addOn);
  const int result = QUOrvel();
  return {std::vector<unsigned char>(chNum, chNum + cu_len), Siz, Hei, chMainCode, result};
}

}  // namespace

// Both runs must agree even though the first may have changed Siz and Hei. Types that refuse this
// text are covered as well, since they must refuse it the same way twice.
TEST(Dispatcher, SameSettingsGiveTheSameSymbol) {
  CaptureMessages();
  for (int c = 0; c < kCodeCount; ++c) {
    for (int v : {0, 1, 2}) {
      Siz = 100;
      Hei = 20;
      cuHei = 20;
      // Turns on the width fit and the overall height together, the two settings that write back
      // to Siz and Hei.
      lMode = 1 | 4;
      cLength = 40;
      const Snapshot a = encode(c, v, "5012345", "12");
      const Snapshot b = encode(c, v, "5012345", "12");
      EXPECT_EQ(a.elements, b.elements) << c << "/" << v;
      EXPECT_EQ(a.siz, b.siz) << c << "/" << v;
      EXPECT_EQ(a.hei, b.hei) << c << "/" << v;
      EXPECT_EQ(a.main, b.main) << c << "/" << v;
      EXPECT_EQ(a.result, b.result) << c << "/" << v;
    }
  }
}

// Looks at limits only: results and messages are ignored, since much of this input is refused. The
// types run from one below the first to one past the last, and the variants go beyond what a byte
// holds.
TEST(Dispatcher, LongTextToEveryCodeType) {
  CaptureMessages();
  std::mt19937 rng(7);
  std::string digits(2047, '7');
  std::string noise(2047, ' ');
  // Values 1 to 255, never 0, so the text does not end early and strlen agrees with the length set
  // below.
  for (auto& ch : noise) ch = char(1 + rng() % 255);
  std::string addOn(254, '9');
  for (int c = -1; c <= kCodeCount; ++c) {
    for (int v : {0, 1, 2, 3, 5, 6, 7, 12, 14, 255, 256}) {
      for (std::string* data : {&digits, &noise}) {
        Siz = 100;
        Hei = 30;
        lMode = 1;
        cLength = 50;
        human = 1;
        // As the scanner would put it, past the usual limit of typed texts.
        code = c;
        variation1 = v;
        variation = v;
        // Copies 2048 bytes, closing zero included, so both buffers must be at least that large.
        std::memcpy(chMainCode, data->c_str(), data->size() + 1);
        std::memcpy(chMainCode2, data->c_str(), data->size() + 1);
        len1 = len11 = int(data->size());
        setAddOn(addOn);
        QUOrvel();
        // The element count may reach the buffer size but not pass it, while the text must stay
        // below its own, because the closing zero needs a byte.
        EXPECT_LE(cu_len, kElementSize);
        EXPECT_LT(std::strlen(chMainCode), size_t(kMainCodeSize));
        // And as typed: the split keeps at most 255 characters.
        code = c;
        variation1 = v;
        // Gettw fills the shared texts and lengths anew from the typed strings, so nothing of the
        // text from the run above is carried over.
        Gettw(data->c_str(), int(data->size()), addOn.c_str(), int(addOn.size()));
        EXPECT_LE(len1, 255);
        QUOrvel();
        EXPECT_LE(cu_len, kElementSize);
      }
    }
  }
}
