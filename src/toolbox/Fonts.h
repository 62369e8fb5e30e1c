// Font numbers, font files and metrics: fontconfig finds the files, their
// tables (SfntMetrics.h) or FreeType read them. Names are those the
// application uses ("Helvetica", "Geneva", "OCR-ANormal", the bar font
// "Quorvel"). The desktop names map to the installed Debian fonts
// (Helvetica to URW Nimbus Sans, Times to Nimbus Roman, Geneva to DejaVu
// Sans, and so on; the table is in Fonts.cpp); a name that no installed font
// has is drawn in Helvetica's, the font the documents name for it. The bar
// font is an application font: its folder is added to fontconfig at first
// use, nothing is installed.
#pragma once

#include "toolbox/CairoLibrary.h"

#include <string>
#include <vector>

#include "toolbox/MacTypes.h"

enum : short { systemFont = 0, applFont = 1 };

// Font number for a font name (length-prefixed); the same name always gives
// the same number. systemFont 0 and applFont 1 are the system font and Geneva;
// Times, Helvetica, Courier and Symbol have their classic numbers 20 to 23.
// Names are compared ignoring case and blanks. An empty name gives 0 (the
// system font); a name no installed font has gets a number of its own, drawn
// in Helvetica's family.
void GetFNum(ConstStr255Param name, short* familyID);
// Name of a font number as a length-prefixed string (empty when unknown).
void GetFontName(short familyID, Str255 name);
// Same for zero-terminated names.
short QvFontNumber(const char* name);
std::string QvFontNameOf(short familyID);
// The fonts a font menu offers: the first desktop name of each family that
// is installed, and the bar font, sorted by name.
std::vector<std::string> QvFontMenuNames();

// The styles (bold 1, italic 2) of the file a font number draws a face
// with: those of the face the family has a file for (a face it has no file
// for is emboldened or slanted when drawn, and measured in the file chosen).
Style QvFontFileStyle(short familyID, Style face);
// The style a font's name stands for itself: Times-Bold is bold; a name
// with a style at its end that the table does not know ("Geneva-Italic",
// "Helvetica-BoldItalic") is the font before it in that style.
Style QvFontNameStyle(short familyID);

// The font file chosen for a font number and face (bold and italic pick the
// styled file when the family has one). Empty when nothing could be found.
std::string QvFontFile(short familyID, Style face);

struct QvFontMetrics {
  double ascent;   // in points at the given size, positive
  double descent;  // positive
  double leading;
  double widMax;   // widest advance
};
bool QvGetFontMetrics(short familyID, Style face, double size, QvFontMetrics* out);

// Advance width of one Mac Roman character at a size in points. With
// fractional true the exact outline advance; otherwise the whole-pixel
// advance the font gives at that size (hinted, as the classic toolkit did
// with fractional widths off).
double QvCharAdvance(short familyID, Style face, double size, unsigned char macRoman, bool fractional);

// The ink box of one Mac Roman character at a size in points: left, bottom,
// right, top from the origin on the baseline, y up (the exact bounds of its
// outline). False, and an empty box, for a character without ink.
bool QvCharInkBox(short familyID, Style face, double size, unsigned char macRoman, double box[4]);
// How far the ink of count Mac Roman characters reaches below their baseline,
// in points at a size (0 when none goes below it).
double QvTextInkDepth(short familyID, Style face, double size, const char* text, int count);

// Whether the font takes each Mac Roman byte as its own character code (a
// symbol font: Symbol, ZapfDingbats).
bool QvFontByteCoded(short familyID);

// Glyph of a Mac Roman character in the font file of QvFontFile (0 when the
// font has none). Symbol and Dingbats take the byte as their own code.
unsigned QvGlyphIndex(short familyID, Style face, unsigned char macRoman);

// A Cairo font face for drawing, over the file of QvFontFile; a bold or
// italic face whose family has no such file is slanted or emboldened by Cairo.
// Owned by the font cache, never destroyed by callers.
cairo_font_face_t* QvCairoFontFace(short familyID, Style face);

// The PostScript name the platform reports for the font it has under the
// given UTF-8 name (a desktop name of its table, an installed family, or an
// installed font's PostScript or full name; fontconfig's substitutes are not
// taken): the standard name of a base PostScript font whose metric twin
// stands in, else the name of the very file the name is drawn with (of a
// family its regular upright face). Empty when no font has the name.
std::string QvInstalledPostScriptName(const std::string& utf8Name);

// Mac Roman <-> UTF-8, used only at the platform boundary.
std::string MacRomanToUtf8(const unsigned char* text, size_t length);
std::string MacRomanToUtf8(const char* zeroTerminated);
// Characters without a Mac Roman form become '?'.
std::string Utf8ToMacRoman(const std::string& utf8);
// A text from outside (an argument, a call) as the Mac Roman text the system
// works in; false when it holds a character Mac Roman has not, a NUL, or is
// not UTF-8, which would otherwise become another name or other data.
bool Utf8ToMacRomanExactly(const std::string& utf8, std::string* out);
// Unicode code point of a Mac Roman byte.
uint32_t MacRomanToUnicode(unsigned char c);
// Mac Roman byte of a Unicode code point, -1 when Mac Roman has none.
int UnicodeToMacRoman(uint32_t cp);
// The UTF-8 bytes of a code point below 0x10000 (every Mac Roman
// character's) into out; their count, 1 to 3.
int EncodeUtf8(uint32_t cp, unsigned char out[3]);
// Symbols read by a reader whose default character set is ISO 8859-1 carry
// the Mac Roman text in it when every character has a code there, else as
// UTF-8 behind ECI 26. Whether the text needs UTF-8:
bool MacRomanNeedsUtf8(const unsigned char* text, size_t length);
// One character as the symbol carries it: its ISO 8859-1 byte, or its UTF-8
// bytes when utf8; their count, 1 to 3.
int MacRomanForReader(unsigned char c, bool utf8, unsigned char out[3]);
// The whole text so (out holds 3 x length bytes): its byte count; *utf8
// tells whether it went as UTF-8, which the symbol announces with ECI 26.
int MacRomanTextForReader(const unsigned char* text, size_t length, unsigned char* out, bool* utf8);
// A stretch of a text as a symbol carries it, in the one character set its
// ECI names: 0 none (a reader's default, ISO 8859-1), 26 UTF-8, 899 bytes
// that are no characters.
struct QvReaderRun {
  int eci;
  int length;  // its bytes
};
constexpr int kEciUtf8 = 26;
constexpr int kEciBytes = 899;
// The text as MacRomanTextForReader makes it, but for the bytes marked raw
// (bytes an escape gave), which go as they stand and do not choose the
// character set. Typed characters that ISO 8859-1 all holds go in it, with
// the raw bytes among them, in one run without an ECI. Otherwise the typed
// characters go as UTF-8 behind ECI 26, and raw bytes beyond ASCII (which
// would not be UTF-8) in runs of their own behind ECI 899; an ASCII byte
// stays in the run it meets. raw may be null (none). out holds 3 x length
// bytes and runs length runs; returns the number of runs (0 for no text).
int MacRomanRunsForReader(const unsigned char* text, size_t length, const bool* raw, unsigned char* out,
                          QvReaderRun* runs);
