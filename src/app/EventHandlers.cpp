// Inter-application events: installation, the common pattern of the handlers,
// open, print, quit, switch and verify, and the make road of the create-element,
// do-script, set-data and get-data events.
#include "app/EventHandlers.h"
#include "app/StandardMenus.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ScriptStrings.h"
#include "app/Shell.h"
#include "app/ShellWindows.h"
#include "app/WindowEventHandler.h"
#include "state/Shared.h"
#include "codes/Codes.h"
#include "label/Batch.h"
#include "label/Editing.h"
#include "label/LabelFile.h"
#include "label/Units.h"
#include "label/LabelItems.h"
#include "label/LayoutText.h"
#include "render/Print.h"
#include "support/Desktop.h"
#include "toolbox/Drawing.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/Launch.h"
#include "toolbox/Handles.h"
#include "toolbox/Sound.h"
#include "toolbox/Windows.h"
#include "ui/Settings.h"
#include "ui/TabBar.h"
#include "verify/Verifier.h"
#include "ui/Canvas.h"


AEEventHandlerUPP ppRun, ppOpen, ppPrint, ppQuit, ppMake, ppScrip, ppSet, ppGet, ppSwitch, ppVerify;

namespace {

struct HandlerEntry {
  AEEventClass eventClass;
  AEEventID eventID;
  AEEventHandlerUPP handler;
  AEEventHandlerUPP* kept;  // the global that keeps it once installed
};

const HandlerEntry kHandlers[] = {
    {kCoreEventClass, kAEOpenApplication, HandleAERun, &ppRun},
    {kCoreEventClass, kAEOpenDocuments, HandleAEOpen, &ppOpen},
    {kCoreEventClass, kAEPrintDocuments, HandleAEPrint, &ppPrint},
    {kCoreEventClass, kAEQuitApplication, HandleAEQuit, &ppQuit},
    {kAECoreSuite, kAECreateElement, HandleAEMake, &ppMake},
    {kAEMiscStandards, kAEDoScript, HandleAEDoScript, &ppScrip},
    {kCoreEventClass, kAESetData, HandleAESet, &ppSet},
    {kCoreEventClass, kAEGetData, HandleAEGet, &ppGet},
    {kCoreEventClass, kAESwitch, HandleAESwitch, &ppSwitch},
    {kAEMiscStandards, kAEVerify, HandleAEVerify, &ppVerify},
};

// The handler may act only when the sender required no keyword it did not read.
bool noMissedKeywords(const AppleEvent* event, const std::vector<AEKeyword>& read) {
  return QvMissedKeywords(event, read, nullptr) == errAEDescNotFound;
}

// The settings a code is made with, which come back after work that must
// leave no trace in them.
struct SavedSettings {
  int showDia, code, mode;
  double Siz, Hei;
  int BW, fileDia, ill, tool, outToFile, lMode, magenta2, black2, yellow2, cyan2;
  double cuHei;
  int variation1, variation, ratio, chSpace, end_bars, transpar_ent, flushBars, para, human;
  double line;
  int Hgauge, AboveHu, insetAmount, extraMargin, textAsFont, non_drawn, export2;
  int gglen;  // the digit count of the code type, which comes back with it
  char TeF[sizeof ::TeF];
  Str255 fontAbove, defFont;

  void save() {
    showDia = ::showDia, code = ::code, mode = ::mode, Siz = ::Siz, Hei = ::Hei, BW = ::BW;
    fileDia = ::fileDia, ill = ::ill, tool = ::tool, outToFile = ::outToFile, lMode = ::lMode;
    magenta2 = ::magenta2, black2 = ::black2, yellow2 = ::yellow2, cyan2 = ::cyan2, cuHei = ::cuHei;
    variation1 = ::variation1, variation = ::variation, ratio = ::ratio, chSpace = ::chSpace;
    end_bars = ::end_bars, transpar_ent = ::transpar_ent, flushBars = ::flushBars, para = ::para;
    human = ::human, line = ::line, Hgauge = ::Hgauge, AboveHu = ::AboveHu, insetAmount = ::insetAmount;
    extraMargin = ::extraMargin, textAsFont = ::textAsFont, non_drawn = ::non_drawn, export2 = ::export2;
    gglen = ::gglen;
    std::memcpy(TeF, ::TeF, sizeof TeF);
    std::memcpy(fontAbove, ::fontAbove, sizeof fontAbove);
    std::memcpy(defFont, ::defFont, sizeof defFont);
  }
  void restore() const {
    ::showDia = showDia, ::code = code, ::mode = mode, ::Siz = Siz, ::Hei = Hei, ::BW = BW;
    ::fileDia = fileDia, ::ill = ill, ::tool = tool, ::outToFile = outToFile, ::lMode = lMode;
    ::magenta2 = magenta2, ::black2 = black2, ::yellow2 = yellow2, ::cyan2 = cyan2, ::cuHei = cuHei;
    ::variation1 = variation1, ::variation = variation, ::ratio = ratio, ::chSpace = chSpace;
    ::end_bars = end_bars, ::transpar_ent = transpar_ent, ::flushBars = flushBars, ::para = para;
    ::human = human, ::line = line, ::Hgauge = Hgauge, ::AboveHu = AboveHu, ::insetAmount = insetAmount;
    ::extraMargin = extraMargin, ::textAsFont = textAsFont, ::non_drawn = non_drawn, ::export2 = export2;
    ::gglen = gglen;
    std::memcpy(::TeF, TeF, sizeof TeF);
    std::memcpy(::fontAbove, fontAbove, sizeof fontAbove);
    std::memcpy(::defFont, defFont, sizeof defFont);
  }
};

// The whole current code: the settings a make event keeps, and the rest
// that makes a code (its texts, bar width reduction, check-digit switch,
// presentation and fonts) and what was made of it (the element string,
// which the text output kinds write as it stands). Verification makes the
// ideal symbol of the file it reads from the current settings; they are the
// user's again afterwards.
struct SavedCode {
  SavedSettings settings;
  int BWidthRed, nCheck, non_light, cutMarks, customTeSize, HaTex, cLength, orient, spec, background;
  short addOn;
  double gBaseAdjust, gline;
  Str255 fontBelow;
  char chMainCode[kMainCodeSize], chMainCode2[kMainCodeSize], chMainCode3[kMainCodeSize],
      chMainCode4[kMainCodeSize];
  char chAddCode[kAddCodeSize], chAddCode2[kAddCodeSize], chHeadCode[kHeadCodeSize];
  int len1, len11, len2, len22, len3;
  unsigned char chNum[kElementSize];
  int cu_len;

