// Rectangles, points, pixel sets and regions.
#include <algorithm>
#include <climits>
#include <cmath>

#include "toolbox/DrawingInternal.h"

namespace qd {

// Saturates instead of wrapping: 40000 becomes 32767, so a coordinate pushed past the edge of the
// 16-bit space stays at that edge and keeps its sign.
int16_t ClampShort(long v) { return int16_t(std::clamp<long>(v, -32768, 32767)); }

// Arguments come as left, top, right, bottom, while Rect is filled as top, left, bottom, right.
// Each edge saturates alone, so left 40000 and right 50000 both become 32767 and the result is
// empty.
Rect MakeRect(long left, long top, long right, long bottom) {
  return Rect{ClampShort(top), ClampShort(left), ClampShort(bottom), ClampShort(right)};
}

bool Spans::Empty() const {
  for (const auto& r : rows)
    if (!r.empty()) return false;
  return true;
}

// rows[i] holds the intervals of row top + i, with x1 exclusive. Rows are added at either end as
// needed: with top 5, adding row 3 puts two empty rows in front and top becomes 3. Intervals stay
// in the order of arrival until Normalize.
void Spans::Add(int y, int x0, int x1) {
  if (x1 <= x0) return;
  if (rows.empty()) {
    top = y;
  } else if (y < top) {
    rows.insert(rows.begin(), size_t(top - y), Intervals{});
    top = y;
  }
  size_t i = size_t(y - top);
  if (i >= rows.size()) rows.resize(i + 1);
  rows[i].push_back({x0, x1});
}

// Sorts, then compacts in place, with w at the last interval kept. Ends are exclusive, so touching
// intervals join too: {5,9} and {0,5} become {0,9}.
static void MergeIntervals(Intervals& iv) {
  if (iv.size() < 2) return;
  std::sort(iv.begin(), iv.end());
  size_t w = 0;
  for (size_t i = 1; i < iv.size(); ++i) {
    if (iv[i].first <= iv[w].second)
      iv[w].second = std::max(iv[w].second, iv[i].second);
    else
      iv[++w] = iv[i];
  }
  iv.resize(w + 1);
}

void Spans::Normalize() {
  for (auto& r : rows) MergeIntervals(r);
}

namespace {

struct Band {
  int top, bottom;
  Intervals xs;
};

// Groups neighbours in the list that share top and bottom. This relies on the banded form: the
// rectangles of a band stand together, left to right, and the bands run downwards.
std::vector<Band> BandsOf(const RectList& rects) {
  std::vector<Band> out;
  for (const Rect& r : rects) {
    if (!out.empty() && out.back().top == r.top && out.back().bottom == r.bottom)
      out.back().xs.push_back({r.left, r.right});
    else
      out.push_back({r.top, r.bottom, {{r.left, r.right}}});
  }
  return out;
}

// Appends a band, joining it to the previous one when they touch and agree.
void PushBand(RectList& out, int top, int bottom, const Intervals& xs) {
  if (xs.empty() || bottom <= top) return;
  // Find the previous band in out.
  size_t n = out.size(), first = n;
  // Walks back over the rectangles that share the last one's top and bottom; first ends at the
  // start of that band.
  while (n && first > 0 && out[first - 1].top == out[n - 1].top && out[first - 1].bottom == out[n - 1].bottom)
    --first;
  // Equal bands that touch become one: 0 to 5 and 5 to 9, both with {2,8}, are kept as 0 to 9.
  if (n && out[n - 1].bottom == top && n - first == xs.size()) {
    bool same = true;
    for (size_t i = 0; i < xs.size(); ++i)
      if (out[first + i].left != xs[i].first || out[first + i].right != xs[i].second) same = false;
    if (same) {
      for (size_t i = first; i < n; ++i) out[i].bottom = ClampShort(bottom);
      return;
    }
  }
  for (const auto& x : xs) out.push_back(MakeRect(x.first, top, x.second, bottom));
}

// Each operation gives false when both inputs are false, so nothing outside both operands enters a
// result.
bool Apply(RgnOp op, bool a, bool b) {
  switch (op) {
    case RgnOp::Union: return a || b;
    case RgnOp::Sect: return a && b;
    case RgnOp::Diff: return a && !b;
    case RgnOp::Xor: return a != b;
  }
  return false;
}

// Cuts the row at every end of either operand; between two neighbouring cuts membership cannot
// change, so testing the left cut is enough. For {0,10} Diff {4,6} the cuts 0, 4, 6, 10 leave
// {0,4} and {6,10}. Both inputs must be sorted and disjoint, since ia and ib only move forward.
Intervals CombineIntervals(const Intervals& a, const Intervals& b, RgnOp op) {
  std::vector<int> xs;
  xs.reserve(2 * (a.size() + b.size()));
  for (const auto& i : a) { xs.push_back(i.first); xs.push_back(i.second); }
  for (const auto& i : b) { xs.push_back(i.first); xs.push_back(i.second); }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Intervals out;
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < xs.size(); ++k) {
    int x = xs[k];
    while (ia < a.size() && a[ia].second <= x) ++ia;
    while (ib < b.size() && b[ib].second <= x) ++ib;
    bool inA = ia < a.size() && a[ia].first <= x;
    bool inB = ib < b.size() && b[ib].first <= x;
    if (!Apply(op, inA, inB)) continue;
    // A piece that starts where the last one ended extends it, so the result has no touching
    // intervals.
    if (!out.empty() && out.back().second == x)
      out.back().second = xs[k + 1];
    else
      out.push_back({x, xs[k + 1]});
  }
  return out;
}

}  // namespace

