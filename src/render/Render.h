// The picture-language renderers: the drawing-procedure table, the linear
// bar drawer, the symbol drawer and its measuring twin, rotation, barcode
// item drawing, text items on pages and pictures, and the label renderer
// PICout2.
#pragma once

#include <cstdio>

#include "state/Shared.h"
#include "toolbox/Drawing.h"
#include "label/ItemRotation.h"

// ---------------------------------------------------------------------------
// Drawing-procedure table (DrawProcs.cpp). Every bar, character, text run and
// shape item of the drawers goes through these slots.
struct QvDrawProcs {
  void (*bar_ptr)(const Rect* r);
  int (*text_ptr)(const char* c, short h, short v);
  void (*drawstring_ptr)(const char* s, short h, short v, short len);
  void (*line_ptr)(short fromH, short fromV, short toH, short toV, short item);
  void (*rect_ptr)(short left, short top, short right, short bottom, short item);
  void (*rrect_ptr)(short left, short top, short right, short bottom, short item);
  void (*oval_ptr)(short left, short top, short right, short bottom, short item);
};
extern QvDrawProcs DrawProcs;
// Paints r with the current pen and foreground colour.
void myPaintRect(const Rect* r);
// Fills all seven slots with the picture-language targets.
void QvInstallDrawProcs();

// ---------------------------------------------------------------------------
// Linear bar drawing (BarDraw.cpp).
int DrawPictBarcode(int T, int Y0, int barHeight, int W, int X0, int itemIndex, int L, int mode);
void TextSizeGC(short size, int nominal);
int DrawBlockPict2(int x, int width, int T, int X0, int K, int D, int U, int TH, int L, int P, double O);
int DrawMultiLineBlockPict2(int x, int width, int T, int X0, int K, int D, int U, int TH, int L, int P);
int getCharacterOutPict(const char* c, short h, short v);
void getStringOutPict(const char* s, short h, short v, short len);
// Top above bottom and left before right.
void QvFixRect(Rect* r);

// ---------------------------------------------------------------------------
// Symbol drawing and measuring (SymbolDraw.cpp).
int PICbcode(int x, int y, int* right, int* bottom, int item);
// The picture frame of the current code (points on a label, hundredths of
// a millimetre for a single code) and its preview window's rectangle. A
// single code too large for a picture's 16-bit frame gets an empty frame
// and kFrameBeyondPicture; 0 otherwise.
constexpr int kFrameBeyondPicture = 1;
int MeasureBarCodeBox(Rect* frame, Rect* window);
void setColourInPict();
void setBackColourInPict(int c, int m, int y, int k);
// The picture language's colour of a CMYK mix in percent: each channel
// trunc((100 - min(100, ink + k)) x 655.355), red from cyan, green from
// magenta, blue from yellow.
void QvRGBFromCMYK(int c, int m, int y, int k, RGBColor* out);
int drawHGaugePict(int glyph, int x, int y);
void DrawScaledText(int h, int v, int size, int magnification, const char* text, int length, int divisor,
                    int verticalMode);
// Text size T of the human-readable text for the current code at magnification siz.
int QvSymbolTextSize(double siz);

// ---------------------------------------------------------------------------
// Matrix, stacked and DataBar symbols, Codablock F rows (MatrixDraw.cpp).
// h and v are the symbol's origin in drawing units, T the text size in
// drawing units, S the drawing scale; D the width of the drawing rectangle.
int DrawDatamatrixPC(int h, int v, int T, double S, int Wb, int Hb);
int DrawMicroPDF417PC(int h, int v, int T, double S, int, int, int, int D);
int DrawRSSStackedPC(int h, int v, int T, double S, int, int, int, int D);
// The same laid out from the origin (0, 0), whatever h and v say.
int DrawRSSStackedPC2(int h, int v, int T, double S, int, int, int, int D);
// A square module of the given side (at least one unit wide).
void Draw2DBlockPict2(int left, int size, int, int top, int, double);
// A bar of a module row: from x + X0 + k, w wide (at least 1), between the
// edges e + f and g + k, both raised by line x O.
void DrawBlockPict3(int x, int w, int T, int X0, int e, int, int f, int g, int k, int P, double O);

