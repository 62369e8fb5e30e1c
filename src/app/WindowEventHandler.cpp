/*
 * Routes window events to the code that owns each window. startWindow registers HandleWindowEvent,
 * which passes a draw request to QvDrawWindowContent, and that picks the drawing routine by
 * comparing the window with the shared window pointers. A canvas update arriving while printLoop
 * is 1 is only remembered in sCanvasOwed; QvDrawOwedCanvas later turns it into a fresh update
 * request.
 */
#include "app/WindowEventHandler.h"

#include <iterator>

#include "app/ShellWindows.h"
#include "label/Batch.h"
#include "label/LabelSetup.h"
#include "render/Print.h"
#include "render/Render.h"
#include "state/Shared.h"
#include "support/Support.h"
#include "toolbox/Sound.h"
#include "ui/Canvas.h"
#include "ui/Settings.h"
#include "ui/TabBar.h"

EventHandlerUPP windowEventHandler = HandleWindowEvent;
EventHandlerRef windowEventHandlerRef = nullptr;

namespace {

constexpr EventTypeSpec kWindowEvents[] = {
    {kEventClassWindow, kEventWindowDrawContent},
    {kEventClassWindow, kEventWindowActivated},
    {kEventClassWindow, kEventWindowDeactivated},
    {kEventClassWindow, kEventWindowGetClickActivation},
    {kEventClassWindow, kEventWindowBoundsChanged},
    {kEventClassWindow, kEventWindowCursorChange},
    {kEventClassWindow, kEventWindowClose},
    {kEventClassWindow, kEventWindowZoom},
    {kEventClassWindow, kEventWindowContextualMenuSelect},
    {kEventClassWindow, kEventWindowGetMinimumSize},
    {kEventClassWindow, kEventWindowHandleContentClick},
    {kEventClassKeyboard, kEventRawKeyDown},
};

// The canvas had an update while a print run went on, which drew nothing.
bool sCanvasOwed = false;

}  // namespace

void QvDrawWindowContent(WindowPtr window) {
  // Without this test a null window would equal the pointer of a window that is not open, and that
  // window's drawing would run.
  if (!window) return;
  if (window == wp) doUpdate();
  // The label is rendered again; a single code shows the picture its last
  // render recorded (rendering it again would resize the preview and ask
  // for another update).
  else if (window == disp2 && printLoop != 1 && labelBack.labelWidth != 0) PICout2(0, 0, kDrawWindow);
  else if (window == disp2 && printLoop != 1) updateDisp();
  else if (window == disp2) sCanvasOwed = true;
  else if (window == ToolWin) ToolUpdate();
  else if (window == TabWin) TabUpdate();
  else if (window == RulerWin) RulerUpdate();
  else if (window == ControlsWin) ControlsUpdate();
  else if (window == LabelWin) LabelUpdate();
  else if (window == PrintWin) PrintUpdate();
  else if (window == win[kWinSlotAnswer]) AnswerUpdate();
  else DefaultUpdate(window);
}

void QvDrawOwedCanvas() {
  // During a run the flag stays set, so a call made after the run still finds it.
  if (!sCanvasOwed || printLoop == 1) return;
  // Cleared before the canvas is looked for, so a canvas closed meanwhile leaves no debt to the
  // next one.
  sCanvasOwed = false;
  if (!disp2) return;
  Rect whole;
  InvalWindowRect(disp2, GetWindowPortBounds(disp2, &whole));
}

void startWindow(WindowPtr window) {
  InstallStandardEventHandler(GetWindowEventTarget(window));
  InstallWindowEventHandler(window, windowEventHandler, UInt32(std::size(kWindowEvents)), kWindowEvents, nullptr,
                            &windowEventHandlerRef);
}

OSStatus HandleWindowEvent(EventHandlerCallRef, EventRef event, void*) {
  // Event kinds are numbered within their class, so the class has to be tested before the kind
  // means anything.
  if (GetEventClass(event) != kEventClassWindow) return eventNotHandledErr;
  switch (GetEventKind(event)) {
    case kEventWindowDrawContent: {
      // Stays null if the event carries no window, and QvDrawWindowContent then draws nothing.
      WindowPtr window = nullptr;
      GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr, &window);
      QvDrawWindowContent(window);
      return noErr;
    }
    case kEventWindowGetClickActivation: SysBeep(6); return noErr;
    case kEventWindowActivated:
    case kEventWindowDeactivated:
    case kEventWindowBoundsChanged:
    case kEventWindowCursorChange:
    case kEventWindowClose:
    case kEventWindowZoom:
    case kEventWindowContextualMenuSelect:
    case kEventWindowGetMinimumSize:
    // noErr ends the event here, so the standard handler does not act on it as well.
    case kEventWindowHandleContentClick: return noErr;
    default: return eventNotHandledErr;
  }
}

void CloseNewTypeWindow() {
  RemoveEventHandler(windowEventHandlerRef);
  // Cleared so that the removed handler's reference is not used again.
  windowEventHandlerRef = nullptr;
}
