// The canvas window disp2: creation, the routing of a press by window part
// and place, the keys, the scroll bars and zoom, and the rectangle helpers
// the rest of the editor uses.
#include "ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codes/Codes.h"
#include "label/Batch.h"
#include "label/Editing.h"
#include "label/LabelItems.h"
#include "render/Render.h"
#include "support/Support.h"
#include "toolbox/Menus.h"
#include "toolbox/Windows.h"
#include "ui/Settings.h"

ControlHandle disp2Con[2] = {nullptr, nullptr};
// Set to 1 by a press on an item; while it is 1, a press in the status strip leaves out the redraw
// of the whole canvas.
int onlylabel = 0;

namespace {

// The limit comes before the conversion, because converting a double outside the range of short is
// undefined.
short clampShort(double v) { return short(std::clamp(v, -32768.0, 32767.0)); }

void contentSize(WindowPtr w, short* width, short* height) {
  Rect r;
  GetWindowPortBounds(w, &r);
  *width = short(r.right - r.left);
  *height = short(r.bottom - r.top);
}

// The scroll bars follow the window's size.
void placeScrollBars() {
  if (!disp2) return;
  short W, H;
  contentSize(disp2, &W, &H);
  if (disp2Con[0]) {
    // The vertical bar ends 15 pixels above the bottom, which keeps the corner free for resizing.
    MoveControl(disp2Con[0], short(W - 16), 0);
    SizeControl(disp2Con[0], 16, short(H - 15));
  }
  if (disp2Con[1]) {
    // The horizontal bar starts at 150, where the press zones of statusStripPress end. A content
    // width of 875 gives it 875 - 165 = 710 pixels; a narrow window still leaves it 16.
    MoveControl(disp2Con[1], 150, short(H - 16));
    SizeControl(disp2Con[1], short(std::max(W - 15 - 150, 16)), 16);
  }
}

void invalWhole() {
  if (!disp2) return;
  Rect all;
  GetWindowPortBounds(disp2, &all);
  myInvalWindowRect(disp2, &all);
}

// Closes the canvas: the window goes and the port becomes the settings
// window's.
void disposeCanvas() {
  if (!disp2) return;
  // Done before the disposal, so that the current port is not left pointing at a window that is
  // gone.
  if (QvCurrentPort() == GetWindowPort(disp2)) SetPort(wp ? GetWindowPort(wp) : nullptr);
  DisposeWindow(disp2);
  disp2 = nullptr;
  dispcon = nullptr;
  disp2Con[0] = disp2Con[1] = nullptr;
}

// The single code's Output command: the settings window comes forward and,
// unless a serial or import panel is on show, the file is written.
void singleCodeOutput() {
  if (wp) SelectWindowF(wp);
  if (background != 1 && background != 2) {
    deactivateAll();
    QvOutputShownCode();
    killWp();
  }
  disposeCanvas();
  // disposeCanvas changes the port only when the canvas held it; this sets the settings window's
  // port in either case.
  if (wp) SetPort(GetWindowPort(wp));
}

void growCanvas(Point global) {
  // The answer holds the height in the high word and the width in the low one: 400 wide by 300
  // high comes as (300 << 16) | 400. Zero means the size stays.
  const long size = GrowWindow(disp2, global, &dragRect);
  if (size != 0) SizeWindow(disp2, short(size & 0xFFFF), short(size >> 16), true);
  placeScrollBars();
  Rect all;
  GetWindowPortBounds(disp2, &all);
  WindowClipRect(disp2, &all);
}

// The zoom of the scale menu's item n.
int zoomOfScaleItem(int n) { return n < 8 ? 50 * n : 100 * (n - 7) + 300; }

// The horizontal place alone picks the action: below 16 zoom out, below 32 zoom in, below 60 the
// scale menu, below 105 layer 0, below 150 layer 1. The redraw at the end runs for a press further
// right too.
void statusStripPress(Point local, short H) {
  const int zoom = labelDesc.zoom;
  if (local.h < 16) {
    if (zoom > 50) labelDesc.zoom = short(zoom - 50);
  } else if (local.h < 32) {
    if (zoom < 1000) labelDesc.zoom = short(zoom + 50);
  } else if (local.h < 60) {
    if (MenuHandle scale = GetMenu(145)) {
      Point at{short(H - 16), 32};
      LocalToGlobal(&at);
      const long choice = PopUpMenuSelect(scale, at.v, at.h, 1);
      // The low word is the item number, 0 when nothing was chosen, and then the zoom stays.
      const int item = int(choice & 0xFFFF);
      if (item > 0) labelDesc.zoom = short(zoomOfScaleItem(item));
    }
  } else if (local.h < 105) {
    guideLayer = 0;
    selectAllItems(0);
  } else if (local.h < 150) {
    guideLayer = 1;
    selectAllItems(0);
  }
  InvalRuler();
  if (onlylabel != 1) invalWhole();
}

void canvasAreaPress(Point local) {
  if (guideLayer == 1 && (local.v < 32 || local.h < 32)) {
    // Each press steps to the next unit; from kMeasPoint, or from a value out of range, it returns
    // to kMeasInch.
    gMeasType = gMeasType >= kMeasPoint || gMeasType < 0 ? kMeasInch : gMeasType + 1;
    invalWhole();
    return;
  }
  const Point pt{short(local.v - offbar), local.h};
  // Only the selection tool looks for an item. With another tool n stays -1, so the press goes to
  // ClickBackground even over an item.
  const int n = pTool == kItemSelect ? findLabelItem(pt) : -1;
  // Comes before the resizing, selecting and background press below, which may change the items.
  putUndoBuffer();
  const LabelItem* it = n >= 0 ? QvLabelItem(labelParts[n]) : nullptr;
  if (it && it->iteTyp == kItemBarcode) setLayerAccordingToMode(n);
  if (it) {
    // Resizing is tried first, and a result of 0 lets the press count as a selection. With iLock
    // at 1 the resize is skipped, so the press still selects.
    int handle = 0;
    if (iLock != 1) handle = ResizeRect(n, pt);
    if (handle == 0) SelectDeselect(n, pt);
    WpInvalRect();
    SetPallette(n);
    onlylabel = 1;
  } else if (pTool == kItemSelect && labelBack.topItem < 0) {
    invalWhole();
  } else {
    ClickBackground(pt);
  }
}

}  // namespace

