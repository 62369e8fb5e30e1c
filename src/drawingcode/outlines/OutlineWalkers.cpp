// The two outline walkers of the glyph-outline demonstration: FreeType's
// outline decomposition hands over lines, conic (quadratic) and cubic
// curves; the quadratic walker takes a cubic as two quadratic halves, the
// cubic walker takes a quadratic raised to a cubic. Each strokes into the
// Cairo context given, or with the port's pen (curves as straight lines).
#include "drawingcode/outlines/OutlineDemo.h"

#include <unistd.h>

#include <cstdio>

#include "toolbox/FreeTypeLibrary.h"

namespace {

// The casts to short cut the fraction toward zero, so a segment from x 10.9 to 12.2 is drawn from
// 10 to 12.
void PenSegment(float x1, float y1, float x2, float y2) {
  MoveTo(short(x1), short(y1));
  LineTo(short(x2), short(y2));
  if (gAnimateQDSegments) usleep(10000);
}

// The callers count before they filter, so a skipped zero-length line is still counted.
void CountQuadratic(QuadraticWalker* w, bool curve) {
  if (gOutputNumSegments) ++w->segments;
  if (gOutputNumOps) ++(curve ? w->curves : w->lines);
}

// A move counts as an operation but not as a segment, since it draws nothing.
void CountCubic(CubicWalker* w, int kind) {  // 0 move, 1 line, 2 curve
  if (gOutputNumSegments && kind != 0) ++w->segments;
  if (gOutputNumOps) ++(kind == 0 ? w->moves : kind == 1 ? w->lines : w->curves);
}

// A point of the outline in the port's coordinates.
struct P {
  float x, y;
};

template <class Walker>
P At(const Walker* w, const FT_Vector* v) {
  // FreeType's y grows upwards and the port's downwards, hence the minus: with the origin at (10,
  // 100) the vector (64, 128) becomes (11, 98).
  return P{w->originX + float(v->x) / 64.0f, w->originY - float(v->y) / 64.0f};
}

// FreeType passes only the new points of a segment, so the state remembers where the last one
// ended; open tells whether a contour has begun and not yet been closed.
struct QuadraticState {
  QuadraticWalker* w;
  P current;
  bool open;
};

int QMove(const FT_Vector* to, void* user) {
  auto* s = static_cast<QuadraticState*>(user);
  // FreeType has no callback for the end of a contour, so the next move closes the previous one
  // and WalkQuadratic closes the last.
  if (s->open) MyQuadraticClosePathProc(s->w);
  MyQuadraticNewPathProc(s->w);
  s->current = At(s->w, to);
  s->open = true;
  // Zero tells FreeType to go on; any other value would stop the decomposition.
  return 0;
}

int QLine(const FT_Vector* to, void* user) {
  auto* s = static_cast<QuadraticState*>(user);
  const P p = At(s->w, to);
  MyQuadraticLineProc(s->w, s->current.x, s->current.y, p.x, p.y);
  s->current = p;
  return 0;
}

int QConic(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* s = static_cast<QuadraticState*>(user);
  const P c = At(s->w, control), p = At(s->w, to);
  MyQuadraticCurveProc(s->w, s->current.x, s->current.y, c.x, c.y, p.x, p.y);
  s->current = p;
  return 0;
}

// A cubic as two quadratics: each half of the curve (split at t = 1/2) with
// the control point that matches its end tangents best.
int QCubic(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
  auto* s = static_cast<QuadraticState*>(user);
  const P p0 = s->current, p1 = At(s->w, control1), p2 = At(s->w, control2), p3 = At(s->w, to);
  auto mid = [](P a, P b) { return P{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  // Repeated halving (de Casteljau): m is the curve's point at t = 1/2, and the halves have the
  // controls a, ab and bc, c.
  const P a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3), ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
  // Treating a half as a raised quadratic gives two values for its control point, (3a - p0) / 2
  // and (3ab - m) / 2; this is their average. For x values 0, 0, 8, 8 the split gives a = 0, ab =
  // 2 and m = 4, so q1.x is (6 - 4) / 4 = 0.5, and q2.x is 7.5.
  const P q1{(3 * (a.x + ab.x) - (p0.x + m.x)) / 4, (3 * (a.y + ab.y) - (p0.y + m.y)) / 4};
  const P q2{(3 * (bc.x + c.x) - (m.x + p3.x)) / 4, (3 * (bc.y + c.y) - (m.y + p3.y)) / 4};
  MyQuadraticCurveProc(s->w, p0.x, p0.y, q1.x, q1.y, m.x, m.y);
  MyQuadraticCurveProc(s->w, m.x, m.y, q2.x, q2.y, p3.x, p3.y);
  s->current = p3;
  return 0;
}

struct CubicState {
  CubicWalker* w;
  bool open;
};

int CMove(const FT_Vector* to, void* user) {
  auto* s = static_cast<CubicState*>(user);
  if (s->open) MyCubicClosePathProc(s->w);
  const P p = At(s->w, to);
  MyCubicMoveToProc(s->w, p.x, p.y);
  s->open = true;
  return 0;
}

int CLine(const FT_Vector* to, void* user) {
  auto* s = static_cast<CubicState*>(user);
  const P p = At(s->w, to);
  MyCubicLineToProc(s->w, p.x, p.y);
  return 0;
}

// A quadratic raised to a cubic (exactly the same curve).
int CConic(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* s = static_cast<CubicState*>(user);
  const P p0{s->w->currentX, s->w->currentY}, c = At(s->w, control), p = At(s->w, to);
  // Each control lies two thirds of the way from its end point to the quadratic's control: x
  // values 0, 6 and 12 give controls at 4 and 8. The start is the walker's current point, so the
  // procs must update it after every segment, drawn or not.
  MyCubicCurveToProc(s->w, p0.x + 2 * (c.x - p0.x) / 3, p0.y + 2 * (c.y - p0.y) / 3, p.x + 2 * (c.x - p.x) / 3,
                     p.y + 2 * (c.y - p.y) / 3, p.x, p.y);
  return 0;
}

int CCubic(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
  auto* s = static_cast<CubicState*>(user);
  const P c1 = At(s->w, control1), c2 = At(s->w, control2), p = At(s->w, to);
  MyCubicCurveToProc(s->w, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
  return 0;
}

}  // namespace

// Only notes that a move is due; the first segment actually drawn into Cairo makes it, from its
// own start point.
void MyQuadraticNewPathProc(QuadraticWalker* w) { w->newPath = true; }

void MyQuadraticLineProc(QuadraticWalker* w, float x1, float y1, float x2, float y2) {
  CountQuadratic(w, false);
  // Leaving before newPath is cleared keeps the move pending for the next segment, which starts at
  // the same point.
  if (gFilterDegenerates && x1 == x2 && y1 == y2) return;
  if (w->cr) {
    if (w->newPath) {
      QvCairo().cairo_move_to(w->cr, x1, y1);
      w->newPath = false;
    }
    QvCairo().cairo_line_to(w->cr, x2, y2);
  } else {
    PenSegment(x1, y1, x2, y2);
  }
}

void MyQuadraticCurveProc(QuadraticWalker* w, float x1, float y1, float cx, float cy, float x2, float y2) {
  CountQuadratic(w, true);
  if (w->cr) {
    if (w->newPath) {
      QvCairo().cairo_move_to(w->cr, x1, y1);
      w->newPath = false;
    }
    // Cairo draws cubics: the quadratic's controls raised by two thirds.
    QvCairo().cairo_curve_to(w->cr, x1 + 2 * (cx - x1) / 3, y1 + 2 * (cy - y1) / 3, x2 + 2 * (cx - x2) / 3,
                   y2 + 2 * (cy - y2) / 3, x2, y2);
  } else {
    PenSegment(x1, y1, x2, y2);
  }
}

void MyQuadraticClosePathProc(QuadraticWalker* w) {
  // No closing segment is added, because FreeType has already led the contour back to its start.
  // The Cairo path is only built here and shows once the context is stroked.
  w->newPath = true;
  if (gOutputNumSegments) std::printf("Numer of quadratic curve segments was %d\n", w->segments);
  if (gOutputNumOps) {
    std::printf("Numer of quadratic LineTos was %d\n", w->lines);
    std::printf("Numer of quadratic CurveTos was %d\n", w->curves);
  }
  // Cleared for the next contour, so each printed figure covers one contour.
  w->segments = w->lines = w->curves = 0;
}

void MyCubicMoveToProc(CubicWalker* w, float x, float y) {
  CountCubic(w, 0);
  if (w->cr) QvCairo().cairo_move_to(w->cr, x, y);
  else MoveTo(short(x), short(y));
  w->currentX = x;
  w->currentY = y;
}

void MyCubicLineToProc(CubicWalker* w, float x, float y) {
  CountCubic(w, 1);
  if (!(gFilterDegenerates && x == w->currentX && y == w->currentY)) {
    if (w->cr) QvCairo().cairo_line_to(w->cr, x, y);
    else PenSegment(w->currentX, w->currentY, x, y);
  }
  w->currentX = x;
  w->currentY = y;
}

void MyCubicCurveToProc(CubicWalker* w, float c1x, float c1y, float c2x, float c2y, float x, float y) {
  CountCubic(w, 2);
  if (w->cr) QvCairo().cairo_curve_to(w->cr, c1x, c1y, c2x, c2y, x, y);
  else PenSegment(w->currentX, w->currentY, x, y);
  w->currentX = x;
  w->currentY = y;
}

void MyCubicClosePathProc(CubicWalker* w) {
  if (gOutputNumSegments) std::printf("Numer of cubic curve segments was %d\n", w->segments);
  if (gOutputNumOps) {
    std::printf("Numer of cubic MoveTos was %d\n", w->moves);
    std::printf("Numer of cubic LineTos was %d\n", w->lines);
    std::printf("Numer of cubic CurveTos was %d\n", w->curves);
  }
  w->segments = w->moves = w->lines = w->curves = 0;
}

void WalkQuadratic(const FT_Outline* outline, QuadraticWalker* w) {
  // The two zeros are FreeType's shift and delta, which leave the coordinates as they are; At does
  // the scaling.
  static const FT_Outline_Funcs funcs = {QMove, QLine, QConic, QCubic, 0, 0};
  QuadraticState s{w, {0, 0}, false};
  QvFreeType().FT_Outline_Decompose(const_cast<FT_Outline*>(outline), &funcs, &s);
  // An outline without contours never sets open, so nothing is closed or printed.
  if (s.open) MyQuadraticClosePathProc(w);
}

void WalkCubic(const FT_Outline* outline, CubicWalker* w) {
  static const FT_Outline_Funcs funcs = {CMove, CLine, CConic, CCubic, 0, 0};
  CubicState s{w, false};
  QvFreeType().FT_Outline_Decompose(const_cast<FT_Outline*>(outline), &funcs, &s);
  if (s.open) MyCubicClosePathProc(w);
}
