// The toolbox support layer: window, port and cursor helpers, the start-up
// and shut-down steps, the interface drawing kit, text boxes and items taken
// from the string lists, the numbered windows and text fields, the progress
// gauge and the list box. Everything draws into the current port and leaves
// the foreground black; helpers that switch ports put the previous one back.
#pragma once

#include "toolbox/Controls.h"
#include "toolbox/Lists.h"
#include "toolbox/Handles.h"
#include "toolbox/MacTypes.h"
#include "toolbox/MenuTypes.h"
#include "toolbox/Drawing.h"
#include "toolbox/TextEdit.h"
#include "toolbox/WindowTypes.h"

// ---------------------------------------------------------------------------
// Window, port and handle helpers; start-up and shut-down (WindowHelpers.cpp).

// Brings a window forward, keeping floating windows (reference constant not
// 0) in front of the ordinary ones. Result 0.
int SelectWindowF(WindowPtr window);
// The front-most visible ordinary window (reference constant 0), or null.
WindowPtr FrontWindowF();
// The front window the user works in: the front-most visible window that is
// neither a palette nor the settings window wp, which float in front of it;
// null when there is none.
WindowPtr QvFrontDocumentWindow();
// Shows a palette made invisible (the tool palette, the tab bar, the
// ruler): it never takes the keyboard, which stays with the window the user
// works in, and it floats in front.
void QvShowPalette(WindowPtr window);
// Lets the user drag the window, then brings it forward. Result 0.
int DragWindowF(WindowPtr window, Point start, const Rect* limit);
void carbSetPort(WindowPtr window);
void myInvalWindowRect(WindowPtr window, const Rect* rect);
void myValidWindowRect(WindowPtr window, const Rect* rect);
// The floating ruler RulerWin redrawn whole; nothing while it is not open.
void InvalRuler();
const BitMap* GetPortBits(CGrafPtr port);
const BitMap* GetGWorldPortBits(GWorldPtr world);
// Update handler of a window the event loop does not know: does nothing.
WindowPtr DefaultUpdate(WindowPtr window);
WindowPtr HideChildren(WindowPtr window);
Ptr PtrHLock(Handle h);
Ptr ResPtrHLock(Handle h);
void ResHUnlock(Handle h);

// When the canvas window is the front ordinary window and the mouse lies in
// its content, shows the arrow.
void MaintainCursor();
// Enables the Edit menu's items for the front window (never disables).
void MaintainMenus();

// The menus of the bar kept for the menu commands: Apple (128), File (129),
// Edit (130), Help (131) and View (134).
extern MenuHandle myMenus[5];
// The action procedure the windows with scroll bars hand to TrackControl.
extern ControlActionUPP scrollProcPtr;

// What start-up and shut-down reach in the floors above; the application
// puts them in (QvConnectFloors) before Initialize. A step left empty is
// skipped.
struct QvStartUpHooks {
  void (*InstallHandlers)();  // the inter-application event handlers
  void (*Create_Menu)();      // the code-type menus
  void (*killLabelItems)();   // releases the label items
  void (*CleanUpEvents)();    // removes the event handlers
};
void QvSetStartUpHooks(const QvStartUpHooks& hooks);

// The toolbox start-up steps; result 0.
int Initialize();
// Builds the menu bar: Apple, File, Edit, View, the code-type menus, Help.
void SetUpMenus();
// Disposes the windows that exist, and the label items.
void CleanUpApp();

// Text fields and their scroll bars.
void GetTERect(TEHandle te, Rect* r);
// Scrolls the text so that line (0 = first) is at the top of the view.
void AdjustText(TEHandle te, short line);
// The scroll bar's value becomes the text's scroll offset in pixels.
void SetScrollPos(TEHandle te, ControlHandle bar);
// Arrows move one, page parts ten; the control keeps its own bounds.
void scrollProc(ControlHandle bar, ControlPartCode part);

// ---------------------------------------------------------------------------
// Interface drawing kit (DrawingKit.cpp).

// Interface greys, 16-bit components.
constexpr unsigned short kGreyLight = 59904;
constexpr unsigned short kGreyMid = 50606;
constexpr unsigned short kGreyDark = 33000;

int SetRGBColour(RGBColor* colour, long red, long green, long blue);
void setWhite();     // background white
void setGrey();      // background by greyInterface: light, mid grey or white
void setForeGrey();  // foreground mid grey (greyInterface not 0) or light grey
void setForeDkGrey();
void setDkGrey();

