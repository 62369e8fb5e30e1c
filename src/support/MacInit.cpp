// Window, port, cursor and handle helpers, and the toolbox side of starting
// and ending the application. Floating windows (reference constant not 0)
// stay in front of ordinary ones through SelectWindowF.
#include "app/Shared.h"
#include "support/Support.h"
#include "toolbox/Cursors.h"
#include "toolbox/Events.h"
#include "toolbox/Windows.h"

namespace {

bool Floating(WindowPtr w) { return GetWRefCon(w) != 0; }

// The back-most visible floating window of the list, or null.
WindowPtr BackmostFloating() {
  // The walk runs from front to back, so the last match is the one furthest back.
  WindowPtr last = nullptr;
  for (WindowPtr w = GetNextWindow(nullptr); w; w = GetNextWindow(w))
    if (IsWindowVisible(w) && Floating(w)) last = w;
  return last;
}

}  // namespace

// ---------------------------------------------------------------- windows and ports

int SelectWindowF(WindowPtr window) {
  if (!window) return 0;
  // A floating window may pass everything, and the ordinary front window keeps its highlight.
  if (Floating(window)) {
    BringToFront(window);
    return 0;
  }
  // With no visible floating window to stay behind, a plain SelectWindow is enough.
  WindowPtr behind = lastFloatingWindow ? BackmostFloating() : nullptr;
  if (!behind) {
    SelectWindow(window);
    return 0;
  }
  // The old front window must be found before SendBehind moves this one; afterwards FrontWindowF
  // could return the window itself and the old one would stay highlighted.
  if (WindowPtr front = FrontWindowF(); front && front != window) HiliteWindow(front, false);
  SendBehind(window, behind);
  HiliteWindow(window, true);
  return 0;
}

WindowPtr FrontWindowF() {
  for (WindowPtr w = GetNextWindow(nullptr); w; w = GetNextWindow(w))
    if (IsWindowVisible(w) && !Floating(w)) return w;
  return nullptr;
}

int DragWindowF(WindowPtr window, Point start, const Rect* limit) {
  if (!window) return 0;
  DragWindow(window, start, limit);
  // Selecting again after the drag puts an ordinary window back behind the floating ones.
  SelectWindowF(window);
  return 0;
}

void carbSetPort(WindowPtr window) {
  if (window) SetPort(GetWindowPort(window));
}

void myInvalWindowRect(WindowPtr window, const Rect* rect) { InvalWindowRect(window, rect); }

void myValidWindowRect(WindowPtr window, const Rect* rect) { ValidWindowRect(window, rect); }

const BitMap* GetPortBits(CGrafPtr port) { return GetPortBitMapForCopyBits(port); }

const BitMap* GetGWorldPortBits(GWorldPtr world) { return GetPortBitMapForCopyBits(world); }

WindowPtr DefaultUpdate(WindowPtr window) { return window; }

WindowPtr HideChildren(WindowPtr window) { return window; }

// The handle is locked before it is dereferenced, so the pointer stays good until the caller
// unlocks it, for instance with ResHUnlock. A null handle gives null.
Ptr PtrHLock(Handle h) {
  if (!h) return nullptr;
  HLock(h);
  return *h;
}

Ptr ResPtrHLock(Handle h) { return PtrHLock(h); }

void ResHUnlock(Handle h) {
  if (h) HUnlock(h);
}

// ---------------------------------------------------------------- upkeep

void MaintainCursor() {
  if (!disp2 || FrontWindowF() != disp2) return;
  GrafPtr saved;
  GetPort(&saved);
  // GetMouse answers in the coordinates of the current port, so disp2's port must be set before
  // the point is compared with its bounds. The caller's port is put back at the end.
  carbSetPort(disp2);
  Point mouse;
  GetMouse(&mouse);
  Rect content;
  GetWindowPortBounds(disp2, &content);
  if (PtInRect(mouse, &content)) InitCursor();
  SetPort(saved);
}

// ---------------------------------------------------------------- start values

void QvResetSupport() {}
