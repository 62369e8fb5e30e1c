// The element-string oracle itself, checked against the outside references:
// a hand-made EAN-13 element string must read as the standard EAN-13 modules,
// decode with zxing-cpp and match zint's dump; module forms made from zint's
// own symbols must read back and decode.
#include <gtest/gtest.h>

#include <string>

#include "common/Bars.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/TestKit.h"

using namespace qvtest;

namespace {

// EAN-13 characters as element bytes (bar bytes with no width step), four
// elements each: set A and B start with a space, set C with a bar.
const unsigned char kSetA[10][4] = {
    {'=', 196, ';', 190}, {'+', 220, '+', 214}, {'+', 214, '+', 220}, {';', 208, ';', 190},
    {';', 190, '=', 196}, {';', 196, '=', 190}, {';', 190, ';', 208}, {'.', 232, '.', 227},
    {'.', 227, '.', 232}, {'=', 190, ';', 196}};
const unsigned char kSetB[10][4] = {
    {';', 190, ':', 254}, {'.', 227, '*', 227}, {'*', 227, '.', 227}, {';', 190, '?', 190},
    {':', 254, ';', 190}, {';', 254, ':', 190}, {'?', 190, ';', 190}, {'+', 214, ',', 214},
    {',', 214, '+', 214}, {':', 190, ';', 254}};
const unsigned char kSetC[10][4] = {
    {254, ':', 190, ';'}, {227, '*', 227, '.'}, {227, '.', 227, '*'}, {190, '?', 190, ';'},
    {190, ';', 254, ':'}, {190, ':', 254, ';'}, {190, ';', 190, '?'}, {214, ',', 214, '+'},
    {214, '+', 214, ','}, {254, ';', 190, ':'}};
const char* kParity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                           "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

// Row 0 of an EAN-13 symbol for 13 digits: quiet zone, guards, characters.
std::string ean13Row(const std::string& d) {
  std::string r = {'?', '=', ';', ';', ';', ';', char(190), ';', char(190)};
  for (int i = 1; i <= 6; ++i) {
    const unsigned char* c = kParity[d[0] - '0'][i - 1] == 'A' ? kSetA[d[size_t(i)] - '0'] : kSetB[d[size_t(i)] - '0'];
    r.append(reinterpret_cast<const char*>(c), 4);
  }
  r += {';', char(190), ';', char(190), ';'};
  for (int i = 7; i <= 12; ++i) r.append(reinterpret_cast<const char*>(kSetC[d[size_t(i)] - '0']), 4);
  r += {char(190), ';', char(190), '?', '='};
  return r;
}

// The EAN-13 module string from the standard's L, G and R codes.
std::string ean13Modules(const std::string& d) {
  const char* L[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                       "0110001", "0101111", "0111011", "0110111", "0001011"};
  const char* G[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                       "0111001", "0000101", "0010001", "0001001", "0010111"};
  const char* R[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                       "1001110", "1010000", "1000100", "1001000", "1110100"};
  std::string m = "101";
  for (int i = 1; i <= 6; ++i) m += kParity[d[0] - '0'][i - 1] == 'A' ? L[d[size_t(i)] - '0'] : G[d[size_t(i)] - '0'];
  m += "01010";
  for (int i = 7; i <= 12; ++i) m += R[d[size_t(i)] - '0'];
  return m + "101";
}

// A whole element string: row 0, three copies, then the text part.
std::string ean13ElementString(const std::string& digits) {
  std::string row = ean13Row(digits) + '\r';
  return row + row + row + row + digits;
}

}  // namespace