// The sweep of CombineIntervals turned vertical: between neighbouring band edges both operands
// have constant rows, so one row is combined and pushed for the whole strip. Both lists must be
// banded, and the result is banded again.
RectList Combine(const RectList& a, const RectList& b, RgnOp op) {
  std::vector<Band> ba = BandsOf(a), bb = BandsOf(b);
  std::vector<int> ys;
  for (const auto& x : ba) { ys.push_back(x.top); ys.push_back(x.bottom); }
  for (const auto& x : bb) { ys.push_back(x.top); ys.push_back(x.bottom); }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  RectList out;
  size_t ia = 0, ib = 0;
  static const Intervals kNone;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int y = ys[k];
    while (ia < ba.size() && ba[ia].bottom <= y) ++ia;
    while (ib < bb.size() && bb[ib].bottom <= y) ++ib;
    const Intervals& xa = (ia < ba.size() && ba[ia].top <= y) ? ba[ia].xs : kNone;
    const Intervals& xb = (ib < bb.size() && bb[ib].top <= y) ? bb[ib].xs : kNone;
    PushBand(out, y, ys[k + 1], CombineIntervals(xa, xb, op));
  }
  return out;
}

// Turns each row into a band one high and lets PushBand join equal rows. The intervals are neither
// sorted nor merged here.
RectList FromSpans(const Spans& s) {
  RectList out;
  for (size_t i = 0; i < s.rows.size(); ++i) {
    int y = s.top + int(i);
    Intervals row;
    for (const auto& iv : s.rows[i]) {
      int x0 = std::max(iv.first, -32768), x1 = std::min(iv.second, 32767);
      if (x0 < x1) row.push_back({x0, x1});
    }
    // Row 32767 is left out because its bottom, y + 1, would not fit a coordinate.
    if (y >= -32768 && y < 32767) PushBand(out, y, y + 1, row);
  }
  return out;
}

// An empty or inverted rectangle gives an empty list, not a list with an empty rectangle; EmptyRgn
// looks only at whether the list is empty.
RectList RectListOf(const Rect& r) {
  if (r.right <= r.left || r.bottom <= r.top) return {};
  return {r};
}

