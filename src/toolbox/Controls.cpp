// Controls: records, hit tests, drawing and tracking.
#include "toolbox/Controls.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "toolbox/Events.h"
#include "toolbox/Fonts.h"
#include "toolbox/ToolboxInternal.h"
#include "toolbox/LayoutRecord.h"
#include "toolbox/WidgetDraw.h"
#include "toolbox/Windows.h"

using namespace widget;

namespace {

// Creation order is also stacking order: DrawControls goes forwards through it, and FindControl
// searches it backwards so that the control drawn last is hit first.
Blocks<ControlRecord> sControls;  // in the order they were made

// A scroll bar's thumb while it is being dragged: drawn at this offset along
// the track instead of at its value's place.
ControlHandle sDragged = nullptr;
// Pixels from the start of the track, not a control value; read while sDragged is the control
// being drawn.
int sDragPos = 0;

constexpr int kRingGap = 4;          // default ring outside the push button
constexpr int kBoxSize = 12;         // check box and radio button mark
constexpr UInt32 kFirstRepeat = 12;  // ticks before a held part repeats (with a display)
constexpr UInt32 kRepeat = 3;

ControlRecord* Rec(ControlHandle h) { return sControls.Find(h); }

// The window's controls, in the order they were made.
std::vector<ControlHandle> ControlsOf(WindowPtr window) {
  // The result is a copy, so a caller such as KillControls can dispose controls while walking it.
  std::vector<ControlHandle> out;
  for (auto* b : sControls.All())
    if (b->rec.contrlOwner == window) out.push_back(&b->master);
  return out;
}

// Looks w up among the existing windows by address alone, so a pointer to a window that has gone
// is rejected before anything reads through it.
bool KnownWindow(WindowPtr w) {
  if (!w) return false;
  for (WindowPtr x = GetNextWindow(nullptr); x; x = GetNextWindow(x))
    if (x == w) return true;
  return false;
}

bool KindOf(short procID, QvControlKind* kind, bool* windowFont) {
  *windowFont = false;
  switch (procID) {
    case kControlPushButtonProc: *kind = kQvPushButton; return true;
    case kControlCheckBoxProc: *kind = kQvCheckBox; return true;
    case kControlRadioButtonProc: *kind = kQvRadioButton; return true;
    case kControlScrollBarProc: *kind = kQvScrollBar; return true;
    case kControlBevelButtonSmallBevelProc:
    case kControlBevelButtonNormalBevelProc:
    case kControlBevelButtonLargeBevelProc: *kind = kQvBevelButton; return true;
    default: break;
  }
  if (procID == scrollBarProc) {
    *kind = kQvScrollBar;
    return true;
  }
  // These procIDs hold the kind in the low three bits and useWFont as a flag above them: 9 is a
  // check box in the window's font, while 3 to 7 are refused. The cast relies on the push button,
  // check box and radio button kinds being consecutive.
  if (procID >= 0 && procID <= (radioButProc | useWFont) && (procID & 7) <= radioButProc) {
    *windowFont = (procID & useWFont) != 0;
    *kind = QvControlKind(kQvPushButton + (procID & 7));
    return true;
  }
  return false;
}

// std::clamp requires ordered bounds, so an upper bound below lo counts as lo and the result is
// lo.
short Clamp(int v, int lo, int hi) { return short(std::clamp(v, lo, std::max(lo, hi))); }

// The whole area a control draws into: the default ring lies outside its rectangle.
Rect OuterRect(const ControlRecord& c) {
  Rect r = c.contrlRect;
  if (c.kind == kQvPushButton && c.isDefault) InsetRect(&r, -kRingGap, -kRingGap);
  return r;
}

void Flush(const ControlRecord& c) {
  if (QvHasDisplay()) QvFlushWindow(c.contrlOwner);
}

// ---------------------------------------------------------------- scroll bar geometry

struct ScrollGeometry {
  bool vertical = true;
  Rect up{}, down{}, track{}, thumb{};
  bool hasThumb = false;
  int trackStart = 0;  // first coordinate the thumb can take along the bar
  int travel = 0;      // how far the thumb can move
};

Rect Along(bool vertical, const Rect& r, int from, int to) {
  return vertical ? Rect{short(from), r.left, short(to), r.right} : Rect{r.top, short(from), r.bottom, short(to)};
}

// Derives the parts from the bar's rectangle, so drawing, hit testing and dragging agree. A bar 16
// wide and 200 high has arrows at 0 to 16 and 184 to 200, a trackStart of 15 and a travel of 185 -
// 15 - 16 = 154; value 50 in 0 to 100 puts the thumb at 15 + 77 = 92.
ScrollGeometry Geometry(const ControlRecord& c, bool useDrag) {
  ScrollGeometry g;
  const Rect& r = c.contrlRect;
  int width = r.right - r.left, height = r.bottom - r.top;
  g.vertical = height >= width;
  int start = g.vertical ? r.top : r.left, end = g.vertical ? r.bottom : r.right;
  int thickness = g.vertical ? width : height;
  int length = end - start;
  // On a short bar the arrows shrink to half its length each, so they do not overlap: thickness 16
  // and length 20 give 10.
  int arrow = std::min(thickness, length / 2);
  g.up = Along(g.vertical, r, start, start + arrow);
  g.down = Along(g.vertical, r, end - arrow, end);
  g.track = Along(g.vertical, r, start + arrow - 1, end - arrow + 1);  // shares the arrows' edges
  int thumbLength = thickness;
  g.trackStart = start + arrow - 1;
  g.travel = (end - arrow + 1) - g.trackStart - thumbLength;
  // This condition also keeps both divisors, the range just below and the travel in TrackThumb,
  // from being zero.
  g.hasThumb = c.contrlMax > c.contrlMin && g.travel > 0 && c.contrlHilite != kControlInactivePart;
  if (g.hasThumb) {
    int pos = int((long(c.contrlValue) - c.contrlMin) * g.travel / (long(c.contrlMax) - c.contrlMin));
    if (useDrag) pos = sDragPos;
    g.thumb = Along(g.vertical, r, g.trackStart + pos, g.trackStart + pos + thumbLength);
  }
  return g;
}

ControlPartCode ScrollPart(const ControlRecord& c, Point p) {
  if (c.contrlMax <= c.contrlMin) return kControlNoPart;
  ScrollGeometry g = Geometry(c, false);
  // The arrows are tested before the thumb because the track overlaps each of them by one pixel; a
  // click on that shared edge belongs to the arrow.
  if (PtInRect(p, &g.up)) return inUpButton;
  if (PtInRect(p, &g.down)) return inDownButton;
  if (g.hasThumb && PtInRect(p, &g.thumb)) return inThumb;
  int at = g.vertical ? p.v : p.h;
  // A bar too short to hold a thumb pages up in its first half and down in its second.
  int split = g.hasThumb ? (g.vertical ? g.thumb.top : g.thumb.left)
                         : (g.vertical ? (g.track.top + g.track.bottom) / 2 : (g.track.left + g.track.right) / 2);
  return at < split ? inPageUp : inPageDown;
}

// ---------------------------------------------------------------- drawing

// A small filled triangle pointing up, down, left or right, centred in box.
void Triangle(const Rect& box, ControlPartCode part, bool vertical) {
  int cx = box.left + (box.right - box.left - 1) / 2, cy = box.top + (box.bottom - box.top - 1) / 2;
  int size = std::max(1, std::min(box.right - box.left, box.bottom - box.top) / 4);
  bool towardsStart = part == inUpButton;
  // Each pass draws one line across, i pixels to either side of the centre, starting at the tip. A
  // 16-pixel box gives size 4, so an up arrow runs from 2 above the centre, 1 pixel wide, to 2
  // below it, 9 wide.
  for (int i = 0; i <= size; ++i) {
    int along = towardsStart ? i - size / 2 : size / 2 - i;
    if (vertical) {
      MoveTo(short(cx - i), short(cy + along));
      LineTo(short(cx + i), short(cy + along));
    } else {
      MoveTo(short(cx + along), short(cy - i));
      LineTo(short(cx + along), short(cy + i));
    }
  }
}

// Swapping the two colours makes the same edges read as pressed in.
void BevelEdges(const Rect& r, bool sunken) {
  // One-pixel light edge on the top and left, dark on the bottom and right.
  Fore(sunken ? kShadow : kWhite);
  MoveTo(r.left, short(r.bottom - 1));
  LineTo(r.left, r.top);
  LineTo(short(r.right - 1), r.top);
  Fore(sunken ? kWhite : kShadow);
  MoveTo(short(r.right - 1), short(r.top + 1));
  LineTo(short(r.right - 1), short(r.bottom - 1));
  LineTo(short(r.left + 1), short(r.bottom - 1));
}

void DrawScrollBar(const ControlRecord& c, ControlHandle h) {
  // Only the dragged bar takes its thumb from sDragPos; TrackThumb leaves its value alone until
  // the release.
  ScrollGeometry g = Geometry(c, h == sDragged);
  bool inactive = c.contrlHilite == kControlInactivePart || c.contrlMax <= c.contrlMin;
  // Track.
  Rect inner = g.track;
  InsetRect(&inner, 1, 1);
  if (g.vertical) {
    inner.left = short(c.contrlRect.left + 1);
    inner.right = short(c.contrlRect.right - 1);
  } else {
    inner.top = short(c.contrlRect.top + 1);
    inner.bottom = short(c.contrlRect.bottom - 1);
  }
  FillColour(inner, inactive ? kWhite : kTrack);
  // While a page part is held, the stretch between the thumb and that end of the track is
  // darkened.
  if (g.hasThumb && (c.contrlHilite == inPageUp || c.contrlHilite == inPageDown)) {
    Rect page = inner;
    if (c.contrlHilite == inPageUp) {
      if (g.vertical) page.bottom = g.thumb.top; else page.right = g.thumb.left;
    } else {
      if (g.vertical) page.top = g.thumb.bottom; else page.left = g.thumb.right;
    }
    FillColour(page, kPressedFace);
  }
  Fore(kBlack);
  FrameRect(&c.contrlRect);
  // Arrows.
  for (ControlPartCode part : {inUpButton, inDownButton}) {
    const Rect& box = part == inUpButton ? g.up : g.down;
    if (EmptyRect(&box)) continue;
    bool pressed = c.contrlHilite == part;
    Rect face = box;
    InsetRect(&face, 1, 1);
    FillColour(face, pressed ? kPressedFace : kFace);
    if (!pressed && !EmptyRect(&face)) BevelEdges(face, false);
    Fore(kBlack);
    FrameRect(&box);
    Fore(inactive ? kDimmed : kBlack);
    Triangle(box, part, g.vertical);
  }
  // Thumb.
  if (g.hasThumb) {
    // The thumb goes on last because at either end of its travel it covers the edge it shares with
    // an arrow.
    Rect face = g.thumb;
    InsetRect(&face, 1, 1);
    FillColour(face, c.contrlHilite == inThumb ? kPressedFace : kFace);
    BevelEdges(face, false);
    Fore(kBlack);
    FrameRect(&g.thumb);
  }
}

void DrawTitle(const ControlRecord& c, short h, short baseline, const RGBColor& colour) {
  Fore(colour);
  DrawAt(h, baseline, c.contrlTitle);
}

void UseTitleFont(const ControlRecord& c, short windowFont, short windowSize, Style windowFace) {
  if (c.useWindowFont) {
    TextFont(windowFont);
    TextSize(windowSize);
    TextFace(windowFace);
    TextMode(srcOr);
  } else {
    UseSystemFont();
  }
}

void DrawButton(const ControlRecord& c) {
  bool inactive = c.contrlHilite == kControlInactivePart;
  bool pressed = c.contrlHilite == inButton;
  Rect r = c.contrlRect;
  short oval = short(std::min(16, r.bottom - r.top));
  EraseRect(&r);
  Fore(pressed ? kBlack : kFace);
  PaintRoundRect(&r, oval, oval);
  Fore(inactive ? kDimmed : kBlack);
  FrameRoundRect(&r, oval, oval);
  if (c.isDefault) {
    Rect ring = r;
    InsetRect(&ring, -kRingGap, -kRingGap);
    PenSize(3, 3);
    // The ring lies 4 pixels outside the button on each side, so its corner diameter grows by 8,
    // from 16 to 24 on a tall button, and the curves stay parallel. The 3-pixel pen leaves one
    // clear pixel between ring and button.
    short ringOval = short(oval + 2 * kRingGap);
    FrameRoundRect(&ring, ringOval, ringOval);
    PenSize(1, 1);
  }
  short w = WidthOf(c.contrlTitle);
  DrawTitle(c, short((r.left + r.right - w) / 2), CentredBaseline(r), inactive ? kDimmed : pressed ? kWhite : kBlack);
}

void DrawBevelButton(const ControlRecord& c) {
  bool inactive = c.contrlHilite == kControlInactivePart;
  bool pressed = c.contrlHilite == inButton;
  Rect r = c.contrlRect;
  Rect face = r;
  InsetRect(&face, 1, 1);
  FillColour(face, pressed ? kPressedFace : kFace);
  if (!EmptyRect(&face)) BevelEdges(face, pressed);
  Fore(inactive ? kDimmed : kBlack);
  FrameRect(&r);
  short w = WidthOf(c.contrlTitle);
  DrawTitle(c, short((r.left + r.right - w) / 2), CentredBaseline(r), inactive ? kDimmed : kBlack);
}

void DrawMarkControl(const ControlRecord& c) {
  bool inactive = c.contrlHilite == kControlInactivePart;
  bool pressed = c.contrlHilite == inCheckBox || c.contrlHilite == inButton;
  const Rect& r = c.contrlRect;
  EraseRect(&r);
  int cy = (r.top + r.bottom) / 2;
  Rect box{short(cy - kBoxSize / 2), short(r.left + 2), short(cy + kBoxSize / 2), short(r.left + 2 + kBoxSize)};
  const RGBColor& ink = inactive ? kDimmed : kBlack;
  if (c.kind == kQvCheckBox) {
    FillColour(box, kWhite);
    Fore(ink);
    if (pressed) PenSize(2, 2);
    FrameRect(&box);
    PenSize(1, 1);
    // The cross spans pixels 2 to 9 of the 12-pixel box, an equal margin on all sides.
    if (c.contrlValue == kControlCheckBoxCheckedValue) {
      MoveTo(short(box.left + 2), short(box.top + 2));
      LineTo(short(box.right - 3), short(box.bottom - 3));
      MoveTo(short(box.right - 3), short(box.top + 2));
      LineTo(short(box.left + 2), short(box.bottom - 3));
    } else if (c.contrlValue == kControlCheckBoxMixedValue) {
      Rect bar{short(cy - 1), short(box.left + 3), short(cy + 1), short(box.right - 3)};
      PaintRect(&bar);
    }
  } else {
    Fore(kWhite);
    PaintOval(&box);
    Fore(ink);
    if (pressed) PenSize(2, 2);
    FrameOval(&box);
    PenSize(1, 1);
    if (c.contrlValue != 0) {
      Rect dot = box;
      InsetRect(&dot, 3, 3);
      PaintOval(&dot);
    }
  }
  DrawTitle(c, short(box.right + 5), CentredBaseline(r), ink);
}

void DrawControl(ControlHandle h) {
  ControlRecord* c = Rec(h);
  // The owner is checked before its port is fetched, so a control whose window has gone is
  // skipped.
  if (!c || !c->contrlVis || !KnownWindow(c->contrlOwner)) return;
  GrafPtr port = GetWindowPort(c->contrlOwner);
  // Read before the drawing below touches the port, so that UseTitleFont can set the window's own
  // font for controls made with useWFont.
  short wFont = port->txFont, wSize = port->txSize;
  Style wFace = port->txFace;
  PortScope scope(port);
  ClipToRect(OuterRect(*c));
  PenNormal();
  UseTitleFont(*c, wFont, wSize, wFace);
  QvLayoutNoteBox(c->contrlRect, kQvLayoutControl, "control");
  switch (c->kind) {
    case kQvPushButton: DrawButton(*c); break;
    case kQvBevelButton: DrawBevelButton(*c); break;
    case kQvCheckBox:
    case kQvRadioButton: DrawMarkControl(*c); break;
    case kQvScrollBar: DrawScrollBar(*c, h); break;
  }
}

void EraseControl(const ControlRecord& c) {
  if (!KnownWindow(c.contrlOwner)) return;
  // The ring counts too, and the area is invalidated so that whatever lay under the control is
  // redrawn by the next update.
  Rect r = OuterRect(c);
  PortScope scope(GetWindowPort(c.contrlOwner));
  EraseRect(&r);
  InvalWindowRect(c.contrlOwner, &r);
}

void Redraw(ControlHandle h) {
  DrawControl(h);
  if (ControlRecord* c = Rec(h)) Flush(*c);
}

// Sets the value within the range; redraws when it changed.
void PutValue(ControlHandle h, int value) {
  ControlRecord* c = Rec(h);
  if (!c) return;
  short v = Clamp(value, c->contrlMin, c->contrlMax);
  // An unchanged value costs no redraw, so repeated calls, as at the end of a scroll bar's range,
  // draw nothing.
  if (v == c->contrlValue) return;
  c->contrlValue = v;
  Redraw(h);
}

// A new range (a maximum below the minimum is the minimum); the value is
// kept within it.
void SetRange(ControlHandle h, SInt16 min, SInt16 max) {
  // Both callers have found the record already, so it is not tested here. A minimum of 10 with a
  // maximum of 5 becomes 10 to 10, which leaves a scroll bar without a thumb.
  ControlRecord* c = Rec(h);
  c->contrlMin = min;
  c->contrlMax = std::max(min, max);
  c->contrlValue = Clamp(c->contrlValue, c->contrlMin, c->contrlMax);
  Redraw(h);
}

// Moves the thumb with the mouse and turns its final place into a value on release. The travel is
// above 0 here, since a part code of inThumb needs a thumb.
ControlPartCode TrackThumb(ControlHandle h, Point start) {
  ControlRecord* c = Rec(h);
  ScrollGeometry g = Geometry(*c, false);
  int startPos = (g.vertical ? g.thumb.top : g.thumb.left) - g.trackStart;
  // How far into the thumb the press fell, so that the thumb does not jump to the mouse. A thumb
  // at 92 pressed at 96 gives 4; with a trackStart of 15, a mouse at 120 then means position 120 -
  // 4 - 15 = 101.
  int grab = (g.vertical ? start.v : start.h) - (g.trackStart + startPos);
  auto posAt = [&](Point p) { return std::clamp((g.vertical ? p.v : p.h) - grab - g.trackStart, 0, g.travel); };
  sDragged = h;
  sDragPos = startPos;
  HiliteControl(h, inThumb);
  Point p;
  while (WaitMouseUp()) {
    GetMouse(&p);
    int pos = posAt(p);
    if (pos != sDragPos) {
      sDragPos = pos;
      Redraw(h);
    }
  }
  GetMouse(&p);
  int pos = posAt(p);
  // Cleared before the last HiliteControl, so that its redraw places the thumb by the new value.
  sDragged = nullptr;
  // The record is looked up again in case the control went away during the drag.
  c = Rec(h);
  if (!c) return kControlNoPart;
  long range = long(c->contrlMax) - c->contrlMin;
  // Adding half the travel rounds to the nearest value: position 101 of 154 in a range of 0 to 100
  // gives (10100 + 77) / 154 = 66.
  int value = int(c->contrlMin + (long(pos) * range + g.travel / 2) / g.travel);
  c->contrlValue = Clamp(value, c->contrlMin, c->contrlMax);
  HiliteControl(h, kControlNoPart);
  return inThumb;
}

}  // namespace

