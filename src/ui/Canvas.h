// The label canvas `disp2` and its palettes: the window in both its roles
// (single-code preview and label canvas), the mouse and key handling, the
// selection, hit-testing, handles and rubber-band resize, dragging and item
// creation, the redraw with rulers and size read-outs, the tool palette and
// the drag bar.
//
// Coordinates: item rectangles are in points from the label's top-left
// corner; on the canvas a point p lies at trunc(p x zoom / 100) + origin
// (`labelDesc`), and the window adds the drag strip `offbar` above that.
// Rectangles are written (left, top)-(right, bottom) in comments.
#pragma once

#include "label/LabelItems.h"
#include "state/Shared.h"
#include "toolbox/Controls.h"
#include "toolbox/Drawing.h"
#include "toolbox/Events.h"
#include "toolbox/TextEdit.h"
#include "toolbox/WindowTypes.h"

// ---------------------------------------------------------------------------
// The window (Canvas.cpp).

// The canvas's scroll bars: [0] vertical, [1] horizontal.
extern ControlHandle disp2Con[2];
extern int onlylabel;    // 1 after an item was pressed or created; every redraw clears it

// Creates the canvas window: the editor canvas in edit mode, else a hidden
// 400 x 400 preview.
void NewPreviewWindow();
// A press in the canvas; part is the window part of the press.
void doMouseDisp(short part, WindowPtr window, const EventRecord& event);
// Asked before the canvas's close box or the close area of its drag strip
// closes the label (the application's save question, QvConnectFloors):
// false keeps the label open. Without it the label closes at once.
void QvSetLabelCloseQuestion(bool (*mayClose)());
// The keys of the canvas (the shell hands them on while it is active).
void doKeyDisp(unsigned char key);
// Arrow keys: 0 when the key was 28..31 (and the selection moved), else 1.
int ProcessCharsDisp(unsigned char key);
// Backspace and Delete delete the selection.
void ProcessCharsDispLocal(unsigned char key);
// Moves the selected items one point: 0 up, 1 left, 2 right, 3 down.
void moveItemRectangle(int direction);
// Tracks a press on a control of the window: -1 for none, else the value.
int ControlTrapper(Point pt, WindowPtr window, ControlHandle* control);
void ScrollDisp(ControlHandle control, int value);
void WindowClipRect(WindowPtr window, const Rect* r);
int ScaleRect(Rect* r, int percent);
int ScaleDownRect(Rect* r, int percent);
// Bounding box of r turned about its centre by orient, or by 360 - orient.
void RotateRect(Rect* r);
void UnRotateRect(Rect* r);
// 1 when the top-left or the bottom-right corner of b lies in a.
int AnyPtsInRect(const Rect* a, const Rect* b);
// 1 when inner lies wholly within outer (borders included), else 0.
int RectInRect(const Rect* outer, const Rect* inner);
void setLayerAccordingToMode(int n);

// ---------------------------------------------------------------------------
// Selection, hit-testing and resizing (CanvasSelect.cpp).

void Disp2InvalRect(int scaled, const Rect* r);
void WpInvalRect();
int FixRectangle(Rect* r);
int findLabelItem(Point p);
int selectInRect(const Rect* marquee);
void doMarquee(Rect* out, Point start, int tool);
int getCorner(Point p, const Rect* r);
int getAxis(Point start, Point now);
void drawSelectionRectangles(int n);
int ResizeRect(int n, Point p);
void FlushScreen(GrafPtr port);
void PenPatqdgray();
void PenPatqdblack();
void setPallitem(int kind);
void SetPallette(int n);
// Item n's area on the canvas (turned, scaled, grown for the handles) invalidated.
void QvInvalItem(int n);
// Clamps every coordinate of an item rectangle within kItemCoordLimit
// (label/LabelItems.h) either way.
void QvClampItemRect(Rect* r);
// Item n's rectangle as the canvas shows it: turned by its orientation (text,
// picture, barcode and background), scaled by the zoom and moved by the
// origin; the drag strip not included.
Rect QvItemScreenRect(int n);
// The label item at slot n, or null for an empty slot or one past topItem.
LabelItem* QvCanvasItem(int n);

