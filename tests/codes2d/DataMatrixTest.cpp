// Data Matrix ECC 200: escapes, ASCII encodation, size choice and pads
// against the published values; every size against zint's modules and read
// back by zxing-cpp; GS1 data; refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "MatrixKit.h"
#include "codes/Encoders.h"
#include "codes2d/DataMatrix.h"
#include "common/Messages.h"

using namespace qvtest;

namespace {

// Encodes through the dispatcher with the size name in the add-on text.
int encode(const std::string& text, const char* size = "", int variant = kVarDataMatrixStandard) {
  return mxtest::Encode(kCodeDataMatrix, variant, text, size);
}

// The data codewords of the last symbol (pads included).
std::vector<int> dataCodewords() {
  const QvDataMatrixSymbol& s = QvDataMatrixLast();
  return std::vector<int>(s.finalBlock, s.finalBlock + QvDataMatrixSizeRow(s.size).totaldata);
}

std::vector<int> encodedData() {
  std::vector<int> d = dataCodewords();
  d.resize(size_t(QvDataMatrixLast().dataCount));
  return d;
}

// The symbol's module rows.
ModuleGrid symbolRows() {
  return mxtest::FirstRows(mxtest::Matrix().grid, size_t(QvDataMatrixSizeRow(QvDataMatrixLast().size).rows));
}

}  // namespace

TEST(DataMatrix, PublishedSymbol) {
  CaptureMessages();
  ASSERT_EQ(encode("123456"), 0);
  EXPECT_EQ(QvDataMatrixLast().size, 0);
  const QvDataMatrixSymbol& s = QvDataMatrixLast();
  EXPECT_EQ(std::vector<int>(s.finalBlock, s.finalBlock + s.finalCount),
            (std::vector<int>{142, 164, 186, 114, 25, 5, 88, 102}));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(chNum), size_t(cu_len)),
            "tlmeqfrlmj\rtphfghriij\rqiiqqqiqii\r");
  EXPECT_EQ(chNum[cu_len], 0);
  EXPECT_EQ(preferredFormat, -1);
  ASSERT_EQ(encode("123456", "12X26"), 0);
  EXPECT_EQ(QvDataMatrixSizeRow(QvDataMatrixLast().size).cols, 26);
  EXPECT_EQ(symbolRows().size(), 12u);
  EXPECT_EQ(preferredFormat, 26);
  ASSERT_EQ(encode("123456", "12X26\r"), 0);
  EXPECT_EQ(preferredFormat, 26);
  EXPECT_TRUE(Messages().empty());
}

TEST(DataMatrix, SizeChoiceAndPads) {
  CaptureMessages();
  ASSERT_EQ(encode("ABCD"), 0);
  EXPECT_EQ(QvDataMatrixLast().size, 1);  // 12 x 12 holds 5
  EXPECT_EQ(dataCodewords(), (std::vector<int>{66, 67, 68, 69, 129}));
  ASSERT_EQ(encode("A"), 0);
  EXPECT_EQ(dataCodewords(), (std::vector<int>{66, 129, 70}));
  EXPECT_EQ(random253(129, 3), 70);
  EXPECT_TRUE(Messages().empty());
  // A size too small for the data: the smallest square that holds it, and
  // a message that only informs.
  ASSERT_EQ(encode("ABCDEF", "8X18"), 0);
  EXPECT_EQ(QvDataMatrixLast().size, 2);  // 14 x 14
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, 110);
  EXPECT_TRUE(QvMessageOnlyInforms(110));
  // Names are exact: anything else is automatic.
  CaptureMessages();
  ASSERT_EQ(encode("ABCDEF", "12x26"), 0);
  EXPECT_EQ(QvDataMatrixLast().size, 2);
  EXPECT_EQ(preferredFormat, -1);
  EXPECT_TRUE(Messages().empty());
}

