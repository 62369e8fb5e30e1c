// Batch production: the single code, serial runs and import runs, each code
// rendered and handed to the Output command; and the two-button question.
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "label/Batch.h"
#include "label/DialogHooks.h"
#include "label/ImportData.h"
#include "label/LabelItems.h"
#include "label/LabelSetup.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Cursors.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/Fonts.h"
#include "toolbox/Launch.h"
#include "toolbox/Drawing.h"
#include "toolbox/Resources.h"
#include "toolbox/TextFit.h"
#include "toolbox/Windows.h"

namespace {

// A decimal add-on value; -1 when it is no number or too large for 64 bits.
long long Decimal(const char* text) {
  errno = 0;
  char* rest = nullptr;
  const long long v = std::strtoll(text, &rest, 10);
  return (errno != 0 || rest == text || v < 0) ? -1 : v;
}


// Made at the first use: a run without the panels never builds them.
using PanelFields = std::array<std::array<std::string, kPanelEntries>, 3>;
PanelFields& Panels() {
  static PanelFields fields;
  return fields;
}

bool LabelDefined() { return labelBack.labelWidth != 0 && labelBack.labelHeight != 0; }


// Appends text to a buffer of size bytes, keeping at most 254 characters.
void AppendText(char* into, size_t size, const char* text) {
  const size_t limit = std::min(size - 1, size_t(254));
  size_t n = strnlen(into, limit);
  for (; *text && n < limit; ++text) into[n++] = *text;
  into[n] = 0;
}

// When a serial or import run stops before its end: between two codes, on
// a signal, or on a quit that came while it ran (from another program, or
// the desktop's), which then runs; the files written so far are whole. A
// quit queued before the run (the launch's own --quit) waits for its end.
class RunStop {
 public:
  RunStop() : quitsBefore_(QvQuitsWaiting()), looked_(TickCount()) {}
  bool now() {
    if (stopped_) return true;
    if (QvInterruptSignal()) {
      stopped_ = true;
    } else if (TickCount() - looked_ >= kLookTicks) {
      // The other sources are heard a few times a second, not at every
      // record passed over.
      looked_ = TickCount();
      if (QvQuitsWaiting() > quitsBefore_) {
        stopped_ = true;
        QvSetMessageContext("");
        Message(kMsgRunStoppedToQuit);
      }
    }
    return stopped_;
  }

 private:
  static constexpr UInt32 kLookTicks = 3;
  int quitsBefore_;
  UInt32 looked_;
  bool stopped_ = false;
};

// The base name of the code's output file: the code-type name and the code
// text, or the code text alone.
bool AskForSheetRun() { return labelBack3.labelWidth != 0 && AskerBox(142, 28, 29, 30) == 0; }

// The progress window of a run: shown by the run when its conditions hold,
// closed when the run ends, however it ends.
class RunGauge {
 public:
  void Show(const unsigned char* title) {
    ShowGauge(title);
    shown_ = Gauge != nullptr;
  }
  bool shown() const { return shown_ && Gauge != nullptr; }
  void Close() {
    if (shown()) KillLocalWin(Gauge, 3);
    shown_ = false;
  }
  ~RunGauge() { Close(); }