// Replaces the rectangles and derives rgnBBox and rgnSize from them, so the three agree. The list
// is taken by value, so it may come from the same region. A null handle changes nothing.
void SetRegion(RgnHandle rgn, RectList rects) {
  if (!rgn || !*rgn) return;
  MacRegion& m = **rgn;
  m.rects = std::move(rects);
  if (m.rects.empty()) {
    m.rgnBBox = Rect{0, 0, 0, 0};
  } else {
    Rect b = m.rects.front();
    for (const Rect& r : m.rects) {
      b.top = std::min(b.top, r.top);
      b.left = std::min(b.left, r.left);
      b.bottom = std::max(b.bottom, r.bottom);
      b.right = std::max(b.right, r.right);
    }
    m.rgnBBox = b;
  }
  size_t size = EncodedRegionSize(m.rects);
  m.rgnSize = int16_t(std::min<size_t>(size, 32767));
}

namespace {

// The inversion lines of a banded list: each (y, xs) toggles the xs from row y on.
std::vector<std::pair<int, std::vector<int>>> InversionLines(const RectList& rects) {
  std::vector<std::pair<int, std::vector<int>>> lines;
  std::vector<int> cur;
  int prevBottom = INT_MIN;
  // Records the edges that differ between the current row and the next: from {0,10} to {0,4,6,10}
  // it writes 4 and 6. Both lists must be sorted for the set difference, and equal rows write no
  // line.
  auto emit = [&](int y, const std::vector<int>& next) {
    std::vector<int> diff;
    std::set_symmetric_difference(cur.begin(), cur.end(), next.begin(), next.end(), std::back_inserter(diff));
    if (!diff.empty()) lines.push_back({y, diff});
    cur = next;
  };
  for (const Band& b : BandsOf(rects)) {
    // A gap below the previous band needs a line of its own that switches its edges off. When
    // bands touch, the next emit carries just the difference.
    if (prevBottom != INT_MIN && prevBottom < b.top) emit(prevBottom, {});
    std::vector<int> next;
    for (const auto& x : b.xs) { next.push_back(x.first); next.push_back(x.second); }
    std::sort(next.begin(), next.end());
    emit(b.top, next);
    prevBottom = b.bottom;
  }
  if (prevBottom != INT_MIN) emit(prevBottom, {});
  return lines;
}

void PutWord(std::vector<uint8_t>& out, int v) {
  out.push_back(uint8_t((v >> 8) & 0xFF));
  out.push_back(uint8_t(v & 0xFF));
}

// The cast through int16_t restores the sign: bytes FF FE give -2.
int GetWord(const uint8_t* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }

}  // namespace

// Ten bytes hold the size and the box, enough for no rectangle or one. Otherwise there are 2 for
// the final end mark and, for each line, 4 for y and its end mark plus 2 per x. A 10 wide band
// over a 4 wide one, both from x 0, has three lines of two edges: 12 + 3 * 8 = 36.
size_t EncodedRegionSize(const RectList& rects) {
  if (rects.size() <= 1) return 10;
  size_t size = 10 + 2;
  for (const auto& l : InversionLines(rects)) size += 4 + 2 * l.second.size();
  return size;
}

// Appends to out without clearing it.
void EncodeRegion(const RectList& rects, std::vector<uint8_t>& out) {
  Rect box{0, 0, 0, 0};
  if (!rects.empty()) {
    box = rects.front();
    for (const Rect& r : rects) {
      box.top = std::min(box.top, r.top);
      box.left = std::min(box.left, r.left);
      box.bottom = std::max(box.bottom, r.bottom);
      box.right = std::max(box.right, r.right);
    }
  }
  size_t size = EncodedRegionSize(rects);
  PutWord(out, int(size));
  PutWord(out, box.top);
  PutWord(out, box.left);
  PutWord(out, box.bottom);
  PutWord(out, box.right);
  if (size == 10) return;
  for (const auto& l : InversionLines(rects)) {
    PutWord(out, l.first);
    for (int x : l.second) PutWord(out, x);
    PutWord(out, 0x7FFF);
  }
  PutWord(out, 0x7FFF);
}

