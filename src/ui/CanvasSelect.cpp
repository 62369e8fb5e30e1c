// Editing geometry of the canvas: invalidating areas, finding the item under
// the mouse, the marquee, the eight handles with the rubber-band resize, the
// Shift axis lock, and filling the settings window from the item just
// selected.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "label/Editing.h"
#include "label/LabelItems.h"
#include "render/Render.h"
#include "support/Support.h"
#include "toolbox/Windows.h"
#include "ui/Canvas.h"
#include "ui/Settings.h"

namespace {

// Places label items on the canvas and lets the mouse select and reshape them. Items keep their
// rectangles in label units; the way to the window is turn, scale by labelDesc.zoom, move by the
// origin, and for drawing also down by offbar, while ResizeRect goes the same way backwards. Hit
// tests leave offbar out, so functions that draw add it to the points they are given. Rubber bands
// are drawn in XOR mode, so a second drawing of the same shape removes the first. SetPallette
// loads an item into the shared settings globals first and fills the window's fields from them
// afterwards.
int itemOrientation(const LabelItem* it) { return (it->orientBits >> 1) & 0x3FF; }

// Text, picture and barcode items are shown turned about their centre.
bool turned(int kind) { return kind == kItemText || kind == kItemPicture || kind == kItemBarcode; }

// Replaces the rectangle by its turned form about its own centre. Point takes v before h: top 10,
// left 20, bottom 30, right 80 gives the centre v 20, h 50.
void turnRect(Rect* r, double angle) {
  if (std::fmod(angle, 360.0) == 0) return;
  const Point c{short(r->top + (r->bottom - r->top) / 2), short(r->left + (r->right - r->left) / 2)};
  QDRotatedRect(r, c, angle, nullptr, 0);
}

void setField(TEHandle te, const char* text) {
  if (te) QvSetFieldText(te, text);
}

void setFieldNumber(TEHandle te, long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", value);
  setField(te, buf);
}

// The rubber band of a resize or marquee: the shape of the item kind.
void frameBand(const Rect& r, int kind) {
  // A line is drawn from the raw corners because their order is its direction. Other shapes use an
  // ordered copy, so the caller's rectangle may have crossed edges and still serves unchanged to
  // erase the band.
  Rect n = r;
  if (kind == kItemLine) {
    MoveTo(r.left, r.top);
    LineTo(r.right, r.bottom);
    return;
  }
  FixRectangle(&n);
  if (kind == kItemOval || kind == kItemOvalFilled) FrameOval(&n);
  else if (kind == kItemRoundRect || kind == kItemRoundRectFilled) FrameRoundRect(&n, 16, 16);
  else FrameRect(&n);
}

}  // namespace

// Gives null for a negative index, one past the array or one above topItem, so callers can pass an
// unchecked number but must test the result.
LabelItem* QvCanvasItem(int n) {
  if (n < 0 || n >= kMaxLabelItems || n > labelBack.topItem) return nullptr;
  return QvLabelItem(labelParts[n]);
}

// Each edge is limited on its own, so a rectangle reaching over the limit is cut there and not
// moved back as a whole.
void QvClampItemRect(Rect* r) {
  auto c = [](short v) { return std::clamp<short>(v, short(-kItemCoordLimit), kItemCoordLimit); };
  r->left = c(r->left);
  r->top = c(r->top);
  r->right = c(r->right);
  r->bottom = c(r->bottom);
}

// The result is without offbar, which drawSelectionRectangles and ResizeRect add themselves. A
// missing item gives an all-zero rectangle.
Rect QvItemScreenRect(int n) {
  Rect r{0, 0, 0, 0};
  const LabelItem* it = QvCanvasItem(n);
  if (!it) return r;
  r = it->itRect;
  if (turned(it->iteTyp) || it->iteTyp == kItemBackground) turnRect(&r, itemOrientation(it));
  ScaleRect(&r, labelDesc.zoom);
  OffsetRect(&r, short(labelDesc.originX), short(labelDesc.originY));
  return r;
}

