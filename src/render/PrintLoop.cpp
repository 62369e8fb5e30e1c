// The label sheet print loop: walks the pages of a job and, on each, the
// label cells in the chosen order from the start position; every cell reads
// the next import record when the document imports, is drawn by the label
// renderer at its origin and gets its page cut marks. Serial values advance
// inside the renderer; the loop keeps the repeat count-down it tests.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "eps/Eps.h"
#include "eps/Indigo.h"
#include "label/Batch.h"
#include "label/LabelItems.h"
#include "label/LabelSetup.h"
#include "label/Units.h"
#include "render/Print.h"
#include "render/Render.h"
#include "support/Support.h"
#include "toolbox/Cursors.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"

PicHandle Pict2 = nullptr;
int thermalType = 0;
int therPrin = 0;
void (*therm_ptr)(GrafPtr page) = nullptr;

namespace {

void closeImports(bool second) {
  for (short* ref : {&vimportRef, &vimpoRef2}) {
    if (ref == &vimpoRef2 && !second) continue;
    if (*ref) {
      QvImportForget(*ref);
      FSClose(*ref);
      *ref = 0;
    }
  }
}

short clamp16(int v) { return short(std::clamp(v, -32768, 32767)); }

// Whether the record read last holds no field at all: what a read at the
// end of the import file gives.
bool recordEmpty() {
  for (const char* field : importItems)
    if (field[0] != 0) return false;
  return true;
}

// Why a label's code could not be made: the label, its record and the data
// the code item held.
std::string refusedCode(int label, int record) {
  std::string why = "label " + std::to_string(label);
  if (record > 0) why += ", record " + std::to_string(record);
  const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int i = 0; i <= top; ++i) {
    const LabelItem* it = QvLabelItem(labelParts[i]);
    if (!it || !QvCodeLeftOut(i)) continue;
    const std::string data(it->chMainCode, strnlen(it->chMainCode, sizeof it->chMainCode));
    why += ": the data \"" + data.substr(0, data.find(kItemTextSeparator)) + "\"";
    break;
  }
  return why;
}

// A whole number typed at a prompt; fallback for a text that is none.
int typedNumber(const char* text, int fallback) {
  int n = 0;
  return std::sscanf(text, "%d", &n) == 1 ? n : fallback;
}

enum Prepared { kPrepared, kImportNotOpened, kAnswerCancelled };

// Asks where in the import file the job starts and how many records it
// reads, and passes over the records before the start. The questions take
// their offered answers in an unattended run.
Prepared askImportRange(int* readCount, int* firstRecord) {
  char answer[256] = "1";
  if (!QvAskAtPrintTime("What Record to Start At?", answer, "", "")) return kAnswerCancelled;
  const int start = typedNumber(answer, 1);
  *firstRecord = std::max(start, 1);
  // Records are passed over as they are read (a carriage return, a line
  // feed or both end one), each second-file line with its record.
  for (int skipped = 1; skipped < start; ++skipped)
    if (GetImportItems() == 1) break;
  // With nobody to ask (a --print run), every label takes a record of its own.
  std::snprintf(answer, sizeof answer, QvAsksAtPrintTime() ? "1" : "0");
  if (!QvAskAtPrintTime("Import how many?", answer, "", "")) return kAnswerCancelled;
  const int count = typedNumber(answer, 1);
  *readCount = count < 0 ? 1 : count;  // no count below none
  return kPrepared;
}

// Items of import mode open the import file and ask for the records to
// read. readCount is how many records the job reads (0: one per label).
Prepared prepareItems(int* readCount, int* firstRecord) {
  importer = 0;
  sepIm = 0;
  const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int i = 0; i <= top; ++i) {
    const LabelItem* it = QvLabelItem(labelParts[i]);
    if (!it) continue;
    switch (it->humanBits / 2) {
      case 2: {
        if (importer & 1) break;
        if (impoFile[0] == 0) openFile();
        const std::string path(reinterpret_cast<const char*>(impoFile) + 1, impoFile[0]);
        if (path.empty() || QvOpenFile(path, iRefNum, iDirID, fsRdPerm, &vimportRef) != noErr) {
          vimportRef = 0;
          return kImportNotOpened;
        }
        QvImportResetNotices();
        sepIm = (it->checkBits >> 4) & 1;
        if (sepIm) {
          Str255 kept;
          std::memcpy(kept, impoFile, sizeof kept);
          const short keptVol = iRefNum;
          const long keptDir = iDirID;
          impoFile[0] = 0;
          openFile();
          const std::string second(reinterpret_cast<const char*>(impoFile) + 1, impoFile[0]);
          std::memcpy(impoFile, kept, sizeof kept);
          const OSErr err = second.empty() ? OSErr(fnfErr) : QvOpenFile(second, iRefNum, iDirID, fsRdPerm, &vimpoRef2);
          iRefNum = keptVol;
          iDirID = keptDir;
          if (err != noErr) {
            vimpoRef2 = 0;
            closeImports(false);  // the first file is not left open
            sepIm = 0;
            return kImportNotOpened;
          }
        }
        importer |= 1;
        const Prepared asked = askImportRange(readCount, firstRecord);
        if (asked != kPrepared) {
          closeImports(sepIm == 1);
          importer = 0;
          return asked;
        }
        break;
      }
      case 1: importer |= 2; break;
      case 3: importer |= 4; break;
      default: break;
    }
  }
  return kPrepared;
}