  void save() {
    settings.save();
    BWidthRed = ::BWidthRed, nCheck = ::nCheck, non_light = ::non_light, cutMarks = ::cutMarks;
    customTeSize = ::customTeSize, HaTex = ::HaTex, cLength = ::cLength, orient = ::orient, spec = ::spec;
    background = ::background, addOn = ::addOn, gBaseAdjust = ::gBaseAdjust, gline = ::gline;
    len1 = ::len1, len11 = ::len11, len2 = ::len2, len22 = ::len22, len3 = ::len3;
    std::memcpy(fontBelow, ::fontBelow, sizeof fontBelow);
    std::memcpy(chMainCode, ::chMainCode, sizeof chMainCode);
    std::memcpy(chMainCode2, ::chMainCode2, sizeof chMainCode2);
    std::memcpy(chMainCode3, ::chMainCode3, sizeof chMainCode3);
    std::memcpy(chMainCode4, ::chMainCode4, sizeof chMainCode4);
    std::memcpy(chAddCode, ::chAddCode, sizeof chAddCode);
    std::memcpy(chAddCode2, ::chAddCode2, sizeof chAddCode2);
    std::memcpy(chHeadCode, ::chHeadCode, sizeof chHeadCode);
    std::memcpy(chNum, ::chNum, sizeof chNum);
    cu_len = ::cu_len;
  }
  void restore() const {
    settings.restore();
    ::BWidthRed = BWidthRed, ::nCheck = nCheck, ::non_light = non_light, ::cutMarks = cutMarks;
    ::customTeSize = customTeSize, ::HaTex = HaTex, ::cLength = cLength, ::orient = orient, ::spec = spec;
    ::background = background, ::addOn = addOn, ::gBaseAdjust = gBaseAdjust, ::gline = gline;
    ::len1 = len1, ::len11 = len11, ::len2 = len2, ::len22 = len22, ::len3 = len3;
    std::memcpy(::fontBelow, fontBelow, sizeof fontBelow);
    std::memcpy(::chMainCode, chMainCode, sizeof chMainCode);
    std::memcpy(::chMainCode2, chMainCode2, sizeof chMainCode2);
    std::memcpy(::chMainCode3, chMainCode3, sizeof chMainCode3);
    std::memcpy(::chMainCode4, chMainCode4, sizeof chMainCode4);
    std::memcpy(::chAddCode, chAddCode, sizeof chAddCode);
    std::memcpy(::chAddCode2, chAddCode2, sizeof chAddCode2);
    std::memcpy(::chHeadCode, chHeadCode, sizeof chHeadCode);
    std::memcpy(::chNum, chNum, sizeof chNum);
    ::cu_len = cu_len;
  }
};

// The settings a make event starts from: full black with no spot ink, no
// inset or extra margin, the bar font and no overall height; after an EPS
// was opened, the ones its settings comment restored, so that a script that
// only names an output makes that document's code again.
struct ScriptStart {
  int cyan2 = 0, magenta2 = 0, yellow2 = 0, black2 = 100;
  int customColour = 0;  // no spot ink: the window's belongs to its own colour
  Str255 customCol = {};
  int lMode = 0, insetAmount = 0, extraMargin = 0, customTeSize = 0;
  bool ownFont = false;  // fontBelow below, not the bar font
  Str255 fontBelow = {};

  void take() {
    cyan2 = ::cyan2, magenta2 = ::magenta2, yellow2 = ::yellow2, black2 = ::black2;
    customColour = ::customColour;
    std::memcpy(customCol, ::customCol, sizeof customCol);
    lMode = ::lMode, insetAmount = ::insetAmount, extraMargin = ::extraMargin, customTeSize = ::customTeSize;
    ownFont = true;
    std::memcpy(fontBelow, ::fontBelow, sizeof fontBelow);
  }
  void apply() const {
    ::cyan2 = cyan2, ::magenta2 = magenta2, ::yellow2 = yellow2, ::black2 = black2;
    ::customColour = customColour;
    std::memcpy(::customCol, customCol, sizeof ::customCol);
    ::lMode = lMode, ::insetAmount = insetAmount, ::extraMargin = extraMargin, ::customTeSize = customTeSize;
    std::memcpy(::fontBelow, ownFont ? fontBelow : barFont, sizeof ::fontBelow);
  }
};

ScriptStart sScriptStart;

// The records of the document that a make event's run may leave changed:
// its sheet, view and working copies, its file, its edit state.
struct DocumentRecords {
  LabelLayout back, back2, back3, backUndo, backClip;
  LabelView view;
  Str255 path;
  short vRef;
  long dirID;
  int dirty, changed, editMode, item;

  void take() {
    back = labelBack, back2 = labelBack2, back3 = labelBack3, backUndo = labelBackUndo, backClip = labelBackClip;
    view = labelDesc;
    std::memcpy(path, globFilS, sizeof path);
    vRef = gVRef, dirID = gdirID;
    dirty = ::dirty, changed = ::changed, editMode = geditMode, item = globItem;
  }
  void give() const {
    labelBack = back, labelBack2 = back2, labelBack3 = back3, labelBackUndo = backUndo, labelBackClip = backClip;
    labelDesc = view;
    std::memcpy(globFilS, path, sizeof globFilS);
    gVRef = vRef, gdirID = dirID;
    ::dirty = dirty, ::changed = changed, geditMode = editMode, globItem = item;
  }
};

// The code texts a script set: its data and add-on, as it gave them (what
// the run then made of them, a check digit or an import's records, is the
// run's).
struct ScriptTexts {
  char chMainCode[kMainCodeSize], chMainCode2[kMainCodeSize];
  char chAddCode[kAddCodeSize], chAddCode2[kAddCodeSize];
  int len1, len11, len2, len22;

  void take() {
    std::memcpy(chMainCode, ::chMainCode, sizeof chMainCode);
    std::memcpy(chMainCode2, ::chMainCode2, sizeof chMainCode2);
    std::memcpy(chAddCode, ::chAddCode, sizeof chAddCode);
    std::memcpy(chAddCode2, ::chAddCode2, sizeof chAddCode2);
    len1 = ::len1, len11 = ::len11, len2 = ::len2, len22 = ::len22;
  }
  void give() const {
    std::memcpy(::chMainCode, chMainCode, sizeof chMainCode);
    std::memcpy(::chMainCode2, chMainCode2, sizeof chMainCode2);
    std::memcpy(::chAddCode, chAddCode, sizeof chAddCode);
    std::memcpy(::chAddCode2, chAddCode2, sizeof chAddCode2);
    ::len1 = len1, ::len11 = len11, ::len2 = len2, ::len22 = len22;
  }
};

// What a script sets that lasts after a run that succeeded, besides the
// code texts (ScriptTexts): the bar width reduction, the check-digit
// switch, the light margins, the baseline adjustment, the file-type switch
// of the names, the output folder, the item named, the export of the next
// set-data event, the import settings and the printing settings. They are
// the settings window's and the defaults file's from then on. The
// PostScript form is not among them: it goes with the output kind it was
// set with, which comes back.
struct LastingSettings {
  int BWidthRed, nCheck, non_light, fileTyp;
  double gBaseAdjust;
  Str255 globFolS;
  int globIte, export2, impoMode;
  ExternalImport externalImport;
  int nLabels, continuous, stripper, cutter, printScreen, thermalPrint, thermalIte;

