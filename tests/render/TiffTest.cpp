// TIFF export: every form the option words offer, read back by libtiff (and
// tiffinfo/tiffdump) with its tags, and the barcode in it decoded; the
// bilevel row packing, the palette of coloured codes, and the refusals that
// leave no file behind.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RenderKit.h"
#include "common/Messages.h"
#include "common/Tiff.h"
#include "render/Tiff.h"
#include "toolbox/Files.h"

using namespace qvtest;
using namespace rtest;

namespace {

// The single code rendered as the Output step finds it: Pict recorded in
// hundredths of a millimetre.
void recordCode(int type, const std::string& data, double siz = 100) {
  singleCode(type, 0, data, "", 0, siz);
  // The port lasts only for this call, but the recording stays in the global Pict, which the other
  // helpers read.
  World scratch(0, 0, 8, 8);
  PICout2(0, 0, kDrawWindow);
  // A failed ASSERT returns from this helper alone; the calling test would run on without a
  // picture.
  ASSERT_NE(Pict, nullptr);
}

// The recorded picture's raster at dpi dots per inch.
Rect rasterAt(double dpi) {
  // An inch is 2540 hundredths of a millimetre: a frame 3730 wide at 600 dpi gives 3730 * 600 /
  // 2540 = 881.1, so 881 pixels. Only bottom and right are read, so the frame has to start at 0,
  // 0.
  const Rect frame = qvtest::PictureDrawing(Pict);
  return Rect{0, 0, short(std::lround(frame.bottom * dpi / 2540)), short(std::lround(frame.right * dpi / 2540))};
}

// r sets the size in pixels and dpi is passed on separately, so the caller must match them: the
// default 600 goes with rasterAt(600). The Pascal string's length byte limits path to 255 bytes.
OSErr writeTiff(const std::string& path, const Rect& r, const char* options, double dpi = 600) {
  unsigned char name[256];
  qvtest::SetPascal(name, path);
  return TiffToFile(name, 0, Pict, &r, options, dpi, 0);
}

// Searching back from position 0 can match only at the start, which makes this a prefix test. The
// tests expect no such names after a successful write or a refused one.
std::vector<std::string> hiddenFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (n.rfind(".quorvel-", 0) == 0) names.push_back(n);
  }
  return names;
}

std::vector<int> MessageNumbers() {
  std::vector<int> n;
  for (const auto& m : Messages()) n.push_back(m.number);
  return n;
}
std::string MessageTexts() {
  std::string t;
  for (const auto& m : Messages()) t += std::to_string(m.number) + " " + m.text + "\n";
  return t;
}