 private:
  bool shown_ = false;
};

// The records an import sheet run's sheet may still read past its first
// (QvSheetRunRecord): those asked for, no more; and the number of the next.
int gSheetRecordsLeft = 0;
int gSheetNextRecord = 0;

const unsigned char kSerialGaugeTitle[] = "\x13Making Serial codes";
const unsigned char kImportGaugeTitle[] = "\x0fImporting codes";

void SerialRun() {
  if (LabelDefined()) return;
  const QvRunFiles runFiles;
  RunStop stop;
  const bool sheet = AskForSheetRun();
  if (sheet) {
    gcite = 1;
    gemode = 1;
    gtlen = 0;
  }
  for (const auto& [entry, into] : {std::pair{kSerPrefix, chPrefix}, std::pair{kSerSuffix, chSuffix}}) {
    const char* field = QvPanelFieldText(kPanelSerial, entry);
    GetAnyField(field, static_cast<int>(strnlen(field, 254)), into);
  }
  int length = 0;
  char start[kSerialText] = {}, end[kSerialText] = {}, increment[kSerialText] = {}, current[kSerialText] = {};
  if (GetSerialText(&length, start, end, increment, current)) {
    QvRenderForOutput();
    return;
  }
  // "value|addon": the run steps the add-on, in decimal, printed with as
  // many digits as it was given.
  char addOn[kSerialText] = {};
  int addOnDigits = 0;
  const bool addOnRun = std::strchr(current, '|') != nullptr;
  if (addOnRun) {
    char* bar = std::strchr(current, '|');
    std::snprintf(addOn, sizeof addOn, "%s", bar + 1);
    addOnDigits = static_cast<int>(std::strlen(addOn));
    *bar = 0;
  }
  const int fixed = static_cast<int>(std::strlen(chPrefix) + std::strlen(chSuffix));
  RunGauge gauge;
  if (showDia == 1 || tool == kOutTextFile || sheet) gauge.Show(kSerialGaugeTitle);
  if (sheet) {
    gtlen = length;
    std::memcpy(gstar, start, kSerialText);
    std::memcpy(gfini, end, kSerialText);
    std::memcpy(gincr, increment, kSerialText);
    std::memcpy(gcurr, current, kSerialText);
    gaddn = addOnRun ? 1 : 0;
    gelen = fixed;
    galpha = alpha;
  }
  do {
    QvNextCodeMade();
    chMainCode[0] = 0;
    AppendText(chMainCode, kMainCodeSize, chPrefix);
    if (addOnRun) {
      std::snprintf(chAddCode, kAddCodeSize, "%.254s", addOn);
      std::memcpy(chAddCode2, chAddCode, kAddCodeSize);
      len2 = len22 = static_cast<int>(std::strlen(chAddCode));
    } else {
      AppendText(chMainCode, kMainCodeSize, current);
    }
    AppendText(chMainCode, kMainCodeSize, chSuffix);
    len1 = len11 = static_cast<int>(std::strlen(chMainCode));
    std::memcpy(chMainCode2, chMainCode, static_cast<size_t>(len1) + 1);
    std::memcpy(serPos, chMainCode, static_cast<size_t>(len1) + 1);
    if (showDia == 1 && gauge.shown()) SetGaugeText(chMainCode, len1);
    setItemData(0, 4);
    if (tool == kOutTextFile) showDia = 1;
    QvRenderForOutput();
    if (tool == kOutTextFile) showDia = 0;
    outer2();
    if (sheet || stop.now()) break;  // the files so far are whole
    if (!addOnRun) {
      SerialNo(start, end, increment, length - fixed - 1, alpha, current);
    } else {
      // Values beyond what 64 bits hold end the run as a value past the end does.
      long long sum = 0;
      const long long a = Decimal(addOn), step = Decimal(increment), last = Decimal(end);
      if (a < 0 || step < 0 || last < 0 || __builtin_add_overflow(a, step, &sum) || sum > last) {
        addOn[0] = 0;
      } else {
        std::snprintf(addOn, sizeof addOn, "%0*lld", std::min(addOnDigits, 254), sum);
      }
    }
  } while (addOnRun ? addOn[0] != 0 : current[0] != 0);
  gauge.Close();
  if (showDia != 1 && tool != kOutTextFile) ClosePreview();
  title[0] = 0;
}

void CloseImportFiles() {
  for (short* ref : {&vimportRef, &vimpoRef2}) {
    if (*ref) {
      QvImportForget(*ref);
      FSClose(*ref);
      *ref = 0;
    }
  }
  sepIm = 0;
}

void ImportRun() {
  if (LabelDefined()) {
    if (impoFile[0] == 0) openFile();
    QvRenderForOutput();
    return;
  }
  proMode = 2;
  int length = 0, number = 0, first = 0, titleField = 0, count = 0;
  char fileName[256] = {};
  unsigned char separator[2], recordEnd[2], templ[256] = {};
  if (GetImportText(&length, fileName, separator, recordEnd, templ, &number, &first, &titleField, &count)) return;
  // A description that selects no code is refused before anything is read.
  const bool scripted = externalImport.recordCount != 0;
  if (count < 1 || titleField < 0 || titleField > kImportFields ||
      (scripted && (number < 1 || number > kImportFields))) {
    Message(kMsgImportSelectsNothing);
    return;
  }
  LabelItem* item = QvLabelItem(labelParts[0]);
  if (!item) return;
  // A scripted import names the field that makes the code.
  if (templ[0] == 0 && scripted) {
    std::snprintf(reinterpret_cast<char*>(templ) + 1, sizeof templ - 1, "<<%d>>", number);
    templ[0] = static_cast<unsigned char>(std::strlen(reinterpret_cast<char*>(templ) + 1));
  }
  if (templ[0] != 0) std::memcpy(item->serPos, templ, std::min<size_t>(templ[0] + 2u, kItemTextSize));

  const QvRunFiles runFiles;
  RunStop stop;
  const bool sheet = AskForSheetRun();
  if (sheet) {
    gtlen = length;
    gcite = 1;
    gemode = 2;
  }
  const std::string path(reinterpret_cast<const char*>(impoFile) + 1, impoFile[0]);
  if (path.empty() || QvOpenFile(path, 0, 0, fsRdPerm, &vimportRef) != noErr) {
    vimportRef = 0;
    Message(kMsgImportNotOpened);
    return;
  }
  QvImportResetNotices();

  if (sepImp == 1) {
    Str255 kept;
    std::memcpy(kept, impoFile, sizeof kept);
    impoFile[0] = 0;
    openFile();
    const std::string second(reinterpret_cast<const char*>(impoFile) + 1, impoFile[0]);
    std::memcpy(impoFile, kept, sizeof kept);
    if (second.empty() || QvOpenFile(second, 0, 0, fsRdPerm, &vimpoRef2) != noErr) {
      vimpoRef2 = 0;
      Message(kMsgImportNotOpened);
      CloseImportFiles();
      return;
    }
  }
  sepIm = sepImp;

  char status = kImportField;
  char scratch[256];
  for (int skip = 1; skip < first && status != kImportEndOfFile && !stop.now(); ++skip) {
    GetNextItemFromFile(vimportRef, recordEnd, recordEnd, scratch, 0, &status);  // passed over
    if (sepIm == 1) fgetsCR(sepText, 254, vimpoRef2);
  }
  // Nothing left from the first record on (an empty file, or a shorter one).
  if (stop.now()) {
    // Stopped before the first record: nothing was made.
  } else if (status == kImportEndOfFile || QvAtEndOfImport(vimportRef)) {
    Message(kMsgImportNoRecords);
  } else {
    RunGauge gauge;
    if (showDia == 1 || sheet) gauge.Show(kImportGaugeTitle);
    int counter = 1;
    do {
      QvNextCodeMade();
      title[0] = 0;
      status = kImportField;
      // Every message of this record names it.
      char context[64];
      std::snprintf(context, sizeof context, "Record %d of the import file: ", std::max(first, 1) + counter - 1);
      QvSetMessageContext(context);
      if (GetImportItems() == 1) status = kImportEndOfFile;
      char built[256];
      GetImportBuilt(built, sizeof built, item->serPos);
      if (char* bar = std::strchr(built, '|')) {
        *bar = 0;
        std::snprintf(chAddCode, kAddCodeSize, "%.254s", bar + 1);
        std::snprintf(item->chAddCode, kItemTextSize, "%.254s", bar + 1);
      }
      len1 = len11 = static_cast<int>(std::strlen(built));
      item->len1 = static_cast<int16_t>(len1);
      std::snprintf(item->chMainCode, kItemTextSize, "%.254s", built);
      // A sheet starts with this record's code; the writer counts its other
      // labels on from it.
      if (sheet) gcite = counter;
      // A record the program refuses makes no code (it is named above), nor
      // does a read past the file's last record, whatever text the template
      // holds besides its fields.
      const bool noRecord = QvImportRecordRefused() != 0 || (status == kImportEndOfFile && QvImportRecordEmpty());
      if (built[0] && !noRecord) {
        // The run reads its file in the mode it started with, whatever the
        // item that is rendered holds.
        const int mode = impoMode;
        // The render encodes the record first: data the code type refuses
        // is reported there once, and no file is begun for it.
        if (Pict) KillPicture(Pict);
        Pict = nullptr;
        const QvFailureWatch watch;
        QvRenderForOutput();
        impoMode = mode;
        // A code too large for a picture still makes its file; the picture
        // kinds refuse it there with their message.
        if (!watch.failed() && (Pict || pictTooLarge)) {
          len1 = len11 = static_cast<int>(strnlen(chMainCode2, kMainCodeSize));
          // A title field names the file; otherwise the code does.
          if (titleField > 0) std::snprintf(title, sizeof title, "%.51s", importItems[titleField - 1]);
          else title[0] = 0;
          gSheetRecordsLeft = count - counter;
          gSheetNextRecord = std::max(first, 1) + counter;
          outer2();
          // The sheet went on through the records it read, refused ones too.
          if (sheet) counter = gSheetNextRecord - std::max(first, 1);
        }
      }
      QvSetMessageContext("");
      if (showDia == 1 && gauge.shown()) SetGauge(counter, count);
      ++counter;
    } while (counter <= count && status != kImportEndOfFile && !stop.now());
    gfoldername[0] = 0;
    if (sheet) gauge.Close();
    if (gauge.shown()) SetGauge(count, count);
  }
  CloseImportFiles();
  if (showDia != 1) ClosePreview();
  title[0] = 0;
}

}  // namespace

