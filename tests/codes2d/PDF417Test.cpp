// PDF417 and Macro PDF417: the codeword sequence (compaction, pads, control
// block, error correction) against the published values, the symbol frame
// and row forms, refusals, and every kind of symbol read back by zxing-cpp.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "MatrixKit.h"
#include "codes/Encoders.h"
#include "codes2d/PDF417.h"
#include "common/Messages.h"

using namespace qvtest;

namespace {

// Builds text with the builder in the one-byte form; the result code.
int build(const std::string& text, int rows, int dataColumns, int level, int compaction = 0, int truncated = 0,
          int style = kPdf417OneBytePerModule) {
  ByteComp = compaction;
  return BuildPDF417(style, nullptr, nullptr, rows, dataColumns, level, text.c_str(), chNum, truncated);
}

// The codewords of the last symbol from position first up to count.
std::vector<int> codewords(int first, int count) {
  const QvPdf417Symbol& s = QvPdf417Last();
  return std::vector<int>(s.datall + first, s.datall + first + count);
}

// True when the data codewords (after the length descriptor) begin with
// want and only pads follow.
bool dataAre(const std::vector<int>& want) {
  const QvPdf417Symbol& s = QvPdf417Last();
  const int end = s.codeindex - s.macrolen;
  if (end - 1 < int(want.size())) return false;
  for (int i = 1 + int(want.size()); i < end; ++i)
    if (s.datall[i] != 900) return false;
  return codewords(1, int(want.size())) == want;
}

std::string mac(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(char(b));
  return s;
}

}  // namespace

