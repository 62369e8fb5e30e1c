// The legacy picture readers: a sound file of each kind read, and a table
// of damaged PICT, TIFF, MacPaint and EPS files refused with a message.
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "toolbox/Drawing.h"
#include "toolbox/Files.h"
#include "toolbox/Handles.h"
#include "verify/LegacyReaders.h"

using namespace qvtest;

namespace {

class LegacyReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ScratchDir(std::string("legacy-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    CaptureMessages();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
  short Open(const std::string& path) {
    short ref = 0;
    EXPECT_EQ(QvOpenFile(path, 0, 0, fsRdPerm, &ref), noErr) << path;
    return ref;
  }
  // A TIFF written by libtiff with the given tags and rows of zero bytes.
  std::string Tiff(const std::string& name, uint32_t w, uint32_t h, uint16_t bps, uint16_t spp, int photometric,
                   uint32_t rows) {
    const std::string path = dir_ + "/" + name;
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bps);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
    if (photometric >= 0) TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(photometric));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    std::vector<uint8_t> row(size_t(TIFFScanlineSize(t)) + 1, 0);
    for (uint32_t y = 0; y < rows; ++y) TIFFWriteScanline(t, row.data(), y, 0);
    TIFFClose(t);
    return path;
  }
  // A one-bit palette TIFF of 16 x 4 whose map is inverted (index 0 black,
  // index 1 white); each row's first byte is 0xF0, its second 0x00.
  std::string PaletteTiff(const std::string& name) {
    const std::string path = dir_ + "/" + name;
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(16));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(4));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_PALETTE));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    uint16_t map[2] = {0, 65535};
    TIFFSetField(t, TIFFTAG_COLORMAP, map, map, map);
    uint8_t row[2] = {0xF0, 0x00};
    for (uint32_t y = 0; y < 4; ++y) TIFFWriteScanline(t, row, y, 0);
    TIFFClose(t);
    return path;
  }
  std::string dir_;
};

// Which pixels of row v of a picture are black, after playing it into a
// world of its frame.
std::vector<bool> BlackRow(PicHandle picture, short v) {
  Rect frame;
  QDGetPictureBounds(picture, &frame);
  GWorldPtr world = nullptr;
  NewGWorld(&world, 32, &frame, nullptr, nullptr, 0);
  CGrafPtr saved;
  GDHandle device;
  GetGWorld(&saved, &device);
  SetGWorld(world, nullptr);
  EraseRect(&frame);
  DrawPicture(picture, &frame);
  std::vector<bool> row;
  for (short h = frame.left; h < frame.right; ++h) {
    RGBColor c;
    GetCPixel(h, v, &c);
    row.push_back(c.red == 0 && c.green == 0 && c.blue == 0);
  }
  SetGWorld(saved, device);
  DisposeGWorld(world);
  return row;
}

// A picture's pixel (h, v).
bool Black(PicHandle picture, short h, short v) {
  Rect frame;
  QDGetPictureBounds(picture, &frame);
  const std::vector<bool> row = BlackRow(picture, v);
  const int at = h - frame.left;
  return at >= 0 && size_t(at) < row.size() && row[size_t(at)];
}