class Tiff : public testing::Test {
 protected:
  // Capture starts before the test body runs, and the folder carries the test's name, so
  // hiddenFiles sees no other test's files.
  void SetUp() override {
    CaptureMessages();
    folder = ScratchDir(std::string("tiff-") + testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string folder;
};

}  // namespace

TEST_F(Tiff, EveryFormReadsBackWithItsTagsAndDecodes) {
  recordCode(kCodeEAN13, "590123412345");
  const Rect r = rasterAt(600);
  const int width = r.right, height = r.bottom;
  ASSERT_GT(width, 800);  // 37.3 mm at 600 dpi
  // Members left out at the end of a row take these defaults; a row that sets rowsPerStrip has to
  // spell out the ones before it.
  struct Case {
    const char* options;
    uint16_t bits, photometric, compression;
    uint16_t fillOrder = FILLORDER_MSB2LSB;
    uint16_t predictor = 0;     // checked for LZW
    uint32_t group3 = 0;        // checked for Group 3
    uint32_t rowsPerStrip = 0;  // 0: 8192 bytes' worth
  } cases[] = {
      {"", 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS},
      {"-none", 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE},
      {"-lzw", 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, FILLORDER_MSB2LSB, PREDICTOR_NONE},
      {"-lzw -predictor 2", 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, FILLORDER_MSB2LSB, PREDICTOR_HORIZONTAL},
      {"-predictor 2", 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS},  // no LZW: no predictor
      {"-packbits -none", 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE},    // the first word of the table wins
      {"-rowsperstrip -7", 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, FILLORDER_MSB2LSB, 0, 0, 7},
      {"B/W", 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS},
      {"B/W -none -lsb2msb", 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, FILLORDER_LSB2MSB},
      {"B/W -lsb2msb -msb2lsb", 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, FILLORDER_MSB2LSB},
      {"B/W -lzw", 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, FILLORDER_MSB2LSB, PREDICTOR_NONE},
      {"B/W -g3", 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTFAX3},
      {"B/W -g3 -2d -fill", 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTFAX3, FILLORDER_MSB2LSB, 0, 5},
      {"B/W -g4 -rowsperstrip 100", 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTFAX4, FILLORDER_MSB2LSB, 0, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // One path serves every form, so from the second case on each write also has to replace an
    // existing file.
    const std::string path = folder + "/form.tif";
    ASSERT_EQ(writeTiff(path, r, c.options), noErr) << MessageTexts();
    const TiffRead t = ReadTiff(path);
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(t.width, uint32_t(width));
    EXPECT_EQ(t.height, uint32_t(height));
    EXPECT_EQ(t.bitsPerSample, c.bits);
    EXPECT_EQ(t.samplesPerPixel, 1);
    EXPECT_EQ(t.photometric, c.photometric);
    EXPECT_EQ(t.compression, c.compression);
    EXPECT_EQ(t.fillOrder, c.fillOrder);
    EXPECT_EQ(t.resolutionUnit, RESUNIT_INCH);
    EXPECT_FLOAT_EQ(t.xResolution, 600);
    EXPECT_FLOAT_EQ(t.yResolution, 600);
    if (c.compression == COMPRESSION_LZW) {
      EXPECT_EQ(t.predictor, c.predictor);
    }
    if (c.compression == COMPRESSION_CCITTFAX3) {
      EXPECT_EQ(t.group3Options, c.group3);
    }
    // Bilevel rows round up to whole bytes. At 881 pixels that is 888 / 8 = 111 bytes, and 8192 /
    // 111 gives 73 rows to a strip; with 8 bits it is 881 bytes and 9 rows.
    const uint32_t rowBytes = c.bits == 1 ? (uint32_t(width) + 7) / 8 : uint32_t(width);
    EXPECT_EQ(t.rowsPerStrip, c.rowsPerStrip ? c.rowsPerStrip : 8192 / rowBytes);
    EXPECT_EQ(t.documentName, "Quorvel");
    EXPECT_EQ(t.description, "Generated by Tralvinex Software");
    EXPECT_EQ(DecodeBitmap(t.grey, "EAN-13").text, "5901234123457");

    // The library's own tools read it too; a predictor goes only with LZW.
    std::string out, err;
    EXPECT_EQ(RunCapture({"tiffinfo", "-D", path}, &out, &err), 0) << err;
    EXPECT_EQ(err.find("rror"), std::string::npos) << err;
    EXPECT_NE(out.find("Image Width: " + std::to_string(width) + " Image Length: " + std::to_string(height)),
              std::string::npos)
        << out;
    ASSERT_EQ(RunCapture({"tiffdump", path}, &out, &err), 0) << err;
    // The tag itself must be absent without horizontal prediction: plain LZW reads back as
    // PREDICTOR_NONE above, yet the dump must not list the tag.
    EXPECT_EQ(out.find("Predictor (317)") != std::string::npos, c.predictor == PREDICTOR_HORIZONTAL) << out;
  }
  EXPECT_TRUE(Messages().empty()) << MessageTexts();
  EXPECT_TRUE(hiddenFiles(folder).empty());
}

TEST_F(Tiff, BilevelRowsArePackedHighBitFirstAndPaddedWithZeros) {
  // Black in the first 8 columns, white after them: 00 FF, then the 17th
  // pixel (white) alone in the top bit of a third byte.
  World scratch(0, 0, 8, 8);
  // Width 17 leaves seven unused bits in the third byte, which must be 0 although white is 1,
  // hence 0x80. Width 16 ends on a byte boundary and must gain no extra byte.
  struct Case {
    short width;
    std::vector<uint8_t> row;
  } cases[] = {{17, {0x00, 0xFF, 0x80}}, {16, {0x00, 0xFF}}};
  for (const Case& c : cases) {
    const Rect frame{0, 0, 2, c.width};
    // Pict may still hold the previous round's picture, which has to be released before the handle
    // is overwritten.
    if (Pict) KillPicture(Pict);
    Pict = OpenPicture(&frame);
    const Rect black{0, 0, 2, 8};
    PaintRect(&black);
    ClosePicture();
    const std::string path = folder + "/bits.tif";
    // The raster has the frame's own size, so one picture unit falls on one pixel and the expected
    // bytes can be written by hand.
    ASSERT_EQ(writeTiff(path, Rect{0, 0, 2, c.width}, "B/W -none", 72), noErr) << MessageTexts();
    const TiffRead t = ReadTiff(path);
    ASSERT_TRUE(t.ok) << t.error;
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[1], c.row) << c.width;
    EXPECT_EQ(std::filesystem::file_size(path) > 0, true);
  }
}

TEST_F(Tiff, ColouredCodesGiveAPaletteOfBlackBackgroundAndBars) {
  // Blue bars on a faint yellow background that the 8-bit raster shows as
  // white: the background still takes its own entry, not black.
  singleCode(kCodeCode128, 0, "Quorvel-128", "", 0, 100);
  cyan2 = magenta2 = 100;
  yellow2 = black2 = 0;
  yellow22 = 10;
  // singleCode has already stored black bars in item 0, so the changed inks must be stored over
  // them before drawing.
  setItemData(0, 4);
  {
    World scratch(0, 0, 8, 8);
    PICout2(0, 0, kDrawWindow);
  }
  ASSERT_NE(Pict, nullptr) << MessageTexts();
  const std::string path = folder + "/palette.tif";
  ASSERT_EQ(writeTiff(path, rasterAt(600), ""), noErr) << MessageTexts();
  const TiffRead t = ReadTiff(path);
  ASSERT_TRUE(t.ok) << t.error;
  EXPECT_EQ(t.photometric, PHOTOMETRIC_PALETTE);
  EXPECT_EQ(t.bitsPerSample, 8);
  ASSERT_EQ(t.red.size(), 256u);
  // 10 percent yellow leaves 90 percent blue: 90 * 655.355 = 58981.95, cut to 58981. Rounding
  // instead would miss the table by one.
  const uint16_t faint = uint16_t(int(90 * 655.355));
  EXPECT_EQ((std::vector<uint16_t>{t.red[0], t.green[0], t.blue[0]}), (std::vector<uint16_t>{0, 0, 0}));
  EXPECT_EQ((std::vector<uint16_t>{t.red[1], t.green[1], t.blue[1]}), (std::vector<uint16_t>{65535, 65535, faint}));
  EXPECT_EQ((std::vector<uint16_t>{t.red[2], t.green[2], t.blue[2]}), (std::vector<uint16_t>{0, 0, 65535}));
  for (size_t i = 3; i < 256; ++i) EXPECT_EQ(t.red[i] | t.green[i] | t.blue[i], 0) << i;
  // The corner is background, and bars are there.
  EXPECT_EQ(t.rows.at(0).at(0), 1);
  // Counts the pixels that use entry 2, the bar colour; a correct palette alone would not show
  // that the raster refers to it.
  size_t bars = 0;
  for (uint8_t v : t.rows.at(t.rows.size() / 3)) bars += v == 2;
  EXPECT_GT(bars, 100u);
  EXPECT_EQ(DecodeBitmap(t.grey, "Code128").text, "Quorvel-128");
}

TEST_F(Tiff, RefusalsLeaveNoFileAndKeepTheEarlierOne) {
  recordCode(kCodeEAN13, "590123412345");
  const std::string path = folder + "/kept.tif";
  {
    std::ofstream(path) << "earlier";
  }
  // The empty raster is 100 wide but 0 high, so one zero side is enough. The largest has 32767 *
  // 32767 = 1073676289 pixels. For the full disk, -none rules out compression: at 881 bytes to a
  // row, 4000 bytes run out within the fifth row.
  struct Case {
    const char* what;
    Rect r;
    const char* options;
    long sizeLimit;  // 0: none
    int message;
  } cases[] = {
      {"an empty raster", Rect{0, 0, 0, 100}, "", 0, kMsgNoPicture},
      {"a raster past what memory allows", Rect{0, 0, 32767, 32767}, "", 0, kMsgTiffTooLarge},
      {"Group 3 on an 8-bit image", rasterAt(600), "-g3", 0, kMsgTiffNotWritten},
      {"a full disk", rasterAt(600), "-none", 4000, kMsgTiffNotWritten},
  };
  for (const Case& c : cases) {
    // A new capture drops the earlier case's messages; the exact comparison below relies on that.
    CaptureMessages();
    OSErr err = noErr;
    if (c.sizeLimit)
      WithFileSizeLimit(c.sizeLimit, [&] { err = writeTiff(path, c.r, c.options); });
    else
      err = writeTiff(path, c.r, c.options);
    EXPECT_NE(err, noErr) << c.what;
    EXPECT_EQ(MessageNumbers(), std::vector<int>{c.message}) << c.what << "\n" << MessageTexts();
    EXPECT_EQ(ReadFile(path), "earlier") << c.what;
    EXPECT_TRUE(hiddenFiles(folder).empty()) << c.what;
  }
  // No picture at all, and a name that is a folder.
  CaptureMessages();
  unsigned char name[256];
  SetPascal(name, path);
  const Rect r = rasterAt(72);
  EXPECT_NE(TiffToFile(name, 0, nullptr, &r, "", 72, 0), noErr);
  std::filesystem::create_directories(folder + "/folder.tif");
  SetPascal(name, folder + "/folder.tif");
  EXPECT_NE(TiffToFile(name, 0, Pict, &r, "", 72, 0), noErr);
  // Both calls share one capture, so the numbers must also come in call order.
  EXPECT_EQ(MessageNumbers(), (std::vector<int>{kMsgNoPicture, kMsgFileNotCreated})) << MessageTexts();
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/folder.tif"));
}

// The palette helpers: the table cleared to black whatever the sizes (0 only
// when both are negative), and a colour found among the first entries only.
TEST_F(Tiff, PaletteHelpersClearTheTableAndFindColours) {
  struct Sizes {
    short width, height, result;
  };
  for (const Sizes& c : {Sizes{10, 10, 1}, Sizes{-1, 5, 1}, Sizes{5, -1, 1}, Sizes{-1, -1, 0}}) {
    RGBColor table[256];
    // The table and count start out nonzero, so the zeros checked below must come from
    // ComputeLookUp, even for the sizes that return 0.
    for (RGBColor& e : table) e = RGBColor{1, 2, 3};
    short count = 99;
    EXPECT_EQ(ComputeLookUp(table, c.width, c.height, 0, &count), c.result);
    EXPECT_EQ(count, 0);
    for (const RGBColor& e : table) ASSERT_TRUE(e.red == 0 && e.green == 0 && e.blue == 0);
  }
  // Red stands at 0 and 2, and the expected 0 means the first match wins. Blue at 3 is missed with
  // count 3 and green at 1 with count 1, as only indexes below count are searched. Red with one
  // unit of blue finds nothing: the match is exact.
  const RGBColor table[4] = {{0xFFFF, 0, 0}, {0, 0xFFFF, 0}, {0xFFFF, 0, 0}, {0, 0, 0xFFFF}};
  struct Find {
    RGBColor colour;
    short count, index;
  };
  for (const Find& f : {Find{{0xFFFF, 0, 0}, 4, 0}, Find{{0, 0xFFFF, 0}, 4, 1}, Find{{0, 0, 0xFFFF}, 3, -1},
                        Find{{0, 0xFFFF, 0}, 1, -1}, Find{{0xFFFF, 0, 1}, 4, -1}, Find{{0, 0, 0}, 0, -1}}) {
    SCOPED_TRACE(f.index);
    EXPECT_EQ(ColourLookUp(table, &f.colour, f.count), f.index);
  }
}
