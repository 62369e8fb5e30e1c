// Offscreen worlds, CopyBits, single pixels and PNG output.
#include <algorithm>
#include <vector>

#include "toolbox/DrawingInternal.h"

using namespace qd;

// Makes a world as a GrafPort with pixels of its own; the color table, device and flags are
// ignored. An empty rectangle returns before the caller's pointer is touched, while a bad depth or
// a failed open leaves it null.
QDErr NewGWorld(GWorldPtr* offscreenGWorld, short pixelDepth, const Rect* boundsRect, CTabHandle, GDHandle,
                GWorldFlags) {
  if (!offscreenGWorld || !boundsRect || EmptyRect(boundsRect)) {
    SetError(paramErr);
    return paramErr;
  }
  *offscreenGWorld = nullptr;
  short depth = pixelDepth;
  // Depths 0, 16 and 24 are all kept as 32, so QvOpenPort is asked for 1, 4, 8 or 32 here.
  if (depth == 0 || depth == 16 || depth == 24) depth = 32;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 32) {
    SetError(paramErr);
    return paramErr;
  }
  GrafPtr world = new GrafPort;
  if (!QvOpenPort(world, *boundsRect, depth)) {
    delete world;
    SetError(memFullErr);
    return memFullErr;
  }
  *offscreenGWorld = world;
  SetError(noErr);
  return noErr;
}

void DisposeGWorld(GWorldPtr world) {
  if (!world) return;
  // The port is closed while its GrafPort still exists; only then is the memory released.
  QvClosePort(world);
  delete world;
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh) {
  if (port) *port = QvCurrentPort();
  if (gdh) *gdh = nullptr;
}

void SetGWorld(CGrafPtr port, GDHandle) { SetPort(port); }

PixMapHandle GetGWorldPixMap(GWorldPtr world) { return GetPortPixMap(world); }

// The handle is the address of a field inside the port, so it belongs to the port and ends with
// it. The record is refreshed on each call.
PixMapHandle GetPortPixMap(CGrafPtr port) {
  if (!port) return nullptr;
  UpdatePixMap(port);
  return &port->portPixMapPtr;
}

const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) {
  if (!port) return nullptr;
  UpdatePixMap(port);
  return &port->portPixMap;
}

// Nothing is moved or pinned: the result only tells whether there is a base address, and
// UnlockPixels has nothing to undo.
Boolean LockPixels(PixMapHandle pm) { return pm && *pm && (*pm)->baseAddr; }

void UnlockPixels(PixMapHandle) {}

namespace {

// Brightness from 0 to 255, as the weights add up to 1000. Pure red gives 299 * 255 / 1000 = 76,
// which counts as dark in CopyBits.
int Luminance(uint32_t px) {
  return (299 * int((px >> 16) & 0xFF) + 587 * int((px >> 8) & 0xFF) + 114 * int(px & 0xFF)) / 1000;
}

// The darker value of each channel, compared in place without shifting: 0xFF8000 and 0x80FF00 give
// 0x808000.
uint32_t ChannelMin(uint32_t a, uint32_t b) {
  return std::min(a & 0xFF0000, b & 0xFF0000) | std::min(a & 0xFF00, b & 0xFF00) | std::min(a & 0xFF, b & 0xFF);
}

}  // namespace

