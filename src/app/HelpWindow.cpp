// The help window: a small window of our own with a line saying where the
// help pages open, the "show at start-up" check box and a Close button. The
// pages themselves (resources/help/) open in the user's browser. The check
// box reports through the callback into iBrow, which the defaults file keeps.
#include <string>

#include "app/Services.h"
#include "app/ShellWindows.h"
#include "state/Shared.h"
#include "support/Strings.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Events.h"
#include "toolbox/Fonts.h"
#include "toolbox/Resources.h"
#include "toolbox/Windows.h"

namespace {

const Rect kHelpBounds{120, 160, 230, 580};  // global content, 420 x 110
const Rect kCheckBox{64, 16, 82, 260};
const Rect kCloseButton{78, 326, 98, 404};
const Rect kTextBox{14, 16, 56, 404};

struct Controller {
  WindowPtr window = nullptr;
  ControlHandle checkBox = nullptr;
  ControlHandle closeButton = nullptr;
  int (*callBack)(int) = nullptr;
};
Controller sController;

void ListText(short list, short index, Str255 out) {
  char text[256];
  StringResourceGetString(text, list, index);
  c2pstrcpy(out, text);
}

void DrawHelpWindow() {
  WindowPtr w = sController.window;
  if (!w) return;
  QvGreyWindowDrawing drawing(w);
  char text[256];
  StringResourceGetString(text, 137, 70);
  BuildTextItem(text, -1, kTextBox, "Geneva", 10, normal, 0, kJustLeft, kAlignTop);
  DrawControls(w);
}

// The window, made once; later calls bring it forward.
void MakeWindow() {
  if (sController.window) return;
  Str255 title;
  ListText(139, 40, title);
  sController.window = NewCWindow(nullptr, &kHelpBounds, title, false, noGrowDocProc, kQvInFront, true, 0);
  if (!sController.window) return;
  Str255 label;
  ListText(139, 41, label);
  sController.checkBox = NewControl(sController.window, &kCheckBox, label, true, 0, 0, 1, checkBoxProc, 0);
  ListText(139, 42, label);
  sController.closeButton = NewControl(sController.window, &kCloseButton, label, true, 0, 0, 1, pushButProc, 0);
}

}  // namespace

int handleCommand(int state) {
  if (state == 1) iBrow = 0;
  else if (state == 2) iBrow = 1;
  return 0;
}

int initializeCocoa(int (*callback)(int)) {
  MakeWindow();
  sController.callBack = callback;
  return 0;
}

int orderWindowFront() {
  if (!sController.window) return 0;
  ShowWindow(sController.window);
  SelectWindow(sController.window);
  DrawHelpWindow();
  return 0;
}

int DisplayCocoaWebWindow(const std::string& url, int tick) {
  if (tick == 1 && sController.checkBox) {
    SetControlValue(sController.checkBox, kControlCheckBoxCheckedValue);
    DrawHelpWindow();
  }
  CPURLHandlerLaunchURL(Utf8ToMacRoman(url).c_str());
  return 0;
}

void QvShowHelp() {
  initializeCocoa(handleCommand);
  orderWindowFront();
  DisplayCocoaWebWindow(QvHelpPageURL(), iBrow ^ 1);
}

WindowPtr QvHelpWindow() { return sController.window; }
Rect QvHelpCheckBox() { return kCheckBox; }
Rect QvHelpCloseButton() { return kCloseButton; }

void QvCloseHelpWindow() {
  if (sController.window) DisposeWindow(sController.window);
  sController = Controller{};
}

bool QvHelpWindowEvent(const EventRecord& event) {
  WindowPtr w = sController.window;
  if (!w) return false;
  if (event.what == updateEvt) {
    if (reinterpret_cast<WindowPtr>(event.message) != w) return false;
    BeginUpdate(w);
    DrawHelpWindow();
    EndUpdate(w);
    return true;
  }
  if (event.what != mouseDown) return false;
  WindowPtr hit = nullptr;
  const short part = FindWindow(event.where, &hit);
  if (hit != w) return false;
  if (part == inGoAway) {
    // Closing the window leaves the choice as it is.
    if (TrackGoAway(w, event.where)) QvCloseHelpWindow();
    return true;
  }
  if (part == inDrag) {
    DragWindow(w, event.where, nullptr);
    return true;
  }
  if (w != FrontWindow()) SelectWindow(w);
  GrafPtr saved;
  GetPort(&saved);
  carbSetPort(w);
  Point local = event.where;
  GlobalToLocal(&local);
  ControlHandle control = nullptr;
  if (FindControl(local, w, &control) && control && TrackControl(control, local, nullptr)) {
    if (control == sController.checkBox) {
      const bool ticked = GetControlValue(control) == kControlCheckBoxUncheckedValue;
      SetControlValue(control, ticked ? kControlCheckBoxCheckedValue : kControlCheckBoxUncheckedValue);
      if (sController.callBack) sController.callBack(ticked ? 1 : 2);
    } else if (control == sController.closeButton) {
      SetPort(saved);
      QvCloseHelpWindow();
      return true;
    }
  }
  SetPort(saved);
  return true;
}
