// Shared inner parts of the picture language: pixel sets, the rasterizer,
// the pixel writer and the hooks of picture and region recording.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "toolbox/Drawing.h"

namespace qd {

// Half-open x intervals [first, second) of one row.
using Intervals = std::vector<std::pair<int, int>>;

// A set of pixels by rows: row i lies at y = top + i, its intervals sorted and
// disjoint after Normalize.
struct Spans {
  int top = 0;
  std::vector<Intervals> rows;
  bool Empty() const;
  void Add(int y, int x0, int x1);  // grows rows as needed; call Normalize after
  void Normalize();
};

// Region algebra on banded rectangle lists (see MacRegion).
using RectList = std::vector<Rect>;
enum class RgnOp { Union, Sect, Diff, Xor };
RectList Combine(const RectList& a, const RectList& b, RgnOp op);
RectList FromSpans(const Spans& s);
Spans ToSpans(const RectList& rects);
RectList RectListOf(const Rect& r);  // empty list for an empty rectangle
// Stores rects into rgn and updates rgnBBox and rgnSize.
void SetRegion(RgnHandle rgn, RectList rects);
// Classic region data: size word, bounding box, then the inversion points
// (big-endian words). Encode appends to out.
void EncodeRegion(const RectList& rects, std::vector<uint8_t>& out);
// Decodes size bytes at data; false on malformed data.
bool DecodeRegion(const uint8_t* data, size_t size, RectList* rects);
size_t EncodedRegionSize(const RectList& rects);

int16_t ClampShort(long v);
Rect MakeRect(long left, long top, long right, long bottom);  // clamped to shorts

// Shapes.
Spans RectSpans(const Rect& r);
Spans OvalSpans(const Rect& r);
Spans RRectSpans(const Rect& r, int ovalWidth, int ovalHeight);
// The pixels between a shape and the same shape inset by the pen.
enum class ShapeKind { Rect, Oval, RRect };
Spans FrameSpans(ShapeKind kind, const Rect& r, Point pen, int ovalWidth, int ovalHeight);
// The shapes below only produce the pixels inside limit (the clip's bounding
// box), so that their work stays bounded by what can be seen.
extern const Rect kEverywhere;
Spans ArcFilter(const Spans& s, const Rect& r, int startAngle, int arcAngle, const Rect& limit);
Spans PolySpans(const std::vector<Point>& pts, const Rect& limit);  // even-odd, closed
// The union of the pen rectangle along the line's pixels.
Spans LineSpans(Point from, Point to, Point pen, const Rect& limit);
// Even-odd fill of a set of segments.
Spans SegmentSpans(const std::vector<std::pair<Point, Point>>& segs, const Rect& limit);

// Pixel writing.
struct Ink {
  enum Kind { kPattern, kInvert } kind = kPattern;
  int mode = patCopy;  // pattern mode 8..15
  Pattern pat{};
};
// Draws the spans into the port through its clip region with the ink.
void PaintSpans(GrafPtr port, const Spans& s, const Ink& ink);
// clipRgn ∩ visRgn ∩ portRect of the port.
RectList EffectiveClip(GrafPtr port);
Rect ClipBox(GrafPtr port);  // bounding box of EffectiveClip
uint32_t PixelOf(const RGBColor& c);
RGBColor ColorOf(uint32_t px);
// Maps pixels of the device rectangle [x0,x1)x[y0,y1) to the port's colour table.
void Quantize(GrafPtr port, int x0, int y0, int x1, int y1);
uint32_t QuantizePixel(short depth, uint32_t px);
// Called before and after writing the surface's pixels directly.
uint32_t* BeginPixels(GrafPtr port, int* stridePixels);

// The pixels CopyBits reads: a port's, or a bitmap in memory of depth 1
// (set bits black) or 32 (0x00RRGGBB). At gives white outside the bounds.
struct PixelSource {
  GrafPtr port = nullptr;
  const uint8_t* base = nullptr;
  long rowBytes = 0;
  Rect bounds{};
  short depth = 32;
  int stride = 0;  // of a port's surface, in pixels
  const uint32_t* data = nullptr;
  int width = 0, height = 0;
  bool Open(const BitMap* bits);  // false for a bitmap this layer cannot read
  uint32_t At(long h, long v) const;
};
void EndPixels(GrafPtr port, int x0, int y0, int x1, int y1);
void SetError(OSErr err);
// Keeps portPixMap in step with the surface.
void UpdatePixMap(GrafPtr port);
void RecordOvalSize(GrafPtr port, short w, short h);

// Recording hooks of the picture recorder (Pictures.cpp). Verbs: frame,
// paint, erase, invert, fill.
enum Verb { kFrame = 0, kPaint = 1, kErase = 2, kInvert = 3, kFill = 4 };
void RecLine(GrafPtr port, Point from, Point to);
void RecRect(GrafPtr port, Verb verb, const Rect& r, const Pattern* fill);
void RecOval(GrafPtr port, Verb verb, const Rect& r, const Pattern* fill);
void RecRRect(GrafPtr port, Verb verb, const Rect& r, short ow, short oh, const Pattern* fill);
void RecArc(GrafPtr port, Verb verb, const Rect& r, short start, short arc, const Pattern* fill);
void RecPoly(GrafPtr port, Verb verb, const MacPolygon& poly, const Pattern* fill);
void RecText(GrafPtr port, const uint8_t* text, int count, Point numer, Point denom);
struct PixelSource;
void RecBits(const PixelSource& src, GrafPtr dstPort, const Rect& srcRect, const Rect& dstRect, short mode,
             RgnHandle mask);
void RecComment(GrafPtr port, short kind, const uint8_t* data, int size);

// The lines of QvPaintBand and QvPaintFrame are recorded as application
// comments (kind 100: our signature, the local kind and for a frame the
// number of its polygon's points that trace the outer contour) before their
// polygons, so that a picture drawn at any scale paints them by the same
// rule: narrower than kThinLine pixels in a port with pixels, a band is a
// line one pixel wide along its middle and a frame its outer contour traced
// one pixel wide; otherwise the polygon.
constexpr short kApplicationComment = 100;
constexpr uint8_t kLineSignature[4] = {'Q', 'v', 'r', 'l'};
enum : uint8_t { kBandLine = 1, kFrameLine = 2 };
constexpr double kThinLine = 1.5;
// A band: its corners a1 b1 b2 a2 (two across each end), the pixels its
// middle runs from and to, its width in pixels.
void PaintBand(const Point corners[4], Point from, Point to, double width);
// A frame: the points of its polygon (the outer contour closed from
// pts[0] to pts[outer - 1], then the inner contour closed, then back to
// pts[0]) and its width in pixels.
void PaintFrame(const std::vector<Point>& pts, size_t outer, double width);
// The width of such a frame, its points scaled by sx, sy: the area between
// its contours over their mean length.
double FrameWidth(const std::vector<Point>& pts, size_t outer, double sx, double sy);

// Region recording hooks (Regions.cpp).
void RgnRecSegment(GrafPtr port, Point from, Point to);
void RgnRecShape(GrafPtr port, const Spans& outline);

// Text (TextDrawing.cpp): draws count bytes at the pen scaled by sx, sy (only
// when draw is true) and moves the pen past them.
void DrawTextRun(GrafPtr port, const uint8_t* text, int count, double sx, double sy, bool draw);
// Width in pixels (fractional) of the text in the port's font at size * sx.
double MeasureText(GrafPtr port, const uint8_t* text, int count, double sx);

}  // namespace qd
