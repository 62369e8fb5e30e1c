// The toolbox support layer: window, port and cursor helpers, the start-up
// and shut-down steps, the interface drawing kit, text boxes and items taken
// from the string lists, the numbered windows and text fields, the progress
// gauge and the list box. Everything draws into the current port and leaves
// the foreground black; helpers that switch ports put the previous one back.
#pragma once

#include "toolbox/Controls.h"
#include "toolbox/MacMemory.h"
#include "toolbox/MacTypes.h"
#include "toolbox/QuickDraw.h"
#include "toolbox/WindowTypes.h"

// ---------------------------------------------------------------------------
// Window, port and handle helpers; start-up and shut-down (MacInit.cpp).

// Brings a window forward, keeping floating windows (reference constant not
// 0) in front of the ordinary ones. Result 0.
int SelectWindowF(WindowPtr window);
// The front-most visible ordinary window (reference constant 0), or null.
WindowPtr FrontWindowF();
// Lets the user drag the window, then brings it forward. Result 0.
int DragWindowF(WindowPtr window, Point start, const Rect* limit);
void carbSetPort(WindowPtr window);
void myInvalWindowRect(WindowPtr window, const Rect* rect);
void myValidWindowRect(WindowPtr window, const Rect* rect);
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

// ---------------------------------------------------------------------------
// Interface drawing kit (macbits.cpp).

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
// A closed pop-up menu showing text, a zero-terminated text from buffer[1]
// on (at most 255 characters); buffer[0] becomes its length, and r becomes
// the text area.
int Draw3dPopupMenu(Rect* r, unsigned char* buffer);
// A colour swatch of CMYK percentages: style 0 filled, 1 a diagonal stroke.
void ShowColourBlock(const Rect* r, int cyan, int magenta, int yellow, int black, int style);

// ---------------------------------------------------------------------------
// Text boxes and items from the string lists (cTextShape.cpp).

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
// Progress gauge (gauges.cpp). The window is Gauge (app/Shared.h); whoever
// closes it disposes of it and clears Gauge.

void ShowGauge(ConstStr255Param title);
void SetGauge(long done, long total);
void SetGaugeText(const char* text, long length);
void setMedGrey();
// The bar's right end for done of total (done above 0).
short QvGaugeEnd(long done, long total);

// ---------------------------------------------------------------------------
// Start values of this layer's own records, for tests.
void QvResetSupport();
