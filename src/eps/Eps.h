// The EPS, PostScript and PDF writer: one document stream, the drivers that
// lay out a single label or a sheet, the header and trailer of every flavour
// with the PDF 1.4 object layout, the page code of a label, the barcode item
// with its bars, and the small writers of colours, frames and shapes.
//
// Flavours: `ill` (kIllAi1, kIllType3, kIllIndigo, kIllAi88, kIllAi3, kIllAi5,
// kIllPdf) and `purePost` (kPostEps, kPostPlainPs, kPostPjl). Coordinates are
// points with y upwards from the bottom left of the label; positions along a
// symbol are micrometres at 100 %, written in 1/100000 point.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/MacTypes.h"

// ---------------------------------------------------------------------------
// Document state.

extern short filRef;  // the file being written
// PDF bookkeeping: p1[0] length of the content stream, p1[1] the offset just
// after it, p1[3] and p1[4] the offsets of objects 2 and 3, p1[5] of the
// first object after the page.
extern int p1[100];
extern int gObjno;  // next PDF object number
constexpr int kPdfFontObjects = 32;
extern int fp1[kPdfFontObjects];  // length of the font-object text after each font object
extern int ifp2;                  // font objects of this document
extern double gxyy;               // vertical shift of the bars in overall-height mode

// ---------------------------------------------------------------------------
// The stream (EpsStream.cpp). Every writer of the document writes through it;
// it is buffered and written to filRef in large pieces.

// Starts the stream of a document on the open file fileRef.
void QvEpsOpen(short fileRef);
// Writes length bytes (any length; copied in pieces of at most 1024 bytes),
// each NUL byte becoming the digit '0'. Always 0; errors are kept (QvEpsError).
int TEInsert2(const char* text, int length);
int TEInsert2(const char* text);  // a zero-terminated text
// Writes bytes as they are (prolog and settings comment).
void QvEpsWriteRaw(const char* bytes, size_t length);
// printf for the stream, the same whatever the process locale: %d, %ld,
// %0Nd, %f and %lf (six decimals), %s, %c and %%. Bounded: any length.
void EpsPrintf(const char* format, ...);
// The point writer: count (at most 8) coordinates in 1/100000 point written
// as "%f" writes them in points (12.345670, -0.000050), separated by blanks,
// then tail (" m\r"); no format string, the digits straight from the whole
// units.
void QvEpsPoints(const long* units, int count, const char* tail);
// The same for count (at most 8) real numbers, written as "%f" writes them.
void QvEpsReals(const double* values, int count, const char* tail);
// Bytes from the start of the file to the end of what was written so far.
long QvEpsPosition();
// Writes out what is buffered; the first error since QvEpsOpen, noErr when none.
OSErr QvEpsFlush();
OSErr QvEpsError();
// Records a failure of the document that is not a write error (a missing prolog).
void QvEpsFail(OSErr err);
// A document set aside while another is written whole through the stream
// (the press's files in the middle of a print job's PDF), then taken up
// again where it stood: what it buffered is written to its file first, and
// its file, held text, first error, PDF numbering and open groups come back
// when the object ends. What the other document leaves unwritten is dropped.
class QvEpsSetAside {
 public:
  QvEpsSetAside();
  ~QvEpsSetAside();
  QvEpsSetAside(const QvEpsSetAside&) = delete;
  QvEpsSetAside& operator=(const QvEpsSetAside&) = delete;

 private:
  struct State;
  void Swap();  // the stream's state for the one kept
  std::unique_ptr<State> state_;
};
// Holding back the rest of a document until a line before it is known (the
// bounding box, which must hold everything the page paints): QvEpsHold
// keeps what follows in memory with the lines that stand in front of it
// when nothing better is given; QvEpsMarkBody notes where the page starts;
// QvEpsHeldBody is what was written from there on, and QvEpsHeldExtent
// what it paints, read while it was written; QvEpsRelease writes the lines
// given, then all that was held. A switch to another file, QvEpsFlush and a
// new document release with the lines given at the hold. A PDF, whose
// offsets count the bytes as they are written, holds with no lines.
void QvEpsHold(const std::string& lines);
// Until QvEpsCaptureEnd everything written goes to text instead of the
// document, whose stream stays as it was (the picture of a label draws its
// items from their page code).
void QvEpsCaptureBegin(std::string* text);
void QvEpsCaptureEnd();
void QvEpsMarkBody();
bool QvEpsHolding();
std::string_view QvEpsHeldBody();
void QvEpsRelease(const std::string& lines);

