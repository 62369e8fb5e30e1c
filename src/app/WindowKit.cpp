// What the shell's small windows share: taking a click in a modal window,
// the events every modal loop takes alike, and drawing a whole window on
// the interface grey.
#include "app/ShellWindows.h"
#include "state/Shared.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Windows.h"

QvModalClick::QvModalClick(WindowPtr window, const EventRecord& event) {
  GetPort(&saved_);
  if (!window) return;
  if (window != FrontWindow()) SelectWindowF(window);
  carbSetPort(window);
  local = event.where;
  GlobalToLocal(&local);
  ControlHandle hit = nullptr;
  if (FindControl(local, window, &hit) && hit) {
    // Released inside or not, the window is done.
    if (TrackControl(hit, local, nullptr)) pressed = GetControlItem(hit);
    finish = 1;
    onControl = true;
  }
}

QvModalClick::~QvModalClick() { SetPort(saved_); }

bool QvModalWindowEvent(WindowPtr window, EventRecord* event, int (*mouse)(short, WindowPtr, EventRecord*),
                        void (*draw)()) {
  if (!window || !event) return false;
  if (event->what == mouseDown) {
    WindowPtr hit = nullptr;
    FindWindow(event->where, &hit);
    if (hit == window) mouse(0, window, event);
    return true;
  }
  if (event->what == updateEvt) {
    if (reinterpret_cast<WindowPtr>(event->message) == window) {
      BeginUpdate(window);
      draw();
      EndUpdate(window);
    }
    return true;
  }
  return false;
}

QvGreyWindowDrawing::QvGreyWindowDrawing(WindowPtr window) {
  GetPort(&saved_);
  if (!window) return;
  carbSetPort(window);
  Rect content;
  GetWindowPortBounds(window, &content);
  setGrey();
  EraseRect(&content);
}

QvGreyWindowDrawing::~QvGreyWindowDrawing() { SetPort(saved_); }
