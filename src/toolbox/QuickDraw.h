// The picture language: ports, pen, shapes, colours, text, offscreen worlds and
// CopyBits, with the classic pixel model, drawn into Cairo image surfaces.
//
// Coordinates are local to the current port: a point (h, v) lies at device
// pixel (h - portRect.left, v - portRect.top). A rectangle (top, left, bottom,
// right) covers the pixels left..right-1 and top..bottom-1; the pen hangs
// below and to the right of the point it is at. Shapes are drawn without
// antialiasing.
#pragma once

#include <cairo.h>

#include "toolbox/MacTypes.h"

// Pen and transfer modes.
enum {
  srcCopy = 0, srcOr = 1, srcXor = 2, srcBic = 3,
  notSrcCopy = 4, notSrcOr = 5, notSrcXor = 6, notSrcBic = 7,
  patCopy = 8, patOr = 9, patXor = 10, patBic = 11,
  notPatCopy = 12, notPatOr = 13, notPatXor = 14, notPatBic = 15,
  transparent = 36,
};

// Text faces.
enum : Style { normal = 0, bold = 1, italic = 2, underline = 4, outline = 8, shadow = 16, condense = 32, extend = 64 };

// Classic colour constants for ForeColor/BackColor.
enum : int32_t {
  blackColor = 33, whiteColor = 30, redColor = 205, greenColor = 341,
  blueColor = 409, cyanColor = 273, magentaColor = 137, yellowColor = 69,
};

// A region: a set of pixels kept as a list of disjoint rectangles; rgnBBox
// bounds them. Only what clipping needs.
struct MacRegion;
typedef MacRegion** RgnHandle;

// One drawing port. Windows, offscreen worlds and printed pages each own one.
struct GrafPort {
  cairo_surface_t* surface = nullptr;  // image surface in device pixels
  cairo_t* cr = nullptr;               // drawing context on surface
  Rect portRect{};                     // local coordinates of the surface's pixels
  RgnHandle clipRgn = nullptr;
  RgnHandle visRgn = nullptr;
  short depth = 32;                    // 1, 4, 8 or 32 bits per pixel
  Point pnLoc{};
  Point pnSize{1, 1};
  short pnMode = patCopy;
  short pnVis = 0;                     // below 0: hidden
  short txFont = 0;
  Style txFace = normal;
  short txMode = srcOr;
  short txSize = 0;                    // 0: the default size (12)
  RGBColor rgbFgColor{0, 0, 0};
  RGBColor rgbBkColor{0xFFFF, 0xFFFF, 0xFFFF};
  void* refCon = nullptr;              // owner (window record, world)
};
typedef GrafPort* GrafPtr;
typedef GrafPort* CGrafPtr;
typedef GrafPort* GWorldPtr;

// Sets up a port over a new image surface of width x height pixels whose
// top-left pixel is local point (bounds.left, bounds.top); depth 1, 4, 8 or 32.
// Returns false when the surface cannot be made.
bool QvOpenPort(GrafPtr port, const Rect& bounds, short depth = 32);
// Releases what QvOpenPort made; the struct itself belongs to the caller.
void QvClosePort(GrafPtr port);
// Makes the port's surface width x height pixels, keeping the top-left pixels.
bool QvResizePort(GrafPtr port, short width, short height);

void SetPort(GrafPtr port);
void GetPort(GrafPtr* port);
GrafPtr QvCurrentPort();
