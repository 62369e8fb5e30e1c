// Where the EPS writer hands over to its text, font and glyph writers: the
// font list and font definitions, the human-readable line and the text above
// the code, the stacked and matrix symbols, outline glyphs and gauges, and
// the text of text items.
#pragma once

#include <array>
#include <string>
#include <vector>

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
  // Set by the text above the code for the sections after it.
  bool ocraGlyphs = false;  // glyphs are drawn from the OCR-A set
  int lastAdvance = 0;      // advance the last OCR-A glyph returned; 0: none yet

  // Where the bars are measured from (1/100000 point), as the bar writer
  // places them: the box's left edge, the frame's whole points, the margin.
  // The digits and texts along the bars start there too, so that a frame
  // moves them together.
  int SymbolOrigin() const;
};

// Text above the code; it may move frame.y.
void QvEpsTextAbove(QvBarsFrame& frame);
// Matrix codes, PDF417 and MicroPDF417, GS1 DataBar, Codablock F rows
// (StackedSymbols.cpp).
void QvEpsStackedAndMatrix(QvBarsFrame& frame);
// Height of the symbol box in points: the bar height, or for PDF417,
// MicroPDF417 and Codablock F the symbol's own height (QvRowCodeSymbolHeight).
double QvEpsRowSymbolHeight();
// A double as an int, clamped to the range of an int (a huge size or a long
// element string gives sane, if useless, numbers rather than overflow).
int QvClampToInt(double v);
// Add-on digits, the light-margin mark after them and the human-readable line.
void QvEpsHumanReadable(QvBarsFrame& frame);
// How far the line of a code that shows its data (QvLineShowsData) reaches
// below its baseline, in points: the descenders of the characters set in
// Helvetica or another text font (the bar font's glyphs have none). The
// pictures of a single code and its PDF page are that much deeper.
double QvLineInkDepth();
// The pen step, in micrometres at the text scale `scale`, of a byte that the
// running line of a code that shows no data (ITF) leaves as a gap: a space
// element that is no character of that line, such as ITF's '?' spacers
// between its digits. 0 for any other byte.
int QvRunningLineGap(unsigned char ch, double scale);

// The desktop name of a font in a text style (face: bold 1, italic 2) as
// the documents name it: the name and "-Bold", "-Italic" or "-BoldItalic"
// for the styles the family has a face of its own for ("Times-Bold",
// "Helvetica-Italic"), which the name does not say already; the name as it
// is for the others (Symbol has no italic), or when the suffix would take it
// past 255 characters.
std::string QvStyledFontName(const std::string& desktop, int face);
// The same for a length-prefixed name in the style of label item number
// item (the name as it is for -1), length-prefixed.
void QvItemFontName(const unsigned char* font, int item, Str255 out);
// The document's font list (fontName) and the font set-up of EPS and PDF.
void MakeFontList();
int fontDefinitions();
// "%%IncludeFont: " and the PostScript name; with withEncodingLine 1 also
// the "[" and "TE" lines.
void includeFont(const unsigned char* macName, int withEncodingLine);
// The re-encoding block of one font.
int includeFontEncoding(const unsigned char* macName);
// Writes the page's font resources ("/Font << ... >>") and appends the font
// objects to objects, numbering them from gObjno on: each object raises
// gObjno and ifp2 and records the length of objects after it in fp1.
void fontDefinitionsPDF(std::string* objects);
// One font resource entry "/Fk n 0 R" and its font object.
void includeFontPDF(const unsigned char* macName, std::string* objects);

// Outline glyphs: scale, one glyph at (x, y) in 1/100000 point with its
// advance in micrometres, the Peacocks retail marks, and a height-gauge mark.
void SetDrawTxtSize(int n);
int getCharacterOut(const char* c, int x, int y);
int getCharacterOutPeacock(const char* glyph, int x, int y);
int drawHGauge(int step, int x, int y);

