// What a press on the canvas does: select or deselect an item, drag the
// selection (with the Shift axis lock and the grid snap), select the items
// inside a dragged-out rectangle, or create an item of the current tool.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "codes/Codes.h"
#include "label/Editing.h"
#include "label/LabelItems.h"
#include "render/Render.h"
#include "support/Support.h"
#include "toolbox/Fonts.h"
#include "toolbox/Windows.h"
#include "ui/Canvas.h"
#include "ui/Picture.h"
#include "ui/Settings.h"

namespace {

// The angle sits in bits 1 to 10 of orientBits, so a stored 180 reads as 90. The field can hold up
// to 1023, which is why turnedRect takes it modulo 360.
int itemOrientation(const LabelItem* it) { return (it->orientBits >> 1) & 0x3FF; }

bool turned(int kind) { return kind == kItemText || kind == kItemPicture || kind == kItemBarcode; }

// Works on a copy, so the item's own rectangle stays unturned. The other kinds keep their plain
// rectangle whatever their orientation bits hold.
Rect turnedRect(const LabelItem* it) {
  Rect r = it->itRect;
  const int a = itemOrientation(it);
  if (turned(it->iteTyp) && a % 360 != 0) {
    const Point c{short(r.top + (r.bottom - r.top) / 2), short(r.left + (r.right - r.left) / 2)};
    QDRotatedRect(&r, c, a, nullptr, 0);
  }
  return r;
}

// The union of the selected items' rectangles, skipping the background.
void rebuildSelectionBounds() {
  // With nothing selected the bounds stay 0,0,0,0.
  SetRect(&gSelRect, 0, 0, 0, 0);
  bool any = false;
  const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int i = 0; i <= top; ++i) {
    const LabelItem* it = QvCanvasItem(i);
    if (!it || it->selected != 1 || it->iteTyp == kItemBackground) continue;
    Rect r = it->itRect;
    FixRectangle(&r);
    // The first rectangle is copied, not united with the zero one; a union would stretch the
    // bounds to the corner at 0,0.
    if (!any) gSelRect = r;
    else UnionRect(&gSelRect, &r, &gSelRect);
    any = true;
  }
}

// The displacement d (points) kept so that no coordinate of the item leaves
// the range an item record holds; the item keeps its size.
short keepInRange(short lo, short hi, int d) {
  // The two edges may come in either order, since a line can run right to left. For edges 10 and
  // 60 and limit L, d is held between -L - 10 and L - 60. An item wider than 2L would give the
  // clamp crossed bounds, so rectangles must be within the limit beforehand.
  const int a = std::min(lo, hi), b = std::max(lo, hi);
  return short(std::clamp(d, -kItemCoordLimit - a, kItemCoordLimit - b));
}

// Drawn with the pen in patXor: a second call with the same rectangle takes the first one off
// again, so calls must come in pairs.
void feedback(const Rect& u, bool diagonal) {
  if (diagonal) {
    MoveTo(u.left, u.top);
    LineTo(u.right, u.bottom);
  } else {
    FrameRect(&u);
  }
}

bool shortAsText() {
  return Hei > 0 && Hei <= 2.0 && code != kCodeRoyalMail && code != kCodePostnet && code != kCodeDataBar &&
         code != kCodeDataMatrix;
}

