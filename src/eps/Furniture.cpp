// Straight-line furniture around a symbol (frames, bearer bars, the top line,
// end bars, the small-EAN bracket, cut marks) and the line and oval items.
// From Illustrator 3 upwards, in HP Indigo output and in PDF a frame, bearer
// or ring is a filled shape of exact width; in the older flavours a stroked
// path. End bars, brackets, cut marks and lines are always stroked.
#include <cmath>
#include <utility>

#include "state/Shared.h"
#include "eps/Eps.h"

namespace {

const char* LineTo() { return ill == kIllPdf ? "%f %f l\r" : "%f %f L\r"; }
const char* LineToInt() { return ill == kIllPdf ? "%d %d l\r" : "%d %d L\r"; }

// A closed path of four corners after its first point, filled-form operators.
void Corners(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
  EpsPrintf("%f %f m\r", x0, y0);
  EpsPrintf("%f %f l\r", x1, y1);
  EpsPrintf("%f %f l\r", x2, y2);
  EpsPrintf("%f %f l\r", x3, y3);
  EpsPrintf("%f %f l\r", x0, y0);
}

void CompoundStart() {
  if (ill != kIllPdf) TEInsert2("*u\r");
}

void CompoundEnd() {
  if (ill != kIllPdf) TEInsert2("*U\r");
}

// The outer path of a ring: closed with "h" in PDF, where the fill of the
// inner path then paints both.
void OuterPathEnd() { TEInsert2(ill == kIllPdf ? "h\r" : "f\r"); }

// A stroked segment in whole points.
void Segment(int x1, int y1, int x2, int y2) {
  EpsPrintf("%d %d m\r", x1, y1);
  EpsPrintf(LineToInt(), x2, y2);
  TEInsert2("S\r");
}

// The outline of the ellipse inscribed in (left, top, right, bottom), page
// coordinates, as four curve segments in whole points. Counter-clockwise it
// starts at the top and goes down the left side; clockwise it starts at the
// left and goes along the top.
void Ellipse(double left, double top, double right, double bottom, bool counterClockwise, const char* op) {
  constexpr double kappa = 0.5522847498;
  const double cx = (left + right) / 2, cy = (top + bottom) / 2;
  const double kx = (right - left) / 2 * kappa, ky = (top - bottom) / 2 * kappa;
  auto r = [](double v) { return int(std::lround(v)); };
  // The four quarter points in counter-clockwise order from the top, each
  // with the control points that lead into it from the previous one.
  struct Quarter {
    double c1x, c1y, c2x, c2y, x, y;
  };
  const Quarter ccw[4] = {{cx - kx, top, left, cy + ky, left, cy},
                          {left, cy - ky, cx - kx, bottom, cx, bottom},
                          {cx + kx, bottom, right, cy - ky, right, cy},
                          {right, cy + ky, cx + kx, top, cx, top}};
  const Quarter cw[4] = {{left, cy + ky, cx - kx, top, cx, top},
                         {cx + kx, top, right, cy + ky, right, cy},
                         {right, cy - ky, cx + kx, bottom, cx, bottom},
                         {cx - kx, bottom, left, cy - ky, left, cy}};
  const Quarter* q = counterClockwise ? ccw : cw;
  if (counterClockwise) EpsPrintf("%d %d m\r", r(cx), r(top));
  else EpsPrintf("%d %d m\r", r(left), r(cy));
  for (int i = 0; i < 4; ++i)
    EpsPrintf("%d %d %d %d %d %d %s\r", r(q[i].c1x), r(q[i].c1y), r(q[i].c2x), r(q[i].c2y), r(q[i].x), r(q[i].y), op);
}

}  // namespace

int DrawPostBox(double x1, double y1, double x2, double y2, double w) {
  // Rectangle items give their top edge first; the frame is the same either way.
  if (y1 > y2) std::swap(y1, y2);
  if (QvFilledFrames()) {
    // Every side w wide and centred on its edge, as the stroke of the older
    // flavours lies: the same frame and box in every flavour and in PDF.
    x1 -= w / 2;
    x2 += w / 2;
    y1 -= w / 2;
    y2 += w / 2;
    TEInsert2("0 w\r");
    doColour(3);
    CompoundStart();
    Corners(x1, y1, x1, y2, x2, y2, x2, y1);
    OuterPathEnd();
    Corners(x1 + w, y1 + w, x2 - w, y1 + w, x2 - w, y2 - w, x1 + w, y2 - w);
    TEInsert2("f\r");
    CompoundEnd();
    return 0;
  }
  doColour(2);
  // The exact width (whole widths as whole numbers): a frame as wide as the
  // filled forms draw it, so that every flavour has the same box.
  if (w == std::trunc(w)) EpsPrintf("%d w\r", int(w));
  else EpsPrintf("%f w\r", w);
  EpsPrintf("%f %f m\r", x1, y1);
  EpsPrintf(LineTo(), x1, y2);
  EpsPrintf(LineTo(), x2, y2);
  EpsPrintf(LineTo(), x2, y1);
  EpsPrintf(LineTo(), x1, y1);
  TEInsert2("s\r");
  EpsPrintf("%f %f m\rS\r\r", x1 + (x2 - x1) / 2, y1 + (y2 - y1) / 2);
  return 0;
}

