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

#include "codes/Codes.h"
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
#include "toolbox/Windows.h"

PicHandle Pict2 = nullptr;
int thermalType = 0;
int therPrin = 0;
void (*therm_ptr)(GrafPtr page) = nullptr;

namespace {

constexpr short kMsgRepeatOnce = 204;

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

// A whole number typed at a prompt; fallback for a text that is none.
int typedNumber(const char* text, int fallback) {
  int n = 0;
  return std::sscanf(text, "%d", &n) == 1 ? n : fallback;
}

enum Prepared { kPrepared, kImportNotOpened, kAnswerCancelled };

// Asks where in the import file the job starts (offering where the import
// panel begins its records) and how many records it reads, and passes over
// the records before the start. The questions take their offered answers in
// an unattended run.
Prepared askImportRange(int* readCount, int* firstRecord) {
  char answer[256];
  std::snprintf(answer, sizeof answer, "%d", QvImportFirstRecord());
  if (!QvAskAtPrintTime("What Record to Start At?", answer, "", "")) return kAnswerCancelled;
  const int start = typedNumber(answer, 1);
  *firstRecord = std::max(start, 1);
  // Records are passed over as they are read (a carriage return, a line
  // feed or both end one), each second-file line with its record; one the
  // program refuses is not printed, and not named.
  QvPassOverRecords(start - 1);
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
          QvSetPrintErrorReason(path);  // the message names the file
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
            QvSetPrintErrorReason(second);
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
  int16_t checkBits;  // a serial item's mark of a range printed to its end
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
      t.checkBits = it->checkBits;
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
      it->checkBits = t.checkBits;
    }
}