// A new barcode item takes the symbol's size at the current settings.
void sizeNewBarcode(LabelItem* it, const Rect& r) {
  // Set first so that each early return leaves the item with the dragged-out rectangle, which
  // ClickBackground has already clamped. On success just the top-left corner of r survives.
  it->itRect = r;
  if (QUOrvel() != 0 || inerror) return;
  if (shortAsText()) {
    const int size = customTeSize ? customTeSize : 10;
    // The text is measured in a small offscreen port, so the font, face and size set here leave
    // the caller's port as it was.
    GrafPtr saved = QvCurrentPort();
    GWorldPtr world = nullptr;
    Rect w8{0, 0, 8, 8};
    if (NewGWorld(&world, 32, &w8, nullptr, nullptr, 0) != noErr) return;
    SetPort(world);
    short f = 0;
    GetFNum(fontBelow, &f);
    TextFont(f);
    TextFace(normal);
    TextSize(short(size));
    const int width = TextWidth(chMainCode, 0, short(strnlen(chMainCode, 255)));
    SetPort(saved);
    DisposeGWorld(world);
    it->itRect.right = short(r.left + width);
    it->itRect.bottom = short(r.top + size);
  } else {
    Rect frame, window;
    MeasureBarCodeBox(&frame, &window);
    it->itRect.right = short(r.left + (window.right - window.left));
    it->itRect.bottom = short(r.top + (window.bottom - window.top));
  }
  QvClampItemRect(&it->itRect);
}

// Makes item n of the current tool from R (label coordinates); false when
// the rectangle is refused (a shape without area, a line without length).
bool fillNewItem(int n, Rect R) {
  LabelItem* it = QvCanvasItem(n);
  if (!it) return false;
  switch (pTool) {
    case kItemText: {
      it->externalH = 0;
      getItemData(n);
      externalH = nullptr;
      if (customTeSize == 0) customTeSize = 12;
      // The field starts with one space, selected, so the first key typed replaces it.
      if (TETe1[0]) {
        QvSetFieldText(TETe1[0], " ");
        TESetSelect(0, 1, TETe1[0]);
      }
      serPos[0] = incAmount[0] = serEnd[0] = 0;
      transpar_ent = 0;
      len1 = 0;
      UnRotateRect(&R);
      // A plain click gives no area, so a minimum is set: with size 12, a click at (50, 40)
      // becomes (50, 40)-(150, 68), from 2 x 12 + 4. This can push an edge past the limit, hence
      // the second clamp.
      if (R.right - R.left < 10) R.right = short(R.left + 100);
      if (R.bottom - R.top < customTeSize) R.bottom = short(R.top + 2 * customTeSize + 4);
      QvClampItemRect(&R);
      it->itRect = R;
      setItemData(n, 2);
      return true;
    }
    case kItemBarcode: {
      clearItemData(n);
      getItemData(n);
      sizeNewBarcode(it, R);
      Rect all;
      GetWindowPortBounds(disp2, &all);
      Disp2InvalRect(0, &all);
      return true;
    }
    case kItemLine:
      // A line may be exactly upright or level, so just a single point is refused: (10, 20)-(10,
      // 80) passes here but fails the test for the shapes below.
      if (R.left == R.right && R.top == R.bottom) return false;
      break;
    default:
      if (R.left == R.right || R.top == R.bottom) return false;
      break;
  }
  setItemData(n, 0);
  // Written after setItemData, so the dragged-out rectangle is the one that stays.
  it->itRect = R;
  // A transparent shape or a line with width 0 would have nothing to show, so it gets width 1, in
  // the current settings and in the item alike.
  if ((transpar_ent == 1 && line == 0) || (pTool == kItemLine && line == 0)) {
    line = 1;
    it->line = 1;
  }
  return true;
}

}  // namespace

void SelectDeselect(int n, Point pt) {
  LabelItem* it = QvCanvasItem(n);
  if (!it) return;
  // A plain press on an unselected item drops the others but keeps this item's own mark for the
  // toggle below. A press on a selected item leaves the group whole, so that it can be dragged
  // together.
  if (!shiftKeyDown() && it->selected != 1) {
    const int16_t keep = it->selected;
    selectAllItems(0);
    it->selected = keep;
  }
  // 20 ticks, a third of a second, tell a click from a drag: if the button is still down, the item
  // is selected and dragged, else its selection is toggled. With iLock set or outside edit mode a
  // long press toggles too.
  Delay(20, nullptr);
  if (StillDown() && iLock == 0 && geditMode) {
    it->selected = 1;
    QvInvalItem(n);
    rebuildSelectionBounds();
    objectDrag(pt);
  } else if (disp2) {
    it->selected = it->selected == 1 ? 0 : 1;
    QvInvalItem(n);
  }
  rebuildSelectionBounds();
}