void ClosePreview() {
  if (wp) SelectWindow(wp);
  if (disp2) {
    DisposeWindow(disp2);
    disp2 = nullptr;
    dispcon = nullptr;  // went with the window
  }
  if (wp) SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(wp)));
}

const char* QvPanelFieldText(int panel, int entry) {
  if (panel < 1 || panel > 2 || entry < 0 || entry >= kPanelEntries) return "";
  return Panels()[panel][entry].c_str();
}

void QvSetPanelFieldText(int panel, int entry, const char* text) {
  if (panel < 1 || panel > 2 || entry < 0 || entry >= kPanelEntries) return;
  Panels()[panel][entry] = text ? text : "";
}

void QvResetPanelFields() {
  for (auto& panel : Panels()) {
    for (std::string& field : panel) field.clear();
  }
}

namespace {

QvOutputHooks gOutput{};

}  // namespace

void QvSetOutputHooks(const QvOutputHooks& hooks) { gOutput = hooks; }

int QvWriteEps(short fileRef) { return gOutput.EPSout ? gOutput.EPSout(fileRef) : paramErr; }

int QvWriteConvertedPdfOutput(short fileRef) {
  return gOutput.ConvertedPdf ? gOutput.ConvertedPdf(fileRef) : paramErr;
}

OSErr QvWriteTiffOutput(short fileRef, PicHandle picture, const Rect* rect, const char* options, double resolution) {
  if (!gOutput.WriteTiff) return paramErr;
  return gOutput.WriteTiff(fileRef, picture, rect, options, resolution);
}