// ---------------------------------------------------------------- records

ControlHandle NewControl(WindowPtr owner, const Rect* bounds, ConstStr255Param title, Boolean visible, short value,
                         short min, short max, short procID, long refCon) {
  QvControlKind kind;
  bool windowFont;
  // No control is made, and null is returned, without a rectangle, for an owner that is not an
  // existing window, or for a procID that KindOf does not know.
  if (!bounds || !KnownWindow(owner) || !KindOf(procID, &kind, &windowFont)) return nullptr;
  ControlHandle h = sControls.Add();
  ControlRecord& c = **h;
  c.contrlOwner = owner;
  c.contrlRect = *bounds;
  c.procID = procID;
  c.kind = kind;
  c.useWindowFont = windowFont;
  c.contrlMin = min;
  c.contrlMax = std::max(min, max);
  c.contrlValue = Clamp(value, c.contrlMin, c.contrlMax);
  c.contrlRfCon = refCon;
  if (title) c.contrlTitle.assign(reinterpret_cast<const char*>(title + 1), title[0]);
  c.contrlVis = visible != 0;
  if (c.contrlVis) Redraw(h);
  return h;
}

void DisposeControl(ControlHandle h) {
  ControlRecord* c = Rec(h);
  if (!c) return;
  // Erasing needs the record for the rectangle and the ring, so it comes before the removal.
  if (c->contrlVis) EraseControl(*c);
  if (sDragged == h) sDragged = nullptr;
  sControls.Remove(h);
}

