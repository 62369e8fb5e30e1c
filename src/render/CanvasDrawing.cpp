// What the renderer draws for the label canvas: the blank label behind the
// items, the grid, and the zoom and layer panels of the canvas's foot.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/Render.h"
#include "support/Support.h"
#include "toolbox/Fonts.h"
#include "toolbox/Windows.h"

namespace {

// Draws on whatever port is current, so the caller sets the port first, and pen and font settings
// made here stay behind for later drawing. For a label, renderLabel calls DrawLabelBackground and
// then DrawGrid ahead of the items, so the grid lies over the erased shape and the items over
// both. Those two convert points to the render's units with QvDrawingScale, while the two panels
// use unscaled port units. The redraw hook stands apart: renderLabel calls QvRedrawCanvas near the
// end of a window render.
void (*sCanvasRedraw)() = nullptr;

void stroke(int h0, int v0, int h1, int v1) {
  MoveTo(short(h0), short(v0));
  LineTo(short(h1), short(v1));
}

void geneva9(Style face) {
  static const unsigned char kGeneva[] = {6, 'G', 'e', 'n', 'e', 'v', 'a'};
  short f = 0;
  GetFNum(kGeneva, &f);
  TextFont(f);
  TextSize(9);
  TextFace(face);
}

}  // namespace

void QvSetCanvasHooks(void (*redraw)()) { sCanvasRedraw = redraw; }

// Does nothing until a hook is set. After a window render it is called while PICout2's re-entry
// guard is still up, so a hook that calls PICout2 gets 0 back at once.
void QvRedrawCanvas() {
  if (sCanvasRedraw) sCanvasRedraw();
}

void DrawLabelBackground(short x, short y, int dest) {
  RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
  if (dest == kDrawWindow)
    back = RGBColor{(unsigned short)labelBack.backRed, (unsigned short)labelBack.backGreen,
                    (unsigned short)labelBack.backBlue};
  RGBBackColor(&back);
  PenSize(1, 1);
  // Stored sizes are tenths of a point: 1000 by 500 gives W 100, H 50 and S 50, the side used for
  // a square or circle.
  const unsigned W = unsigned(labelBack.labelWidth) / 10, H = unsigned(labelBack.labelHeight) / 10;
  const unsigned S = std::min(W, H);
  const int shape = labelBack.shapeFlags & 0xFF;
  Rect r;
  if (shape == kShapeSquare || shape == kShapeCircle)
    SetRect(&r, short(x - 1), short(y - 1), short(x + S + 1), short(y + S + 1));
  else
    SetRect(&r, short(x - 1), short(y - 1), short(x + W + 1), short(y + H + 1));
  // At the render's units (the print's scale, or the canvas picture's).
  const double k = QvDrawingScale();
  // The margin of 1 is added before scaling, so it grows with the shape: edges -1 and 101 become
  // -2 and 202 at k = 2.
  if (k != 1) ScaleDoubleRect(&r, k);
  const bool canvas = dest == kDrawWindow;
  switch (shape) {
    case kShapeRect:
    case kShapeSquare:
      EraseRect(&r);
      if (canvas) ThreeD(&r, 1);
      break;
    case kShapeOval:
    case kShapeCircle:
      EraseOval(&r);
      if (canvas) {
        Rect g = r;
        InsetRect(&g, -1, -1);
        setForeDkGrey();
        // Arc angles run clockwise from the top, so 0 to 270 leaves the upper left quarter open.
        FrameArc(&g, 0, 270);
      }
      break;
    case kShapeRoundRect: {
      const int c = int(std::lround(15 * k)), h = int(std::lround(7 * k));
      EraseRoundRect(&r, short(c), short(c));
      if (canvas) {
        setForeDkGrey();
        stroke(r.left + h, r.bottom, r.right - h, r.bottom);
        Rect corner;
        // One unit beyond the edges, because FrameArc draws inside its rectangle while the strokes
        // hang right of and below their coordinates; the arc then meets both lines.
        SetRect(&corner, short(r.right - c), short(r.bottom - c), short(r.right + 1), short(r.bottom + 1));
        FrameArc(&corner, 90, 90);
        stroke(r.right, r.bottom - h, r.right, r.top + h);
      }
      break;
    }
    case kShapeWindow:
      EraseRect(&r);
      if (canvas) {
        setForeDkGrey();
        stroke(r.left, r.bottom, r.right, r.bottom);
        stroke(r.right, r.top, r.right, r.bottom);
        Rect inner;
        inner.top = short(std::trunc(r.bottom * 0.39032006245121004));
        inner.bottom = short(std::trunc(r.bottom * 0.7802197802197802));
        inner.left = short(r.right / 6);
        inner.right = short(std::trunc(r.right - r.right / 6));
        setGrey();
        ThreeD(&inner, 1);
        ForeColor(blackColor);
        FrameRect(&inner);
      }
      break;
    default:
      break;
  }
  ForeColor(blackColor);
  setWhite();
}