// A DOS EPS: the 30-byte header placing the PostScript and the TIFF preview
// after it; the fields at 4, 8, 20 and 24 can be overridden to damage it.
std::string DosEps(const std::string& postScript, const std::string& tiff, long psStart = -1, long psLength = -1,
                   long tiffStart = -1, long tiffLength = -1) {
  std::string head(30, '\0');
  head[0] = char(0xC5), head[1] = char(0xD0), head[2] = char(0xD3), head[3] = char(0xC6);
  auto put = [&head](int at, long v) {
    for (int i = 0; i < 4; ++i) head[size_t(at + i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
  };
  put(4, psStart >= 0 ? psStart : 30);
  put(8, psLength >= 0 ? psLength : long(postScript.size()));
  put(20, tiffStart >= 0 ? tiffStart : long(30 + postScript.size()));
  put(24, tiffLength >= 0 ? tiffLength : long(tiff.size()));
  head[28] = head[29] = char(0xFF);
  return head + postScript + tiff;
}

const char kPostScript[] = "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 16 4\r\n0 0 16 4 rectfill\r\n";

// A MacPaint file: each row 36 bytes of the first value, 36 of the second.
std::string Paint(uint8_t first, uint8_t second, int rows = 720) {
  std::string s(512, '\0');
  for (int y = 0; y < rows; ++y) s += {char(0xDD), char(first), char(0xDD), char(second)};
  return s;
}

TEST_F(LegacyReaders, ReadSoundFiles) {
  // PICT: a picture we record, behind a 512-byte header.
  Rect frame{0, 0, 40, 60};
  GWorldPtr world = nullptr;
  NewGWorld(&world, 32, &frame, nullptr, nullptr, 0);
  SetGWorld(world, nullptr);
  PicHandle drawn = OpenPicture(&frame);
  Rect box{10, 10, 30, 30};
  PaintRect(&box);
  ClosePicture();
  SetGWorld(nullptr, nullptr);
  DisposeGWorld(world);
  std::string pict(512, 'x');
  pict.append(*reinterpret_cast<Handle>(drawn), size_t(GetHandleSize(reinterpret_cast<Handle>(drawn))));
  KillPicture(drawn);
  short err = 1;
  short ref = Open(Write("sound.pict", pict));
  PicHandle p = DoReadPICT(ref, &err);
  FSClose(ref);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(err, noErr);
  EXPECT_TRUE(Black(p, 20, 20));
  EXPECT_FALSE(Black(p, 5, 5));
  KillPicture(p);

  // MacPaint: 576 x 720, set bits black.
  ref = Open(Write("sound.pntg", Paint(0xFF, 0x00)));
  p = DoReadPNTG(ref, &err);
  FSClose(ref);
  ASSERT_NE(p, nullptr);
  Rect bounds;
  QDGetPictureBounds(p, &bounds);
  EXPECT_EQ(bounds.right, 576);
  EXPECT_EQ(bounds.bottom, 720);
  EXPECT_TRUE(Black(p, 10, 700));
  EXPECT_FALSE(Black(p, 500, 700));
  KillPicture(p);

  // TIFF: one-bit white-is-zero draws its zero bits white; ImageMagick's RGB.
  const std::string grey = Tiff("grey.tif", 16, 4, 1, 1, PHOTOMETRIC_MINISWHITE, 4);
  const std::string pascal = std::string(1, char(grey.size())) + grey;
  p = DoReadTIFF(reinterpret_cast<const unsigned char*>(pascal.c_str()), 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(Black(p, 3, 2));
  KillPicture(p);
  const std::string black = Tiff("black.tif", 16, 4, 1, 1, PHOTOMETRIC_MINISBLACK, 4);
  const std::string pascal2 = std::string(1, char(black.size())) + black;
  p = DoReadTIFF(reinterpret_cast<const unsigned char*>(pascal2.c_str()), 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(Black(p, 3, 2));
  KillPicture(p);

  // EPS: the bounding box as written, in any number base; no preview here.
  ref = Open(Write("sound.eps", "%!PS-Adobe-3.0 EPSF-3.0\r\n%%Creator: x\r%%BoundingBox: 0 0x10 612 0110\r"));
  Rect bbox{};
  EXPECT_EQ(DoReadEPS(ref, &err, &bbox, nullptr), nullptr);
  FSClose(ref);
  EXPECT_EQ(err, noErr);
  EXPECT_EQ(bbox.left, 0);
  EXPECT_EQ(bbox.top, 16);
  EXPECT_EQ(bbox.right, 612);
  EXPECT_EQ(bbox.bottom, 72);
  EXPECT_TRUE(Messages().empty());

  // DOS EPS: the bounding box from its PostScript section, its TIFF preview
  // (16 x 4, all black) as the picture; the file stays open.
  const std::string preview = ReadFile(Tiff("preview.tif", 16, 4, 1, 1, PHOTOMETRIC_MINISBLACK, 4));
  ref = Open(Write("dos.eps", DosEps(kPostScript, preview)));
  bbox = Rect{};
  p = DoReadEPS(ref, &err, &bbox, nullptr);
  EXPECT_EQ(err, noErr);
  long mark = -1;
  EXPECT_EQ(GetFPos(ref, &mark), noErr);
  FSClose(ref);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(bbox.right, 16);
  EXPECT_EQ(bbox.bottom, 4);
  QDGetPictureBounds(p, &bounds);
  EXPECT_EQ(bounds.right - bounds.left, 16);
  EXPECT_EQ(bounds.bottom - bounds.top, 4);
  EXPECT_TRUE(Black(p, 8, 2));
  KillPicture(p);
  // Only a WMF preview (not read): no picture, no error.
  std::string wmfOnly = DosEps(kPostScript, "", -1, -1, 0, 0);
  wmfOnly[12] = char(30 + std::strlen(kPostScript)), wmfOnly[16] = 4;
  wmfOnly += "WMF!";
  ref = Open(Write("wmf.eps", wmfOnly));
  EXPECT_EQ(DoReadEPS(ref, &err, &bbox, nullptr), nullptr);
  FSClose(ref);
  EXPECT_EQ(err, noErr);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(LegacyReaders, RefuseDamagedFiles) {
  std::string truncatedPict(512, '\0');
  truncatedPict += std::string("\x00\x20\x00\x00\x00\x00\x00\x28\x00\x3c\x00\x11\x02\xff\x0c\x00", 16);
  std::string pictGarbage(512, '\0');
  for (int i = 0; i < 300; ++i) pictGarbage += char(i * 37);
  std::string paintRunPastRow(512, '\0');
  paintRunPastRow += char(0x7F);  // 128 literal bytes in a 72-byte row
  paintRunPastRow += std::string(128, '\x55');
  const std::string preview = ReadFile(Tiff("preview.tif", 16, 4, 1, 1, PHOTOMETRIC_MINISBLACK, 4));
  const long psSize = long(std::strlen(kPostScript)), whole = 30 + psSize + long(preview.size());
  std::string lateBox = "%!PS-Adobe-3.0\r" + std::string(2100, '%') + "\r%%BoundingBox: 0 0 1 1\r";

  struct Damaged {
    const char* name;
    char kind;  // P PICT, M MacPaint, E EPS
    std::string bytes;
  };
  const Damaged files[] = {
      {"pict shorter than its header", 'P', std::string(100, '\0')},
      {"pict header only", 'P', std::string(512, '\0')},
      {"pict cut short", 'P', truncatedPict},
      {"pict garbage", 'P', pictGarbage},
      {"macpaint shorter than its header", 'M', std::string(300, '\0')},
      {"macpaint rows missing", 'M', Paint(0xFF, 0, 100)},
      {"macpaint run past its row", 'M', paintRunPastRow},
      {"eps not PostScript", 'E', "GIF89a and more"},
      {"eps without bounding box", 'E', "%!PS-Adobe-3.0\r%%Creator: x\r"},
      {"eps bounding box after 2048 bytes", 'E', lateBox},
      {"eps empty", 'E', ""},
      {"dos eps cut inside its header", 'E', DosEps(kPostScript, preview).substr(0, 20)},
      {"dos eps PostScript past the end", 'E', DosEps(kPostScript, preview, whole - 10, psSize)},
      {"dos eps PostScript inside the header", 'E', DosEps(kPostScript, preview, 4)},
      {"dos eps PostScript empty", 'E', DosEps(kPostScript, preview, -1, 0)},
      {"dos eps PostScript longer than the file", 'E', DosEps(kPostScript, preview, -1, 0xFFFFFFF0L)},
      {"dos eps preview past the end", 'E', DosEps(kPostScript, preview, -1, -1, -1, long(preview.size()) + 1)},
      {"dos eps preview wrapping around", 'E', DosEps(kPostScript, preview, -1, -1, 0xFFFFFFFFL, 2)},
      {"dos eps preview not a TIFF", 'E', DosEps(kPostScript, std::string(64, 'z'))},
      {"dos eps preview cut short", 'E', DosEps(kPostScript, preview.substr(0, 40))},
  };
  for (const Damaged& d : files) {
    SCOPED_TRACE(d.name);
    CaptureMessages();
    const short ref = Open(Write("damaged", d.bytes));
    short err = 0;
    Rect bbox{};
    PicHandle p = d.kind == 'P' ? DoReadPICT(ref, &err) : d.kind == 'M' ? DoReadPNTG(ref, &err)
                                                                       : DoReadEPS(ref, &err, &bbox, nullptr);
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(err, noErr);
    // Short files are a file error; the others are told by message.
    if ((d.kind == 'E' && !d.bytes.empty()) || (d.kind != 'E' && d.bytes.size() > 512)) {
      EXPECT_EQ(Messages().size(), 1u);
    }
    if (p) KillPicture(p);
  }

  struct BadTiff {
    const char* name;
    std::string path;
    int message;
  };
  std::string real = Tiff("real.tif", 64, 64, 8, 1, PHOTOMETRIC_MINISBLACK, 64);
  const BadTiff tiffs[] = {
      {"not a TIFF", Write("text.tif", "II*\0garbage"), 52},
      {"cut short", Write("cut.tif", ReadFile(real).substr(0, 40)), 52},
      {"too wide", Tiff("wide.tif", 20000, 2, 8, 1, PHOTOMETRIC_MINISBLACK, 1), kMsgTiffTooLarge},
      {"no photometric interpretation", Tiff("nophoto.tif", 4, 4, 8, 1, -1, 4), 53},
      {"32 bits a sample", Tiff("deep.tif", 4, 4, 32, 1, PHOTOMETRIC_MINISBLACK, 4), 60},
      {"three bits a sample", Tiff("odd.tif", 4, 4, 3, 1, PHOTOMETRIC_MINISBLACK, 4), kMsgTiffTooLarge},
      {"RGB with one sample", Tiff("rgb1.tif", 4, 4, 8, 1, PHOTOMETRIC_RGB, 4), kMsgTiffTooLarge},
  };
  for (const BadTiff& t : tiffs) {
    SCOPED_TRACE(t.name);
    CaptureMessages();
    const std::string pascal = std::string(1, char(t.path.size())) + t.path;
    PicHandle p = DoReadTIFF(reinterpret_cast<const unsigned char*>(pascal.c_str()), 0, 0);
    EXPECT_EQ(p, nullptr);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages()[0].number, t.message);
    if (p) KillPicture(p);
  }
}

// A one-bit palette image takes its colours from its map, read alone and as
// the preview of a DOS EPS.
TEST_F(LegacyReaders, OneBitPaletteTiffTakesItsColoursFromTheMap) {
  const std::string tiff = PaletteTiff("palette.tif");
  const std::string pascal = std::string(1, char(tiff.size())) + tiff;
  PicHandle p = DoReadTIFF(reinterpret_cast<const unsigned char*>(pascal.c_str()), 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(Black(p, 1, 1)) << "set bits are entry 1 of the map, white";
  EXPECT_TRUE(Black(p, 6, 1)) << "clear bits are entry 0, black";
  KillPicture(p);

  const short ref = Open(Write("palette.eps", DosEps(kPostScript, ReadFile(tiff))));
  short err = 1;
  Rect bbox{};
  p = DoReadEPS(ref, &err, &bbox, nullptr);
  FSClose(ref);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(err, noErr);
  EXPECT_FALSE(Black(p, 1, 1));
  EXPECT_TRUE(Black(p, 12, 3));
  KillPicture(p);
  EXPECT_TRUE(Messages().empty());
}

// The system's own EPS carries its picture as resource 'PICT' 256 of its
// resource fork (an extended attribute here): the reader gives it. A fork
// whose way to the picture leaves the fork gives none; a fork picture our
// player does not take is refused.
TEST_F(LegacyReaders, ReadsThePictureInTheResourceForkOfTheSystemsEps) {
  const std::string path = dir_ + "/own.eps";
  const std::string script = "{type:\"EAN 13\", data:\"590123412345\", size:\"100\", saved:\"eps\", export:\"" +
                             path + "\"}";
  const AppRun run = RunApp({"--script", script, "--quit"}, ScratchDir("legacy-fork-home"), dir_);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::string fork(1 << 20, '\0');
  const ssize_t size = getxattr(path.c_str(), "user.com.apple.ResourceFork", fork.data(), fork.size());
  ASSERT_GT(size, 0) << "no resource fork in the extended attributes of " << path;
  fork.resize(size_t(size));

  short err = 1;
  Rect bbox{};
  short ref = Open(path);
  PicHandle p = DoReadEPS(ref, &err, &bbox, nullptr);
  FSClose(ref);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(err, noErr);
  EXPECT_TRUE(Messages().empty());
  // Bars: a row through them is partly black, partly white.
  Rect frame;
  QDGetPictureBounds(p, &frame);
  const std::vector<bool> row = BlackRow(p, short(frame.top + (frame.bottom - frame.top) / 3));
  KillPicture(p);
  const long black = std::count(row.begin(), row.end(), true), white = long(row.size()) - black;
  EXPECT_GT(black, 10);
  EXPECT_GT(white, 10);

  auto be32 = [&fork](size_t at) {
    return uint32_t(uint8_t(fork[at])) << 24 | uint32_t(uint8_t(fork[at + 1])) << 16 |
           uint32_t(uint8_t(fork[at + 2])) << 8 | uint32_t(uint8_t(fork[at + 3]));
  };
  const uint32_t dataAt = be32(0);
  std::string mapOutside = fork, cut = fork.substr(0, fork.size() - 20), lengthOutside = fork, garbage = fork;
  mapOutside[4] = char(0x7F);
  lengthOutside[dataAt] = char(0x7F);
  for (size_t i = dataAt + 4; i < dataAt + 40 && i < garbage.size(); ++i) garbage[i] = char(0xFF);
  struct Fork {
    const char* name;
    std::string bytes;
    bool refused;  // message 122 and error 1; otherwise simply no picture
  } forks[] = {{"map outside", mapOutside, false},
               {"fork cut short", cut, false},
               {"picture longer than the fork", lengthOutside, false},
               {"picture our player does not take", garbage, true}};
  for (const Fork& f : forks) {
    SCOPED_TRACE(f.name);
    CaptureMessages();
    ASSERT_EQ(setxattr(path.c_str(), "user.com.apple.ResourceFork", f.bytes.data(), f.bytes.size(), 0), 0);
    ref = Open(path);
    err = 0;
    p = DoReadEPS(ref, &err, &bbox, nullptr);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(err, f.refused ? 1 : noErr);
    EXPECT_EQ(Messages().size(), f.refused ? 1u : 0u);
    if (!f.refused) FSClose(ref);
    if (p) KillPicture(p);
  }
}

// The TIFF reader's offscreen port: made current at the depth asked for,
// handed back, and released with the previous port made current again; a
// world that cannot be made leaves the port as it was.
TEST_F(LegacyReaders, OffscreenPortIsMadeCurrentAndReleased) {
  CGrafPtr before = nullptr;
  GetGWorld(&before, nullptr);
  struct Case {
    Rect bounds;
    short depth;
    QDErr result;
  } cases[] = {{{0, 0, 20, 30}, 32, noErr}, {{5, 5, 6, 8}, 1, noErr}, {{0, 0, 0, 30}, 32, paramErr},
               {{0, 0, 20, 30}, 3, paramErr}};
  for (const Case& c : cases) {
    GWorldPtr world = reinterpret_cast<GWorldPtr>(1);
    EXPECT_EQ(SetUpOffscreenPort(&world, &c.bounds, c.depth), c.result) << c.depth;
    CGrafPtr current = nullptr;
    GetGWorld(&current, nullptr);
    if (c.result != noErr) {
      EXPECT_EQ(world, nullptr);
      EXPECT_EQ(current, before) << "the port stays";
      continue;
    }
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(current, world);
    EXPECT_EQ(world->depth, c.depth);
    EXPECT_EQ(world->portRect.right - world->portRect.left, c.bounds.right - c.bounds.left);
    PaintRect(&c.bounds);  // it is drawn in
    FinishOffscreenPort(world, before);
    GetGWorld(&current, nullptr);
    EXPECT_EQ(current, before);
  }
  EXPECT_EQ(SetUpOffscreenPort(nullptr, &cases[0].bounds, 32), paramErr);
  FinishOffscreenPort(nullptr, nullptr);
}

}  // namespace
