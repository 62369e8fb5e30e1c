// GS1 composite symbols and MicroPDF417: the module rows of every DataBar
// form with its component against `zint --dump`, the MicroPDF417 rows
// against zint where zint chooses the same size, and the codewords read
// back from the rows through the pattern tables and the error correction.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "codes/Codes.h"
#include "codes/Encoders.h"
#include "codes2d/Composite.h"
#include "codes2d/DataBar.h"
#include "codes2d/MatrixKit.h"
#include "codes2d/PDF417.h"
#include "common/Messages.h"
#include "state/Shared.h"

using namespace qvtest;
using namespace mxtest;

namespace {

// The codewords of a component read back from its module rows: the
// 17-module symbol characters at their places, each looked up among the
// patterns of all clusters. A row's characters share its cluster, and the
// clusters go 0, 3, 6 from row to row; a pattern that breaks this, or is
// none, reads -1.
// Where the codewords of a row begin, after its leading light module (RAP:
// a row address pattern of 10 modules).
const std::vector<int> kFourColumns = {11, 28, 55, 72};     // RAP cw cw RAP cw cw RAP
const std::vector<int> kTwoColumns = {11, 28};              // RAP cw cw RAP
const std::vector<int> kThreeColumnsCCA = {1, 28, 45};      // cw RAP cw cw RAP
const std::vector<int> kThreeColumnsCCB = {11, 38, 55};     // RAP cw RAP cw cw RAP

std::vector<int> ReadCodewords(const ModuleGrid& rows, const std::vector<int>& places) {
  static std::map<std::string, std::pair<int, int>> byPattern;  // cluster, value
  if (byPattern.empty())
    for (int c = 0; c < 3; ++c)
      for (int v = 0; v < 929; ++v) {
        std::string m;
        for (int i = 16; i >= 0; --i) m.push_back((PDF417_BITS[c][v] >> i) & 1 ? '1' : '0');
        byPattern[m] = {c, v};
      }
  std::vector<int> out;
  int cluster = -1;
  for (const std::string& row : rows) {
    for (size_t k = 0; k < places.size(); ++k) {
      const auto it = byPattern.find(row.substr(size_t(places[k]), 17));
      int value = it == byPattern.end() ? -1 : it->second.second;
      if (value >= 0) {
        const int expected = cluster < 0 ? it->second.first : k == 0 ? (cluster + 1) % 3 : cluster;
        if (it->second.first != expected) value = -1;
        if (k == 0) cluster = it->second.first;
      }
      out.push_back(value);
    }
  }
  return out;
}

// True when the codewords, error correction last, are a word of the
// Reed-Solomon code over GF(929) with the roots 3^1 to 3^k.
bool ReedSolomonHolds(const std::vector<int>& cw, int k) {
  for (int i = 1; i <= k; ++i) {
    long long root = 1;
    for (int e = 0; e < i; ++e) root = root * 3 % 929;
    long long sum = 0;
    for (int v : cw) sum = (sum * root + v) % 929;
    if (sum != 0) return false;
  }
  return true;
}

// Byte compaction read back: 924 (groups of five base-900 codewords for
// six bytes each) or 901 (the same, but the last one to five codewords are
// single bytes); pads (900) end the data.
std::string BytesOf(const std::vector<int>& data) {
  std::vector<int> run;
  for (size_t i = 1; i < data.size() && data[i] < 900; ++i) run.push_back(data[i]);
  const size_t groups = data[0] == 924 ? run.size() / 5 : run.empty() ? 0 : (run.size() - 1) / 5;
  std::string out;
  for (size_t g = 0; g < groups; ++g) {
    unsigned long long v = 0;
    for (size_t d = 0; d < 5; ++d) v = v * 900 + unsigned(run[5 * g + d]);
    for (int b = 5; b >= 0; --b) out.push_back(char((v >> (8 * b)) & 0xFF));
  }
  for (size_t k = 5 * groups; k < run.size(); ++k) out.push_back(char(run[k]));
  return out;
}

// The data bits of a component's data codewords: CC-A's groups of base-928
// digits (7 for 69 bits; the last group's bits from the size's capacity),
// or CC-B's bytes after 920 and the byte latch.
std::string ComponentBits(const std::vector<int>& data, bool ccA) {
  std::string bits;
  if (!ccA) {
    for (char b : BytesOf(std::vector<int>(data.begin() + 1, data.end())))
      for (int i = 7; i >= 0; --i) bits.push_back((static_cast<unsigned char>(b) >> i) & 1 ? '1' : '0');
    return bits;
  }
  // CC-A bit capacities by data codewords.
  static const std::map<size_t, int> kCapacity = {{6, 59},   {8, 78},   {9, 88},   {10, 98}, {11, 108},
                                                  {12, 118}, {14, 138}, {17, 167}, {20, 197}};
  const int capacity = kCapacity.at(data.size());
  for (size_t g = 0; g < data.size(); g += 7) {
    const size_t digits = std::min<size_t>(7, data.size() - g);
    const int length = digits == 7 ? 69 : capacity - 69 * int(g / 7);
    // The group's value in base 2, built by multiplying by 928 in a bit vector.
    std::vector<int> value(size_t(length), 0);  // least significant bit first
    for (size_t d = 0; d < digits; ++d) {
      int carry = data[g + d];
      for (int& b : value) {
        const int v = b * 928 + carry;
        b = v & 1;
        carry = v >> 1;
      }
    }
    for (int i = length - 1; i >= 0; --i) bits.push_back(value[size_t(i)] ? '1' : '0');
  }
  return bits;
}

// The GS1 element string ('#' for FNC1) that a composite bit string
// carries: the encodation method (0 general, 10 a leading date with AI 10
// implied unless an FNC1 follows the date), then the numeric, alphanumeric
// and ISO 646 sub-modes until the bits run out. AI 90 data (method 11) is
// not read here.
std::string DecodeComposite(const std::string& bits) {
  size_t p = 0;
  auto take = [&](size_t n) {
    int v = 0;
    for (size_t i = 0; i < n; ++i) v = v << 1 | (bits[p + i] == '1');
    p += n;
    return v;
  };
  auto left = [&] { return bits.size() - p; };
  auto peek = [&](size_t n) { return left() >= n ? bits.substr(p, n) : std::string(); };
  std::string head;
  bool impliedBatch = false;
  if (peek(2) == "10") {
    p = 2;
    const int date = take(16);
    char ymd[7];
    std::snprintf(ymd, sizeof ymd, "%02d%02d%02d", date / 384, date / 32 % 12 + 1, date % 32);
    head = std::string(take(1) ? "17" : "11") + ymd;
    impliedBatch = true;
  } else if (peek(1) == "0") {
    p = 1;
  } else {
    return "(AI 90 method)";
  }
  std::string out;
  enum { kNum, kAlnum, kIso } mode = kNum;
  while (true) {
    if (mode == kNum) {
      if (left() >= 7 && peek(4) != "0000") {
        const int v = take(7) - 8;
        for (int d : {v / 11, v % 11}) out.push_back(d == 10 ? '#' : char('0' + d));
      } else if (left() >= 7 || peek(4) == "0000") {
        p += 4;
        mode = kAlnum;
      } else if (left() >= 4) {
        const int v = take(4);
        if (v) out.push_back(char('0' + v - 1));
        break;
      } else {
        break;
      }
      continue;
    }
    if (left() < 3) break;
    if (peek(3) == "000") {
      p += 3;
      mode = kNum;
      continue;
    }
    if (left() < 5) break;
    if (bits[p] == '0') {
      const int v = take(5);
      if (v == 4) mode = mode == kAlnum ? kIso : kAlnum;
      else if (v == 15) out.push_back('#'), mode = kNum;
      else out.push_back(char('0' + v - 5));
      continue;
    }
    if (mode == kAlnum) {
      if (left() < 6) break;
      const int v = take(6);
      out.push_back(v < 58 ? char('A' + v - 32) : "*,-./^"[v - 58]);
    } else {
      if (left() < 7) break;
      int v = take(7);
      if (v < 90) out.push_back(char('A' + v - 64));
      else if (v < 116) out.push_back(char('a' + v - 90));
      else if (left() >= 1) v = (v << 1 | take(1)), out.push_back("!\"%&'()*+,-./:;<=>?_ ^"[v - 232]);
    }
    if (out.back() == '^') mode = kNum;
  }
  if (!out.empty() && out.back() == '#') out.pop_back();  // a last digit paired with FNC1
  if (impliedBatch) return head + (!out.empty() && out[0] == '#' ? out.substr(1) : "10" + out);
  return out;
}

// The element string the component of the symbol in the element string
// carries, read from its rows (codewords at `places`; CC-C finds its own),
// checked against its error correction.
std::string ComponentElementString(const std::vector<int>& places) {
  const QvComponentSymbol& last = QvComponentLast();
  const ModuleGrid all = Rows().grid;
  // The component rows from their leading light module.
  ModuleGrid rows(all.begin(), all.begin() + last.rows);
  const size_t in = rows[0].find('1') - 1;
  for (std::string& r : rows) r.erase(0, in);
  std::vector<int> at = places;
  // CC-C: the data columns after the start pattern and the left row
  // indicator.
  for (int k = 0; last.kind == kComponentCCC && k < last.columns; ++k) at.push_back(1 + 34 + 17 * k);
  const std::vector<int> cw = ReadCodewords(rows, at);
  if (cw.size() != size_t(last.dataCount + last.eccCount)) return "(codewords missing)";
  EXPECT_TRUE(ReedSolomonHolds(cw, last.eccCount));
  std::vector<int> data(cw.begin(), cw.begin() + last.dataCount);
  if (last.kind == kComponentCCC) {
    EXPECT_EQ(data[0], last.dataCount);  // the length descriptor
    data.erase(data.begin());
  }
  return DecodeComposite(ComponentBits(data, last.kind == kComponentCCA));
}

}  // namespace

