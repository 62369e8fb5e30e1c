// QR Code: read back by zxing-cpp at every level, in every segment mode, at
// the smallest and largest versions; module for module against zint for
// every version and level; the segments and versions chosen; GS1 data and
// Mac Roman text; the refusals and the element string's bands.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codes/Codes.h"
#include "codes/Encoders.h"
#include "codes2d/MatrixKit.h"
#include "codes2d/QRCode.h"
#include "common/Messages.h"
#include "state/Shared.h"

using namespace qvtest;
using namespace mxtest;

namespace {

const char* const kLevels[4] = {"L", "M", "Q", "H"};

int Direct(const std::string& data, int level, int minVersion = 0, int autoExtend = 1, int mask = -1) {
  return QRencodeData(reinterpret_cast<const unsigned char*>(data.data()), int(data.size()), level, minVersion,
                      autoExtend, mask);
}

// The symbol's size from the element string: one byte per module column
// before the first carriage return.
int SymbolSize() {
  for (int i = 0; i < cu_len; ++i)
    if (chNum[i] == '\r') return i;
  return 0;
}

std::string Digits(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(char('0' + (i * 7 + i / 10) % 10));
  return s;
}

}  // namespace

TEST(QRCode, DecodesAtEveryLevelInEveryMode) {
  CaptureMessages();
  const std::string kinds[] = {
      "0123456789012345",                          // numeric
      "HELLO WORLD $%*+-./:",                      // alphanumeric
      "quorvel <barcodes> & labels",               // byte
      "ABC123456789012345678DEF quorvel 4711 XYZ",  // mixed
  };
  for (int level = 0; level < 4; ++level)
    for (const std::string& data : kinds) {
      SCOPED_TRACE(std::string(kLevels[level]) + " " + data);
      ASSERT_EQ(Encode(kCodeQRCode, kVarQRStandard, data, kLevels[level]), 0) << QvRefusalText();
      EXPECT_EQ(QvQRLastSymbol().level, level);
      const Decoded d = DecodeMatrix("QRCode");
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.text, data);
      EXPECT_EQ(d.symbology, "]Q1");
    }
  EXPECT_TRUE(Messages().empty());
}

// The most digits each level holds fill version 40 to the last bit (no
// terminator, no padding); one digit more is refused.
TEST(QRCode, SmallestAndLargestVersions) {
  const size_t most[4] = {7089, 5596, 3993, 3057};
  for (int level = 0; level < 4; ++level) {
    SCOPED_TRACE(kLevels[level]);
    const std::string small = "1";
    ASSERT_EQ(Direct(small, level), 0);
    EXPECT_EQ(SymbolSize(), 21);
    Decoded d = DecodeMatrix("QRCode");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, small);

    const std::string full = Digits(most[level]);
    ASSERT_EQ(Direct(full, level), 0) << QvRefusalText();
    EXPECT_EQ(QvQRLastSymbol().version, 40);
    EXPECT_EQ(SymbolSize(), 177);
    d = DecodeMatrix("QRCode");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, full);

    CaptureMessages();
    EXPECT_EQ(Direct(Digits(most[level] + 1), level), 1);
    EXPECT_EQ(cu_len, 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].text.find("too long for version 40 at error-correction level " +
                                      std::string(kLevels[level])),
              std::string::npos)
        << Messages()[0].text;
  }
}

