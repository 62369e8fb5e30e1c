// GS1 DataBar Expanded keeps every character of the GS1 character set 82
// in its data: each character typed inside an AI 10 value, through the entry
// text split as the settings window and label items do it, read back by
// zxing-cpp from the one-row symbol and, for the stacked form, from the EPS
// file Ghostscript renders. The hyphen, which the split drops for most code
// types, is data here, and in Telepen's full ASCII mode and Codabar as typed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "codes/Codes.h"
#include "codes2d/MatrixKit.h"
#include "common/Bars.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "eps/Eps.h"
#include "label/LabelItems.h"
#include "state/Shared.h"
#include "toolbox/Files.h"

using namespace qvtest;
using namespace mxtest;

namespace {

// The 82 characters GS1 allows in AI values (its character set 82).
const std::string kCharacterSet82 = "!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

struct Value {
  std::string typed;     // as the user types it
  std::string expected;  // the element string a decoder gives back
};

// "(10)A<c>B" for each character, as typed: a '(' that opens no
// application identifier (2 to 4 digits and ')') is data.
std::vector<Value> EachCharacter() {
  std::vector<Value> values;
  for (char c : kCharacterSet82) {
    const std::string typed = std::string("(10)A") + c + "B";
    values.push_back({typed, typed});
  }
  return values;
}

// Values that mix the characters, one in each encodation method that
// carries text: general purpose (no AI 01 first), method 1 (AI 01 and any
// other data), and the price methods 392x and 393x followed by more data.
const Value kMixed[] = {
    {"(10)AB-123", "(10)AB-123"},
    {"(21)a-b_c.d/e%&*+,-:;z(10)-X-", "(21)a-b_c.d/e%&*+,-:;z(10)-X-"},
    {"(10)(1)-(2A)(90)((x))", "(10)(1)-(2A)(90)((x))"},
    {"(01)09501101530003(10)AB-123", "(01)09501101530003(10)AB-123"},
    {"(01)09501101530003(21)--12-ab-CD-(10)9-", "(01)09501101530003(21)--12-ab-CD-(10)9-"},
    {"(01)90012345678908(3922)795(10)LOT-7", "(01)90012345678908(3922)795(10)LOT-7"},
    {"(01)90012345678908(3932)978795(21)S-1", "(01)90012345678908(3932)978795(21)S-1"},
};

// The code as a label item holds it: the typed text, split again whenever
// the item is loaded.
void Typed(int variation, const std::string& text, const char* addOn = "") {
  code = kCodeDataBar;
  variation1 = variation;
  human = 0;
  std::snprintf(chAddCode2, sizeof chAddCode2, "%s", addOn);
  len22 = int(std::strlen(chAddCode2));
  Gettw(text.c_str(), int(text.size()), chAddCode2, len22);
}

TEST(DataBarCharacterSet, EveryCharacterOfTheSetReadsBackFromOneRow) {
  ASSERT_EQ(kCharacterSet82.size(), 82u);
  CaptureMessages();
  std::vector<Value> values = EachCharacter();
  values.insert(values.end(), std::begin(kMixed), std::end(kMixed));
  for (const Value& v : values) {
    SCOPED_TRACE(v.typed);
    Typed(kVarDataBarExpanded, v.typed);
    ASSERT_EQ(QUOrvel(), 0) << QvRefusalText();
    const Decoded d = DecodeBitmap(RenderGrid(Rows().grid, 3, 34, 10), "DataBarExpanded");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, v.expected);
  }
  EXPECT_TRUE(Messages().empty());
}

// The stacked form written as EPS files through the label item of a single
// code, all rendered by one Ghostscript run, one page a file.
TEST(DataBarCharacterSet, EveryCharacterOfTheSetReadsBackFromStackedEps) {
  CaptureMessages();
  const std::string dir = ScratchDir("databar-set-eps");
  std::vector<Value> values = EachCharacter();
  values.insert(values.end(), std::begin(kMixed), std::end(kMixed));
  std::vector<std::string> args = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=pnggray",
                                   "-r360", "-sOutputFile=" + dir + "/page-%03d.png"};
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(values[i].typed);
    Typed(kVarDataBarExpandedStacked, values[i].typed, "4");
    Siz = 100;
    Hei = 30;
    black2 = 100;
    if (!QvLabelItem(labelParts[0])) addNewCode();
    setItemData(0, 2);
    ASSERT_EQ(QUOrvel(), 0) << QvRefusalText();
    tool = kOutEps;
    ill = kIllAi88;
    purePost = kPostEps;
    char name[32];
    std::snprintf(name, sizeof name, "/code-%03zu.eps", i);
    const std::string path = dir + name;
    short ref = 0;
    ASSERT_EQ(QvCreateFile(path, 0, 0, FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("EPSF")), noErr);
    ASSERT_EQ(QvOpenFile(path, 0, 0, fsRdWrPerm, &ref), noErr);
    ASSERT_EQ(EPSout(ref), noErr);
    FSClose(ref);
    args.push_back(path);
  }
  std::string out, err;
  ASSERT_EQ(RunCapture(args, &out, &err), 0) << err;
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(values[i].typed);
    char name[32];
    std::snprintf(name, sizeof name, "/page-%03zu.png", i + 1);
    Bitmap page;
    ASSERT_TRUE(ReadPngGray(dir + name, &page));
    const Decoded d = DecodeBitmap(DarkPartFramed(page), "DataBarExpanded");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, values[i].expected);
  }
  EXPECT_TRUE(Messages().empty());
}

// What the split leaves of typed texts where the hyphen is data, and where
// it still only groups digits.
TEST(DataBarCharacterSet, TheSplitKeepsTheHyphenWhereItIsData) {
  struct Case {
    int code, variation, check;
    const char* addOn;
    const char* typed;
    const char* kept;
  } cases[] = {
      {kCodeDataBar, kVarDataBarExpanded, 0, "", "(10)A-B", "(10)A-B"},
      {kCodeDataBar, kVarDataBarExpandedStacked, 0, "4", "(21)-1-", "(21)-1-"},
      {kCodeDataBar, kVarDataBarCoupon, 0, "", "(8110)1-2", "(8110)1-2"},
      // DataBar-14: the GTIN's digits may be grouped; the composite's data
      // after '|' is a GS1 element string.
      {kCodeDataBar, kVarDataBar14, 0, "", "0950110-153000|(10)A-B", "0950110153000|(10)A-B"},
      {kCodeTelepen, kVarTelepenStandard, 0, "", "AB-12 X", "AB-12 X"},
      {kCodeTelepen, kVarTelepenStandard, 0, "5", "12-34 56", "123456"},
      {kCodeTelepen, kVarTelepenDynix, 0, "", "1234-5", "12345"},
      {kCodeCodabar, kVarCodabarStandard, 1, "", "A40-156B", "A40-156B"},
      {kCodeCodabar, kVarCodabarStandard, 0, "", "12-34 5", "12345"},
      {kCodeCodablockF, 0, 0, "", "AB-1 2", "AB-1 2"},
      {kCodeEAN13, 0, 0, "", "501-2345 678900", "5012345678900"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    code = c.code;
    variation1 = c.variation;
    nCheck = c.check;
    Gettw(c.typed, int(std::strlen(c.typed)), c.addOn, int(std::strlen(c.addOn)));
    EXPECT_STREQ(chMainCode, c.kept);
    EXPECT_EQ(len1, int(std::strlen(c.kept)));
  }
}

}  // namespace
