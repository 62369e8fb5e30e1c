// Page cut marks: short strokes outside the block of labels along the
// label edges, so that a printed sheet can be trimmed. Lengths of the sheet
// record are 1/720 inch, marks are placed in points and drawn at the job's
// scale with a one-pixel pen (on a vector page, the thinnest line).
#include "eps/Eps.h"
#include "label/Units.h"
#include "render/Print.h"

namespace {

void stroke(int h1, int v1, int h2, int v2) {
  if (QvSessionVector()) {  // the vector page takes points, its line is one device dot
    QvPdfPageStroke(h1, v1, h2, v2);
    return;
  }
  MoveTo(short(int(h1 * thermScale)), short(int(v1 * thermScale)));
  LineTo(short(int(h2 * thermScale)), short(int(v2 * thermScale)));
}

}  // namespace

void DrawPageCutMarks(Point origin, int flag, int xOff, int yOff) {
  const LabelLayout& s = labelBack;
  const int across = int(unsigned(s.across) % 1280);
  const int down = int(unsigned(s.down) % 1280);
  const int gutterCol = getGutterExtraCol(s);
  const int G = getGutterExtraWidth(s) / 10;
  const int L = xOff + s.leftMargin / 10;
  const int T = yOff + s.topMargin / 10;
  const int pitchX = (s.labelWidth + s.hGap) / 10;
  const int pitchY = (s.labelHeight + s.vGap) / 10;
  const int R = L + G + across * pitchX - s.hGap / 10;
  const int B = T + down * pitchY - s.vGap / 10;

  PenNormal();
  PenSize(1, 1);
  ForeColor(blackColor);
  if (flag == 0) {
    const int v = origin.v;
    for (const int y : {v, v + s.labelHeight / 10 - 1}) {
      if (gutterCol != 0 && G != 0) {
        const int E = L + gutterCol * pitchX - s.hGap / 10;
        const int N = E + G + s.hGap / 10;
        stroke(E, y, E + 2, y);
        stroke(N - 2, y, N - 4, y);
      }
      stroke(L - 4, y, L - 2, y);
      stroke(R, y, R + 2, y);
    }
  } else {
    const int h = origin.h;
    for (const int x : {h, h + s.labelWidth / 10 - 1}) {
      stroke(x, T - 4, x, T - 2);
      stroke(x, B + 1, x, B + 3);
    }
  }
}

void DrawPageCutMarksIndigo(Point origin, int flag, int xOff, int /*yOff*/) {
  if (flag != 0) return;
  const LabelLayout& s = labelBack;
  // Millimetres to whole points, through the sheet's own length conversion.
  const int savedUnit = gMeasType;
  gMeasType = kMeasMm;
  auto mm = [](double length) { return int((convertFromMeas(length) + 0.01) / 10); };
  const int across = int(unsigned(s.across) % 1280);
  const int pitch = s.labelWidth + s.hGap;
  const int shift = pCutMarks == 2 ? 1 : 0;
  const int v = origin.v;
  PenNormal();
  ForeColor(blackColor);
  auto line = [](int h1, int v1, int h2, int v2) {
    MoveTo(short(h1), short(v1));
    LineTo(short(h2), short(v2));
  };
  for (int i = 0; i < across; ++i) {
    const int x = xOff + (s.leftMargin + pitch * (i + shift)) / 10;
    Rect a;
    SetRect(&a, short(x - mm(5.5)), short(v - mm(4)), short(x + mm(0.5)), short(v - mm(1)));
    Rect lower = a;
    OffsetRect(&lower, 0, short((s.labelHeight + s.vGap) / 10 + 1));
    const bool lowerToo = lower.top > 1100;
    PenSize(1, 1);
    PaintRect(&a);
    if (lowerToo) PaintRect(&lower);
    for (const Rect* r : {&a, &lower}) {
      if (r == &lower && !lowerToo) continue;
      const int h = r->right + mm(32.5), y = r->top + mm(1.5);
      line(h, y, h + mm(20), y);
    }
    for (const double below : {6.0, 12.0}) {
      const int h = a.right - mm(4), y = a.bottom + mm(below);
      line(h, y, h + mm(1.5), y);
    }
    PenSize(3, 3);
    const int h = shift == 0 ? a.right - mm(1) - 3 : a.left + mm(1) - 3;
    const int y = a.top + mm(20.5);
    line(h, y, h, y + mm(15));
  }
  PenNormal();
  gMeasType = savedUnit;
}