// With the same bit stream, version and mask, the matrix is zint's module
// for module: block structure, Reed-Solomon, placement, masks, format and
// version information of every version and level (in two halves, so that
// they run side by side).
namespace {

void MatchZint(int firstVersion, int lastVersion) {
  CaptureMessages();  // the versions too small for the data say so
  struct Data {
    std::string text;
    int minVersion;        // 0: each version in turn
    std::string gs1;       // zint's GS1 form of the text, for the GS1 variant
  } data[] = {{"quorvel", 0, ""},
              {"HELLO WORLD", 1, ""},
              {"01234567", 1, ""},
              {Digits(300), 12, ""},
              {Digits(700), 40, ""},
              {"\x86" "10A%B\x86" "21X%", 1, "[10]A%B[21]X%"}};  // FNC1, a separator and % as data
  for (const Data& d : data) {
    variation1 = d.gs1.empty() ? kVarQRStandard : kVarQRGS1;
    code = kCodeQRCode;
    for (int version = firstVersion; version <= lastVersion; ++version) {
      if (d.minVersion && version != d.minVersion) continue;
      for (int level = 0; level < 4; ++level) {
        const int mask = (version + level) % 8;
        if (Direct(d.text, level, version, 0, mask) != 0) continue;  // too long for this version
        SCOPED_TRACE(d.text.substr(0, 12) + " version " + std::to_string(version) + "-" + kLevels[level] + " mask " +
                     std::to_string(mask));
        const GridRead read = Matrix();
        std::vector<std::string> options = {"--vers=" + std::to_string(version),
                                            "--secure=" + std::to_string(level + 1), "--mask=" + std::to_string(mask)};
        if (!d.gs1.empty()) options.push_back("--gs1");
        const ZintRun z = ZintDump("QRCODE", d.gs1.empty() ? d.text : d.gs1, options);
        ASSERT_TRUE(z.ok) << z.error;
        ASSERT_EQ(z.rows.size(), size_t(4 * version + 17));
        ASSERT_EQ(DumpLikeZint(FirstRows(read.grid, z.rows.size())), DumpText(z));
      }
    }
  }
}

}  // namespace

TEST(QRCode, MatchesZintModuleForModuleUpToVersion20) { MatchZint(1, 20); }
TEST(QRCode, MatchesZintModuleForModuleFromVersion21) { MatchZint(21, 40); }

// The mask chosen when none is asked for is the one zint chooses for the
// same symbol, for texts of every segment mode across versions and levels.
TEST(QRCode, AutomaticMaskIsZintsChoice) {
  CaptureMessages();
  variation1 = kVarQRStandard;
  code = kCodeQRCode;
  struct Data {
    std::string text;
    int version;
  } const data[] = {
      // Texts of one segment mode each, so that zint's segments are these.
      {"1", 1},
      {"HELLO WORLD", 1},
      {"quorvel", 2},
      {"01234567", 3},
      {"quorvel labels", 4},
      {"https://quorvel.example/a?b=c", 5},
      {Digits(60), 6},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 $%*+-./:", 7},
      {Digits(200), 10},
      {"quorvel: labels, sheets and barcodes", 13},
      {Digits(400), 17},
      {"QUORVEL LABEL SHEETS", 22},
      {Digits(900), 27},
      {Digits(1400), 33},
      {Digits(2500), 40},
  };
  int compared = 0;
  for (const Data& d : data)
    for (int level = 0; level < 4; ++level) {
      if (Direct(d.text, level, d.version, 0, -1) != 0 || cu_len == 0) continue;  // too long for this version
      SCOPED_TRACE(d.text.substr(0, 12) + " version " + std::to_string(d.version) + "-" + kLevels[level] + ", mask " +
                   std::to_string(QvQRLastSymbol().mask));
      const GridRead read = Matrix();
      const ZintRun z = ZintDump("QRCODE", d.text,
                                 {"--vers=" + std::to_string(d.version), "--secure=" + std::to_string(level + 1)});
      ASSERT_TRUE(z.ok) << z.error;
      ASSERT_EQ(z.rows.size(), size_t(4 * d.version + 17));
      EXPECT_EQ(DumpLikeZint(FirstRows(read.grid, z.rows.size())), DumpText(z));
      ++compared;
    }
  EXPECT_GE(compared, 40);
}

// Masks that tie on the lowest penalty: the first of them in order is taken,
// as zint takes it (its score is the same). Each text was found by a search
// over digit strings for two masks of equal lowest score at version 1.
TEST(QRCode, OfMasksThatTieTheFirstIsTaken) {
  CaptureMessages();
  variation1 = kVarQRStandard;
  code = kCodeQRCode;
  struct Case {
    const char* text;
    int level;
    int first, second;  // the masks that tie, in order
  } const cases[] = {
      {"007760699487804", 0, 1, 7},
      {"697759190", 1, 1, 2},
      {"5442960582", 2, 0, 5},
      {"8839960435567", 3, 1, 5},
      {"7465639302767633042", 0, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + kLevels[c.level]);
    ASSERT_EQ(Direct(c.text, c.level, 1, 0, c.second), 0);
    const std::string second = DumpLikeZint(FirstRows(Matrix().grid, 21));
    ASSERT_EQ(Direct(c.text, c.level, 1, 0, -1), 0);
    EXPECT_EQ(QvQRLastSymbol().mask, c.first);
    const std::string chosen = DumpLikeZint(FirstRows(Matrix().grid, 21));
    EXPECT_NE(chosen, second);
    const ZintRun z = ZintDump("QRCODE", c.text, {"--vers=1", "--secure=" + std::to_string(c.level + 1)});
    ASSERT_TRUE(z.ok) << z.error;
    EXPECT_EQ(chosen, DumpText(z));
    const Decoded d = DecodeMatrix("QRCode");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.text);
  }
}