// What a job may change in the items: their texts and repeat counters, put
// back when the job is cancelled, so that nothing printed leaves no trace.
struct ItemTexts {
  char chMainCode[kItemTextSize];
  char serPos[kItemTextSize];
  int16_t layerBits;
};

std::vector<std::pair<int, ItemTexts>> keepItemTexts() {
  std::vector<std::pair<int, ItemTexts>> kept;
  const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int i = 0; i <= top; ++i)
    if (const LabelItem* it = QvLabelItem(labelParts[i])) {
      ItemTexts t;
      std::memcpy(t.chMainCode, it->chMainCode, sizeof t.chMainCode);
      std::memcpy(t.serPos, it->serPos, sizeof t.serPos);
      t.layerBits = it->layerBits;
      kept.emplace_back(i, t);
    }
  return kept;
}

void putBackItemTexts(const std::vector<std::pair<int, ItemTexts>>& kept) {
  for (const auto& [i, t] : kept)
    if (LabelItem* it = QvLabelItem(labelParts[i])) {
      std::memcpy(it->chMainCode, t.chMainCode, sizeof t.chMainCode);
      std::memcpy(it->serPos, t.serPos, sizeof t.serPos);
      it->layerBits = t.layerBits;
    }
}

// The cell order of iOrient: the cells of one page from the start cell, and
// the flag of the cut marks after each label and after each outer step.
struct LabelCell {
  int col, row;
  bool outerEnd;  // the last cell of a row or column
};

std::vector<LabelCell> pageCells(int across, int down, int firstCol, int firstRow) {
  std::vector<LabelCell> cells;
  if (iOrient == 0) {
    for (int row = firstRow; row <= down; ++row)
      for (int col = row == firstRow ? firstCol : 1; col <= across; ++col) cells.push_back({col, row, col == across});
  } else if (iOrient == 1) {
    for (int col = across; col >= 1; --col)
      for (int row = down; row >= (col == across ? firstRow : 1); --row) cells.push_back({col, row, row == (col == across ? firstRow : 1)});
  } else {
    for (int col = firstCol; col <= across; ++col)
      for (int row = col == firstCol ? firstRow : 1; row <= down; ++row) cells.push_back({col, row, row == down});
  }
  return cells;
}

// The sheet a label layout is written as (QvLabelSheetHooks): the items'
// texts to put back afterwards, and whether the import file is open for it.
struct SheetOfLabels {
  std::vector<std::pair<int, ItemTexts>> kept;
  bool importing = false;
};
SheetOfLabels gSheetOfLabels;

// The serial (1) or import (2) text and barcode items of the label.
std::vector<int> itemsOfMode(int mode) {
  std::vector<int> found;
  const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int i = 0; i <= top; ++i) {
    const LabelItem* it = QvLabelItem(labelParts[i]);
    if (it && (it->iteTyp == kItemText || it->iteTyp == kItemBarcode) && it->serPos[0] != 0 && getProMode(i) == mode)
      found.push_back(i);
  }
  return found;
}

bool labelSheetStart() {
  const bool imports = !itemsOfMode(2).empty();
  if (!imports && itemsOfMode(1).empty()) return false;
  gSheetOfLabels.kept = keepItemTexts();
  gSheetOfLabels.importing = false;
  // Records from the first, one for each label (no second file: nobody is
  // asked for one while a sheet is written).
  const std::string path(reinterpret_cast<const char*>(impoFile) + 1, impoFile[0]);
  if (imports && !path.empty() && QvOpenFile(path, iRefNum, iDirID, fsRdPerm, &vimportRef) == noErr) {
    QvImportResetNotices();
    sepIm = 0;
    gSheetOfLabels.importing = true;
  }
  return true;
}

