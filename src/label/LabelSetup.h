// Label setup: the window-based setup screen LabelWin (a template list and
// the sheet's measurements in the user's unit, the label-format buttons, a
// picture of the sheet), ShowLabelWin, which runs the setup, and
// KillLocalWin, which closes the auxiliary windows.
//
// While the screen is open its working copy labelBack2 holds the lengths in
// thousandths of 1/720 inch (the extra-gutter width in 1/720 inch); OK
// checks the sheet and writes it into labelBack (or labelBack3 for sheet
// printing), refusing a sheet whose labels do not fit the page.
#pragma once

#include "state/Shared.h"
#include "toolbox/Events.h"
#include "toolbox/TextEdit.h"

struct ControlRecord;
typedef ControlRecord** ControlHandle;

// Messages of the setup.
enum : short {
  kMsgNoLabelWidth = 35,   // 35..38: label width, height, across, down left at 0
  kMsgSheetTooSmall = 132,  // the labels do not fit the sheet
};

// The setup screen's fields (entries 1..12 of TELocal).
enum : int {
  kFieldLabelWidth = 1,
  kFieldLabelHeight,
  kFieldAcross,
  kFieldDown,
  kFieldTopMargin,
  kFieldLeftMargin,
  kFieldHGap,
  kFieldVGap,
  kFieldSheetWidth,
  kFieldSheetHeight,
  kFieldGutterColumn,
  kFieldGutterWidth,
  kSetupFields = 12,
};
// The buttons (entries of LocalButton), then the template list's scroll bar.
enum : int { kButtonLoadFormat = 0, kButtonSaveFormat, kButtonCancel, kButtonOK, kSetupButtons };
constexpr int kTemplateScrollBar = kSetupButtons;
// The shape pop-up's menu: item k is the label shape k - 1.
constexpr short kShapeMenu = 136;

extern TEHandle TELocal[13];
extern ControlHandle LocalButton[10];
extern int curLocalTE;  // focused entry of TELocal
extern int glablayer;   // 1 the template list, 0 the measurements

// Opens the canvas of the label defined (put in by the application): the
// setup's end shows the sheet it defined, making the canvas when there is none.
void QvSetLabelCanvasOpener(void (*openCanvas)());

// Runs the label setup: the "Layout" dialog of the description file (through
// the dialog framework the application puts in, QvSetDialogHooks). When it
// ends and a label is defined the canvas shows it (made when there is none);
// without one the canvas closes.
void ShowLabelWin();
// Opens the setup screen on a working copy of labelBack (counts of 0 become
// 1); its window is LabelWin, with a close box or without. Does nothing when
// it is open already.
void QvOpenLabelSetupWindow(bool closeBox = true);
// Closes the setup screen with its fields and buttons, and nothing more.
void QvCloseLabelSetupWindow();
// Closes an auxiliary window: which 0 the print window, 1 the setup screen,
// 2 any other, 3 the progress gauge; the main settings window comes forward.
void KillLocalWin(WindowPtr window, int which);

// The setup screen's events: a press, a key, its redraw.
void doMouseLabel(const EventRecord& event);
void ProcessCharsLabel(const EventRecord& event);
void LabelUpdate();
// A two-tone frame one pixel inside r in the current port: white top and
// left, dark grey bottom and right.
void HiliteFrameRect(const Rect* r);
// The four unit marks (inch, centimetre, millimetre, point): InvalMarks
// has them drawn again, boxMark frames the one of unit 0..3 in black.
void InvalMarks();
void boxMark(int unit);
// Hands an event to the setup screen when it is for it; true when taken.
bool QvLabelWindowEvent(const EventRecord& event);
// Checks the working copy and takes it (see the top of this file); the
// screen stays open after a refusal. true when it was taken.
bool DoLabelOK();
// A list of the setup window chose the template row (0-based): it becomes
// currentSel, the setup's working copy takes it while the window is open,
// and the list's area and the sheet's picture are drawn again.
void QvLabelListSelectionChanged(short row);
// Redraws the fields of TELocal; reloads the setup screen's fields from
// labelBack2 after a change of unit.
void updateTexts();
void updateLabelWind();
// Where the parts of the setup screen lie, for tests that post presses.
struct QvLabelSetupLayout {
  Rect templatesTab, measurementsTab, list, listBar, shapePopUp, units[4], fields[kSetupFields + 1],
      buttons[kSetupButtons];
  short lineHeight;
  int listRows;  // lines the list shows at a time
};
const QvLabelSetupLayout& QvLabelSetupWindowLayout();