PicHandle QvCodePagePictureOutput(double resolution) {
  return gOutput.CodePagePicture ? gOutput.CodePagePicture(resolution) : nullptr;
}

void QvRenderForOutput() {
  // The label renderer draws into the preview, the main window or, in a run
  // without windows, a port of its own; the picture is recorded either way.
  const QvOutputDrawing output;  // a missing picture file is told
  if (gOutput.PICout2) gOutput.PICout2(0, 0, kDrawWindow);
}

bool QvDrawLabelForOutput() {
  const QvFailureWatch drawn;
  QvRenderForOutput();
  QvTellRefusedPictures();
  return !drawn.failed();
}

int QvSheetRunRecord() {
  // A refused record makes no label: the next one asked for takes the cell,
  // and the sheet names it once written.
  int read = 0;
  bool taken = false;
  const int ended = gSheetRecordsLeft > 0 ? QvReadTakenRecord(&read, gSheetNextRecord, gSheetRecordsLeft, &taken) : 1;
  gSheetRecordsLeft -= read;
  gSheetNextRecord += read;
  if (!taken) {
    // Every record asked for is read: the run's file ends here.
    for (char* field : importItems) field[0] = 0;
    return 1;
  }
  return ended;
}

void QvSingleCodeProduction() {
  serPos[0] = 0;
  proMode = 0;
}