TEST(DataMatrix, Escapes) {
  CaptureMessages();
  struct Case {
    std::string text;
    std::vector<int> codewords;
  } cases[] = {
      {"\\10112", {232, 131, 142}},
      {"12\\134", {142, 30, 164}},
      {"\\3AB", {234, 66, 67}},
      {"A\\3", {66, 52}},
      {"\\5A", {236, 66}},
      {"\\6A", {237, 66}},
      {"\\7000003", {241, 4}},
      {"\\7000127", {241, 128, 1}},
      {"\\7016383", {241, 192, 1, 1}},
      {"\\2123A", {233, 49, 50, 51, 66}},
      {"\\21", {151}},
      {"\\d300", {235, 128}},
      {"\\d065", {66}},
      {"\\A", {2}},
      {"\\@", {1}},
      {"\\\\", {93}},
      {"\\q", {114}},
      {"A\\", {66}},
      // A typed character beyond ASCII is written as ISO 8859-1 has it:
      // Mac Roman 200 is U+00BB, byte 187.
      {std::string(1, char(200)), {235, 60}},
      // A typed character that shares its byte with a function codeword
      // stays a character (Mac Roman 232 is U+00CB).
      {std::string(1, char(232)), {235, 76}},
      // A byte an escape gives is written as it is.
      {"\\d200", {235, 73}},
      // A character ISO 8859-1 has not (Mac Roman 219, U+20AC): the text in
      // UTF-8 behind ECI 26, after a macro that must come first.
      {"\\5\xDB", {236, 241, 27, 235, 99, 235, 3, 235, 45}},
      {"\x8E\xDB", {241, 27, 235, 68, 235, 42, 235, 99, 235, 3, 235, 45}},
      // With an ECI escape of its own the text keeps its bytes.
      {"\\7000003\x8E", {241, 4, 235, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(encode(c.text), 0);
    EXPECT_EQ(encodedData(), c.codewords);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST(DataMatrix, EverySizeAsZintDrawsIt) {
  // Digits encode the same way everywhere, so zint's modules for the same
  // digits and size must be ours: one pad, block interleaving, placement and
  // region borders all show.
  for (int row = 0; row < kDataMatrixSizes; ++row) {
    const QvDataMatrixSize& size = QvDataMatrixSizeRow(row);
    SCOPED_TRACE(size.name);
    // One pad, or as many digits as a code text holds.
    std::string d(std::min(size_t(2 * (size.totaldata - 1)), size_t(kMainCodeSize - 2)), '0');
    for (size_t i = 0; i < d.size(); ++i) d[i] = char('0' + (i * 7 + i / 3) % 10);
    ASSERT_EQ(encode(d, size.name), 0);
    ASSERT_EQ(QvDataMatrixLast().size, row);
    ZintRun z = ZintDump("71", d, {"--vers=" + std::to_string(row + 1)});
    ASSERT_TRUE(z.ok) << z.error;
    EXPECT_EQ(DumpLikeZint(symbolRows()), DumpText(z));
  }
}

// The largest sizes hold exactly their data codewords: text that fills one
// gets that size by itself, and it is the symbol zint makes of the same
// text, module for module; one codeword more takes the next size, and past
// the largest is refused. The largest rectangle, asked for by name, holds
// its 49 codewords and gives way to a square at 50.
TEST(DataMatrix, LargestSizesHoldExactlyTheirCodewords) {
  // Characters of one codeword each, for which neither C40, Text, X12 nor
  // EDIFACT is shorter, so that zint keeps to ASCII as well.
  auto text = [](int codewords) {
    std::string s;
    for (int i = 0; i < codewords; ++i) s.push_back("`{|}~"[i % 5]);
    return s;
  };
  struct Case {
    const char* size;
    int codewords;
    const char* next;  // the size one codeword more takes; nullptr: refused
  };
  const Case cases[] = {{"96X96", 696, "104X104"},
                        {"104X104", 816, "120X120"},
                        {"120X120", 1050, "132X132"},
                        {"132X132", 1304, "144X144"},
                        {"144X144", 1558, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    CaptureMessages();
    const std::string full = text(c.codewords);
    ASSERT_EQ(encode(full), 0) << QvRefusalText();
    const QvDataMatrixSize& size = QvDataMatrixSizeRow(QvDataMatrixLast().size);
    EXPECT_STREQ(size.name, c.size);
    EXPECT_EQ(QvDataMatrixLast().dataCount, c.codewords);
    const ZintRun z = ZintDump("71", full, {"--square"});
    ASSERT_TRUE(z.ok) << z.error;
    EXPECT_EQ(DumpLikeZint(symbolRows()), DumpText(z));
    EXPECT_TRUE(Messages().empty());

    const int more = encode(full + "`");
    if (c.next) {
      ASSERT_EQ(more, 0) << QvRefusalText();
      EXPECT_STREQ(QvDataMatrixSizeRow(QvDataMatrixLast().size).name, c.next);
    } else {
      EXPECT_EQ(more, 1);
      EXPECT_EQ(cu_len, 0);
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_NE(Messages()[0].text.find("1559"), std::string::npos) << Messages()[0].text;
    }
  }

  CaptureMessages();
  ASSERT_EQ(encode(text(49), "16X48"), 0);
  EXPECT_STREQ(QvDataMatrixSizeRow(QvDataMatrixLast().size).name, "16X48");
  EXPECT_TRUE(Messages().empty());
  ASSERT_EQ(encode(text(50), "16X48"), 0);
  EXPECT_STREQ(QvDataMatrixSizeRow(QvDataMatrixLast().size).name, "32X32");  // the first square of 50 or more
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, 110);
}

TEST(DataMatrix, ZxingReadsEverySize) {
  CaptureMessages();
  const std::string words = "Quorvel Data Matrix, ECC two hundred! ";
  for (int row = 0; row < kDataMatrixSizes; ++row) {
    const QvDataMatrixSize& size = QvDataMatrixSizeRow(row);
    SCOPED_TRACE(size.name);
    std::string text;
    while (int(text.size()) < size.totaldata) text += words[text.size() % words.size()];
    ASSERT_EQ(encode(text, size.name), 0);
    ASSERT_EQ(QvDataMatrixLast().size, row);
    Decoded d = mxtest::DecodeMatrix("DataMatrix");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, text);
    EXPECT_EQ(d.symbology, "]d1");
  }
  EXPECT_TRUE(Messages().empty());
}

TEST(DataMatrix, GS1) {
  CaptureMessages();
  ASSERT_EQ(encode("(01)09501101530003(10)ABC123(21)XYZ", "", kVarDataMatrixGS1), 0);
  EXPECT_EQ(encodedData()[0], 232);
  Decoded d = mxtest::DecodeMatrix("DataMatrix");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.symbology, "]d2");
  EXPECT_EQ(d.bytes, "0109501101530003" "10ABC123\x1D" "21XYZ");
  EXPECT_TRUE(Messages().empty());
}

TEST(DataMatrix, Refusals) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"converts to nothing", "\\"},
      {"over the largest size", std::string(1600, 'A')},
      {"2,047 bytes of two codewords each", std::string(2047, char(200))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureMessages();
    EXPECT_EQ(encode(c.text), 1);
    EXPECT_EQ(cu_len, 0);
    EXPECT_EQ(Messages().size(), 1u);
  }
  CaptureMessages();
  cu_len = 0;
  doDataMatrixCode(reinterpret_cast<const unsigned char*>(""));
  EXPECT_EQ(cu_len, 0);
  EXPECT_EQ(Messages().size(), 1u);
  // The longest code text of digits fits.
  CaptureMessages();
  ASSERT_EQ(encode(std::string(2047, '9')), 0);
  EXPECT_EQ(QvDataMatrixSizeRow(QvDataMatrixLast().size).rows, 120);
}