// ---------------------------------------------------------------------------
// Grouped text line of the retail Code 128 variants (GroupedText.cpp): mode 0
// and 2 draw in the current port, any other mode writes the EPS form.
void DrawMS128Text(const char* text, int length, int mode, int x, int y, double scale);
// A text run in the current port from the pen, in source-OR mode: in one
// piece (spacing 0), at a fixed pitch (spacing > 0: character i at the start
// plus trunc(i x spacing)), or tracked (spacing < 0: each character followed
// by |spacing| beyond its advance). draw 0 only measures (the pen hidden).
// The distance the pen moved; a and b are not read.
int DrawStyledText(const unsigned char* text, int a, int length, int b, int draw, double spacing);
// The EAN/UPC digits of the element string's text row, one at a time from x
// on the baseline, each under its bars (the row's advances in the bar font
// at the magnification), the spacers ':', ';', '?' and '=' left blank:
// fontBelow (an "X-Bold" name as X in bold; the bar font for M&S 7/8 and the
// marks), customTeSize or a tenth of Siz points, 1.1 times that in a font
// other than the bar font, smaller for UPC-A GAP and a small first EAN-13
// digit; the Coty variants' bold digits; N before an NDC code. Littlewoods
// and Debenhams get their 2-point rule along the foot of symbol. A 2- or
// 5-digit add-on (human 1) is set from addOnX on addOnBaseline, size points,
// 8 x Siz / 100 apart, then its '<' when non_light is 1. With flag set, or
// the Option key down, every character goes through DrawScaledText.
void PrintHumansEANUPC(int size, int baseline, int x, int addOnX, int addOnBaseline, const Rect* symbol, int flag);
// Whether digit n (from 1) of the EAN-13 text line is bold: digits 7 to 12
// of Coty 6-2, 8 to 12 of Coty 5, 8 to 13 of Coty 6.
bool QvCotyBoldDigit(int n);

// ---------------------------------------------------------------------------
// Rotation and flipping (Rotation.cpp).
int RotateAngle(CGrafPtr port, const Rect* r, short angle, int* right, int* bottom, short item, Point centre,
                short kind);
void FlipHorizontal(GWorldPtr world, const Rect* r);
void FlipVertical(GWorldPtr world, const Rect* r);
void FlushGrafPortState();
// The offscreen world of SetUpOffscreen2 (nullptr when none could be made)
// and the number FinishOffscreenWorld2 draws with mode 1 (nothing reads it).
extern GWorldPtr offscreenWorld;
extern int picNum;
// Makes offscreenWorld with bounds and depth bits a pixel and makes it the
// current port; on failure offscreenWorld is nullptr and the port stays.
void SetUpOffscreen2(const Rect* bounds, short depth);
// Makes port current and disposes of offscreenWorld (when there is one),
// which becomes nullptr; mode 1 first sets picNum to a number from 1 to 4.
void FinishOffscreenWorld2(CGrafPtr port, CGrafPtr unused, short mode);
// Turns the pixels of r in port by a quarter turn clockwise, through an
// 8-bit world (so in the colours of its table); row y of r becomes column y
// counted from r's right. What the turn puts outside r is lost. Nothing
// changes when the world cannot be made.
void Rotate90(CGrafPtr port, const Rect* r);

// ---------------------------------------------------------------------------
// Barcode items and the forms-printing comments (ItemDraw.cpp).
enum { RotateBegin = 200, RotateEnd = 201, RotateCenter = 202, FormsPrinting = 210, EndFormsPrinting = 211,
       PostScriptHandle = 192 };
int DrawXRString(Point centre, short flip, double angle, const Rect* r, short item, int dest, short kind);
void TurnOnFormsPrinting();
void TurnOffFormsPrinting();
void FormsCopyPage();
void FlushPostScriptState();

// ---------------------------------------------------------------------------
// The label canvas's drawing (CanvasDrawing.cpp).

// The blank label at (x, y): the sheet's background colour on the canvas
// (dest kDrawWindow, with its outline), white elsewhere.
void DrawLabelBackground(short x, short y, int dest);
// The grid lines over the window, LeGrid points apart from its corner.
void DrawGrid(WindowPtr window);
// The zoom panel and the layer tabs along the canvas's foot at y.
void drawScalePanel(int y, int zoom);
void drawTabPanel(int y, int x);
// The canvas redraw (updateDisp) that a screen render ends with; the
// application puts it in (QvConnectFloors).
void QvSetCanvasHooks(void (*redraw)());
void QvRedrawCanvas();