bool labelSheetLabel() {
  if (!gSheetOfLabels.importing) return false;
  const bool ended = GetImportItems() == 1;
  for (const int i : itemsOfMode(2)) QvBuildImportText(i);
  return ended;
}

void labelSheetNext() {
  for (const int i : itemsOfMode(1)) QvStepSerialItem(i);
}

void labelSheetFinish() {
  if (gSheetOfLabels.importing) closeImports(false);
  gSheetOfLabels.importing = false;
  putBackItemTexts(gSheetOfLabels.kept);
  gSheetOfLabels.kept.clear();
}

}  // namespace

void QvInstallLabelSheetSteps() {
  QvSetLabelSheetHooks({labelSheetStart, labelSheetLabel, labelSheetNext, labelSheetFinish});
}

int cmddot() {
  EventRecord event;
  if (!GetNextEvent(keyDownMask, &event)) return 0;
  return (event.modifiers & cmdKey) && (event.message & charCodeMask) == '.' ? 1 : 0;
}

int PrintLabels2(int mode, PrintRecordData* record, GrafPtr port) {
  (void)record;
  (void)port;
  laserWriter = 0;

  // The HP Indigo job, page and variable files come first when the output is
  // for the press (the writer reports its own failures); one label is then
  // printed.
  if (tool == kOutEps && purePost == kPostEps && ill == kIllIndigo) {
    QvWriteIndigoJob();
    nPages = 1;
    nLabels = 1;
  }

  const std::vector<std::pair<int, ItemTexts>> keptTexts = keepItemTexts();
  int readCount = 1, firstRecord = 1, recordsRead = 0;
  switch (prepareItems(&readCount, &firstRecord)) {
    case kImportNotOpened: return 1;
    case kAnswerCancelled: return kPrintCancelled;
    case kPrepared: break;
  }
  const int gutterCol = getGutterExtraCol(labelBack);
  const int gutterWidth = getGutterExtraWidth(labelBack);

  if (mode != kPrintToPrinter && printScreen != 1) startX = startY = 1;

  int xOff = 0, yOff = 0;
  const int savedPages = nPages;
  // A vector page is measured from the paper's edge; a raster page from
  // the corner of the printable area.
  if (mode == kPrintToPrinter && record && record->pageFormat && !QvSessionVector()) {
    const QvDoubleRect paper = QvAdjustedPaperRect(*record->pageFormat);
    xOff = int(paper.left / thermScale);
    yOff = int(paper.top / thermScale);
  } else if (mode == kPrintToPicture) {
    thermScale = 1.0;
    if (Pict2) KillPicture(Pict2);
    const Rect frame{0, 0, 1728, 1728};
    Pict2 = OpenPicture(&frame);
    nPages = 1;
  } else if (mode == kPrintToThermal) {
    // A roll of labels: the progress window names the document, the sheet
    // loses its margins and goes row by row (neither is put back), and
    // without import items one row is one job.
    static const unsigned char kThermalTitle[] = "\020Thermal Printing";
    ShowGauge(kThermalTitle);
    if (Gauge) SetWTitle(Gauge, globFilS);
    labelBack2 = labelBack;
    labelBack.leftMargin = 0;
    labelBack.topMargin = 0;
    iOrient = 0;
    if (!(importer & 1)) nPages = 1;
  }
  const int destination = mode == kPrintToPrinter ? kDrawPrinter : mode == kPrintToThermal ? kDrawThermal : kDrawPagePicture;

  const int across = std::max(1, int(unsigned(labelBack.across) % 1280));
  const int down = mode == kPrintToThermal && !(importer & 1) ? 1 : std::max(1, int(unsigned(labelBack.down) % 1280));
  const int firstCol = std::clamp(startX, 1, across);
  const int firstRow = std::clamp(startY, 1, down);

  nnLabels = 0;
  iRepeat2 = iRepeats;
  bool done = false;
  bool cancelled = false;
  int refused = 0;  // kPrintCodeRefused once a label's code could not be made
  int drawnLabels = 0;
  bool fileEnded = false;  // the import file has no record left
  for (int page = 1; page <= nPages && !done; ++page) {
    currPage = page;
    // A page after the first is begun with its first label: a job that ends
    // before it (the import file ran out) sends no empty page.
    bool pageBegun = !(mode == kPrintToPrinter && page > 1 && formsPrint == 0);
    const bool first = page == 1 && nnLabels == 0;
    const std::vector<LabelCell> cells = pageCells(across, down, first ? firstCol : 1, first ? firstRow : 1);
    for (const LabelCell& c : cells) {
      if ((importer & 1) && (nnLabels < readCount || readCount == 0)) {
        const bool ended = GetImportItems() == 1;
        fileEnded = fileEnded || ended;
        // Past the file's last record there is nothing to print: the job
        // ends without a blank label.
        if (ended && recordEmpty()) {
          done = true;
          break;
        }
        ++recordsRead;
        if (ended) nnLabels = nLabels + 1;  // the file ended: this label is the last
      }
      if (!pageBegun) {
        QvSessionBeginPage();
        pageBegun = true;
      }
      const int v = clamp16(yOff + (labelBack.topMargin + (labelBack.labelHeight + labelBack.vGap) * (c.row - 1)) / 10);
      int h = xOff + (labelBack.leftMargin + (labelBack.labelWidth + labelBack.hGap) * (c.col - 1)) / 10;
      if (gutterCol > 0 && c.col > gutterCol) h += gutterWidth / 10;
      PenNormal();
      const int drawn = PICout2(clamp16(h), v, destination);
      // An asked value not given, or a signal: the job stops here.
      if (drawn == kPrintCancelled || QvInterruptSignal()) {
        cancelled = done = true;
        break;
      }
      ++drawnLabels;
      if (drawn == kPrintCodeRefused) {
        // A label without its code is not sent: the job stops here and
        // nothing of it is printed.
        QvSetPrintErrorReason(refusedCode(drawnLabels, (importer & 1) ? firstRecord + recordsRead - 1 : 0));
        refused = kPrintCodeRefused;
        cancelled = done = true;
        break;
      }
      ++nnLabels;
      if (nnLabels >= nLabels) done = true;
      if (--iRepeat2 == 0) iRepeat2 = iRepeats;
      const bool marks = pCutMarks != 0 && thermalPrint == 0;
      const Point at{int16_t(v), clamp16(h)};
      if (marks) DrawPageCutMarks(at, iOrient == 0 ? 1 : 0, xOff, yOff);
      if (marks && (c.outerEnd || done)) DrawPageCutMarks(at, iOrient == 0 ? 0 : 1, xOff, yOff);
      if (done) break;
    }
    if (mode == kPrintToPrinter && !done) {
      if (formsPrint == 0) {
        if (nPages > 1 && page < nPages) QvSessionEndPage();
      } else {
        // Forms printing: the printer's copy of this page is the next one;
        // with four sheets the page before the fourth is copied twice.
        if (page < nPages) FormsCopyPage();
        if (fourSheet != 0 && page + 1 == fourSheet && page < nPages) FormsCopyPage();
      }
      if (page < nPages && cmddot() == 1) break;
    }
    if (mode == kPrintToThermal) {
      // The page goes to the thermal printer's driver, when one is there.
      if (therm_ptr) therm_ptr(port);
      SetGaugeText("Printing", 8);
    }
    // Printing for ever goes on while there are records and labels to print.
    if (printForever == 1 && !cancelled && !fileEnded) {
      page = 0;
      nnLabels = 0;
      done = false;
      if (cmddot() == 1) break;
    }
  }

  if (mode == kPrintToPicture) {
    ClosePicture();
    nPages = savedPages;
  } else if (mode == kPrintToThermal) {
    nPages = savedPages;
    if (Gauge) {
      DisposeWindow(Gauge);
      Gauge = nullptr;
    }
  }
  currPage = 1;
  // An import file without a record from the start record on prints nothing.
  if (!cancelled && drawnLabels == 0 && (importer & 1)) {
    QvSetPrintErrorReason("");
    refused = kPrintNoRecords;
    cancelled = true;
  }
  if (cancelled) {
    putBackItemTexts(keptTexts);
  } else if (mode == kPrintToPrinter || mode == kPrintToThermal) {
    // Serial items keep where this job stopped; merge items get their
    // templates back. Each by its own mode: a sheet may hold both kinds, and
    // a merge item's template is never overwritten by a record it printed.
    const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
    for (int i = 0; i <= top; ++i) {
      LabelItem* it = QvLabelItem(labelParts[i]);
      if (!it || (it->iteTyp != kItemText && it->iteTyp != kItemBarcode) || it->serPos[0] == 0) continue;
      const int itemMode = getProMode(i);
      if (itemMode % 2 == 1) std::memcpy(it->serPos, it->chMainCode, sizeof it->serPos);
      else if (itemMode == 2) std::memcpy(it->chMainCode, it->serPos, sizeof it->serPos);
    }
  }
  if (importer & 1) closeImports(sepIm == 1);
  if (mode == kPrintToPicture && PrintWin) InitCursor();
  laserWriter = 0;
  if (refused != 0) return refused;
  return cancelled ? kPrintCancelled : 0;
}