namespace {

// Encodes text in one encodation (the settings the program resets before
// every symbol) and returns the data codewords before the pads.
std::vector<int> encodeIn(int encodation, const std::string& text, int tilde = 1) {
  code = kCodeDataMatrix;
  variation1 = kVarDataMatrixStandard;
  chAddCode[0] = 0;
  len2 = 0;
  mxtest::SetData(text);
  DataMatrixDefaults();
  encoding = encodation;
  processTilde = tilde;
  QvDataMatrixEncode(reinterpret_cast<const unsigned char*>(chMainCode));
  return encodedData();
}

}  // namespace

// C40, Text, Base256, the bytes as codewords and the automatic choice:
// the codewords of ISO/IEC 16022's rules (AIM in C40 is 91, 11; three values
// 1600 v1 + 40 v2 + v3 + 1; two values left get the pad value 0; a value
// left alone goes back to ASCII after the unlatch 254, which a full symbol
// leaves out; Base256 randomised by position), and every symbol read back by
// zxing-cpp with the bytes it carries.
TEST(DataMatrix, OtherEncodations) {
  CaptureMessages();
  const std::string high = "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7";  // Mac Roman bytes 192 to 199
  const struct Case {
    int encodation;
    std::string text;
    std::vector<int> codewords;  // empty: only the first one checked
    int first;
    std::string bytes;           // what the reader gets; empty: the text
  } cases[] = {
      {1, "AIM", {230, 91, 11}, 230, ""},  // 10 x 10 exactly: no unlatch
      {1, "AIMAIMAIM", {230, 91, 11, 91, 11, 91, 11, 254}, 230, ""},
      {1, "AB", {230, 89, 217}, 230, ""},
      {1, "ABCD", {230, 89, 233, 254, 69}, 230, ""},
      {1, "AB!", {230, 89, 217, 254, 34}, 230, ""},
      {1, "Ab", {230, 87, 211}, 230, ""},
      {1, "A\x83", {}, 230, "A\x83"},
      {1, "Quorvel, label maker 2.0!", {}, 230, ""},
      {2, "aim", {239, 91, 11}, 239, ""},
      {2, "aimaimaim", {239, 91, 11, 91, 11, 91, 11, 254}, 239, ""},
      {2, "Hello World", {}, 239, ""},
      {3, "ABC", {231, 47, 2, 153, 47}, 231, ""},
      {3, std::string(300, 'x'), {}, 231, ""},
      {4, "BCD", {66, 67, 68}, 66, "ABC"},
      {4, "B\x8E", {66, 142}, 66, "A12"},
      {5, "123456", {142, 164, 186}, 142, ""},
      {5, "AIMAIMAIMAIM", {}, 230, ""},
      {5, "abcdefghijklmnop", {}, 239, ""},
      {5, high + high, {}, 231, ""},
      {5, "1234567890ABCDEFGHIJKLMNOPabcdefghijklmnop" + high + "0123", {}, 142, ""},
      {5, "Quorvel prints barcodes and labels", {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.encodation) + " " + c.text);
    const std::vector<int> got = encodeIn(c.encodation, c.text);
    ASSERT_FALSE(got.empty());
    if (!c.codewords.empty()) {
      EXPECT_EQ(got, c.codewords);
    }
    if (c.first) {
      EXPECT_EQ(got[0], c.first);
    }
    const Decoded d = mxtest::DecodeMatrix("DataMatrix");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, c.bytes.empty() ? c.text : c.bytes);
  }
  // Base256 lengths of 250 and more take two codewords: 300 is 250, 50.
  encodeIn(3, std::string(300, 'x'));
  EXPECT_EQ(random255(250, 2), QvDataMatrixLast().finalBlock[1]);
  EXPECT_EQ(random255(50, 3), QvDataMatrixLast().finalBlock[2]);
  EXPECT_EQ(random255(3, 2), 47);
  EXPECT_EQ(random255(67, 5), 47);  // 67 + 235 + 1 = 303, less 256
  // Without the escapes converted the backslash is data.
  EXPECT_EQ(encodeIn(0, "\\A", 0), (std::vector<int>{93, 66}));
  EXPECT_EQ(encodeIn(0, "\\A", 1), (std::vector<int>{2}));
  // The program's symbols stay in ASCII whatever was set before.
  encoding = 1;
  processTilde = 0;
  ASSERT_EQ(encode("AIMAIM\\A"), 0);
  EXPECT_EQ(encodedData(), (std::vector<int>{66, 74, 78, 66, 74, 78, 2}));
  EXPECT_EQ(encoding, 0);
  EXPECT_EQ(processTilde, 1);
  EXPECT_TRUE(Messages().empty());
}

