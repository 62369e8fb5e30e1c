// Interleaved 2 of 5: ITF, ITF-14, DUN-14 and DUN-16, the retail variants and
// ITF-6, encoded through the dispatcher and read back by zxing-cpp from the
// drawn element row; the wide elements of every ratio; the layout of the
// element string and its human-readable part; and the refusals.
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

void SetData(const std::string& s) {
  std::snprintf(chMainCode, kMainCodeSize, "%s", s.c_str());
  std::snprintf(chMainCode2, kMainCodeSize, "%s", s.c_str());
  len1 = len11 = int(s.size());
}

int Encode(int c, int v, int noCheck, const std::string& data, int withText = 0, int r = 5) {
  code = c;
  variation1 = v;
  nCheck = noCheck;
  ratio = r;
  Siz = 100;
  Hei = 20;
  human = withText;
  SetData(data);
  return QUOrvel();
}

LinearSymbol Symbol() { return ReadLinear(chNum, cu_len); }
std::string Row0() {
  const LinearSymbol s = Symbol();
  return s.rows.empty() ? std::string() : s.rows[0];
}

Decoded DecodeRow0(const char* png = nullptr) {
  const ElementRow r = RowElements(Row0());
  EXPECT_EQ(r.unknownBytes, 0);
  const Bitmap b = RenderElements(r.elements, 1016.0 / 3, 60, 40);
  if (png) WritePng(b, OutDir() + "/" + png);
  return DecodeBitmap(b, "ITF");
}

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(char(c));
  return s;
}

}  // namespace

TEST(ITF, VariantsDecodeWithZxing) {
  struct Case {
    const char* name;
    int code, variation, nCheck, ratio;
    const char* data;
    const char* decoded;
  };
  const Case cases[] = {
      {"check digit added", kCodeITF, kVarITFStandard, 0, 5, "1234567", "12345670"},
      {"no check digit", kCodeITF, kVarITFStandard, 1, 5, "123456", "123456"},
      {"ITF-14", kCodeITF, kVarITFStandard, 0, 5, "1234567890123", "12345678901231"},
      {"EAN-14", kCodeITF, kVarITFEAN14, 0, 5, "0950110153000", "09501101530003"},
      {"SCC-14", kCodeITF, kVarITFSCC14, 0, 5, "1540014128876", "15400141288763"},
      {"GS1-14", kCodeITF, kVarITF14GS1, 0, 5, "1234567890123", "12345678901231"},
      {"DUN-16", kCodeDUN16, 0, 0, 5, "123456789012345", "1234567890123452"},
      {"end bars", kCodeITF, 1, 0, 5, "1234567", "12345670"},
      {"ratio 2.0", kCodeITF, kVarITFStandard, 1, 0, "12345678", "12345678"},
      {"ratio 2.2", kCodeITF, kVarITFStandard, 1, 2, "12345678", "12345678"},
      {"ratio 3.0", kCodeITF, kVarITFStandard, 1, 3, "12345678", "12345678"},
      {"ratio by size", kCodeITF, kVarITFStandard, 1, -1, "12345678", "12345678"},
      {"Next, leading M", kCodeITF, kVarITFNext, 0, 5, "M12345", "23123458"},
      {"Next without check", kCodeITF, kVarITFNext, 1, 5, "N1234", "241234"},
      {"Next 9", kCodeITF, kVarITFNext9, 1, 5, "123456", "09123456"},
      {"Peacocks", kCodeITF, kVarITFPeacocks, 0, 5, "0123456", "01234565"},
      {"Peacocks New", kCodeITF, kVarITFPeacocksNew, 0, 5, "0123456", "01234565"},
      {"Accessorize 10", kCodeITF, kVarITFAccessorize10, 0, 5, "1234567890", "123456789005"},
      {"Accessorize 12", kCodeITF, kVarITFAccessorize12, 0, 5, "1234567890", "123456789005"},
      {"IKEA", kCodeITF, kVarITFIKEA, 1, 5, "12345678901234", "12345678901234"},
      {"ITF Space", kCodeITF, kVarITFSpace, 0, 5, "1234567", "12345670"},
      {"ITF 3551", kCodeITF, kVarITF3551, 0, 5, "1234567890123", "12345678901231"},
      {"ITF 12551", kCodeITF, kVarITF12551, 0, 5, "1234567890123", "12345678901231"},
      {"odd count without check padded", kCodeITFEthelAustin, 0, 1, 5, "1234567", "01234567"},
      {"ITF-6", kCodeITF6NoCheck, 0, 1, 5, "123456", "123456"},
      {"ITF-6 padded", kCodeITF6NoCheck, 0, 1, 5, "12345", "012345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Encode(c.code, c.variation, c.nCheck, c.data, 0, c.ratio), 0);
    const Decoded d = DecodeRow0();
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.decoded);
    EXPECT_EQ(code, c.code);  // DUN-16 is ITF only while it encodes
  }
}

