// The rasterizer: which pixels a shape covers, in the classic pixel model.
// A pixel (x, y) is the unit square below-right of the point (x, y); filled
// shapes take the pixels whose centres lie inside them, clamped so that an
// oval always touches all four sides of its rectangle.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "toolbox/DrawingInternal.h"

namespace qd {

const Rect kEverywhere{-32768, -32768, 32767, 32767};

// Intervals are half open: left 2 and right 5 cover pixels 2, 3 and 4. An empty or inverted
// rectangle gives no rows.
Spans RectSpans(const Rect& r) {
  Spans s;
  if (r.right <= r.left || r.bottom <= r.top) return s;
  s.top = r.top;
  s.rows.assign(size_t(r.bottom - r.top), Intervals{{r.left, r.right}});
  return s;
}

// Pixels left out at the left (and right) of row k of the oval of w x h.
static int OvalInset(int w, int h, int k) {
  double a = w / 2.0, b = h / 2.0;
  double dy = (k + 0.5) - b;
  double t = std::max(0.0, 1.0 - (dy / b) * (dy / b));
  // Measures the ellipse at the row's centre and rounds to the nearest pixel edge. For a 4 x 4
  // oval, row 0 has dy = -1.5 and an inset of 0.68, so 1 pixel is left out on each side; row 1
  // comes to 0.06, so none.
  int inset = int(std::floor(a - a * std::sqrt(t) + 0.5));
  // The upper bound leaves at least one pixel in the row: at most 2 of 5, or 1 of 4, go from each
  // side.
  return std::clamp(inset, 0, (w - 1) / 2);
}

Spans OvalSpans(const Rect& r) {
  Spans s;
  int w = r.right - r.left, h = r.bottom - r.top;
  // OvalInset divides by half the height, so empty sizes must stop here.
  if (w <= 0 || h <= 0) return s;
  s.top = r.top;
  s.rows.resize(size_t(h));
  for (int k = 0; k < h; ++k) {
    int in = OvalInset(w, h, k);
    s.rows[size_t(k)].push_back({r.left + in, r.right - in});
  }
  return s;
}

Spans RRectSpans(const Rect& r, int ovalWidth, int ovalHeight) {
  int w = r.right - r.left, h = r.bottom - r.top;
  // A corner oval larger than the rectangle is cut to its size, at which point the shape becomes a
  // plain oval.
  int ow = std::min(std::abs(ovalWidth), w), oh = std::min(std::abs(ovalHeight), h);
  if (w <= 0 || h <= 0 || ow <= 0 || oh <= 0) return RectSpans(r);
  Spans s;
  s.top = r.top;
  s.rows.resize(size_t(h));
  for (int k = 0; k < h; ++k) {
    int fromBottom = h - 1 - k, in = 0;
    // A row belongs to a corner when its centre lies within half the oval's height of the top or
    // bottom edge. With h = 10 and oh = 4, rows 0 and 1 take insets 0 and 1 of the oval, rows 9
    // and 8 mirror them, and rows 2 to 7 run the full width.
    if (2 * k + 1 < oh)
      in = OvalInset(ow, oh, k);
    else if (2 * fromBottom + 1 < oh)
      in = OvalInset(ow, oh, fromBottom);
    in = std::min(in, (w - 1) / 2);
    s.rows[size_t(k)].push_back({r.left + in, r.right - in});
  }
  return s;
}

static Spans ShapeSpans(ShapeKind kind, const Rect& r, int ow, int oh) {
  switch (kind) {
    case ShapeKind::Rect: return RectSpans(r);
    case ShapeKind::Oval: return OvalSpans(r);
    case ShapeKind::RRect: return RRectSpans(r, ow, oh);
  }
  return {};
}

// The frame is the shape minus the same shape inset by the pen, so the line lies wholly inside r.
Spans FrameSpans(ShapeKind kind, const Rect& r, Point pen, int ovalWidth, int ovalHeight) {
  if (pen.h <= 0 || pen.v <= 0) return {};
  Spans outer = ShapeSpans(kind, r, ovalWidth, ovalHeight);
  Rect in = MakeRect(long(r.left) + pen.h, long(r.top) + pen.v, long(r.right) - pen.h, long(r.bottom) - pen.v);
  // A pen too thick to leave a hole paints the whole shape.
  if (in.right <= in.left || in.bottom <= in.top) return outer;
  // The corner ovals lose the pen on both sides, which keeps inner and outer corners concentric:
  // an oval width of 16 with a pen 3 wide becomes 10.
  Spans inner = ShapeSpans(kind, in, std::max(0, std::abs(ovalWidth) - 2 * pen.h),
                           std::max(0, std::abs(ovalHeight) - 2 * pen.v));
  return ToSpans(Combine(FromSpans(outer), FromSpans(inner), RgnOp::Diff));
}

// Keeps the pixels of s whose centres lie in a wedge about the middle of r. Angles are in degrees,
// 0 at the top and growing clockwise. A full turn returns s as it is, not cut to limit.
Spans ArcFilter(const Spans& s, const Rect& r, int startAngle, int arcAngle, const Rect& limit) {
  if (arcAngle >= 360 || arcAngle <= -360) return s;
  Spans out;
  if (arcAngle == 0) return out;
  if (arcAngle < 0) {
    // A negative arc becomes the same wedge swept forwards: start 90 with arc -30 is start 60 with
    // arc 30.
    startAngle += arcAngle;
    arcAngle = -arcAngle;
  }
  double start = std::fmod(double(startAngle), 360.0);
  // fmod keeps the sign of its argument, so -90 needs this step to become 270.
  if (start < 0) start += 360;
  double w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return out;
  double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  for (size_t i = 0; i < s.rows.size(); ++i) {
    int y = s.top + int(i);
    if (y < limit.top || y >= limit.bottom) continue;
    double uy = (y + 0.5 - cy) / h;
    for (const auto& span : s.rows[i]) {
      const std::pair<int, int> iv{std::max<int>(span.first, limit.left), std::min<int>(span.second, limit.right)};
      int runStart = 0;
      bool in = false;
      for (int x = iv.first; x < iv.second; ++x) {
        // Dividing by width and height measures the angle as if r were square, so 45 degrees
        // always points at its top right corner.
        double ux = (x + 0.5 - cx) / w;
        double a = std::atan2(ux, -uy) * 180.0 / M_PI;
        // Adding 720 keeps the argument positive, so wedges across the top work: a = 5 with start
        // 350 gives 375, hence 15 degrees into the arc. The starting ray is inside, the ending ray
        // outside.
        double rel = std::fmod(a - start + 720.0, 360.0);
        bool inside = rel < arcAngle;
        if (inside && !in) runStart = x;
        if (!inside && in) out.Add(y, runStart, x);
        in = inside;
      }
      if (in) out.Add(y, runStart, iv.second);
    }
  }
  out.Normalize();
  return out;
}

// Fills by the even-odd rule: each row's crossings are sorted and taken in pairs, so the segments
// must form closed outlines, and an area enclosed twice stays empty. Only the rows are cut to
// limit, not the columns.
Spans SegmentSpans(const std::vector<std::pair<Point, Point>>& segs, const Rect& limit) {
  Spans s;
  if (segs.empty()) return s;
  int ymin = segs[0].first.v, ymax = ymin;
  for (const auto& sg : segs) {
    ymin = std::min({ymin, int(sg.first.v), int(sg.second.v)});
    ymax = std::max({ymax, int(sg.first.v), int(sg.second.v)});
  }
  ymin = std::max<int>(ymin, limit.top);
  ymax = std::min<int>(ymax, limit.bottom);
  std::vector<double> xs;
  for (int y = ymin; y < ymax; ++y) {
    double yc = y + 0.5;
    xs.clear();
    for (const auto& sg : segs) {
      double y0 = sg.first.v, y1 = sg.second.v, x0 = sg.first.h, x1 = sg.second.h;
      if (y0 == y1) continue;
      if (yc < std::min(y0, y1) || yc >= std::max(y0, y1)) continue;
      // Where the segment meets the row's centre line: from (0, 0) to (4, 8), row 1 has yc = 1.5
      // and x = 0.75.
      xs.push_back(x0 + (yc - y0) * (x1 - x0) / (y1 - y0));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // Takes pixels whose centres lie from the first crossing up to, but not on, the second. A
      // crossing at 0.75 starts at pixel 1, so shapes sharing an edge do not both take a pixel
      // there.
      int a = int(std::ceil(xs[i] - 0.5)), b = int(std::ceil(xs[i + 1] - 0.5));
      s.Add(y, a, b);
    }
  }
  s.Normalize();
  return s;
}

Spans PolySpans(const std::vector<Point>& pts, const Rect& limit) {
  std::vector<std::pair<Point, Point>> segs;
  // The modulo joins the last point back to the first, closing the outline.
  for (size_t i = 0; i < pts.size(); ++i) segs.push_back({pts[i], pts[(i + 1) % pts.size()]});
  return SegmentSpans(segs, limit);
}

// The pixels of the line's path (Bresenham) are kept as the x extent of
// each row; as the path is monotonic in x, the pen's union over the rows a
// pixel row can see is the extent of the first and last of them.
Spans LineSpans(Point from, Point to, Point pen, const Rect& limit) {
  Spans s;
  if (pen.h <= 0 || pen.v <= 0) return s;
  const int ylo = std::min(from.v, to.v), yhi = std::max(from.v, to.v);
  // The starting extremes give way to the first pixel of each row; the path moves at most one row
  // per step, so no row is left unset.
  std::vector<int> mn(size_t(yhi - ylo + 1), INT_MAX), mx(size_t(yhi - ylo + 1), INT_MIN);
  int x0 = from.h, y0 = from.v, x1 = to.h, y1 = to.v;
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  // dy is kept negative, so one error term serves all slopes; both tests below can pass in one
  // round, giving a diagonal step.
  int err = dx + dy;
  for (;;) {
    size_t i = size_t(y0 - ylo);
    mn[i] = std::min(mn[i], x0);
    mx[i] = std::max(mx[i], x0);
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  const int top = std::max<int>(ylo, limit.top), bottom = std::min<int>(yhi + pen.v, limit.bottom);
  for (int y = top; y < bottom; ++y) {
    // A pen pen.v high on path row p reaches rows p to p + pen.v - 1. For path rows 10 to 12 and
    // height 3, pixel row 13 sees path rows 11 and 12.
    int lo = std::max(ylo, y - pen.v + 1) - ylo, hi = std::min(yhi, y) - ylo;
    if (lo > hi) continue;
    // Adding pen.h makes the right end exclusive: a level line from 0 to 3 with a pen 1 wide
    // covers pixels 0 to 3, both ends included.
    s.Add(y, std::min(mn[size_t(lo)], mn[size_t(hi)]), std::max(mx[size_t(lo)], mx[size_t(hi)]) + pen.h);
  }
  return s;
}

}  // namespace qd