// The extent in points of what a page written by the Illustrator-style
// writers paints: fills, strokes with their line width, text in its font.
struct QvExtent {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;  // nothing painted
  void add(double x, double y);
  void add(const QvExtent& e);
};
// What a page text paints, read from the whole text at once.
QvExtent QvPaintedExtent(std::string_view body);
QvExtent QvEpsHeldExtent();
// Left edge of a single code's symbol box (points; below 0 when its quiet
// zone reaches past the left of the item), set by the header.
extern double gCodeBoxLeft;
// Writes the bounding box of a single code held back by the header: the
// symbol box together with everything its page painted.
void QvEpsFinishBox();
// The box an EPS of the current document gives as its exact bounding box:
// the sheet, the label, or a single code's symbol box with all its held
// page paints (read while it was written).
QvExtent QvEpsDocumentBox();

// ---------------------------------------------------------------------------
// Drivers (Documents.cpp).

// The whole document for the current label: a sheet when labelBack3 has a
// label width, else one label. Returns noErr, or the first write error (the
// file is then incomplete and message 39 has been raised).
int EPSout(short fileRef);
int EPSoutSingle(short fileRef);
int EPSoutFullSheet(short fileRef);
// The converted PDF (ConvertedPdf.cpp): the document drawn by the same page
// code in the PDF flavour, on a page of the box its EPS would have, with
// the fonts of its text embedded (cut down to the glyphs shown). Returns
// noErr, or the first write error (message 39 raised), or userCanceledErr
// when an interrupt cut a sheet short (no message).
int QvWriteConvertedPdf(short fileRef);
// The sheet drivers' halves: the sheet's size and run state made ready,
// then every label of the sheet at its place (stopping between two labels
// once an interrupt is noted, which fails the document).
void QvEpsSheetPrepare();
void QvEpsSheetLabels(short fileRef);
// Document start and end; EpsEnd returns the first error of the document.
int EpsStart(short fileRef);
int EpsEnd(short fileRef);
// What every document starts with: the stream on fileRef, the port the
// writers measure text in, and the list of the items' fonts (EpsStart).
void EpsPrepare(short fileRef);
// What every document ends with: the stream written out and the file cut
// after it (EpsEnd); the first error of the document.
int EpsFinish(short fileRef);
// 0: the PJL job header; any other value: the PJL job end.
void DrawPostPjl(int which);
// Nominal width of the pattern in the element string, micrometres at 100 %.
double GetCodeWidth();
// non_drawn and textAsFont 1, unless a barcode item of the label has the bar
// font "Quorvel" as its text font (then 0); fontBelow becomes the text font
// of the last barcode item looked at (the bar font's, when one has it).
void GetBarcodeDrawn();

// What the sheet writer calls to step a sheet run; batch production, which
// owns the run and its import file, puts in its own. Without them a serial
// run repeats its value and an import run ends after the first label.
struct QvSheetRunHooks {
  // One serial step of current (start unused, end, increment, index of the
  // last digit, base); empties current when the run is over.
  void (*SerialNo)(const char* start, char* end, char* increment, int last, int base, char* current);
  // Reads the next record of the run's import file into importItems; 1 when
  // the end of the file was reached.
  int (*GetImportItems)();
  // The code text built from a merge template (read from its second byte).
  void (*GetImportBuilt)(char* out, size_t outSize, const char* templ);
};
void QvSetSheetRunHooks(const QvSheetRunHooks& hooks);
void QvDefaultSheetRunHooks();