void KillControls(WindowPtr window) {
  for (ControlHandle h : ControlsOf(window)) DisposeControl(h);
}

void QvForgetWindowControls(WindowPtr window) {
  // The window is going away: its controls go without drawing.
  sControls.RemoveIf([window](ControlRecord* const& master, ControlRecord& c) {
    if (c.contrlOwner != window) return false;
    // A handle is the address of the master pointer, hence the comparison with &master.
    if (sDragged == &master) sDragged = nullptr;
    return true;
  });
}

namespace {

// A disposed window's controls go with it.
[[maybe_unused]] const bool kWindowHook = (QvSetWindowControlsHook(QvForgetWindowControls), true);

}  // namespace

int QvCountControls(WindowPtr window) { return int(ControlsOf(window).size()); }

// ---------------------------------------------------------------- drawing

void DrawControls(WindowPtr window) {
  for (ControlHandle h : ControlsOf(window)) DrawControl(h);
}

void Draw1Control(ControlHandle h) { Redraw(h); }

void UpdateControls(WindowPtr window, RgnHandle region) {
  for (ControlHandle h : ControlsOf(window)) {
    // The default ring is part of the test, so an update that touches the ring alone still redraws
    // its button; a null region redraws every visible control.
    Rect r = OuterRect(**h);
    RgnHandle box = NewRgn();
    RectRgn(box, &r);
    if (region) SectRgn(box, region, box);
    bool meets = !region || !EmptyRgn(box);
    DisposeRgn(box);
    if (meets) DrawControl(h);
  }
}