// The Next variant's leading characters: each letter and digit of its table
// becomes its two digits in the bars, with and without a check digit; a
// digit outside the table stands twice. The line under the bars keeps the
// character typed.
TEST(ITF, NextTurnsEveryLeadingCharacterOfItsTableIntoItsDigits) {
  struct Case {
    char leading;
    const char* withCheck;     // typed: the character and 12345
    const char* withoutCheck;  // typed: the character and 1234
  };
  const Case cases[] = {
      {'M', "23123458", "231234"}, {'N', "24123457", "241234"}, {'1', "01123456", "011234"},
      {'2', "02123455", "021234"}, {'9', "09123458", "091234"}, {'0', "00123457", "001234"},
      {'A', "11123453", "111234"}, {'B', "12123452", "121234"}, {'Z', "36123452", "361234"},
      {'5', "55123457", "551234"},
  };
  for (const Case& c : cases) {
    for (const int noCheck : {0, 1}) {
      const std::string typed = std::string(1, c.leading) + (noCheck ? "1234" : "12345");
      SCOPED_TRACE(typed);
      ASSERT_EQ(Encode(kCodeITF, kVarITFNext, noCheck, typed, 1), 0) << QvRefusalText();
      const Decoded d = DecodeRow0();
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.text, noCheck ? c.withoutCheck : c.withCheck);
      EXPECT_EQ(Symbol().text.substr(0, 2), std::string(1, c.leading) + "?");
      EXPECT_EQ(std::string(chMainCode), typed);
    }
  }
}

// The wide bar and space bytes of each ratio, seen in the stop pattern (wide
// bar, narrow space, narrow bar) and in the first pair 00 (NNWWN, NNWWN).
TEST(ITF, WideElementsFollowTheRatio) {
  struct Case {
    int ratio;
    double siz;
    std::string wideBar, wideSpace;
  };
  const Case cases[] = {
      {5, 100, Bytes({140}), Bytes({129})},
      {3, 100, Bytes({130, 130, 130}), Bytes({128, 128, 128})},
      {0, 100, Bytes({130, 130}), Bytes({128, 128})},
      {2, 100, Bytes({150}), Bytes({125})},
      // Ratio -1 chooses by magnification, as the Code 39 builder does.
      {-1, 100, Bytes({130, 130, 130}), Bytes({128, 128, 128})},
      {-1, 80, Bytes({140}), Bytes({129})},
      {-1, 60, Bytes({130, 130}), Bytes({128, 128})},
      {-1, 20, Bytes({150}), Bytes({125})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " size " << c.siz);
    code = kCodeITF;
    variation1 = kVarITFStandard;
    nCheck = 1;
    ratio = c.ratio;
    Siz = c.siz;
    Hei = 20;
    human = 0;
    BW = 0;
    SetData("00");
    ASSERT_EQ(Intwofive(), 0);
    const std::string row = Row0();
    const std::string quiet = std::string(10, char(160)) + std::string(3, char(41));
    const std::string start = Bytes({130, 128, 130, 128});
    const std::string n = Bytes({130}), s = Bytes({128});
    const std::string pair = n + s + n + s + c.wideBar + c.wideSpace + c.wideBar + c.wideSpace + n + s;
    EXPECT_EQ(row, quiet + start + pair + c.wideBar + s + n + quiet);
  }
  // The last byte of a bar carries the width step.
  ratio = 3;
  BW = 2;
  SetData("00");
  ASSERT_EQ(Intwofive(), 0);
  EXPECT_NE(Row0().find(Bytes({130, 130, 132, 128})), std::string::npos);
}