// A label layout written as a sheet: its serial and import items show on
// each label what printing the sheet would, the next record and the next
// serial value, by the steps of printing, which the printing side puts in,
// and the sheet ends where a printed job would: after the last record and
// after the last value of a serial item. Without them every label shows the
// items' texts as they stand.
enum QvSheetLabels {
  kSheetLabelsAlike,   // no serial or import item: every label the same
  kSheetLabelsVary,    // each label its record and serial values
  kSheetLabelsNone,    // no label is written (the hook said why)
};
// The next label of a sheet: written; written as the last (the import file
// ended with its record); or not written, the sheet ending before it (no
// record left, or no value).
enum QvSheetStep { kSheetStepLabel, kSheetStepLast, kSheetStepEnd };
struct QvLabelSheetHooks {
  // Before the first label.
  QvSheetLabels (*Start)();
  // Before each label: its record. A sheet that ends before its first
  // label has none to write: the hook has said why (its records refused, or
  // none left), which gives the document up.
  QvSheetStep (*Label)();
  // After each label: the serial values step; true when a serial item has
  // passed its last value (the label written was the last).
  bool (*Next)();
  // The record the label in hand shows (from 1); 0 without one.
  int (*Record)();
  // After the last label (labelsLeft: cells of the sheet were left empty):
  // the import file closed, the items as they were; a sheet cut short by
  // its serial values says so.
  void (*Finish)(bool labelsLeft);
};
void QvSetLabelSheetHooks(const QvLabelSheetHooks& hooks);
// A job or sheet that ended at the last value of a serial code before the
// labels asked for were done says so: message 202 with the values it holds
// ("5901234001 to 5901234003"); nothing for an empty text.
void QvSaySerialsEnded(const std::string& values);

// ---------------------------------------------------------------------------
// The pages of a print job as one PDF (PdfPages.cpp): the print loop places
// label after label on them, each drawn by the page code's item writer, so
// that a printed page is the same drawing as the PDF output. Every page has
// the size given; the fonts of the document's items are declared once for
// all pages. A page can start with everything the page before holds (a
// printer's copy of a page, forms printing), by reference, not by copy.

// Starts the document on the open file fileRef and begins its first page;
// each page ended into the document is listed copies times in a row. What
// the document keeps of its pages lies in files, not in memory.
int QvPdfPagesStart(short fileRef, double width, double height, int copies = 1);
bool QvPdfPagesOpen();
// The label drawn next has its top-left corner at (h, v), points from the
// page's top-left corner; its items follow through EpsItemCode, in the
// PDF flavour whatever the output flavour chosen.
void QvPdfLabelBegin(double h, double v);
void QvPdfLabelEnd();
// A stroke in black between two points (points from the page's top-left
// corner) with the thinnest line the device draws.
void QvPdfPageStroke(double h1, double v1, double h2, double v2);
// A round rectangle item (corners of a 16 x 16 oval) at P, page points of
// the label as the page code has them: filled in its first colour set when
// filled, framed in the current colour. The output files leave these items
// out; a printed page has them, as the picture of the label does.
struct LabelItem;
void QvPdfRoundRect(const Rect& P, bool filled, const LabelItem& item);
// Ends the page being drawn; with keep the next page begins with all it
// holds. QvPdfPageBegin begins the next page (ending one still open).
void QvPdfPageEnd(bool keep);
void QvPdfPageBegin();
// Ends the page being drawn without making it a page of the document (a
// printed page outside the job's range); keep as for QvPdfPageEnd.
void QvPdfPageLeaveOut(bool keep);
// Ends the last page and the document; noErr or the first write error.
int QvPdfPagesEnd();
// Gives up the document unfinished (a job cancelled or not written): the
// caller then removes its file.
void QvPdfPagesDrop();

// ---------------------------------------------------------------------------
// Header, trailer, prolog and PDF objects (Header.cpp).

int writeHeader(short pageWidth, short pageHeight, short fileRef);
// The prolog of the flavour, after "%%EndComments".
int bombHeader(short fileRef);
// The lines that end the page code of one label.
int doTrailer();
// Closes the groups the items of the page opened ("U" each).
void QvEpsCloseGroups();
// The Illustrator 5 flavours (and the press's): the end of a page, its
// layer closed and the page shown; and the document's trailer after its
// pages (without "%%EOF").
void QvAi5PageEnd();
void QvAi5Trailer();
// The end of the document: trailer, or for PDF the xref table.
int DocTrailer(short fileRef);
// PDF: objects 1 to 3, the font objects and the opening of the content
// stream. A single code's page box, what its page paints, is an object
// written after the content (the document's end).
void QvPdfStart(short pageWidth, short pageHeight);
// Type 3: the opening of the font dictionary "$TEST".
void QvType3FontStart();

