// Ports, the pen, shapes and colours, and the pixel writer under them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "toolbox/DrawingInternal.h"
#include "toolbox/LayoutRecord.h"

using namespace qd;

namespace {

// The port that the pen, clip, shape and colour calls below work on. While it is null they do
// nothing. It is borrowed, not owned, and QvClosePort clears it when the port being closed is the
// current one.
GrafPtr gPort = nullptr;
OSErr gError = noErr;

const Rect kWideOpen{-32767, -32767, 32767, 32767};
const Pattern kBlack{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
const Pattern kWhite{{0, 0, 0, 0, 0, 0, 0, 0}};
// In patCopy a set bit shows the foreground colour. 0xAA and 0x55 set alternate pixels and swap on
// each row, which gives a checkerboard.
const Pattern kGray{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
const Pattern kLightGray{{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
const Pattern kDarkGray{{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};

// The colour tables of the indexed depths, as 0x00RRGGBB.
struct Palette {
  // QuantizePixel keeps the first of two equally near entries, so the order here settles ties.
  std::vector<uint32_t> colors;
  // Direct-mapped cache of nearest-entry answers: key (pixel | 1 << 24), value.
  std::vector<std::pair<uint32_t, uint32_t>> cache = std::vector<std::pair<uint32_t, uint32_t>>(1 << 14);
};

// Builds the table for 1, 4 or, for anything else, 8 bits. The last one comes to 256 entries: the
// 6 x 6 x 6 cube without black (215), four ramps of ten (40), and black at the end.
Palette MakePalette(short depth) {
  Palette p;
  if (depth == 1) {
    p.colors = {0xFFFFFF, 0x000000};
  } else if (depth == 4) {
    p.colors = {0xFFFFFF, 0xFCF305, 0xFF6402, 0xDD0806, 0xF20884, 0x4600A5, 0x0000D4, 0x02ABEA,
                0x1FB714, 0x006411, 0x562C05, 0x90713A, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
  } else {
    // White comes first because the steps run downwards. Black is skipped in the loop and added
    // last.
    static const int steps[6] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
    for (int r : steps)
      for (int g : steps)
        for (int b : steps)
          if (r || g || b) p.colors.push_back(uint32_t(r << 16 | g << 8 | b));
    // The ramps leave out the multiples of 0x33, which the cube already holds, so no entry appears
    // twice.
    static const int ramp[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    for (int v : ramp) p.colors.push_back(uint32_t(v << 16));
    for (int v : ramp) p.colors.push_back(uint32_t(v << 8));
    for (int v : ramp) p.colors.push_back(uint32_t(v));
    for (int v : ramp) p.colors.push_back(uint32_t(v << 16 | v << 8 | v));
    p.colors.push_back(0);
  }
  return p;
}

// The first call builds all three tables. They then last for the whole run, so ports of the same
// depth share one table and one cache, and the cache changes on lookups.
Palette& PaletteFor(short depth) {
  static Palette p1 = MakePalette(1), p4 = MakePalette(4), p8 = MakePalette(8);
  return depth == 1 ? p1 : depth == 4 ? p4 : p8;
}

// Takes the mode and pattern as they are now. The colours are not part of it; PaintSpans reads
// those from the port.
Ink PenInk(GrafPtr p) {
  Ink ink;
  ink.mode = p->pnMode;
  ink.pat = p->pnPat;
  return ink;
}

Ink PatternInk(const Pattern& pat) {
  Ink ink;
  ink.mode = patCopy;
  ink.pat = pat;
  return ink;
}

// Draws a shape for a verb: frame and paint with the pen, erase with the
// background, invert, fill with a pattern.
void DrawVerb(GrafPtr p, Verb verb, const Spans& s, const Pattern* fill) {
  // A negative pnVis means a hidden pen, and a recording port has no surface. Neither gets any
  // pixels.
  if (p->pnVis < 0 || !p->surface) return;
  switch (verb) {
    case kFrame:
    case kPaint: PaintSpans(p, s, PenInk(p)); break;
    case kErase: PaintSpans(p, s, PatternInk(p->bkPat)); break;
    case kInvert: {
      Ink ink;
      ink.kind = Ink::kInvert;
      PaintSpans(p, s, ink);
      break;
    }
    // A fill without a pattern is painted with solid black bits, that is, in the foreground
    // colour.
    case kFill: PaintSpans(p, s, PatternInk(fill ? *fill : kBlack)); break;
  }
}

// Classic colour constants in the 16-colour table.
bool ClassicColor(int32_t c, RGBColor* out) {
  uint32_t px;
  switch (c) {
    case blackColor: px = 0x000000; break;
    case whiteColor: px = 0xFFFFFF; break;
    case redColor: px = 0xDD0806; break;
    case greenColor: px = 0x1FB714; break;
    case blueColor: px = 0x0000D4; break;
    case cyanColor: px = 0x02ABEA; break;
    case magentaColor: px = 0xF20884; break;
    case yellowColor: px = 0xFCF305; break;
    // An unknown constant leaves out untouched, so ForeColor and BackColor keep the port's colour
    // as it was.
    default: return false;
  }
  *out = ColorOf(px);
  return true;
}

}  // namespace

namespace qd {

void SetError(OSErr err) { gError = err; }

// Keeps the high byte of each 16-bit component; the low byte is lost.
uint32_t PixelOf(const RGBColor& c) { return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8); }

// Multiplying by 257 repeats the byte in both halves, so 0xDD becomes 0xDDDD and 0xFF becomes
// 0xFFFF. PixelOf therefore gives back the same 24-bit colour.
RGBColor ColorOf(uint32_t px) {
  return RGBColor{uint16_t(((px >> 16) & 0xFF) * 257), uint16_t(((px >> 8) & 0xFF) * 257), uint16_t((px & 0xFF) * 257)};
}

// Finds the table entry with the smallest squared distance in red, green and blue. At depth 32 the
// pixel only loses its top byte.
uint32_t QuantizePixel(short depth, uint32_t px) {
  px &= 0xFFFFFF;
  if (depth >= 32 || depth <= 0) return px;
  Palette& pal = PaletteFor(depth);
  // Folds the 24 bits into 14. The mask works as a modulus only while the cache size is a power of
  // two.
  auto& slot = pal.cache[(px ^ (px >> 10)) & (pal.cache.size() - 1)];
  // Bit 24 marks a filled slot. A fresh slot has key 0, which the black pixel 0x000000 would
  // otherwise match.
  if (slot.first == (px | 1u << 24)) return slot.second;
  int r = int(px >> 16), g = int((px >> 8) & 0xFF), b = int(px & 0xFF);
  uint32_t best = 0;
  long bestD = -1;
  for (uint32_t c : pal.colors) {
    int dr = r - int(c >> 16), dg = g - int((c >> 8) & 0xFF), db = b - int(c & 0xFF);
    long d = long(dr) * dr + long(dg) * dg + long(db) * db;
    // At depth 1, 0x808080 lies 3 x 127² = 48387 from white and 3 x 128² = 49152 from black, so it
    // turns white, while 0x7F7F7F turns black.
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = c;
    }
  }
  // Colours that share a slot push each other out; that costs another search but never gives a
  // wrong answer.
  slot = {px | 1u << 24, best};
  return best;
}

// Snaps a rectangle of pixels to the port's table in place. The coordinates are those of the
// surface, not of the port, with right and bottom exclusive, and they are clamped to the surface.
// Pixels already in the table stay as they are.
void Quantize(GrafPtr port, int x0, int y0, int x1, int y1) {
  if (!port || !port->surface || port->depth >= 32) return;
  int w = QvCairo().cairo_image_surface_get_width(port->surface), h = QvCairo().cairo_image_surface_get_height(port->surface);
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w);
  y1 = std::min(y1, h);
  if (x0 >= x1 || y0 >= y1) return;
  // Cairo gives the stride in bytes, and an RGB24 pixel takes four of them.
  int stride = QvCairo().cairo_image_surface_get_stride(port->surface) / 4;
  uint32_t* data = reinterpret_cast<uint32_t*>(QvCairo().cairo_image_surface_get_data(port->surface));
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = data + long(y) * stride;
    for (int x = x0; x < x1; ++x) row[x] = QuantizePixel(port->depth, row[x]);
  }
}

// Opens direct access to the pixels. The port must have a surface. The flush finishes Cairo's
// pending drawing before memory is touched, and EndPixels must follow with the area written. The
// change counter goes up even if nothing is then painted.
uint32_t* BeginPixels(GrafPtr port, int* stridePixels) {
  ++port->pixelChanges;
  QvCairo().cairo_surface_flush(port->surface);
  *stridePixels = QvCairo().cairo_image_surface_get_stride(port->surface) / 4;
  return reinterpret_cast<uint32_t*>(QvCairo().cairo_image_surface_get_data(port->surface));
}

// Closes what BeginPixels opened. Quantizing comes before the dirty mark so that Cairo is told
// about the final pixels. An empty rectangle means nothing was written and skips both.
void EndPixels(GrafPtr port, int x0, int y0, int x1, int y1) {
  if (x0 >= x1 || y0 >= y1) return;
  Quantize(port, x0, y0, x1, y1);
  QvCairo().cairo_surface_mark_dirty_rectangle(port->surface, x0, y0, x1 - x0, y1 - y0);
}

// Intersects portRect with visRgn and clipRgn, in port coordinates. A missing region sets no
// limit, but an empty one leaves nothing to draw in.
RectList EffectiveClip(GrafPtr port) {
  RectList r = RectListOf(port->portRect);
  for (RgnHandle rgn : {port->visRgn, port->clipRgn}) {
    if (!rgn || !*rgn) continue;
    const RectList& other = (*rgn)->rects;
    // Rectangular regions, the usual case, meet without the band arithmetic.
    if (r.size() == 1 && other.size() == 1) {
      Rect both;
      if (SectRect(&r[0], &other[0], &both)) r[0] = both;
      else r.clear();
    } else {
      r = Combine(r, other, RgnOp::Sect);
    }
  }
  return r;
}

// The smallest rectangle around the effective clip, or a zero one when the clip is empty. It may
// cover gaps in the clip, so it only limits how many spans are worked out; PaintSpans still does
// the exact clipping.
Rect ClipBox(GrafPtr port) {
  RectList clip = EffectiveClip(port);
  if (clip.empty()) return Rect{0, 0, 0, 0};
  Rect box = clip.front();
  for (const Rect& r : clip) UnionRect(&box, &r, &box);
  return box;
}

// Writes the spans into the surface in one pass over their rows, cutting each interval to the clip
// rectangles of that row. Spans and clip are in port coordinates, and subtracting ox and oy turns
// them into surface pixels. Full 24-bit colours go in first; EndPixels then snaps the painted box
// to the depth.
void PaintSpans(GrafPtr port, const Spans& s, const Ink& ink) {
  if (!port || !port->surface || s.rows.empty()) return;
  RectList clip = EffectiveClip(port);
  if (clip.empty()) return;
  int stride;
  uint32_t* data = BeginPixels(port, &stride);
  if (!data) return;
  const int ox = port->portRect.left, oy = port->portRect.top;
  const uint32_t fg = PixelOf(port->rgbFgColor), bg = PixelOf(port->rgbBkColor);
  int mode = ink.mode;
  // Modes 0 to 7 are treated as their pattern counterparts 8 to 15, and larger ones fall back to
  // patCopy. Bit 2 then says whether the pattern is inverted and the low two bits pick the
  // operation: mode 13 is operation 1 with an inverted pattern.
  if (mode < 8) mode += 8;
  if (mode > 15) mode = patCopy;
  const bool notPat = (mode & 4) != 0;
  const int op = mode & 3;
  // Solid means that every pattern bit counts as set once inversion is applied, so a copy can fill
  // whole runs without testing bits.
  bool solid = true;
  for (uint8_t b : ink.pat.pat) solid = solid && b == (notPat ? 0x00 : 0xFF);
  // The box starts inside out so that the first run sets all four sides. If nothing is painted it
  // stays that way and EndPixels returns at once.
  int dx0 = 1 << 30, dy0 = 1 << 30, dx1 = -(1 << 30), dy1 = -(1 << 30);
  // First rectangle of the clip band now in reach. The list must be sorted from top to bottom,
  // with the rectangles of one band sharing top and bottom, because this index only moves forward
  // as y grows.
  size_t band = 0;
  for (size_t i = 0; i < s.rows.size(); ++i) {
    const int y = s.top + int(i);
    while (band < clip.size() && clip[band].bottom <= y) ++band;
    if (band >= clip.size()) break;
    // The row lies above the band, in a gap of the clip, or has no spans.
    if (clip[band].top > y || s.rows[i].empty()) continue;
    uint32_t* row = data + long(y - oy) * stride;
    // The pattern is anchored to the top left of the port, not to the shape, so neighbouring
    // shapes join without a seam and SetOrigin does not shift it.
    const uint8_t patRow = ink.pat.pat[(y - oy) & 7];
    for (size_t c = band; c < clip.size() && clip[c].top == clip[band].top; ++c) {
      for (const auto& iv : s.rows[i]) {
        // Intervals include their left end and exclude their right one, as the clip rectangles do.
        int a = std::max<int>(iv.first, clip[c].left), b = std::min<int>(iv.second, clip[c].right);
        if (a >= b) continue;
        dx0 = std::min(dx0, a - ox);
        dx1 = std::max(dx1, b - ox);
        dy0 = std::min(dy0, y - oy);
        dy1 = std::max(dy1, y - oy + 1);
        // Inverting ignores mode, pattern and colours. The intervals of a row must not overlap, or
        // the shared pixels would be flipped twice.
        if (ink.kind == Ink::kInvert) {
          for (int x = a - ox; x < b - ox; ++x) row[x] ^= 0xFFFFFF;
          continue;
        }
        if (solid && op == 0) {
          std::fill(row + (a - ox), row + (b - ox), fg);
          continue;
        }
        for (int x = a - ox; x < b - ox; ++x) {
          // Bit 7 belongs to the leftmost pixel of each eight. Comparing with notPat inverts the
          // bit for the inverted modes.
          bool bit = ((patRow >> (7 - (x & 7))) & 1) != notPat;
          switch (op) {
            case 0: row[x] = bit ? fg : bg; break;
            case 1: if (bit) row[x] = fg; break;
            // The XOR operation flips the pixel and does not use the foreground colour.
            case 2: if (bit) row[x] ^= 0xFFFFFF; break;
            case 3: if (bit) row[x] = bg; break;
          }
        }
      }
    }
  }
  EndPixels(port, dx0, dy0, dx1, dy1);
}

// Copies the port's bounds, depth and surface address into its PixMap, so it must run after each
// change to any of them. The pointer leads into the port itself, so a port copied elsewhere would
// still point at the old one.
void UpdatePixMap(GrafPtr port) {
  port->portPixMapPtr = &port->portPixMap;
  PixMap& pm = port->portPixMap;
  pm.port = port;
  pm.bounds = port->portRect;
  pm.pixelSize = port->depth;
  if (port->surface) {
    pm.baseAddr = reinterpret_cast<Ptr>(QvCairo().cairo_image_surface_get_data(port->surface));
    pm.rowBytes = QvCairo().cairo_image_surface_get_stride(port->surface);
  } else {
    pm.baseAddr = nullptr;
    pm.rowBytes = 0;
  }
}

}  // namespace qd

// ---- Ports ----

namespace {

// A fresh port state over bounds, keeping the owner's refCon.
void ResetPort(GrafPtr port, const Rect& bounds, short depth) {
  // The assignment below overwrites every handle in the port without releasing it, so a port that
  // is still open has to go through QvClosePort first.
  void* refCon = port->refCon;
  *port = GrafPort{};
  port->refCon = refCon;
  port->portRect = bounds;
  port->depth = depth;
  port->clipRgn = NewRgn();
  // The clip starts without a real limit; at first portRect and visRgn alone bound the drawing.
  RectRgn(port->clipRgn, &kWideOpen);
  port->visRgn = NewRgn();
  RectRgn(port->visRgn, &bounds);
}

}  // namespace

// Opens a port with no surface and no Cairo context. Drawing calls on it still reach the
// recorders, but the surface tests stop them before any pixels. Empty bounds are accepted,
// reversed ones are not.
bool QvOpenRecordingPort(GrafPtr port, const Rect& bounds) {
  if (!port || bounds.right < bounds.left || bounds.bottom < bounds.top) return false;
  ResetPort(port, bounds, 32);
  UpdatePixMap(port);
  return true;
}

// Opens a port with pixels. The surface takes 32 bits a pixel at every depth; a lower depth only
// limits which colours end up in it. The surface is made before the port is reset, so a failure
// leaves the port as it was.
bool QvOpenPort(GrafPtr port, const Rect& bounds, short depth) {
  if (!port) return false;
  int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  if (w < 0 || h < 0 || (depth != 1 && depth != 4 && depth != 8 && depth != 32)) return false;
  cairo_surface_t* surface = QvCairo().cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (QvCairo().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    QvCairo().cairo_surface_destroy(surface);
    return false;
  }
  ResetPort(port, bounds, depth);
  port->surface = surface;
  port->cr = QvCairo().cairo_create(surface);
  QvCairo().cairo_surface_flush(surface);
  // Every byte set to 0xFF gives white, which all the tables contain, so this direct write needs
  // no quantizing.
  if (uint8_t* data = QvCairo().cairo_image_surface_get_data(surface))
    std::memset(data, 0xFF, size_t(QvCairo().cairo_image_surface_get_stride(surface)) * size_t(h));
  QvCairo().cairo_surface_mark_dirty(surface);
  UpdatePixMap(port);
  return true;
}

// Picture and polygon recorders end with their port (Pictures.cpp).
void QvDropPictureRecorder(GrafPtr port);

// Ends any recording still open on the port, then frees its surface, context and regions. The
// GrafPort structure itself stays with its owner.
void QvClosePort(GrafPtr port) {
  if (!port) return;
  if (gPort == port) gPort = nullptr;
  if (QvLayoutRecording()) QvLayoutPortClosed(port);
  QvDropPictureRecorder(port);
  if (port->rgnSave) {
    // CloseRgn takes no port, so this one is made current for the call. The half-recorded region
    // goes into a scratch handle and is thrown away.
    RgnHandle scratch = NewRgn();
    GrafPtr saved = gPort;
    gPort = port;
    CloseRgn(scratch);
    gPort = saved;
    DisposeRgn(scratch);
  }
  if (port->polySave) {
    // Frees the unfinished polygon, so the handle that OpenPoly returned is no longer valid.
    // KillPoly only resets the current port, and this one no longer is, hence the explicit null.
    KillPoly(port->polySave);
    port->polySave = nullptr;
  }
  if (port->cr) QvCairo().cairo_destroy(port->cr);
  if (port->surface) QvCairo().cairo_surface_destroy(port->surface);
  port->cr = nullptr;
  port->surface = nullptr;
  DisposeRgn(port->clipRgn);
  DisposeRgn(port->visRgn);
  port->clipRgn = port->visRgn = nullptr;
  UpdatePixMap(port);
}

// Replaces the surface, keeping the old pixels at the top left and filling new area with the
// background. Nothing in the port changes until the new surface exists, so a failure leaves it
// usable. A recording port is refused.
bool QvResizePort(GrafPtr port, short width, short height) {
  if (!port || !port->surface || width < 0 || height < 0) return false;
  cairo_surface_t* surface = QvCairo().cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (QvCairo().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    QvCairo().cairo_surface_destroy(surface);
    return false;
  }
  QvCairo().cairo_surface_flush(port->surface);
  QvCairo().cairo_surface_flush(surface);
  // These pixels bypass EndPixels, so the colour has to be snapped to the table here.
  const uint32_t bg = QuantizePixel(port->depth, PixelOf(port->rgbBkColor));
  uint32_t* dst = reinterpret_cast<uint32_t*>(QvCairo().cairo_image_surface_get_data(surface));
  const uint32_t* src = reinterpret_cast<const uint32_t*>(QvCairo().cairo_image_surface_get_data(port->surface));
  int dstStride = QvCairo().cairo_image_surface_get_stride(surface) / 4, srcStride = QvCairo().cairo_image_surface_get_stride(port->surface) / 4;
  int oldW = QvCairo().cairo_image_surface_get_width(port->surface), oldH = QvCairo().cairo_image_surface_get_height(port->surface);
  for (int y = 0; y < height; ++y) {
    uint32_t* row = dst + long(y) * dstStride;
    // Going from 100 x 50 to 120 x 60, rows 0 to 49 keep 100 pixels and get 20 new ones, and rows
    // 50 to 59 are filled completely.
    int keep = y < oldH ? std::min<int>(width, oldW) : 0;
    if (keep) std::memcpy(row, src + long(y) * srcStride, size_t(keep) * 4);
    std::fill(row + keep, row + width, bg);
  }
  QvCairo().cairo_surface_mark_dirty(surface);
  ++port->pixelChanges;
  if (port->cr) QvCairo().cairo_destroy(port->cr);
  QvCairo().cairo_surface_destroy(port->surface);
  port->surface = surface;
  // A Cairo context is tied to its surface, so a new one is needed; settings made on the old one
  // are lost.
  port->cr = QvCairo().cairo_create(surface);
  port->portRect.right = ClampShort(long(port->portRect.left) + width);
  port->portRect.bottom = ClampShort(long(port->portRect.top) + height);
  // The visible region grows or shrinks with the port, while clipRgn stays as the caller set it.
  RectRgn(port->visRgn, &port->portRect);
  UpdatePixMap(port);
  return true;
}

void SetPort(GrafPtr port) { gPort = port; }

void GetPort(GrafPtr* port) {
  if (port) *port = gPort;
}

GrafPtr QvCurrentPort() { return gPort; }

Rect* GetPortBounds(CGrafPtr port, Rect* rect) {
  if (port && rect) *rect = port->portRect;
  return rect;
}

OSErr QDError() { return gError; }

// Renames the coordinates of the top left corner without moving any pixels. After SetOrigin(20,
// 10), point (20, 10) lands on surface pixel (0, 0). visRgn moves along, but clipRgn and the pen
// keep their numbers and so refer to other pixels.
void SetOrigin(short h, short v) {
  GrafPtr p = gPort;
  if (!p) return;
  long dh = long(h) - p->portRect.left, dv = long(v) - p->portRect.top;
  OffsetRect(&p->portRect, short(dh), short(dv));
  OffsetRgn(p->visRgn, short(dh), short(dv));
  UpdatePixMap(p);
}

void ClipRect(const Rect* r) {
  if (gPort && r) RectRgn(gPort->clipRgn, r);
}

void GetClip(RgnHandle rgn) {
  if (gPort) CopyRgn(gPort->clipRgn, rgn);
}

void SetClip(RgnHandle rgn) {
  if (gPort) CopyRgn(rgn, gPort->clipRgn);
}

// ---- The pen ----

void PenSize(short width, short height) {
  // Point holds the vertical value first, so height precedes width.
  if (gPort) gPort->pnSize = Point{height, width};
}

void PenMode(short mode) {
  if (gPort) gPort->pnMode = mode;
}

void PenPat(const Pattern* pat) {
  if (gPort && pat) gPort->pnPat = *pat;
}

void BackPat(const Pattern* pat) {
  if (gPort && pat) gPort->bkPat = *pat;
}

// Resets size, mode and pattern only; the position and the hide count stay.
void PenNormal() {
  if (!gPort) return;
  gPort->pnSize = Point{1, 1};
  gPort->pnMode = patCopy;
  gPort->pnPat = kBlack;
}

// Hiding is counted, so nested calls work as long as each HidePen gets its ShowPen.
void HidePen() {
  if (gPort) --gPort->pnVis;
}

void ShowPen() {
  if (gPort) ++gPort->pnVis;
}

void GetPen(Point* pt) {
  if (gPort && pt) *pt = gPort->pnLoc;
}

void GetPenState(PenState* s) {
  if (!gPort || !s) return;
  *s = PenState{gPort->pnLoc, gPort->pnSize, gPort->pnMode, gPort->pnPat};
}

void SetPenState(const PenState* s) {
  if (!gPort || !s) return;
  gPort->pnLoc = s->pnLoc;
  // PenState carries no fraction of the horizontal position, so the pen restarts at a whole one.
  gPort->pnLocHFrac = 0;
  gPort->pnSize = s->pnSize;
  gPort->pnMode = s->pnMode;
  gPort->pnPat = s->pnPat;
}

void MoveTo(short h, short v) {
  if (!gPort) return;
  gPort->pnLoc = Point{v, h};
  gPort->pnLocHFrac = 0;
}

void Move(short dh, short dv) {
  if (gPort) MoveTo(ClampShort(long(gPort->pnLoc.h) + dh), ClampShort(long(gPort->pnLoc.v) + dv));
}

// Moves the pen, then sends the line to one place: the open polygon if there is one, else the open
// region, else the recorder and the pixels.
void LineTo(short h, short v) {
  GrafPtr p = gPort;
  if (!p) return;
  Point from = p->pnLoc, to{v, h};
  p->pnLoc = to;
  p->pnLocHFrac = 0;
  if (p->polySave) {
    std::vector<Point>& pts = (*p->polySave)->polyPoints;
    // The first line adds both ends and later ones only their end. A MoveTo between lines leaves
    // no trace, so the polygon simply runs on from its previous point.
    if (pts.empty()) pts.push_back(from);
    pts.push_back(to);
    return;
  }
  if (p->rgnSave) {
    RgnRecSegment(p, from, to);
    return;
  }
  // Comes before the visibility and surface test, so that ports without pixels still pass their
  // lines on.
  RecLine(p, from, to);
  if (p->pnVis >= 0 && p->surface) PaintSpans(p, LineSpans(from, to, p->pnSize, ClipBox(p)), PenInk(p));
}

void Line(short dh, short dv) {
  if (gPort) LineTo(ClampShort(long(gPort->pnLoc.h) + dh), ClampShort(long(gPort->pnLoc.v) + dv));
}

Pattern* GetQDGlobalsBlack(Pattern* pat) { return pat ? (*pat = kBlack, pat) : pat; }
Pattern* GetQDGlobalsWhite(Pattern* pat) { return pat ? (*pat = kWhite, pat) : pat; }
Pattern* GetQDGlobalsGray(Pattern* pat) { return pat ? (*pat = kGray, pat) : pat; }
Pattern* GetQDGlobalsLightGray(Pattern* pat) { return pat ? (*pat = kLightGray, pat) : pat; }
Pattern* GetQDGlobalsDarkGray(Pattern* pat) { return pat ? (*pat = kDarkGray, pat) : pat; }

// ---- Shapes ----

namespace {

// Ovals and round rectangles follow this same path. While a region is being recorded, only a frame
// counts, and it adds the whole shape, not its border. Otherwise the call is recorded first and
// painted afterwards if there are pixels to paint.
void RectShape(Verb verb, const Rect* r, const Pattern* fill) {
  GrafPtr p = gPort;
  if (!p || !r) return;
  if (p->rgnSave) {
    if (verb == kFrame) RgnRecShape(p, RectSpans(*r));
    return;
  }
  RecRect(p, verb, *r, fill);
  if (p->pnVis < 0 || !p->surface) return;
  DrawVerb(p, verb, verb == kFrame ? FrameSpans(ShapeKind::Rect, *r, p->pnSize, 0, 0) : RectSpans(*r), fill);
}

void OvalShape(Verb verb, const Rect* r, const Pattern* fill) {
  GrafPtr p = gPort;
  if (!p || !r) return;
  if (p->rgnSave) {
    if (verb == kFrame) RgnRecShape(p, OvalSpans(*r));
    return;
  }
  RecOval(p, verb, *r, fill);
  if (p->pnVis < 0 || !p->surface) return;
  DrawVerb(p, verb, verb == kFrame ? FrameSpans(ShapeKind::Oval, *r, p->pnSize, 0, 0) : OvalSpans(*r), fill);
}

void RRectShape(Verb verb, const Rect* r, short ow, short oh, const Pattern* fill) {
  GrafPtr p = gPort;
  if (!p || !r) return;
  if (p->rgnSave) {
    if (verb == kFrame) RgnRecShape(p, RRectSpans(*r, ow, oh));
    return;
  }
  RecRRect(p, verb, *r, ow, oh, fill);
  if (p->pnVis < 0 || !p->surface) return;
  DrawVerb(p, verb,
           verb == kFrame ? FrameSpans(ShapeKind::RRect, *r, p->pnSize, ow, oh) : RRectSpans(*r, ow, oh), fill);
}

// Works out the whole oval, or its border for a frame, and lets ArcFilter cut it down to the
// angles. Arcs add nothing to a region being recorded.
void ArcShape(Verb verb, const Rect* r, short start, short arc, const Pattern* fill) {
  GrafPtr p = gPort;
  if (!p || !r || p->rgnSave) return;
  RecArc(p, verb, *r, start, arc, fill);
  if (p->pnVis < 0 || !p->surface) return;
  Spans s = verb == kFrame ? FrameSpans(ShapeKind::Oval, *r, p->pnSize, 0, 0) : OvalSpans(*r);
  DrawVerb(p, verb, ArcFilter(s, *r, start, arc, ClipBox(p)), fill);
}

void PolyShape(Verb verb, PolyHandle poly, const Pattern* fill) {
  GrafPtr p = gPort;
  // A polygon still being recorded on this port cannot be drawn.
  if (!p || !poly || !*poly || p->polySave == poly) return;
  const std::vector<Point>& pts = (*poly)->polyPoints;
  if (pts.empty()) return;
  if (p->rgnSave) {
    if (verb == kFrame)
      for (size_t i = 0; i + 1 < pts.size(); ++i) RgnRecSegment(p, pts[i], pts[i + 1]);
    return;
  }
  RecPoly(p, verb, **poly, fill);
  if (p->pnVis < 0 || !p->surface) return;
  const Rect limit = ClipBox(p);
  if (verb != kFrame) {
    DrawVerb(p, verb, PolySpans(pts, limit), fill);
    return;
  }
  // The segments are gathered into one set and painted once. Painting them one by one would hit
  // the pixels at the joints twice, which shows in an XOR pen mode. No segment is added from the
  // last point back to the first.
  Spans all;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    Spans l = LineSpans(pts[i], pts[i + 1], p->pnSize, limit);
    for (size_t k = 0; k < l.rows.size(); ++k)
      for (const auto& iv : l.rows[k]) all.Add(l.top + int(k), iv.first, iv.second);
  }
  // A single point has no segments and shows as one dot the size of the pen.
  if (pts.size() == 1) all = LineSpans(pts[0], pts[0], p->pnSize, limit);
  all.Normalize();
  DrawVerb(p, kFrame, all, nullptr);
}

}  // namespace

void FrameRect(const Rect* r) { RectShape(kFrame, r, nullptr); }
void PaintRect(const Rect* r) { RectShape(kPaint, r, nullptr); }
void EraseRect(const Rect* r) { RectShape(kErase, r, nullptr); }
void InvertRect(const Rect* r) { RectShape(kInvert, r, nullptr); }
void FillRect(const Rect* r, const Pattern* pat) { RectShape(kFill, r, pat); }
void FrameOval(const Rect* r) { OvalShape(kFrame, r, nullptr); }
void PaintOval(const Rect* r) { OvalShape(kPaint, r, nullptr); }
void EraseOval(const Rect* r) { OvalShape(kErase, r, nullptr); }
void InvertOval(const Rect* r) { OvalShape(kInvert, r, nullptr); }
void FillOval(const Rect* r, const Pattern* pat) { OvalShape(kFill, r, pat); }
void FrameRoundRect(const Rect* r, short ow, short oh) { RRectShape(kFrame, r, ow, oh, nullptr); }
void PaintRoundRect(const Rect* r, short ow, short oh) { RRectShape(kPaint, r, ow, oh, nullptr); }
void EraseRoundRect(const Rect* r, short ow, short oh) { RRectShape(kErase, r, ow, oh, nullptr); }
void InvertRoundRect(const Rect* r, short ow, short oh) { RRectShape(kInvert, r, ow, oh, nullptr); }
void FillRoundRect(const Rect* r, short ow, short oh, const Pattern* pat) { RRectShape(kFill, r, ow, oh, pat); }
void FrameArc(const Rect* r, short s, short a) { ArcShape(kFrame, r, s, a, nullptr); }
void PaintArc(const Rect* r, short s, short a) { ArcShape(kPaint, r, s, a, nullptr); }
void EraseArc(const Rect* r, short s, short a) { ArcShape(kErase, r, s, a, nullptr); }
void InvertArc(const Rect* r, short s, short a) { ArcShape(kInvert, r, s, a, nullptr); }
void FillArc(const Rect* r, short s, short a, const Pattern* pat) { ArcShape(kFill, r, s, a, pat); }
void FramePoly(PolyHandle poly) { PolyShape(kFrame, poly, nullptr); }
void PaintPoly(PolyHandle poly) { PolyShape(kPaint, poly, nullptr); }
void ErasePoly(PolyHandle poly) { PolyShape(kErase, poly, nullptr); }
void InvertPoly(PolyHandle poly) { PolyShape(kInvert, poly, nullptr); }
void FillPoly(PolyHandle poly, const Pattern* pat) { PolyShape(kFill, poly, pat); }

// ---- Polygons ----

PolyHandle OpenPoly() {
  GrafPtr p = gPort;
  if (!p || p->polySave) return nullptr;
  MacPolygon** h = new MacPolygon*;
  *h = new MacPolygon;
  p->polySave = h;
  HidePen();
  return h;
}

void ClosePoly() {
  GrafPtr p = gPort;
  if (!p || !p->polySave) return;
  MacPolygon& poly = **p->polySave;
  p->polySave = nullptr;
  ShowPen();
  // Five points give 10 + 4 x 5 = 30. From 8190 points on the value is held at 32767 to fit 16
  // bits, though the point list stays complete.
  poly.polySize = int16_t(std::min<size_t>(10 + 4 * poly.polyPoints.size(), 32767));
  if (poly.polyPoints.empty()) {
    poly.polyBBox = Rect{0, 0, 0, 0};
    return;
  }
  // Starts from the first point, since a zero rectangle would wrongly draw the origin into the
  // box.
  Rect b{poly.polyPoints[0].v, poly.polyPoints[0].h, poly.polyPoints[0].v, poly.polyPoints[0].h};
  for (Point pt : poly.polyPoints) {
    b.top = std::min(b.top, pt.v);
    b.left = std::min(b.left, pt.h);
    b.bottom = std::max(b.bottom, pt.v);
    b.right = std::max(b.right, pt.h);
  }
  poly.polyBBox = b;
}

void KillPoly(PolyHandle poly) {
  if (!poly) return;
  // Detaches a polygon still open on the current port, so that the next LineTo does not write into
  // freed memory.
  if (gPort && gPort->polySave == poly) {
    gPort->polySave = nullptr;
    ShowPen();
  }
  delete *poly;
  delete poly;
}

// ---- Lines as shapes ----

namespace qd {

namespace {

// Whether a line this wide shows a pixel wide instead in the current port:
// drawn into pixels, not recorded.
bool ThinInPixels(GrafPtr p, double width) {
  return width < kThinLine && p->pnVis >= 0 && p->surface && !p->polySave && !p->rgnSave;
}

// Needs at least one point. The open polygon catches the LineTo calls, so only PaintPoly draws. If
// another polygon is already open, nothing is painted.
void PaintPolygonOf(const std::vector<Point>& pts) {
  PolyHandle poly = OpenPoly();
  if (!poly) return;
  MoveTo(pts[0].h, pts[0].v);
  for (size_t i = 1; i < pts.size(); ++i) LineTo(pts[i].h, pts[i].v);
  ClosePoly();
  PaintPoly(poly);
  KillPoly(poly);
}

// Lines one pixel wide through the points, the pen kept as it was.
void TracePixelLine(GrafPtr p, const Point* pts, size_t count) {
  const PenState kept{p->pnLoc, p->pnSize, p->pnMode, p->pnPat};
  p->pnSize = Point{1, 1};
  MoveTo(pts[0].h, pts[0].v);
  for (size_t i = 1; i < count; ++i) LineTo(pts[i].h, pts[i].v);
  // A lone point still leaves one pixel.
  if (count == 1) LineTo(pts[0].h, pts[0].v);
  SetPenState(&kept);
}

}  // namespace

void PaintBand(const Point corners[4], Point from, Point to, double width) {
  GrafPtr p = gPort;
  if (!p) return;
  if (ThinInPixels(p, width)) {
    const Point ends[2] = {from, to};
    TracePixelLine(p, ends, 2);
    return;
  }
  PaintPolygonOf({corners[0], corners[1], corners[2], corners[3], corners[0]});
}

// outer is the number of points in the first closed run, its repeated start included. A thin frame
// is drawn by tracing that run alone; otherwise the whole list is filled as one polygon.
void PaintFrame(const std::vector<Point>& pts, size_t outer, double width) {
  GrafPtr p = gPort;
  if (!p || pts.empty()) return;
  if (ThinInPixels(p, width) && outer > 0 && outer <= pts.size()) {
    TracePixelLine(p, pts.data(), outer);
    return;
  }
  PaintPolygonOf(pts);
}

// Estimates a frame's width as the area between its outlines divided by their mean length, after
// scaling by sx and sy. An outer square of 10 and an inner one of 8 give (100 - 64) / ((40 + 32) /
// 2) = 1.
double FrameWidth(const std::vector<Point>& pts, size_t outer, double sx, double sy) {
  // Area and length of the closed run of points [from, to).
  const auto measure = [&](size_t from, size_t to, double* area, double* length) {
    double a = 0, l = 0;
    for (size_t i = from; i + 1 < to; ++i) {
      const double x0 = pts[i].h * sx, y0 = pts[i].v * sy, x1 = pts[i + 1].h * sx, y1 = pts[i + 1].v * sy;
      // The cross products add up to twice the signed area; the sign, which depends on direction,
      // is dropped below.
      a += x0 * y1 - x1 * y0;
      l += std::hypot(x1 - x0, y1 - y0);
    }
    *area = std::fabs(a) / 2;
    *length = l;
  };
  if (outer < 2 || outer + 1 >= pts.size()) return 0;
  double outerArea, outerLength, innerArea, innerLength;
  measure(0, outer, &outerArea, &outerLength);
  // Leaves out the last point, which only leads back to the outer outline.
  measure(outer, pts.size() - 1, &innerArea, &innerLength);
  const double length = (outerLength + innerLength) / 2;
  return length > 0 ? std::fabs(outerArea - innerArea) / length : 0;
}

}  // namespace qd

// Paints a straight band around the line from a to b, with corners half the width to each side.
// From (0, 0) to (10, 0) with width 4, ny is 2 and the corners lie at v = 2 and v = -2. Testing
// !(width > 0) also turns away NaN.
void QvPaintBand(double ax, double ay, double bx, double by, double width) {
  GrafPtr p = gPort;
  const double dx = bx - ax, dy = by - ay, length = std::hypot(dx, dy);
  if (!p || length == 0 || !(width > 0)) return;
  const double nx = -dy / length * width / 2, ny = dx / length * width / 2;
  const auto at = [](double h, double v) {
    return Point{ClampShort(std::lround(v)), ClampShort(std::lround(h))};
  };
  const Point corners[4] = {at(ax + nx, ay + ny), at(bx + nx, by + ny), at(bx - nx, by - ny), at(ax - nx, ay - ny)};
  // The pixels the middle runs through (the pen hangs below-right of its point).
  const auto pixel = [](double h, double v) {
    // Rounding down matters for negative positions: -0.5 belongs to pixel -1, but a plain cast
    // would give 0.
    return Point{ClampShort(long(std::floor(v))), ClampShort(long(std::floor(h)))};
  };
  const uint8_t mark[6] = {kLineSignature[0], kLineSignature[1], kLineSignature[2], kLineSignature[3], 0, kBandLine};
  RecComment(p, kApplicationComment, mark, sizeof mark);
  PaintBand(corners, pixel(ax, ay), pixel(bx, by), width);
}

// Joins both outlines into one run: the outer one closed, the inner one closed, then back to the
// outer start. The link between them is walked both ways and so encloses no area. Two outlines of
// four corners make 11 points, with count 5.
void QvPaintFrame(const std::vector<Point>& outer, const std::vector<Point>& inner) {
  GrafPtr p = gPort;
  if (!p || outer.size() < 3 || inner.size() < 3) return;
  std::vector<Point> pts(outer);
  pts.push_back(outer.front());
  const size_t count = pts.size();
  pts.insert(pts.end(), inner.begin(), inner.end());
  pts.push_back(inner.front());
  pts.push_back(outer.front());
  // The mark has two bytes for the count, so a longer outline is painted without one.
  if (count > 0xFFFF) {
    PaintPolygonOf(pts);
    return;
  }
  // The count is stored high byte first: 300 becomes 0x01, 0x2C.
  const uint8_t mark[8] = {kLineSignature[0], kLineSignature[1], kLineSignature[2], kLineSignature[3], 0, kFrameLine,
                           uint8_t(count >> 8), uint8_t(count & 0xFF)};
  RecComment(p, kApplicationComment, mark, sizeof mark);
  PaintFrame(pts, count, FrameWidth(pts, count, 1, 1));
}

// ---- Colour ----

void RGBForeColor(const RGBColor* c) {
  // Kept at full 16 bits a component; the port's depth only matters when pixels are written.
  if (gPort && c) gPort->rgbFgColor = *c;
}

void RGBBackColor(const RGBColor* c) {
  if (gPort && c) gPort->rgbBkColor = *c;
}

void GetForeColor(RGBColor* c) {
  if (gPort && c) *c = gPort->rgbFgColor;
}

void GetBackColor(RGBColor* c) {
  if (gPort && c) *c = gPort->rgbBkColor;
}

void ForeColor(int32_t color) {
  RGBColor c;
  if (gPort && ClassicColor(color, &c)) gPort->rgbFgColor = c;
}

void BackColor(int32_t color) {
  RGBColor c;
  if (gPort && ClassicColor(color, &c)) gPort->rgbBkColor = c;
}
