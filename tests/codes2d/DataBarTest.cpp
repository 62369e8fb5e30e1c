// GS1 DataBar: the module rows of every variant against `zint --dump` for
// the same data, DataBar-14 read back by zxing-cpp, the character widths
// and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codes/Codes.h"
#include "codes2d/Composite.h"
#include "codes2d/DataBar.h"
#include "codes2d/MatrixKit.h"
#include "common/Messages.h"
#include "common/Tiff.h"
#include "state/Shared.h"

using namespace qvtest;
using namespace mxtest;

TEST(DataBar, CharacterWidths) {
  // The first and last of the 161 combinations of 12 modules in 4 widths of
  // at most 8; every combination sums to the modules and keeps to the widest.
  const int* w = getRSSwidths(0, 12, 4, 8, 1);
  EXPECT_EQ(std::vector<int>(w, w + 4), (std::vector<int>{1, 1, 2, 8}));
  w = getRSSwidths(160, 12, 4, 8, 1);
  EXPECT_EQ(std::vector<int>(w, w + 4), (std::vector<int>{8, 2, 1, 1}));
  std::vector<std::vector<int>> seen;
  for (int v = 0; v < 161; ++v) {
    w = getRSSwidths(v, 12, 4, 8, 1);
    std::vector<int> c(w, w + 4);
    int sum = 0;
    for (int x : c) {
      sum += x;
      EXPECT_GE(x, 1);
      EXPECT_LE(x, 8);
    }
    EXPECT_EQ(sum, 12) << v;
    seen.push_back(c);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(combins(12, 4), 495);
  EXPECT_EQ(combins(3, 5), 0);
}

TEST(DataBar, RowsEqualZintDump) {
  CaptureMessages();
  human = 0;
  struct Case {
    int variation;
    std::string data, addOn, zintType, zintData;
    std::vector<std::string> options;
  } cases[] = {
      {kVarDataBar14, "0", "", "DBAR_OMN", "0", {}},
      {kVarDataBar14, "2001234567890", "", "DBAR_OMN", "2001234567890", {}},
      {kVarDataBar14, "9999999999999", "", "DBAR_OMN", "9999999999999", {}},
      {kVarDataBar14, "4", "", "DBAR_OMN", "4", {}},
      {kVarDataBarTruncated, "0950110153000", "", "DBAR_OMN", "0950110153000", {}},
      {kVarDataBarStacked, "0", "", "DBAR_STK", "0", {}},
      {kVarDataBarStacked, "2001234567890", "", "DBAR_STK", "2001234567890", {}},
      {kVarDataBarStacked, "7312345678901", "", "DBAR_STK", "7312345678901", {}},
      {kVarDataBarStackedOmni, "0", "", "DBAR_OMNSTK", "0", {}},
      {kVarDataBarStackedOmni, "2001234567890", "", "DBAR_OMNSTK", "2001234567890", {}},
      {kVarDataBarStackedOmni, "1234567890123", "", "DBAR_OMNSTK", "1234567890123", {}},
      {kVarDataBarStackedOmni, "5912345678901", "", "DBAR_OMNSTK", "5912345678901", {}},
      {kVarDataBarLimited, "0", "", "DBAR_LTD", "0", {}},
      {kVarDataBarLimited, "1501234567890", "", "DBAR_LTD", "1501234567890", {}},
      {kVarDataBarLimited, "1999999999999", "", "DBAR_LTD", "1999999999999", {}},
      {kVarDataBarLimited, "0950110153000", "", "DBAR_LTD", "0950110153000", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zintType + " " + c.zintData);
    ASSERT_EQ(Encode(kCodeDataBar, c.variation, c.data, c.addOn), 0) << QvRefusalText();
    const GridRead ours = Rows();
    EXPECT_EQ(ours.badBytes, 0);
    const ZintRun z = ZintDump(c.zintType, c.zintData, c.options);
    ASSERT_TRUE(z.ok) << z.error;
    ExpectSameModules(ours.grid, z.rows);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST(DataBar, SeparatorsUnderEveryFinderEqualZint) {
  // The separators of stacked omnidirectional DataBar differ from the
  // complement of their row only under the finders; every checksum gives
  // other finders, so a run of primaries covers them all.
  human = 0;
  for (long long p = 1; p < 100000000000LL; p = p * 7 + 3) {
    const std::string data = std::to_string(p);
    SCOPED_TRACE(data);
    ASSERT_EQ(Encode(kCodeDataBar, kVarDataBarStackedOmni, data), 0);
    const ZintRun z = ZintDump("DBAR_OMNSTK", data);
    ASSERT_TRUE(z.ok) << z.error;
    ExpectSameModules(Rows().grid, z.rows);
  }
}

TEST(DataBar, ZxingReadsDataBar14) {
  human = 0;
  for (const char* data : {"0950110153000", "2001234567890", "0"}) {
    SCOPED_TRACE(data);
    ASSERT_EQ(Encode(kCodeDataBar, kVarDataBar14, data), 0);
    const Decoded d = DecodeBitmap(RenderGrid(Rows().grid, 3, 33, 10), "DataBar");
    ASSERT_TRUE(d.ok);
    // zxing gives the GTIN with its check digit, as the encoder's text has it.
    EXPECT_EQ(d.text, std::string(chMainCode));
    EXPECT_EQ(d.text.size(), 14u);
  }
}

TEST(DataBar, HumanReadableLineAndTexts) {
  // The GTIN of the symbol, short primaries padded, with its check digit.
  const struct {
    int human;
    const char* data;
    const char* gtin;
  } cases[] = {{1, "950110153000", "09501101530003"}, {1, "0", "00000000000000"}, {0, "2001234567890", "20012345678909"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    human = c.human;
    ASSERT_EQ(Encode(kCodeDataBar, kVarDataBar14, c.data), 0);
    EXPECT_STREQ(chMainCode, c.gtin);
    EXPECT_STREQ(chMainCode2, c.gtin);
    EXPECT_EQ(len1, 14);
    const std::string s(reinterpret_cast<const char*>(chNum), size_t(cu_len));
    if (!c.human) {
      EXPECT_EQ(Rows().badBytes, 0);  // rows only, no text line
      continue;
    }
    const size_t lastRow = s.rfind('\r', s.size() - 2);
    ASSERT_NE(lastRow, std::string::npos);
    EXPECT_EQ(s.substr(lastRow + 1), "(01)" + std::string(c.gtin));
  }
}

TEST(DataBar, RefusalsReachTheUserAndFailTheDispatcher) {
  CaptureMessages();
  human = 0;
  // A 14-digit primary: message 71.
  EXPECT_EQ(Encode(kCodeDataBar, kVarDataBar14, "09501101530003"), 1);
  EXPECT_EQ(cu_len, 0);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages().back().number, 71);
  // 13 digits pass.
  EXPECT_EQ(Encode(kCodeDataBar, kVarDataBarStacked, "0950110153000"), 0);
  EXPECT_EQ(Messages().size(), 1u);
  // Refused with a message, nothing written: a letter in the primary, a
  // Limited value past 1999999999999.
  const struct {
    int variation;
    const char* data;
    const char* says;
  } refused[] = {{kVarDataBar14, "12A4", "digits only"}, {kVarDataBarLimited, "2000000000000", "1999999999999"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.data);
    const size_t before = Messages().size();
    EXPECT_EQ(Encode(kCodeDataBar, r.variation, r.data), 1);
    EXPECT_EQ(cu_len, 0);
    ASSERT_EQ(Messages().size(), before + 1);
    EXPECT_NE(Messages().back().text.find(r.says), std::string::npos) << Messages().back().text;
  }
}

namespace {

// The symbol as a reader sees it: each linear row (a dark module among its
// first four) 34 modules high, each separator one.
ModuleGrid Heightened(const ModuleGrid& g) {
  ModuleGrid out;
  for (const std::string& row : g) {
    const bool linear = row.substr(0, 4).find('1') != std::string::npos;
    out.insert(out.end(), linear ? 34 : 1, row);
  }
  return out;
}

// Typed data covering the encodation methods and the sub-modes.
const char* const kExpandedData[] = {
    "(01)98898765432106(3202)012345(15)991231",  // method 1, numeric
    "(01)90012345678908(3103)001750",            // GTIN with a 3103 weight
    "(01)90012345678908(3202)000156",            // 3202
    "(01)90012345678908(3203)022767",            // 3203
    "(01)90012345678908(3922)795",               // price
    "(01)90012345678908(3932)978795",            // price with currency
    "(01)90012345678908(3201)012233",            // 320x weight, no date
    "(01)90012345678908(3102)012233(15)991231",  // 310x weight with a date
    "(01)90012345678908(3102)012233(17)010203",
    "(01)00012345678905(10)ABC123",              // method 1, alphanumeric
    "(10)12345",                                 // a final single digit
    "(10)1234",
    "(21)ab%&*+,-./:;<=>?_z",               // ISO 646
    "(90)ABCDEFGHIJKLMNOPQRSTUVWXYZabcd",
    "(01)98898765432106(10)ABCDEFGHIJKLMNOPQRST",
};

// Data for which zint chooses other sub-mode latches than these rules (its
// bits differ, both carry the data): the symbol is read back instead.
const char* const kExpandedReadOnly[] = {"(21)A1B2C3D4E5F6G7(10)123456789ABCDEFG"};

}  // namespace

TEST(DataBarExpanded, RowsEqualZintDump) {
  CaptureMessages();
  human = 0;
  for (const char* data : kExpandedData) {
    SCOPED_TRACE(data);
    ASSERT_EQ(Encode(kCodeDataBar, kVarDataBarExpanded, data), 0) << QvRefusalText();
    ZintRun z = ZintDump("DBAR_EXP", Bracketed(data));
    ASSERT_TRUE(z.ok) << z.error;
    ExpectSameModules(Rows().grid, z.rows);
    for (int segments : {2, 4, 6, 8, 10, 20}) {
      SCOPED_TRACE(segments);
      ASSERT_EQ(Encode(kCodeDataBar, kVarDataBarExpandedStacked, data, std::to_string(segments)), 0)
          << QvRefusalText();
      z = ZintDump("DBAR_EXPSTK", Bracketed(data), {"--cols=" + std::to_string(segments / 2)});
      ASSERT_TRUE(z.ok) << z.error;
      ExpectSameModules(Rows().grid, z.rows);
    }
  }
  // The coupon's rows are those of the stacked symbol, 4 segments a row
  // when the add-on field is empty.
  ASSERT_EQ(Encode(kCodeDataBar, kVarDataBarCoupon, "(8110)106141416543213500110000310123196000"), 0)
      << QvRefusalText();
  const ZintRun z = ZintDump("DBAR_EXPSTK", "[8110]106141416543213500110000310123196000", {"--cols=2"});
  ASSERT_TRUE(z.ok) << z.error;
  ExpectSameModules(Rows().grid, z.rows);
  EXPECT_TRUE(Messages().empty());
}

TEST(DataBarExpanded, ZxingReadsOneRowAndStacked) {
  human = 0;
  std::vector<const char*> all(std::begin(kExpandedData), std::end(kExpandedData));
  all.insert(all.end(), std::begin(kExpandedReadOnly), std::end(kExpandedReadOnly));
  for (int v : {kVarDataBarExpanded, kVarDataBarExpandedStacked}) {
    for (const char* data : all) {
      SCOPED_TRACE(data);
      ASSERT_EQ(Encode(kCodeDataBar, v, data, v == kVarDataBarExpandedStacked ? "4" : ""), 0);
      const Decoded d = DecodeBitmap(RenderGrid(Heightened(Rows().grid), 3, 1, 10), "DataBarExpanded");
      ASSERT_TRUE(d.ok) << v;
      EXPECT_EQ(d.text, data);
    }
  }
}

TEST(DataBarExpanded, RefusalsReachTheUserAndFailTheDispatcher) {
  CaptureMessages();
  human = 0;
  const struct {
    int variation;
    const char* data;
    const char* addOn;
    const char* says;
  } cases[] = {
      {kVarDataBarExpanded, "(01)09501101530008", "", "check digit"},
      {kVarDataBarExpanded, "(23)12", "", "not an application identifier"},
      {kVarDataBarExpanded, "(10)" "ABCDEFGHIJKLMNOPQRST(21)ABCDEFGHIJKLMNOPQRST(22)ABCDEFGHIJKLMNOPQRST", "", "too long"},
      {kVarDataBarExpandedStacked, "(10)12", "3", "even number"},
      {kVarDataBarExpandedStacked, "(10)12", "0", "even number"},
      {kVarDataBarExpandedStacked, "(10)12", "24", "even number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    const size_t before = Messages().size();
    EXPECT_EQ(Encode(kCodeDataBar, c.variation, c.data, c.addOn), 1);
    EXPECT_EQ(cu_len, 0);
    ASSERT_EQ(Messages().size(), before + 1);
    EXPECT_NE(Messages().back().text.find(c.says), std::string::npos) << Messages().back().text;
  }
}

TEST(DataBarExpanded, SymbolSeparatorsAndForeignCharactersAreRefusedWhereverTheyStand) {
  // The data as the GS1 filter leaves it ('#' FNC1); the first character
  // outside the GS1 set or the first symbol separator is named, the first
  // position included.
  CaptureMessages();
  human = 0;
  const struct {
    const char* data;
    int separator;  // isSymbolSepatator
    const char* says;  // empty: encoded
  } cases[] = {
      {"10AB#2112", -1, ""},
      {"10AB^C", 4, "character '^' (character 5"},
      {"^1012", 0, "character '^' (character 1"},
      {"10A~B^", 5, "character '~' (character 4"},
      {"10A^B~", 3, "character '^' (character 4"},
      {"~1012", -1, "character '~' (character 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(isSymbolSepatator(c.data), c.separator);
    DataBarParams prm;
    prm.segmentsPerRow = 22;
    std::snprintf(prm.dataText, sizeof prm.dataText, "%s", c.data);
    const size_t before = Messages().size();
    cu_len = 0;
    prm.symbolType = 6;
    errFlag = 0;
    QvDataBarEncode(&prm);
    if (!*c.says) {
      EXPECT_EQ(errFlag, 0);
      EXPECT_GT(cu_len, 0);
      continue;
    }
    EXPECT_EQ(errFlag, 1);
    EXPECT_EQ(cu_len, 0);
    ASSERT_EQ(Messages().size(), before + 1);
    EXPECT_NE(Messages().back().text.find(c.says), std::string::npos) << Messages().back().text;
  }
}

TEST(DataBarExpanded, TextLineIsTheDataAsTyped) {
  human = 1;
  const std::string typed = "(01)98898765432106(3202)012345(15)991231";
  for (int v : {kVarDataBarExpanded, kVarDataBarExpandedStacked}) {
    ASSERT_EQ(Encode(kCodeDataBar, v, typed), 0);
    const std::string s(reinterpret_cast<const char*>(chNum), size_t(cu_len));
    const size_t lastRow = s.rfind('\r', s.size() - 2);
    ASSERT_NE(lastRow, std::string::npos);
    EXPECT_EQ(s.substr(lastRow + 1), typed) << v;
    EXPECT_STREQ(chMainCode2, typed.c_str());  // not cut to a GTIN
  }
  // The coupon's text above: the company prefix (six digits and as many
  // more as its first digit says), "-" and the offer code.
  ASSERT_EQ(Encode(kCodeDataBar, kVarDataBarCoupon, "(8110)106141416543213500110000310123196000"), 0);
  EXPECT_STREQ(chHeadCode, "0614141-654321");
  EXPECT_EQ(len3, 14);
}

// The library's own outputs, which the program never selects: the data read
// from a file, the element string written to a file, the 1-bit BMP and TIFF
// images of rows (read back by ImageMagick, libtiff and zxing-cpp), and the
// console front end driven through its input stream.
namespace {

// Runs the encoder of type on prm as the program's entry would.
void encodeWith(DataBarParams& prm, int type) {
  prm.symbolType = type;
  errFlag = 0;
  QvDataBarEncode(&prm);
}

std::string elementString() { return std::string(reinterpret_cast<const char*>(chNum), size_t(cu_len)); }

// A text file of the given bytes.
void writeFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

TEST(DataBarLibrary, DataFileAndElementStringFile) {
  const std::string dir = ShortScratchDir("databar-files");
  human = 0;
  code = kCodeDataBar;
  variation1 = kVarDataBar14;
  ASSERT_EQ(Encode(kCodeDataBar, kVarDataBar14, "0950110153000"), 0);
  const std::string direct = elementString();

  const struct {
    const char* name;
    std::string bytes;  // the data file; empty: no file
    bool encoded;
    std::string out;    // what standard output shows
  } cases[] = {
      {"data and a line end", "0950110153000\r\n", true, ""},
      {"trailing control bytes", std::string("0950110153000\x01\t", 15), true, ""},
      {"missing", "", false, "\nUNABLE TO OPEN " + dir + "/missing FILE\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + (c.bytes.empty() ? "missing" : "data");
    if (!c.bytes.empty()) writeFile(path, c.bytes);
    DataBarParams prm;
    prm.dataFromFile = 1;
    std::snprintf(prm.dataFileName, sizeof prm.dataFileName, "%s", path.c_str());
    std::snprintf(prm.imageFileName, sizeof prm.imageFileName, "%s/elements", dir.c_str());
    std::remove(prm.imageFileName);
    testing::internal::CaptureStdout();
    encodeWith(prm, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    EXPECT_EQ(errFlag, c.encoded ? 0 : 1);
    EXPECT_EQ(elementString(), c.encoded ? direct : "");
    // The element string, byte for byte, in the image file.
    EXPECT_EQ(ReadFile(dir + "/elements"), c.encoded ? direct : "");
  }
  // An image file that cannot be made is reported; nothing is encoded.
  DataBarParams prm;
  setparams(&prm);
  std::snprintf(prm.imageFileName, sizeof prm.imageFileName, "%s/no/such/folder", dir.c_str());
  testing::internal::CaptureStdout();
  encodeWith(prm, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nUNABLE TO OPEN " + dir + "/no/such/folder FILE\n");
  EXPECT_EQ(errFlag, 1);
  EXPECT_EQ(cu_len, 0);
  errFlag = 0;
}

TEST(DataBarLibrary, BmpAndTiffImagesOfRows) {
  const std::string dir = ShortScratchDir("databar-images");
  human = 0;
  ASSERT_EQ(Encode(kCodeDataBar, kVarDataBar14, "0950110153000"), 0);
  const std::string line = Rows().grid.at(0);  // 96 modules
  std::vector<unsigned char> widths;
  for (size_t i = 0; i < line.size();) {
    size_t j = i;
    while (j < line.size() && line[j] == line[i]) ++j;
    widths.push_back(static_cast<unsigned char>(j - i));
    i = j;
  }
  RowPattern row;
  row.elementCount = int(widths.size());
  row.widths = widths.data();
  row.lightFirst = line[0] == '0';
  row.leftPadding = 4;
  for (int bmp = 0; bmp < 2; ++bmp) {
    SCOPED_TRACE(bmp ? "BMP" : "TIFF");
    const std::string path = dir + (bmp ? "/row.bmp" : "/row.tif");
    DataBarParams prm;
    prm.bmpImage = bmp;
    prm.pixelsPerModule = 3;
    prm.imageFile = std::fopen(path.c_str(), "wb");
    ASSERT_NE(prm.imageFile, nullptr);
    const int width = (int(line.size()) + 8) * 3, height = 60;
    ASSERT_EQ(bmp ? bmpHeader(width, height, prm.imageFile) : tifHeader(width, height, prm.imageFile), 0);
    row.rowHeight = height;
    ASSERT_EQ(printElmntsEPS(&prm, &row), 0);
    std::fclose(prm.imageFile);
    std::string out, err;
    if (bmp) {
      const std::string bytes = ReadFile(path);
      EXPECT_EQ(bytes.size(), 62u + size_t((width + 31) / 32 * 4 * height));
      // ImageMagick names the Windows 3 form (40-byte information header) BMP3.
      ASSERT_EQ(RunCapture({"identify", "-format", "%m %w %h %z", path}, &out, &err), 0) << err;
      EXPECT_EQ(out, "BMP3 " + std::to_string(width) + " " + std::to_string(height) + " 1");
      const Decoded d = DecodeImageFile(path, "DataBar");
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.text, "09501101530003");
    } else {
      const TiffRead t = ReadTiff(path);
      ASSERT_TRUE(t.ok) << t.error;
      EXPECT_EQ(t.width, uint32_t(width));
      EXPECT_EQ(t.height, uint32_t(height));
      EXPECT_EQ(t.bitsPerSample, 1);
      EXPECT_EQ(t.compression, 1);
      EXPECT_EQ(t.xResolution, 600.f);
      ASSERT_EQ(RunCapture({"tiffinfo", path}, &out, &err), 0) << err;
      EXPECT_NE(out.find("Image Width: " + std::to_string(width) + " Image Length: " + std::to_string(height)),
                std::string::npos)
          << out;
      const Decoded d = DecodeBitmap(t.grey, "DataBar");
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.text, "09501101530003");
    }
  }
}

TEST(DataBarLibrary, RasterUndercutsAndLongLines) {
  const std::string path = ShortScratchDir("databar-raster") + "/rows.tif";
  // Dark 1, light 2, dark 1 modules at 3 pixels a module, X undercut 1: 2
  // dark, 7 light, 2 dark pixels. Y undercut 1: the first line of the second
  // row keeps only what the line above has dark too.
  const unsigned char first[3] = {1, 2, 1}, second[1] = {4};
  RowPattern a, b;
  a.elementCount = 3, a.widths = first, a.lightFirst = 0, a.rowHeight = 2;
  b.elementCount = 1, b.widths = second, b.lightFirst = 0, b.rowHeight = 2;
  DataBarParams prm;
  prm.pixelsPerModule = 3;
  prm.undercutX = 1;
  prm.imageFile = std::fopen(path.c_str(), "wb");
  ASSERT_NE(prm.imageFile, nullptr);
  ASSERT_EQ(tifHeader(12, 4, prm.imageFile), 0);
  ASSERT_EQ(printElmntsEPS(&prm, &a), 0);
  prm.undercutX = 0;
  prm.undercutY = 1;
  ASSERT_EQ(printElmntsEPS(&prm, &b), 0);
  std::fclose(prm.imageFile);
  const TiffRead t = ReadTiff(path);
  ASSERT_TRUE(t.ok) << t.error;
  std::vector<std::string> rows;
  for (const auto& r : t.rows) {
    std::string bits;
    for (int x = 0; x < 12; ++x) bits += (r[size_t(x / 8)] >> (7 - x % 8)) & 1 ? '1' : '0';
    rows.push_back(bits);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"110000000110", "110000000110", "110000000110", "111111111111"}));

  // A line past 7012 bytes is refused, and so is a graphic line.
  prm.undercutY = 0;
  prm.imageFile = std::fopen(path.c_str(), "wb");
  ASSERT_EQ(tifHeader(7013 * 8, 1, prm.imageFile), 0);
  errFlag = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(printElmntsEPS(&prm, &a), -1);
  static unsigned char longLine[7013];
  EXPECT_EQ(printElm(&prm, longLine, 7013), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nprint line too long\nprint line too long in graphic line.");
  EXPECT_EQ(errFlag, 1);
  std::fclose(prm.imageFile);
  errFlag = 0;
}

TEST(DataBarLibrary, ConsoleFrontEnd) {
  const std::string dir = ShortScratchDir("databar-console");
  human = 0;
  struct Case {
    const char* name;
    std::string answers;
    int written;
    std::string file;     // the image written
    std::string printed;  // a piece of what the front end prints
  } cases[] = {
      {"BMP named by the user", "1\n6\n4\n" + dir + "/a.bmp\n0\n0950110153000\n0\n", 1, dir + "/a.bmp",
       "written to " + dir + "/a.bmp"},
      {"TIFF at two pixels a module, data from a file", "1\n1\n2\n5\n4\n" + dir + "/b.tif\n0\n" + dir + "/data\n0\n", 1,
       dir + "/b.tif", "written to " + dir + "/b.tif"},
      {"stacked, separator height refused", "3\n9\n5\n4\n" + dir + "/c.tif\n0\n0950110153000\n0\n", 1, dir + "/c.tif",
       "out of range"},
      {"no undercut at one pixel a module", "1\n2\n0\n", 0, "", "no undercut at one pixel per module"},
      {"symbology out of range, then the end of the input", "13\n", 0, "", "choose 0 to 12"},
      {"segments only for Expanded", "1\n7\n", 0, "", "only for DataBar Expanded"},
      {"refused data writes no image", "1\n4\n" + dir + "/d.tif\n0\n12345678901234\n0\n", 0, "", "no image written"},
  };
  writeFile(dir + "/data", "0950110153000\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(in && out);
    std::fputs(c.answers.c_str(), in);
    std::rewind(in);
    CaptureMessages();
    testing::internal::CaptureStdout();
    EXPECT_EQ(userInt(in, out), c.written);
    testing::internal::GetCapturedStdout();
    std::string printed(size_t(std::ftell(out)), '\0');
    std::rewind(out);
    printed.resize(std::fread(&printed[0], 1, printed.size(), out));
    std::fclose(in);
    std::fclose(out);
    EXPECT_NE(printed.find("release 3.03"), std::string::npos);
    EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    if (c.file.empty()) continue;
    Decoded d;
    if (c.file.back() == 'p') {
      d = DecodeImageFile(c.file, "DataBar");
    } else {
      const TiffRead t = ReadTiff(c.file);
      ASSERT_TRUE(t.ok) << t.error;
      d = DecodeBitmap(t.grey, "DataBar");
    }
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, "09501101530003");
  }
  errFlag = 0;
}

// A BMP keeps its rows from the bottom up: a stacked symbol's .bmp, read back
// by ImageMagick, shows the same picture as its .tif read by libtiff, rows
// top to bottom, not the symbol upside down.
TEST(DataBarLibrary, StackedSymbolsBmpIsTheRightWayUp) {
  const std::string dir = ShortScratchDir("databar-stacked");
  const std::string bmp = dir + "/s.bmp", tif = dir + "/s.tif";
  // DataBar-14 stacked at 2 pixels a module, as BMP and then as TIFF.
  const std::string answers = "3\n1\n2\n6\n4\n" + bmp + "\n0\n0950110153000\n" + "3\n6\n4\n" + tif +
                              "\n0\n0950110153000\n0\n";
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  ASSERT_TRUE(in && out);
  std::fputs(answers.c_str(), in);
  std::rewind(in);
  testing::internal::CaptureStdout();
  EXPECT_EQ(userInt(in, out), 2);
  testing::internal::GetCapturedStdout();
  std::fclose(in);
  std::fclose(out);
  errFlag = 0;

  const TiffRead t = ReadTiff(tif);
  ASSERT_TRUE(t.ok) << t.error;
  // The symbol is not the same upside down: its two rows differ.
  const Bitmap& g = t.grey;
  const auto row = [&](int y) { return std::vector<uint8_t>(g.px.begin() + y * g.width, g.px.begin() + (y + 1) * g.width); };
  ASSERT_NE(row(0), row(g.height - 1));
  std::string pixels, err;
  ASSERT_EQ(RunCapture({"convert", bmp, "-depth", "8", "gray:-"}, &pixels, &err), 0) << err;
  ASSERT_EQ(pixels.size(), g.px.size());
  int y = 0;
  while (y < g.height && std::vector<uint8_t>(pixels.begin() + y * g.width, pixels.begin() + (y + 1) * g.width) == row(y))
    ++y;
  EXPECT_EQ(y, g.height) << "the .bmp differs from the .tif from pixel row " << y;
}