// ---------------------------------------------------------------------------
// Page code (PageCode.cpp): the items of the current label at offset (x, y).
int EpsPageCode(short fileRef, double x, double y);
// EpsPageCode for one label of a document: a code of it that cannot be
// made (QvEncodeLabelCode) stops the document with message 199 naming the
// label (its place on the sheet, from 1) and its record (0: none), which
// gives the file up. False then.
bool QvEpsLabelPage(short fileRef, double x, double y, int label, int record);
// One item of the label, already loaded into the current settings (its
// production data applied), at its place in label, the label's rectangle
// in points (QvEpsLabelRect); x and y as EpsPageCode has them.
void EpsItemCode(short fileRef, int item, const Rect& label, double x, double y);
// The label in points: the layout's label, or item 0's rectangle for a
// single code.
Rect QvEpsLabelRect();
// The page code of item i (loaded into the current settings, its production
// data applied) with the rectangle rect, upright, in PDF operators and the
// label's page coordinates, captured without touching a document being
// written; fonts names the desktop font of each resource /Fk (k from 1)
// its text is set in. The picture of a label draws its items from it.
struct QvItemPage {
  std::string content;
  std::vector<std::string> fonts;
};
QvItemPage QvItemPageCode(int i, const Rect& rect);
// The page of a single code (item 0, no label layout) as its PDF draws it,
// in PDF operators and page points, with the fonts of its text, and the
// box its EPS gives (QvEpsDocumentBox: the symbol box with all the page
// paints); captured without touching a document being written. False when
// no label item 0 stands for a single code.
struct QvCodePage {
  QvItemPage page;
  QvExtent box;
};
bool QvSingleCodePage(QvCodePage* out);
// A barcode item whose bar height (0 to 2 mm) is too short to print: all
// but the postal, DataBar and Data Matrix types are written as their data
// text instead (QvEpsShortBarcode, in P, page coordinates).
bool QvEpsTooShortToPrint();
void QvEpsShortBarcode(const Rect& P, int item);
// True when no label layout is set: the document is one code on its own page.
bool QvEpsSingleCode();

// A label's code made for an output (a print, a document of the label or
// its sheet, the label's picture): the loaded item i encoded as QUOrvel
// encodes it, what its encoder says held back (QvMessagesHeld). 0 when the
// code is made; 1 when it is not (no data, data its code type refuses, or
// no symbol at all): the first such code since QvForgetLabelCodeRefused is
// noted with its data and the encoder's reason, for the output to stop and
// say in one message that names the label and its record
// (kMsgLabelCodeRefused). The pages of a label's document (EpsPageCode)
// leave such a code out.
int QvEncodeLabelCode(int i);
// The item of the code noted; -1 for none.
int QvLabelCodeRefusedItem();
// What message 199 adds of the code noted: "label 3, record 3: the data
// "40063813339X": EAN 13 needs 12 digits.", "label 1: no data" (record 0:
// none named).
std::string QvLabelCodeRefusedWhy(int label, int record);
void QvForgetLabelCodeRefused();

// ---------------------------------------------------------------------------
// Barcode item (BarcodeItem.cpp).
int EPSbcode(short fileRef, int item, Rect reference, double offsetX, double offsetY);

// ---------------------------------------------------------------------------
// Bars (Bars.cpp).

void drawCodebars(int ts, int textOffset, double textLine, double width, int left, int item, double g, int bottom);
void DrawBlock(int x, int w, int ts, double g, int y, double drop, double topDrop, double tsd, int left, int bottom);
void DrawBlockg(int x, int w, int ts, double g, int y, double drop, int topDrop, int tsd, int left, int bottom);
void DrawMultiLineBlock(int x, int w, int ts, int g, int y, int drop, int topDrop, int tsd, int left, int bottom);
void DrawMultiLineBlockg(int x, int w, int ts, int g, int y, int drop, int topDrop, int tsd, int left, int bottom);
void DrawBlock2(int x, int w, int ts, int g, double y, int lift, double yTop, double yBottom, int left, int bottom);
void Draw2DBlockDatamatrix(int x, int w, double h, int b, double y, int drop, int down, int tsd);
// A square module rising from (y + h) / 100000 + b - down, as wide as it is high.
void Draw2DBlock(int x, int w, double h, int b, double y, int drop, int down, int tsd);
double GetTextPosAboveCode(int a, int b);
// Left-pads a length-prefixed number with zeros to n characters (behind a '-').
void padToLen(unsigned char* pstr, int n);
// Micrometres to 1/100000 point, truncated.
int QvUmToUnits(double um);

