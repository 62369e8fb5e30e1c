// Turned barcode items: the symbol is drawn upright into an offscreen world,
// turned there pixel by pixel (quarter and half turns exactly, any other
// angle by nearest-pixel lookup) and copied onto the page inside its turned
// outline.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "codes/Codes.h"
#include "label/LabelItems.h"
#include "render/Render.h"
#include "support/Support.h"
#include "toolbox/CairoLibrary.h"

namespace {

struct Pixels {
  uint8_t* base = nullptr;
  int stride = 0;
  int width = 0;
  int height = 0;
  uint32_t& at(int x, int y) { return *reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(stride) + size_t(x) * 4); }
};

Pixels pixelsOf(GWorldPtr world) {
  Pixels p;
  if (!world || !world->surface) return p;
  QvCairo().cairo_surface_flush(world->surface);
  p.base = QvCairo().cairo_image_surface_get_data(world->surface);
  p.stride = QvCairo().cairo_image_surface_get_stride(world->surface);
  p.width = QvCairo().cairo_image_surface_get_width(world->surface);
  p.height = QvCairo().cairo_image_surface_get_height(world->surface);
  return p;
}

void pixelsDone(GWorldPtr world) { QvCairo().cairo_surface_mark_dirty(world->surface); }

// The pixel range of r in the world's surface, clipped to it.
bool clipToWorld(GWorldPtr world, const Rect* r, const Pixels& p, int* x0, int* y0, int* x1, int* y1) {
  *x0 = std::max(0, r->left - world->portRect.left);
  *y0 = std::max(0, r->top - world->portRect.top);
  *x1 = std::min(p.width, r->right - world->portRect.left);
  *y1 = std::min(p.height, r->bottom - world->portRect.top);
  return p.base && *x0 < *x1 && *y0 < *y1;
}

}  // namespace

void FlipHorizontal(GWorldPtr world, const Rect* r) {
  Pixels p = pixelsOf(world);
  int x0, y0, x1, y1;
  if (!clipToWorld(world, r, p, &x0, &y0, &x1, &y1)) return;
  for (int y = y0; y < y1; ++y)
    for (int a = x0, b = x1 - 1; a < b; ++a, --b) std::swap(p.at(a, y), p.at(b, y));
  pixelsDone(world);
}

void FlipVertical(GWorldPtr world, const Rect* r) {
  Pixels p = pixelsOf(world);
  int x0, y0, x1, y1;
  if (!clipToWorld(world, r, p, &x0, &y0, &x1, &y1)) return;
  for (int a = y0, b = y1 - 1; a < b; ++a, --b)
    for (int x = x0; x < x1; ++x) std::swap(p.at(x, a), p.at(x, b));
  pixelsDone(world);
}

GWorldPtr offscreenWorld = nullptr;
int picNum = 0;

void SetUpOffscreen2(const Rect* bounds, short depth) {
  offscreenWorld = nullptr;
  GWorldPtr world = nullptr;
  if (!bounds || NewGWorld(&world, depth, bounds, nullptr, nullptr, 0) != noErr || !world) return;
  LockPixels(GetGWorldPixMap(world));
  offscreenWorld = world;
  SetGWorld(world, nullptr);
}

void FinishOffscreenWorld2(CGrafPtr port, CGrafPtr /*unused*/, short mode) {
  if (!offscreenWorld) return;
  if (mode == 1) picNum = getRandNum(4);
  SetGWorld(port, nullptr);
  UnlockPixels(GetGWorldPixMap(offscreenWorld));
  DisposeGWorld(offscreenWorld);
  offscreenWorld = nullptr;
}

