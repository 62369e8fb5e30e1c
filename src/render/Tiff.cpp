// TIFF export. The picture is played into an 8-bit offscreen world (so its
// colours are those of the classic 256-colour table), and the world's rows
// go through libtiff into a file reference of ours: libtiff writes with
// FSWrite, so the file's first error decides, as for every other output.
#include "render/Tiff.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "codes/Codes.h"
#include "label/Batch.h"
#include "render/Render.h"
#include "support/Support.h"
#include "toolbox/CairoLibrary.h"
#include "toolbox/Files.h"
#include "toolbox/TiffLibrary.h"

namespace {

// ---------------------------------------------------------------------------
// Options.

struct TiffOptions {
  uint16_t compression = COMPRESSION_PACKBITS;
  uint16_t fillOrder = FILLORDER_MSB2LSB;
  uint32_t group3 = 0;
  uint16_t predictor = 0;
  uint32_t rowsPerStrip = 0;  // 0: worked out from the row size
  bool bilevel = false;
};

// The number after a word: blanks, then an optional sign and digits.
long NumberAfter(const char* at) {
  return std::strtol(at, nullptr, 10);
}

TiffOptions ParseOptions(const char* text) {
  TiffOptions o;
  const std::string s = text ? text : "";
  auto has = [&s](const char* word) { return s.find(word) != std::string::npos; };
  if (has("-none")) o.compression = COMPRESSION_NONE;
  else if (has("-packbits")) o.compression = COMPRESSION_PACKBITS;
  else if (has("-lzw")) o.compression = COMPRESSION_LZW;
  else if (has("-g3")) o.compression = COMPRESSION_CCITTFAX3;
  else if (has("-g4")) o.compression = COMPRESSION_CCITTFAX4;
  if (!has("-msb2lsb") && has("-lsb2msb")) o.fillOrder = FILLORDER_LSB2MSB;
  if (has("-2d")) o.group3 |= GROUP3OPT_2DENCODING;
  if (has("-fill")) o.group3 |= GROUP3OPT_FILLBITS;
  if (const size_t at = s.find("-predictor"); at != std::string::npos)
    o.predictor = uint16_t(NumberAfter(s.c_str() + at + std::strlen("-predictor")));
  if (const size_t at = s.find("-rowsperstrip"); at != std::string::npos) {
    const long n = std::labs(NumberAfter(s.c_str() + at + std::strlen("-rowsperstrip")));
    o.rowsPerStrip = uint32_t(std::min<long>(n, 0x7FFFFFFF));
  }
  o.bilevel = has("B/W");
  return o;
}

// ---------------------------------------------------------------------------
// libtiff over a file reference. Offsets in the image count from base, the
// file's mark when the image began.

struct Sink {
  short ref;
  long base;
};

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t size) {
  const Sink* s = static_cast<Sink*>(h);
  long n = long(size);
  const OSErr err = FSRead(s->ref, &n, buffer);
  return err == noErr || err == eofErr ? tmsize_t(n) : tmsize_t(-1);
}

tmsize_t WriteProc(thandle_t h, void* buffer, tmsize_t size) {
  const Sink* s = static_cast<Sink*>(h);
  long n = long(size);
  if (FSWrite(s->ref, &n, buffer) != noErr) return -1;
  return tmsize_t(n);
}

toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
  const Sink* s = static_cast<Sink*>(h);
  long eof = 0, mark = 0;
  if (GetEOF(s->ref, &eof) != noErr || GetFPos(s->ref, &mark) != noErr) return toff_t(-1);
  long long target;
  switch (whence) {
    case SEEK_SET: target = s->base + (long long)offset; break;
    case SEEK_CUR: target = mark + (long long)(int64_t)offset; break;
    case SEEK_END: target = eof + (long long)(int64_t)offset; break;
    default: return toff_t(-1);
  }
  if (target < s->base || target > 0x7FFFFFFFLL) return toff_t(-1);
  // libtiff starts a directory on a word boundary, one byte past the end.
  if (target > eof && SetEOF(s->ref, long(target)) != noErr) return toff_t(-1);
  if (SetFPos(s->ref, fsFromStart, long(target)) != noErr) return toff_t(-1);
  return toff_t(target - s->base);
}