void QvFitSingleCodeText() {
  char typedMain[kMainCodeSize], typedAdd[kAddCodeSize];
  std::snprintf(typedMain, sizeof typedMain, "%s", chMainCode2);
  std::snprintf(typedAdd, sizeof typedAdd, "%s", chAddCode2);
  Gettw(typedMain, static_cast<int>(std::strlen(typedMain)), typedAdd, static_cast<int>(std::strlen(typedAdd)));
  // ISBN and ISSN numbers are checked for their prefix or carry issue digits
  // after the number: their encoders take what was typed.
  if (gglen > 0 && code != kCodeISBN && code != kCodeISSN) {
    // A typed copy that keeps its hyphens (ITF) is not the code: cutting it
    // to the code's length would lose digits.
    const bool sameTexts = std::strcmp(chMainCode, chMainCode2) == 0;
    SetToLength(chMainCode, static_cast<int>(std::strlen(chMainCode)), gglen);
    if (sameTexts) SetToLength(chMainCode2, static_cast<int>(std::strlen(chMainCode2)), gglen);
  }
  len1 = static_cast<int>(std::strlen(chMainCode));
  len11 = static_cast<int>(std::strlen(chMainCode2));
}

void QvStoreSingleCode(bool typed) {
  if (typed) QvFitSingleCodeText();
  if (background == 0) QvSingleCodeProduction();
  addNewCode();
  len1 = static_cast<int>(std::strlen(chMainCode));
  len11 = static_cast<int>(std::strlen(chMainCode2));
  setItemData(0, 4);
}

void ProcessBarcodes() {
  // One code, or a run that makes each of its codes afresh: what an encoder
  // says is told once for each.
  const QvOneCodeMade oneCode;
  gemode = 0;
  // The text above the code is asked for at the start of every run.
  if (HaTex == 2) QvRunDescribedDialog("TextAboveCode");
  // The sheet writer steps a sheet run with the run's own steps.
  if (gOutput.StartSheetRun) gOutput.StartSheetRun();
  switch (background) {
    case 0:
      QvRenderForOutput();
      if (showDia != 1) {
        // The preview shows the code and no file is written; OK puts the
        // picture on the clipboard all the same.
        QvPictureToClipboard();
        break;
      }
      outer2();
      // A single matrix code with its text: the preview goes once its file
      // is made. A label stays on its canvas.
      if (human == 1 && QvMatrixCode(code) && disp2 && labelBack.labelWidth == 0) {
        DisposeWindow(disp2);
        disp2 = nullptr;
        if (wp) SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(wp)));
        initLabelItems();
      }
      break;
    case 1:
    case 2:
      QvBeginOutputRun();
      if (background == 1) {
        SerialRun();
      } else {
        ImportRun();
      }
      QvEndOutputRun();
      gcite = 0;
      gtlen = 0;
      gemode = 0;
      break;
    default:
      break;
  }
  InitCursor();  // the codes are made: the arrow again
}

int AskerBox(short strList, short textIndex, short button1, short button2) {
  return QvAskTwoButtons(strList, textIndex, button1, button2, 1);
}