// ---------------------------------------------------------------- finding and tracking

ControlPartCode TestControl(ControlHandle h, Point p) {
  ControlRecord* c = Rec(h);
  // Hidden and inactive controls take no clicks. The test below uses the plain rectangle, so a
  // press on the default ring misses the button.
  if (!c || !c->contrlVis || c->contrlHilite == kControlInactivePart) return kControlNoPart;
  if (!PtInRect(p, &c->contrlRect)) return kControlNoPart;
  switch (c->kind) {
    case kQvPushButton:
    case kQvBevelButton: return inButton;
    case kQvCheckBox:
    case kQvRadioButton: return inCheckBox;
    case kQvScrollBar: return ScrollPart(*c, p);
  }
  return kControlNoPart;
}

ControlPartCode FindControl(Point p, WindowPtr window, ControlHandle* control) {
  if (control) *control = nullptr;
  std::vector<ControlHandle> mine = ControlsOf(window);
  for (auto it = mine.rbegin(); it != mine.rend(); ++it) {
    ControlPartCode part = TestControl(*it, p);
    if (part) {
      if (control) *control = *it;
      return part;
    }
  }
  return kControlNoPart;
}

ControlPartCode TrackControl(ControlHandle h, Point start, ControlActionUPP action) {
  ControlRecord* c = Rec(h);
  if (!c || !KnownWindow(c->contrlOwner)) return kControlNoPart;
  PortScope scope(GetWindowPort(c->contrlOwner));
  ControlPartCode part = TestControl(h, start);
  if (!part) {
    // Nothing to track, but the press is still followed to its release before returning.
    while (WaitMouseUp()) {
    }
    return kControlNoPart;
  }
  if (!Button()) {
    // No press to follow (a call without a mouse-down): a click at start.
    if (part != inThumb && action) action(h, part);
    return part;
  }
  // Dragging has its own loop, and the action procedure is not called for it.
  if (part == inThumb) return TrackThumb(h, start);

  HiliteControl(h, part);
  bool inside = true;
  bool display = QvHasDisplay();
  // The action runs at once on the press, then after 12 ticks and from there every 3 at the
  // soonest while the mouse stays inside the part, so a held arrow moves one step before it starts
  // repeating.
  if (action) action(h, part);
  UInt32 next = TickCount() + kFirstRepeat;
  Point p;
  while (WaitMouseUp()) {
    if (!Rec(h)) return kControlNoPart;  // the action procedure disposed it
    GetMouse(&p);
    // A page part ends where the thumb has come to meet the mouse.
    bool now = TestControl(h, p) == part;
    if (now != inside) {
      inside = now;
      HiliteControl(h, inside ? part : ControlPartCode(kControlNoPart));
    }
    // Without a display the tick delay is skipped, and the action runs on each pass that finds the
    // mouse inside.
    if (inside && action && (!display || TickCount() >= next)) {
      action(h, part);
      next = TickCount() + kRepeat;
    }
  }
  if (!Rec(h)) return kControlNoPart;
  GetMouse(&p);
  HiliteControl(h, kControlNoPart);
  bool paging = part == inPageUp || part == inPageDown;
  // Paging may have brought the thumb under the mouse, so for page parts a release anywhere in the
  // bar's rectangle counts as a hit.
  bool released = TestControl(h, p) == part || (paging && PtInRect(p, &Rec(h)->contrlRect));
  return released ? part : ControlPartCode(kControlNoPart);
}