namespace qd {

// Prepares reading from either a port's surface or plain memory. True means that At may be called;
// plain memory is taken only with 1 or 32 bits per pixel.
bool PixelSource::Open(const BitMap* bits) {
  if (!bits) return false;
  if (bits->port) {
    port = bits->port;
    if (!port->surface) return false;
    bounds = port->portRect;
    depth = port->depth;
    data = BeginPixels(port, &stride);
    // The limits At checks come from the surface itself, while portRect only gives the origin.
    width = QvCairo().cairo_image_surface_get_width(port->surface);
    height = QvCairo().cairo_image_surface_get_height(port->surface);
    return data != nullptr;
  }
  base = reinterpret_cast<const uint8_t*>(bits->baseAddr);
  rowBytes = bits->rowBytes;
  bounds = bits->bounds;
  depth = bits->pixelSize;
  width = bounds.right - bounds.left;
  height = bounds.bottom - bounds.top;
  if (!base || width <= 0 || height <= 0 || (depth != 1 && depth != 32)) return false;
  // A row must hold all its pixels: 10 pixels need 2 bytes at depth 1 and 40 at depth 32.
  return rowBytes >= (depth == 1 ? (long(width) + 7) / 8 : 4L * width);
}

// Takes coordinates in the source's own system. Points outside read as white, so a source
// rectangle may reach past the edge.
uint32_t PixelSource::At(long h, long v) const {
  long x = h - bounds.left, y = v - bounds.top;
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFF;
  if (data) return data[y * stride + x] & 0xFFFFFF;
  const uint8_t* row = base + y * rowBytes;
  // The leftmost pixel is the high bit and a set bit is black: x = 10 is byte 1, shifted right by
  // 5.
  if (depth == 1) return (row[x / 8] >> (7 - x % 8)) & 1 ? 0x000000 : 0xFFFFFF;
  return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

}  // namespace qd

// Maps the centre of destination pixel d to the source in whole numbers. Shrinking 4 to 2 picks
// pixels 1 and 3, doubling 2 to 4 picks 0, 0, 1, 1, and equal sizes give d itself. destSize must
// not be 0.
long QvNearestSourcePixel(long d, long sourceSize, long destSize) {
  return (2 * d + 1) * sourceSize / (2 * destSize);
}

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, short mode,
              RgnHandle maskRgn) {
  PixelSource src;
  GrafPtr dst = dstBits ? dstBits->port : nullptr;
  // A port without pixels takes bits only into a picture it records.
  if (!src.Open(srcBits) || !dst || (!dst->surface && !dst->picSave) || !srcRect || !dstRect) {
    SetError(paramErr);
    return;
  }
  // Set before the size test, so an empty rectangle counts as success with nothing drawn.
  SetError(noErr);
  const long sw = long(srcRect->right) - srcRect->left, sh = long(srcRect->bottom) - srcRect->top;
  const long dw = long(dstRect->right) - dstRect->left, dh = long(dstRect->bottom) - dstRect->top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  // While a picture is being recorded the copy goes into it alone, and the port's pixels stay as
  // they are.
  if (dst->picSave) {
    RecBits(src, dst, *srcRect, *dstRect, mode, maskRgn);
    return;
  }
  GrafPtr cur = QvCurrentPort();
  // The current port uses its effective clip; another port is limited to its portRect and visRgn.
  // The mask region is in destination coordinates.
  RectList clip = dst == cur ? EffectiveClip(dst) : RectListOf(dst->portRect);
  if (dst != cur && dst->visRgn && *dst->visRgn) clip = Combine(clip, (*dst->visRgn)->rects, RgnOp::Sect);
  clip = Combine(clip, RectListOf(*dstRect), RgnOp::Sect);
  if (maskRgn && *maskRgn) clip = Combine(clip, (*maskRgn)->rects, RgnOp::Sect);
  if (clip.empty()) return;

  // Copying within one port reads from a snapshot of the source rectangle.
  std::vector<uint32_t> snapshot;
  // Without the copy, overlapping rectangles would read pixels that the loop below has already
  // written.
  if (src.port == dst) {
    snapshot.resize(size_t(sw) * size_t(sh));
    for (long y = 0; y < sh; ++y)
      for (long x = 0; x < sw; ++x) snapshot[size_t(y * sw + x)] = src.At(srcRect->left + x, srcRect->top + y);
  }
  int dstStride;
  uint32_t* dstData = BeginPixels(dst, &dstStride);

  // The colors are those of the current port, even when the destination is another one.
  const uint32_t fg = cur ? PixelOf(cur->rgbFgColor) : 0x000000;
  const uint32_t bg = cur ? PixelOf(cur->rgbBkColor) : 0xFFFFFF;
  const bool colorize = src.depth == 1 && (fg != 0 || bg != 0xFFFFFF);
  // Modes 8 to 15 fold onto 0 to 7, where bit 4 inverts the source and the low two bits choose the
  // operation. Mode 13 becomes 5: inverted source, operation 1. Unknown modes copy.
  int m = mode & ~64;  // ditherCopy asks nothing more here
  if (m >= 8 && m < 16) m -= 8;
  const bool isTransparent = m == transparent;
  if (!isTransparent && (m < 0 || m > 7)) m = srcCopy;
  const bool notSrc = !isTransparent && (m & 4);
  const int op = isTransparent ? -1 : (m & 3);

  const int ox = dst->portRect.left, oy = dst->portRect.top;
  // The changed area starts inside out, so the first clip rectangle sets all four sides; clip is
  // not empty here.
  int dx0 = 1 << 30, dy0 = 1 << 30, dx1 = -(1 << 30), dy1 = -(1 << 30);
  for (const Rect& c : clip) {
    dx0 = std::min(dx0, c.left - ox);
    dy0 = std::min(dy0, c.top - oy);
    dx1 = std::max(dx1, c.right - ox);
    dy1 = std::max(dy1, c.bottom - oy);
    for (long y = c.top; y < c.bottom; ++y) {
      const long sy = QvNearestSourcePixel(y - dstRect->top, sh, dh);
      uint32_t* row = dstData + (y - oy) * dstStride;
      for (long x = c.left; x < c.right; ++x) {
        const long sx = QvNearestSourcePixel(x - dstRect->left, sw, dw);
        uint32_t s = snapshot.empty() ? src.At(srcRect->left + sx, srcRect->top + sy) : snapshot[size_t(sy * sw + sx)];
        if (colorize) s = s == 0 ? fg : s == 0xFFFFFF ? bg : s;
        if (notSrc) s ^= 0xFFFFFF;
        uint32_t& d = row[x - ox];
        // Black source pixels darken fully in case 1, invert in case 2 and paint the background in
        // case 3; white ones leave the destination alone in all three. Case -1 skips pixels of the
        // background color, which for a 1-bit source are its white ones.
        switch (op) {
          case -1: if (s != bg) d = s; break;
          case 0: d = s; break;
          case 1: d = ChannelMin(d & 0xFFFFFF, s); break;
          case 2: d ^= ~s & 0xFFFFFF; break;
          case 3: if (Luminance(s) < 128) d = bg; break;
        }
      }
    }
  }
  EndPixels(dst, dx0, dy0, dx1, dy1);
}

