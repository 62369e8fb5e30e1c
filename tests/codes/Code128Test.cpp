// Code 128: every path of the code-set choice and of the typed function
// characters, read back by zxing-cpp and compared with zint where both
// choose the same code sets; the symbol bytes the choice leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code128Kit.h"
#include "codes/Code128.h"
#include "codes/Encoders.h"
#include "common/Messages.h"

using namespace qvtest;
using namespace c128test;

namespace {

constexpr int kStartA = 135, kStartB = 136, kStartC = 137, kCodeA = 133, kCodeB = 132, kCodeC = 131, kFNC1 = 134;

int pair(int a, int b) { return a * 10 + b + 32; }

std::string allPairs() {
  std::string s;
  for (int i = 0; i < 100; ++i) s += std::to_string(i / 10) + std::to_string(i % 10);
  return s;
}

std::string printable() {
  std::string s;
  for (int c = 32; c < 128; ++c) s.push_back(char(c));
  return s;
}

}  // namespace

TEST(Code128, CodeSetPathsDecode) {
  CaptureMessages();
  struct Case {
    int variant;
    std::string typed;
    std::string decoded;     // bytes zxing reads
    std::vector<int> bytes;  // symbol bytes without the check character; empty: not checked
  } cases[] = {
      // Digits: four or more leading digits start in set C, an odd run leaves its last digit to set B.
      {0, "123456", "123456", {kStartC, pair(1, 2), pair(3, 4), pair(5, 6)}},
      {0, "12345", "12345", {kStartC, pair(1, 2), pair(3, 4), kCodeB, '5'}},
      {0, "12", "12", {kStartB, '1', '2'}},
      {0, "123", "123", {kStartB, '1', '2', '3'}},
      {0, "7", "7", {kStartB, '7'}},
      {0, allPairs(), allPairs(), {}},
      // Text and digits: later runs of four or more change to set C, after their first digit when odd.
      {0, "AB1234CD", "AB1234CD", {kStartB, 'A', 'B', kCodeC, pair(1, 2), pair(3, 4), kCodeB, 'C', 'D'}},
      {0, "AB12345", "AB12345", {kStartB, 'A', 'B', '1', kCodeC, pair(2, 3), pair(4, 5)}},
      {0, "A1B22C333", "A1B22C333", {kStartB, 'A', '1', 'B', '2', '2', 'C', '3', '3', '3'}},
      {0, "1234AB", "1234AB", {kStartC, pair(1, 2), pair(3, 4), kCodeB, 'A', 'B'}},
      {0, printable(), printable(), {}},
      {0, "Quorvel 2024-06-01 Lot 12345678", "Quorvel 2024-06-01 Lot 12345678", {}},
      // Control characters: a change to set A and straight back.
      {0, "A\\tB", "A\tB", {kStartB, 'A', kCodeA, 9 + 96, kCodeB, 'B'}},
      {0, "1234\\r\\n5678", "1234\r\n5678", {kStartC, pair(1, 2), pair(3, 4), kCodeB, kCodeA, 13 + 96, kCodeB,
                                               kCodeA, 10 + 96, kCodeB, kCodeC, pair(5, 6), pair(7, 8)}},
      {kVarCode128A, "ABC\\t", "ABC\t", {kStartA, 'A', 'B', 'C', 9 + 96}},
      // Set A reads lower-case letters as control characters; no change to set B is made.
      {kVarCode128A, "a", "\x01", {kStartA, 'a'}},
      {kVarCode128B, "1234", "1234", {kStartB, '1', '2', '3', '4'}},
      {kVarCode128BOCLong, "123456", "123456", {kStartB, '1', '2', '3', '4', '5', '6'}},
      {kVarCode128BOCShort, "123456", "123456", {kStartC, pair(1, 2), pair(3, 4), pair(5, 6)}},
      {kVarCode128CIP13, "3400930000001", "3400930000001", {}},
      // Function characters as escapes and as typed Mac Roman markers.
      {0, "AB\\1CD", "AB\x1D" "CD", {kStartB, 'A', 'B', kFNC1, 'C', 'D'}},
      {0, "\\4A", "\xC1", {kStartB, kCodeB, 'A'}},  // FNC4 of set B: A + 128
      {kVarCode128A, "\\4A", "\xC1", {kStartA, kCodeA, 'A'}},
      {0, "\xBA\xC4" "AB", "AB", {kStartB, kFNC1, 'A', 'B'}},  // a Code B marker in set B goes
      {0, "\x8D" "12\xBA" "AB", "12AB", {kStartB, kCodeC, pair(1, 2), kCodeB, 'A', 'B'}},
      {0, "\x8C" "AB\xBA" "cd", "ABcd", {kStartB, kCodeA, 'A', 'B', kCodeB, 'c', 'd'}},
      {0, "\\d065\\d066", "AB", {kStartB, 'A', 'B'}},
      // The alternative bytes of the function characters, made by escapes
      // (typed, they are the letters ⁄ and ›, refused).
      {0, "AB\\d218CD", "AB\x1D" "CD", {kStartB, 'A', 'B', kFNC1, 'C', 'D'}},
      {0, "\\d221A", "\xC1", {kStartB, kCodeB, 'A'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.typed));
    ASSERT_EQ(Encode(kCodeCode128, c.variant, c.typed), 0);
    if (!c.bytes.empty()) {
      std::vector<int> bytes = MainBytes();
      ASSERT_EQ(bytes.size(), c.bytes.size() + 1);  // and the check character
      bytes.pop_back();
      EXPECT_EQ(bytes, c.bytes);
    }
    Decoded d = DecodeSymbol(330, c.typed == "AB1234CD" ? "code128_ab1234cd.png" : nullptr);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(Show(d.bytes), Show(c.decoded));
  }
  EXPECT_TRUE(Messages().empty());
}