void HiliteControl(ControlHandle h, ControlPartCode state) {
  ControlRecord* c = Rec(h);
  if (!c) return;
  UInt8 s = UInt8(std::clamp<int>(state, 0, 255));
  // Redraws on a change alone; TrackThumb depends on its final change from inThumb to no part to
  // show the new value.
  if (s == c->contrlHilite) return;
  c->contrlHilite = s;
  Redraw(h);
}

// ---------------------------------------------------------------- values

SInt16 GetControlValue(ControlHandle h) {
  ControlRecord* c = Rec(h);
  return c ? c->contrlValue : 0;
}

void SetControlValue(ControlHandle h, SInt16 value) { PutValue(h, value); }

SInt16 GetControlMinimum(ControlHandle h) {
  ControlRecord* c = Rec(h);
  return c ? c->contrlMin : 0;
}

void SetControlMinimum(ControlHandle h, SInt16 min) {
  if (ControlRecord* c = Rec(h)) SetRange(h, min, c->contrlMax);
}

SInt16 GetControlMaximum(ControlHandle h) {
  ControlRecord* c = Rec(h);
  return c ? c->contrlMax : 0;
}

void SetControlMaximum(ControlHandle h, SInt16 max) {
  if (ControlRecord* c = Rec(h)) SetRange(h, c->contrlMin, max);
}