// Font text. EPS and PostScript take the Illustrator text operators of their
// flavour; PDF takes PDF text objects (BT, Tf, Tm, Tj, ET) over the
// document's font resources /F1 ... .
//
// Selects a font for the text objects that follow. Sizes in 1/100 000
// point; item is the label item whose style applies (-1: none).
int SetAnyEpsFontP(int size, int size2, const unsigned char* name, int item);
// The same with whole-point sizes, the Illustrator 3 form's text object at
// (0, 0); nothing calls it.
int SetAnyEpsFont(int size, int size2, const unsigned char* name, int item);
// The same for the bar font by its old name "QUOrvel"; nothing calls it.
int SetEpsFont(int size, int size2);
// Each blank of a length-prefixed name before its last character becomes
// a hyphen; nothing calls it.
void replaceSpace(unsigned char* name);
// A PDF text object in the font /F1 at trunc(size / 100), at (x, y) in
// 1/100 000 point, showing text[first] .. text[last]; nothing calls it.
int DrawTextPDF(const char* text, int first, int last, int x, int y, int size);
// Starts a text object at (x, y) in whole points, turned by trans2 (an
// angle that is not a right one counts as 0).
int TextPosition(int x, int y);
// Writes text[first] .. text[last] as the string of the current text object
// and ends the object.
int DrawTextEPS(const char* text, int first, int last);
// A text item wrapped into box (page coordinates, top above bottom).
void epsTextBlock(Rect box, const char* text, short justification);
// Advance width in whole points of count characters in the font name at the
// size trunc(size), with fractional widths.
int MeasureTextInEPS2(const char* text, int count, double size, const unsigned char* name);
// The bar writer's measure: the advance at 720 points / 254, then
// trunc(1.35 x that x 1000 x scale).
int MeasureTextInEPS(const char* text, int count, double scale, const unsigned char* name);
// PDF: opens a text object at (x, y) points in the font SetAnyEpsFontP chose.
void QvPdfTextStart(double x, double y);
// PDF font resources of the document, in the order they are written
// (resource /F1 is entry 0).
void QvPdfFontsClear();
bool QvPdfFontsAdd(const unsigned char* macName, const unsigned char* psName);
int QvPdfFontsCount();
// While on, text in a font that is not a resource yet makes it the next one
// (at most kPdfFontObjects), for a document that writes its font objects
// after its pages; otherwise such text is set in the first resource.
void QvPdfFontsGrow(bool grow);
// The same, starting from an empty list (the print job declares only the
// fonts its pages set text in).
void QvPdfFontsAsUsed(bool on);
// Puts the PDF text state (font resources, the chosen font, an open text
// object) aside, and back: the page code of an item captured for the
// picture of a label leaves a document being written as it was.
void QvPdfTextSave();
void QvPdfTextRestore();
// The font and face a PDF font resource's desktop name stands for (the
// style of a styled name comes with its number: the face is plain).
short QvPdfFontFace(const std::string& mac, Style* face);
// The text of font object number for the PostScript name ps, not embedded
// (the plain PDF writer's, and a font whose file cannot be embedded).
std::string QvPdfFontObject(int number, const std::string& ps);
// Resource /Fk (k from 1) as font objects from number n on, embedded cut
// down to the glyphs shown in it (its dictionary, descriptor and program,
// or the unembedded object when its file cannot be embedded), begin(m)
// called where object m starts. The next free object number; n when the
// font shows nothing and gets no object.
int QvWritePdfFont(int n, int k, void (*begin)(int));
// Resource /Fk (k from 1): its desktop and PostScript names, and the Mac
// Roman bytes shown in it since QvPdfFontsClear (what an embedded font
// must hold). False when there is no such resource.
bool QvPdfFontShown(int k, std::string* mac, std::string* ps, std::array<bool, 256>* shown);

// Page code: a barcode too short to print, written as its data text in the
// rectangle P (page coordinates), after its background; and the text of a
// text item (font, measuring, one line or a wrapped block) after its box and colour.
void QvEpsBarcodeAsText(const Rect& P);
void QvEpsTextItemText(const Rect& P, int item);
// The point size a text item is set in: its own (customTeSize), or 12 when
// it has none.
int QvTextItemSize();
// The text the item loaded into the current settings shows: its main text
// while it is numbered (a serial value between its prefix and suffix, a
// record, an answer), else its attached text; escapes expanded and its link
// followed. False when it has no attached text.
bool QvItemShownText(std::string* text);
// A line of a text item: its characters [start, end) of the text, set from
// (x, y), the left end of the baseline in page points.
struct QvTextLine {
  int start = 0, end = 0;
  int x = 0, y = 0;
};
// Where the text of a text item stands in its rectangle P (page points, top
// above bottom), set in the font at the size: one line when it is no wider
// than P and holds no carriage return, else wrapped into P (epsTextBlock);
// placed by the justification (1 centre, -1 right, any other left). The
// page code writes these lines and the picture of the label draws them.
std::vector<QvTextLine> QvTextItemLines(const Rect& P, const std::string& text, int size, const unsigned char* font,
                                        int justification);
// The text of a text item for the press: one line from the bottom left of
// P whatever the justification, never wrapped; nothing for an empty text.
void QvEpsPressItemText(const Rect& P, int item);

// The grouped line of the retail Code 128 variants (EpsGroupedText.cpp), at
// (x, y) in 1/100 000 point; a text shorter than 18 characters is not drawn.
void QvEpsGroupedText(const char* text, int x, int y, double scale);