TEST(Oracle, HandMadeEan13ReadsAsTheStandardModules) {
  const std::string digits = "5901234123457";
  std::string s = ean13ElementString(digits);
  LinearSymbol sym = ReadLinear(reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
  ASSERT_EQ(sym.rows.size(), 4u);
  EXPECT_EQ(sym.rows[0].size(), 67u);
  EXPECT_EQ(sym.text, digits);
  ElementRow row = RowElements(sym.rows[0]);
  EXPECT_EQ(row.unknownBytes, 0);
  // 30 bars and 29 spaces between the guards, plus the two quiet zones.
  std::vector<Element> core = TrimQuietZones(row.elements);
  EXPECT_EQ(core.size(), 59u);
  EXPECT_EQ(ElementsToModules(core, 330), ean13Modules(digits));
  // Every character keeps its 7 modules (2310 µm) despite the 30 µm adjustments.
  int total = 0;
  for (const Element& e : core) total += e.width;
  EXPECT_EQ(total, 95 * 330);
}

TEST(Oracle, HandMadeEan13DecodesWithZxing) {
  for (std::string digits : {"5901234123457", "4006381333931", "0012345678905"}) {
    std::string s = ean13ElementString(digits);
    LinearSymbol sym = ReadLinear(reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
    Bitmap b = RenderElements(RowElements(sym.rows.back()).elements, 30, 200, 40);
    if (digits == "5901234123457") WritePng(b, OutDir() + "/oracle_ean13.png");
    Decoded d = DecodeBitmap(b, "EAN-13");
    ASSERT_TRUE(d.ok) << digits;
    EXPECT_EQ(d.format, "EAN-13");
    EXPECT_EQ(d.text, digits);
  }
}

TEST(Oracle, HandMadeEan13MatchesZintDump) {
  const std::string digits = "5901234123457";
  ZintRun z = ZintDump("EANX", digits.substr(0, 12));
  ASSERT_TRUE(z.ok) << z.error;
  std::string s = ean13ElementString(digits);
  LinearSymbol sym = ReadLinear(reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
  std::string ours = ElementsToModules(TrimQuietZones(RowElements(sym.rows[0]).elements), 330);
  EXPECT_EQ(DumpLikeZint({ours}), DumpText(z));
}

TEST(Oracle, AlphabetWidthsAndRuns) {
  // Spot checks of the oracle's own table against the byte list it copies.
  struct Case { unsigned char b; int w; int mini; } cases[] = {
      {130, 1016, 1016}, {135, 1016, 1016}, {136, 111, 111}, {232, 1020, 1020}, {231, 690, 690},
      {61, -990, -1000}, {202, 990, 1000}, {243, 330, 350}, {244, 111, 111}, {0, 111, 111},
      {13, 111, 111}, {'A', 111, 111}, {255, -4000, -4000}, {20, 1000, 1000}, {21, 111, 111}};
  for (const auto& c : cases) {
    EXPECT_EQ(OracleWidth(c.b), c.w) << int(c.b);
    EXPECT_EQ(OracleWidth(c.b, true), c.mini) << int(c.b);
  }
  // Three narrow bar bytes are one wide bar; a text byte joins a bar run.
  std::string row = {char(128), char(130), char(130), char(130), char(128), char(130), '5', char(129)};
  ElementRow r = RowElements(row);
  ASSERT_EQ(r.elements.size(), 5u);
  EXPECT_EQ(r.elements[1].width, 3 * 1016);
  EXPECT_EQ(r.elements[1].bytes, 3);
  EXPECT_EQ(r.elements[3].width, 1016 + 111);
  EXPECT_EQ(r.unknownBytes, 1);
  EXPECT_EQ(NarrowWide(TrimQuietZones(r.elements)), "WNN");
}

TEST(Oracle, LinearLayoutWithOpenLastRowAndZeroInText) {
  // A row, one copy whose carriage return is dropped, then text ended by a zero.
  std::string row = {char(128), char(130), char(128)};
  std::string s = row + '\r' + row + "12" + '\0' + "x";
  LinearSymbol sym = ReadLinear(reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
  ASSERT_EQ(sym.rows.size(), 2u);
  EXPECT_TRUE(sym.lastRowOpen);
  EXPECT_EQ(sym.text, "12");
}

namespace {

// Writes a module grid in the matrix form: 'e' plus 8, 4, 2, 1 per column of four rows.
std::string toMatrixForm(const ModuleGrid& g) {
  std::string s;
  for (size_t y = 0; y < g.size(); y += 4) {
    for (size_t x = 0; x < g[0].size(); ++x) {
      int v = 0;
      for (size_t k = 0; k < 4; ++k) v = v << 1 | (y + k < g.size() && g[y + k][x] == '1');
      s.push_back(char('e' + v));
    }
    s.push_back('\r');
  }
  return s;
}

// Cuts zint's rows to the symbol's real width (zint pads the last hex digit).
ModuleGrid cut(ModuleGrid g, size_t width) {
  for (auto& r : g) r.resize(width);
  return g;
}

}  // namespace

TEST(Oracle, MatrixFormReadsAndDecodes) {
  ZintRun z = ZintDump("DATAMATRIX", "Quorvel 1234", {"--square"});
  ASSERT_TRUE(z.ok) << z.error;
  // The bottom row of a Data Matrix symbol is dark all along: its width.
  ModuleGrid dm = cut(z.rows, z.rows.back().find_last_of('1') + 1);
  std::string s = toMatrixForm(dm);
  GridRead r = ReadMatrix(reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
  EXPECT_EQ(r.badBytes, 0);
  EXPECT_EQ(DumpLikeZint(TrimGrid(r.grid)), DumpText(z));
  Decoded d = DecodeBitmap(RenderGrid(r.grid, 6, 1, 2), "DataMatrix");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.text, "Quorvel 1234");
}

TEST(Oracle, ModuleRowAndThreeRowFormsReadAndDecode) {
  ZintRun z = ZintDump("PDF417", "Quorvel", {"--cols=2"});
  ASSERT_TRUE(z.ok) << z.error;
  // zint gives each PDF417 row once; cut the padding after the stop pattern.
  size_t width = z.rows[0].find_last_of('1') + 1;
  ModuleGrid g = cut(z.rows, width);
  std::string rows, three;
  for (const auto& row : g) {
    for (char c : row) rows.push_back(c == '1' ? char(190) : ';');
    rows.push_back('\r');
  }
  ModuleGrid tall;  // each PDF417 row three modules high

  for (const auto& row : g)
    for (int k = 0; k < 3; ++k) tall.push_back(row);
  for (size_t y = 0; y < tall.size(); y += 3) {
    for (size_t x = 0; x < width; ++x)
      three.push_back(char('D' + 4 * (tall[y][x] == '1') + 2 * (tall[y + 1][x] == '1') + (tall[y + 2][x] == '1')));
    three.push_back('\r');
  }
  GridRead a = ReadModuleRows(reinterpret_cast<const unsigned char*>(rows.data()), int(rows.size()));
  GridRead b = ReadThreeRow(reinterpret_cast<const unsigned char*>(three.data()), int(three.size()));
  EXPECT_EQ(a.badBytes, 0);
  EXPECT_EQ(b.badBytes, 0);
  EXPECT_EQ(a.grid, g);
  EXPECT_EQ(b.grid, tall);
  Decoded d = DecodeBitmap(RenderGrid(a.grid, 3, 3, 2), "PDF417");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.text, "Quorvel");
  Decoded e = DecodeBitmap(RenderGrid(b.grid, 3, 1, 2), "PDF417");
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.text, "Quorvel");
}

TEST(Oracle, ZintFailureIsReported) {
  ZintRun z = ZintDump("EANX", "not digits");
  EXPECT_FALSE(z.ok);
  EXPECT_FALSE(z.error.empty());
}

// Bars measured back from a picture: a drawn row reads as its elements, at
// any scale, and a single element drawn a little too wide is found.
TEST(Oracle, BarsMeasuredFromAPicture) {
  const std::vector<Element> row = {{false, 3000, 1}, {true, 1016, 1}, {false, 1016, 1}, {true, 2540, 1},
                                    {false, 2540, 1}, {true, 1016, 1},  {false, 3000, 1}};
  const Bitmap b = RenderElements(row, 1016.0 / 8, 30, 10);
  EXPECT_EQ(BarsInBitmap(b, row), "");
  const std::vector<Element> runs = MeasureRow(b, 15);
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_TRUE(runs[0].bar);
  EXPECT_EQ(runs[0].width, 8);
  EXPECT_EQ(runs[2].width, 20);

  std::vector<Element> wider = row;
  wider[3].width = 3048;  // a 3.0 wide bar where the picture has 2.5
  EXPECT_NE(BarsInBitmap(b, wider), "");
  std::vector<Element> fewer(row.begin(), row.begin() + 4);
  EXPECT_NE(BarsInBitmap(b, fewer), "");
  EXPECT_NE(BarsInBitmap(Bitmap{10, 10, std::vector<uint8_t>(100, 255)}, row), "");
}