// ---------------------------------------------------------------- visibility and place

void ShowControl(ControlHandle h) {
  ControlRecord* c = Rec(h);
  if (!c || c->contrlVis) return;
  c->contrlVis = true;
  Redraw(h);
}

void HideControl(ControlHandle h) {
  ControlRecord* c = Rec(h);
  if (!c || !c->contrlVis) return;
  c->contrlVis = false;
  EraseControl(*c);
  Flush(*c);
}

void MoveControl(ControlHandle h, short hPos, short vPos) {
  ControlRecord* c = Rec(h);
  if (!c) return;
  bool visible = c->contrlVis;
  // Hiding first erases the old place, ring included; ShowControl then draws at the new one. A
  // control that was hidden stays hidden.
  HideControl(h);
  OffsetRect(&c->contrlRect, short(hPos - c->contrlRect.left), short(vPos - c->contrlRect.top));
  if (visible) ShowControl(h);
}

void SizeControl(ControlHandle h, short width, short height) {
  ControlRecord* c = Rec(h);
  if (!c) return;
  bool visible = c->contrlVis;
  HideControl(h);
  // Negative sizes count as 0 and the far edge stops at 32767: a left of 32700 with a width of 100
  // gives 32767.
  c->contrlRect.right = short(std::clamp(c->contrlRect.left + std::max<int>(width, 0), -32768, 32767));
  c->contrlRect.bottom = short(std::clamp(c->contrlRect.top + std::max<int>(height, 0), -32768, 32767));
  if (visible) ShowControl(h);
}