// Forgets the scroll bar handles without disposing of the controls; disp2 and dispcon stay as they
// are.
void QvResetCanvas() {
  disp2Con[0] = disp2Con[1] = nullptr;
  onlylabel = 0;
}

void NewPreviewWindow() {
  hideFields();
  const bool label = labelBack.labelWidth != 0;
  Rect r;
  if (geditMode) SetRect(&r, 180, 50, 1055, 515);
  else SetRect(&r, 500, 100, 900, 500);
  disp2 = BuildWindowItem(&r, 136, 1, true, documentProc, 0, true, 0);
  if (!disp2) return;
  Str255 title;
  if (label && globFilS[0] != 0) {
    // A Pascal string keeps its length in byte 0, so the copy takes that many bytes and one more.
    std::memcpy(title, globFilS, size_t(globFilS[0]) + 1);
  } else {
    static const char kPreview[] = "Preview";
    title[0] = sizeof kPreview - 1;
    std::memcpy(title + 1, kPreview, sizeof kPreview - 1);
  }
  SetWTitle(disp2, title);
  short W, H;
  contentSize(disp2, &W, &H);
  // Rect lists top, left, bottom, right. Both bars reach one pixel past the content's edge: for a
  // content of 875 by 465 this one spans 860 to 876 across.
  const Rect vbar{0, short(W - 15), short(H - 15), short(W + 1)};
  const Rect hbar{short(H - 15), 150, short(H + 1), short(W - 15)};
  const unsigned char empty[1] = {0};
  const Boolean visible = geditMode != 0;
  // The maximum is a tenth of the label's size, capped because the parameter is a short: 5000
  // gives 500, and 400000 gives 32767 instead of wrapping.
  disp2Con[0] = NewControl(disp2, &vbar, empty, visible, 0, 0, short(std::min<int32_t>(labelBack.labelHeight / 10, 32767)),
                           kControlScrollBarProc, 0);
  disp2Con[1] = NewControl(disp2, &hbar, empty, visible, 0, 0, short(std::min<int32_t>(labelBack.labelWidth / 10, 32767)),
                           kControlScrollBarProc, 0);
  if (!geditMode) HideWindow(disp2);
  SelectWindowF(disp2);
  invalWhole();
}

