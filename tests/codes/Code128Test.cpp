// Code 128: every path of the code-set choice and of the typed function
// characters, read back by zxing-cpp and compared with zint where both
// choose the same code sets; the symbol bytes the choice leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code128Kit.h"
#include "codes/Encoders.h"
#include "common/messages.h"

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
      // The alternative bytes of the function characters.
      {0, "AB\xDA" "CD", "AB\x1D" "CD", {kStartB, 'A', 'B', kFNC1, 'C', 'D'}},
      {0, "\xDD" "A", "\xC1", {kStartB, kCodeB, 'A'}},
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
    if (!HaveDecoder()) continue;
    Decoded d = DecodeSymbol(330, c.typed == "AB1234CD" ? "code128_ab1234cd.png" : nullptr);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(Show(d.bytes), Show(c.decoded));
  }
  EXPECT_TRUE(Messages().empty());
}

TEST(Code128, FunctionCharactersTwoAndThree) {
  if (!HaveDecoder()) GTEST_SKIP() << "built without zxing-cpp";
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
}

TEST(Code128, WithoutCheckCharacter) {
  ASSERT_EQ(Encode(kCodeCode128, kVarCode128NC, "ABC"), 0);
  EXPECT_EQ(MainBytes(), std::vector<int>({kStartB, 'A', 'B', 'C'}));
  EXPECT_EQ(RowModules(Symbol().rows[0], 330).size(), 4u * 11 + 13);
}

TEST(Code128, CheckCharacterOfKnownSymbol) {
  // Start B (104) + 1 x 'A' (33) + 2 x 'B' (34) + 3 x 'C' (35) = 310; 310 mod 103 = 1.
  ASSERT_EQ(Encode(kCodeCode128, 0, "ABC"), 0);
  EXPECT_EQ(MainBytes().back(), 1 + 32);
}
