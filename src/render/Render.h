// The picture-language renderers: the drawing-procedure table, the linear
// bar drawer, the symbol drawer and its measuring twin, rotation, barcode
// item drawing with its text services, import records and personal data,
// and the label renderer PICout2.
#pragma once

#include <cstdio>

#include "state/Shared.h"
#include "toolbox/Drawing.h"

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
int MeasureBarCodeBox(Rect* frame, Rect* window);
void setColourInPict();
void setBackColourInPict(int c, int m, int y, int k);
int drawHGaugePict(int glyph, int x, int y);
void DrawScaledText(int h, int v, int size, int magnification, const char* text, int length, int divisor,
                    int verticalMode);
// Text size T of the human-readable text for the current code at magnification siz.
int QvSymbolTextSize(double siz);

// ---------------------------------------------------------------------------
// Grouped text line of the retail Code 128 variants (GroupedText.cpp).
void DrawMS128Text(const char* text, int length, int mode, int x, int y, double scale);

// ---------------------------------------------------------------------------
// Rotation and flipping (Rotation.cpp).
void RotatePt(Point* p, Point c, double cosA, double sinB);
void QDRotatedRect(Rect* r, Point c, double angle, RgnHandle region, short makeRegion);
int RotateAngle(CGrafPtr port, const Rect* r, short angle, int* right, int* bottom, short item, Point centre,
                short kind);
void FlipHorizontal(GWorldPtr world, const Rect* r);
void FlipVertical(GWorldPtr world, const Rect* r);
void FlushGrafPortState();

// ---------------------------------------------------------------------------
// Barcode items, escapes and links (ItemDraw.cpp).
enum { RotateBegin = 200, RotateEnd = 201, RotateCenter = 202, FormsPrinting = 210, EndFormsPrinting = 211,
       PostScriptHandle = 192 };
int DrawXRString(Point centre, short flip, double angle, const Rect* r, short item, int dest, short kind);
// Expands the escapes of in[0 .. length) into out, which holds outSize bytes
// (the callers give length + 1024). in[length] is set to 0.
char* SearchReplace(char* in, int length, char* out, size_t outSize);
// The clock SearchReplace reads; tests replace it.
typedef long (*QvClockFn)();
void QvSetClock(QvClockFn clock);  // nullptr: the system clock
// Replaces a text holding an item link by the linked item's text; text holds size bytes.
char* LinkIteText(char* text, size_t size);
void TurnOnFormsPrinting();
void TurnOffFormsPrinting();
void FormsCopyPage();
void FlushPostScriptState();

// ---------------------------------------------------------------------------
// Import records, merge fields and personal data (ImportData.cpp).
// The records themselves are read by GetImportItems (label/Batch.h).
// out (outSize bytes) := the length-prefixed template with "<<n>>" replaced
// by field n of the current record.
void GetImportBuilt(char* out, size_t outSize, const char* templ);
int isallspace(const char* s);
long flen(FILE* f);
void fgetline(unsigned char* out, FILE* f);
// The personal-data file; the folder defaults to the current one.
void QvSetPersonalDataFolder(const char* folder);
void GetFieldData(const unsigned char* name, unsigned char* out, Handle picture);
void SaveFieldData(const unsigned char* name, unsigned char* text, Handle picture);

// ---------------------------------------------------------------------------
// Label renderer (LabelRender.cpp).
int PICout2(short x, short y, int dest);
void getLineOutPict(short fromH, short fromV, short toH, short toV, short item);
void getRectOutPict(short left, short top, short right, short bottom, short item);
void getRRectOutPict(short left, short top, short right, short bottom, short item);
void getOvalOutPict(short left, short top, short right, short bottom, short item);
void scaleItemData(double s);
Rect* ScaleDoubleRect(Rect* r, double s);
// True while a render runs: a render asked for meanwhile (a redraw from a
// modal prompt) is refused.
bool QvRendering();