// Rebuilds bands by replaying the toggles, with cur as the edges open at prevY. The result is
// built in out and handed over at the end, so on failure rects is left empty.
bool DecodeRegion(const uint8_t* data, size_t size, RectList* rects) {
  rects->clear();
  if (size < 10) return false;
  size_t rgnSize = uint16_t(data[0] << 8 | data[1]);
  // Bytes after rgnSize are allowed and ignored; the reads below are held to rgnSize, not size.
  if (rgnSize < 10 || rgnSize > size) return false;
  Rect box{int16_t(GetWord(data + 2)), int16_t(GetWord(data + 4)), int16_t(GetWord(data + 6)),
           int16_t(GetWord(data + 8))};
  if (rgnSize == 10) {
    *rects = RectListOf(box);
    return true;
  }
  size_t pos = 10;
  std::vector<int> cur;
  int prevY = INT_MIN;
  RectList out;
  for (;;) {
    if (pos + 2 > rgnSize) return false;
    int y = GetWord(data + pos);
    pos += 2;
    // The same mark ends a line when read as an x and the whole region when read as a y.
    if (y == 0x7FFF) break;
    if (y <= prevY) return false;
    std::vector<int> xs;
    for (;;) {
      if (pos + 2 > rgnSize) return false;
      int x = GetWord(data + pos);
      pos += 2;
      if (x == 0x7FFF) break;
      if (!xs.empty() && x <= xs.back()) return false;
      xs.push_back(x);
    }
    // The edges in cur hold from prevY down to the new y, so a band can be written only once the
    // next line is known.
    if (prevY != INT_MIN && !cur.empty()) {
      Intervals iv;
      for (size_t i = 0; i + 1 < cur.size(); i += 2) iv.push_back({cur[i], cur[i + 1]});
      PushBand(out, prevY, y, iv);
    }
    std::vector<int> next;
    // An x already open is closed and a new one is opened: {0,10} toggled by {4,6} gives
    // {0,4,6,10}.
    std::set_symmetric_difference(cur.begin(), cur.end(), xs.begin(), xs.end(), std::back_inserter(next));
    cur = std::move(next);
    // Edges are paired as left and right, so an odd count has no meaning.
    if (cur.size() % 2) return false;
    prevY = y;
  }
  // The last line must close every edge, or the open band would have no bottom.
  if (!cur.empty()) return false;
  *rects = std::move(out);
  return true;
}

Spans ToSpans(const RectList& rects) {
  Spans s;
  for (const Rect& r : rects)
    for (int y = r.top; y < r.bottom; ++y) s.Add(y, r.left, r.right);
  s.Normalize();
  return s;
}

}  // namespace qd

using namespace qd;

// ---- Rectangles and points ----

void SetRect(Rect* r, short left, short top, short right, short bottom) {
  if (r) *r = Rect{top, left, bottom, right};
}

// Edges clamp separately, so a rectangle pushed over the edge shrinks: 32760 to 32766 moved by 10
// becomes 32767 to 32767, which is empty.
void OffsetRect(Rect* r, short dh, short dv) {
  if (!r) return;
  r->left = ClampShort(long(r->left) + dh);
  r->right = ClampShort(long(r->right) + dh);
  r->top = ClampShort(long(r->top) + dv);
  r->bottom = ClampShort(long(r->bottom) + dv);
}

// Positive amounts shrink, negative ones grow. Edges that meet or cross give the zero rectangle: 0
// to 10 inset by 6 would be 6 to 4.
void InsetRect(Rect* r, short dh, short dv) {
  if (!r) return;
  *r = MakeRect(long(r->left) + dh, long(r->top) + dv, long(r->right) - dh, long(r->bottom) - dv);
  if (EmptyRect(r)) *r = Rect{0, 0, 0, 0};
}

