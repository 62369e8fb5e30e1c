// The document drivers: one label, or every label of a sheet with its serial
// or import values; the document start and end; the PJL wrapper; and the
// nominal width of the encoded pattern.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "label/Batch.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "toolbox/Files.h"
#include "toolbox/Fonts.h"
#include "toolbox/Drawing.h"
#include "toolbox/Events.h"
#include "toolbox/Windows.h"

int p1[100];
int gObjno;
int fp1[kPdfFontObjects];
int ifp2;
double gxyy;

namespace {

QvSheetRunHooks gSheetHooks{};
QvLabelSheetHooks gLabelSheetHooks{};

constexpr int kWriteFailed = 39;  // message: the file was not written completely
constexpr short kMsgSerialsEnded = 202;  // a job ended at a serial code's last value


// The page in points: the label, or item 0's rectangle for a single code.
void PageSize(short* width, short* height) {
  *width = *height = 0;
  if (labelBack.labelWidth != 0) {
    *width = short(labelBack.labelWidth / 10);
    *height = short(labelBack.labelHeight / 10);
  } else if (const LabelItem* item = QvLabelItem(labelParts[0])) {
    *width = item->itRect.right;
    *height = item->itRect.bottom;
  }
}

bool IsPdf() { return ill == kIllPdf; }

// Copies text (at most limit - 1 bytes) into a fixed field and terminates it.
void CopyField(char* field, size_t limit, const char* text) {
  size_t n = std::strlen(text);
  if (n > limit - 1) n = limit - 1;
  std::memmove(field, text, n);
  field[n] = 0;
}

// Steps the sheet run to its next label: item 0 takes the next serial value
// or record, and gcite the number of that label's code. A serial value is
// shown with the prefix and suffix the run started with, as the first label
// shows it. Past the end value, or after the import file's last record, no
// label follows: none repeats a value or stands blank.
QvSheetStep AdvanceSheetRun(const std::string& prefix, const std::string& suffix) {
  LabelItem* first = QvLabelItem(labelParts[0]);
  if (gemode == 1 && first && gSheetHooks.SerialNo && gaddn == 0) {
    gSheetHooks.SerialNo(gstar, gfini, gincr, gtlen - gelen - 1, galpha, gcurr);
    if (gcurr[0] == 0) return kSheetStepEnd;
    const std::string text = prefix + gcurr + suffix;
    CopyField(first->chMainCode, sizeof first->chMainCode, text.c_str());
    CopyField(first->serPos, sizeof first->serPos, first->chMainCode);
  } else if (gemode == 2 && first) {
    if (!gSheetHooks.GetImportItems || !gSheetHooks.GetImportBuilt) return kSheetStepEnd;
    const bool end = gSheetHooks.GetImportItems() == 1;
    if (end && QvImportRecordEmpty()) return kSheetStepEnd;
    char built[256] = "";
    char templ[256];
    CopyField(templ, sizeof templ, first->serPos);
    gSheetHooks.GetImportBuilt(built, sizeof built, templ);
    built[sizeof built - 1] = 0;
    len1 = len11 = first->len1 = int(std::strlen(built));
    if (char* bar = std::strchr(built, '|')) {
      *bar = 0;
      CopyField(chAddCode, sizeof chAddCode, bar + 1);
      CopyField(first->chAddCode, sizeof first->chAddCode, bar + 1);
    }
    CopyField(first->chMainCode, sizeof first->chMainCode, built);
    ++gcite;
    return end ? kSheetStepLast : kSheetStepLabel;
  }
  // Without a step, or stepping the add-on, a label is as the one before.
  ++gcite;
  return kSheetStepLabel;
}

// The size of the text that goes with the bars (and of the port's bar font).
int SymbolTextSize() {
  const bool large = (code >= kCodeITF && code <= kCodeCodabar) || code == kCodeSICK || code == kCodeLaetus;
  return int(Siz * (large ? 20 : 10) / 100);
}

}  // namespace

void QvSetSheetRunHooks(const QvSheetRunHooks& hooks) { gSheetHooks = hooks; }
void QvSetLabelSheetHooks(const QvLabelSheetHooks& hooks) { gLabelSheetHooks = hooks; }
void QvDefaultSheetRunHooks() { gSheetHooks = QvSheetRunHooks{}; }

void QvSaySerialsEnded(const std::string& values) {
  if (!values.empty()) QvDocumentMessageWith(kMsgSerialsEnded, values.c_str());
}

double GetCodeWidth() {
  const int end = std::min(cu_len, kElementSize);
  if (QvMatrixCode(code)) {
    int n = 0;
    while (n < end && chNum[n] != 13) ++n;
    return 1000.0 * n + 2000.0 * QvMatrixQuietZone(code);
  }
  int i = code == kCodeDataBar || code == kCodeCodablockF ? 1 : QvFullBarRow();
  double sum = 0;
  for (; i < end && chNum[i] != 13; ++i) sum += std::abs(charToWidth(chNum[i]));
  if (code == kCodeDataBar) {
    // The widest line: a composite component's rows and the linear rows
    // under it differ in width, each placed by its leading light modules.
    for (const QvElementLine& line : QvElementLines()) {
      double width = 0;
      for (int k = line.start + 1; k < line.end; ++k) width += std::abs(charToWidth(chNum[k]));
      sum = std::max(sum, width);
    }
  }
  if (code != kCodeITF && code != kCodeDUN16) sum += 330;
  const double f = code == kCodeLaetus && variation1 == kVarLaetusMini ? 1.5 : QvElementScale(code);
  double r = std::trunc(sum * f);
  if (code == kCodeCodablockF) r = std::trunc(r / 2 + 2640 * f);
  return r;
}