  void take() {
    BWidthRed = ::BWidthRed, nCheck = ::nCheck, non_light = ::non_light, fileTyp = ::fileTyp;
    gBaseAdjust = ::gBaseAdjust;
    std::memcpy(globFolS, ::globFolS, sizeof globFolS);
    globIte = ::globIte, export2 = ::export2, impoMode = ::impoMode, externalImport = ::externalImport;
    nLabels = ::nLabels, continuous = ::continuous, stripper = ::stripper, cutter = ::cutter;
    printScreen = ::printScreen, thermalPrint = ::thermalPrint, thermalIte = ::thermalIte;
  }
  void give() const {
    ::BWidthRed = BWidthRed, ::nCheck = nCheck, ::non_light = non_light, ::fileTyp = fileTyp;
    ::gBaseAdjust = gBaseAdjust;
    // A folder or path that the naming mode put back reads is that mode's
    // own (the folder of Save Output Into a Folder…): it stays.
    if (::fileDia != 3 && ::fileDia != 4) std::memcpy(::globFolS, globFolS, sizeof globFolS);
    ::globIte = globIte, ::export2 = export2, ::impoMode = impoMode, ::externalImport = externalImport;
    ::externalImport.recordCount = 0;  // a scripted import holds for its own event
    ::nLabels = nLabels, ::continuous = continuous, ::stripper = stripper, ::cutter = cutter;
    ::printScreen = printScreen, ::thermalPrint = thermalPrint, ::thermalIte = thermalIte;
  }
};

// What an event puts back once it has run. A run that failed changes
// nothing: every shared record comes back, with the settings window's
// fields. One that succeeded puts back the settings a code is made with
// (code type and variant, size, heights, colours with their spot ink,
// output kind with its PostScript form and naming, presentation and fonts,
// and what belongs to them: the type's digit count and text settings, the
// length a size gives, the frame width the heights are worked out with,
// the cut marks, text font and size of the presentation, the window's
// panel, the print window's run) and keeps what lasts (ScriptTexts,
// LastingSettings), which the window's fields then show.
class EventStart {
 public:
  EventStart() {
    for (int f = 0; f < kFieldCount; ++f) fields_[f] = fieldText(f);
    textItem_ = textItemField();
  }
  // The script has been applied: the code texts it set are the ones that
  // last (unless it set none, when the ones before it stay).
  void scriptApplied() {
    texts_.take();
    textsTaken_ = true;
  }
  // The call's data went into a label item that the settings window does
  // not show: the window keeps its own code texts and fields, which its
  // next OK stores into the item it shows.
  void dataForAnotherItem() { dataElsewhere_ = true; }
  // keepDocument: the run's document stays (a label that the made code
  // replaced).
  void putBack(bool succeeded, bool keepDocument) const {
    DocumentRecords document;
    document.take();
    LastingSettings lasting;
    lasting.take();
    ScriptTexts texts = texts_;
    if (!textsTaken_) texts.take();
    const int running = gRunning, headLength = len3;
    char head[sizeof chHeadCode];
    std::memcpy(head, chHeadCode, sizeof head);
    values_.putBack();
    gRunning = running;  // a quit asked for meanwhile still ends the program
    // The text above the code is the person's answer to the run's question
    // (no script key sets it).
    std::memcpy(chHeadCode, head, sizeof chHeadCode);
    len3 = headLength;
    if (keepDocument) document.give();
    const bool textsLast = succeeded && !dataElsewhere_;
    if (succeeded) lasting.give();
    if (textsLast) texts.give();
    for (int f = 0; f < kFieldCount; ++f) {
      // The code and add-on fields show the code texts in use, the bar width
      // reduction field the reduction in use.
      const bool shows = (textsLast && (f == kFieldCode || f == kFieldAddOn)) || (succeeded && f == kFieldBWR);
      if (!shows && fieldText(f) != fields_[f]) QvSetMainFieldText(f, fields_[f].c_str());
    }
    if (succeeded) showReduction();
    // The code texts that last are the ones the fields show (a property
    // record's data fills no field on its way), so that the window's next
    // OK, and the defaults written at quit, keep them.
    if (textsLast) {
      if (fieldText(kFieldCode) != ::chMainCode) QvSetMainFieldText(kFieldCode, ::chMainCode);
      if (fieldText(kFieldAddOn) != ::chAddCode) QvSetMainFieldText(kFieldAddOn, ::chAddCode);
    }
    if (!textsLast && TETe1[0] && textItemField() != textItem_) QvSetFieldText(TETe1[0], textItem_.c_str());
    // The window shows the settings put back: type, colours, options.
    redrawWindow();
  }
  // A run whose settings all last (a print script that opened its print
  // window): the fields show the size, height and reduction it set, as
  // they show its code texts, and the options panel's text size and line
  // width its options (the panel's tabs show the margins and the baseline
  // as they open it).
  static void keepAll(const QvScriptKeysApplied& keys) {
    if (keys.has("size") || keys.has("height")) QvShowSizeAndHeight();
    if (keys.has("bwr")) showReduction();
    if (keys.has("options")) showTextSizeAndLine();
    redrawWindow();
  }

 private:
  static void showTextSizeAndLine() {
    char text[16] = "auto";
    if (customTeSize != 0) std::snprintf(text, sizeof text, "%d", customTeSize);
    QvSetFieldText(TEBack3[0], text);
    std::snprintf(text, sizeof text, "%ld", long(line));
    QvSetFieldText(TEBack3[1], text);
    QvSetFieldText(TELine, text);
  }
  static void showReduction() {
    char bwr[16];
    std::snprintf(bwr, sizeof bwr, "%i", BWidthRed);
    if (fieldText(kFieldBWR) != bwr) QvSetMainFieldText(kFieldBWR, bwr);
  }
  static void redrawWindow() {
    if (!wp) return;
    Rect whole;
    InvalWindowRect(wp, GetWindowPortBounds(wp, &whole));
  }
  static std::string fieldText(int field) {
    const char* text = QvMainFieldText(field);
    return text ? text : "";
  }
  // The text item's field, which "data" fills too.
  static std::string textItemField() {
    if (!TETe1[0]) return {};
    char text[kMainCodeSize] = {};
    QvFieldText(TETe1[0], text, sizeof text);
    return text;
  }
  QvSharedRecords values_;
  std::string fields_[kFieldCount];
  std::string textItem_;
  ScriptTexts texts_{};
  bool textsTaken_ = false;
  bool dataElsewhere_ = false;
};

// The document set aside while an event makes a code of its own: its items,
// the picture the preview shows and the attachment in hand, so that the
// made code's item 0 takes the place of none of them. They come back after
// the run, and the window shows its own code again; only a code made while
// a label was open takes the label's place (its items are then let go, as
// when another document replaces it).
class DocumentAside {
 public:
  DocumentAside() : inHand_(externalH), inHandHeld_(QvAttachmentHeld(externalH)) {}
  DocumentAside(const DocumentAside&) = delete;
  DocumentAside& operator=(const DocumentAside&) = delete;
  ~DocumentAside() { giveBack(false); }

  void take() {
    if (taken_) return;
    taken_ = true;
    topItem_ = labelBack.topItem;
    for (int n = 0; n < kMaxLabelItems; ++n) {
      items_[n] = labelParts[n];
      labelParts[n] = nullptr;
    }
    labelBack.topItem = -1;
    pict_ = Pict;
    Pict = nullptr;
    preview_ = disp2 != nullptr;
    // A script's data made a block of its own (the one in hand before is
    // then let go, unless an item holds it); otherwise the one in hand is
    // set aside with the items.
    scriptAttachment_ = externalH != inHand_;
    if (!scriptAttachment_) externalH = nullptr;
  }

