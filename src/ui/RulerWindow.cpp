// The floating ruler RulerWin: a ruler of the canvas's zoom and unit in a
// small floating window, horizontal or vertical. A press below its top strip
// (or right of its left strip, upright) steps the unit, one in the corner
// turns it, one elsewhere in the strip sets its length. Nothing in the
// program opens it; the event loop serves it while it exists.
#include <algorithm>

#include "label/LabelSetup.h"
#include "support/Support.h"
#include "toolbox/Windows.h"
#include "ui/Canvas.h"
#include "ui/Settings.h"

int gROrient = 0;

namespace {

constexpr short kThickness = 30, kStrip = 10, kShortest = 30;

void invalidateRuler() {
  if (!RulerWin) return;
  Rect all;
  GetWindowPortBounds(RulerWin, &all);
  myInvalWindowRect(RulerWin, &all);
}

// The canvas's ruler bands, when a label is on the canvas.
void invalidateCanvasRulers() {
  if (!disp2 || labelBack.labelWidth == 0) return;
  Rect all;
  GetWindowPortBounds(disp2, &all);
  const Rect top{short(offbar), 32, short(offbar + 32), all.right};
  const Rect left{32, 0, all.bottom, 32};
  myInvalWindowRect(disp2, &top);
  myInvalWindowRect(disp2, &left);
}

}  // namespace

void ShowRulerWin() {
  GrafPtr saved = QvCurrentPort();
  if (RulerWin) {
    KillLocalWin(RulerWin, 2);
    RulerWin = nullptr;
  }
  Rect D;
  GetWindowRect(nullptr, &D);
  Rect r;
  SetRect(&r, short(D.left + 170), short(D.top + 40), short(D.left + 405), short(D.top + 70));
  RulerWin = BuildWindowItem(&r, 136, 1, false, floatSideProc, 0, false, 1);
  if (!RulerWin) {
    SetPort(saved);
    return;
  }
  QvShowPalette(RulerWin);
  RulerUpdate();
  if (!geditMode) HideWindow(RulerWin);
  SetPort(saved);
}

void RulerUpdate() {
  if (!RulerWin) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(RulerWin));
  Rect all;
  GetWindowPortBounds(RulerWin, &all);
  DrawMiniDragBar(RulerWin, 1);
  DrawRulerModule(&all, gROrient);
  setWhite();
  SetPort(saved);
}

void doMouseRuler(short part, WindowPtr window, const EventRecord& event) {
  if (!RulerWin || window != RulerWin) return;
  if (part == inDrag) {
    DragWindow(RulerWin, event.where, &dragRect);
    return;
  }
  if (part != inContent) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(RulerWin));
  Point p = event.where;
  GlobalToLocal(&p);
  RulerClick(p);
  SetPort(saved);
}

void RulerClick(Point pt) {
  if (!RulerWin) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(RulerWin));
  Rect all;
  GetWindowPortBounds(RulerWin, &all);
  const short w = short(all.right - all.left), h = short(all.bottom - all.top);
  const bool across = gROrient == 0;
  if ((across && pt.v > kStrip) || (!across && pt.h > kStrip)) {
    gMeasType = gMeasType >= kMeasPoint || gMeasType < 0 ? kMeasInch : gMeasType + 1;
    invalidateCanvasRulers();
    invalidateRuler();
    updateLabelWind();
    getitemdimensions();  // the item's size fields in the new unit
  } else if (pt.h < kStrip && pt.v < kStrip) {
    gROrient = across ? 1 : 0;
    if (across) SizeWindow(RulerWin, kThickness, w, true);
    else SizeWindow(RulerWin, h, kThickness, true);
    invalidateRuler();
  } else {
    while (WaitMouseUp()) {
    }
    Point end;
    GetMouse(&end);
    const short length = std::clamp<short>(across ? end.h : end.v, kShortest, kQvMaxWindowSide);
    if (across) SizeWindow(RulerWin, length, h, true);
    else SizeWindow(RulerWin, w, length, true);
    invalidateRuler();
  }
  SetPort(saved);
}

bool QvRulerWindowEvent(const EventRecord& event) {
  if (!RulerWin) return false;
  switch (event.what) {
    case mouseDown: {
      WindowPtr hit = nullptr;
      const short part = FindWindow(event.where, &hit);
      if (hit != RulerWin) return false;
      if (hit != FrontWindow()) SelectWindowF(hit);
      doMouseRuler(part, hit, event);
      return true;
    }
    case updateEvt:
      if (reinterpret_cast<WindowPtr>(event.message) != RulerWin) return false;
      BeginUpdate(RulerWin);
      RulerUpdate();
      EndUpdate(RulerWin);
      return true;
    default:
      return false;
  }
}