// Bit tests answering like a comparison: 0 for a match, 1 otherwise.
// Is: a bit of 1, 2, 4 and 8 set in both. IsIn: every bit of mask set in value.
int Is(long value, long mask);
int IsIn(long value, long mask);

// One-pixel bevel just inside r: sunken (dark grey top-left, white
// bottom-right) or raised. ThreeDEdge draws the same.
int ThreeD(const Rect* r, int sunken);
int ThreeDEdge(const Rect* r, int sunken);
// A black frame on the left, bottom and right sides, open at the top.
int NonTopBox(const Rect* r);
// Erases the field's view and draws a sunken frame one pixel outside it.
void ThreeDTE(TEHandle te);
int ThreeDFrameRR(const Rect* r, int unused);

// Index 1 or more: entry index of small-icon list 'SICN' id in the 16 x 16
// square at the point, in the foreground colour (or mode). Index 0: colour
// icon 'cicn' id in the 32 x 32 square from (h - 8, v - 25).
void DrawSICN(short id, short index, Point at);
// The check mark box at (x, y), 13 x 14 pixels.
void drawMark(short x, short y, int state);
void frameMark(short x, short y, unsigned char ch);
void invertMark(short x, short y);
void invalMark(WindowPtr window, short x, short y);
int inMark(WindowPtr window, short x, short y, Point where);
// The box of a pop-up menu with its arrow.
void Draw3dMenuPop(const Rect* r, int pressed);
// The room the arrow of a pop-up frame takes at its right end: a read-out
// drawn in the frame ends before it.
constexpr short kPopUpArrowRoom = 20;
// A closed pop-up menu showing text, a zero-terminated text from buffer[1]
// on (at most 255 characters); buffer[0] becomes its length, and r becomes
// the text area.
int Draw3dPopupMenu(Rect* r, unsigned char* buffer);
// The text half of it for a length-prefixed text: clipped to r less the
// arrow (r becomes that area), centred with at least 3 pixels at the left.
int Draw3dString(Rect* r, const unsigned char* text);
// A colour swatch of CMYK percentages: style 0 filled, 1 a diagonal stroke.
void ShowColourBlock(const Rect* r, int cyan, int magenta, int yellow, int black, int style);

// ---------------------------------------------------------------------------
// Text boxes and items from the string lists (TextBoxes.cpp).

// Justification and vertical alignment of a text box.
enum : short { kJustLeft = 0, kJustCentre = 1, kJustRight = -1, kJustLeftToo = -2, kJustFull = -3 };
enum : short { kAlignTop = 1, kAlignCentre = 2, kAlignBottom = 3 };
// Break codes of a line: more text follows after a word or within a word,
// or the rest of the text fitted.
enum : short { smBreakWord = 0, smBreakChar = 1, smBreakOverflow = 2 };

struct cTextShape {
  Rect box;
  const char* text;     // zero-terminated; a carriage return breaks the line
  short lineHeight;     // -1: the font's (ascent + descent + leading)
  long reserved;
  char fontName[50];    // at most 49 characters
  short size;
  short style;
  short keepMode;       // 0: glyphs drawn without background
  short just;
  short vAlign;
};

struct fCanvasFont {
  short lineHeight;
  short ascent;
};

void cTextShapeInit(cTextShape* shape, const char* text, short lineHeight, Rect box, const char* fontName,
                    short size, short style, short keepMode, short just, short vAlign);
void cTextShapeDraw(cTextShape* shape);
void cTextShapeDrawSetup(cTextShape* shape);
cTextShape* cTextShapeDrawCleanup(cTextShape* shape);
void cTextShapeDrawText_Mac(cTextShape* shape, short just, short vAlign);
void cTextShapeDrawTextLine_Mac(cTextShape* shape, short breakCode, const char* line, long length, short just,
                                short y, short width);
// Lines the text breaks into at width (16.16 fixed point), in the current
// port's font.
long cTextShapeFigureNumberLines_Mac(const char* text, long length, Fixed width);
// Length of the line starting at text (the whole rest of length bytes) at
// width pixels in the current port's font, with its break code.
long QvBreakLine(const char* text, long length, double width, short* breakCode);
short fCanvasGetFont(fCanvasFont* metrics);
short CP_FontHeight();
short CP_FontAscentHeight();
void BuildTextItem(const char* text, short lineHeight, Rect box, const char* fontName, short size, short style,
                   short keepMode, short just, short vAlign);