// Rectangles that only touch do not intersect, and dst then becomes the zero rectangle. The result
// is built in a local, so dst may be a or b.
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst) {
  if (!a || !b) return false;
  Rect r{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
         std::min(a->right, b->right)};
  bool ok = r.left < r.right && r.top < r.bottom;
  if (dst) *dst = ok ? r : Rect{0, 0, 0, 0};
  return ok;
}

// Empty operands are not skipped: joining the zero rectangle with one at 50 to 60 reaches back to
// 0. InsetAxis passes the same box as source and dst.
void UnionRect(const Rect* a, const Rect* b, Rect* dst) {
  if (!a || !b || !dst) return;
  *dst = Rect{std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
              std::max(a->right, b->right)};
}

// Left and top are inside, right and bottom are not: 0 to 10 holds 9 but not 10.
Boolean PtInRect(Point pt, const Rect* r) {
  return r && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

Boolean EqualRect(const Rect* a, const Rect* b) {
  return a && b && a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

Boolean EmptyRect(const Rect* r) { return !r || r->bottom <= r->top || r->right <= r->left; }

void SetPt(Point* pt, short h, short v) {
  if (pt) *pt = Point{v, h};
}

void AddPt(Point src, Point* dst) {
  if (!dst) return;
  dst->h = ClampShort(long(dst->h) + src.h);
  dst->v = ClampShort(long(dst->v) + src.v);
}

// Subtracts src from dst: 10 in dst and 3 in src leave 7.
void SubPt(Point src, Point* dst) {
  if (!dst) return;
  dst->h = ClampShort(long(dst->h) - src.h);
  dst->v = ClampShort(long(dst->v) - src.v);
}

// ---- Regions ----

RgnHandle NewRgn() {
  // A handle is two allocations, the master pointer and the region it points to; DisposeRgn frees
  // both.
  MacRegion** h = new MacRegion*;
  *h = new MacRegion;
  return h;
}

void DisposeRgn(RgnHandle rgn) {
  if (!rgn) return;
  delete *rgn;
  delete rgn;
}

void RectRgn(RgnHandle rgn, const Rect* r) {
  if (r) SetRegion(rgn, RectListOf(*r));
}

void SetRectRgn(RgnHandle rgn, short left, short top, short right, short bottom) {
  SetRegion(rgn, RectListOf(Rect{top, left, bottom, right}));
}

void SetEmptyRgn(RgnHandle rgn) { SetRegion(rgn, {}); }

void CopyRgn(RgnHandle src, RgnHandle dst) {
  if (src && *src && src != dst) SetRegion(dst, (*src)->rects);
}

// Combine finishes its list before SetRegion writes, so dst may be either operand. A null operand
// leaves dst as it was.
static void CombineRgn(RgnHandle a, RgnHandle b, RgnHandle dst, RgnOp op) {
  if (!a || !*a || !b || !*b) return;
  SetRegion(dst, Combine((*a)->rects, (*b)->rects, op));
}

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { CombineRgn(a, b, dst, RgnOp::Union); }
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { CombineRgn(a, b, dst, RgnOp::Sect); }
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { CombineRgn(a, b, dst, RgnOp::Diff); }

void OffsetRgn(RgnHandle rgn, short dh, short dv) {
  if (!rgn || !*rgn) return;
  RectList rects = (*rgn)->rects;
  for (Rect& r : rects) OffsetRect(&r, dh, dv);
  // Clamping at the edges of the coordinate space may join or empty bands.
  RectList out;
  // Moved rectangles go in one at a time because clamping may have broken the banded order; the
  // union restores it, and RectListOf drops those clamped to nothing.
  for (const Rect& r : rects) out = Combine(out, RectListOf(r), RgnOp::Union);
  SetRegion(rgn, std::move(out));
}

namespace {

// Grows every rectangle by g horizontally (vertical false) or vertically.
RectList Dilate(const RectList& rects, int g, bool vertical) {
  RectList out;
  for (const Rect& r : rects) {
    Rect grown = vertical ? MakeRect(r.left, long(r.top) - g, r.right, long(r.bottom) + g)
                          : MakeRect(long(r.left) - g, r.top, long(r.right) + g, r.bottom);
    // Grown rectangles may overlap, so they are joined by union rather than listed side by side.
    out = Combine(out, RectListOf(grown), RgnOp::Union);
  }
  return out;
}

// A positive d shrinks, a negative one grows. For 0 to 10 with d 2 the frame is -3 to 13; the
// outside, -3 to 0 and 10 to 13, grows to -5 to 2 and 8 to 15, which leaves 2 to 8. Holes count as
// outside, so they widen.
RectList InsetAxis(const RectList& rects, int d, bool vertical) {
  if (d == 0 || rects.empty()) return rects;
  if (d < 0) return Dilate(rects, -d, vertical);
  // Shrinking: what is left after growing the outside.
  Rect box = rects.front();
  for (const Rect& r : rects) UnionRect(&box, &r, &box);
  Rect frame = MakeRect(long(box.left) - d - 1, long(box.top) - d - 1, long(box.right) + d + 1,
                        long(box.bottom) + d + 1);
  RectList outside = Combine(RectListOf(frame), rects, RgnOp::Diff);
  return Combine(rects, Dilate(outside, d, vertical), RgnOp::Diff);
}

}  // namespace

void InsetRgn(RgnHandle rgn, short dh, short dv) {
  if (!rgn || !*rgn) return;
  RectList r = InsetAxis((*rgn)->rects, dh, false);
  SetRegion(rgn, InsetAxis(r, dv, true));
}

Boolean PtInRgn(Point pt, RgnHandle rgn) {
  if (!rgn || !*rgn) return false;
  for (const Rect& r : (*rgn)->rects)
    if (PtInRect(pt, &r)) return true;
  return false;
}

Boolean EmptyRgn(RgnHandle rgn) { return !rgn || !*rgn || (*rgn)->rects.empty(); }

// ---- Region recording ----

struct QvRegionRecorder {
  std::vector<std::pair<Point, Point>> segments;
  RectList shapes;  // outlines of closed shapes, joined by exclusive or
};

void OpenRgn() {
  GrafPtr port = QvCurrentPort();
  // A set rgnSave means recording is on. A second call returns before HidePen, so the one ShowPen
  // in CloseRgn balances it.
  if (!port || port->rgnSave) return;
  port->rgnSave = new QvRegionRecorder;
  HidePen();
}

void CloseRgn(RgnHandle dst) {
  GrafPtr port = QvCurrentPort();
  if (!port || !port->rgnSave) return;
  QvRegionRecorder* rec = port->rgnSave;
  // Detaching the recorder ends the recording before the region is built; rec is owned here until
  // the delete, which is reached even for a null dst.
  port->rgnSave = nullptr;
  ShowPen();
  Spans lines = SegmentSpans(rec->segments, kEverywhere);
  // Exclusive or cancels what the lines and the shapes both cover.
  SetRegion(dst, Combine(FromSpans(lines), rec->shapes, RgnOp::Xor));
  delete rec;
}

namespace qd {

void RgnRecSegment(GrafPtr port, Point from, Point to) {
  if (port && port->rgnSave) port->rgnSave->segments.push_back({from, to});
}

// Shapes are joined as they arrive: one inside another cuts a hole, and the same outline twice
// leaves nothing.
void RgnRecShape(GrafPtr port, const Spans& outline) {
  if (port && port->rgnSave) port->rgnSave->shapes = Combine(port->rgnSave->shapes, FromSpans(outline), RgnOp::Xor);
}

}  // namespace qd