// The segments and versions chosen: the bits of the stream tell the segments.
TEST(QRCode, SegmentsAndVersions) {
  const std::string abc = "ABC", def = "DEF";
  struct Case {
    std::string data;
    int level, minVersion;
    int version, bits;
    const char* why;
  } cases[] = {
      {"HELLO WORLD", 1, 0, 1, 4 + 9 + 5 * 11 + 6, "one alphanumeric segment"},
      {"01234567", 3, 0, 1, 4 + 10 + 2 * 10 + 7, "one numeric segment"},
      {abc + Digits(12) + def, 0, 0, 1, 4 + 9 + 9 * 11, "12 digits stay in the alphanumeric segment"},
      {abc + Digits(13) + def, 0, 0, 1, 2 * (4 + 9 + 11 + 6) + 4 + 10 + 4 * 10 + 4, "13 digits make a numeric segment"},
      {"12A", 0, 0, 1, 4 + 9 + 11 + 6, "a letter within seven bytes: alphanumeric first"},
      {"123#", 0, 0, 1, 4 + 8 + 4 * 8, "a byte within four: byte first"},
      {"a" + Digits(5) + "b", 0, 0, 1, 4 + 8 + 7 * 8, "five digits stay in the byte segment"},
      {"a" + Digits(6) + "b", 0, 0, 1, 2 * (4 + 8 + 8) + 4 + 10 + 2 * 10, "six digits make a numeric segment"},
      {"ab", 0, 10, 10, 4 + 16 + 2 * 8, "minimum version 10: group 1 count lengths"},
      {std::string(140, 'x'), 0, 5, 7, 4 + 8 + 140 * 8, "minimum version 5 is extended"},
      {Digits(34), 1, 0, 1, 4 + 10 + 11 * 10 + 4, "fills version 1-M to the last bit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_EQ(Direct(c.data, c.level, c.minVersion), 0) << QvRefusalText();
    EXPECT_EQ(QvQRLastSymbol().version, c.version);
    EXPECT_EQ(QvQRLastSymbol().dataBits, c.bits);
    const Decoded d = DecodeMatrix("QRCode");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.data);
  }
}

// The option text gives the level and the least version; the dispatcher
// always lets the version grow with the data.
TEST(QRCode, OptionTextGivesLevelAndVersion) {
  struct Case {
    const char* option;
    std::string data;
    int level, version;
  } cases[] = {
      {"", "ab", 0, 1},         {"M", "ab", 1, 1},       {"H5", "ab", 3, 5},
      {"Q1x", "ab", 2, 10},     {"Z9", "ab", 0, 9},      {"H2", std::string(60, 'x'), 3, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    ASSERT_EQ(Encode(kCodeQRCode, kVarQRStandard, c.data, c.option), 0) << QvRefusalText();
    EXPECT_EQ(QvQRLastSymbol().level, c.level);
    EXPECT_EQ(QvQRLastSymbol().version, c.version);
    EXPECT_EQ(SymbolSize(), 4 * c.version + 17);
  }
}

// GS1 data carries FNC1 in first position and its separators as the
// symbology defines them (a % of the data, which zxing-cpp 1.4 reads
// wrongly, is checked against zint above).
TEST(QRCode, GS1DecodesAsGS1) {
  CaptureMessages();
  struct Case {
    std::string typed, text;
  } cases[] = {
      {"(01)09501101530003(10)AB12(21)C", "010950110153000310AB12\x1D" "21C"},
      {"(10)abc(21)def(17)261231", "10abc\x1D" "21def\x1D" "17261231"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(Encode(kCodeQRCode, kVarQRGS1, c.typed, "M"), 0) << QvRefusalText();
    const Decoded d = DecodeMatrix("QRCode");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.symbology, "]Q3");
    EXPECT_EQ(d.bytes, c.text);
  }
  EXPECT_TRUE(Messages().empty());
}

// Mac Roman text decodes as typed: in ISO 8859-1 when it has all the
// characters (never as Kanji), else as UTF-8 behind an ECI.
TEST(QRCode, MacRomanTextDecodesAsTyped) {
  struct Case {
    std::string typed, text;
  } cases[] = {
      {"Gr\x9A\xA7" "e", "Größe"},
      {"\x81" "A", "ÅA"},  // 0x81 0x41 would be a Kanji pair in Shift JIS
      {"\x8E" "t\x8E \x80" "AB", "été ÄAB"},
      {"5 \xDB \xB9", "5 € π"},  // not in ISO 8859-1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(Encode(kCodeQRCode, kVarQRStandard, c.typed), 0) << QvRefusalText();
    const Decoded d = DecodeMatrix("QRCode");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.text);
  }
}

