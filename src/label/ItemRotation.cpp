// The turned-rectangle geometry of label items.
#include "label/ItemRotation.h"

#include <algorithm>
#include <cmath>

// Both offsets are taken before p is written, because the new v still needs the old dh. Results
// are cut toward zero, not rounded. With v growing downward, 90 degrees gives sinB -1, so a point
// 10 to the right of c lands 10 above it.
void RotatePt(Point* p, Point c, double cosA, double sinB) {
  const double dh = p->h - c.h, dv = p->v - c.v;
  p->h = short(int(c.h + cosA * dh - sinB * dv));
  p->v = short(int(c.v + cosA * dv + sinB * dh));
}

void QDRotatedRect(Rect* r, Point c, double angle, RgnHandle region, short makeRegion) {
  const double a = angle * 0.017453292519943295;
  const double cosA = std::cos(a), sinB = -std::sin(a);
  Point p1{r->top, r->left}, p2{r->top, r->right}, p3{r->bottom, r->left}, p4{r->bottom, r->right};
  RotatePt(&p1, c, cosA, sinB);
  RotatePt(&p2, c, cosA, sinB);
  RotatePt(&p3, c, cosA, sinB);
  RotatePt(&p4, c, cosA, sinB);
  if (makeRegion == 1 && region) {
    OpenRgn();
    // The corners go round as p1, p2, p4, p3; taking p3 before p4 would cross the rectangle
    // diagonally.
    MoveTo(p1.h, p1.v);
    LineTo(p2.h, p2.v);
    LineTo(p4.h, p4.v);
    LineTo(p3.h, p3.v);
    LineTo(p1.h, p1.v);
    CloseRgn(region);
  }
  r->left = std::min({p1.h, p2.h, p3.h, p4.h});
  r->right = std::max({p1.h, p2.h, p3.h, p4.h});
  r->top = std::min({p1.v, p2.v, p3.v, p4.v});
  r->bottom = std::max({p1.v, p2.v, p3.v, p4.v});
}

int RotIte(Rect* r, int n) {
  const LabelItem* it = n >= 0 && n < kMaxLabelItems ? QvLabelItem(labelParts[n]) : nullptr;
  if (!it) return 0;
  const Point c{short((r->top + r->bottom) / 2), short((r->left + r->right) / 2)};
  // The angle in whole degrees sits above bit 0: orientBits 180 gives 90.
  QDRotatedRect(r, c, (it->orientBits >> 1) & 0x3FF, nullptr, 0);
  return 0;
}
