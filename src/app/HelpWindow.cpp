// The help window: a small window of our own with a line saying where the
// help pages open, the "show at start-up" check box, a button that opens the
// pages and a Close button. The pages themselves (resources/help/) open in
// the user's browser, and only when asked for: showing the window starts no
// browser. The check box reports through the callback into iBrow, which the
// defaults file keeps.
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

const Rect kHelpBounds{120, 160, 240, 620};  // global content, 460 x 120
const Rect kTextBox{14, 16, 60, 444};
const Rect kCheckBox{88, 16, 106, 228};
const Rect kPagesButton{86, 240, 106, 364};
const Rect kCloseButton{86, 374, 106, 444};

// The help window's controller: the window with its check box and Close
// button, and the callback that receives the check box's state.
struct Controller {
  WindowPtr window = nullptr;
  ControlHandle textField = nullptr;  // the "show at start-up" check box
  ControlHandle closeButton = nullptr;
  ControlHandle pagesButton = nullptr;
  std::string url;  // the page the button opens
  int (*_callBack)(int) = nullptr;

  static Controller* sharedController();
  Controller* init();
  void setCallBack(int (*callback)(int)) { _callBack = callback; }
  void showWindow();
  void changeText(const char*) {}  // the window's text is fixed
  void changeState();
  void buttonPressed();
  void checkPressed();
  void loadWebPage(const std::string& page);
  void openPages();
  bool windowShouldClose() { return true; }
  void windowWillClose() {}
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

Controller* Controller::sharedController() { return &sController; }

// The window, made once; later calls bring it forward.
Controller* Controller::init() {
  if (window) return this;
  Str255 title;
  ListText(139, 40, title);
  window = NewCWindow(nullptr, &kHelpBounds, title, false, noGrowDocProc, kQvInFront, true, 0);
  if (!window) return this;
  Str255 label;
  ListText(139, 41, label);
  textField = NewControl(window, &kCheckBox, label, true, 0, 0, 1, checkBoxProc, 0);
  ListText(139, 42, label);
  closeButton = NewControl(window, &kCloseButton, label, true, 0, 0, 1, pushButProc, 0);
  ListText(139, 43, label);
  pagesButton = NewControl(window, &kPagesButton, label, true, 0, 0, 1, pushButProc, 0);
  return this;
}

void Controller::showWindow() {
  if (!window) return;
  ShowWindow(window);
  SelectWindow(window);
  DrawHelpWindow();
}

void Controller::changeState() {
  if (!textField) return;
  SetControlValue(textField, kControlCheckBoxCheckedValue);
  DrawHelpWindow();
}

void Controller::buttonPressed() {
  if (windowShouldClose()) {
    windowWillClose();
    QvCloseHelpWindow();
  }
}

// The box has been clicked: it changes state and tells the callback, 1 for
// ticked, 2 for unticked.
void Controller::checkPressed() {
  if (!textField) return;
  const bool ticked = GetControlValue(textField) == kControlCheckBoxUncheckedValue;
  SetControlValue(textField, ticked ? kControlCheckBoxCheckedValue : kControlCheckBoxUncheckedValue);
  if (_callBack) _callBack(ticked ? 1 : 2);
}

// The page the window's button opens; a controller without a window keeps
// nothing.
void Controller::loadWebPage(const std::string& page) {
  if (!window) return;
  url = page;
}

// The user asked for the pages: they open in the browser (a failure is told
// in a message).
void Controller::openPages() {
  if (!url.empty()) CPURLHandlerLaunchURL(Utf8ToMacRoman(url).c_str());
}

// A page controller made without the window: it has nowhere to show a page.
struct webviewcontroller {
  WindowPtr webView = nullptr;
  void loadWebPage(const std::string& url) {
    if (webView) CPURLHandlerLaunchURL(Utf8ToMacRoman(url).c_str());
  }
};

}  // namespace

int handleCommand(int state) {
  if (state == 1) iBrow = 0;
  else if (state == 2) iBrow = 1;
  return 0;
}

int initializeCocoa(int (*callback)(int)) {
  sController.init()->setCallBack(callback);
  return 0;
}

int orderWindowFront() {
  Controller::sharedController()->showWindow();
  return 0;
}

int DisplayCocoaWebWindow(const std::string& url, int tick) {
  Controller* controller = Controller::sharedController();
  if (tick == 1) controller->changeState();
  controller->loadWebPage(url);
  return 0;
}

int changeText(const char* text) {
  Controller::sharedController()->changeText(text);
  return 0;
}

int DisplayCocoaWebWindowdd(const std::string& url) {
  webviewcontroller controller;
  controller.loadWebPage(url);
  return 0;
}

// A demonstration window that nothing opens: "Hello OSX/Cocoa world!" in a
// 400 x 400 window, kept until its close box, Command-Q, or (with nobody to
// see it) the end of the waiting events.
int maini() {
  const Rect bounds{100, 100, 500, 500};
  static const unsigned char kTitle[] = "\x07" "Quorvel";
  WindowPtr w = NewCWindow(nullptr, &bounds, kTitle, true, documentProc, kQvInFront, true, 0);
  if (!w) return 1;
  const auto draw = [w] {
    GrafPtr saved;
    GetPort(&saved);
    carbSetPort(w);
    Rect all;
    GetWindowPortBounds(w, &all);
    EraseRect(&all);
    InsetRect(&all, 8, 8);
    BuildTextItem("Hello OSX/Cocoa world!", -1, all, "Geneva", 12, normal, 0, kJustLeft, kAlignTop);
    SetPort(saved);
  };
  draw();
  for (;;) {
    EventRecord e;
    if (!WaitNextEvent(kQvModalEventMask, &e, 6, nullptr)) {
      if (!QvHasDisplay()) break;
      continue;
    }
    if (e.what == updateEvt && reinterpret_cast<WindowPtr>(e.message) == w) {
      BeginUpdate(w);
      draw();
      EndUpdate(w);
    } else if (e.what == keyDown && (e.modifiers & cmdKey) && ((e.message & charCodeMask) | 0x20) == 'q') {
      break;
    } else if (e.what == mouseDown) {
      WindowPtr hit = nullptr;
      if (FindWindow(e.where, &hit) == inGoAway && hit == w && TrackGoAway(w, e.where)) break;
    }
  }
  DisposeWindow(w);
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
Rect QvHelpPagesButton() { return kPagesButton; }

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
  // Escape closes the window while it receives the keys.
  if (QvIsCancelKey(event) && activeWindow == w) {
    sController.buttonPressed();
    return true;
  }
  if (event.what != mouseDown) return false;
  WindowPtr hit = nullptr;
  const short part = FindWindow(event.where, &hit);
  if (hit != w) return false;
  if (part == inGoAway) {
    // Closing the window leaves the choice as it is.
    if (TrackGoAway(w, event.where)) sController.buttonPressed();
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
    if (control == sController.textField) {
      sController.checkPressed();
    } else if (control == sController.pagesButton) {
      sController.openPages();
    } else if (control == sController.closeButton) {
      SetPort(saved);
      sController.buttonPressed();
      return true;
    }
  }
  SetPort(saved);
  return true;
}
