// A second, simpler print loop beside the print command: page setup, the
// print dialog, then a one-page job that draws a line of text. Nothing in
// the program calls it; it shows the session's steps on their own.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/Print.h"
#include "toolbox/Fonts.h"

namespace {

constexpr short kDrawPageFont = 21;  // Helvetica

// The length reaches DrawText as a short, so text must stay below 32768 characters.
void drawAt(short h, short v, const std::string& text) {
  MoveTo(h, v);
  DrawText(text.data(), 0, short(text.size()));
}

// Sets the face for both columns and leaves it set, so whatever is drawn after a bold title
// without choosing a face comes out bold too. The parameter hides the toolbox constant, hence
// ::bold.
void infoLine(short v, const char* label, const std::string& value, bool bold = false) {
  TextFace(bold ? short(::bold) : short(normal));
  drawAt(20, v, label);
  drawAt(190, v, value);
}

}  // namespace

void doDrawRectStrings(const char* label, short x1, short y1, double a, short x2, short y2, double b) {
  drawAt(x1, y1, label);
  char t[64];
  std::snprintf(t, sizeof t, "(%g,%g)", a, b);
  drawAt(x2, y2, t);
}

// Puts up no dialog itself: it makes sure a page format exists, then flattens it into the record
// and returns that result.
int DoPageSetupDialog(PrintRecordData* record) {
  if (!record->pageFormat) doCreateOrValidatePageFormat(nullptr);
  return FlattenAndSavePageFormat(record->pageFormat, record);
}

// The range is first set to the whole document, and the settings replace it only when the dialog
// returns noErr. A first page of 0 becomes 1, and a last page of 0 or less keeps the page count.
// On any other result gCopies is left as it was.
int DoPrintDialog(PrintRecordData* record) {
  int pages = 1;
  DetermineNumberOfPagesInDoc(*record->pageFormat, &pages);
  gFirstPage = 1;
  gLastPage = pages;
  const int err = doPrintSettingsDialog(nullptr);
  if (err == noErr) {
    gFirstPage = std::max(1, record->printSettings->firstPage);
    if (record->printSettings->lastPage > 0) gLastPage = record->printSettings->lastPage;
    gCopies = record->printSettings->copies;
  }
  return err;
}

// The count is 1 whatever the format, matching DrawPage, which ignores its page number.
int DetermineNumberOfPagesInDoc(const QvPageFormat& format, int* count) {
  (void)QvAdjustedPageRect(format);
  *count = 1;
  return noErr;
}

bool IncludePostScriptInSpoolFile() { return false; }

// Position and size both grow with thermScale: at 1 the text starts at (72, 72) in size 12, at 2
// at (144, 144) in size 24.
void DrawPage(int, bool postScriptAllowed) {
  TextFont(kDrawPageFont);
  TextFace(normal);
  MoveTo(short(72 * thermScale), short(72 * thermScale));
  TextSize(short(12 * thermScale));
  const char text[] = "some QuickDraw text";
  DrawText(text, 0, short(sizeof text - 1));
  (void)postScriptAllowed;  // no PostScript reaches a PDF job
}

int DoPrintLoop(PrintRecordData* record) {
  const bool postScript = IncludePostScriptInSpoolFile();
  int last = gLastPage;
  int pages = 1;
  DetermineNumberOfPagesInDoc(*record->pageFormat, &pages);
  // A last page of 9 in a one-page document becomes 1; gLastPage itself is not changed.
  if (last > pages) last = pages;
  const int err = QvRunPrintJob("Tralvinex Quorvel", *record->pageFormat, *record->printSettings,
                                [&](GrafPtr) {
                                  for (int page = gFirstPage; page <= last; ++page) {
                                    // Only the breaks between pages are made here, since the job
                                    // brackets the first and last page itself. Pages 1 to 3 would
                                    // run draw, end, begin, draw, end, begin, draw.
                                    if (page > gFirstPage) QvSessionBeginPage();
                                    DrawPage(page, postScript);
                                    if (page < last) QvSessionEndPage();
                                  }
                                });
  // A cancelled job is not reported as an error, but the caller still gets its code.
  if (err != noErr && err != kPrintCancelled) PostPrintingErrors(err);
  return err;
}

void PostPrintingErrors(int) {}

// Each step runs only if the one before gave noErr. The format must come before the print dialog,
// which dereferences it to count pages. The session is released and the caller's port put back on
// every path.
void PrintLabelsee(int) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  if (!PrintRecord) BuildDocStruct();
  int err = StartPrintSession(PrintRecord);
  if (err == noErr) err = doCreateOrValidatePageFormat(nullptr);
  if (err == noErr) err = DoPageSetupDialog(PrintRecord);
  if (err == noErr) err = DoPrintDialog(PrintRecord);
  if (err == noErr) DoPrintLoop(PrintRecord);
  ReleasePrintSession(PrintRecord);
  SetPort(saved);
}

void doDrawPrintInfo() {
  if (!PrintRecord) return;
  QvPageFormat f;
  // The saved format is unflattened only when the record holds none in memory.
  const bool have = PrintRecord->pageFormat || LoadAndUnflattenPageFormat(&PrintRecord->pageFormat, PrintRecord) == noErr;
  if (!have) return;
  f = *PrintRecord->pageFormat;
  const QvDoubleRect paper = QvAdjustedPaperRect(f), page = QvAdjustedPageRect(f);
  char t[64];
  short v = 25;
  infoLine(v, "From PMPageFormat Object:", "", true);
  // doDrawRectStrings sets no face, so without this the rectangle rows would take the title's
  // bold.
  TextFace(normal);
  const struct {
    const char* label;
    double a, b;
  } rects[] = {{"Paper Rectangle (top,left):", paper.top, paper.left},
               {"Paper Rectangle (bottom,right):", paper.bottom, paper.right},
               {"Page Rectangle (top,left):", page.top, page.left},
               {"Page Rectangle (bottom,right):", page.bottom, page.right}};
  for (const auto& r : rects) {
    v = short(v + 15);
    doDrawRectStrings(r.label, 20, v, r.a, 190, v, r.b);
  }
  std::snprintf(t, sizeof t, "%g dpi", f.vRes);
  infoLine(v += 15, "Drawing Resolution (Vertical):", t);
  std::snprintf(t, sizeof t, "%g dpi", f.hRes);
  infoLine(v += 15, "Drawing Resolution (Horizontal):", t);
  infoLine(v += 15, "Scale:", "100%");
  // A square page counts as portrait.
  infoLine(v += 15, "Page Orientation:", f.width > f.height ? "Landscape" : "Portrait");
  if (gDrawPrintSettingsStuff) {
    // The rows above step by 15 from 25 and end at 145, so 170 leaves a gap before this block.
    v = 170;
    infoLine(v, "From PMPrintSettings Object:", "", true);
    infoLine(v += 15, "First Page:", std::to_string(gFirstPage));
    infoLine(v += 15, "Last Page:", std::to_string(gLastPage));
    infoLine(v += 15, "Number of Copies:", std::to_string(gCopies));
  }
  TextFace(normal);
}
