// Font text in EPS, PostScript and PDF output: font selection, text
// position, the string, text blocks wrapped into a box, and text widths.
// EPS and PostScript take the Illustrator text operators of their flavour;
// PDF takes PDF text objects (BT, Tf, Tm, Tj, ET) over the document's font
// resources /F1 ... .
#pragma once

#include "toolbox/MacTypes.h"

// Selects a font for the text objects that follow. Sizes in 1/100 000
// point; item is the label item whose style applies (-1: none).
int SetAnyEpsFontP(int size, int size2, const unsigned char* name, int item);
// Starts a text object at (x, y) in whole points, turned by trans2.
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

// PDF: opens a text object at (x, y) points in the font that SetAnyEpsFontP
// chose (used by the text positions above).
void QvPdfTextStart(double x, double y);

// PDF font resources of the document being written, in the order the font
// resources are written (resource /F1 is entry 0).
void QvPdfFontsClear();
bool QvPdfFontsAdd(const unsigned char* macName, const unsigned char* psName);
int QvPdfFontsCount();