void QvInvalItem(int n) {
  const LabelItem* it = QvCanvasItem(n);
  if (!it) return;
  Rect r = it->itRect;
  if (turned(it->iteTyp)) turnRect(&r, itemOrientation(it));
  Disp2InvalRect(1, &r);
}

// With scaled 1 the rectangle is in label units and is converted here, offbar included; with
// another value it must already be in window coordinates.
void Disp2InvalRect(int scaled, const Rect* r) {
  if (!disp2 || !r) return;
  Rect copy = *r;
  if (scaled == 1) {
    ScaleRect(&copy, labelDesc.zoom);
    OffsetRect(&copy, short(labelDesc.originX), short(labelDesc.originY + offbar));
  }
  // The edges must be in order before the area grows. Left 50 and right 20 would become 42 and 28,
  // a smaller span; put in order first they become 12 and 58. The margin of 8 also takes in the
  // handles, which reach 2 pixels past the edges.
  FixRectangle(&copy);
  InsetRect(&copy, -8, -8);
  GrafPtr saved = QvCurrentPort();
  myInvalWindowRect(disp2, &copy);
  SetPort(saved);
}

void WpInvalRect() {
  if (!wp) return;
  Rect all;
  GetWindowPortBounds(wp, &all);
  myInvalWindowRect(wp, &all);
}

// Puts the edges in order per axis and returns 0 in every case. A line loses its direction by
// this, so line code works on the unordered rectangle.
int FixRectangle(Rect* r) {
  if (r->left > r->right) std::swap(r->left, r->right);
  if (r->top > r->bottom) std::swap(r->top, r->bottom);
  return 0;
}

// Searches from the highest index down, so the frontmost item wins, and returns -1 when nothing is
// hit. Without Shift, a click inside gSelRect finds selected items only, even where an unselected
// one lies in front.
int findLabelItem(Point p) {
  const Point rel{short(p.v - labelDesc.originY), short(p.h - labelDesc.originX)};
  Rect sel = gSelRect;
  ScaleRect(&sel, labelDesc.zoom);
  const bool inSelection = !shiftKeyDown() && PtInRect(rel, &sel);
  const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int i = top; i >= 0; --i) {
    const LabelItem* it = QvCanvasItem(i);
    if (!it || it->iteTyp == kItemBackground) continue;
    const bool guide = (it->layerBits & 0x20) != 0;
    // Layer 0 skips the guides and layer 1 skips all but the guides; with another value every item
    // is skipped and the result is -1.
    if (guideLayer == 0 ? guide : guideLayer == 1 ? !guide : true) continue;
    Rect r = it->itRect;
    FixRectangle(&r);
    if (turned(it->iteTyp)) turnRect(&r, itemOrientation(it));
    // Widening by 2 label units gives flat and upright lines, whose rectangle has no height or
    // width, an area that can be hit. It happens before scaling, so the margin follows the zoom.
    InsetRect(&r, -2, -2);
    ScaleRect(&r, labelDesc.zoom);
    if (!PtInRect(rel, &r)) continue;
    if (inSelection) {
      if (it->selected == 1) return i;
      continue;
    }
    if (it->iteTyp != kItemLine) return i;
    Rect l = it->itRect;
    ScaleRect(&l, labelDesc.zoom);
    // Handled apart because the slope below would divide by zero.
    if (l.left == l.right) {  // upright: near its horizontal position
      if (std::abs(rel.h - l.left) < 4) return i;
      continue;
    }
    // The line is taken as y = s * x + c. From h 0, v 0 to h 100, v 50 the slope is 0.5 and c is
    // 0, so at h 40 the line lies at v 20 and clicks from v 17 to 23 hit.
    const float s = float(l.top - l.bottom) / float(l.left - l.right);
    const double c = l.top - double(s) * l.left;
    const int y = int(std::trunc(double(s) * rel.h + c));
    if (std::abs(y - rel.v) < 4) return i;
    // Steep lines need the sideways distance as well. With s 10 and c 0, a click at h 12, v 100 is
    // 20 away vertically but 2 away from x 10, and hits. A flat line has no such x, hence the test
    // for 0.
    if (s != 0) {
      const int x = int(std::trunc((rel.v - c) / double(s)));
      if (std::abs(x - rel.h) < 4) return i;
    }
  }
  return -1;
}