TEST(QRCode, Refusals) {
  struct Case {
    std::string data;
    int level, minVersion, autoExtend;
    const char* says;
  } cases[] = {
      {"", 0, 0, 1, "needs data"},
      {std::string(140, 'x'), 0, 5, 0, "too long for version 5 at error-correction level L"},
      {std::string(1274, '\xE9'), 3, 0, 1, "too long for version 40 at error-correction level H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    CaptureMessages();
    EXPECT_EQ(Direct(c.data, c.level, c.minVersion, c.autoExtend), 1);
    EXPECT_EQ(cu_len, 0);
    EXPECT_EQ(chNum[0], 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].text.find(c.says), std::string::npos) << Messages()[0].text;
  }
  // Through the dispatcher, which then fails.
  CaptureMessages();
  EXPECT_EQ(Encode(kCodeQRCode, kVarQRStandard, std::string(2000, '\x8E'), "H"), 1);
  EXPECT_EQ(cu_len, 0);
  EXPECT_EQ(Messages().size(), 1u);
}

// Version 21 has 101 module rows: 25 bands of four and one of a single row,
// whose bytes are 'e' or 'm'; a NUL follows, not counted.
TEST(QRCode, ElementStringBands) {
  ASSERT_EQ(Direct("quorvel", 1, 21), 0);
  ASSERT_EQ(cu_len, 26 * 102);
  for (int b = 0; b < 26; ++b) EXPECT_EQ(chNum[b * 102 + 101], '\r') << b;
  for (int x = 0; x < 101; ++x) EXPECT_TRUE(chNum[25 * 102 + x] == 'e' || chNum[25 * 102 + x] == 'm') << x;
  EXPECT_EQ(chNum[cu_len], 0);
}

// Any bytes, lengths up to past the largest symbol, any arguments (the GS1
// variant included): a symbol of the version reported, or a refusal with an
// empty element string; never an overrun (the tests run under
// AddressSanitizer).
TEST(QRCode, AnyInputGivesASymbolOrARefusal) {
  CaptureMessages();
  std::mt19937 random(21);
  for (int i = 0; i < 60; ++i) {
    std::string data(random() % 3200, '\0');
    const int alphabet = int(random() % 3);  // digits, alphanumerics, any byte
    for (char& c : data) {
      const unsigned r = random();
      c = char(alphabet == 0 ? '0' + r % 10 : alphabet == 1 ? "0123456789ABCXYZ $%*+-./:"[r % 25] : r % 256);
    }
    code = kCodeQRCode;
    variation1 = int(random() % 2);
    const int level = int(random() % 6) - 1, minVersion = int(random() % 44) - 1, mask = int(random() % 10) - 2;
    SCOPED_TRACE(std::to_string(i));
    if (Direct(data, level, minVersion, int(random() % 2), mask) == 0) {
      const int version = QvQRLastSymbol().version;
      ASSERT_GE(version, 1);
      ASSERT_LE(version, 40);
      EXPECT_EQ(SymbolSize(), 4 * version + 17);
      EXPECT_EQ(cu_len, (version + 5) * (4 * version + 18));  // bands of four rows, a return each
    } else {
      EXPECT_EQ(cu_len, 0);
    }
  }
}