TEST(Composite, DataBarRowsEqualZintDump) {
  CaptureMessages();
  human = 0;
  struct Case {
    int variation;
    std::string linear, composite, segments, zintType;
  } cases[] = {
      // CC-A of four columns, 3 to 7 rows; a CC-B past 197 bits.
      {kVarDataBar14, "0361234567890", "(11)990102", "", "DBAR_OMN_CC"},
      {kVarDataBar14, "0361234567890", "(17)010615(10)A123456", "", "DBAR_OMN_CC"},
      {kVarDataBar14, "2001234567890", "(21)A12345678", "", "DBAR_OMN_CC"},
      {kVarDataBar14, "4", "(21)ABCDEFGHIJKLMNOPQRST(22)abcdefghijklmnop", "", "DBAR_OMN_CC"},
      {kVarDataBarTruncated, "0950110153000", "(21)12345", "", "DBAR_OMN_CC"},
      // AI 90 data that begins with digits and a capital: alpha, numeric and
      // alphanumeric encodation, the number and letter short or escaped, and
      // AI 21 or 8004 after it.
      {kVarDataBar14, "0361234567890", "(90)123BABCDEFGH", "", "DBAR_OMN_CC"},
      {kVarDataBar14, "0361234567890", "(90)12BDEF1234", "", "DBAR_OMN_CC"},
      {kVarDataBar14, "0361234567890", "(90)7Q12345678", "", "DBAR_OMN_CC"},
      {kVarDataBar14, "0361234567890", "(90)30DABCDE(21)XYZ123", "", "DBAR_OMN_CC"},
      {kVarDataBar14, "0361234567890", "(90)30D1234(21)123ABC", "", "DBAR_OMN_CC"},
      {kVarDataBar14, "0361234567890", "(90)ABCDEF(8004)0361234567890123", "", "DBAR_OMN_CC"},
      {kVarDataBar14, "0361234567890", "(90)5ABCDEF(10)XY12", "", "DBAR_OMN_CC"},
      {kVarDataBar14, "0361234567890", "(90)999ZAB-CD(21)1234", "", "DBAR_OMN_CC"},
      {kVarDataBarStacked, "0361234567890", "(90)1T9XYZ(21)abc", "", "DBAR_STK_CC"},
      {kVarDataBar14, "4", "(21)12345", "", "DBAR_OMN_CC"},
      // Two columns over the stacked forms.
      {kVarDataBarStacked, "0361234567890", "(17)010615(10)A123456", "", "DBAR_STK_CC"},
      {kVarDataBarStacked, "0", "(21)abcdefghijklmnopqrst", "", "DBAR_STK_CC"},
      {kVarDataBarStackedOmni, "0361234567890", "(11)990102", "", "DBAR_OMNSTK_CC"},
      {kVarDataBarStackedOmni, "2001234567890", "(21)1234567890(10)ABCDEF-12/34", "", "DBAR_OMNSTK_CC"},
      // Three columns over Limited: CC-A, and CC-B with the row ten in.
      {kVarDataBarLimited, "0351234567890", "(21)abcdefghijklmnopqrst", "", "DBAR_LTD_CC"},
      {kVarDataBarLimited, "1501234567890", "(11)990102", "", "DBAR_LTD_CC"},
      {kVarDataBarLimited, "0", "(21)ABCDEFGHIJKLMNOPQRST(10)abcdefghijklmnopqrst", "", "DBAR_LTD_CC"},
      // Expanded, one row and stacked, under four columns.
      {kVarDataBarExpanded, "(01)98898765432106(3202)012345", "(21)12345", "", "DBAR_EXP_CC"},
      {kVarDataBarExpanded, "(01)00012345678905(10)ABC123", "(11)991231(10)XYZ", "", "DBAR_EXP_CC"},
      {kVarDataBarExpandedStacked, "(01)98898765432106(3202)012345(15)991231", "(21)ABC", "4", "DBAR_EXPSTK_CC"},
      {kVarDataBarExpandedStacked, "(10)12345678", "(21)abcdefghijklmnopqrst", "4", "DBAR_EXPSTK_CC"},
      {kVarDataBarExpandedStacked, "(01)00012345678905(10)ABC123", "(17)010615", "6", "DBAR_EXPSTK_CC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zintType + " " + c.linear + "|" + c.composite);
    EXPECT_EQ(Encode(kCodeDataBar, c.variation, c.linear + "|" + c.composite, c.segments), 0) << QvRefusalText();
    const GridRead ours = Rows();
    EXPECT_EQ(ours.badBytes, 0);
    std::vector<std::string> extra = {"--primary=" + Bracketed(c.linear), "--mode=1"};
    if (!c.segments.empty()) extra.push_back("--cols=" + std::to_string(std::stoi(c.segments) / 2));
    const ZintRun z = ZintDump(c.zintType, Bracketed(c.composite), extra);
    EXPECT_TRUE(z.ok) << z.error;
    ExpectSameModules(ours.grid, z.rows);
    if (c.variation >= kVarDataBarExpanded) {
      EXPECT_EQ(stackrows, QvComponentLast().rows);
    }
  }
  EXPECT_TRUE(Messages().empty());
}

TEST(Composite, GS1128RowsEqualZintDump) {
  CaptureMessages();
  human = 0;
  struct Case {
    int type;  // 11: CC-A or CC-B, 12: CC-C
    std::string linear, composite, zintLinear, zintComposite;
  } cases[] = {
      {11, "0109501101530003", "21ABC123#10XYZ", "[01]09501101530003", "[21]ABC123[10]XYZ"},
      {11, "0109501101530003", "1199123110A", "[01]09501101530003", "[11]991231[10]A"},
      {11, "0109501101530003", "21abcdefghijklmnopqrst#22abcdefghijklmnop", "[01]09501101530003",
       "[21]abcdefghijklmnopqrst[22]abcdefghijklmnop"},
      {12, "0109501101530003", "21ABC123#10XYZ", "[01]09501101530003", "[21]ABC123[10]XYZ"},
      {12, "0109501101530003", "21abcdefghijklmnopqrst#22ABCDEFGHIJKLMNOPQRST", "[01]09501101530003",
       "[21]abcdefghijklmnopqrst[22]ABCDEFGHIJKLMNOPQRST"},
      {12, "0109501101530003", "21abcdefghijklmnopqrst#22ABCDEFGHIJKLMNOPQRST#240abcdefghij0123456789#250ABC",
       "[01]09501101530003", "[21]abcdefghijklmnopqrst[22]ABCDEFGHIJKLMNOPQRST[240]abcdefghij0123456789[250]ABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zintLinear + " " + c.zintComposite);
    code = kCodeGS1128;
    SetData(c.linear + "|" + c.composite);
    mainRSS14A(c.type);
    ASSERT_EQ(errFlag, 0) << QvRefusalText();
    const GridRead ours = Rows();
    EXPECT_EQ(ours.badBytes, 0);
    const ZintRun z = ZintDump("GS1_128_CC", c.zintComposite,
                               {"--primary=" + c.zintLinear, c.type == 11 ? "--mode=1" : "--mode=3"});
    ASSERT_TRUE(z.ok) << z.error;
    ExpectSameModules(ours.grid, z.rows);
  }
  EXPECT_TRUE(Messages().empty());
}

namespace {

// Mac Roman letters and their ISO 8859-1 bytes, which a reader reads
// without an ECI; all lie above 127, so zint too carries them in byte
// compaction.
const char kMacRoman[] = "\x8E\x8F\x88\x9F\x9A\x8A\xA7\x8D\x96";
const char kLatin1[] = "\xE9\xE8\xE0\xFC\xF6\xE4\xDF\xE7\xF1";

// Encodes typed Mac Roman text as MicroPDF417 and checks the symbol: the
// codewords read back from the rows pass the error correction and carry
// `bytes` (behind ECI 26 when utf8) and then pads only; where zint chooses
// the same size for the same bytes, its modules are ours. The rows, and
// whether zint's were compared.
struct MicroPDF417Read {
  int rows = 0;
  bool asZint = false;
};
MicroPDF417Read CheckMicroPDF417(const std::string& mac, const std::string& bytes, bool utf8) {
  MicroPDF417Read read;
  EXPECT_EQ(Encode(kCodeMicroPDF417, 0, mac), 0) << QvRefusalText();
  const GridRead ours = Rows();
  EXPECT_EQ(ours.badBytes, 0);
  const QvComponentSymbol& last = QvComponentLast();
  EXPECT_EQ(last.kind, kComponentMicroPDF417);
  EXPECT_EQ(int(ours.grid.size()), last.rows);
  read.rows = last.rows;
  const std::vector<int> cw = ReadCodewords(ours.grid, kFourColumns);
  EXPECT_EQ(cw, last.codewords);
  EXPECT_TRUE(ReedSolomonHolds(cw, last.eccCount));
  const size_t header = utf8 ? 3 : 1;
  if (cw.size() < size_t(last.dataCount) || size_t(last.dataCount) < header) {
    ADD_FAILURE() << "no data codewords";
    return read;
  }
  std::vector<int> data(cw.begin(), cw.begin() + last.dataCount);
  if (utf8) {
    EXPECT_EQ(data[0], 927);
    EXPECT_EQ(data[1], 26);
    data.erase(data.begin(), data.begin() + 2);
  }
  EXPECT_EQ(data[0], bytes.size() % 6 == 0 ? 924 : 901);
  EXPECT_EQ(BytesOf(data), bytes);
  // The codewords after the bytes are pads (900), never bytes a reader
  // would return.
  for (size_t k = 1 + 5 * (bytes.size() / 6) + bytes.size() % 6; k < data.size(); ++k) EXPECT_EQ(data[k], 900);
  const ZintRun z = ZintDump("MICROPDF417", bytes, {utf8 ? "--eci=26" : "--binary", "--cols=4"});
  EXPECT_TRUE(z.ok) << z.error;
  if (z.ok && z.rows.size() == ours.grid.size()) {  // else zint takes a smaller size
    read.asZint = true;
    ExpectSameModules(ours.grid, z.rows);
  }
  return read;
}

}  // namespace

TEST(MicroPDF417, CodewordsCarryTheDataAndRowsEqualZint) {
  CaptureMessages();
  human = 0;
  int sameSizeAsZint = 0;
  // The smallest and largest data of each size of four columns, and a
  // length of whole groups of six bytes (latch 924).
  for (int length : {1, 6, 26, 27, 33, 34, 44, 45, 62, 84, 105, 127, 148}) {
    SCOPED_TRACE(length);
    std::string mac, latin1;
    for (int i = 0; i < length; ++i) {
      mac.push_back(kMacRoman[i % 9]);
      latin1.push_back(kLatin1[i % 9]);
    }
    sameSizeAsZint += CheckMicroPDF417(mac, latin1, false).asZint;
  }
  EXPECT_GE(sameSizeAsZint, 8);
  EXPECT_TRUE(Messages().empty());
}

TEST(MicroPDF417, TextAsAReaderReadsIt) {
  // Mac Roman text goes as ISO 8859-1 when it has all the characters, else
  // as UTF-8 behind ECI 26 (927, 26 before the byte latch), whose two
  // codewords count in the size.
  CaptureMessages();
  human = 0;
  auto times = [](int n, const std::string& s) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const struct {
    std::string mac, bytes;  // typed Mac Roman; the bytes the symbol carries
    bool utf8;
    int rows;
  } cases[] = {
      {"\xBC\x8E", "\xBA\xE9", false, 10},                           // in ISO 8859-1
      {times(8, "\xDB"), times(8, "\xE2\x82\xAC"), true, 10},          // 24 bytes and the ECI
      {times(13, "\xBD"), times(13, "\xCE\xA9"), true, 12},            // 26 bytes: the ECI needs the next size
      {times(49, "\xDB"), times(49, "\xE2\x82\xAC"), true, 44},        // 147 bytes, the most
      {"caf\x8E \xDB", "caf\xC3\xA9 \xE2\x82\xAC", true, 10},
  };
  int sameSizeAsZint = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mac);
    const MicroPDF417Read read = CheckMicroPDF417(c.mac, c.bytes, c.utf8);
    EXPECT_EQ(read.rows, c.rows);
    sameSizeAsZint += read.asZint;
  }
  EXPECT_GE(sameSizeAsZint, 3);
  EXPECT_TRUE(Messages().empty());
}