TEST(PDF417, PatternsAreSymbolCharactersOfTheirClusters) {
  // Four bars and four spaces of 1 to 6 modules in 17, bar first, the
  // cluster number (b1 - b2 + b3 - b4 + 9) mod 9, and no pattern twice.
  for (int cluster = 0; cluster < 3; ++cluster) {
    std::vector<uint32_t> seen;
    for (int v = 0; v < 929; ++v) {
      const uint32_t p = PDF417_BITS[cluster][v];
      std::vector<int> runs;
      int last = -1;
      for (int i = 16; i >= 0; --i) {
        const int bit = (p >> i) & 1;
        if (bit == last) ++runs.back();
        else runs.push_back(1);
        last = bit;
      }
      ASSERT_EQ(runs.size(), 8u) << cluster << " " << v;
      ASSERT_EQ((p >> 16) & 1, 1u);
      for (int r : runs) ASSERT_LE(r, 6);
      EXPECT_EQ((runs[0] - runs[2] + runs[4] - runs[6] + 9) % 9, 3 * cluster) << v;
      seen.push_back(p);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(PDF417_BITS[cluster][929], 0u);
  }
}

TEST(PDF417, ErrorCorrectionOfThePublishedExample) {
  const int cw[5] = {5, 453, 178, 121, 239};
  int ec[4];
  generateEC(cw, 5, 4, ec);
  EXPECT_EQ(std::vector<int>(ec, ec + 4), (std::vector<int>{452, 327, 657, 619}));
  // The same codewords in a symbol of level 1: length descriptor 5, then the
  // text compaction of PDF417.
  ASSERT_EQ(build("PDF417", 3, 3, 1), kPdf417Done);
  EXPECT_EQ(codewords(0, 9), (std::vector<int>{5, 453, 178, 121, 239, 452, 327, 657, 619}));
}

TEST(PDF417, Compaction) {
  struct Case {
    const char* name;
    std::string text;
    int compaction;
    std::vector<int> codewords;
  } cases[] = {
      {"text", "PDF417", 0, {453, 178, 121, 239}},
      // Lower latch once, then an alpha shift before each capital.
      {"lower then capitals", "abcDEF", 0, {810, 32, 813, 814, 815}},
      {"tab is mixed", "A\tB", 0, {28, 388, 59}},
      {"line feed needs the punctuation shift", "A\nB", 0, {29, 451}},
      {"one accented letter: byte shift", mac({142}), 0, {913, 233}},
      {"two accented letters: a byte run", mac({142, 142}), 0, {901, 233, 233, 900}},
      {"odd values close with 29 first", "A" + mac({142}), 0, {29, 913, 233}},
      {"six bytes", "ABCDEF", 1, {924, 0, 0, 0, 0, 0}},
      {"seven bytes", "ABCDEFG", 1, {901, 0, 0, 0, 0, 0, 71}},
      {"one byte", "A", 1, {913, 65}},
      {"a control character travels as a byte", std::string("A\x01") + "B", 0, {29, 913, 1, 59}},
      {"numeric", "12345", 2, {902, 124, 745}},
      {"numeric mode, not all digits: text", "12A", 2, {841, 88, 29}},
  };
  // The six-byte group ABCDEF as a 48-bit number in base 900.
  {
    unsigned long long v = 0;
    for (char c : std::string("ABCDEF")) v = v * 256 + (unsigned char)c;
    std::vector<int> d(5);
    for (int k = 4; k >= 0; --k) {
      d[size_t(k)] = int(v % 900);
      v /= 900;
    }
    for (auto& c : cases)
      if (c.codewords.size() >= 6 && (c.codewords[0] == 924 || c.codewords[0] == 901))
        std::copy(d.begin(), d.end(), c.codewords.begin() + 1);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(build(c.text, 10, 10, 2, c.compaction), kPdf417Done);
    EXPECT_TRUE(dataAre(c.codewords)) << testing::PrintToString(codewords(1, int(c.codewords.size()) + 1));
  }
  // 45 digits: a group of 44 and a group of one.
  ASSERT_EQ(build(std::string(45, '9'), 10, 10, 2, 2), kPdf417Done);
  std::vector<int> d = codewords(1, 18);
  EXPECT_EQ(d[0], 902);
  EXPECT_EQ(d[16], 19);  // "19" in base 900
  EXPECT_EQ(d[17], 900);
}

TEST(PDF417, MacRomanToWindows) {
  char t[4] = {char(142), char(219), char(183), 'a'};
  EXPECT_EQ(MACtoANSI2(t, 4), 5);
  EXPECT_EQ((unsigned char)t[0], 233);
  EXPECT_EQ((unsigned char)t[1], 164);
  EXPECT_EQ((unsigned char)t[2], 183);
  EXPECT_EQ(t[3], 'a');
}

TEST(PDF417, MacRomanToDosCodePage) {
  // Against glibc's own converter: every Mac Roman character that code page
  // 850 holds is in the table at its place there, and nothing else but the
  // two rows of the system's own ('|' as the broken bar, and 219 read as
  // the currency sign as the Windows conversion reads it).
  iconv_t cd = iconv_open("CP850", "MACINTOSH");
  ASSERT_NE(cd, iconv_t(-1));
  auto dos = [&](unsigned char mac) {
    char in[1] = {char(mac)}, out[4] = {};
    char *ip = in, *op = out;
    size_t il = 1, ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || ol != 3 ? -1 : int((unsigned char)out[0]);
  };
  std::vector<int> table(256, -1);
  for (const auto& row : ForeignFilterCodePage437) {
    EXPECT_EQ(table[row[0]], -1) << "one row for " << int(row[0]);
    table[row[0]] = row[1];
  }
  for (int mac = 128; mac < 256; ++mac) {
    if (mac == 219) continue;
    EXPECT_EQ(table[mac], dos((unsigned char)mac)) << mac;
  }
  iconv_close(cd);
  EXPECT_EQ(table['|'], 221);
  EXPECT_EQ(table[219], 0xCF);
  for (int ascii = 0; ascii < 128; ++ascii) {
    if (ascii == '|') continue;
    EXPECT_EQ(table[ascii], -1) << ascii;
  }
}

TEST(PDF417, SizingAndLimits) {
  CaptureMessages();
  struct Sizing {
    int n, side, level;
  } sizes[] = {{1, 3, 2}, {40, 7, 2}, {41, 8, 3}, {255, 16, 4}};
  for (const Sizing& s : sizes) {
    SCOPED_TRACE(s.n);
    std::memset(chMainCode, 'a', size_t(s.n));
    chMainCode[s.n] = 0;
    calcpdfrowcols();
    EXPECT_EQ(Siz, s.side);
    EXPECT_EQ(Hei, s.side);
    EXPECT_EQ(BW, s.level);
  }
  struct Limit {
    int rows, dataColumns, level;
    int result, wantRows, wantColumns, wantLevel;
  } limits[] = {
      {91, 3, 2, kPdf417Done, 89, 5, 2},  {90, 3, 2, kPdf417Done, 90, 5, 2},
      {6, 29, 2, kPdf417Done, 6, 29, 2},  {6, 28, 2, kPdf417Done, 6, 30, 2},
      {0, 3, 1, kPdf417Done, 3, 5, 1},    {3, 0, 2, kPdf417NoRoomForData, 3, 2, 2},
      {30, -2, 2, kPdf417Done, 30, 3, 2}, {10, 10, 0, kPdf417Done, 10, 12, 5},
      {10, 10, 9, kPdf417Done, 10, 12, 5},
      // A symbol holds at most 928 codewords: 90 rows of 27 become 34.
      {90, 27, 2, kPdf417Done, 34, 29, 2},
  };
  for (const Limit& l : limits) {
    SCOPED_TRACE(testing::Message() << l.rows << " x " << l.dataColumns << " level " << l.level);
    EXPECT_EQ(build("A", l.rows, l.dataColumns, l.level, 0, 0, kPdf417ThreeRowD), l.result);
    EXPECT_EQ(QvPdf417Last().number_of_rows, l.wantRows);
    EXPECT_EQ(QvPdf417Last().number_of_columns, l.wantColumns);
    EXPECT_EQ(QvPdf417Last().eclen, 2 << l.wantLevel);
  }
}

TEST(PDF417, PadsAndCapacity) {
  // 3 x 3 at level 1: 9 codewords, 4 of them error correction, so the
  // descriptor and 4 data codewords fill it.
  ASSERT_EQ(build("ABCDEFGH", 3, 3, 1), kPdf417Done);  // 4 codewords of text
  EXPECT_EQ(QvPdf417Last().codeindex, 5);
  ASSERT_EQ(build("ABCD", 3, 3, 1), kPdf417Done);  // 2 codewords and 2 pads
  EXPECT_EQ(codewords(3, 2), (std::vector<int>{900, 900}));
  EXPECT_EQ(build("ABCDEFGHIJ", 3, 3, 1), kPdf417NoRoomForEc);
  EXPECT_EQ(cu_len, 0);
  EXPECT_EQ(build(std::string(40, 'A'), 3, 3, 1), kPdf417NoRoomForData);
  EXPECT_EQ(cu_len, 0);
}

TEST(PDF417, MacroControlBlock) {
  struct Case {
    std::string text;
    std::vector<int> block;
  } cases[] = {
      {"*1;5\\6*ABC", {928, 111, 101, 5, 6}},
      {"*L1;5*ABC", {928, 111, 101, 5, 922}},
      {"*1*ABC", {928, 111, 101, 1}},
      {"*800;1234*ABC", {928, 112, 0, 899}},
      {"*;7\\\\8*", {928, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(build(c.text, 10, 5, 2), kPdf417Done);
    const QvPdf417Symbol& s = QvPdf417Last();
    EXPECT_EQ(std::vector<int>(s.macrostr, s.macrostr + s.macrolen), c.block);
    // The block closes the data, after the pads.
    EXPECT_EQ(codewords(s.codeindex - s.macrolen, s.macrolen), c.block);
    EXPECT_EQ(s.datall[s.codeindex - s.macrolen - 1], 900);
  }
  // Headers that cannot be used write nothing and leave nothing behind.
  ASSERT_EQ(build("Plain", 6, 4, 2), kPdf417Done);
  const std::string plain(reinterpret_cast<char*>(chNum), size_t(cu_len));
  for (const char* bad : {"*ABC", "**ABC", "*L*ABC", "*-1;5*ABC", "*100000*A"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(build(bad, 6, 4, 2), kPdf417MacroHeader);
    EXPECT_EQ(cu_len, 0);
  }
  // A header holds at most 199 characters.
  EXPECT_EQ(build("*1;" + std::string(198, '7') + "*A", 20, 10, 2), kPdf417MacroHeader);
  EXPECT_EQ(build("*1;" + std::string(197, '7') + "*A", 20, 10, 2), kPdf417Done);
  EXPECT_EQ(QvPdf417Last().macrostr[3], 899);
  ASSERT_EQ(build("Plain", 6, 4, 2), kPdf417Done);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(chNum), size_t(cu_len)), plain);
}

TEST(PDF417, Fields) {
  char out[8];
  struct Case {
    const char* text;
    int n;
    const char* field;
  } cases[] = {{"a;b;c", 2, "b"}, {"a;b;c", 3, "c"}, {"a;b;c", 5, "c"}, {"a;b;c", 1, "a"}, {"", 1, ""},
               {"a;;c", 2, ""},   {"abcdefghijkl;x", 1, "abcdefg"}};
  for (const Case& c : cases) {
    NthField(c.text, out, ';', c.n);
    EXPECT_STREQ(out, c.field) << c.text << " " << c.n;
  }
  EXPECT_EQ(NumFields("", ';'), 1);
  EXPECT_EQ(NumFields("a;b", ';'), 2);
  EXPECT_EQ(GetChunk("head*tail", out, sizeof out, '*'), 4);
  EXPECT_STREQ(out, "head");
  EXPECT_EQ(GetChunk("no separator", out, sizeof out, '*'), 0);
  EXPECT_STREQ(out, "");
}

TEST(PDF417, RowIndicatorsAndForms) {
  // Row indicators of 9 rows of 1 data column at level 1: (R - 1) div 3 = 2,
  // (R - 1) mod 3 = 2, W - 1 = 0, 3 L = 3.
  ASSERT_EQ(build("", 9, 1, 1), kPdf417Done);
  const QvPdf417Symbol& s = QvPdf417Last();
  const int left[9] = {2, 3 + 2, 0, 30 + 2, 30 + 5, 30, 60 + 2, 60 + 5, 60};
  const int right[9] = {0, 2, 3 + 2, 30, 30 + 2, 35, 60, 62, 65};
  for (int r = 0; r < 9; ++r) {
    EXPECT_EQ(s.rows_columns[r][0], left[r]) << r;
    EXPECT_EQ(s.rows_columns[r][2], right[r]) << r;
  }
  EXPECT_EQ(s.rows_columns[9][0], 929);

  // The smallest symbol of the entries: one character is sized 3 x 3 at
  // level 2, a codeword short, and gets a fourth row: 4 lines of 120 modules.
  CaptureMessages();
  code = kCodePDF417;
  variation1 = kVarPDF417Standard;
  mxtest::SetData("A");
  ASSERT_EQ(Barcode2D_CreatePDF(), 0);
  EXPECT_EQ(QvPdf417Last().eclen, 8);
  EXPECT_EQ(cu_len, 4 * 121);
  EXPECT_EQ(chNum[cu_len], 0);
  GridRead g = ReadModuleRows(chNum, cu_len);
  ASSERT_EQ(g.grid.size(), 4u);
  EXPECT_EQ(g.grid[0].size(), 120u);
  EXPECT_EQ(g.grid[0].substr(0, 17), "11111111010101000");
  EXPECT_EQ(g.grid[0].substr(102), "111111101000101001");
  // Truncated: 17 x columns + 1 modules, the last one dark.
  ASSERT_EQ(Barcode2D_CreatePDFTruncated(), 0);
  g = ReadModuleRows(chNum, cu_len);
  ASSERT_EQ(g.grid.size(), 4u);
  EXPECT_EQ(g.grid[1].size(), 17u * 5 + 1);
  EXPECT_EQ(g.grid[1].back(), '1');
  // The three-row form of 4 rows: two lines, the second with rows 5 and 6 light.
  ASSERT_EQ(build("ABCDEFG", 4, 3, 1, 0, 0, kPdf417ThreeRowD), kPdf417Done);
  GridRead three = ReadThreeRow(chNum, cu_len, 'D');
  ASSERT_EQ(three.badBytes, 0);
  ASSERT_EQ(three.grid.size(), 6u);
  EXPECT_EQ(three.grid[4].find('1'), std::string::npos);
  EXPECT_EQ(three.grid[5].find('1'), std::string::npos);
  EXPECT_EQ(chNum[cu_len - 2], 'D' + 4);
  // It holds the same modules as the one-byte form.
  const ModuleGrid rowsOfThree(three.grid.begin(), three.grid.begin() + 4);
  ASSERT_EQ(build("ABCDEFG", 4, 3, 1), kPdf417Done);
  EXPECT_EQ(ReadModuleRows(chNum, cu_len).grid, rowsOfThree);
}

// The row indicators by row (3 rows, 1 data column, level 2: left 0, 8, 0
// and right 0, 0, 8), and the three-row form with alternating byte ranges
// that no style selects: even columns from '0', odd ones from '8', holding
// the modules of the one-byte form (absent rows light), a line per three rows.
TEST(PDF417, RowIndicatorsByRowAndTheAlternatingThreeRowForm) {
  QvPdf417Symbol small;  // too small to hold its error correction: only its frame
  small.number_of_rows = 3;
  small.number_of_columns = 3;
  small.ec_level = 2;
  const int left[3] = {0, 8, 0}, right[3] = {0, 0, 8};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(do_row_begin(small, r), left[r]) << r;
    EXPECT_EQ(do_row_end(small, r), right[r]) << r;
  }
  for (int truncated = 0; truncated < 2; ++truncated) {
    SCOPED_TRACE(truncated);
    ASSERT_EQ(build("ABCDEFG", 4, 3, 1, 0, truncated), kPdf417Done);
    const ModuleGrid rows = ReadModuleRows(chNum, cu_len).grid;
    ASSERT_EQ(rows.size(), 4u);
    PDF417_encodeText3RowCharCompressed(QvPdf417Last(), 0, truncated);
    EXPECT_EQ(chNum[cu_len], 0);
    ModuleGrid three(6);
    int line = 0, column = 0, bad = 0;
    for (int i = 0; i < cu_len; ++i) {
      const int b = chNum[i];
      if (b == 13) {
        ++line;
        column = 0;
        continue;
      }
      const int first = column % 2 == 0 ? '0' : '8';
      if (b < first || b > first + 7) ++bad;
      for (int k = 0; k < 3; ++k) three[size_t(3 * line + k)].push_back(((b - first) >> (2 - k)) & 1 ? '1' : '0');
      ++column;
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(ModuleGrid(three.begin(), three.begin() + 4), rows);
    EXPECT_EQ(three[4].find('1'), std::string::npos);
    EXPECT_EQ(three[5].find('1'), std::string::npos);
  }
}

TEST(PDF417, EntriesKeepTheSettingsAndRefuseWithAMessage) {
  CaptureMessages();
  code = kCodePDF417;
  Siz = 87.5;
  Hei = 12.25;
  BW = 1;
  mxtest::SetData("Quorvel");
  ASSERT_EQ(Barcode2D_CreatePDF(), 0);
  EXPECT_EQ(Siz, 87.5);
  EXPECT_EQ(Hei, 12.25);
  EXPECT_EQ(BW, 1);
  EXPECT_TRUE(Messages().empty());

  // Failures through the dispatcher: no success, no text in the element
  // string, one message each.
  struct Case {
    const char* name;
    std::string text;
    int variant;
  } cases[] = {
      {"bad Macro header", "*ABC", kVarPDF417Standard},
      {"rows that the element string cannot hold", std::string(600, '5'), kVarPDF417Standard},
      {"2,047 characters", std::string(2047, 'x'), kVarPDF417Standard},
      {"2,047 bytes, byte compaction", std::string(2047, char(200)), kVarPDF417BC},
      {"2,047 bytes, truncated", std::string(2047, '7'), kVarPDF417Trunc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureMessages();
    EXPECT_EQ(mxtest::Encode(kCodePDF417, c.variant, c.text), 1);
    EXPECT_EQ(cu_len, 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(inerror, 1);
  }
  // An empty text, given straight to the entry.
  CaptureMessages();
  mxtest::SetData("");
  EXPECT_EQ(Barcode2D_CreatePDFByteCompaction(), 1);
  EXPECT_EQ(Messages().size(), 1u);
  // The typed text is never converted in place: encoding twice gives the same symbol.
  CaptureMessages();
  ASSERT_EQ(mxtest::Encode(kCodePDF417, kVarPDF417Standard, "caf" + mac({142})), 0);
  const std::string first(reinterpret_cast<char*>(chNum), size_t(cu_len));
  ASSERT_EQ(QUOrvel(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(chNum), size_t(cu_len)), first);
  EXPECT_EQ((unsigned char)chMainCode[3], 142);
}

TEST(PDF417, ZxingReadsEverySymbol) {
  CaptureMessages();
  // Each error-correction level.
  for (int level = 1; level <= 8; ++level) {
    SCOPED_TRACE(level);
    const std::string text = "Level " + std::to_string(level) + " of PDF417";
    // Levels 7 and 8 make symbols that only the three-row form holds.
    const int dataColumns = level >= 7 ? 27 : 8;
    const int rows = ((2 << level) + 20) / dataColumns + 3;
    const int style = level >= 7 ? kPdf417ThreeRowD : kPdf417OneBytePerModule;
    ASSERT_EQ(build(text, rows, dataColumns, level, 0, 0, style), kPdf417Done);
    Decoded d = mxtest::DecodePdf417(style == kPdf417ThreeRowD);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, text);
    EXPECT_EQ(d.ecLevel, std::to_string(level));
  }
  // Mixes of the sub-modes, bytes and digits through the three entries.
  struct Case {
    int variant;
    std::string text;
    std::string windows;  // the bytes read, when the text has letters of Mac Roman
  } cases[] = {
      {kVarPDF417Standard, "Quorvel PDF417: lower, UPPER, 0123456789 & punctuation (;<>@[]_`~!\"|?{}') #-.$/+%*=^",
       ""},
      {kVarPDF417Standard, "tab\there, line\nfeed, mixed MiXeD case, 1a2b3c", ""},
      {kVarPDF417Standard, "caf" + mac({142}) + " cr" + mac({138, 141, 142}) + "e " + mac({142}),
       "caf\xE9 cr\xE4\xE7\xE9" "e \xE9"},
      {kVarPDF417Standard, std::string(250, '7'), ""},
      {kVarPDF417BC, "Byte compaction: 123456 abc ABC", ""},
      {kVarPDF417BC, "six!!!", ""},
      {kVarPDF417BC, "Z", ""},
      {kVarPDF417Trunc, "Truncated symbol 0123", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(mxtest::Encode(kCodePDF417, c.variant, c.text), 0);
    Decoded d = mxtest::DecodePdf417();
    ASSERT_TRUE(d.ok);
    if (c.windows.empty()) EXPECT_EQ(d.text, c.text);
    else EXPECT_EQ(d.bytes, c.windows);
  }
  EXPECT_TRUE(Messages().empty());
  // Numeric compaction (the builder's third mode).
  ASSERT_EQ(build(std::string(100, '3') + "1415926535", 20, 6, 3, 2), kPdf417Done);
  Decoded n = mxtest::DecodePdf417();
  ASSERT_TRUE(n.ok);
  EXPECT_EQ(n.text, std::string(100, '3') + "1415926535");
}

TEST(PDF417, ZxingReadsMacroSegments) {
  CaptureMessages();
  struct Case {
    std::string text, data;
    int index;
    std::string fileId;
    bool last;
  } cases[] = {
      {"*1;5\\6*ABC", "ABC", 1, "005006", false},
      {"*L2;5\\6*DEF", "DEF", 2, "005006", true},
      {"*0*first", "first", 0, "001", false},
      {"*L123;899*last one", "last one", 123, "899", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(mxtest::Encode(kCodePDF417, kVarPDF417Standard, c.text), 0);
    Decoded d = mxtest::DecodePdf417();
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.data);
    EXPECT_EQ(d.sequenceIndex, c.index);
    EXPECT_EQ(d.sequenceId, c.fileId);
    if (c.last) {
      EXPECT_EQ(d.sequenceSize, c.index + 1);
    }
  }
}
