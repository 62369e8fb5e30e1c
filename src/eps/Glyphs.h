// Outline glyphs and path operators of the human-readable text in EPS,
// PostScript and PDF output. Page coordinates are integers in 1/100 000
// point, y upwards; glyph units are scaled by globHeight (points per unit).
#pragma once

#include "eps/EpsText.h"
#include "eps/Outlines.h"

// Glyph scale for text of s tenths of a point: gCtexsize, gCtexsize2 and
// gCtexsizeX become s / 100. SetDrawTxtSize (EpsText.h): 7056 units to the
// text size (the OCR-B set); SetDrawTxtSize2: 841 units (the OCR-A set).
void SetDrawTxtSize2(int s);

// Path operators: the glyph point (gx, gy) placed at the origin (ox, oy),
// written in points with six decimals, one operator per line.
void pmoveto(int gx, int gy, int ox, int oy);
void plineto(int gx, int gy, int ox, int oy);
void pcurveto(int x1, int y1, int x2, int y2, int x3, int y3, int ox, int oy);
void pfill();         // "f"
void pcolourwhite();  // "0 0 0 0 k": white fill
void pend(int flag);  // "*U" (flag 1) or "*u", not in PDF

// Starts a text object at (x, y), turned by trans2.
void TextPositionAccurate(int x, int y);

// How the human-readable line shows a character in the current settings: as
// font text in its text font, as an outline glyph of the OCR-B set, as
// Helvetica text (a character the set has not), or not at all (a blank, a
// control byte). The picture of the line takes the same font for it.
enum QvLineGlyph { kLineGlyphFont, kLineGlyphOutline, kLineGlyphHelvetica, kLineGlyphNone };
QvLineGlyph QvLineGlyphOf(unsigned char ch);

// Whether the current code's line shows the data the code carries, character
// for character (Code 39, Code 93, Code 128, GS1-128, Codabar, Code 11,
// Telepen, Plessey, Royal Mail): every byte of it but a blank is a character
// there, never a gap or a mark.
bool QvLineShowsData();

// How such a line shows a byte. Every printable character shows as itself:
// where the bar font, or its outline set, has another glyph at the byte (a
// gap, a light-margin mark, a letter of the ISBN line, the capital of a small
// letter), the character is Helvetica text. `shown` is the character written
// as text (Font, Helvetica); an Outline is the bar font's own glyph of the
// byte, which is also what the marks that stand for Code 128's parentheses
// are (kLineLess, kLineGreater: Codes.h).
struct QvDataGlyph {
  QvLineGlyph how;
  unsigned char shown;
};
QvDataGlyph QvDataGlyphOf(unsigned char ch);

// Writes the byte c[0] of such a line at (x, y) as QvDataGlyphOf says;
// returns an advance as getCharacterOut does.
int QvDataCharacterOut(const char* c, int x, int y);

// The OCR-A-style glyph of c[0] above the code (or font text in fontAbove
// when textAsFont is 1); always returns 2910.
int getCharacterOut2(const char* c, int originX, int originY);

// Writes the contours of a glyph at origin (ox, oy) in the framing of the
// current flavour: compound-path marks, white counters or one PDF path.
void QvWriteOutline(const QvOutlineGlyph& glyph, int ox, int oy);