  // Puts the document back, or, with keepMade, lets it go for the one made.
  void giveBack(bool keepMade) {
    if (!taken_) return;
    taken_ = false;
    if (keepMade) {
      Handle made[kMaxLabelItems];
      std::memcpy(made, labelParts, sizeof made);
      std::memcpy(labelParts, items_, sizeof labelParts);
      LabelLayout old = labelBack;
      old.topItem = static_cast<int16_t>(topItem_);
      deleteAllItems(labelParts, &old);
      std::memcpy(labelParts, made, sizeof labelParts);
      if (pict_) KillPicture(pict_);
      if (!scriptAttachment_ && inHand_ && !inHandHeld_) DisposeHandle(inHand_);
      return;
    }
    QvLetGoOfAttachment();  // the run's, unless its item holds it
    deleteAllItems(labelParts, &labelBack);
    std::memcpy(labelParts, items_, sizeof labelParts);
    labelBack.topItem = static_cast<int16_t>(topItem_);
    if (Pict) KillPicture(Pict);
    Pict = pict_;
    externalH = !scriptAttachment_ || inHandHeld_ ? inHand_ : nullptr;
    if (disp2 && preview_) {
      Rect whole;
      InvalWindowRect(disp2, GetWindowPortBounds(disp2, &whole));
    }
  }

  // Whether the run closed the preview the document's code had (a matrix
  // code with its text closes it once its file is made).
  bool previewClosed() const { return preview_ && !disp2 && labelBack.labelWidth == 0; }

 private:
  Handle inHand_;
  bool inHandHeld_;
  bool taken_ = false, scriptAttachment_ = false, preview_ = false;
  int topItem_ = -1;
  Handle items_[kMaxLabelItems] = {};
  PicHandle pict_ = nullptr;
};

// A label item as it was before a call gave it data, with a copy of its
// attachment: a call that fails after the item took its data (its output
// could not be written) puts the item back.
class ItemBefore {
 public:
  ItemBefore() = default;
  ItemBefore(const ItemBefore&) = delete;
  ItemBefore& operator=(const ItemBefore&) = delete;
  ~ItemBefore() {
    if (attachment_) DisposeHandle(attachment_);
  }

  void take(int n) {
    if (n < 0 || n > labelBack.topItem || n >= kMaxLabelItems || !labelParts[n]) return;
    n_ = n;
    record_ = *QvLabelItem(labelParts[n]);
    Handle held = QvHandleOfRef(record_.externalH);
    if (held && *held) {
      const Size size = GetHandleSize(held);
      attachment_ = NewHandle(size);
      if (attachment_) std::memcpy(*attachment_, *held, static_cast<size_t>(size));
    }
  }

  void putBack() {
    if (n_ < 0 || n_ > labelBack.topItem || !labelParts[n_]) return;
    LabelItem* item = QvLabelItem(labelParts[n_]);
    Handle now = QvHandleOfRef(item->externalH);
    if (externalH == now) externalH = nullptr;
    if (now) DisposeHandle(now);
    *item = record_;
    item->externalH = QvRefOfHandle(attachment_);
    attachment_ = nullptr;
    n_ = -1;
  }