TEST(ITF, QuietZonesEndBarsAndRows) {
  Hgauge = 1;
  ASSERT_EQ(Encode(kCodeITF, 1, 1, "12"), 0);
  std::string row = Row0();
  // End bar, 13 mm with the gauge marks, then 0.9 mm; the same on the right.
  EXPECT_EQ(row.substr(0, 17), Bytes({140}) + std::string(13, char(160)) + std::string(3, char(41)));
  EXPECT_EQ(row.substr(row.size() - 17), std::string(13, char(160)) + std::string(3, char(41)) + Bytes({140}));
  Hgauge = 0;

  // 20 mm of bars at 20-point rows: two rows; Dirov Izevud at 10-point rows: five.
  ASSERT_EQ(Encode(kCodeITF, 0, 1, "12"), 0);
  EXPECT_EQ(Symbol().rows.size(), 2u);
  ASSERT_EQ(Encode(kCodeITFEthelAustin, 0, 1, "12"), 0);
  EXPECT_EQ(Symbol().rows.size(), 5u);

  // ITF-6: two millimetres of quiet zone, a stop bar 2.5 wide whatever the
  // ratio, 5-point rows, the first six digits above the code, and the last
  // row left open when no text follows.
  ASSERT_EQ(Encode(kCodeITF6NoCheck, 0, 1, "123456", 0, 3), 0);
  LinearSymbol s = Symbol();
  EXPECT_TRUE(s.lastRowOpen);
  EXPECT_EQ(s.rows.size(), 11u);  // 5-point rows
  EXPECT_EQ(s.text, "");
  EXPECT_EQ(s.rows[0].substr(s.rows[0].size() - 5), Bytes({140, 128, 130, 160, 160}));
  EXPECT_EQ(std::string(chHeadCode), "123456");
  EXPECT_EQ(len3, 6);
}

// With its text, ITF-6 ends its last row before the text part, so that the
// text is not read as bars of that row.
TEST(ITF, ItfSixWithTextEndsItsLastRow) {
  ASSERT_EQ(Encode(kCodeITF6NoCheck, 0, 1, "12345678", 1), 0);
  const LinearSymbol s = Symbol();
  EXPECT_FALSE(s.lastRowOpen);
  EXPECT_EQ(s.text, "12345678");
  for (const std::string& r : s.rows) EXPECT_EQ(r, s.rows[0]);
  EXPECT_EQ(std::string(chHeadCode), "123456");
}

TEST(ITF, HumanReadableLine) {
  struct Case {
    const char* name;
    int code, variation, nCheck, chSpace;
    const char* data;
    const char* text;
  };
  const Case cases[] = {
      {"check digit shown", kCodeITF, kVarITFStandard, 0, 0, "1234567", "1?2?3?4?5?6?7?0"},
      {"no check", kCodeITF, kVarITFStandard, 1, 0, "1234", "1?2?3?4"},
      {"grouped", kCodeITF, kVarITFStandard, 1, 1, "1234", "1?2?3???4"},
      {"Next shows the typed letter, not the check digit", kCodeITF, kVarITFNext, 0, 0, "M12345", "M?1?2?3?4?5"},
      {"Next without check", kCodeITF, kVarITFNext, 1, 0, "M1234", "M?1?2?3?4"},
      {"Accessorize 10 shows the typed digits", kCodeITF, kVarITFAccessorize10, 0, 0, "1234567890",
       "1?2?3?4?5?6?7?8?9?0"},
      {"IKEA groups with hyphens", kCodeITF, kVarITFIKEA, 1, 0, "12345678", "123-456-78"},
      {"Dirov Izevud has no gaps", kCodeITFEthelAustin, 0, 1, 0, "123456", "123456"},
      {"ITF Space", kCodeITF, kVarITFSpace, 0, 0, "1234567", "1234567 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chSpace = c.chSpace;
    ASSERT_EQ(Encode(c.code, c.variation, c.nCheck, c.data, 1), 0);
    EXPECT_EQ(Symbol().text, c.text);
    EXPECT_EQ(std::string(chMainCode2), c.data);
  }
}

TEST(ITF, RefusalsLeaveNoSymbol) {
  struct Case {
    const char* name;
    int code, variation, nCheck, ratio;
    const char* data;
    const char* says;
  };
  const Case cases[] = {
      {"letter", kCodeITF, kVarITFStandard, 0, 5, "12A4567", "character 'A' (character 3"},
      {"letter in DUN-16", kCodeDUN16, 0, 0, 5, "12345678901234X", "character 'X'"},
      {"unknown Next prefix", kCodeITF, kVarITFNext, 0, 5, "X12345", "character 'X'"},
      {"letter in ITF-6", kCodeITF6NoCheck, 0, 1, 5, "12/456", "character '/'"},
      {"ratio without wide elements", kCodeITF, kVarITFStandard, 0, 7, "1234567", "ratio (setting 7)"},
      {"ratio 1", kCodeITFEthelAustin, 0, 1, 1, "123456", "ratio (setting 1)"},
      {"ratio in ITF-6", kCodeITF6NoCheck, 0, 1, 4, "123456", "ratio (setting 4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAll();
    CaptureMessages();
    EXPECT_EQ(Encode(c.code, c.variation, c.nCheck, c.data, 1, c.ratio), 1);
    EXPECT_EQ(cu_len, 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].text.find(c.says), std::string::npos) << Messages()[0].text;
    EXPECT_EQ(inerror, 1);
    EXPECT_EQ(std::string(chMainCode), c.data);  // the text as typed
    EXPECT_EQ(code, c.code);
  }
}