namespace {

bool (*sMayCloseLabel)() = nullptr;

// With no question set, the label may close.
bool MayCloseLabel() { return !sMayCloseLabel || sMayCloseLabel(); }

}  // namespace

void QvSetLabelCloseQuestion(bool (*mayClose)()) { sMayCloseLabel = mayClose; }

void doMouseDisp(short part, WindowPtr window, const EventRecord& event) {
  if (!disp2 || window != disp2) return;
  // The caller's port comes back at the end. A branch that disposes of the canvas must replace
  // this value with the settings window's port or null, since it may be the canvas's own port.
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(disp2));
  short W, H;
  contentSize(disp2, &W, &H);
  Point local = event.where;
  GlobalToLocal(&local);
  const bool label = labelBack.labelWidth != 0;
  switch (part) {
    case inGoAway:
      // The question is asked only after a release inside the close box, and only when a label is
      // open.
      if (TrackGoAway(disp2, event.where) && (labelBack.labelWidth == 0 || MayCloseLabel())) {
        selectAllItems(1);
        deleteAllItems(labelParts, &labelBack);
        orient = 0;
        // A width of 0 is how the rest of this code knows that no label is open.
        labelBack.labelWidth = 0;
        labelDesc.zoom = 100;
        setPallitem(kItemBarcode);
        disposeCanvas();
        saved = wp ? GetWindowPort(wp) : nullptr;
        WpInvalRect();
      }
      break;
    case inDrag:
      if (FrontWindowF() != disp2) DragWindowF(disp2, event.where, &dragRect);
      else SelectWindowF(disp2);
      break;
    case inGrow:
      growCanvas(event.where);
      break;
    case inContent:
      if (!label) {
        // Without a label, the strip above offbar drags the window from 21 pixels in; a press
        // elsewhere in the content writes the code and closes the canvas.
        if (local.v < offbar && local.h > 20) {
          DragWindowF(disp2, event.where, &dragRect);
        } else {
          singleCodeOutput();
          saved = wp ? GetWindowPort(wp) : nullptr;
        }
        break;
      }
      {
        ControlHandle control = nullptr;
        // Controls are asked first, since they lie over the areas tested below; -1 means that none
        // was hit.
        const int value = ControlTrapper(local, disp2, &control);
        if (value >= 0 && control) {
          if (control == dispcon) {
            // The Output button of a preview that became this label's
            // canvas: the label is written and stays on it.
            deactivateAll();
            QvOutputShownCode();
            killWp();
          } else {
            ScrollDisp(control, value);
          }
          break;
        }
      }
      // The lower right corner, 16 pixels square, also resizes when the press arrives as
      // inContent.
      if (local.h >= W - 16 && local.v >= H - 16) {
        growCanvas(event.where);
        invalWhole();
      } else if (local.v < offbar) {
        if (local.h < 20) {
          // Closing the label: the canvas goes and the items are freed.
          if (MayCloseLabel()) {
            disposeCanvas();
            saved = wp ? GetWindowPort(wp) : nullptr;
            killLabelItems();
          }
        } else if (local.h > 20) {
          DragWindowF(disp2, event.where, &dragRect);
        }
      } else if (local.v < H - 16) {
        canvasAreaPress(local);
      } else {
        statusStripPress(local, H);
      }
      break;
    default:
      break;
  }
  if (saved) SetPort(saved);
}

