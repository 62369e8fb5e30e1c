// Picture files through the platform's image decoders: GdkPixbuf for the
// bitmap formats it reads (PNG, JPEG, GIF, TIFF, BMP ...), librsvg for SVG.
// Every call reads the file again; nothing is cached, so a picture that
// changed or moved shows as it is now.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbox/MacTypes.h"

struct MacRegion;
struct tiff;  // libtiff's TIFF
typedef MacRegion** RgnHandle;

// Pixels of a picture, rows top first, 0x00RRGGBB; transparent parts are
// laid on white.
struct QvImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// The most pixels a side of a read picture may have.
constexpr int kQvImageSideLimit = 8192;

// A DOS EPS file: a 30-byte header (C5 D0 D3 C6, then little-endian start
// and length of the PostScript, of a WMF preview and of a TIFF preview) and
// the sections it places. A preview's length is 0 when it has none.
constexpr size_t kQvDosEpsHeaderSize = 30;
struct QvDosEpsSections {
  uint32_t psStart = 0, psLength = 0, wmfStart = 0, wmfLength = 0, tiffStart = 0, tiffLength = 0;
};
enum QvDosEpsKind { kQvNotDosEps, kQvDosEps, kQvDosEpsDamaged };
// Reads the header from the first bytes of a file of fileSize bytes: not a
// DOS EPS (no magic), a DOS EPS whose every section lies after the header and
// within the file, or a damaged one (cut short, or a section outside).
QvDosEpsKind QvReadDosEpsHeader(const uint8_t* head, size_t headSize, uint64_t fileSize, QvDosEpsSections* out);

// Opens bytes held in memory as a TIFF for reading through libtiff; the
// bytes must outlive the TIFF (TIFFClose releases what this made). Null when
// libtiff does not take them.
tiff* QvOpenTiffBytes(const uint8_t* data, size_t size);

// Silences libtiff's messages while it lives: the callers tell the user
// what went wrong in their own words.
class QvTiffSilence {
 public:
  QvTiffSilence();
  ~QvTiffSilence();
  QvTiffSilence(const QvTiffSilence&) = delete;
  QvTiffSilence& operator=(const QvTiffSilence&) = delete;

 private:
  using Handler = void (*)(const char*, const char*, va_list);
  Handler error_, warning_;
};

// The picture's natural bounds in points (0, 0, height, width): a bitmap's
// pixel is a point, an SVG has its own size at 72 dpi (100 x 100 when it
// gives none), a DOS EPS's TIFF preview a point a pixel. false when no
// decoder reads the file.
bool QvImageNaturalBounds(const char* path, Rect* bounds);
// True for an SVG file (drawn at any size without loss).
bool QvImageIsVector(const char* path);
// True when a decoder reads files with this name extension (without the
// dot, any case): those GdkPixbuf's loaders declare, and "svg".
bool QvImageReadsExtension(const char* extension);
// The picture scaled to width x height pixels (both 1 to kQvImageSideLimit),
// in both directions independently. false when it cannot be read.
bool QvReadImage(const char* path, int width, int height, QvImage* out);

// Copies pixels onto the current port with their top-left corner at
// (left, top), in tiles a recorded picture can hold; outside mask (when
// given) nothing is drawn.
void QvCopyImageToPort(const QvImage& image, int left, int top, RgnHandle mask);
// The same, the pixels stretched to fill the rectangle to.
void QvCopyImageScaled(const QvImage& image, const Rect& to, RgnHandle mask);

// Draws the picture file at a native path into the current port, scaled to
// fill *bounds and turned by angle degrees (counterclockwise) about its
// centre. An empty width or height of *bounds becomes 100 (the caller sees
// it). A file no decoder reads draws nothing.
void DrawImage(const char* path, Rect* bounds, int angle);