// Selects items whose two stored corners both lie inside, edges included, and leaves earlier
// selections as they are. The marquee needs ordered edges and no offbar; the result is the highest
// index selected, or -1.
int selectInRect(const Rect* marquee) {
  int last = -1;
  const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int i = 0; i <= top; ++i) {
    LabelItem* it = QvCanvasItem(i);
    if (!it) continue;
    Rect r = it->itRect;
    ScaleRect(&r, labelDesc.zoom);
    OffsetRect(&r, short(labelDesc.originX), short(labelDesc.originY));
    const Point tl{r.top, r.left}, br{r.bottom, r.right};
    auto inside = [marquee](Point q) {
      return q.h >= marquee->left && q.h <= marquee->right && q.v >= marquee->top && q.v <= marquee->bottom;
    };
    if (inside(tl) && inside(br)) {
      it->selected = 1;
      QvInvalItem(i);
      last = i;
    }
  }
  return last;
}

// Follows the mouse until the button is up and returns the band in out. If the button is already
// up, the band is an empty rectangle at the start point.
void doMarquee(Rect* out, Point start, int tool) {
  start.v = short(start.v + offbar);
  PenMode(patXor);
  PenPatqdgray();
  PenSize(1, 1);
  ForeColor(blackColor);
  Rect band{start.v, start.h, start.v, start.h};
  bool drawn = false;
  while (StillDown()) {
    Point m;
    GetMouse(&m);
    UpdateMousePos();
    GetGridPoint(&m);
    Rect next{start.v, start.h, m.v, m.h};
    // A line keeps the order of its ends, since that tells which way it slopes.
    if (tool != kItemLine) FixRectangle(&next);
    if (drawn) frameBand(band, tool);
    band = next;
    frameBand(band, tool);
    drawn = true;
    FlushScreen(QvCurrentPort());
  }
  if (drawn) {
    frameBand(band, tool);
    FlushScreen(QvCurrentPort());
  }
  // Takes out the offbar added to start, so the result fits the coordinates selectInRect compares
  // with.
  OffsetRect(&band, 0, short(-offbar));
  *out = band;
  PenPatqdblack();
  PenNormal();
}

// Numbers the handles 1 top left, 2 top right, 3 bottom left, 4 bottom right, 5 left, 6 right, 7
// top, 8 bottom, and 0 for none. Corners are tested first, so they win over the side handles on a
// very small item.
int getCorner(Point p, const Rect* r) {
  auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
  const int midH = r->left + (r->right - r->left) / 2, midV = r->top + (r->bottom - r->top) / 2;
  if (near(p.h, r->left) && near(p.v, r->top)) return 1;
  if (near(p.h, r->right) && near(p.v, r->top)) return 2;
  if (near(p.h, r->left) && near(p.v, r->bottom)) return 3;
  if (near(p.h, r->right) && near(p.v, r->bottom)) return 4;
  if (near(p.h, r->left) && near(p.v, midV)) return 5;
  if (near(p.h, r->right) && near(p.v, midV)) return 6;
  if (near(p.h, midH) && near(p.v, r->top)) return 7;
  if (near(p.h, midH) && near(p.v, r->bottom)) return 8;
  return 0;
}

// Returns 0 without Shift, 1 when the vertical movement is larger, otherwise 2. From h 10, v 10 to
// h 15, v 30 it is 20 against 5, so 1; a tie gives 2.
int getAxis(Point start, Point now) {
  if (!shiftKeyDown()) return 0;
  return std::abs(now.v - start.v) > std::abs(now.h - start.h) ? 1 : 2;
}