TEST(Code128, FunctionCharactersTwoAndThree) {
  // FNC2 and FNC3 carry no data of their own; the symbol still reads.
  for (const char* typed : {"\\2AB", "\\3AB", "A\xA9" "B", "A\xFA" "B"}) {
    ASSERT_EQ(Encode(kCodeCode128, 0, typed), 0) << typed;
    Decoded d = DecodeSymbol();
    ASSERT_TRUE(d.ok) << typed;
    EXPECT_EQ(d.text, "AB") << typed;
  }
}

TEST(Code128, ModulesMatchZint) {
  // Data for which zint chooses the same code sets.
  for (const char* data : {"123456", "AB1234CD", "Quorvel-42", "a1b2c3d4"}) {
    ZintRun z = ZintDump("CODE128", data);
    ASSERT_TRUE(z.ok) << z.error;
    ASSERT_EQ(Encode(kCodeCode128, 0, data), 0);
    EXPECT_EQ(DumpLikeZint({RowModules(Symbol().rows[0], 330)}), DumpText(z)) << data;
  }
}

TEST(Code128, SymbolLayout) {
  // Seven 330 µm light units each side, then copies of the row; the text line.
  code = kCodeCode128;
  variation1 = 0;
  Siz = 100;
  Hei = 30;
  human = 1;
  SetData("AB12");
  ASSERT_EQ(QUOrvel(), 0);
  LinearSymbol s = Symbol();
  ASSERT_GE(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0].substr(0, 7), std::string(7, ';'));
  EXPECT_EQ(s.rows[0].substr(s.rows[0].size() - 7), std::string(7, ';'));
  for (const std::string& r : s.rows) EXPECT_EQ(r, s.rows[0]);
  EXPECT_EQ(s.text, "AB12");
  // 11 modules per character (start, four data, check) and 13 for the stop.
  EXPECT_EQ(RowModules(s.rows[0], 330).size(), 6u * 11 + 13);

  // The text line shows the printable characters: escapes for control and
  // function characters and the set markers leave it whole.
  for (const auto& [typed, shown] : std::vector<std::pair<const char*, const char*>>{
           {"AB\\r", "AB"}, {"AB\\d013CD", "ABCD"}, {"AB\\1CD", "ABCD"}, {"\x8D" "1234\xBA" "ab", "1234ab"}}) {
    SetData(typed);
    ASSERT_EQ(QUOrvel(), 0) << typed;
    EXPECT_EQ(Symbol().text, shown) << typed;
  }
}

TEST(Code128, WithoutCheckCharacter) {
  ASSERT_EQ(Encode(kCodeCode128, kVarCode128NC, "ABC"), 0);
  EXPECT_EQ(MainBytes(), std::vector<int>({kStartB, 'A', 'B', 'C'}));
  EXPECT_EQ(RowModules(Symbol().rows[0], 330).size(), 4u * 11 + 13);
}