// Draws entry index of 'STR#' list at (h, v) in the port's font.
void BuildStringItem(short h, short v, short list, short index);
// A colour window titled by the entry, in front of all windows; definition
// 16 becomes 4. bounds is the content, global.
WindowPtr BuildWindowItem(const Rect* bounds, short list, short index, Boolean visible, short procID, long unused,
                          Boolean goAway, long refCon);
// A visible bevel button (value 0, minimum 3, maximum 141) titled by the entry.
ControlHandle BuildButtonItem(WindowPtr window, short left, short top, short right, short bottom, short list,
                              short index);
// For a window the size of its content at (0, 0); for null the desktop.
int GetWindowRect(WindowPtr window, Rect* r);

// ---------------------------------------------------------------------------
// Numbered windows, text fields and the help screen (NumberedWindows.cpp). Windows,
// fields and controls are kept in tables by number; entry 0 is never a field
// or a button, and only one numbered window is open at a time, so entries 1
// to 9 belong to it.

enum : short { kWinSlotHelp = 2, kWinSlotPrefs = 4, kWinSlotAnswer = 5, kWinSlotAgent = 6 };
// Field flags (TESt).
enum : int { kFieldInverted = 1, kFieldEditable = 2, kFieldFramed = 4, kFieldScrollBar = 128 };
constexpr int kNumberedSlots = 30;
constexpr int kNumberedItems = 10;  // entries 0 to 9 belong to the open window

extern WindowPtr win[kNumberedSlots];
extern TEHandle TEWin[kNumberedSlots];
extern int TESt[kNumberedSlots];
extern ControlHandle CWin[kNumberedSlots];
extern int curWind;  // the current numbered window, 0 for none
extern int curTE;    // the active field 1 to 9; 0 or below for none

// Copies the field's text into buffer, which holds size bytes: at most
// size - 1 characters and a terminating zero (nothing for size 0 or less).
void GetWindowText(TEHandle te, char* buffer, long size);
// Replaces the field's text and redraws its view.
void SetWindowText(TEHandle te, const char* text);
// Closes numbered window n when it is open, with its fields and buttons.
void CloseAgentWindow(short n);
// The number 1 to 9 of the control in CWin, 0 when it is not there.
short GetControlItem(ControlHandle control);
// The number 1 to 9 of the first field whose view contains the local point, 0.
short GetSelectedTERec(Point where);
// Height of lines first to last (0-based); an empty line after a final
// return counts when last reaches it.
long GetHeight(TEHandle te, long first, long last);
// The help screen's frame: two panels with bevels and a line of text.
void drawHelpScreen(WindowPtr window);
void InvalHelpRect(const Rect* r);

// ---------------------------------------------------------------------------
// Progress gauge (ProgressGauge.cpp). The window is Gauge (app/Shared.h); whoever
// closes it disposes of it and clears Gauge.

void ShowGauge(ConstStr255Param title);
void SetGauge(long done, long total);
void SetGaugeText(const char* text, long length);
void setMedGrey();
// The bar's right end for done of total (done above 0).
short QvGaugeEnd(long done, long total);
// What the gauges did, for tests that follow a long operation: how many were
// opened since start, the last one's title and where its bar last ended (0
// before the first SetGauge).
struct QvGaugeRecord {
  long shown = 0;
  Str255 title = {};
  short barEnd = 0;
};
const QvGaugeRecord& QvGaugeHistory();

// ---------------------------------------------------------------------------
// List box (ListBox.cpp): a one-column list with a vertical scroll bar.
// Rows are numbered from 1 here (row n is the list's cell n - 1).

// An empty, active list in the window with the view rectangle (local).
ListHandle cListCreateListItem(WindowPtr window, const Rect* view);
// Inserts a row before row and gives it the text (at most 255 characters).
void cListAddItem(ListHandle list, short row, const char* text);
// Empties the text of row; the row stays.
void cListDeleteItem(ListHandle list, short row);
// The list's 0-based row number of the first selected row, -1 for none.
short cListGetIndex(ListHandle list);
short cListClick(ListHandle list);
void cListDisposeList(ListHandle list);

// ---------------------------------------------------------------------------
// Start values of this layer's own records, for tests.
void QvResetSupport();