void DrawGrid(WindowPtr window) {
  if (!window || LeGrid[1] <= 0 || LeGrid[0] <= 0) return;
  Rect all;
  GetWindowPortBounds(window, &all);
  setForeGrey();
  PenSize(1, 1);
  // At the render's units: the picture of a label is finer than points.
  const double k = QvDrawingScale();
  all.right = short(std::min(32767.0, all.right * k));
  all.bottom = short(std::min(32767.0, all.bottom * k));
  // A step of at least 1 keeps the loops advancing when a small grid truncates to 0.
  const int s = std::max(1, int(LeGrid[1] * k)), t = std::max(1, int(LeGrid[0] * k));
  for (int x = s;; x += s) {
    stroke(x, all.top, x, all.bottom);
    // Tested after drawing, so one line falls on or past the edge: width 100 and step 30 draw 30,
    // 60, 90 and 120.
    if (x >= all.right) break;
  }
  for (int y = t;; y += t) {
    stroke(all.left, y, all.right, y);
    if (y >= all.bottom) break;
  }
  ForeColor(blackColor);
}

void drawScalePanel(int y, int zoom) {
  PenMode(patCopy);
  Rect panel;
  SetRect(&panel, 0, short(y - 16), 60, short(y));
  setGrey();
  EraseRect(&panel);
  ForeColor(blackColor);
  FrameRect(&panel);
  ForeColor(whiteColor);
  stroke(1, y - 15, 58, y - 15);
  for (int x : {1, 17, 33}) stroke(x, y - 15, x, y - 2);
  ForeColor(blackColor);
  stroke(16, y - 16, 16, y - 1);
  stroke(32, y - 16, 32, y - 1);
  DrawSICN(128, 3, Point{short(y - 16), 1});
  DrawSICN(128, 4, Point{short(y - 16), 17});
  Rect face;
  SetRect(&face, 33, short(y - 16), 60, short(y));
  ThreeD(&face, 0);
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%d", zoom);
  geneva9(normal);
  TextMode(srcOr);
  const short w = TextWidth(digits, 0, short(n));
  // The number is centred in the 27 units right of the icons: a width of 13 starts at 33 + 7 = 40.
  MoveTo(short(33 + (27 - w) / 2), short(y - 4));
  DrawText(digits, 0, short(n));
}

void drawTabPanel(int y, int x) {
  const int layer = guideLayer;
  for (int t = 0; t < 2; ++t) {
    const int left = x + 45 * t;
    // Layer 0 marks the first tab as current, any other value the second.
    const bool current = (layer == 0) == (t == 0);
    Rect tab;
    SetRect(&tab, short(left), short(y - 16), short(left + 44), short(y));
    setGrey();
    EraseRect(&tab);
    ForeColor(blackColor);
    stroke(tab.left, tab.top, tab.left, tab.bottom);
    stroke(tab.right, tab.top, tab.right, tab.bottom);
    if (current) setForeGrey();
    stroke(tab.left, tab.top, tab.right, tab.top);
    ForeColor(blackColor);
    geneva9(current ? bold : normal);
    TextMode(srcOr);
    BuildStringItem(short(left + 4), short(y - 4), 140, short(9 + t));
  }
  TextFace(normal);
}