TEST(Code128, InPlaceEditsOfTheSymbolText) {
  // pullUp removes a byte, pullOut opens a gap after the index, C_chars2
  // joins two digits into their set-C byte; len1 follows each. Indexes
  // outside the text and a gap past the buffer's end change nothing.
  struct Case {
    const char* text;
    void (*edit)(int);
    int index;
    std::string after;  // '_' for the gap's byte, whatever it holds
  } cases[] = {
      {"AB12CD", pullUp, 2, "AB2CD"},    {"AB12CD", pullUp, 0, "B12CD"},       {"AB12CD", pullUp, 5, "AB12C"},
      {"AB12CD", pullUp, 6, "AB12CD"},   {"AB12CD", pullUp, -1, "AB12CD"},     {"AB12CD", pullOut, 1, "AB_12CD"},
      {"AB12CD", pullOut, 5, "AB12CD_"}, {"AB12CD", pullOut, 6, "AB12CD"},     {"AB12CD", C_chars2, 2, "AB,CD"},
      {"99", C_chars2, 0, std::string(1, char(99 + 32))}, {"AB12CD", C_chars2, 5, "AB12CD"},
  };
  for (const Case& c : cases) {
    std::snprintf(chMainCode, sizeof chMainCode, "%s", c.text);
    len1 = int(std::strlen(c.text));
    c.edit(c.index);
    ASSERT_EQ(len1, int(c.after.size())) << c.text << " at " << c.index;
    std::string got(chMainCode, size_t(len1));
    for (size_t i = 0; i < got.size(); ++i)
      if (c.after[i] == '_') got[i] = '_';
    EXPECT_EQ(got, c.after) << c.text << " at " << c.index;
    EXPECT_EQ(chMainCode[len1], 0) << c.text << " at " << c.index;
  }
  // A full buffer has no room for a gap.
  std::memset(chMainCode, 'A', kMainCodeSize - 1);
  chMainCode[kMainCodeSize - 1] = 0;
  len1 = kMainCodeSize - 1;
  pullOut(0);
  EXPECT_EQ(len1, kMainCodeSize - 1);
  EXPECT_EQ(chMainCode[kMainCodeSize - 1], 0);
}

TEST(Code128, CheckCharacterOfKnownSymbol) {
  // Start B (104) + 1 x 'A' (33) + 2 x 'B' (34) + 3 x 'C' (35) = 310; 310 mod 103 = 1.
  ASSERT_EQ(Encode(kCodeCode128, 0, "ABC"), 0);
  EXPECT_EQ(MainBytes().back(), 1 + 32);
}