// The look-ahead's choice (0 ASCII, 1 C40, 2 Text, 3 Base256) and its start
// counts: two capitals stay in ASCII from ASCII, but in C40 from C40.
TEST(DataMatrix, LookAheadTest) {
  auto ints = [](const std::string& s) {
    std::vector<int> v;
    for (unsigned char c : s) v.push_back(c);
    return v;
  };
  const struct {
    std::string text;
    int current, choice;
  } cases[] = {
      {"12345678", 0, 0}, {"ABCDEFGHIJKL", 0, 1}, {"abcdefghijkl", 0, 2}, {"\xC0\xC1\xC2\xC3\xC4\xC5", 0, 3},
      {"AB", 0, 0},       {"AB", 1, 1},           {"ab", 2, 2},           {"12", 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " from " + std::to_string(c.current));
    const std::vector<int> b = ints(c.text);
    EXPECT_EQ(lookAheadTest(b.data(), int(b.size()), 0, c.current), c.choice);
  }
  // The routines on bytes give what the settings give.
  const std::vector<int> b = ints("AIM");
  int out[16];
  ASSERT_EQ(encodeC40(int(b.size()), b.data(), out, false), 4);
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{230, 91, 11, 254}));
  ASSERT_EQ(encodeBase256(int(b.size()), b.data(), out), 5);
  EXPECT_EQ(out[0], 231);
  ASSERT_EQ(encodeAuto(2, ints("12").data(), out), 1);
  EXPECT_EQ(out[0], 142);
}

// Mixed texts of every character class in every encodation, read back
// whole: the run ends (pads, values sent back to ASCII, dropped unlatches)
// meet every kind of character.
TEST(DataMatrix, EncodationsOfMixedTextsReadBack) {
  CaptureMessages();
  const std::string pool = std::string("0123456789ABCXYZabcxyz !,:@[_`{~") + "\x01\x1F\x80\xC0\xFF";
  unsigned seed = 71;
  for (int t = 0; t < 24; ++t) {
    std::string text;
    const int length = 1 + t % 13 + (t / 13) * 20;
    for (int i = 0; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      text += pool[(seed >> 16) % pool.size()];
    }
    for (int encodation = 1; encodation <= 5; ++encodation) {
      if (encodation == 4) continue;  // bytes as codewords: not a text
      std::string shown;
      for (unsigned char c : text) shown += std::to_string(c) + " ";
      SCOPED_TRACE(std::to_string(encodation) + ": " + shown);
      ASSERT_FALSE(encodeIn(encodation, text, 0).empty());
      const Decoded d = mxtest::DecodeMatrix("DataMatrix");
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.bytes, text);
    }
  }
  EXPECT_TRUE(Messages().empty());
}