void DrawPostPjl(int which) {
  if (which == 0) TEInsert2("\x1b%-12345X@PJL JOB\r@PJL ENTER LANGUAGE = POSTSCRIPT \r");
  else TEInsert2("\x1b%-12345X@PJL EOJ\r\x1b%-12345X");
}

void EpsPrepare(short fileRef) {
  QvEpsOpen(fileRef);
  QvForgetRefusedPlacedFiles();
  gEpsOpenGroups = 0;
  gObjno = 0;
  ifp2 = 0;
  gxyy = 0;

  // The writers measure text in the main window's port, in the bar font.
  if (wp) SetPort(GetWindowPort(wp));
  short barFontNumber = 0;
  GetFNum(barFont, &barFontNumber);
  TextFont(barFontNumber);
  SetFractEnable(true);
  TextFace(0);
  TextSize(short(SymbolTextSize()));
  if (code == kCodeDataBar) non_drawn = 1;
  MakeFontList();
}

int EpsStart(short fileRef) {
  short width, height;
  PageSize(&width, &height);
  EpsPrepare(fileRef);
  if (purePost == kPostPjl && !IsPdf()) DrawPostPjl(0);
  writeHeader(width, height, fileRef);
  if (IsPdf()) {
    QvPdfStart(width, height);
    return 0;
  }
  bombHeader(fileRef);
  if (ill != kIllType3) {
    if (human == 1 || fontName[0][0] != 0) fontDefinitions();
    TEInsert2("%%EndSetup\r");
  }
  if (ill == kIllIndigo) EpsPrintf("%sPage: %d %d\r", "%%", 1, 1);
  if (ill == kIllAi5 || ill == kIllIndigo)
    TEInsert2("%AI5_BeginLayer\r1 1 1 1 0 0 0 79 128 255 Lb\r(Layer 1) Ln\r1 Ap\r2540 Ar\r");
  if (ill == kIllType3) QvType3FontStart();
  QvEpsMarkBody();  // the page starts here
  return 0;
}

int EpsEnd(short fileRef) {
  QvEpsFinishBox();
  DocTrailer(fileRef);
  if (purePost == kPostPjl && !IsPdf()) DrawPostPjl(1);
  return EpsFinish(fileRef);
}

int EpsFinish(short fileRef) {
  if (wp) SetPort(GetWindowPort(wp));
  SetFractEnable(false);
  ForeColor(blackColor);
  // The document ends the file: nothing of an older, longer file stays behind.
  const long end = QvEpsPosition();
  OSErr err = QvEpsFlush();
  long length = 0;
  if (err == noErr && GetEOF(fileRef, &length) == noErr && length > end) err = SetEOF(fileRef, end);
  return err;
}

namespace {

// After the pages: the PDF page stream's length and end (from its start),
// the document end, and the caller's port again.
int EndDocument(short fileRef, long start, GrafPtr port) {
  if (IsPdf()) {
    const long end = QvEpsPosition();
    p1[0] = int(end - start);
    p1[1] = int(end);
  }
  const int err = EpsEnd(fileRef);
  SetPort(port);
  return err;
}

}  // namespace

int EPSoutSingle(short fileRef) {
  GrafPtr port = nullptr;
  GetPort(&port);
  // A single code: the header describes the item that the page code draws.
  if (labelBack.labelWidth == 0 && QvLabelItem(labelParts[0])) {
    getItemData(0);
    QUOrvel();
  }
  EpsStart(fileRef);
  const long start = QvEpsPosition();
  QvEpsLabelPage(fileRef, 0, 0, 1, 0);
  return EndDocument(fileRef, start, port);
}

void QvEpsSheetPrepare() {
  LabelLayout& sheet = labelBack3;
  const int across = QvLabelCount(sheet.across);
  const int down = QvLabelCount(sheet.down);
  const int gutterColumn = getGutterExtraCol(sheet);
  const int64_t gutter = gutterColumn > 0 && gutterColumn < across ? int64_t(getGutterExtraWidth(sheet)) * 1000 : 0;
  if (sheet.sheetWidth != 0) {
    const int64_t needHeight = int64_t(sheet.topMargin) + int64_t(sheet.labelHeight + int64_t(sheet.vGap)) * (down - 1) +
                               sheet.labelHeight;
    const int64_t needWidth = int64_t(sheet.leftMargin) + int64_t(sheet.labelWidth + int64_t(sheet.hGap)) * (across - 1) +
                              sheet.labelWidth + gutter;
    if (uint32_t(needHeight) > uint32_t(sheet.sheetHeight)) sheet.sheetHeight = int32_t(needHeight);
    if (uint32_t(needWidth) > uint32_t(sheet.sheetWidth)) sheet.sheetWidth = int32_t(needWidth);
  }
  if (gcite == 0) {
    importer = 0;
    sepIm = 0;
  } else {
    len1 = gtlen;
  }
}

