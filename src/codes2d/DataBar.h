// GS1 DataBar: the parameter record, the row record and the row machinery
// shared by the DataBar encoders (element widths of a character, the row
// writer and the separator rows). Rows go into the element string as one
// line of module bytes each, ';' light and 190 dark, top row first.
#pragma once

#include <string>
#include <vector>

#include <cstdio>

struct RowPattern;

// The parameters of one symbol. The program sets only the type, the
// segments per row and the data; the file and image fields serve the
// library's own outputs (data-file input, the image file and the console
// front end), which nothing in the program selects.
struct DataBarParams {
  int symbolType = 0;
  int dataFromFile = 0;       // 1: dataText is read from dataFileName
  int pixelsPerModule = 1;    // image pixels a module
  int undercutX = 0;          // pixels taken from each dark element and given to each light one
  int undercutY = 0;          // image lines at the top of a row kept dark only under dark
  int separatorHeight = 1;    // pixels
  int segmentsPerRow = 22;    // Expanded: symbol characters per row
  int bmpImage = 0;           // 1: BMP (rows bottom to top), 0: TIFF
  int linearHeight = 25;      // GS1-128 height in modules
  std::FILE* imageFile = nullptr;
  char dataFileName[121] = "";
  char imageFileName[121] = "";  // not empty: the element string is written to it
  char dataText[2437] = "";
};

// The program's values (those above) and the text of chMainCode.
int setparams(DataBarParams* prm);
// Encodes prm's data by its symbolType into the element string, with its
// outputs: dataText read from dataFileName first when dataFromFile is 1
// (at most 2436 bytes, trailing bytes below the blank dropped, and taken
// as chMainCode too), the element string written to imageFileName after
// the text step. A file that cannot be opened is reported on standard
// output ("UNABLE TO OPEN name FILE") with errFlag 1 and nothing encoded.
void QvDataBarEncode(DataBarParams* prm);
// Its two file steps (DataBarFiles.cpp): reading the data file and opening
// the image file (false after a refusal), and writing and closing it.
bool QvDataBarOpenFiles(DataBarParams* prm);
void QvDataBarCloseFiles(DataBarParams* prm);

// Image output of the library. bmpHeader writes the 62-byte header of a
// 1-bit BMP (palette black, white) of width x height pixels; tifHeader the
// header of a 1-bit uncompressed TIFF (white is zero) at 600 pixels an inch,
// its one strip following the header. Both return 0, -1 when the file
// cannot be written, and set the line width printElmntsEPS writes to.
int bmpHeader(int width, int height, std::FILE* file);
int tifHeader(int width, int height, std::FILE* file);
// Writes one row to prm->imageFile as rowHeight packed lines (pixels
// pixelsPerModule a module, the undercut taken from dark elements, most
// significant bit first, dark 1 in TIFF and 0 in BMP, BMP lines padded to
// four bytes); the first undercutY lines keep only what is dark in the line
// written before too. printElm writes one line of bytes. A line longer than
// 7012 bytes is refused ("print line too long", errFlag 1); both return 0,
// -1 after a refusal or a failed write.
int printElmntsEPS(DataBarParams* prm, const RowPattern* row);
int printElm(DataBarParams* prm, const unsigned char* line, int bytes);
// The console front end, release 3.03: getSym asks for the symbology (0
// exit, 1 to 12 as mainRSS14A numbers them, 7 to 10 the UPC and EAN types,
// which encode nothing) and returns it, 0 too at the end of the input;
// userInt asks for the settings and the data of each symbol and writes its
// image (out.tif or out.bmp unless named otherwise). Both read answers a
// line at a time from in and write their menus to out; userInt returns the
// number of image files written.
int getSym(std::FILE* in, std::FILE* out);
int userInt(std::FILE* in, std::FILE* out);

struct RowPattern {
  int elementCount = 0;
  int leftPadding = 0;
  int rightPadding = 0;  // not written: a row ends at its last module
  int withGuards = 0;    // one module of each colour before and after the elements
  int rowHeight = 1;
  int lightFirst = 1;
  int reversed = 0;
  const unsigned char* widths = nullptr;
  // Index of widths[0] among the symbol's elements, counted in pairs of 21
  // whose elements 8 to 12 are a finder pattern (DataBar-14 and Expanded);
  // -1 when the row has no finders (Limited).
  int firstElement = -1;
};

// The widths of combination `value` among the ways of dividing `modules`
// into `elements` widths of 1 to maxWidth; with noNarrow 0 only those with a
// one-module element are counted. Valid until the next call.
const int* getRSSwidths(int value, int modules, int elements, int maxWidth, int noNarrow);
int combins(int n, int r);

// The row's modules, padding included: '1' dark, '0' light. finder (when
// given) marks the modules that belong to a finder pattern.
std::string DataBarRowModules(const RowPattern& row, std::string* finder = nullptr);
// Appends one row to the element string.
void printElmnts(const RowPattern& row);
// Appends count module bytes of one colour (0 light, else dark).
void printEPSElm(int count, int colour);
// Appends a row given as modules ('1' dark).
void QvPutModuleRow(const std::string& modules);
// The separator between a linear row with guards and the row above or below
// it: the colour complement, alternating under the light modules of the
// finders, with the first and last four modules light. Between stacked rows
// (shiftUnderNine) a finder of 9 dark, 1 light and 3 dark modules has its
// dark separator module one further on; under a composite component it
// stays the complement.
std::string cnvSeparator(const RowPattern& row, bool shiftUnderNine = true);
// The 43-element middle pattern of stacked rows `width` modules wide: 5
// light, single modules alternating from dark, then 4 light (5 when odd).
std::string QvMiddleSeparator(int width);

// Splits dataText at its first '|' and gives the primary padded to 13
// digits and the composite data (nullptr without a '|'); false, after the
// refusal, when the primary is longer than 13 or not all digits.
bool QvDataBarPrimary(DataBarParams* prm, char primary[14], const char** composite);
// Writes the rows of a composite component.
void QvPutComponentRows(const std::vector<std::string>& rows);
// DataBar Limited's 42 elements; 0 when the value passes 1999999999999.
int RSSLimEnc(const char* primary, unsigned char elements[42], int linked);
// DataBar-14's 42 elements of a 13-digit primary; linked adds the composite
// offset. Always 1.
int RSS14enc(const char* primary, unsigned char elements[42], int linked);
// The 50-module separator between the two rows of stacked DataBar-14.
std::string separator14S(const RowPattern& top, const RowPattern& bottom);

// The encoders of the family (mainRSS14A selects them by type).
void RSS14(DataBarParams* prm);
void RSS14S(DataBarParams* prm);
void RSS14SO(DataBarParams* prm);
void RSSLim(DataBarParams* prm);
void RSSExp(DataBarParams* prm);
// GS1-128 with a CC-A/CC-B (U128A) or CC-C (U128C) component; without a
// '|' the GS1-128 symbol alone.
void U128A(DataBarParams* prm);
void U128C(DataBarParams* prm);

// Refuses the data: the reason reaches the user through the message box and
// errFlag tells the dispatcher.
void QvDataBarRefuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
