// Controls: push buttons, check boxes, radio buttons, bevel buttons and
// scroll bars in a window's port, drawn and tracked by the layer in a plain
// classic look (light grey faces, black frames, a ring around the default
// push button).
//
// Rectangles and points are local to the owning window's port. A control
// keeps its value within its minimum and maximum; the layer never changes
// the value of a button, check box or radio button by itself (the caller
// decides what a click means), only scroll bars move their own thumb.
#pragma once

#include <string>

#include "toolbox/Handles.h"
#include "toolbox/MacTypes.h"
#include "toolbox/Drawing.h"
#include "toolbox/WindowTypes.h"

typedef SInt16 ControlPartCode;

// Control definition ids, classic and appearance-style. Adding useWFont to a
// classic id draws the title in the window's font instead of the system font.
enum : short {
  pushButProc = 0,
  checkBoxProc = 1,
  radioButProc = 2,
  useWFont = 8,
  scrollBarProc = 16,
  kControlBevelButtonSmallBevelProc = 32,
  kControlBevelButtonNormalBevelProc = 33,
  kControlBevelButtonLargeBevelProc = 34,
  kControlPushButtonProc = 368,
  kControlCheckBoxProc = 369,
  kControlRadioButtonProc = 370,
  kControlScrollBarProc = 384,
};

// Part codes (FindControl, TrackControl, HiliteControl).
enum : ControlPartCode {
  kControlNoPart = 0,
  inButton = 10,
  inCheckBox = 11,
  inUpButton = 20,
  inDownButton = 21,
  inPageUp = 22,
  inPageDown = 23,
  inThumb = 129,
  kControlButtonPart = inButton,
  kControlCheckBoxPart = inCheckBox,
  kControlUpButtonPart = inUpButton,
  kControlDownButtonPart = inDownButton,
  kControlPageUpPart = inPageUp,
  kControlPageDownPart = inPageDown,
  kControlIndicatorPart = inThumb,
  kControlInactivePart = 255,  // HiliteControl: the control is inactive (dimmed)
};

// Check box and radio button values.
enum : short { kControlCheckBoxUncheckedValue = 0, kControlCheckBoxCheckedValue = 1, kControlCheckBoxMixedValue = 2 };

// SetControlData: Boolean, draw the push button as the default button.
constexpr ResType kControlPushButtonDefaultTag = FOUR_CHAR_CODE("dflt");
constexpr SInt16 kControlEntireControl = 0;
constexpr OSErr errDataNotSupported = -30583;

enum QvControlKind : short { kQvPushButton, kQvCheckBox, kQvRadioButton, kQvBevelButton, kQvScrollBar };

struct ControlRecord {
  WindowPtr contrlOwner = nullptr;
  Rect contrlRect{};
  bool contrlVis = false;
  UInt8 contrlHilite = 0;  // 0 normal, a part code while pressed, 255 inactive
  SInt16 contrlValue = 0;
  SInt16 contrlMin = 0;
  SInt16 contrlMax = 0;
  long contrlRfCon = 0;      // wide enough for a pointer
  std::string contrlTitle;   // Mac Roman
  short procID = pushButProc;
  QvControlKind kind = kQvPushButton;
  bool useWindowFont = false;
  bool isDefault = false;    // push buttons: drawn with the default ring
};
typedef ControlRecord* ControlPtr;
typedef ControlPtr* ControlHandle;
typedef ControlHandle ControlRef;

// Called by TrackControl while the mouse is held in a part.
typedef void (*ControlActionProcPtr)(ControlHandle control, ControlPartCode part);
typedef ControlActionProcPtr ControlActionUPP;
inline ControlActionUPP NewControlActionUPP(ControlActionProcPtr proc) { return proc; }
inline void DisposeControlActionUPP(ControlActionUPP) {}

// A new control in the window (null for a window the layer does not know or
// an unknown procID). The value is kept within min and max (a max below min
// is taken as min). A visible control is drawn at once.
ControlHandle NewControl(WindowPtr owner, const Rect* bounds, ConstStr255Param title, Boolean visible,
                         short value, short min, short max, short procID, long refCon);
// Removes the control (erasing it when visible); unknown handles are ignored.
void DisposeControl(ControlHandle control);
// Disposes every control of the window.
void KillControls(WindowPtr window);

// Draws the window's visible controls (in the order they were made), or one.
void DrawControls(WindowPtr window);
void Draw1Control(ControlHandle control);
// Draws the visible controls that meet the region (local coordinates).
void UpdateControls(WindowPtr window, RgnHandle region);

// The part of the control at the local point; 0 when the point misses it or
// the control is hidden or inactive. A scroll bar whose maximum equals its
// minimum has no parts.
ControlPartCode TestControl(ControlHandle control, Point point);
// The front-most (last made) visible, active control of the window at the
// local point and its part; 0 and a null control when there is none.
ControlPartCode FindControl(Point point, WindowPtr window, ControlHandle* control);
// Follows a press that started at the local point until the button is
// released, highlighting the part while the mouse is in it. The action
// procedure (may be null) is called once at the press and again while the
// button is held in the part (without a display: once per mouse step the
// tracking sees; with one: after a short delay, then every few ticks). A
// scroll bar's thumb follows the mouse and the value is set on release.
// Returns the part when the button was released in it (a page part: anywhere
// in the scroll bar, since the thumb may have come under the mouse), else 0.
ControlPartCode TrackControl(ControlHandle control, Point start, ControlActionUPP action);
// 0 normal, a part code to draw that part pressed, 255 inactive.
void HiliteControl(ControlHandle control, ControlPartCode state);

SInt16 GetControlValue(ControlHandle control);
void SetControlValue(ControlHandle control, SInt16 value);
SInt16 GetControlMinimum(ControlHandle control);
void SetControlMinimum(ControlHandle control, SInt16 min);
SInt16 GetControlMaximum(ControlHandle control);
void SetControlMaximum(ControlHandle control, SInt16 max);

void ShowControl(ControlHandle control);
// Hides the control: its rectangle is erased and marked for redrawing.
void HideControl(ControlHandle control);
// Moves the top-left corner to (h, v) / gives the control a new size.
void MoveControl(ControlHandle control, short h, short v);
void SizeControl(ControlHandle control, short width, short height);

void SetControlTitle(ControlHandle control, ConstStr255Param title);
void GetControlTitle(ControlHandle control, Str255 title);
long GetControlReference(ControlHandle control);
void SetControlReference(ControlHandle control, long refCon);

// Only kControlPushButtonDefaultTag (a Boolean) is supported; other tags
// answer errDataNotSupported.
OSErr SetControlData(ControlHandle control, SInt16 part, ResType tag, Size size, const void* data);
OSErr GetControlData(ControlHandle control, SInt16 part, ResType tag, Size bufferSize, void* buffer,
                     Size* actualSize);

// The controls of a window in the order they were made (tests).
int QvCountControls(WindowPtr window);