void drawSelectionRectangles(int n) {
  const LabelItem* it = QvCanvasItem(n);
  if (!it || it->selected != 1) return;
  Rect r = QvItemScreenRect(n);
  OffsetRect(&r, 0, short(offbar));
  PenMode(patCopy);
  ForeColor(blackColor);
  auto handle = [](int h, int v) {
    Rect s;
    SetRect(&s, short(h - 2), short(v - 2), short(h + 2), short(v + 2));
    PaintRect(&s);
  };
  handle(r.left, r.top);
  handle(r.right, r.bottom);
  if (it->iteTyp == kItemLine) return;
  const int midH = r.left + (r.right - r.left) / 2, midV = r.top + (r.bottom - r.top) / 2;
  handle(r.right, r.top);
  handle(r.left, r.bottom);
  handle(r.left, midV);
  handle(r.right, midV);
  handle(midH, r.top);
  handle(midH, r.bottom);
}

// Runs the whole drag and returns the handle used, or 0 with the item's rectangle unchanged. The
// point comes without offbar.
int ResizeRect(int n, Point p) {
  LabelItem* it = QvCanvasItem(n);
  if (!it || it->selected != 1) return 0;
  const int kind = it->iteTyp;
  Rect r = QvItemScreenRect(n);
  OffsetRect(&r, 0, short(offbar));
  p.v = short(p.v + offbar);
  Disp2InvalRect(0, &r);
  int corner = getCorner(p, &r);
  if (kind == kItemBarcode) corner = 0;
  if (kind == kItemLine && corner != 1 && corner != 2) corner = 0;
  if (corner == 0) return 0;
  Disp2InvalRect(0, &r);
  PenMode(patXor);
  PenPatqdgray();
  Point last = p;
  bool drawn = false;
  while (StillDown()) {
    Point m;
    GetMouse(&m);
    UpdateMousePos();
    GetGridPoint(&m);
    // An unmoved mouse changes nothing, so the band is neither erased nor redrawn.
    if (m.h == last.h && m.v == last.v) continue;
    if (drawn) frameBand(r, kind);
    // A corner handle moves two edges and a side handle one: 1 sets left and top, 5 sets left
    // alone.
    if (corner == 1 || corner == 3 || corner == 5) r.left = m.h;
    if (corner == 2 || corner == 4 || corner == 6) r.right = m.h;
    if (corner == 1 || corner == 2 || corner == 7) r.top = m.v;
    if (corner == 3 || corner == 4 || corner == 8) r.bottom = m.v;
    frameBand(r, kind);
    drawn = true;
    FlushScreen(QvCurrentPort());
    last = m;
  }
  if (drawn) frameBand(r, kind);
  Disp2InvalRect(0, &r);
  PenPatqdblack();
  PenNormal();
  // Undoes the steps of QvItemScreenRect in reverse order: move back, scale down, turn back. An
  // orientation of 90 is undone by 270; an unturned item passes 360, which turnRect ignores.
  OffsetRect(&r, short(-labelDesc.originX), short(-(labelDesc.originY + offbar)));
  ScaleDownRect(&r, labelDesc.zoom);
  if (turned(kind)) turnRect(&r, 360 - itemOrientation(it));
  QvClampItemRect(&r);
  it->itRect = r;
  QvInvalItem(n);
  return corner;
}

void FlushScreen(GrafPtr port) { QDFlushPortBuffer(port, nullptr); }

void PenPatqdgray() {
  Pattern gray;
  PenPat(GetQDGlobalsGray(&gray));
}

void PenPatqdblack() {
  Pattern black;
  PenPat(GetQDGlobalsBlack(&black));
}