// ---------------------------------------------------------------- title and reference

void SetControlTitle(ControlHandle h, ConstStr255Param title) {
  ControlRecord* c = Rec(h);
  if (!c) return;
  c->contrlTitle = title ? std::string(reinterpret_cast<const char*>(title + 1), title[0]) : std::string();
  Redraw(h);
}

void GetControlTitle(ControlHandle h, Str255 title) {
  if (!title) return;
  title[0] = 0;
  ControlRecord* c = Rec(h);
  if (!c) return;
  // The length byte can count no further than 255, so a longer title is cut.
  size_t n = std::min<size_t>(c->contrlTitle.size(), 255);
  title[0] = static_cast<unsigned char>(n);
  std::memcpy(title + 1, c->contrlTitle.data(), n);
}

long GetControlReference(ControlHandle h) {
  ControlRecord* c = Rec(h);
  return c ? c->contrlRfCon : 0;
}

void SetControlReference(ControlHandle h, long refCon) {
  if (ControlRecord* c = Rec(h)) c->contrlRfCon = refCon;
}

OSErr SetControlData(ControlHandle h, SInt16, ResType tag, Size size, const void* data) {
  ControlRecord* c = Rec(h);
  if (!c || !data) return paramErr;
  if (tag != kControlPushButtonDefaultTag || c->kind != kQvPushButton) return errDataNotSupported;
  if (size < Size(sizeof(Boolean))) return paramErr;
  bool on = *static_cast<const Boolean*>(data) != 0;
  if (on == c->isDefault) return noErr;
  // The ring has to be erased while isDefault is still true, since OuterRect leaves it out
  // afterwards and it would stay on the screen.
  if (c->contrlVis && !on) EraseControl(*c);
  c->isDefault = on;
  Redraw(h);
  return noErr;
}

OSErr GetControlData(ControlHandle h, SInt16, ResType tag, Size bufferSize, void* buffer, Size* actualSize) {
  ControlRecord* c = Rec(h);
  if (!c) return paramErr;
  if (tag != kControlPushButtonDefaultTag || c->kind != kQvPushButton) return errDataNotSupported;
  // Reported before the buffer is looked at, so a caller can pass a null buffer to ask for the
  // size alone.
  if (actualSize) *actualSize = sizeof(Boolean);
  if (buffer) {
    if (bufferSize < Size(sizeof(Boolean))) return paramErr;
    *static_cast<Boolean*>(buffer) = c->isDefault;
  }
  return noErr;
}