void QvSelectNextItem() {
  const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  if (top < 0) return;
  int first = -1;
  for (int i = 0; i <= top && first < 0; ++i)
    if (const LabelItem* it = QvCanvasItem(i); it && it->selected == 1) first = i;
  // With top 3, a selection at 1 leads to 2, one at 3 wraps to 0, and no selection starts at 0.
  int next = first < 0 || first >= top ? 0 : first + 1;
  // Past empty slots, to the next item there is.
  for (int tries = 0; tries <= top && !QvCanvasItem(next); ++tries) next = next >= top ? 0 : next + 1;
  LabelItem* it = QvCanvasItem(next);
  // Null here means that the search went once round and found every slot empty; the selection is
  // then untouched.
  if (!it) return;
  selectAllItems(0);
  it->selected = 1;
  QvInvalItem(next);
  rebuildSelectionBounds();
  SetPallette(next);
  WpInvalRect();
}

void objectDrag(Point start) {
  Rect u{0, 0, 0, 0};
  bool any = false;
  int count = 0, lastKind = 0;
  const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int i = 0; i <= top; ++i) {
    const LabelItem* it = QvCanvasItem(i);
    if (!it || it->selected != 1) continue;
    Rect r = turnedRect(it);
    FixRectangle(&r);
    if (!any) u = r;
    else UnionRect(&u, &r, &u);
    any = true;
    ++count;
    lastKind = it->iteTyp;
  }
  if (!any) return;
  ScaleRect(&u, labelDesc.zoom);
  OffsetRect(&u, short(labelDesc.originX), short(labelDesc.originY));
  Disp2InvalRect(0, &u);
  OffsetRect(&u, 0, short(offbar));
  const bool diagonal = count >= 2 && lastKind == kItemLine;

  PenMode(patXor);
  PenSize(1, 1);
  ForeColor(blackColor);
  PenPatqdgray();
  // GetMouse answers in window coordinates, while start leaves out the drag strip, so its height
  // is added before the two are compared.
  const Point first{short(start.v + offbar), start.h};
  Point prev = first;
  int axis = 0;
  bool drawn = false;
  // The mouse is sampled once before the button is asked: the hold that
  // started the drag may already have taken the first step of the mouse.
  do {
    Point m;
    GetMouse(&m);
    // Asked until it names an axis, which then holds for the rest of the drag: 1 freezes the
    // horizontal position, 2 the vertical one.
    if (axis == 0) axis = getAxis(first, m);
    if (axis == 2) m.v = prev.v;
    else if (axis == 1) m.h = prev.h;
    GetGridPoint(&m);
    if (drawn) feedback(u, diagonal);
    // Each step moves by the difference from the last snapped point, so the steps add up to prev -
    // first, the displacement applied to the items below.
    OffsetRect(&u, short(m.h - prev.h), short(m.v - prev.v));
    feedback(u, diagonal);
    drawn = true;
    FlushScreen(QvCurrentPort());
    prev = m;
  } while (StillDown());
  if (drawn) {
    feedback(u, diagonal);
    FlushScreen(QvCurrentPort());
  }
  const double z = labelDesc.zoom / 100.0;
  // Screen distance back to points, cut toward zero: 31 pixels at zoom 200 move the items 15
  // points.
  const int dh = int(std::trunc((prev.h - first.h) / z)), dv = int(std::trunc((prev.v - first.v) / z));
  for (int i = 0; i <= top; ++i) {
    LabelItem* it = QvCanvasItem(i);
    if (!it || it->selected != 1) continue;
    // Invalidated before and after the move, so the old place is cleared as well as the new one
    // drawn.
    QvInvalItem(i);
    // Each item is held back on its own, so one at the limit stops while the others move on, and
    // their spacing changes.
    OffsetRect(&it->itRect, keepInRange(it->itRect.left, it->itRect.right, dh),
               keepInRange(it->itRect.top, it->itRect.bottom, dv));
    QvInvalItem(i);
  }
  rebuildSelectionBounds();
  PenPatqdblack();
  PenNormal();
}

