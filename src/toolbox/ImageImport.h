// Picture files through the platform's image decoders: GdkPixbuf for the
// bitmap formats it reads (PNG, JPEG, GIF, TIFF, BMP ...), librsvg for SVG.
// Every call reads the file again; nothing is cached, so a picture that
// changed or moved shows as it is now.
#pragma once

#include <cstdint>
#include <vector>

#include "toolbox/MacTypes.h"

struct MacRegion;
typedef MacRegion** RgnHandle;

// Pixels of a picture, rows top first, 0x00RRGGBB; transparent parts are
// laid on white.
struct QvImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// The most pixels a side of a read picture may have.
constexpr int kQvImageSideLimit = 8192;

// The picture's natural bounds in points (0, 0, height, width): a bitmap's
// pixel is a point, an SVG has its own size at 72 dpi (100 x 100 when it
// gives none). false when no decoder reads the file.
bool QvImageNaturalBounds(const char* path, Rect* bounds);
// True for an SVG file (drawn at any size without loss).
bool QvImageIsVector(const char* path);
// The picture scaled to width x height pixels (both 1 to kQvImageSideLimit),
// in both directions independently. false when it cannot be read.
bool QvReadImage(const char* path, int width, int height, QvImage* out);

// Copies pixels onto the current port with their top-left corner at
// (left, top), in tiles a recorded picture can hold; outside mask (when
// given) nothing is drawn.
void QvCopyImageToPort(const QvImage& image, int left, int top, RgnHandle mask);

// Draws the picture file at a native path into the current port, scaled to
// fill *bounds and turned by angle degrees (counterclockwise) about its
// centre. An empty width or height of *bounds becomes 100 (the caller sees
// it). A file no decoder reads draws nothing.
void DrawImage(const char* path, Rect* bounds, int angle);
