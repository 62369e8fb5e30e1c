// Where the EPS writer hands over to its text, font and glyph writers: the
// font list and font definitions, the human-readable line and the text above
// the code, the stacked and matrix symbols, outline glyphs and gauges, and
// the text of text items. Until they are written these entry points are in
// PendingText.cpp and write nothing.
#pragma once

#include <string>

#include "toolbox/MacTypes.h"

// What drawCodebars has worked out for the symbol being drawn, shared with
// the sections that draw its texts and its stacked or matrix forms.
struct QvBarsFrame {
  // drawCodebars' arguments.
  int ts = 0;             // text size in points
  int textOffset = 0;     // x offset of the text above the code, micrometres
  double y = 0;           // text line; the text above the code may move it
  double width = 0;       // available width of the item, points
  int left = 0;           // left edge of the symbol box
  int item = 0;           // index of the item in labelParts
  double g = 0;           // frame line width plus inset
  int bottom = 0;         // lower edge of the symbol box
  // Worked out at entry.
  double s = 1;           // Siz / 100
  double f = 1;           // width factor of the code type
  int xoff = 1;           // horizontal offset of the symbol inside its box, points
  bool barFontText = false;  // the human-readable font is the bar font
  bool ocrbText = false;     // the human-readable font is OCR-B
  // Worked out by the linear walk.
  double tsd = 0;          // height of the text band under the bars
  bool textOnTop = false;  // the text is set on top of the bars
  int topBaseline = 0;     // its baseline
  int lastTopDrop = 0;     // top drop of the last bar drawn
  int addonStart = 0;      // x of the first add-on bar, micrometres at 100 %; 0: none
};

// Text above the code; it may move frame.y.
void QvEpsTextAbove(QvBarsFrame& frame);
// Matrix codes, PDF417 and MicroPDF417, GS1 DataBar.
void QvEpsStackedAndMatrix(QvBarsFrame& frame);
// Add-on digits, the light-margin mark after them and the human-readable line.
void QvEpsHumanReadable(const QvBarsFrame& frame);

// The document's font list (fontName) and the font set-up of EPS and PDF.
void MakeFontList();
int fontDefinitions();
// Writes the page's font resources ("/Font << ... >>") and appends the font
// objects to objects, numbering them from gObjno on: each object raises
// gObjno and ifp2 and records the length of objects after it in fp1.
void fontDefinitionsPDF(std::string* objects);

// Outline glyphs: scale, one glyph at (x, y) in 1/100000 point with its
// advance in micrometres, the Peacocks retail marks, and a height-gauge mark.
void SetDrawTxtSize(int n);
int getCharacterOut(const char* c, int x, int y);
int getCharacterOutPeacock(const char* glyph, int x, int y);
int drawHGauge(int step, int x, int y);

// Page code: a barcode too short to print, written as its data text in the
// rectangle P (page coordinates), after its background; and the text of a
// text item (font, measuring, one line or a wrapped block) after its box and colour.
void QvEpsBarcodeAsText(const Rect& P);
void QvEpsTextItemText(const Rect& P, int item);
