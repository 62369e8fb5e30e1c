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

#include <string>
#include <vector>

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
// The limits of window drags and grows: 0, 0, 8192, 8192.
extern const Rect dragRect;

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

// Helpers kept for the toolbox's callers. The cursors and the Help menu
// need no setting up here; there is always an event wait (answer 0 is what
// the callers expect); GetTickCount is the tick count times 10.
void SetUpCursors();
void appendHelpmenu();
int WNEAvailable();
UInt32 GetTickCount();
// The current port's font name (length-prefixed), size and style; an empty
// name and 0 without a port.
void GetFontCharacteristics(Str255 fontName, short* size, short* style);
// Plays sound resource 'snd ' id. The application ships no sound resources
// and the platform has no sound channel: a missing resource plays nothing.
void myPlaySound(short id);
// A pseudo-random integer from 1 to n; 0 when n is below 1.
int getRandNum(int n);

// Text fields and their scroll bars.
void GetTERect(TEHandle te, Rect* r);
// The field's justification, the offset where line (0 = first) starts (the
// text's length for a line past the last, 0 before the first) and its text.
short TEGetJust(TEHandle te);
long TEGetLine(TEHandle te, long line);
Handle TEGetHandle(TEHandle te);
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
// An independent switch at a mark's place (x, y): a check box, white inside
// a black frame and crossed when state is 1, as the layer draws its check
// boxes, in every interface style (drawMark's classic style is round, the
// look of a radio button).
void drawCheckBox(short x, short y, int state);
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
// One line of the text (at most 254 characters, up to its first carriage
// return), cut with an ellipsis at its end to the box's width when wider,
// placed left, centred (1) or right (-1) and, by the vertical alignment, with
// its baseline at the top plus the ascent, centred on the line height, or at
// the bottom less the line height. The _Mac form takes the port's font as
// it is; cTextShapeDrawTrunc sets up the record's font first.
void cTextShapeDrawTrunc(cTextShape* shape);
void cTextShapeDrawTrunc_Mac(cTextShape* shape, short just, short vAlign);
// In the record's font (the port's font is put back): the widest of the
// lines the text breaks into at the box's width, plus 4 pixels (0 without
// text); and the lines times the line height, 0 when the font's line height
// is 0.
short cTextShapeGetLongestLineLength(cTextShape* shape);
long cTextShapeGetActualTextDepth(cTextShape* shape);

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
// Takes the entry and the rectangle of a progress item and makes nothing.
void BuildProgessItem(WindowPtr window, short left, short top, short right, short bottom, short list, short index);
// The window's frame offers no minimising (no collapse box).
void WindowNoMinimise(WindowPtr window);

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
// The numbered-window operations. Windows are numbered 1 to 29; the fields
// and controls these make, 1 to 9 (the entries the window's closing
// disposes with it). Any other number does nothing (and answers 0 or null).
// WINDOW_SEL brings window n forward, makes its port current and makes it
// the current window (1000: answers curWind); WINDOW_OUTPUT does the same
// unless n is current already, without touching the port.
int WINDOW_SEL(int n);
void WINDOW_OUTPUT(int n);
// A field numbered |n| in the current window with that view and destination
// rectangle (local), justification and flags (TESt), holding text: it
// becomes the active field. A field of that number before is disposed. The
// current port is put back.
TEHandle EDIT_FIELD(int n, const char* text, short left, short top, short right, short bottom, int flags,
                    short just);
// Makes field n the active field (curTE).
void EDIT_FIELD_SEL(int n);
TEHandle TEHANDLE(int n);
// The field whose number is the control's in CWin (TEWin[0] when the
// control is not there).
TEHandle GetControlTE(ControlHandle control);
// A visible scroll bar numbered |n| in the current window with that value
// and range; a negative n also marks field |n| as scrolled by it
// (kFieldScrollBar). A control of that number before is disposed.
ControlHandle SCROLL_BUTTON(int n, short value, short min, short max, int unused1, short left, short top,
                            short right, short bottom, int unused2);
// Control n's value plus 1.
int BUTTON_POS(int n);
// The text's lines, one more when it ends with a carriage return.
long GetNumLines(TEHandle te);
// The scroll bar's maximum becomes GetNumLines.
void AdjustScrollMax(TEHandle te, ControlHandle bar);
void GetSelection(TEHandle te, long* start, long* end);
// The scroll bar's maximum becomes the number of lines that do not fit the
// view (0 when all do).
void SetVScroll(TEHandle te, ControlHandle bar);
// SetVScroll, then the text scrolled to the bar's value, and when the
// selection's start is not among the lines shown, to the selection's line
// less half the lines shown.
void ShowSelect(TEHandle te, ControlHandle bar);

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
// opened since start, the last one's title, where its bar last ended (0
// before the first SetGauge), and the texts it showed over its bar.
struct QvGaugeRecord {
  long shown = 0;
  Str255 title = {};
  short barEnd = 0;
  std::vector<std::string> texts;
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
// Always 0.
short cListGetNumItems(ListHandle list);
// The list stands for the label setup window's list: a double click
// confirms the window, a new selection is handed to it with its row.
void cListDoubleClick(ListHandle list);
void cListSelectionChanged(ListHandle list);
// Does nothing.
void cListClearList(ListHandle list);
void cListDisposeList(ListHandle list);
// What the list box reaches in the label setup above (QvConnectFloors puts
// it in): the window's OK, and the selection of its list (0-based row, -1
// for none). A step left empty is skipped.
struct QvListBoxHooks {
  void (*confirm)();
  void (*selectionChanged)(short row);
};
void QvSetListBoxHooks(const QvListBoxHooks& hooks);

// ---------------------------------------------------------------------------
// Start values of this layer's own records, for tests.
void QvResetSupport();
