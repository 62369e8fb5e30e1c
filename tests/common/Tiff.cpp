/*
 * Reads test output back in two independent ways: one goes through libtiff for a TIFF file's tags
 * and rows, the other cuts a DOS EPS held in memory into its sections. Both return a struct whose
 * ok turns true only at the end, so an early return leaves it false with error filled in. TIFF
 * rows are kept as libtiff delivers them and also turned into grey pixels.
 */
#include "common/Tiff.h"

#include <tiffio.h>

#include <cstring>

namespace qvtest {

namespace {

void Quiet(const char*, const char*, va_list) {}

}  // namespace

TiffRead ReadTiff(const std::string& path) {
  TiffRead t;
  // libtiff's handlers are process-wide, so the kept ones go back right after the open, before the
  // failure return.
  TIFFErrorHandler keptError = TIFFSetErrorHandler(Quiet);
  TIFFErrorHandler keptWarning = TIFFSetWarningHandler(Quiet);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  TIFFSetErrorHandler(keptError);
  TIFFSetWarningHandler(keptWarning);
  if (!tif) {
    t.error = "libtiff cannot open " + path;
    return t;
  }
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.height);
  // The Defaulted calls fill in the standard's default for an absent tag (1 bit per sample here),
  // while plain TIFFGetField leaves the struct's 0.
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &t.bitsPerSample);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samplesPerPixel);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &t.compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &t.fillOrder);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &t.rowsPerStrip);
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &t.resolutionUnit);
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, &t.xResolution);
  TIFFGetField(tif, TIFFTAG_YRESOLUTION, &t.yResolution);
  if (t.compression == COMPRESSION_LZW) TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &t.predictor);
  if (t.compression == COMPRESSION_CCITTFAX3) TIFFGetFieldDefaulted(tif, TIFFTAG_GROUP3OPTIONS, &t.group3Options);
  char* text = nullptr;
  // libtiff owns the text, so it is copied before TIFFClose.
  if (TIFFGetField(tif, TIFFTAG_DOCUMENTNAME, &text) && text) t.documentName = text;
  if (TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &text) && text) t.description = text;
  uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
  if (t.photometric == PHOTOMETRIC_PALETTE && TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) && r && g && b) {
    const size_t n = size_t(1) << t.bitsPerSample;
    t.red.assign(r, r + n);
    t.green.assign(g, g + n);
    t.blue.assign(b, b + n);
  }
  const tmsize_t scanline = TIFFScanlineSize(tif);
  // Other layouts skip the loop: rows stays empty, grey stays white and ok false.
  bool rowsRead = t.samplesPerPixel == 1 && (t.bitsPerSample == 1 || t.bitsPerSample == 8) && scanline > 0;
  t.grey.width = int(t.width);
  t.grey.height = int(t.height);
  t.grey.px.assign(size_t(t.width) * t.height, 255);
  for (uint32_t y = 0; rowsRead && y < t.height; ++y) {
    std::vector<uint8_t> row(size_t(scanline), 0);
    if (TIFFReadScanline(tif, row.data(), y, 0) != 1) {
      rowsRead = false;
      break;
    }
    for (uint32_t x = 0; x < t.width; ++x) {
      uint8_t v;
      if (t.bitsPerSample == 1) {
        // The leftmost pixel is the high bit: x = 10 reads byte 1, shifted by 5.
        const bool set = (row[x / 8] >> (7 - x % 8)) & 1;
        v = (set == (t.photometric == PHOTOMETRIC_MINISBLACK)) ? 255 : 0;
      } else if (t.photometric == PHOTOMETRIC_PALETTE && !t.red.empty()) {
        // Map entries are 16-bit, so the high bytes are averaged: pure red (65535, 0, 0) gives 85.
        v = uint8_t(((t.red[row[x]] >> 8) + (t.green[row[x]] >> 8) + (t.blue[row[x]] >> 8)) / 3);
      } else {
        v = t.photometric == PHOTOMETRIC_MINISWHITE ? uint8_t(255 - row[x]) : row[x];
      }
      t.grey.px[size_t(y) * t.width + x] = v;
    }
    t.rows.push_back(std::move(row));
  }
  TIFFClose(tif);
  t.ok = rowsRead;
  if (!rowsRead) t.error = "the rows of " + path + " could not be read";
  return t;
}

DosEps SplitDosEps(const std::string& bytes) {
  DosEps d;
  auto le32 = [&bytes](size_t at) {
    uint32_t v = 0;
    // Lowest byte first: 10 02 00 00 (hex) gives 528. The cast stops a negative char from
    // spreading its sign bits.
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
    return v;
  };
  if (bytes.size() < 30 || std::memcmp(bytes.data(), "\xC5\xD0\xD3\xC6", 4) != 0) {
    d.error = "no DOS EPS header";
    return d;
  }
  d.psOffset = le32(4);
  d.psLength = le32(8);
  d.tiffOffset = le32(20);
  d.tiffLength = le32(24);
  // Summed in 64 bits, since a 32-bit sum could wrap round and pass; a section ending exactly at
  // the file's end is accepted.
  if (uint64_t(d.psOffset) + d.psLength > bytes.size() || uint64_t(d.tiffOffset) + d.tiffLength > bytes.size()) {
    d.error = "a section passes the end of the file";
    return d;
  }
  d.postScript = bytes.substr(d.psOffset, d.psLength);
  d.tiff = bytes.substr(d.tiffOffset, d.tiffLength);
  d.ok = true;
  return d;
}

}  // namespace qvtest