namespace {

// The other button's key: Ctrl or Alt with the first letter of its title.
bool PressesButton(const EventRecord& event, ConstStr255Param title) {
  if (!(event.modifiers & (cmdKey | optionKey)) || title[0] == 0) return false;
  unsigned char key = static_cast<unsigned char>(event.message & charCodeMask);
  if (key < 32) key = static_cast<unsigned char>(key | 0x60);  // a control character: its letter
  return std::tolower(key) == std::tolower(title[1]);
}

// A question in the box: its text (one line as it stands, or wrapped over
// as many as it needs) with "^0" standing for the name given, the titles of
// its buttons (a third below the two when there is one), the button Return
// and Enter press, and the one Escape and Ctrl-. press (-1: none).
struct Question {
  std::string text;
  std::string name;
  Str255 titles[3];
  int count = 2;
  int defaultButton = 0;
  int escapeButton = -1;
};

constexpr short kQuestionWidth = 240;
constexpr short kQuestionTextTop = 12;
constexpr short kQuestionLine = kQuestionWidth - 20;  // the text's lines, 10 pixels in from each side
constexpr short kQuestionButtonsTop = 45;  // below a text of one line
// The replace question's entries of 'STR#' 142: its text, Replace, Cancel.
constexpr short kReplaceQuestionText = 31, kReplaceQuestionReplace = 32, kReplaceQuestionCancel = 33;

// The question's text in its port's font: the name put in, shortened in its
// middle when a line cannot hold it.
std::string QuestionText(const Question& q) {
  std::string text = q.text;
  const size_t at = text.find("^0");
  if (at != std::string::npos) text.replace(at, 2, QvTextMiddleToFit(q.name, short(kQuestionLine - 2)));
  return text;
}

// Asks the question; the button pressed (from 0). An unattended run, or one
// without a display once nothing is left to come, answers 1.
int Ask(const Question& q) {
  if (QvIsUnattended()) return 1;  // nobody can answer: the second button
  GrafPtr keptPort = nullptr;
  GetPort(&keptPort);
  Str255 windowTitle;
  GetIndString(windowTitle, 139, 17);
  short height = q.count == 3 ? 145 : 120;
  const Rect bounds = {140, 280, static_cast<short>(140 + height), static_cast<short>(280 + kQuestionWidth)};
  WindowPtr window = NewCWindow(nullptr, &bounds, windowTitle, false, dBoxProc, kQvInFront, false, 1);
  if (!window) return 1;
  SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window)));
  TextFont(applFont);
  TextSize(10);
  TextFace(bold);
  const std::string text = QuestionText(q);
  // A text wider than a line takes the lines it needs from the top, and the
  // buttons and the box's foot move down by what it adds.
  const short width = TextWidth(text.data(), 0, static_cast<short>(std::min<size_t>(text.size(), 255)));
  const bool wrapped = width > kQuestionLine;
  const long lines =
      wrapped ? cTextShapeFigureNumberLines_Mac(text.c_str(), long(text.size()), Fixed(kQuestionLine) << 16) : 1;
  const Rect textBox = {kQuestionTextTop, static_cast<short>((kQuestionWidth - kQuestionLine) / 2),
                        static_cast<short>(kQuestionTextTop + lines * CP_FontHeight()),
                        static_cast<short>((kQuestionWidth + kQuestionLine) / 2)};
  const short shift = wrapped ? static_cast<short>(std::max(0, textBox.bottom + 10 - kQuestionButtonsTop)) : 0;
  height = static_cast<short>(height + shift);
  if (shift > 0) SizeWindow(window, kQuestionWidth, height, false);
  ShowWindow(window);
  InitCursor();  // asked in the middle of work that showed the busy cursor, too
  ControlHandle buttons[3] = {};
  for (int b = 0; b < q.count; ++b) {
    const Rect frame = {static_cast<short>(kQuestionButtonsTop + shift + 25 * b), 50,
                        static_cast<short>(kQuestionButtonsTop + shift + 25 * b + 20), 190};
    buttons[b] = NewControl(window, &frame, q.titles[b], true, 0, 0, 1, pushButProc, 0);
    const Boolean isDefault = b == q.defaultButton;
    SetControlData(buttons[b], kControlEntireControl, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault);
  }
  const auto draw = [&] {
    const Rect all = {0, 0, height, kQuestionWidth};
    EraseRect(&all);
    FrameRect(&all);
    TextFont(applFont);
    TextSize(10);
    TextFace(bold);
    if (wrapped) {
      BuildTextItem(text.c_str(), -1, textBox, "Geneva", 10, bold, 0, kJustCentre, kAlignTop);
    } else {
      MoveTo(static_cast<short>(kQuestionWidth / 2 - width / 2), 30);
      DrawText(text.data(), 0, static_cast<short>(std::min<size_t>(text.size(), 255)));
    }
    TextFace(normal);
    DrawControls(window);
    QvFlushWindow(window);
  };
  draw();
  // A button pressed from the keyboard shows pressed for a moment.
  const auto flash = [&](int b) {
    HiliteControl(buttons[b], kControlButtonPart);
    QvFlushWindow(window);
    Delay(QvHasDisplay() ? 8 : 0, nullptr);
    HiliteControl(buttons[b], kControlNoPart);
    return b;
  };
  int answer = -1;
  while (answer < 0) {
    EventRecord event;
    if (!WaitNextEvent(kQvModalEventMask, &event, 30, nullptr)) {
      // Without a screen, once nothing is left to come, nobody can answer.
      if (!QvHasDisplay()) answer = 1;
      continue;
    }
    if (event.what == updateEvt && reinterpret_cast<WindowPtr>(event.message) == window) {
      BeginUpdate(window);
      draw();
      EndUpdate(window);
    } else if (event.what == mouseDown) {
      WindowPtr hit = nullptr;
      if (FindWindow(event.where, &hit) != inContent || hit != window) continue;
      Point where = event.where;
      GlobalToLocal(&where);
      ControlHandle control = nullptr;
      if (FindControl(where, window, &control) && TrackControl(control, where, nullptr) != kControlNoPart)
        for (int b = 0; b < q.count; ++b)
          if (control == buttons[b]) answer = b;
    } else if (event.what == keyDown || event.what == autoKey) {
      if (QvIsDefaultKey(event)) answer = flash(q.defaultButton);
      else if (q.escapeButton >= 0 && QvIsCancelKey(event)) answer = flash(q.escapeButton);
      else if (PressesButton(event, q.titles[1 - q.defaultButton])) answer = flash(1 - q.defaultButton);
    }
  }
  FlushEvents(everyEvent, 0);
  DisposeWindow(window);
  SetPort(keptPort);
  return answer;
}

}  // namespace