TEST(Composite, CodewordsCarryTheDataWhereZintCompactsOtherwise) {
  // For data that begins with AI 10, zint writes encodation method 10 with
  // no date and AI 10 implied; these rules take the general method, so the
  // codewords differ from zint's. Read back, they carry the data.
  CaptureMessages();
  human = 0;
  struct Case {
    int variation;  // -1: GS1-128 with CC-A/CC-B, -2: with CC-C
    std::string typed, elementString;
    std::vector<int> places;
  } cases[] = {
      {kVarDataBar14, "4|(10)ABCDEFGHIJKLMNOPQRST(21)abcdefghijklmnop", "10ABCDEFGHIJKLMNOPQRST#21abcdefghijklmnop",
       kFourColumns},
      {kVarDataBarStackedOmni, "2001234567890|(10)1234567890(21)ABCDEF-12/34", "101234567890#21ABCDEF-12/34",
       kTwoColumns},
      {kVarDataBarLimited, "0|(10)ABCDEFGHIJKLMNOPQRST(21)abcdefghijklmnopqrst",
       "10ABCDEFGHIJKLMNOPQRST#21abcdefghijklmnopqrst", kThreeColumnsCCB},
      {kVarDataBarLimited, "0|(10)12(21)AB", "1012#21AB", kThreeColumnsCCA},
      {-1, "0109501101530003|10ABC123#21XYZ", "10ABC123#21XYZ", kFourColumns},
      {-2, "0109501101530003|10ABC123#21XYZ", "10ABC123#21XYZ", {}},
      // zint gives this CC-C fewer columns than the linear symbol allows.
      {-2, "0109501101530003#10ABCDEFGH|21abcdefghijklmnopqrst#22ABCDEFGHIJKLMNOPQRST#240abcdefghij0123456789",
       "21abcdefghijklmnopqrst#22ABCDEFGHIJKLMNOPQRST#240abcdefghij0123456789", {}},
      // A date with AI 10 implied and one followed by another identifier.
      {kVarDataBar14, "0361234567890|(17)010615(10)A123456", "1701061510A123456", kFourColumns},
      {kVarDataBarStacked, "0361234567890|(11)991231(21)ABC%def", "1199123121ABC%def", kTwoColumns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    if (c.variation < 0) {
      code = kCodeGS1128;
      SetData(c.typed);
      mainRSS14A(c.variation == -1 ? 11 : 12);
      ASSERT_EQ(errFlag, 0) << QvRefusalText();
    } else {
      ASSERT_EQ(Encode(kCodeDataBar, c.variation, c.typed), 0) << QvRefusalText();
    }
    EXPECT_EQ(ComponentElementString(c.places), c.elementString);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST(Composite, FinalSingleDigitAtASizeBoundary) {
  // Composite data that ends in a single digit, over two columns (CC-A sizes
  // of 59, 78, 88, 108 and 118 bits): with 4 to 6 bits left the digit takes
  // 4 bits and fills the size; else it is paired with FNC1 in 7 bits and
  // followed by four zero bits, or as many as are left up to four. So 78
  // bits of data and the pair, 85, take 89 bits and the 108-bit size, where
  // zint fills the 88-bit size with three zero bits.
  CaptureMessages();
  human = 0;
  const struct {
    std::string composite;
    int rows;
    bool asZint;
  } cases[] = {
      {"(240)12345678901234567890", 8, false},            // 78 bits, none left
      {"(240)1234567890123456789012", 8, true},           // 85 bits, 3 left
      {"(240)123456789012345678901234567890", 9, true},   // 113 bits, 5 left
      {"(240)1234567890123456789012345678", 9, true},     // 106 bits, 2 left
      {"(240)12345678901234567890123456", 8, true},       // 99 bits, 9 left
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.composite);
    ASSERT_EQ(Encode(kCodeDataBar, kVarDataBarStacked, "0361234567890|" + c.composite), 0) << QvRefusalText();
    EXPECT_EQ(QvComponentLast().rows, c.rows);
    std::string data = c.composite.substr(1);
    data.erase(3, 1);
    EXPECT_EQ(ComponentElementString(kTwoColumns), data);
    if (!c.asZint) continue;
    const ZintRun z = ZintDump("DBAR_STK_CC", Bracketed(c.composite), {"--primary=0361234567890", "--mode=1"});
    ASSERT_TRUE(z.ok) << z.error;
    ExpectSameModules(Rows().grid, z.rows);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST(Composite, RefusalsReachTheUserAndFailTheDispatcher) {
  CaptureMessages();
  human = 0;
  const struct {
    int code, variation;
    std::string data, addOn, says;
  } cases[] = {
      {kCodeDataBar, kVarDataBarExpandedStacked, "(10)12|(21)AB", "2", "Composite must be at least 4 segments wide"},
      // More than the largest CC-B of two columns holds.
      {kCodeDataBar, kVarDataBarStacked, "0|(21)abcdefghijklmnopqrst(22)abcdefghijklmnopqrst(240)abcdefghij",
       "", "too long"},
      {kCodeMicroPDF417, 0, std::string(149, 'a'), "", "too long"},
      // 148 bytes of UTF-8 and the ECI.
      {kCodeMicroPDF417, 0, std::string(74, '\xBD'), "", "too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    const size_t before = Messages().size();
    EXPECT_EQ(Encode(c.code, c.variation, c.data, c.addOn), 1);
    EXPECT_EQ(cu_len, 0);
    ASSERT_EQ(Messages().size(), before + 1);
    EXPECT_NE(Messages().back().text.find(c.says), std::string::npos) << Messages().back().text;
  }
  // GS1-128 with a component: linear data of ASCII only, at most 48
  // characters, long enough for a component of four columns.
  const struct {
    int type;
    std::string data, says;
  } gs1128[] = {
      {11, "10AB\xE9|21X", "cannot encode"},
      {11, "10" + std::string(47, 'A') + "|21X", "at most 48"},
      {11, "10A|21X", "too short"},
      {12, "10|21X", "too short"},
  };
  for (const auto& c : gs1128) {
    SCOPED_TRACE(c.data);
    const size_t before = Messages().size();
    code = kCodeGS1128;
    SetData(c.data);
    mainRSS14A(c.type);
    EXPECT_EQ(errFlag, 1);
    EXPECT_EQ(cu_len, 0);
    ASSERT_EQ(Messages().size(), before + 1);
    EXPECT_NE(Messages().back().text.find(c.says), std::string::npos) << Messages().back().text;
  }
  // 148 characters are the most MicroPDF417 of four columns holds.
  EXPECT_EQ(Encode(kCodeMicroPDF417, 0, std::string(148, 'a')), 0);
  EXPECT_EQ(QvComponentLast().rows, 44);
}

TEST(Composite, ZxingReadsTheGS1128LinearRow) {
  // The linear row of a GS1-128 composite reads as GS1-128 (its linkage
  // character a code set change at the end). These rules start a text of
  // capitals in code set A, zint in B: the row is read back instead.
  human = 0;
  for (int type : {11, 12}) {
    for (const char* linear : {"10ABCDEFGHIJ", "0109501101530003", "0109501101530003#10abc"}) {
      SCOPED_TRACE(linear);
      code = kCodeGS1128;
      SetData(std::string(linear) + "|21ABC123#10XYZ");
      mainRSS14A(type);
      ASSERT_EQ(errFlag, 0) << QvRefusalText();
      const ModuleGrid g = Rows().grid;
      const Decoded d = DecodeBitmap(RenderGrid({g.back()}, 3, 30, 10), "Code128");
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.symbology, "]C1");
      std::string expected = linear;
      for (char& ch : expected) ch = ch == '#' ? '\x1D' : ch;
      EXPECT_EQ(d.text, expected);
    }
  }
}

TEST(Composite, EverySizeOfEveryColumnCountEqualsZint) {
  // Composite data growing a character at a time passes through every CC-A
  // and CC-B size of 2, 3 and 4 columns; the first and last data of each
  // size are compared with zint, which checks the size tables, the row
  // address patterns and the error correction of every size.
  CaptureMessages();
  human = 0;
  const char* const kFields[][2] = {{"21", "20"}, {"22", "20"}, {"240", "30"}, {"241", "30"}, {"250", "30"},
                                    {"251", "30"}, {"400", "30"}, {"401", "30"}, {"403", "30"}};
  // The composite text of n lowercase letters spread over the fields.
  auto composite = [&](int n) {
    std::string s;
    for (const auto& f : kFields) {
      const int take = std::min(n, std::stoi(f[1]));
      if (take <= 0) break;
      s += "(" + std::string(f[0]) + ")";
      for (int i = 0; i < take; ++i) s.push_back(char('a' + (n + i) % 26));
      n -= take;
    }
    return s;
  };
  const struct {
    int variation;
    const char* zintType;
    std::vector<int> rows;  // every size, CC-A then CC-B
  } forms[] = {
      {kVarDataBarStacked, "DBAR_STK_CC", {5, 6, 7, 8, 9, 10, 12, 17, 20, 23, 26}},
      {kVarDataBarLimited, "DBAR_LTD_CC", {4, 5, 6, 7, 8, 15, 20, 26, 32, 38, 44}},
      {kVarDataBar14, "DBAR_OMN_CC", {3, 4, 5, 6, 7, 10, 12, 15, 20, 26, 32, 38, 44}},
  };
  for (const auto& f : forms) {
    std::vector<int> seen;
    auto compare = [&](int n) {
      SCOPED_TRACE(std::string(f.zintType) + " " + composite(n));
      ASSERT_EQ(Encode(kCodeDataBar, f.variation, "0361234567890|" + composite(n)), 0);
      const ZintRun z = ZintDump(f.zintType, Bracketed(composite(n)), {"--primary=0361234567890", "--mode=1"});
      ASSERT_TRUE(z.ok) << z.error;
      ExpectSameModules(Rows().grid, z.rows);
    };
    int previous = 0;
    for (int n = 1; n <= 250; ++n) {
      if (Encode(kCodeDataBar, f.variation, "0361234567890|" + composite(n)) != 0) {
        EXPECT_NE(std::string(QvRefusalText()).find("too long"), std::string::npos) << QvRefusalText();
        if (n > 1) compare(n - 1);  // the largest
        break;
      }
      const int rows = QvComponentLast().rows;
      if (rows != previous) {
        seen.push_back(rows);
        if (n > 1) compare(n - 1);
        compare(n);
        previous = rows;
      }
    }
    EXPECT_EQ(seen, f.rows) << f.zintType;
  }
}

// Division in GF(929), which nothing calls: the quotient times the divisor
// gives the dividend back (checked against Fermat's inverse b^927), and a
// zero divisor is reported on standard output with errFlag set.
TEST(Composite, GF929Division) {
  auto power = [](long b, int e) {
    long r = 1;
    for (; e > 0; --e) r = r * b % 929;
    return r;
  };
  const struct {
    int a, b;
  } cases[] = {{1, 3}, {5, 7}, {928, 928}, {0, 17}, {100, 1}, {2, 465}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " / " + std::to_string(c.b));
    errFlag = 0;
    const int q = gfDiv(c.a, c.b);
    EXPECT_EQ(q, c.a * power(c.b, 927) % 929);
    EXPECT_EQ(gfMul(q, c.b), c.a);
    EXPECT_EQ(errFlag, 0);
  }
  EXPECT_EQ(gfDiv(1, 3), 310);
  testing::internal::CaptureStdout();
  errFlag = 0;
  EXPECT_EQ(gfDiv(5, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\ndivide by zero error in gfDiv.");
  EXPECT_EQ(errFlag, 1);
  errFlag = 0;
}
