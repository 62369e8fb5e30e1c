// The texts of a linear symbol in EPS, PostScript and PDF output: the text
// above the code (written before the bars) and the add-on digits and
// human-readable line (written after them). The bar writer fills one frame
// per symbol and hands it to both.
#pragma once

struct QvBarTextFrame {
  // From the bar writer's arguments.
  int ts = 0;             // text size in points
  int aboveOffset = 0;    // horizontal offset of the text above, micrometres
  double y = 0;           // text line (moved by the text above the code)
  double availWidth = 0;  // width of the item in points
  int left = 0;           // left edge of the symbol box
  double g = 0;           // frame line width plus inset
  int bottom = 0;         // lower edge of the symbol box
  // Worked out by the bar writer.
  double s = 1;           // Siz / 100
  double f = 1;           // width factor of the code type
  int tsd = 0;            // height of the text band
  bool textOnTop = false; // attTop 1 for a code that takes its text on top
  int topBaseline = 0;    // baseline of the text on top
  int lastTopDrop = 0;    // top drop of the last bar
  int addOnStart = 0;     // x of the first add-on bar, micrometres at 100 %
  bool barFont = false;   // fontBelow is the bar font
  bool ocrb = false;      // fontBelow is "OCRB"
  // Shared by the sections of one symbol.
  bool ocra = false;      // later glyphs of the text above are OCR-A glyphs
  int lastAdvance = 0;    // last advance an OCR-A glyph returned
};

// The text above the code; lowers f.y for the sections after it.
void QvDrawTextAboveCode(QvBarTextFrame& f);
// The add-on digits with their light-margin mark, and the human-readable line.
void QvDrawHumanReadableLine(QvBarTextFrame& f);

// The text part of the element string: the bytes after its last carriage
// return, up to cu_len or a zero byte. Sets *length.
const unsigned char* QvElementTextPart(int* length);