void Rotate90(CGrafPtr port, const Rect* r) {
  if (!port || !r || EmptyRect(r)) return;
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  GWorldPtr turned = nullptr;
  if (NewGWorld(&turned, 8, r, nullptr, nullptr, 0) != noErr || !turned) return;
  Pixels from = pixelsOf(port);
  int x0, y0, x1, y1;
  if (clipToWorld(port, r, from, &x0, &y0, &x1, &y1)) {
    // Row y of r becomes column y from the right; what falls outside r
    // (r not square) is lost.
    SetGWorld(turned, nullptr);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const uint32_t px = from.at(x, y);
        const RGBColor c{uint16_t(((px >> 16) & 0xFF) * 257), uint16_t(((px >> 8) & 0xFF) * 257),
                         uint16_t((px & 0xFF) * 257)};
        const int h = port->portRect.left + x, v = port->portRect.top + y;
        SetCPixel(short(r->right - 1 - (v - r->top)), short(r->top + (h - r->left)), &c);
      }
    }
    SetGWorld(port, nullptr);
    RGBColor fg, bk;
    GetForeColor(&fg);
    GetBackColor(&bk);
    ForeColor(blackColor);
    BackColor(whiteColor);
    CopyBits(turned, port, r, r, srcCopy, nullptr);
    RGBForeColor(&fg);
    RGBBackColor(&bk);
  }
  DisposeGWorld(turned);
  SetGWorld(savedPort, savedDevice);
}

void FlushGrafPortState() {
  GrafPtr port = QvCurrentPort();
  if (!port) return;
  const Point size = port->pnSize;
  PenSize(0, 0);
  Line(0, 0);
  PenSize(size.h, size.v);
}