// Shows what the settings globals hold, so getItemData must have loaded the item before.
void setPallitem(int kind) {
  if (kind == kItemBarcode) {
    GetCodeActualText();
    getCodeLen(code);
  }
  QvShowCodeAsTyped(TEH, proMode == 1 || proMode == 2 ? "" : chMainCode);
  setField(TEX, chAddCode);
  setFieldNumber(TESize, long(Siz));
  setFieldNumber(TEHeight, long(Hei));
  setFieldNumber(TEBWR, BWidthRed);
  if (proMode == 1) {
    // A printed item holds its next value with the prefix and suffix behind
    // it, parted by VT: the field shows the value, which the next OK reads.
    const std::string value(serPos, strnlen(serPos, sizeof serPos));
    // Without a separator find returns npos and substr keeps the whole value. The strnlen above
    // bounds the read even if serPos fills its array without a terminator.
    setField(TEBack1[0], value.substr(0, value.find(kItemTextSeparator)).c_str());
    setField(TEBack1[2], incAmount);
    setField(TEBack1[1], serEnd);
    setField(TEBack1[6], chPrefix);
    setField(TEBack1[7], chSuffix);
    setFieldNumber(TEBack1[8], numRepeat);
  } else {
    // Emptied so that the serial values of an item shown earlier do not stay in the fields.
    for (int f : {0, 2, 1, 6, 7}) setField(TEBack1[f], "");
    setField(TEBack1[8], "0");
  }
  if (proMode == 3) {
    setFieldNumber(TEBack5[1], numRepeat);
    setField(TEBack5[0], textQuest);
  } else {
    setField(TEBack5[0], "");
    setField(TEBack5[1], "");
  }
  // The first character of serPos is left out of the field; the test for 0 keeps an empty serPos
  // from being read past its end.
  setField(TEBack2[4], proMode == 2 && serPos[0] != 0 ? serPos + 1 : "");
  setFieldNumber(TEBack1[3], len1);
  setFieldNumber(TEBack2[6], len1);
  setFieldNumber(TEBack3[13], insetAmount);
  setFieldNumber(TEBack3[14], extraMargin);
  setFieldNumber(TEBack3[15], extrablocks);
  if (customTeSize == 0) setField(TEBack3[0], "auto");
  else setFieldNumber(TEBack3[0], customTeSize);
}

// A negative n means no item and sets a fixed panel state; a number without an item returns after
// killWp.
void SetPallette(int n) {
  killWp();
  if (n < 0) {
    background = 4;
    tablayer = 2;
    colTab = 1;
    searchItemTypes(&curIteTyp);
    setColourItems(0);
    DoActivate();
    return;
  }
  const LabelItem* it = QvCanvasItem(n);
  if (!it) return;
  getItemData(n);
  const int kind = it->iteTyp;
  if (kind == kItemText || kind == kItemBarcode) {
    setPallitem(kind);
    if (kind == kItemText && externalH && GetHandleSize(externalH) > 0) {
      const long size = GetHandleSize(externalH);
      // The text ends at its first zero byte or at the handle's size, so it needs no terminator.
      std::string text(*externalH, strnlen(*externalH, size_t(size)));
      setField(TETe1[0], text.c_str());
      setFieldNumber(TETe1[1], it->customTeSize);
    } else if (kind == kItemText && TETe1[0]) {
      // A text item without a text (a new one): its field holds a blank,
      // selected so that the first key typed takes its place, not another
      // item's text.
      setField(TETe1[0], " ");
      TESetSelect(0, 1, TETe1[0]);
    }
    switch (background) {
      case 0: c_TE = 0; c_TE1 = 0; break;
      case 1: c_TE1 = 0; break;
      case 2: c_TE2 = 4; c_TE5 = 0; break;
      case 5: c_TE5 = 0; break;
      default: break;
    }
    deactivateAll();
  }
  setFieldNumber(TEBack3[1], long(line));
  setFieldNumber(TELine, long(line));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0.3f", gBaseAdjust);
  setField(TEBack3[3], buf);
  std::snprintf(buf, sizeof buf, "%0.3f", gTrackAdjust);
  setField(TEBack3[5], buf);
  searchItemTypes(&curIteTyp);
  setColourItems(0);
  getitemdimensions();
  // The panels past the import panel get their focused field back.
  if (background > 2) DoActivate();
}