// ---------------------------------------------------------------------------
// Gestures (CanvasGestures.cpp).

void SelectDeselect(int n, Point pt);
// Tab in the canvas: the item after the first selected one becomes the only
// one selected (after the last, the first; item 0 when none is), and the
// settings window shows it. A label without items stays as it is.
void QvSelectNextItem();
void objectDrag(Point start);
void ClickBackground(Point pt);
void GetGridPoint(Point* p);

// ---------------------------------------------------------------------------
// Redraw, rulers and dimension lines (CanvasRedraw.cpp).

void updateDisp();
int GetBarcodeTextSize(double* mm);
void DrawRulerModule(const Rect* r, int orientation);
void DrawLineModule(const Rect* r, int orientation, const unsigned char* text);
void DrawDragBar(WindowPtr window);
void setMauve();
void setOrange();
void setYellow();
// Draws nothing: the drag bar and the palettes erase their own backgrounds.
void drawbackground();
// The current port's font by name ("Helvetica", "Geneva"), size and face.
void QvUseFont(const char* name, short size, Style face);

// ---------------------------------------------------------------------------
// Tool palette (ToolPalette.cpp).

void ShowToolWin();
void ToolUpdate();
// Asks the palette to be drawn again when the tool changed since it was
// drawn (the canvas gives the arrow back after placing an item).
void QvToolPaletteFollowTool();
void DrawToolItem(int column, int row);
void doMouseTool(short part, WindowPtr window, const EventRecord& event);
void doShapeMenu(int item);
void Draw3dButton(const unsigned char* title, const Rect* r, int state);
// Draw3dButton titled by entry index of 'STR#' list; result 0.
int Build3dButton(const Rect* r, int state, short list, short index);
void DrawMiniDragBar(WindowPtr window, int vertical);
void UpdateMousePos();

// ---------------------------------------------------------------------------
// Controls palette (ControlsPalette.cpp): a floating window of command
// buttons that widens to a page of personal data kept in the personal-data
// file. Nothing in the program opens it; the event loop serves it while it
// exists.

constexpr int kControlsFields = 7;
extern int gPrefWin;                    // 1: the personal-data page is shown
// 0 name, 1 company, 2 address, 3 phone, 4 web address, 5 never shown or
// filled, 6 the text of key "M".
extern TEHandle TEchan[kControlsFields];
extern TEHandle gcTE;                   // the field that takes keys
extern Handle glabTemp;                 // working item; its attachment holds the logo
// Opens the palette (an open one is closed first) at 200 x 400, field 0 active.
void ShowControlsWin();
void ControlsUpdate();
void doMouseControls(short part, WindowPtr window, const EventRecord& event);
// The key goes to gcTE. Result 0.
int doKeysControls(short part, WindowPtr window, const EventRecord& event);
// A button's press shown: its edge pressed for 10 ticks, then raised.
void ButtonClick(const Rect* r);
// Widens the palette to its personal-data page (read from the file) or,
// when wide, saves the page and narrows it again.
void ChangeToSettingsWin();
void deacChan();
// Writes the page's fields and logo to the personal-data file.
void SaveSettings();
// Closes the palette with its fields and working item.
void QvCloseControlsWin();
// The palette's presses, keys and updates; false for other events.
bool QvControlsWindowEvent(const EventRecord& event);
// The File command runner the buttons use; the shell puts its own in.
struct QvControlsHooks {
  int (*DoFile)(int item);
};
void QvSetControlsHooks(const QvControlsHooks& hooks);

// ---------------------------------------------------------------------------
// Floating ruler (RulerWindow.cpp). Nothing in the program opens it; the
// event loop serves it while it exists. InvalRuler is in support/Support.h.

extern int gROrient;  // 0 horizontal, 1 vertical
void ShowRulerWin();
void RulerUpdate();
void doMouseRuler(short part, WindowPtr window, const EventRecord& event);
// A press at a local point of the ruler window.
void RulerClick(Point pt);
// The ruler's presses and updates; false for other events.
bool QvRulerWindowEvent(const EventRecord& event);

// Start values of the canvas's own records, for tests.
void QvResetCanvas();
