// A second, simpler print loop beside the print command: page setup, the
// print dialog, then a one-page job that draws a line of text. Nothing in
// the program calls it; it shows the session's steps on their own.
#include <cstdio>
#include <cstring>

#include "render/Print.h"
#include "toolbox/Fonts.h"

namespace {

int sFirstPage = 1, sLastPage = 1, sCopies = 1;
bool sConfirmed = false;

void infoLine(short v, const char* label, const std::string& value, bool bold = false) {
  TextFace(bold ? short(::bold) : short(normal));
  MoveTo(20, v);
  DrawText(label, 0, short(std::strlen(label)));
  MoveTo(190, v);
  DrawText(value.data(), 0, short(value.size()));
}

std::string pair(double a, double b) {
  char t[64];
  std::snprintf(t, sizeof t, "(%g,%g)", a, b);
  return t;
}

}  // namespace

int DoPageSetupDialog(PrintRecordData* record) {
  if (!record->pageFormat) doCreateOrValidatePageFormat(nullptr);
  return FlattenAndSavePageFormat(record->pageFormat, record);
}

int DoPrintDialog(PrintRecordData* record) {
  int pages = 1;
  DetermineNumberOfPagesInDoc(*record->pageFormat, &pages);
  sFirstPage = 1;
  sLastPage = pages;
  const int err = doPrintSettingsDialog(nullptr);
  sConfirmed = err == noErr;
  if (sConfirmed) sCopies = record->printSettings->copies;
  return err;
}

int DetermineNumberOfPagesInDoc(const QvPageFormat& format, int* count) {
  (void)QvAdjustedPageRect(format);
  *count = 1;
  return noErr;
}

bool IncludePostScriptInSpoolFile() { return false; }

void DrawPage(int, bool postScriptAllowed) {
  TextFont(QvFontNumber("Times"));
  TextSize(12);
  TextFace(normal);
  MoveTo(short(72 * thermScale), short(72 * thermScale));
  TextSize(short(12 * thermScale));
  const char text[] = "some QuickDraw text";
  DrawText(text, 0, short(sizeof text - 1));
  (void)postScriptAllowed;  // no PostScript reaches a PDF job
}

int DoPrintLoop(PrintRecordData* record) {
  const bool postScript = IncludePostScriptInSpoolFile();
  int last = sLastPage;
  int pages = 1;
  DetermineNumberOfPagesInDoc(*record->pageFormat, &pages);
  if (last > pages) last = pages;
  const int err = QvRunPrintJob("Tralvinex Quorvel", *record->pageFormat, *record->printSettings,
                                [&](GrafPtr) {
                                  for (int page = sFirstPage; page <= last; ++page) {
                                    if (page > sFirstPage) QvSessionBeginPage();
                                    DrawPage(page, postScript);
                                    if (page < last) QvSessionEndPage();
                                  }
                                });
  if (err != noErr && err != kPrintCancelled) PostPrintingErrors(err);
  return err;
}

void PostPrintingErrors(int) {}

void PrintLabelsee(int) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  if (!PrintRecord) BuildDocStruct();
  int err = doCreateOrValidatePageFormat(nullptr);
  if (err == noErr) err = DoPageSetupDialog(PrintRecord);
  if (err == noErr) err = DoPrintDialog(PrintRecord);
  if (err == noErr) DoPrintLoop(PrintRecord);
  delete PrintRecord->pageFormat;
  PrintRecord->pageFormat = nullptr;
  delete PrintRecord->printSettings;
  PrintRecord->printSettings = nullptr;
  PrintRecord->session = 0;
  SetPort(saved);
}

void doDrawPrintInfo() {
  if (!PrintRecord) return;
  QvPageFormat f;
  const bool have = PrintRecord->pageFormat || LoadAndUnflattenPageFormat(&PrintRecord->pageFormat, PrintRecord) == noErr;
  if (!have) return;
  f = *PrintRecord->pageFormat;
  const QvDoubleRect paper = QvAdjustedPaperRect(f), page = QvAdjustedPageRect(f);
  char t[64];
  short v = 25;
  infoLine(v, "From PMPageFormat Object:", "", true);
  infoLine(v += 15, "Paper Rectangle (top,left):", pair(paper.top, paper.left));
  infoLine(v += 15, "Paper Rectangle (bottom,right):", pair(paper.bottom, paper.right));
  infoLine(v += 15, "Page Rectangle (top,left):", pair(page.top, page.left));
  infoLine(v += 15, "Page Rectangle (bottom,right):", pair(page.bottom, page.right));
  std::snprintf(t, sizeof t, "%g dpi", f.vRes);
  infoLine(v += 15, "Drawing Resolution (Vertical):", t);
  std::snprintf(t, sizeof t, "%g dpi", f.hRes);
  infoLine(v += 15, "Drawing Resolution (Horizontal):", t);
  infoLine(v += 15, "Scale:", "100%");
  infoLine(v += 15, "Page Orientation:", f.width > f.height ? "Landscape" : "Portrait");
  if (sConfirmed) {
    v = 170;
    infoLine(v, "From PMPrintSettings Object:", "", true);
    infoLine(v += 15, "First Page:", std::to_string(sFirstPage));
    infoLine(v += 15, "Last Page:", std::to_string(sLastPage));
    infoLine(v += 15, "Number of Copies:", std::to_string(sCopies));
  }
  TextFace(normal);
}