int CloseProc(thandle_t) { return 0; }  // the caller closes the file

toff_t SizeProc(thandle_t h) {
  const Sink* s = static_cast<Sink*>(h);
  long eof = 0;
  if (GetEOF(s->ref, &eof) != noErr) return 0;
  return toff_t(std::max(0L, eof - s->base));
}

int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's complaints stay quiet: the message box says what failed.
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// ---------------------------------------------------------------------------
// The raster.

// The offscreen world of SetUpOffscreen2, the current port while it lives;
// the port that was current comes back, and the world goes, on every way out.
struct Raster {
  GWorldPtr world = nullptr;
  CGrafPtr kept = nullptr;
  Raster() { GetGWorld(&kept, nullptr); }
  ~Raster() {
    if (world) FinishOffscreenWorld2(kept, nullptr, 0);
    SetGWorld(kept, nullptr);
  }
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;
  uint32_t pixel(int x, int y) const {
    const uint8_t* data = QvCairo().cairo_image_surface_get_data(world->surface);
    const int stride = QvCairo().cairo_image_surface_get_stride(world->surface);
    return *reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride) + size_t(x) * 4) & 0xFFFFFF;
  }
};

uint32_t Packed(const RGBColor& c) { return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8); }

RGBColor Unpacked(uint32_t p) {
  return RGBColor{uint16_t(((p >> 16) & 0xFF) * 257), uint16_t(((p >> 8) & 0xFF) * 257), uint16_t((p & 0xFF) * 257)};
}

// The colour the 8-bit raster shows for c: the nearest of its table.
RGBColor RasterColour(const RGBColor& c) {
  GWorldPtr one = nullptr;
  const Rect r{0, 0, 1, 1};
  if (NewGWorld(&one, 8, &r, nullptr, nullptr, 0) != noErr) return Unpacked(Packed(c));
  CGrafPtr kept = nullptr;
  GetGWorld(&kept, nullptr);
  SetGWorld(one, nullptr);
  SetCPixel(0, 0, &c);
  RGBColor shown{};
  GetCPixel(0, 0, &shown);
  SetGWorld(kept, nullptr);
  DisposeGWorld(one);
  return shown;
}

// The colours of a palette image. A single code: black, the background
// colour of the second colour set and the bar colour. A label, whose items
// each have colours of their own: black and every colour its raster shows
// (at most 256: the raster's colours are those of its table).
std::vector<RGBColor> PaletteColours(const Raster& raster, int width, int height) {
  std::vector<RGBColor> p(3);
  if (labelBack.labelWidth == 0) {
    QvRGBFromCMYK(cyan22, magenta22, yellow22, black22, &p[1]);
    QvRGBFromCMYK(cyan2, magenta2, yellow2, black2, &p[2]);
    return p;
  }
  p.resize(1);
  std::unordered_set<uint32_t> seen{0};
  for (int y = 0; y < height && p.size() < 256; ++y)
    for (int x = 0; x < width && p.size() < 256; ++x) {
      const uint32_t c = raster.pixel(x, y);
      if (seen.insert(c).second) p.push_back(Unpacked(c));
    }
  return p;
}

bool IsGrey(const std::vector<RGBColor>& p) {
  return std::all_of(p.begin(), p.end(), [](const RGBColor& c) { return c.red == c.green && c.green == c.blue; });
}

bool Set(TIFF* tif, ttag_t tag, uint32_t value) { return QvTiff().TIFFSetField(tif, tag, value) == 1; }

}  // namespace

short ComputeLookUp(RGBColor* table, short width, short height, short /*unused*/, short* count) {
  for (int i = 0; i < 256; ++i) table[i] = RGBColor{0, 0, 0};
  *count = 0;
  return width < 0 && height < 0 ? 0 : 1;
}