void QvEpsSheetLabels(short fileRef) {
  const QvPictureRefusalsToldOnce toldOnce;
  const LabelLayout& sheet = labelBack3;
  const int across = QvLabelCount(sheet.across);
  const int down = QvLabelCount(sheet.down);
  // The extra gutter after its column; its width is kept in 1/720 inch.
  const int gutterColumn = getGutterExtraCol(sheet);
  const int64_t gutter = gutterColumn > 0 && gutterColumn < across ? int64_t(getGutterExtraWidth(sheet)) * 1000 : 0;
  // A label layout's serial and import items step from label to label.
  const QvSheetLabels labels = gcite == 0 && labelBack.labelWidth != 0 && gLabelSheetHooks.Start
                                   ? gLabelSheetHooks.Start()
                                   : kSheetLabelsAlike;
  if (labels == kSheetLabelsNone) return;
  const bool variable = labels == kSheetLabelsVary;
  // A serial sheet run: its prefix and suffix (each label's items loaded
  // change the current ones), and the value on its first label and on the
  // last written, for the values a sheet cut short holds.
  const bool serialRun = gcite != 0 && gemode == 1;
  const std::string prefix(chPrefix, strnlen(chPrefix, sizeof chPrefix));
  const std::string suffix(chSuffix, strnlen(chSuffix, sizeof chSuffix));
  const std::string firstValue = serialRun ? prefix + gcurr + suffix : std::string();
  std::string lastValue = firstValue;
  bool ended = false, serialsEnded = false;
  int64_t written = 0;
  for (int i = 1; i <= across && !ended; ++i) {
    for (int j = 1; j <= down && !ended; ++j) {
      // A large sheet still answers Ctrl-C and SIGTERM: the document is
      // given up between two labels.
      if (QvInterruptSignal()) {
        QvEpsFail(userCanceledErr);
        ended = true;
        break;
      }
      // Each label after the first takes the run's next value or record;
      // a label layout's items take theirs from the hooks.
      QvSheetStep step = kSheetStepLabel;
      if (gcite != 0 && written > 0) step = AdvanceSheetRun(prefix, suffix);
      else if (variable) step = gLabelSheetHooks.Label();
      if (step == kSheetStepEnd) {
        serialsEnded = serialRun;
        ended = true;
        break;
      }
      const double x = (double(sheet.leftMargin) + double(sheet.labelWidth + double(sheet.hGap)) * (i - 1) +
                        double(i > gutterColumn ? gutter : 0)) /
                       10000;
      const double y = (double(sheet.sheetHeight) -
                        (double(sheet.topMargin) + double(sheet.labelHeight + double(sheet.vGap)) * (j - 1) +
                         sheet.labelHeight)) /
                       10000;
      // A label whose code cannot be made ends the sheet: the document is
      // given up, its message names the label and its record.
      const int record = variable && gLabelSheetHooks.Record ? gLabelSheetHooks.Record() : 0;
      if (!QvEpsLabelPage(fileRef, x, y, int(written + 1), record)) {
        ended = true;
        break;
      }
      ++written;
      if (serialRun) lastValue = prefix + gcurr + suffix;
      if (step == kSheetStepLast || (variable && gLabelSheetHooks.Next())) ended = true;
    }
  }
  const bool labelsLeft = written < int64_t(across) * down;
  if (variable) gLabelSheetHooks.Finish(labelsLeft);
  if (serialsEnded) QvSaySerialsEnded(firstValue + " to " + lastValue);
}

int EPSoutFullSheet(short fileRef) {
  if (labelBack3.labelWidth == 0) return 0;
  QvEpsSheetPrepare();
  GrafPtr port = nullptr;
  GetPort(&port);
  EpsStart(fileRef);
  const long start = QvEpsPosition();
  QvEpsSheetLabels(fileRef);
  return EndDocument(fileRef, start, port);
}

int EPSout(short fileRef) {
  const int err = labelBack3.labelWidth != 0 ? EPSoutFullSheet(fileRef) : EPSoutSingle(fileRef);
  // A document an interrupt gave up is no failure to report.
  if (err != noErr && err != userCanceledErr) Message(kWriteFailed);
  return err;
}

void GetBarcodeDrawn() {
  non_drawn = 1;
  textAsFont = 1;
  const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int i = 0; i <= top; ++i) {
    const LabelItem* item = QvLabelItem(labelParts[i]);
    if (!item || item->iteTyp != kItemBarcode) continue;
    QvItemFontName(item->fontBelow, fontBelow);
    if (fontBelow[0] == 7 && std::memcmp(fontBelow + 1, "Quorvel", 7) == 0) {
      non_drawn = 0;
      textAsFont = 0;
      break;
    }
  }
}