// Items printed by a job that ended, or by a pass sent: serial items keep
// where it stopped; merge items get their templates back. Each by its own
// mode: a sheet may hold both kinds, and a merge item's template is never
// overwritten by a record it printed.
void keepWherePrintingStopped() {
  const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int i = 0; i <= top; ++i) {
    LabelItem* it = QvLabelItem(labelParts[i]);
    if (!it || (it->iteTyp != kItemText && it->iteTyp != kItemBarcode) || it->serPos[0] == 0) continue;
    const int itemMode = getProMode(i);
    if (itemMode % 2 == 1) std::memcpy(it->serPos, it->chMainCode, sizeof it->serPos);
    else if (itemMode == 2) std::memcpy(it->chMainCode, it->serPos, sizeof it->serPos);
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

// A serial item's value as printed, with its prefix and suffix (its text
// holds the value, VT, the prefix, VT, the suffix).
std::string serialAsPrinted(const LabelItem& it, const std::string& value) {
  const std::string text(it.chMainCode, strnlen(it.chMainCode, sizeof it.chMainCode));
  const size_t first = text.find(kItemTextSeparator);
  const size_t second = first == std::string::npos ? first : text.find(kItemTextSeparator, first + 1);
  const std::string prefix = first == std::string::npos ? "" : text.substr(first + 1, second - first - 1);
  const std::string suffix = second == std::string::npos ? "" : text.substr(second + 1);
  return prefix + value + suffix;
}

// The value a serial item shows on the next label, as printed.
std::string serialShown(const LabelItem& it) {
  const std::string text(it.chMainCode, strnlen(it.chMainCode, sizeof it.chMainCode));
  return serialAsPrinted(it, text.substr(0, text.find(kItemTextSeparator)));
}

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

// The serial items of a job, printed or written as a sheet: the job ends
// after the label that shows the last value of any of them (no label
// repeats a value), and says which of its values it holds.
class SerialValues {
 public:
  SerialValues() {
    for (const int i : itemsOfMode(1)) {
      const std::string shown = serialShown(*QvLabelItem(labelParts[i]));
      items_.push_back({i, shown, shown, {}, {}, {}});
    }
  }
  // The end value, as printed, of an item whose values were all printed
  // before the job (it prints nothing more); empty when there is none.
  std::string UsedUp() const {
    for (const Item& k : items_) {
      const LabelItem& it = *QvLabelItem(labelParts[k.index]);
      if (it.checkBits & kCheckSerialRunOver)
        return serialAsPrinted(it, std::string(it.serEnd, strnlen(it.serEnd, sizeof it.serEnd)));
    }
    return "";
  }
  // Before each label: the values it shows.
  void Label() {
    for (Item& k : items_) {
      k.last = serialShown(*QvLabelItem(labelParts[k.index]));
      if (k.pageFirst.empty()) k.pageFirst = k.last;
    }
  }
  // After each label: whether an item has passed its last value.
  bool Ended() {
    for (size_t k = 0; k < items_.size() && ended_ < 0; ++k)
      if (QvLabelItem(labelParts[items_[k].index])->checkBits & kCheckSerialRunOver) ended_ = int(k);
    return ended_ >= 0;
  }
  // At the end of each page of a print: whether its labels were printed (a
  // page outside the range chosen is drawn, not printed). A print tells
  // the values of the pages printed.
  void PageEnd(bool printed) {
    byPages_ = true;
    for (Item& k : items_) {
      if (printed && !k.pageFirst.empty()) {
        if (k.printedFirst.empty()) k.printedFirst = k.pageFirst;
        k.printedLast = k.last;
      }
      k.pageFirst.clear();
    }
  }
  // The values the job showed of the item that ended ("first to last").
  std::string Values() const { return ended_ < 0 ? "" : Told(items_[size_t(ended_)]); }
  // The values a print printed of its first serial item; empty without one.
  std::string Printed() const { return items_.empty() ? "" : Told(items_[0]); }

 private:
  struct Item {
    int index;
    std::string first, last;
    std::string pageFirst, printedFirst, printedLast;  // a print's, by pages
  };
  std::string Told(const Item& k) const {
    if (!byPages_) return k.first + " to " + k.last;
    return k.printedFirst.empty() ? "" : k.printedFirst + " to " + k.printedLast;
  }
  std::vector<Item> items_;
  int ended_ = -1;
  bool byPages_ = false;
};

std::string sSerialsEnded;
std::string sRepeatsEnded;

// The sheet a label layout is written as (QvLabelSheetHooks): the items'
// texts to put back afterwards, whether the import file is open for it, and
// its serial values.
struct SheetOfLabels {
  std::vector<std::pair<int, ItemTexts>> kept;
  bool importing = false;
  int firstRecord = 1;  // the number of the first record read
  int recordsRead = 0;
  int labels = 0;  // labels given to the writer
  SerialValues serials;
};
SheetOfLabels gSheetOfLabels;

QvSheetLabels labelSheetStart() {
  const bool imports = !itemsOfMode(2).empty();
  if (!imports && itemsOfMode(1).empty()) return kSheetLabelsAlike;
  gSheetOfLabels.serials = SerialValues();
  // A serial item printed to its end is written no more than printed: the
  // sheet would repeat its last value.
  if (const std::string end = gSheetOfLabels.serials.UsedUp(); !end.empty()) {
    QvSetPrintErrorReason(end);
    doErrorAlert(kPrintSerialsUsedUp);
    return kSheetLabelsNone;
  }
  // Records from where the import panel begins them, one for each label
  // (no second file: nobody is asked for one while a sheet is written).
  // Merge items without their import file would show their templates as
  // data: no sheet is written.
  const std::string path(reinterpret_cast<const char*>(impoFile) + 1, impoFile[0]);
  if (imports && (path.empty() || QvOpenFile(path, iRefNum, iDirID, fsRdPerm, &vimportRef) != noErr)) {
    vimportRef = 0;
    QvSetPrintErrorReason(path);
    doErrorAlert(kPrintImportNotOpened);
    return kSheetLabelsNone;
  }
  gSheetOfLabels.kept = keepItemTexts();
  gSheetOfLabels.importing = imports;
  gSheetOfLabels.recordsRead = 0;
  gSheetOfLabels.labels = 0;
  gSheetOfLabels.firstRecord = QvImportFirstRecord();
  QvForgetRefusedRecords();
  if (imports) {
    QvImportResetNotices();
    sepIm = 0;
    QvPassOverRecords(gSheetOfLabels.firstRecord - 1);
  }
  return kSheetLabelsVary;
}

QvSheetStep labelSheetLabel() {
  gSheetOfLabels.serials.Label();
  if (!gSheetOfLabels.importing) return kSheetStepLabel;
  // A record the program refuses makes no label: the next one takes the
  // cell (the sheet names it once written).
  bool taken = false;
  const bool ended = QvReadTakenRecord(&gSheetOfLabels.recordsRead, gSheetOfLabels.firstRecord, 0, &taken) == 1;
  // Past the file's last record the sheet ends without a blank label. A
  // sheet without any label is not written, as a print of it sends
  // nothing: its refused records are named now (the message gives the
  // document up), or the lack of a record.
  if (!taken || (ended && QvImportRecordEmpty())) {
    if (gSheetOfLabels.labels == 0) {
      if (QvRefusedRecordsNoted() > 0) QvSayRefusedRecords();
      else QvDocumentMessage(kMsgNoRecords);
    }
    return kSheetStepEnd;
  }
  ++gSheetOfLabels.labels;
  for (const int i : itemsOfMode(2)) QvBuildImportText(i);
  return ended ? kSheetStepLast : kSheetStepLabel;
}

int labelSheetRecord() {
  return gSheetOfLabels.importing ? gSheetOfLabels.firstRecord + gSheetOfLabels.recordsRead - 1 : 0;
}

bool labelSheetNext() {
  for (const int i : itemsOfMode(1)) QvStepSerialItem(i);
  return gSheetOfLabels.serials.Ended();
}

void labelSheetFinish(bool labelsLeft) {
  if (gSheetOfLabels.importing) closeImports(false);
  gSheetOfLabels.importing = false;
  putBackItemTexts(gSheetOfLabels.kept);
  gSheetOfLabels.kept.clear();
  // Cut short at a serial item's last value, as a print job is.
  if (labelsLeft) QvSaySerialsEnded(gSheetOfLabels.serials.Values());
}

}  // namespace