// ---------------------------------------------------------------------------
// Label renderer (LabelRender.cpp).
// A printed label whose code item cannot be made from its data gives
// kPrintCodeRefused (the label's other items are drawn); 0 otherwise, or
// kPrintCancelled when an asked value was not given.
int PICout2(short x, short y, int dest);
// Whether the last render left item i's code out, its data refused.
bool QvCodeLeftOut(int i);
// The frame (in the picture's drawing) of all that the single code's
// recorded picture `Pict` draws, where the preview shows it: beyond the
// picture's own frame, the symbol box, by the descenders of its line, a
// line on top or a light-margin mark. False when the preview shows the
// picture in its own frame.
bool QvPreviewFrame(Rect* frame);
// Whether the picture of a label draws items of this kind from their page
// code (codes, texts, rectangles, ovals, lines), and item n (loaded into the
// current settings, production data applied) drawn so, upright, into box
// (its rectangle in the render's units, QvDrawingScale).
bool QvDrawnFromPage(int kind);
void QvDrawItemPage(short n, const Rect& box);
// A single code (item 0, no label layout; loaded and encoded here) drawn
// from its page as its PDF draws it, into a picture of resolution dots per
// inch whose frame is its EPS's box, each side rounded to whole dots as a
// PostScript device rounds it and the page standing on its lower edge; null
// when there is no single code or its box has no dot or more than 32767.
PicHandle QvCodePagePicture(double resolution);
// Drawing units per point of the render in progress: the print scale on a
// printer, kLabelPictureScale for the picture of a label on the screen
// (less for a label too large for it), 1 otherwise.
double QvDrawingScale();
// The units per point a label's recorded picture is drawn in: eighths of a
// point (576 dpi), so that the picture, its PICT, its TIFF (600 dpi) and the
// canvas at any zoom put every item where the page code puts it, within a
// sixteenth of a point. Its frame is the label in points.
constexpr int kLabelPictureScale = 8;
// The resolution of a single code's recorded picture: hundredths of a
// millimetre, 2540 to the inch (Fixed). Its frame is the code in points.
constexpr Fixed kSingleCodePictureRes = Fixed(2540) << 16;
void getLineOutPict(short fromH, short fromV, short toH, short toV, short item);
void getRectOutPict(short left, short top, short right, short bottom, short item);
void getRRectOutPict(short left, short top, short right, short bottom, short item);
void getOvalOutPict(short left, short top, short right, short bottom, short item);
void scaleItemData(double s);
Rect* ScaleDoubleRect(Rect* r, double s);
// True while a render runs: a render asked for meanwhile (a redraw from a
// modal prompt) is refused.
bool QvRendering();
// The prompt window that asks for values at print time, put in by the
// application (QvConnectFloors): text (255 bytes) holds the offered answer
// and gets the typed one; false when the user cancelled.
typedef bool (*QvPrintPrompt)(const char* question, char* text, const char* name, const char* post);
void QvSetPrintPrompt(QvPrintPrompt prompt);
// Asks through it; in an unattended run, or without a prompt window, the
// offered answer stands. False when the user cancelled.
bool QvAskAtPrintTime(const char* question, char* text, const char* name, const char* post);
// Whether QvAskAtPrintTime puts its questions to somebody.
bool QvAsksAtPrintTime();
// The steps a printed label takes with item i: its import template filled
// from the record read last; its serial value stepped, as after a label.
void QvBuildImportText(int i);
void QvStepSerialItem(int i);

// ---------------------------------------------------------------------------
// Text items on printed pages and pictures, the turned outline of an item,
// the picture on the clipboard (TextDraw.cpp).

// Draws text item n's text into r turned by angle (counterclockwise on the
// page) about r's centre, escapes and item links expanded. dest 0 is the
// canvas (r moved down by offbar), anything else a printed page or picture.
// The item's settings are expected loaded (getItemData).
void DrawRotatedText(short n, int dest, double angle, Rect r);
// The upright text of text item n in box (its rectangle in the render's
// units, QvDrawingScale), in the current port: the lines the page code
// writes (QvTextItemLines: one, or wrapped into the rectangle, each
// justified by the item), in its first colour set (the second for inverse
// text).
void QvDrawItemTextBox(short n, const Rect& box);