int QvAskTwoButtons(short strList, short textIndex, short button1, short button2, int defaultButton,
                    short cancelButton) {
  Question q;
  Str255 text;
  GetIndString(text, strList, textIndex);
  q.text.assign(reinterpret_cast<const char*>(text + 1), text[0]);
  GetIndString(q.titles[0], strList, button1);
  GetIndString(q.titles[1], strList, button2);
  q.defaultButton = defaultButton == 0 ? 0 : 1;
  if (cancelButton != 0) {
    GetIndString(q.titles[2], strList, cancelButton);
    q.count = 3;
    q.escapeButton = kQvAnswerCancel;
  }
  return Ask(q);
}

bool QvAskToReplace(const std::string& path) {
  Question q;
  Str255 text;
  GetIndString(text, 142, kReplaceQuestionText);
  q.text.assign(reinterpret_cast<const char*>(text + 1), text[0]);
  q.name = path.substr(path.rfind('/') + 1);  // the file's own name
  GetIndString(q.titles[0], 142, kReplaceQuestionReplace);
  GetIndString(q.titles[1], 142, kReplaceQuestionCancel);
  // Return, Enter, Escape and Ctrl-. keep the file, and so does a run
  // nobody can answer: only Replace (or Ctrl or Alt with R) replaces it.
  q.defaultButton = 1;
  q.escapeButton = 1;
  return Ask(q) == 0;
}