int DrawPostPara(double x1, double y1, double x2, double y2, double w) {
  const bool bottom = para == 0 || end_bars == 0;
  if (QvFilledFrames()) {
    y1 -= w / 2;
    x1 -= w / 2;
    x2 += w / 2;
    y2 += w / 2;
    TEInsert2("0 w\r");
    doColour(3);
    if (bottom) {
      Corners(x1, y1, x1, y1 + w, x2, y1 + w, x2, y1);
      TEInsert2("f\r");
    }
    Corners(x1, y2, x2, y2, x2, y2 - w, x1, y2 - w);
    TEInsert2("f\r");
    return 0;
  }
  doColour(2);
  EpsPrintf("%d w\r", int(w));
  if (bottom) Segment(int(x1), int(y1), int(x2), int(y1));
  Segment(int(x2), int(y2), int(x1), int(y2));
  TEInsert2("\r");
  return 0;
}

int DrawPostTopLine(int x1, int y1, int x2, int y2, int w) {
  (void)y1;  // the line runs along y2 only
  if (QvFilledFrames()) {
    x1 -= w / 2;
    x2 += w / 2;
    y2 += w / 2 + 2;
    TEInsert2("0 w\r");
    doColour(3);
    Corners(x1, y2, x2, y2, x2, y2 - w, x1, y2 - w);
    TEInsert2("f\r");
    return 0;
  }
  doColour(2);
  EpsPrintf("%d w\r", w);
  Segment(x2, y2, x1, y2);
  TEInsert2("\r");
  return 0;
}

int DrawPostEnd(double x1, double y1, double x2, double y2, int w) {
  doColour(2);
  EpsPrintf("%d w\r", w);
  Segment(int(x1), int(y1), int(x1), int(y2));
  Segment(int(x2), int(y1), int(x2), int(y2));
  TEInsert2("\r");
  return 0;
}

int DrawPostSmallItem(int x1, int y1, int x2, int y2, int w) {
  doColour(2);
  EpsPrintf("%d w\r", w);
  const char* to = LineToInt();
  EpsPrintf("%d %d m\r", x1, y2);
  EpsPrintf(to, x1, y1);
  TEInsert2("s\r");
  EpsPrintf("%d %d m\r", x1, y1);
  EpsPrintf(to, x2, y1);
  TEInsert2("s\r");
  EpsPrintf("%d %d m\r", x2, y1);
  EpsPrintf(to, x2, y2);
  TEInsert2("s\r");
  EpsPrintf("%d %d m\rS\r\r", x1 + (x2 - x1) / 2, y1 + (y2 - y1) / 2);
  return 0;
}

int DrawPostCutMarks(int x1, int y1, int x2, int y2, int w) {
  doColour(2);
  EpsPrintf("%d w\r", w);
  const char* to = LineToInt();
  const int marks[4][6] = {{x1, y1 + 10, x1 + 10, y1 + 10, x1 + 10, y1},
                           {x1, y2 - 10, x1 + 10, y2 - 10, x1 + 10, y2},
                           {x2, y1 + 10, x2 - 10, y1 + 10, x2 - 10, y1},
                           {x2, y2 - 10, x2 - 10, y2 - 10, x2 - 10, y2}};
  for (const auto& m : marks) {
    EpsPrintf("%d %d m\r", m[0], m[1]);
    EpsPrintf(to, m[2], m[3]);
    EpsPrintf(to, m[4], m[5]);
    TEInsert2("S\r");
  }
  return 0;
}

int DrawPostLine(int top, int left, int right, int bottom, int w) {
  doColour(2);
  EpsPrintf("%d w\r", w);
  Segment(left, top, right, bottom);
  TEInsert2("\r");
  return 0;
}

int FillPostCircle(int left, int top, int right, int bottom, int w) {
  EpsPrintf("%d w\r", w);
  Ellipse(left, top, right, bottom, true, ill == kIllPdf ? "c" : "C");
  TEInsert2("f\r");
  return 0;
}

int DrawPostCircle(int left, int top, int right, int bottom, int w) {
  if (QvFilledFrames()) {
    const int d = w / 2;
    const int in = w - d;
    TEInsert2("0 w\r");
    doColour(3);
    CompoundStart();
    Ellipse(left - d, top + d, right + d, bottom - d, true, "c");
    OuterPathEnd();
    Ellipse(left + in, top - in, right - in, bottom + in, false, "c");
    TEInsert2("f\r");
    CompoundEnd();
    return 0;
  }
  doColour(2);
  EpsPrintf("%d w\r", w);
  Ellipse(left, top, right, bottom, true, "C");
  TEInsert2("s\r");
  EpsPrintf("%d %d m\rS\r\r", left + (right - left) / 2, top + (bottom - top) / 2);
  return 0;
}