// ---------------------------------------------------------------------------
// Colour, fill and orientation (Primitives.cpp).

// mode 0 opens an item (group, state, fill colour), 1 the custom-colour
// comments of the header, 2 stroke colour, 3 fill colour.
int doColour(int mode);
int doBackColour(int mode, int cyan, int magenta, int yellow, int black);
int FillPostBox(double x1, double y1, double x2, double y2, double width);
void CorrectItemRect(Rect reference, Rect item, Rect* out);
// A picture item at its page rectangle P (PictureItems.cpp): a linked image
// file as an image, a placed EPS file as its own PostScript (in PDF what
// Ghostscript makes of it alone: a form of its page in the converted PDF,
// else its picture), its first page, its box (given in its header or, by
// "(atend)", in its trailer) scaled into P. A placed file Ghostscript could
// not draw (an error, a bound passed) is left out with a message naming it:
// message 95 in a file, whose output is then given up, kMsgPlacedNotPrinted
// on printed pages, which go on without it; once per document. One that
// cannot be placed at all (no PostScript, no box) is message 105 naming it
// and why, on every road.
struct LabelItem;
void QvEpsPictureItem(const LabelItem& item, const Rect& P);
constexpr short kMsgPlacedNotPrinted = 198;
// Why the placed EPS file at path cannot be placed (it is no PostScript or
// gives no bounding box), for a message; empty when it can, or when a
// signal cut the reading short.
std::string QvPlacedEpsRefusal(const std::string& path);
// A new document: the placed files refused are said again (EpsPrepare).
void QvForgetRefusedPlacedFiles();
// The largest placed file (its PostScript) handed to Ghostscript, in MB: a
// larger one is refused as one it could not draw, before it is read.
constexpr uint64_t kPlacedEpsMaxMB = 64;
// Whether the placed EPS file at path may be handed to Ghostscript: false,
// said as the PDF kinds say it (message 95 naming it and why), when its
// PostScript is larger than kPlacedEpsMaxMB or it passed its time bound
// before in this run. A print asks before it sends anything, so that no job
// goes without the picture. True for a file that cannot be placed at all
// (QvPlacedEpsRefusal tells that).
bool QvPlacedEpsGoesToGhostscript(const std::string& path);
// The converted PDF's placed files: from QvBeginPlacedForms on, each placed
// file of the document is converted by Ghostscript alone, once, and drawn as
// a form of its page; QvEndPlacedForms puts the forms into the PDF written
// on fileRef (the whole file) when it was written. False, said (message 95
// naming the file, or 39), when they could not be put in.
void QvBeginPlacedForms();
bool QvEndPlacedForms(short fileRef, bool written);
void SetOrient(int mode, Rect box, double degrees);
// Groups opened by doColour(0) on the current label page, closed by doTrailer
// (QvEpsCloseGroups).
extern int gEpsOpenGroups;

// Frames, bearer bars, end bars, small items and cut marks (Furniture.cpp).
int DrawPostBox(double x1, double y1, double x2, double y2, double w);
int DrawPostPara(double x1, double y1, double x2, double y2, double w);
int DrawPostTopLine(int x1, int y1, int x2, int y2, int w);
int DrawPostEnd(double x1, double y1, double x2, double y2, int w);
int DrawPostSmallItem(int x1, int y1, int x2, int y2, int w);
int DrawPostCutMarks(int x1, int y1, int x2, int y2, int w);
// Lines and ovals.
int DrawPostLine(int top, int left, int right, int bottom, int w);
int FillPostCircle(int left, int top, int right, int bottom, int w);
int DrawPostCircle(int left, int top, int right, int bottom, int w);
// True when frames, bearers and rings are filled shapes in this flavour.
bool QvFilledFrames();

// ---------------------------------------------------------------------------
// PostScript font names (FontNames.cpp).

// out: length-prefixed and NUL-terminated PostScript name of a length-prefixed
// desktop font name.
void GetLaserFontName(unsigned char* out, const unsigned char* fontName);
// out (at least 255 bytes): NUL-terminated PostScript name; font number and
// style are not used.
void FindLaserName(char* out, short fontNumber, short style, const char* name);