int RotateAngle(CGrafPtr port, const Rect* itemRect, short angle, int* right, int* bottom, short item, Point centre,
                short kind) {
  if (itemRect->right <= itemRect->left || itemRect->bottom <= itemRect->top) return 0;
  // A label's item is drawn from its page code, whose ink may reach past the
  // item's rectangle (a text's first baseline below a low box, descenders,
  // a code standing on the box's bottom edge): it is turned with a margin
  // around the rectangle, which is no part of the item.
  const bool fromPage = labelBack.labelWidth != 0 && QvDrawnFromPage(kind);
  int margin = 0;
  if (fromPage) {
    const LabelItem* it = item >= 0 && item < kMaxLabelItems ? QvLabelItem(labelParts[item]) : nullptr;
    const int size = it && it->customTeSize > 0 ? it->customTeSize : 12;
    margin = int(std::ceil(std::max(24.0, 1.5 * size) * QvDrawingScale()));
  }
  Rect grown = *itemRect;
  InsetRect(&grown, short(-margin), short(-margin));
  const Rect* r = &grown;
  centre.h = short(centre.h + margin);
  centre.v = short(centre.v + margin);
  const int W = r->right - r->left, H = r->bottom - r->top;
  // Worlds beyond this are refused as a shortage of memory would be.
  constexpr long kMaxWorldPixels = 64L * 1024 * 1024;
  if (long(W) * long(H) > kMaxWorldPixels) {
    Message(46);
    return 0;
  }
  // g: the angle shown, folded into -180 .. 180.
  int g = angle % 360;
  if (g > 180) g -= 360;
  if (g <= -180) g += 360;

  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);

  Rect boundsA;
  SetRect(&boundsA, 0, 0, short(W), short(H));
  GWorldPtr A = nullptr;
  if (NewGWorld(&A, 32, &boundsA, nullptr, nullptr, 0) != noErr || !A) {
    SetGWorld(savedPort, savedDevice);
    Message(46);
    return 0;
  }
  SetGWorld(A, nullptr);
  EraseRect(&boundsA);
  ForeColor(blackColor);
  // A label's item is drawn from its page code; the single code by the
  // symbol drawer.
  if (fromPage) {
    Rect box = *itemRect;
    OffsetRect(&box, short(-itemRect->left + margin), short(-itemRect->top + margin));
    QvDrawItemPage(item, box);
  } else if (kind == kItemBarcode) {
    PICbcode(0, 0, right, bottom, item);
  }
  else if (kind == kItemText) QvDrawItemTextBox(item, boundsA);
  GetPen(&ccpt);

  // The turned image: its size is the bounding box of the turned rectangle.
  Rect turned = boundsA;
  const Point c0{short(H / 2), short(W / 2)};
  QDRotatedRect(&turned, c0, g, nullptr, 0);
  int W2 = turned.right - turned.left, H2 = turned.bottom - turned.top;
  if (g == 90 || g == -90) {
    W2 = H;
    H2 = W;
  } else if (g == 180 || g == 0) {
    W2 = W;
    H2 = H;
  }
  Rect boundsB;
  SetRect(&boundsB, 0, 0, short(W2), short(H2));
  GWorldPtr B = nullptr;
  if (NewGWorld(&B, 32, &boundsB, nullptr, nullptr, 0) != noErr || !B) {
    DisposeGWorld(A);
    SetGWorld(savedPort, savedDevice);
    Message(46);
    return 0;
  }
  Pixels pa = pixelsOf(A), pb = pixelsOf(B);
  if (pa.base && pb.base) {
    const double rad = g * 0.017453292519943295;
    const double cs = std::cos(rad), sn = std::sin(rad);
    for (int Y = 0; Y < pb.height; ++Y) {
      for (int X = 0; X < pb.width; ++X) {
        int sx, sy;
        if (g == 90) {
          sx = W - 1 - Y;
          sy = X;
        } else if (g == -90) {
          sx = Y;
          sy = H - 1 - X;
        } else if (g == 180) {
          sx = W - 1 - X;
          sy = H - 1 - Y;
        } else if (g == 0) {
          sx = X;
          sy = Y;
        } else {
          // Screen rotation counterclockwise by g: inverse-map the pixel centre.
          const double u = X + 0.5 - W2 / 2.0, v = Y + 0.5 - H2 / 2.0;
          sx = int(std::floor(W / 2.0 + cs * u - sn * v));
          sy = int(std::floor(H / 2.0 + sn * u + cs * v));
        }
        pb.at(X, Y) = (sx >= 0 && sy >= 0 && sx < pa.width && sy < pa.height) ? pa.at(sx, sy) : 0x00FFFFFFu;
      }
    }
    pixelsDone(B);
  }

  // Copy onto the page inside the turned outline grown by 4 pixels.
  SetGWorld(port, nullptr);
  Point c{short(centre.v + r->top), short(centre.h + r->left)};
  Rect dst = *r;
  RgnHandle outline = NewRgn();
  QDRotatedRect(&dst, c, g, outline, 1);
  InsetRgn(outline, -4, -4);
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  SectRgn(outline, savedClip, outline);
  SetClip(outline);
  RGBColor fg, bk;
  GetForeColor(&fg);
  GetBackColor(&bk);
  ForeColor(blackColor);
  BackColor(whiteColor);
  if (fromPage && transpar_ent != 1) {
    // An opaque item hides what lies under its rectangle; only its ink is
    // copied over the rest.
    // (Labels turn by right angles: the turned rectangle is a rectangle.)
    Rect under = *itemRect;
    QDRotatedRect(&under, c, g, nullptr, 0);
    EraseRect(&under);
  }
  // The copy keeps the exact turned size; only its place comes from dst.
  // Copied in tiles, so that a recorded picture keeps each pixel map within
  // the sizes a PICT file can hold.
  constexpr int kTile = 1024;
  for (int ty = 0; ty < H2; ty += kTile) {
    for (int tx = 0; tx < W2; tx += kTile) {
      Rect src, place;
      SetRect(&src, short(tx), short(ty), short(std::min(W2, tx + kTile)), short(std::min(H2, ty + kTile)));
      place = src;
      OffsetRect(&place, dst.left, dst.top);
      // A transparent item is laid over what is on the page; an item drawn
      // from its page code brings its own background, and a text's box is
      // painted under it: only their ink is copied.
      const short mode = fromPage || kind == kItemText ? transparent : transpar_ent == 1 ? srcOr : srcCopy;
      CopyBits(B, port, &src, &place, mode, nullptr);
    }
  }
  RGBForeColor(&fg);
  RGBBackColor(&bk);
  SetClip(savedClip);
  DisposeRgn(savedClip);
  DisposeRgn(outline);
  DisposeGWorld(B);
  DisposeGWorld(A);
  SetGWorld(savedPort, savedDevice);
  return 0;
}
