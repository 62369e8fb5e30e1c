// Test oracle for the element string: reads the bytes an encoder left in the
// element buffer back into bars, spaces and modules, with its own copy of the
// element alphabet (it never calls the encoders' code), and renders them into
// a grayscale bitmap that a real decoder can read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

// Width of one element byte in micrometres at 100 %: bars positive, spaces
// negative, 111 for a byte that is no element. laetusMini selects the widths
// of the Laetus Mini pharmacode.
int OracleWidth(unsigned char b, bool laetusMini = false);
// True when the byte is a bar or space of the alphabet (not a text glyph).
bool OracleIsElement(unsigned char b);

// One bar or space: a run of bytes of the same sign.
struct Element {
  bool bar = false;
  int width = 0;   // micrometres at 100 %, positive for bars and spaces alike
  int bytes = 0;   // bytes the run is made of
};

// A row of a linear symbol as elements, left to right. Bytes that are no
// element read 111 (a bar) as the alphabet says; `unknownBytes` counts them so
// that a test can insist on a clean row.
struct ElementRow {
  std::vector<Element> elements;
  int unknownBytes = 0;
};
ElementRow RowElements(const std::string& row, bool laetusMini = false);

// The linear layout: rows ended by carriage returns, then the text part.
struct LinearSymbol {
  std::vector<std::string> rows;  // raw bytes of each row, without the carriage return
  std::string text;               // human-readable part, up to cu_len or a zero byte
  bool lastRowOpen = false;       // the last row had no carriage return (ITF-6)
};
// A tail without a carriage return that repeats row 0 exactly is taken as a
// last row (the form whose final carriage return is dropped).
LinearSymbol ReadLinear(const unsigned char* s, int len);

// Elements without the leading and trailing spaces (the quiet zones).
std::vector<Element> TrimQuietZones(const std::vector<Element>& e);
// Each element as a whole number of modules of the given width (rounded).
std::string ElementsToModules(const std::vector<Element>& e, double moduleUm);
// Each element as 'N' or 'W' (wider than 1.5 times the narrowest of its kind);
// bars and spaces are judged apart. For the wide/narrow symbologies.
std::string NarrowWide(const std::vector<Element>& e);
// Runs of a '0'/'1' module string as elements of the given module width.
std::vector<Element> ModulesToElements(const std::string& modules, int moduleUm);

// Module grids, one string of '0' (light) and '1' (dark) per module row.
typedef std::vector<std::string> ModuleGrid;
struct GridRead {
  ModuleGrid grid;
  int badBytes = 0;  // bytes outside the form's alphabet
};
// Matrix form: one line per four module rows, 'e' + 8, 4, 2, 1 per column.
GridRead ReadMatrix(const unsigned char* s, int len);
// Three-row form: one line per three module rows, base + 4, 2, 1 per column.
GridRead ReadThreeRow(const unsigned char* s, int len, unsigned char base = 'D');
// One byte per module: ';' light, 190 dark, one line per row. Bytes of the
// alphabet other than these count by their sign (postal bands: 140 bar, 129 gap).
GridRead ReadModuleRows(const unsigned char* s, int len);
// A grid without all-light border rows and columns.
ModuleGrid TrimGrid(const ModuleGrid& g);

// An 8-bit grayscale image, 0 black, 255 white, row-major.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> px;
  uint8_t at(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};
// Draws one row of elements umPerPixel micrometres to the pixel, height pixels
// high, with a white margin of quietPx on every side.
Bitmap RenderElements(const std::vector<Element>& e, double umPerPixel, int height, int quietPx);
// The bitmap inside a white margin of margin pixels on every side.
Bitmap WithMargin(const Bitmap& b, int margin);
// Draws a module grid, pixelsPerModule wide, rowHeight modules high per grid
// row, with quietModules of white on every side.
Bitmap RenderGrid(const ModuleGrid& g, int pixelsPerModule, int rowHeight, int quietModules);
// Writes the bitmap as PNG (for looking at it); false on failure.
bool WritePng(const Bitmap& b, const std::string& path);

}  // namespace qvtest