void QvInstallLabelSheetSteps() {
  QvSetLabelSheetHooks({labelSheetStart, labelSheetLabel, labelSheetNext, labelSheetRecord, labelSheetFinish});
}

int cmddot() {
  EventRecord event;
  if (!GetNextEvent(keyDownMask, &event)) return 0;
  return (event.modifiers & cmdKey) && (event.message & charCodeMask) == '.' ? 1 : 0;
}

const std::string& QvPrintSerialsEnded() { return sSerialsEnded; }

const std::string& QvPrintRepeatsEnded() { return sRepeatsEnded; }

bool QvFirstOfRepeats() { return iRepeat2 == iRepeats; }

int PrintLabels2(int mode, PrintRecordData* record, GrafPtr port) {
  laserWriter = 0;
  sSerialsEnded.clear();
  sRepeatsEnded.clear();
  const bool printing = mode == kPrintToPrinter || mode == kPrintToThermal;

  // A serial item printed to the end of its range prints nothing more: no
  // value is printed twice.
  SerialValues serials;
  if (const std::string end = printing ? serials.UsedUp() : ""; !end.empty()) {
    QvSetPrintErrorReason(end);
    return kPrintSerialsUsedUp;
  }

  // The HP Indigo job, page and variable files come first when the output is
  // for the press (the writer reports its own failures); one label is then
  // printed.
  if (tool == kOutEps && purePost == kPostEps && ill == kIllIndigo) {
    QvWriteIndigoJob();
    nPages = 1;
    nLabels = 1;
  }

  std::vector<std::pair<int, ItemTexts>> keptTexts = keepItemTexts();
  QvForgetRefusedRecords();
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

  // Printing repeatedly prints the job again and again, pass after pass,
  // each pass a job of its own sent whole, until Command-period ends it
  // after the pass in hand. Only a printer queue takes passes, and only
  // where someone is there to stop them: a file, or a run without a
  // display, gets the job once.
  const bool repeat = printForever == 1 && mode == kPrintToPrinter;
  const bool passes = repeat && QvSessionRepeats();
  if (repeat && !passes) QvDocumentMessage(kMsgRepeatOnce);

  iRepeat2 = iRepeats;
  // The items as the last label printed left them: only labels printed use
  // up serial values (a page outside the range chosen is drawn, so that
  // values and records go on, but not printed).
  std::vector<std::pair<int, ItemTexts>> printedTexts = keptTexts;
  // And the repeat count-down with the record in hand, which go with them:
  // a later pass repeats the value or record of the last label printed as
  // often as it has still to be printed.
  int printedRepeat = iRepeat2;
  std::vector<char> printedRecord(sizeof importItems);
  std::memcpy(printedRecord.data(), importItems, sizeof importItems);
  bool endedWhenPrinted = false;  // a serial item's last value is printed
  bool serialsCut = false;        // labels asked for were left out for it
  bool printedThisPass = false;
  int passesSent = 0;
  bool cancelled = false;
  int refused = 0;  // kPrintCodeRefused once a label's code could not be made
  int drawnLabels = 0;
  bool fileEnded = false;     // the import file has no record left
  bool recordsDone = false;   // the last record asked for is printed
  bool serialsEnded = false;  // a serial item is printed to its end
  bool stopAfterPass = false; // Command-period: no pass after this one
  // Command-period pressed. A signal noted cancels the job here, before the
  // event queue is asked (which would end the run with the job's files
  // left): the job is cleaned up and the run ends after it.
  auto commandPeriod = [&cancelled] {
    if (QvInterruptSignal()) return cancelled = true;
    return cmddot() == 1;
  };
  for (int pass = 1;; ++pass) {
    nnLabels = 0;
    bool done = false;
    for (int page = 1; page <= nPages && !done; ++page) {
      currPage = page;
      // A page after the first, and the first page of a later pass, is
      // begun with its first label: a job that ends before it (the import
      // file ran out) sends no empty page.
      bool pageBegun = !(mode == kPrintToPrinter && ((page > 1 && formsPrint == 0) || (page == 1 && pass > 1)));
      // The start cell belongs to the first sheet; a later pass is a new one.
      const bool first = pass == 1 && page == 1;
      const std::vector<LabelCell> cells = pageCells(across, down, first ? firstCol : 1, first ? firstRow : 1);
      for (const LabelCell& c : cells) {
        // Each record is printed on iRepeats labels in a row, as a serial
        // value is: the first of them reads it, the last lets the next one
        // come (iRepeat2 counts them down).
        if ((importer & 1) && QvFirstOfRepeats() && (recordsRead < readCount || readCount == 0)) {
          // A record the program refuses makes no label: the next record
          // takes the cell, and the job names it when it is done.
          bool taken = false;
          const bool ended =
              QvReadTakenRecord(&recordsRead, firstRecord, readCount > 0 ? readCount - recordsRead : 0, &taken) == 1;
          fileEnded = fileEnded || ended;
          // Past the file's last record, or the last one asked for, there
          // is nothing to print: the job ends without a blank label.
          if (!taken || (ended && QvImportRecordEmpty())) {
            recordsDone = recordsDone || (readCount > 0 && recordsRead >= readCount);
            done = true;
            break;
          }
        }
        if (!pageBegun) {
          QvSessionBeginPage();
          pageBegun = true;
        }
        const int v = clamp16(yOff + (labelBack.topMargin + (labelBack.labelHeight + labelBack.vGap) * (c.row - 1)) / 10);
        int h = xOff + (labelBack.leftMargin + (labelBack.labelWidth + labelBack.hGap) * (c.col - 1)) / 10;
        if (gutterCol > 0 && c.col > gutterCol) h += gutterWidth / 10;
        PenNormal();
        serials.Label();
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
          QvSetPrintErrorReason(QvLabelCodeRefusedWhy(drawnLabels, (importer & 1) ? firstRecord + recordsRead - 1 : 0));
          refused = kPrintCodeRefused;
          cancelled = done = true;
          break;
        }
        ++nnLabels;
        if (nnLabels >= nLabels) done = true;
        // The job ends after the last record asked for, or the file's last,
        // once it is printed as often as each record is, and after the last
        // value of a serial item: no label repeats it.
        bool fileDone = false;  // the file's last record is printed: it ends the job
        if ((importer & 1) && iRepeat2 == 1) {
          if (readCount > 0 && recordsRead >= readCount) recordsDone = done = true;
          if (fileEnded) fileDone = done = true;
        }
        if (printing && !serialsEnded && (serialsEnded = serials.Ended())) {
          // Said when labels asked for are left out for it.
          serialsCut = passes || (nnLabels < nLabels && !fileDone);
          done = true;
        }
        if (--iRepeat2 == 0) iRepeat2 = iRepeats;
        const bool marks = pCutMarks != 0 && thermalPrint == 0;
        const Point at{int16_t(v), clamp16(h)};
        if (marks) DrawPageCutMarks(at, iOrient == 0 ? 1 : 0, xOff, yOff);
        if (marks && (c.outerEnd || done)) DrawPageCutMarks(at, iOrient == 0 ? 0 : 1, xOff, yOff);
        if (done) break;
      }
      if (printing && pageBegun && !cancelled) {
        const bool printed = QvSessionPageKept();
        serials.PageEnd(printed);
        if (printed) {
          printedTexts = keepItemTexts();
          printedRepeat = iRepeat2;
          std::memcpy(printedRecord.data(), importItems, sizeof importItems);
          endedWhenPrinted = serialsEnded;
          printedThisPass = true;
        }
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
        // Command-period between pages cancels the job (nothing of it is
        // sent), or, printing repeatedly, ends the run after this pass,
        // which is sent whole.
        if (page < nPages && commandPeriod()) {
          if (!passes || cancelled) {
            cancelled = true;
            break;
          }
          stopAfterPass = true;
        }
      }
      // A job that can no longer be written (the disk is full) stops here.
      if (mode == kPrintToPrinter && QvSessionFailed()) {
        cancelled = true;
        break;
      }
      if (mode == kPrintToThermal) {
        // The page goes to the thermal printer's driver, when one is there.
        if (therm_ptr) therm_ptr(port);
        SetGaugeText("Printing", 8);
      }
    }
    // Another pass while there are records, values and labels to print and
    // nobody has stopped it: this one goes to the queue as its job first.
    // A record whose repeats the pass cut short is printed on in the next;
    // a file whose last record ends with a line end has none left when
    // nothing follows that line end (no pass of no label follows).
    const bool recordsLeft =
        !QvFirstOfRepeats() || !(importer & 1) || !(fileEnded || QvAtEndOfImport(vimportRef));
    if (!passes || cancelled || !recordsLeft || recordsDone || serialsEnded || stopAfterPass || commandPeriod()) break;
    if (QvSessionEndPass() != noErr) {
      cancelled = true;  // the pass is not printed: its values are printed again next time
      break;
    }
    // The next pass goes on from the last label printed.
    ++passesSent;
    printedThisPass = false;
    putBackItemTexts(printedTexts);
    keepWherePrintingStopped();
    keptTexts = printedTexts = keepItemTexts();
    iRepeat2 = printedRepeat;
    std::memcpy(importItems, printedRecord.data(), sizeof importItems);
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
  // An import file without a record from the start record on prints
  // nothing, nor does one whose records were all refused (they are named).
  if (!cancelled && drawnLabels == 0 && (importer & 1)) {
    QvSetPrintErrorReason("");
    refused = QvRefusedRecordsNoted() > 0 ? kPrintRecordsRefused : kPrintNoRecords;
    cancelled = true;
  }
  // The job goes to its queue or file now: one that is not printed (not
  // sent, stopped on its way) uses up nothing, as a cancelled one.
  if (!cancelled && mode == kPrintToPrinter && QvSessionEndJob() != noErr) cancelled = true;
  if (cancelled) {
    putBackItemTexts(keptTexts);
  } else if (printing) {
    putBackItemTexts(printedTexts);
    keepWherePrintingStopped();
    if (serialsCut && endedWhenPrinted) sSerialsEnded = serials.Values();
    // A last pass that ran out before a page chosen is not sent: the run
    // says what its passes printed.
    if (passes && passesSent > 0 && !printedThisPass) {
      sRepeatsEnded = std::to_string(passesSent) + (passesSent == 1 ? " pass printed" : " passes printed");
      if (const std::string values = serials.Printed(); !values.empty()) sRepeatsEnded += ": " + values;
    }
  }
  if (importer & 1) closeImports(sepIm == 1);
  if (mode == kPrintToPicture && PrintWin) InitCursor();
  laserWriter = 0;
  if (refused != 0) return refused;
  return cancelled ? kPrintCancelled : 0;
}