TEST(Code128Family, RefusesOverlongAndMalformedData) {
  CaptureMessages();
  std::string tabs;
  for (int i = 0; i < 1023; ++i) tabs += "\\t";
  std::string fields;
  while (fields.size() < 2040) fields += "(10)ABCDEFGH";
  std::string mixed;
  for (int i = 0; i < 10; ++i) mixed += "(21)A1234A1234A1234A1234";
  struct Case {
    int code, variant;
    std::string data;
    std::string reason;  // a part of the message
  } cases[] = {
      // Long input, as a scanner or a script may give it.
      {kCodeCode128, 0, std::string(2047, 'A'), "too long for Code 128"},
      {kCodeCode128, 0, std::string(2047, '7'), "too long for Code 128"},
      {kCodeCode128, 0, std::string(254, '7'), "too long for Code 128"},
      {kCodeCode128, kVarCode128B, std::string(300, 'x'), "too long for Code 128"},
      {kCodeCode128, 0, tabs, "too long for Code 128"},
      {kCodeCode128, 0, std::string(100, 'A') + tabs.substr(0, 200), "too long for Code 128"},
      {kCodeGS1128, 0, fields, "too long for Code 128"},
      {kCodeGS1128, 0, "(10)" + std::string(2043, 'A'), "too long for Code 128"},
      // Short enough as typed, but the changes of code set do not fit.
      {kCodeGS1128, 0, mixed, "too long for Code 128"},
      {kCodeGS1128, kVarGS1128EAN14, std::string(2047, '1'), "EAN 14 needs 13 digits"},
      {kCodeCode128, kVarCode128JCPenney, std::string(2047, '1'), "too long for Code 128"},
      {kCodeCodablockF, 0, std::string(438, 'A'), "at most 437 characters"},
      {kCodeCodablockF, 0, std::string(2047, 'A'), "at most 437 characters"},
      // Characters the symbols cannot carry.
      {kCodeCode128, 0, "caf\x8E", "cannot encode the character \x8E"},
      // Letters whose bytes are those of symbol characters: not a stop or a
      // start in the middle of the symbol.
      {kCodeCode128, 0, "A\x8A" "BC", "cannot encode the character \x8A"},
      {kCodeCode128, 0, "\x80rger", "cannot encode the character \x80"},
      {kCodeGS1128, 0, "(10)\x83" "A", "cannot encode the character \x83"},
      // Letters whose bytes are alternatives of function characters (the
      // euro sign, FNC2) or of value 95 (DEL in code set B).
      {kCodeCode128, 0, "\xDB 5", "cannot encode the character \xDB"},
      {kCodeGS1128, 0, "(10)A\xDA", "cannot encode the character \xDA"},
      {kCodeCode128, kVarCode128B, "\xEB", "cannot encode the character \xEB"},
      {kCodeCode128, 0, "A\x01" "B", "control character 1"},
      {kCodeCode128, 0, "A\\d000B", "control character 0"},
      {kCodeCode128, 0, "\x8D" "123A", "code set C"},
      {kCodeCode128, 0, "\x8D" "12\\2", "code set C"},
      {kCodeCodablockF, 0, "A\tB", "ASCII 32 to 127"},
      {kCodeCodablockF, 0, "caf\x8E", "character '\x8E' (character 4 of the data)"},
      // GS1 data the field pass cannot accept.
      {kCodeGS1128, 0, "0109501101530003", "in parentheses"},
      {kCodeGS1128, 0, "(01)095011015300", "needs 14 digits"},
      {kCodeGS1128, 0, "(17)25010A", "digits only"},
      {kCodeGS1128, kVarGS1128SSCC18, "106141412345678", "SSCC 18 needs 17 digits"},
      {kCodeGS1128, kVarGS1128SSCC14, "09501101530003", "SSCC 14 needs 13 digits"},
      {kCodeGS1128, kVarGS1128EAN14, "09501A0153000", "EAN 14 needs 13 digits"},
      // The retail and industry variants.
      {kCodeCode128, kVarCode128JCPenney, "12A4", "JC Penney takes digits only"},
      {kCodeMSBel, 0, "123456789012345678X", "M&S BEL takes digits only"},
      {kCodeMSShoe, 0, "12345 7890", "M&S Shoe takes digits only"},
      {kCodeCode128, kVarCode128APEX, "1234567", "8 characters"},
      {kCodeCode128, kVarCode128SICI, "Quorvel", "cannot be translated to SISAC"},
      {kCodeCode128, kVarCode128SICI, "0095-4403(199502)12:3:4;1-5", "two fields"},
      {kCodeCode128, kVarCode128SICI, "0095-4403(1995021)12:3;1-5", "chronology"},
      {kCodeCode128, kVarCode128SICI, "0095-44031(199502)12:3;1-5", "ISSN"},
      {kCodeCode128, kVarCode128SICI, "0095-4403(199502)12:3", "must end with ;"},
      {kCodeCode128, kVarCode128SICI, "0095-4403(199502)12:3;", "control part"},
      {kCodeCode128, kVarCode128SICI, "0095-4403(199502)1:2:3:4:5:6:7:8:9;1", "more than 8"},
  };
  size_t before = Messages().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.data.substr(0, 40)));
    EXPECT_EQ(Encode(c.code, c.variant, c.data, 1), 1);
    EXPECT_EQ(cu_len, 0);
    ASSERT_EQ(Messages().size(), before + 1);
    before = Messages().size();
    EXPECT_NE(Messages().back().text.find(c.reason), std::string::npos) << Messages().back().text;
    EXPECT_EQ(inerror, 1);
    if (c.code == kCodeCode128 && c.variant != kVarCode128JCPenney) {
      EXPECT_EQ(std::string(chMainCode, size_t(len1)), c.data.substr(0, kMainCodeSize - 1));  // as typed
    }
  }
}