// A null port gives a null bitmap, which the other CopyBits answers with paramErr.
void CopyBits(GrafPtr src, GrafPtr dst, const Rect* srcRect, const Rect* dstRect, short mode, RgnHandle maskRgn) {
  CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(dst), srcRect, dstRect, mode, maskRgn);
}

// Reads in the current port's coordinates; a missing port or surface gives white, as does a point
// outside.
void GetCPixel(short h, short v, RGBColor* color) {
  GrafPtr p = QvCurrentPort();
  if (!color) return;
  if (!p || !p->surface) {
    *color = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    return;
  }
  PixelSource src;
  *color = src.Open(GetPortBitMapForCopyBits(p)) ? ColorOf(src.At(h, v)) : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

// Writes straight into the surface, regardless of clip and pen; points outside it are ignored.
void SetCPixel(short h, short v, const RGBColor* color) {
  GrafPtr p = QvCurrentPort();
  if (!p || !p->surface || !color) return;
  long x = long(h) - p->portRect.left, y = long(v) - p->portRect.top;
  if (x < 0 || y < 0 || x >= QvCairo().cairo_image_surface_get_width(p->surface) ||
      y >= QvCairo().cairo_image_surface_get_height(p->surface))
    return;
  int stride;
  uint32_t* data = BeginPixels(p, &stride);
  data[y * stride + x] = QuantizePixel(p->depth, PixelOf(*color));
  // Cairo must be told of pixels changed behind its back.
  QvCairo().cairo_surface_mark_dirty_rectangle(p->surface, int(x), int(y), 1, 1);
}

bool QvSavePortPNG(GrafPtr port, const char* path) {
  if (!port || !port->surface || !path) return false;
  // Finishes pending drawing, so that the file holds it.
  QvCairo().cairo_surface_flush(port->surface);
  return QvCairo().cairo_surface_write_to_png(port->surface, path) == CAIRO_STATUS_SUCCESS;
}