void GetGridPoint(Point* p) {
  if (gridOn != 1 || !p) return;
  const double z = labelDesc.zoom / 100.0;
  const int sh = int(std::trunc(LeGrid[1] * z)), sv = int(std::trunc(LeGrid[0] * z));
  // Snaps toward zero, counted from the window's corner: a grid of 10 at zoom 150 gives steps of
  // 15, and 47 becomes 45. The test for a positive step also keeps out a division by zero, as when
  // a grid of 1 at zoom 50 is cut to 0.
  if (sh > 0) p->h = short(p->h - p->h % sh);
  if (sv > 0) p->v = short(p->v - p->v % sv);
}

void ClickBackground(Point pt) {
  GrafPtr saved = QvCurrentPort();
  if (labelBack.topItem >= 0) selectAllItems(0);
  killWp();
  Rect R{pt.v, pt.h, pt.v, pt.h};
  if (pTool != kItemPicture) doMarquee(&R, pt, pTool);
  int remembered = -1;
  if (pTool == kItemSelect) {
    if (labelBack.topItem >= 0) remembered = selectInRect(&R);
  } else if (addLabelItem() == 0) {
    const int n = labelBack.topItem;
    LabelItem* it = QvCanvasItem(n);
    it->selected = 1;
    selected = 1;
    it->iteTyp = int16_t(pTool);
    if (pTool == kItemText) getItemData(n);
    notDrawn = guideLayer;
    // Canvas to label: the origin comes off before the zoom is undone. With origin 40 and zoom
    // 200, 140 becomes 100 and then 50.
    OffsetRect(&R, short(-labelDesc.originX), short(-labelDesc.originY));
    ScaleDownRect(&R, labelDesc.zoom);
    QvClampItemRect(&R);
    bool made = true;
    if (pTool == kItemPicture) made = doPictTool(1, n, labelParts[n]) == 0;
    else made = fillNewItem(n, R);
    if (!made) {
      // The slot was added before the tool could refuse, so a refused item has to be taken out
      // again.
      deleteLabelItem(n);
    } else {
      int placed = n;
      it = QvCanvasItem(n);
      it->layerBits = int16_t(it->layerBits | (guideLayer * 32));
      if (guideLayer == 1) {
        // Sending the guide item to the back can change its slot. It is the one selected item at
        // this point, so the loop finds its new slot by that mark.
        sendToBack(0);
        for (int i = 0; i <= labelBack.topItem; ++i)
          if (const LabelItem* o = QvCanvasItem(i); o && o->selected == 1) placed = i;
      }
      QvInvalItem(placed);
      selectAllItems(0);
      if (LabelItem* p = QvCanvasItem(placed)) p->selected = 1;
      remembered = placed;
    }
  }
  rebuildSelectionBounds();
  if (labelBack.topItem >= 0) {
    WpInvalRect();
    SetPallette(remembered);
  }
  // The tool goes back to the arrow after each press here, even when the item was refused; the
  // palettes are invalidated to show it.
  pTool = kItemSelect;
  if (ToolWin) {
    Rect all;
    GetWindowPortBounds(ToolWin, &all);
    myInvalWindowRect(ToolWin, &all);
  }
  if (TabWin) {
    Rect all;
    GetWindowPortBounds(TabWin, &all);
    myInvalWindowRect(TabWin, &all);
  }
  onlylabel = 1;
  SetPort(saved);
}