 private:
  int n_ = -1;
  LabelItem record_{};
  Handle attachment_ = nullptr;
};

// Whether the preview shows the window's single code.
bool previewShowsSingleCode() {
  const LabelItem* single = QvLabelItem(labelParts[0]);
  return disp2 && labelBack.labelWidth == 0 && single && single->iteTyp == kItemBarcode;
}

// Text of at most 254 characters into a text buffer of 255 bytes.
void copyBounded(char* to, const char* from) { std::snprintf(to, kAddCodeSize, "%.254s", from); }

// "pnam": the data, and the add-on after a vertical bar.
void setDataProperty(const char* value) {
  const char* bar = std::strchr(value, '|');
  if (bar) {
    copyBounded(chAddCode, bar + 1);
    copyBounded(chAddCode2, bar + 1);
    len2 = len22 = static_cast<int>(std::strlen(chAddCode));
  }
  const size_t n = bar ? static_cast<size_t>(bar - value) : std::strlen(value);
  const int kept = static_cast<int>(n < 254 ? n : 254);
  std::snprintf(chMainCode, sizeof chMainCode, "%.*s", kept, value);
  std::snprintf(chMainCode2, sizeof chMainCode2, "%.*s", kept, value);
  len1 = len11 = kept;
}

// The current code as the single code of the document: the code is encoded
// once from the texts as item 0 will take them (data the code type refuses
// is reported, and neither the document nor the current code changes), then
// item 0 takes the current settings. false when the code was refused.
bool prepareSingleCode() {
  // (The run itself writes its output whatever the encoder said, as the
  // settings window's OK does; a script is checked first.)
  if (background == 0) {
    SavedCode typed;
    typed.save();
    QvFitSingleCodeText();
    const QvFailureWatch watch;
    QUOrvel();
    // Refused data, or data that gives no symbol at all (none typed).
    const bool refused = watch.failed() || cu_len <= 0;
    typed.restore();
    if (refused) return false;
  }
  QvStoreSingleCode();
  return true;
}

// What the output step had done before an event's output.
struct OutputsBefore {
  int written = QvOutputFilesWritten();
  int cancelled = QvOutputPlacesCancelled();
};

// An event that asked for a file and got none says so, unless a message
// told why already or a signal stopped the work (the run ends, and says so).
// A panel asking a person where the file goes that the person cancelled
// fails the event: nothing was written, and the caller is told; the person,
// who cancelled, is shown nothing.
void requireOutputFile(bool asked, const OutputsBefore& before, const QvFailureWatch& watch) {
  if (QvInterruptSignal()) return;
  if (QvOutputPlacesCancelled() != before.cancelled) {
    if (!watch.failed()) QvCallerMessage(kMsgOutputPlaceCancelled);
    return;
  }
  if (fileDia == 0 && !QvIsUnattended()) return;
  if (asked && QvOutputFilesWritten() == before.written && !watch.failed()) QvDocumentMessage(kMsgNoFileWritten);
}

// The open label drawn for its output, then the Output command. A label
// with an item that could not be made, or a picture file that could not be
// used, is not written (nor kept as the picture the writers would have
// taken); the caller is told why.
void outputOpenLabel() {
  gcite = 0;
  gerrorstr[0] = 0;
  // A note on the preview's line (a Data Matrix made larger than asked)
  // keeps no label from its file; it is told all the same.
  auto stopped = [] { return gerrorstr[0] && !QvMessageOnlyInforms(QvPreviewMessageNumber()); };
  if (QvDrawLabelForOutput() && !stopped()) {
    outer2();
  } else if (Pict) {
    KillPicture(Pict);
    Pict = nullptr;
  }
  // In label mode the first message of an item or of the output goes to the
  // preview's line; the event says it, and fails unless it only informs.
  if (gerrorstr[0]) {
    unsigned char text[256];
    const size_t n = strnlen(gerrorstr, 255);
    text[0] = static_cast<unsigned char>(n);
    std::memcpy(text + 1, gerrorstr, n);
    inerror = 0;
    QvMessageText(static_cast<short>(QvPreviewMessageNumber()), text);
    inerror = 0;
  }
}

// Makes the current code: one barcode item from the current settings, then
// one production run with the Output step on. false when the code was
// refused (nothing was made).
bool makeCode(const QvFailureWatch& watch) {
  const QvOneCodeMade oneCode;  // checked, drawn and written: told once
  const OutputsBefore written;
  const bool made = prepareSingleCode();
  if (made) ProcessBarcodes();
  // An output kind written to a file, or an exact path for the clipboard kinds.
  requireOutputFile(outToFile == kToFile || export2 == 1, written, watch);
  return made;
}

// The Output command for the current code (set data with "export"). Without
// a label the writers read item 0, which therefore takes the current code
// first; a label is written as it stands, drawn for the output first as a
// script's is. false when the code was refused.
bool exportCurrentCode(const QvFailureWatch& watch) {
  const QvOneCodeMade oneCode;  // checked, drawn and written: told once
  const OutputsBefore written;
  bool made = true;
  if (labelBack.labelWidth != 0) {
    outputOpenLabel();
  } else if ((made = prepareSingleCode())) {
    QvRenderForOutput();
    outer2();
  }
  requireOutputFile(true, written, watch);
  return made;
}

// The script keys that name what a script makes: a code type, data, an
// add-on or an import (whatever their values: the code of now, named, is
// made too).
constexpr const char* kCodeNamingKeys[] = {"type", "data", "addon", "import"};

bool namesACode(const QvScriptKeysApplied& keys) {
  for (const char* key : kCodeNamingKeys)
    if (keys.has(key)) return true;
  return false;
}

// The script key of a property code of the create-element event (pnam
// "data", PBTK "type" ...); null for a code the event ignores.
const char* propertyKey(AEKeyword property) {
  struct Code {
    AEKeyword code;
    const char* key;
  };
  static const Code kCodes[] = {{FOUR_CHAR_CODE("pnam"), "data"},   {FOUR_CHAR_CODE("PBTK"), "type"},
                                {FOUR_CHAR_CODE("Psiz"), "size"},   {FOUR_CHAR_CODE("bHEI"), "height"},
                                {FOUR_CHAR_CODE("bBwr"), "bwr"},    {FOUR_CHAR_CODE("COLR"), "colour"},
                                {FOUR_CHAR_CODE("bOpt"), "options"}, {FOUR_CHAR_CODE("bSav"), "saved"},
                                {FOUR_CHAR_CODE("bTat"), "saveto"}, {FOUR_CHAR_CODE("bImp"), "import"}};
  for (const Code& c : kCodes)
    if (c.code == property) return c.key;
  return nullptr;
}

// Whether a create-element or do-script event names a code (see
// namesACode), read before anything of it is applied.
bool eventNamesACode(const AppleEvent* event, int makeMode) {
  std::vector<std::string> keys;
  if (makeMode == kAEMakeCreate) {
    if (event && event->hasProperties)
      for (const AEKeywordText& p : event->properties)
        if (const char* key = propertyKey(p.keyword)) keys.push_back(key);
  } else {
    std::string text;
    if (GetCStringFromDescriptor(event, &text) == noErr) keys = QvScriptKeys(text.c_str());
  }
  for (const std::string& key : keys)
    for (const char* naming : kCodeNamingKeys)
      if (key == naming) return true;
  return false;
}

// The open label as it stands, a whole sheet of its labels, through the
// Output command.
void writeOpenLabel(const QvFailureWatch& watch) {
  const OutputsBefore written;
  const LabelLayout sheet = labelBack3;
  labelBack3 = QvSheetOutputLayout(labelBack);
  outputOpenLabel();
  labelBack3 = sheet;
  requireOutputFile(outToFile == kToFile || export2 == 1, written, watch);
}

// The print window on the label, as File > Print opens it: with a label and
// no thermal printer chosen, or the message that says which is missing
// (to the caller, whatever label is open). Then noErr.
OSErr openPrintWindow() {
  const QvDocumentMessages ownMessages;
  const QvFailureWatch watch;
  DoFile(11);
  return PrintWin && !watch.failed() ? noErr : errAEEventFailed;
}

// The print-documents event with a script string: its keys apply as a
// script's do ("number", "printer", "continuous" ... last), then the print
// window opens on the label as File > Print opens it, asking for the
// script's number of labels when it gave one. Nothing prints until it is
// printed from there. A script that fails, or a print window that cannot
// open (no label, a thermal printer chosen), changes nothing. A print
// script that opened its window restores nothing: every setting it gave
// stays, its code type and size too, for the print and after it, also when
// the print started from the window is refused (the call succeeded, the
// window shows its settings, and the person's next try prints with them).
OSErr printByScript(const AppleEvent* event) {
  // A key the script refuses is told to the caller (ConvertDescription2)
  // and refuses the script.
  const QvFailureWatch watch;
  const QvScriptKeysApplied keys;
  EventStart before;
  const int thermalBefore = thermalPrint;
  ConvertDescription2(event);
  before.scriptApplied();
  // A number of labels the window cannot ask for is refused by the key.
  const bool counted = keys.has("number");
  const int labels = nLabels;
  // A thermal printer that this script chose has no driver to print with:
  // the script is refused with its choice, and the printer chosen before
  // stays (one chosen earlier is told as File > Print tells it).
  if (!watch.failed() && thermalPrint == 1 && thermalBefore != 1) QvDocumentMessage(kMsgScriptThermalRefused);
  if (watch.failed()) {
    before.putBack(false, false);
    return errAEEventFailed;
  }
  externalImport.recordCount = 0;  // a scripted import holds for its own event, as after any
  const OSErr opened = openPrintWindow();
  if (opened != noErr) {
    before.putBack(false, false);
    return opened;
  }
  EventStart::keepAll(keys);
  if (counted) QvPrintWinAskLabels(labels);
  return noErr;
}

// Whether label item n makes its code from the data it holds: loaded and
// encoded as the canvas does, leaving no trace in the current settings. A
// code that cannot be made is told to the caller (its encoder's message,
// else 75). Items whose data is made at each drawing (serial numbers,
// records, questions) are not checked.
bool itemMakesCode(int n) {
  const QvSharedRecords before;
  Handle inHand = externalH;  // loading an item takes its attachment in hand
  const QvDocumentMessages ownMessages;  // the caller's, not the preview's
  const QvFailureWatch watch;
  getItemData(n);
  bool made = true;
  if (proMode == 0) {
    QUOrvel();
    made = !watch.failed() && cu_len > 0;
  }
  before.putBack();
  externalH = inHand;
  if (!made && !watch.failed()) QvDocumentMessage(kMsgCodeRefusedOK);
  return made;
}

// Whether the open label may give way to what an event opens or makes in
// its place. An unedited label (or none) may. So may one that only calls
// and scripts changed, to a call (a launch on the display that handed its
// arguments over is one) or a run that nobody watches: those changes are
// the callers' to replace. Otherwise the label goes only when a person at
// the display answers the save question with Don't Save, or with Save and
// it was saved: an event of this program's own user, or of a handed-over
// launch. A caller on the bus that lets nobody be asked, and a run that
// nobody watches, are refused with message 201; so is a handed-over launch
// whose person kept the label (the message is its answer; a person here
// needs no box after Cancel).
bool labelGivesWay(const AppleEvent* event) {
  if (labelBack.labelWidth == 0 || !QvLabelEdited()) return true;
  const bool personAsked = QvHasDisplay() && !QvIsUnattended() && (!event->sender || event->mayAsk);
  if ((event->sender || !personAsked) && !QvLabelEditedByPerson()) return true;
  if (personAsked && saveChanges()) return true;
  if (!personAsked || event->sender) QvDocumentMessage(kMsgLabelNotSaved);
  return false;
}

// What the open-documents event does with a file, by its extension (the
// text after the last '.' that follows the last '/'): an EPS restores its
// settings, another file is a label file. A name without an extension is
// looked into: a label file (one saved under a plain name) opens as one,
// anything else is nothing the program opens.
enum class OpenedKind { kNothing, kEps, kLabel };
OpenedKind openedKind(const std::string& path) {
  const size_t cut = path.find_last_of("./");
  if (cut == std::string::npos || path[cut] == '/')
    return QvIsLabelFile(path) ? OpenedKind::kLabel : OpenedKind::kNothing;
  const std::string extension = path.substr(cut + 1, 3);
  return extension == "eps" || extension == "EPS" ? OpenedKind::kEps : OpenedKind::kLabel;
}

// Whether the settings window shows label items other than item n: items
// are selected, and n is not the one item selected. Its OK, keys and menus
// store the window's fields and code texts into the items selected.
bool windowShowsAnotherItem(int n) {
  int selected = 0;
  bool shown = false;
  for (int i = 0; i <= labelBack.topItem && i < kMaxLabelItems; ++i) {
    const LabelItem* item = QvLabelItem(labelParts[i]);
    if (!item || !item->selected) continue;
    ++selected;
    shown = i == n;
  }
  return selected > 0 && !(selected == 1 && shown);
}

// Set data: the label item globIte takes the current code text and
// attachment; its other settings stay. An index that names no item of the
// open label (or none at all, when the script gave one) is refused with a
// message, and so are an item that holds no data (a picture, placed file,
// shape or line) and data the item's code type refuses: the item keeps what
// it had. false when refused.
bool updateLabelItem(bool itemNamed) {
  LabelItem* item = globIte >= 0 && globIte <= labelBack.topItem && globIte < kMaxLabelItems
                        ? QvLabelItem(labelParts[globIte])
                        : nullptr;
  if (!item) {
    if (itemNamed || labelBack.labelWidth != 0) {
      QvDocumentMessage(kMsgScriptNoSuchItem);
      return false;
    }
    return true;
  }
  if (item->iteTyp != kItemBarcode && item->iteTyp != kItemText) {
    QvDocumentMessage(kMsgItemHoldsNoData);
    return false;
  }
  const LabelItem kept = *item;
  item->len1 = len1;
  item->len2 = len2;
  copyBounded(item->chMainCode, chMainCode2);
  if (item->iteTyp == kItemBarcode && !itemMakesCode(globIte)) {
    *QvLabelItem(labelParts[globIte]) = kept;
    return false;
  }
  item = QvLabelItem(labelParts[globIte]);
  // The item gets a copy of the attachment, so that no block has two owners.
  Handle copy = nullptr;
  if (externalH && *externalH) {
    const Size size = GetHandleSize(externalH);
    copy = NewHandle(size);
    if (copy) std::memcpy(*copy, *externalH, static_cast<size_t>(size));
  }
  Handle old = QvHandleOfRef(item->externalH);
  item = QvLabelItem(labelParts[globIte]);  // NewHandle may not move it, but stay safe
  item->externalH = QvRefOfHandle(copy);
  // The script's own block goes now (the item keeps its copy), and the
  // attachment in hand is the item's, as when an item is loaded: a block
  // that nothing owns would be lost at the next load.
  if (externalH != old) QvLetGoOfAttachment();
  externalH = copy;
  if (old) DisposeHandle(old);
  if (disp2) {
    Rect whole;
    InvalWindowRect(disp2, GetWindowPortBounds(disp2, &whole));
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Installation and dispatch.

bool CheckGestaltAE() { return true; }

void InstallHandlers() {
  if (!CheckGestaltAE()) return;
  for (const HandlerEntry& h : kHandlers) {
    *h.kept = h.handler;
    AEInstallEventHandler(h.eventClass, h.eventID, h.handler, 0, false);
  }
}

OSErr DoHighLevelEvent(const EventRecord& event) { return AEProcessAppleEvent(&event); }

void CleanUpEvents() {}

OSErr DoAEDoScript() { return noErr; }

OSErr GetCreatorType(short vRefNum, long dirID, ConstStr255Param name, OSType* creator, OSType* type) {
  FInfo info{};
  const OSErr err = HGetFInfo(vRefNum, dirID, name, &info);
  if (creator) *creator = err == noErr ? info.fdCreator : 0;
  if (type) *type = err == noErr ? info.fdType : 0;
  return err;
}

int checkType(OSType objectClass) { return objectClass == FOUR_CHAR_CODE("bArc") ? 0 : 1; }

int findObject(const std::vector<AEKeywordText>& list) { return list.empty() ? 1 : checkType(list.front().keyword); }

void QvForgetOpenedSettings() { sScriptStart = ScriptStart(); }

// ---------------------------------------------------------------------------
// Handlers.

OSErr HandleAERun(const AppleEvent* event, AppleEvent*, long) {
  if (!noMissedKeywords(event, {})) return noErr;
  return DoAERun();
}

OSErr HandleAEOpen(const AppleEvent* event, AppleEvent*, long) {
  long count = 0;
  const OSErr err = AECountItems(event, &count);
  if (err != noErr) return err;
  if (!noMissedKeywords(event, {keyDirectObject})) return noErr;
  return DoAEOpen(event);
}

OSErr HandleAEPrint(const AppleEvent* event, AppleEvent*, long) {
  std::string text;
  const OSErr err = QvGetDirectText(event, 1, &text);
  if (err != noErr) return err;
  if (!noMissedKeywords(event, {keyDirectObject})) return noErr;
  return DoAEPrint(event);
}

OSErr HandleAEQuit(const AppleEvent* event, AppleEvent*, long) {
  if (!noMissedKeywords(event, {})) return noErr;
  // Another program's quit closes the open label as an open would replace
  // it: an edited label is asked about or kept (message 201). The program's
  // own quit (the launch arguments) has its question in the menu's road.
  if (event->sender && !labelGivesWay(event)) return errAEEventFailed;
  return DoAEQuit();
}

OSErr HandleAEMake(const AppleEvent* event, AppleEvent*, long) {
  std::string text;
  OSErr err = QvGetParamText(event, keyAEObjectClass, &text);
  if (err != noErr) return err;
  // The insertion point and the data are optional and not looked at.
  if (!noMissedKeywords(event, {keyAEObjectClass, keyAEInsertHere, keyAEData, keyAEPropData})) return noErr;
  return DoAEMake(event, kAEMakeCreate);
}

namespace {

OSErr directObjectEvent(const AppleEvent* event, int mode) {
  std::string text;
  const OSErr err = QvGetDirectText(event, 1, &text);
  if (err != noErr) return err;
  if (!noMissedKeywords(event, {keyDirectObject})) return noErr;
  return DoAEMake(event, mode);
}

}  // namespace

OSErr HandleAEDoScript(const AppleEvent* event, AppleEvent*, long) {
  return directObjectEvent(event, kAEMakeScript);
}

OSErr HandleAESet(const AppleEvent* event, AppleEvent*, long) { return directObjectEvent(event, kAEMakeSet); }

OSErr HandleAEGet(const AppleEvent* event, AppleEvent* reply, long) {
  std::string key;
  const OSErr err = QvGetDirectText(event, 1, &key);
  if (err != noErr) return err;
  if (!noMissedKeywords(event, {keyDirectObject})) return noErr;
  // A direct object that names no key gets no value.
  std::string value;
  const bool known = QvGetDataValue(key, &value);
  const OSErr made = DoAEMake(event, kAEMakeGet);
  if (known && reply && event->hasReply) reply->replyText = value;
  return made;
}

bool QvGetDataValue(const std::string& key, std::string* value) {
  if (key == "item") {
    *value = std::to_string(globIte);
    return true;
  }
  for (const QvScriptPair& pair : QvSettingsPairs()) {
    if (pair.key == key) {
      *value = pair.value;
      return true;
    }
  }
  return false;
}

OSErr HandleAESwitch(const AppleEvent* event, AppleEvent*, long) {
  std::string name;
  const OSErr err = GetCStringFromDescriptor(event, &name);
  if (err != noErr) return err;
  if (name.size() > 254) return errAECoercionFail;
  Str255 pascal;
  pascal[0] = static_cast<unsigned char>(name.size());
  std::memcpy(pascal + 1, name.data(), name.size());
  SwitchToApp(pascal);
  return noErr;
}

OSErr HandleAEVerify(const AppleEvent* event, AppleEvent* reply, long) {
  // Every verify event is announced with the beep, before anything is read.
  SysBeep(6);
  std::string path;
  OSErr err = QvGetDirectText(event, 1, &path);
  if (err != noErr) return err;
  if (!noMissedKeywords(event, {keyDirectObject})) return noErr;
  err = GetCStringFromDescriptor(event, &path);
  if (err != noErr) return err;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return fnfErr;
  // The reply is sent once the verification has run: the log's path and
  // the verdict. The file verified is reported on whatever label is open.
  const QvDocumentMessages ownMessages;
  SavedCode kept;
  kept.save();
  const int verdict = extractPathsFromEPS(path.c_str());
  kept.restore();
  if (reply && event->hasReply) {
    reply->replyText = QvVerifierLogPath();
    reply->replyParameters.push_back({keyQvVerdict, QvVerdictText(verdict)});
  }
  const bool verified = verdict == kVerifyPass || verdict == kVerifyFail || verdict == kVerifyNotBarcode ||
                        verdict == kVerifyTooFewBars || verdict == kVerifyNotRead;
  return verified ? noErr : errAEEventFailed;
}

// ---------------------------------------------------------------------------
// Open, print, quit, run.

OSErr DoAERun() { return noErr; }

OSErr DoAEQuit() {
  gRunning = -1;
  return noErr;
}

OSErr DoAEOpen(const AppleEvent* event) {
  long count = 0;
  OSErr err = AECountItems(event, &count);
  if (err != noErr || count < 1) return err;
  std::string path;
  err = QvGetDirectText(event, 1, &path);  // only the first file is taken
  if (err != noErr) return err;
  // A label file takes the open label's place: an edited one is asked about
  // or kept first, while the document's path is still its own (Save writes
  // there).
  std::error_code notThere;
  const OpenedKind kind = openedKind(path);
  if (!path.empty() && path.size() <= 254 && kind == OpenedKind::kLabel &&
      std::filesystem::is_regular_file(QvNativePath(path.c_str()), notThere) && !labelGivesWay(event))
    return errAEEventFailed;
  // A label file that cannot be read leaves the document, and its path, as they were.
  Str255 previousPath;
  std::memcpy(previousPath, globFilS, sizeof previousPath);
  const short previousVRef = gVRef;
  const long previousDirID = gdirID;
  gdirID = 0;
  gVRef = 0;
  if (path.empty()) return bdNamErr;
  if (path.size() > 254) {
    // globFilS holds at most 254 characters: refused, nothing is opened.
    QvDocumentMessage(kMsgFileNotOpened);
    return bdNamErr;
  }
  globFilS[0] = static_cast<unsigned char>(path.size());
  std::memcpy(globFilS + 1, path.data(), path.size());
  globFilS[path.size() + 1] = 0;

  // A file that is not there (a mistyped name, whatever its extension).
  std::error_code missing;
  if (!std::filesystem::is_regular_file(QvNativePath(path.c_str()), missing)) {
    QvDocumentMessage(kMsgFileNotOpened);
    return fnfErr;
  }

  if (kind == OpenedKind::kNothing) {
    // A file without an extension that is no label file: not opened (the
    // document keeps its path), and the caller is told so.
    std::memcpy(globFilS, previousPath, sizeof globFilS);
    gVRef = previousVRef;
    gdirID = previousDirID;
    QvDocumentMessage(kMsgLabelFileDamaged);
    return errAEEventFailed;
  }
  if (kind == OpenedKind::kEps) {
    // The EPS is reported on as without a label, whatever label is open: a
    // refused comment fails with its message, never in the label's preview.
    const QvDocumentMessages ownMessages;
    // The comment is applied to the settings a script starts from, as it was
    // made from them: nothing of the code before (an inset a code type
    // added, a text size) stays in the reopened one.
    ScriptStart before;
    before.take();
    ScriptStart().apply();
    const int read = GetSettingsFromEps();
    if (read != kEpsSettingsRead) before.apply();
    switch (read) {
      case kEpsSettingsRead: sScriptStart.take(); return noErr;
      case kEpsNotOpened: Message(kMsgFileNotOpened); return fnfErr;
      case kEpsSettingsRefused: return errAEEventFailed;  // its message told which value
      default: Message(kMsgEpsWithoutSettings); return errAEEventFailed;
    }
  }
  // A label file: the command tab bar comes with the interface (none in an
  // unattended run, which has no settings window). The file is read into a
  // new document, which takes the place of the open one only when the whole
  // file read well.
  if (hideIF == 0 && wp && !TabWin) ShowTabWin();
  if (loadObjects(0) != 1) {
    std::memcpy(globFilS, previousPath, sizeof globFilS);
    gVRef = previousVRef;
    gdirID = previousDirID;
    if (QvLabelFileProblem().empty()) QvDocumentMessage(kMsgLabelFileNotLoaded);
    return errAEEventFailed;
  }
  // With the settings window on show the label opens on the canvas, with
  // the tool palette beside it.
  if (wp && labelBack.labelWidth != 0) {
    // A canvas already open shows the file just opened, and says so.
    if (!disp2) NewPreviewWindow();
    else SetWTitle(disp2, globFilS);
    if (!ToolWin && hideIF == 0) ShowToolWin();
  }
  selectAllItems(0);
  if (wp) {
    Rect whole;
    InvalWindowRect(wp, GetWindowPortBounds(wp, &whole));
  }
  return noErr;
}

OSErr DoAEPrint(const AppleEvent* event) {
  std::string first;
  const OSErr read = QvGetDirectText(event, 1, &first);
  if (read != noErr) return read;
  // A print script sets up the print window, which a run that nobody
  // watches does not open.
  if (QvBeginsAsScript(first)) {
    if (!QvIsUnattended()) return printByScript(event);
    QvDocumentMessage(kMsgPrintScriptNeedsDisplay);
    return errAEEventFailed;
  }
  // A list of files (our own addition): the file opens as it would by
  // itself. With a display it is printed from the print window, as File >
  // Print does: nothing prints until printing is started there. Without one
  // (--print FILE --quit) it prints at once with the saved print options and
  // page format: one sheet from the first cell, to the default destination,
  // every question taking its offered answer.
  const OSErr opened = DoAEOpen(event);
  if (opened != noErr) return opened;
  if (QvHasDisplay()) {
    // The canvas shows the label opened now: the print window holds its
    // drawing back while it shows.
    if (disp2) QvDrawWindowContent(disp2);
    return openPrintWindow();
  }
  if (labelBack.labelWidth == 0) {
    QvDocumentMessage(kMsgPrintNeedsLabel);
    return errAEEventFailed;
  }
  if (thermalPrint != 0) {
    QvDocumentMessage(kMsgThermalChosen);
    return errAEEventFailed;
  }
  PrintGetDefault();
  nPages = 1;
  nLabels = 0;
  iCopies = 1;
  iRepeats = 1;
  startX = startY = 1;
  workOutPages();
  QvNextPrintTarget() = QvPrintTarget{};
  return PrintLabels(kPrintToPrinter) == noErr ? noErr : errAEEventFailed;
}

// ---------------------------------------------------------------------------
// Making and updating.

OSErr DoAEMake(const AppleEvent* event, int makeMode) {
  // A code made by an event takes the document's place (single-code mode):
  // a label with changes not saved is asked about first, or kept and the
  // event refused with nothing applied.
  if ((makeMode == kAEMakeCreate || makeMode == kAEMakeScript) && labelBack.labelWidth != 0 && QvLabelEdited() &&
      eventNamesACode(event, makeMode) && !labelGivesWay(event))
    return errAEEventFailed;
  // Get data answers a value (read before) and changes nothing.
  if (makeMode == kAEMakeGet) return noErr;
  const QvFailureWatch watch;
  // What the event sets for its own run is put back after it, and what a
  // script sets to last stays (see EventStart); the document it makes its
  // code in is its own (DocumentAside).
  EventStart before;
  const bool personEdited = QvLabelEditedByPerson();
  const int exportBefore = export2;
  DocumentAside aside;
  ItemBefore itemBefore;
  const QvScriptKeysApplied keys;
  bool replacesLabel = false;  // a code made while a label is open takes its place

  sScriptStart.apply();
  background = 0;

  if (makeMode == kAEMakeCreate || makeMode == kAEMakeScript) {
    // A script that names no code, data or import while a label is open (a
    // label file opened before it) writes that label as it stands.
    const int32_t openLabel = labelBack.labelWidth;
    labelBack.labelWidth = 0;
    tempstr[0] = 0;
    tempstr[1] = 0;
    if (makeMode == kAEMakeCreate) ConvertDescription(event);
    else ConvertDescription2(event);
    before.scriptApplied();
    if (tempstr[0]) std::memcpy(fontBelow, tempstr, sizeof fontBelow);
    showDia = 1;
    mode = 10;
    // A script that could not be applied makes no code.
    if (!watch.failed() && openLabel != 0 && !namesACode(keys)) {
      labelBack.labelWidth = openLabel;
      writeOpenLabel(watch);
    } else if (!watch.failed()) {
      aside.take();
      // A code refused (or none made) leaves the label in its place.
      replacesLabel = makeCode(watch) && openLabel != 0;
    }
  } else if (makeMode == kAEMakeSet) {
    ConvertDescription2(event);
    before.scriptApplied();
    if (export2 == 1) {
      export2 = 0;
      if (!watch.failed()) {
        // New data for an item of the open label goes into the item first, so
        // that the label written carries it; an output that then fails puts
        // the item back as it was.
        if (labelBack.labelWidth != 0 && keys.has("data")) {
          itemBefore.take(globIte);
          if (updateLabelItem(keys.has("item"))) exportCurrentCode(watch);
        } else {
          if (labelBack.labelWidth == 0) aside.take();
          exportCurrentCode(watch);
        }
      }
    } else if (!watch.failed()) {
      updateLabelItem(keys.has("item"));
    }
  }
  // Data for a label item reaches that item only: the settings window
  // keeps showing the item it shows.
  if (makeMode == kAEMakeSet && labelBack.labelWidth != 0 && keys.has("data") && windowShowsAnotherItem(globIte))
    before.dataForAnotherItem();
  // A call that failed changes nothing: a code made while a label was open
  // takes the label's place only when the call succeeded.
  const bool failed = watch.failed();
  if (failed) itemBefore.putBack();
  const bool keepMade = replacesLabel && !failed;
  aside.giveBack(keepMade);
  // The text block a script's data made goes with an event that failed.
  if (failed && makeMode != kAEMakeCreate && keys.has("data")) QvLetGoOfAttachment();
  before.putBack(!failed, keepMade);
  // A made code's export was its own output's; the next set data updates
  // its item again.
  if (makeMode != kAEMakeSet) export2 = exportBefore;
  // What the call changed in the open label is the caller's.
  if (!failed && labelBack.labelWidth != 0) QvLabelChangedByCaller(personEdited);
  if (!keepMade && (aside.previewClosed() || (!failed && previewShowsSingleCode()))) {
    // The preview opens again, or is drawn again, on the window's own code
    // type with the code text in use. A text that type refuses leaves its
    // preview empty, and the call that succeeded gets no message for it.
    const QvMessagesHeld quiet;
    if (!aside.previewClosed()) QvStoreSingleCode(false);
    const int kept = showDia;
    showDia = 0;
    QvRenderForOutput();
    showDia = kept;
  }
  return failed ? errAEEventFailed : noErr;
}

short ConvertDescription(const AppleEvent* event) {
  if (!event || !event->hasProperties) return 0;
  for (auto it = event->properties.rbegin(); it != event->properties.rend(); ++it) {
    local = 0;
    if (it->keyword == keyNullItem) continue;
    SetProperty(it->keyword, it->text);
  }
  return 0;
}

short SetProperty(AEKeyword property, const std::string& value) {
  // The property codes, each with the script key of the same meaning.
  const char* key = propertyKey(property);
  if (!key) return noErr;  // ignored
  if (value.size() > static_cast<size_t>(kPropertyTextLimit) || value.find('\0') != std::string::npos) {
    Message(kMsgScriptPairTooLong);
    return errAECoercionFail;
  }
  // pnam fills no field and makes no attached text, unlike the key "data";
  // the other codes do what their keys do.
  if (property == FOUR_CHAR_CODE("pnam")) setDataProperty(value.c_str());
  else SetPropertyFromScript(key, value.c_str());
  QvScriptKeysApplied::Note(key);
  return noErr;
}

short ConvertDescription2(const AppleEvent* event) {
  // What the script refuses is its caller's, also while a label is open,
  // whose preview would take the message and let the call succeed.
  const QvDocumentMessages ownMessages;
  std::string text;
  const OSErr err = GetCStringFromDescriptor(event, &text);
  if (err == errAECoercionFail) Message(kMsgScriptUnreadable);  // too long to carry
  if (err != noErr) return 0;
  ConvertString(text.c_str(), 0);
  return 0;
}

OSErr GetCStringFromDescriptor(const AppleEvent* event, std::string* out) {
  if (!out) return paramErr;
  out->clear();
  std::string text;
  const OSErr err = QvGetDirectText(event, 1, &text);
  if (err != noErr) return err;
  char buffer[kDescriptorTextLimit + 1];
  int size = 0;
  GetRawDataFromDescriptor(text, buffer, int(sizeof buffer), &size);
  if (size > kDescriptorTextLimit) return errAECoercionFail;
  // The text ends at its first NUL, as a C string does.
  out->assign(buffer, strnlen(buffer, size_t(size)));
  return noErr;
}

void GetRawDataFromDescriptor(const std::string& data, char* buffer, int max, int* size) {
  const int whole = data.size() > size_t(INT_MAX) ? INT_MAX : int(data.size());
  if (size) *size = whole;
  if (buffer) BlockMove(data.data(), buffer, LesserOf(whole, max));
}

int LesserOf(int a, int b) { return a < b ? a : b; }
int GreaterOf(int a, int b) { return a > b ? a : b; }