short ColourLookUp(const RGBColor* table, const RGBColor* colour, short count) {
  for (short i = 0; i < count; ++i)
    if (table[i].red == colour->red && table[i].green == colour->green && table[i].blue == colour->blue) return i;
  return -1;
}

int MaxValToBits(unsigned maxVal) {
  int bits = 0;
  for (; maxVal != 0; maxVal >>= 1) ++bits;
  return std::max(bits, 1);
}

OSErr QvWriteTiff(short refNum, PicHandle picture, const Rect* rect, const char* options, double resolution) {
  if (!picture || !rect || EmptyRect(rect)) {
    Message(kMsgNoPicture);
    return paramErr;
  }
  const int width = rect->right - rect->left, height = rect->bottom - rect->top;
  // The world keeps 4 bytes a pixel: a raster past what memory allows is
  // refused before anything is allocated.
  const long long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  const long long memoryPixels = pages > 0 && pageSize > 0 ? pages * pageSize / 4 / 4 : kQvMaxTiffPixels;
  if ((long long)width * height > std::min(kQvMaxTiffPixels, memoryPixels)) {
    Message(kMsgTiffTooLarge);
    return memFullErr;
  }
  const TiffOptions o = ParseOptions(options);

  Raster raster;
  SetUpOffscreen2(rect, 8);
  raster.world = offscreenWorld;
  if (!raster.world) {
    Message(kMsgTiffTooLarge);
    return memFullErr;
  }
  setWhite();
  EraseRect(rect);
  DrawPicture(picture, rect);
  if (QDError() != noErr) {
    Message(kMsgNoPicture);
    return paramErr;
  }
  QvCairo().cairo_surface_flush(raster.world->surface);

  const std::vector<RGBColor> palette = PaletteColours(raster, width, height);
  const bool grey = !o.bilevel && IsGrey(palette);
  const bool indexed = !o.bilevel && !grey;
  // A pixel takes the index of the entry the raster shows it as: the
  // table's nearest colour, since few ink mixes are in the table exactly.
  RGBColor shown[256];
  short entries = 0;
  ComputeLookUp(shown, short(std::min(width, 32767)), short(std::min(height, 32767)), 0, &entries);
  if (indexed) {
    for (const RGBColor& c : palette) shown[entries++] = RasterColour(c);
  }
  // A label's colours are the raster's own: each pixel has its entry.
  std::unordered_map<uint32_t, uint8_t> entryOf;
  if (indexed && labelBack.labelWidth != 0)
    for (short i = 0; i < entries; ++i) entryOf.emplace(Packed(shown[i]), uint8_t(i));

  const int bitsPerSample = o.bilevel ? 1 : MaxValToBits(255);
  const size_t rowBytes = o.bilevel ? (size_t(width) + 7) / 8 : size_t(width);
  const uint32_t rowsPerStrip = o.rowsPerStrip != 0 ? o.rowsPerStrip : std::max<uint32_t>(1, uint32_t(8192 / rowBytes));

  long base = 0;
  if (GetFPos(refNum, &base) != noErr) {
    Message(kMsgTiffNotWritten);
    return ioErr;
  }
  Sink sink{refNum, base};
  TIFFOpenOptions* openOptions = QvTiff().TIFFOpenOptionsAlloc();
  QvTiff().TIFFOpenOptionsSetErrorHandlerExtR(openOptions, QuietHandler, nullptr);
  QvTiff().TIFFOpenOptionsSetWarningHandlerExtR(openOptions, QuietHandler, nullptr);
  TIFF* tif = QvTiff().TIFFClientOpenExt("Quorvel", "w", &sink, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, openOptions);
  QvTiff().TIFFOpenOptionsFree(openOptions);
  if (!tif) {
    Message(kMsgTiffNotWritten);
    return ioErr;
  }

  bool ok = Set(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width)) && Set(tif, TIFFTAG_IMAGELENGTH, uint32_t(height)) &&
            Set(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
            QvTiff().TIFFSetField(tif, TIFFTAG_XRESOLUTION, double(resolution)) == 1 &&
            QvTiff().TIFFSetField(tif, TIFFTAG_YRESOLUTION, double(resolution)) == 1 &&
            Set(tif, TIFFTAG_BITSPERSAMPLE, uint32_t(bitsPerSample)) &&
            Set(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) && Set(tif, TIFFTAG_COMPRESSION, o.compression);
  if (ok && o.compression == COMPRESSION_CCITTFAX3 && o.group3 != 0) ok = Set(tif, TIFFTAG_GROUP3OPTIONS, o.group3);
  if (ok && o.compression == COMPRESSION_LZW && o.predictor != 0) ok = Set(tif, TIFFTAG_PREDICTOR, o.predictor);
  ok = ok && Set(tif, TIFFTAG_PHOTOMETRIC, indexed ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_MINISBLACK) &&
       Set(tif, TIFFTAG_FILLORDER, o.fillOrder) && QvTiff().TIFFSetField(tif, TIFFTAG_DOCUMENTNAME, "Quorvel") == 1 &&
       QvTiff().TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, "Generated by Tralvinex Software") == 1 &&
       Set(tif, TIFFTAG_SAMPLESPERPIXEL, 1) && Set(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) &&
       Set(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (ok && indexed) {
    std::vector<uint16_t> red(256, 0), green(256, 0), blue(256, 0);
    for (size_t i = 0; i < palette.size(); ++i) {
      red[i] = palette[i].red;
      green[i] = palette[i].green;
      blue[i] = palette[i].blue;
    }
    ok = QvTiff().TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data()) == 1;
  }

  std::vector<uint8_t> row(rowBytes);
  for (int y = 0; ok && y < height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = raster.pixel(x, y);
      const uint8_t red = uint8_t(p >> 16);
      if (o.bilevel) {
        if (red > 128) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
      } else if (grey) {
        row[size_t(x)] = red;
      } else if (!entryOf.empty()) {
        const auto at = entryOf.find(p);
        row[size_t(x)] = at == entryOf.end() ? 0 : at->second;
      } else {
        const RGBColor c = Unpacked(p);
        const short at = ColourLookUp(shown, &c, entries);
        row[size_t(x)] = at < 0 ? 0 : uint8_t(at);
      }
    }
    ok = QvTiff().TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
  }
  ok = ok && QvTiff().TIFFFlushData(tif) == 1 && QvTiff().TIFFFlush(tif) == 1;
  QvTiff().TIFFClose(tif);
  if (!ok || QvFileError(refNum) != noErr) {
    Message(kMsgTiffNotWritten);
    return ioErr;
  }
  // The mark after the image, wherever libtiff left it.
  SetFPos(refNum, fsFromLEOF, 0);
  return noErr;
}

OSErr TiffToFile(ConstStr255Param name, short vRefNum, PicHandle picture, const Rect* rect, const char* options,
                 double resolution, long dirID) {
  // Nothing is made of a picture that cannot be written.
  if (!picture || !rect || EmptyRect(rect)) {
    Message(kMsgNoPicture);
    return paramErr;
  }
  std::string path;
  short ref = 0;
  if (!name || QvResolvePath(std::string(reinterpret_cast<const char*>(name) + 1, name[0]), vRefNum, dirID, &path) !=
                   noErr ||
      QvBeginReplacement(path, FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("TIFF"), false, &ref) != noErr) {
    Message(kMsgFileNotCreated);
    return ioErr;
  }
  const OSErr err = QvWriteTiff(ref, picture, rect, options, resolution);
  if (err != noErr) {
    QvAbandonReplacement(ref);
    return err;
  }
  if (QvCommitReplacement(ref) != noErr) {
    Message(kMsgTiffNotWritten);
    return ioErr;
  }
  return noErr;
}