void doKeyDisp(unsigned char key) {
  if (labelBack.labelWidth == 0) {
    // Return (13) and Enter (3) act like the Output command; without a label, other keys do
    // nothing.
    if ((key == 13 || key == 3) && disp2) singleCodeOutput();
    return;
  }
  // Text items selected: the keys edit their text, while it holds any; the
  // arrows still move them, and Backspace or Delete in an empty text deletes
  // them.
  if (curIteTyp == 4 && TETe1[0] && (*TETe1[0])->teLength > 0 && (key < 28 || key > 31)) {
    QvTextItemKey(key);
    // A panel that does not show the text field is drawn again where the
    // edit drew the field.
    if (background != 0 && wp) InvalTERect(TETe1[0], wp);
    // topItem is the index of the last item, not a count, so it is held to the array's last index;
    // when it is negative the loop does not run.
    const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
    for (int i = 0; i <= top; ++i)
      if (const LabelItem* it = QvCanvasItem(i); it && it->selected == 1) QvInvalItem(i);
    return;
  }
  if (ProcessCharsDisp(key) == 1) ProcessCharsDispLocal(key);
}

// Answers 0 when the key was an arrow and has been used, 1 when it is left for the caller. The
// codes 28 to 31 are left, right, up and down.
int ProcessCharsDisp(unsigned char key) {
  switch (key) {
    case 28: moveItemRectangle(1); return 0;
    case 29: moveItemRectangle(2); return 0;
    case 30: moveItemRectangle(0); return 0;
    case 31: moveItemRectangle(3); return 0;
    default: return 1;
  }
}

void ProcessCharsDispLocal(unsigned char key) {
  if (key != 8 && key != 127) return;
  deleteSelectedItems();
  if (TETe1[0]) QvSetFieldText(TETe1[0], "");
  hideFields();
  WpInvalRect();
}

// Moves each selected item by one unit; direction indexes the tables below: 0 up, 1 left, 2 right,
// 3 down.
void moveItemRectangle(int direction) {
  static const short kDh[4] = {0, -1, 1, 0}, kDv[4] = {-1, 0, 0, 1};
  if (direction < 0 || direction > 3) return;
  const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int i = 0; i <= top; ++i) {
    LabelItem* it = QvLabelItem(labelParts[i]);
    if (!it || it->selected != 1) continue;
    // Invalidated before and after the move, so that both the old place and the new one are
    // redrawn.
    QvInvalItem(i);
    Rect moved = it->itRect;
    OffsetRect(&moved, kDh[direction], kDv[direction]);
    QvClampItemRect(&moved);
    it->itRect = moved;
    QvInvalItem(i);
  }
}

namespace {
void scrollAction(ControlHandle control, ControlPartCode part) {
  if (scrollProcPtr) scrollProcPtr(control, part);
}
}  // namespace

// Answers -1 when no control was hit, otherwise the control's value after tracking, or 1 for a
// control whose maximum is below 2, which is handled like a button.
int ControlTrapper(Point pt, WindowPtr window, ControlHandle* control) {
  ControlHandle hit = nullptr;
  const ControlPartCode part = FindControl(pt, window, &hit);
  if (control) *control = hit;
  if (!hit || part == kControlNoPart) return -1;
  const int max = GetControlMaximum(hit);
  if (part == inPageUp || part == inPageDown) {
    // A page is a third of the maximum, applied once after tracking succeeds: with a maximum of
    // 300, page down takes 50 to 150.
    const int step = max / 3;
    if (TrackControl(hit, pt, nullptr) != 0)
      SetControlValue(hit, short(GetControlValue(hit) + (part == inPageDown ? step : -step)));
    return GetControlValue(hit);
  }
  if (max >= 2) {
    // The arrows run scrollAction while they are held; the thumb is followed without an action,
    // and its value is read afterwards.
    TrackControl(hit, pt, part == inThumb ? nullptr : scrollAction);
    return GetControlValue(hit);
  }
  TrackControl(hit, pt, nullptr);
  return 1;
}

// The origin moves against the scroll value: 0 puts it at 32, past the 32-pixel strips at the top
// and left, and 100 puts it at -68.
void ScrollDisp(ControlHandle control, int value) {
  if (!control) return;
  if (control == disp2Con[0]) labelDesc.originY = 32 - value;
  else if (control == disp2Con[1]) labelDesc.originX = 32 - value;
  else return;
  invalWhole();
}

void WindowClipRect(WindowPtr window, const Rect* r) {
  if (!window || !r) return;
  // ClipRect works on the current port, so the window's port is set for the call and the former
  // one put back.
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(window));
  ClipRect(r);
  SetPort(saved);
}

// Scales each side and cuts the fraction towards zero: at 150 percent, 11 becomes 16 and -11
// becomes -16.
int ScaleRect(Rect* r, int percent) {
  const double s = percent / 100.0;
  r->left = clampShort(std::trunc(r->left * s));
  r->top = clampShort(std::trunc(r->top * s));
  r->right = clampShort(std::trunc(r->right * s));
  r->bottom = clampShort(std::trunc(r->bottom * s));
  return 0;
}

// Divides where ScaleRect multiplies, and 0 percent leaves the rectangle alone. The cut fractions
// mean a round trip can lose a unit: at 150 percent 11 goes to 16 and comes back as 10.
int ScaleDownRect(Rect* r, int percent) {
  if (percent == 0) return 0;
  const double s = percent / 100.0;
  r->left = clampShort(std::trunc(r->left / s));
  r->top = clampShort(std::trunc(r->top / s));
  r->right = clampShort(std::trunc(r->right / s));
  r->bottom = clampShort(std::trunc(r->bottom / s));
  return 0;
}

namespace {
void turnBy(Rect* r, double angle) {
  // Point takes v before h. Halving the size in whole numbers puts the centre of an odd side half
  // a unit towards the top or left.
  const Point c{short(r->top + (r->bottom - r->top) / 2), short(r->left + (r->right - r->left) / 2)};
  QDRotatedRect(r, c, angle, nullptr, 0);
}
}  // namespace

void RotateRect(Rect* r) {
  if (orient % 360 != 0) turnBy(r, orient);
}

void UnRotateRect(Rect* r) {
  // Completes the full turn instead of using a negative angle: an orient of 90 is undone by 270.
  if (orient % 360 != 0) turnBy(r, 360 - orient);
}

// Tests only the top left and bottom right corners of b, edges included. A b that covers a on all
// sides therefore gives 0.
int AnyPtsInRect(const Rect* a, const Rect* b) {
  auto inside = [a](short h, short v) { return h >= a->left && h <= a->right && v >= a->top && v <= a->bottom; };
  return inside(b->left, b->top) || inside(b->right, b->bottom) ? 1 : 0;
}

// Edges may coincide, so a rectangle lies within itself; a null argument gives 0.
int RectInRect(const Rect* outer, const Rect* inner) {
  if (!outer || !inner) return 0;
  return inner->left >= outer->left && inner->top >= outer->top && inner->right <= outer->right &&
                 inner->bottom <= outer->bottom
             ? 1
             : 0;
}

void setLayerAccordingToMode(int n) {
  tablayer = 0;
  const int m = getProMode(n);
  // Another mode leaves background and tabselect as they were, though tablayer is already 0.
  if (m >= 0 && m <= 2) background = tabselect = m;
}
