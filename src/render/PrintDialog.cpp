// The print dialog: the CUPS queues with their media, a last row that saves
// the job as a PDF file instead, the copies and the range of pages. The choice is kept apart
// from its window, so that a run without a screen answers by itself (the
// target set before it) and tests can drive the choice.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "label/Batch.h"
#include "label/NumberEntry.h"
#include "render/Print.h"
#include "support/FileDialogs.h"
#include "support/Strings.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Fonts.h"
#include "toolbox/Lists.h"
#include "toolbox/Menus.h"
#include "toolbox/Sound.h"
#include "toolbox/TextEdit.h"
#include "toolbox/Windows.h"

namespace {

constexpr UInt32 kSleepTicks = 2;
// The window's content at its least width; the paper list grows to the
// right, and the window with it, to show its longest name whole.
constexpr Rect kContent{120, 200, 475, 643};  // the paper list's scroll bar inside, 2 pixels in
constexpr Rect kQueueList{30, 10, 230, 200};
constexpr Rect kMediaList{30, 220, 230, 425};
constexpr short kListInset = 12;  // a name's room beside it in its row
constexpr Rect kCopies{245, 70, 261, 110};
constexpr Rect kFirstPage{245, 158, 261, 193};  // "Pages" From
constexpr Rect kLastPage{245, 214, 261, 249};   // "to" To
constexpr Rect kNumberFields[3] = {kCopies, kFirstPage, kLastPage};
constexpr Rect kCancel{325, 250, 345, 330};
constexpr Rect kPrint{325, 345, 345, 425};
// The appended items: the font pop-up, the three sizes, the fractional
// widths box.
constexpr Rect kFontPopUp{271, 70, 289, 200};
constexpr Rect kSizeButtons[3] = {{271, 220, 289, 275}, {271, 280, 289, 335}, {271, 340, 289, 395}};
constexpr Rect kFractional{297, 10, 315, 200};
constexpr short kFontSizes[3] = {10, 12, 14};
constexpr short kDialogOwnItems = 5;  // the two lists, copies, Cancel, Print
constexpr short kFontMenuID = 131;
constexpr int kMostCopies = 9999;

QvPrintDialogRunner sRunner = QvRunPrintDialogWindow;
void (*sDrawWindow)(WindowPtr) = nullptr;
void (*sShown)(WindowPtr) = nullptr;

}  // namespace

short gFirstAppendedItemNo = kDialogOwnItems + 1;

MenuHandle QvNewPrintFontMenu() {
  MenuHandle menu = NewMenu(kFontMenuID, reinterpret_cast<const unsigned char*>("\x04" "Font"));
  if (menu) AppendResMenu(menu, FOUR_CHAR_CODE("FONT"));
  return menu;
}

void initialisationFunction() {
  gFirstAppendedItemNo = kDialogOwnItems + 1;
  const std::vector<std::string> fonts = QvFontMenuNames();
  gFontNumber = fonts.empty() ? short(systemFont) : QvFontNumber(fonts.front().c_str());
  gFontSize = 12;
  SetFractEnable(false);
}

void itemEvaluationFunction(short item, short value) {
  switch (item - gFirstAppendedItemNo) {
    case kAppendedFont: {
      const std::vector<std::string> fonts = QvFontMenuNames();
      if (value >= 1 && size_t(value) <= fonts.size()) gFontNumber = QvFontNumber(fonts[size_t(value) - 1].c_str());
      break;
    }
    case kAppendedSize10:
    case kAppendedSize12:
    case kAppendedSize14: gFontSize = kFontSizes[item - gFirstAppendedItemNo - kAppendedSize10]; break;
    case kAppendedFractional: SetFractEnable(!QvFractEnable()); break;
    default: break;  // the dialog's own items
  }
}

bool eventFilter(const EventRecord& event) {
  if (event.what != updateEvt || !sDrawWindow) return false;
  WindowPtr window = reinterpret_cast<WindowPtr>(event.message);
  if (!window) return false;
  GrafPtr saved = QvCurrentPort();
  BeginUpdate(window);
  sDrawWindow(window);
  EndUpdate(window);
  SetPort(saved);
  return true;
}

void QvSetPrintDialogWindowDrawer(void (*drawWindow)(WindowPtr)) { sDrawWindow = drawWindow; }

void QvSetPrintDialogShownObserver(void (*observer)(WindowPtr)) { sShown = observer; }

const std::vector<QvNamedPaper>& QvPdfPapers() {
  constexpr double mm = 72 / 25.4;
  static const std::vector<QvNamedPaper> papers = {
      {"iso_a3_297x420mm", {297 * mm, 420 * mm}, "A3"}, {"iso_a4_210x297mm", {210 * mm, 297 * mm}, "A4"},
      {"iso_a5_148x210mm", {148 * mm, 210 * mm}, "A5"}, {"iso_a6_105x148mm", {105 * mm, 148 * mm}, "A6"},
      {"iso_b5_176x250mm", {176 * mm, 250 * mm}, "B5"}, {"na_letter_8.5x11in", {612, 792}, "US Letter"},
      {"na_legal_8.5x14in", {612, 1008}, "US Legal"},   {"na_ledger_11x17in", {792, 1224}, "Ledger"},
  };
  return papers;
}

namespace {

const std::vector<std::string>& pdfMediaNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const QvNamedPaper& p : QvPdfPapers()) n.push_back(p.media);
    return n;
  }();
  return names;
}

const std::vector<std::string>& pdfPaperNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const QvNamedPaper& p : QvPdfPapers()) n.push_back(p.name);
    return n;
  }();
  return names;
}

std::vector<QvPaperSize> pdfMediaSizes() {
  std::vector<QvPaperSize> sizes;
  for (const QvNamedPaper& p : QvPdfPapers()) sizes.push_back(p.size);
  return sizes;
}

// The paper for a sheet among sizes: its own size (either way up), else the
// smallest that holds it; -1 for none.
int paperForSheet(const std::vector<QvPaperSize>& sizes, QvPaperSize sheet) {
  if (sheet.width <= 0 || sheet.height <= 0) return -1;
  int smallest = -1;
  for (size_t i = 0; i < sizes.size(); ++i) {
    const QvPaperSize& p = sizes[i];
    const bool same = (std::abs(p.width - sheet.width) <= 1 && std::abs(p.height - sheet.height) <= 1) ||
                      (std::abs(p.width - sheet.height) <= 1 && std::abs(p.height - sheet.width) <= 1);
    if (same) return int(i);
    if (QvPaperHolds(p.width, p.height, sheet.width, sheet.height) &&
        (smallest < 0 || p.width * p.height < sizes[size_t(smallest)].width * sizes[size_t(smallest)].height))
      smallest = int(i);
  }
  return smallest;
}

}  // namespace

QvPrintDialog::QvPrintDialog(const QvPrintTarget& preset, QvPaperSize sheet, int pages)
    : pages_(std::max(1, pages)), sheet_(sheet), result_(preset) {
  destinations_ = QvListDestinations();
  copies_ = std::max(1, preset.copies);
  SetPageRange(preset.firstPage, preset.lastPage > 0 ? preset.lastPage : pages_);
  int chosen = -1;
  for (size_t i = 0; i < destinations_.size(); ++i)
    if ((!preset.queue.empty() && destinations_[i].name == preset.queue) ||
        (preset.queue.empty() && destinations_[i].isDefault && chosen < 0))
      chosen = int(i);
  if (!preset.pdfPath.empty()) chosen = int(destinations_.size());
  SelectDestination(chosen < 0 ? 0 : chosen);
}

void QvPrintDialog::SelectDestination(int index) {
  destination_ = std::clamp(index, 0, int(destinations_.size()));
  media_ = -1;
  forSheet_ = false;
  if (destination_ < int(destinations_.size())) {
    const QvDestination& d = destinations_[size_t(destination_)];
    const auto at = std::find(d.media.begin(), d.media.end(), d.defaultMedia);
    media_ = at == d.media.end() ? (d.media.empty() ? -1 : 0) : int(at - d.media.begin());
    if (d.sizes.size() == d.media.size())
      if (const int fits = paperForSheet(d.sizes, sheet_); fits >= 0) media_ = fits, forSheet_ = true;
  } else {
    media_ = paperForSheet(pdfMediaSizes(), sheet_);  // none: the page format's paper stays
    forSheet_ = media_ >= 0;
  }
}

const std::vector<std::string>& QvPrintDialog::media() const {
  return destination_ < int(destinations_.size()) ? destinations_[size_t(destination_)].media : pdfMediaNames();
}

const std::vector<std::string>& QvPrintDialog::mediaNames() const {
  return destination_ < int(destinations_.size()) ? destinations_[size_t(destination_)].mediaNames : pdfPaperNames();
}

void QvPrintDialog::SelectMedia(int index) {
  if (index >= 0 && index < int(media().size())) media_ = index;
}

void QvPrintDialog::SetCopies(int copies) { copies_ = std::clamp(copies, 1, kMostCopies); }

void QvPrintDialog::SetPageRange(int first, int last) {
  firstPage_ = std::clamp(first, 1, pages_);
  lastPage_ = std::clamp(last, firstPage_, pages_);
}

bool QvPrintDialog::Confirm(const std::string& pdfPath) {
  QvPrintTarget t;
  t.copies = copies_;
  t.firstPage = firstPage_;
  t.lastPage = lastPage_;
  if (destination_ >= int(destinations_.size())) {
    std::string path = pdfPath;
    if (path.empty()) {
      // A job saved is a PDF: a name typed without its extension is given
      // it before a file there is asked about.
      QvFilePanel panel(QvPanelKind::kSave, "", "labels.pdf");
      panel.SetWrittenName(QvPdfName);
      QvRunFilePanel(&panel);
      path = panel.result();
    }
    if (path.empty()) return false;
    t.pdfPath = path;
    if (media_ >= 0) chosenMedia_ = media()[size_t(media_)];
  } else {
    t.queue = destinations_[size_t(destination_)].name;
    if (media_ >= 0) chosenMedia_ = media()[size_t(media_)];
  }
  result_ = t;
  done_ = true;
  cancelled_ = false;
  return true;
}

void QvPrintDialog::Cancel() {
  done_ = true;
  cancelled_ = true;
}

void QvPrintDialog::AnswerByItself() {
  done_ = true;
  cancelled_ = false;
  // The paper offered for the sheet; without one the page format stays.
  if (media_ >= 0 && forSheet_) chosenMedia_ = media()[size_t(media_)];
}

QvPrintDialogFields QvPrintDialogFieldRects() { return {kCopies, kFirstPage, kLastPage}; }

void QvSetPrintDialogRunner(QvPrintDialogRunner runner) { sRunner = runner ? runner : QvRunPrintDialogWindow; }

void QvRunPrintDialog(QvPrintDialog* dialog) {
  if (sRunner == QvRunPrintDialogWindow && !QvHasDisplay()) dialog->AnswerByItself();
  else sRunner(dialog);
}

namespace {

struct DialogWindow {
  QvPrintDialog* dialog = nullptr;
  WindowPtr window = nullptr;
  // The paper list and the buttons, the window grown by widen pixels.
  short widen = 0;
  Rect mediaRect = kMediaList, cancelRect = kCancel, printRect = kPrint;
  ListHandle queues = nullptr, media = nullptr;
  // The number fields: copies, first and last page; keys go to the focused.
  enum { kCopiesField, kFirstField, kLastField, kFields };
  TEHandle fields[kFields] = {};
  int focus = kCopiesField;
  ControlHandle cancel = nullptr, print = nullptr;
  // The appended items.
  MenuHandle fonts = nullptr;
  ControlHandle sizes[3] = {}, fractional = nullptr;

  // The appended items show the choices as they stand.
  void showAppended() {
    for (int k = 0; k < 3; ++k) SetControlValue(sizes[k], gFontSize == kFontSizes[k] ? 1 : 0);
    SetControlValue(fractional, QvFractEnable() ? 1 : 0);
  }

  void drawFontPopUp() {
    Rect box = kFontPopUp;
    unsigned char name[257];
    const std::string text = QvFontNameOf(gFontNumber);
    const size_t n = std::min<size_t>(text.size(), 255);
    std::memcpy(name + 1, text.data(), n);
    name[n + 1] = 0;
    Draw3dPopupMenu(&box, name);
  }

  void fillMedia() {
    if (media) cListDisposeList(media);
    media = cListCreateListItem(window, &mediaRect);
    short row = 1;
    const std::vector<std::string>& ids = dialog->media();
    const std::vector<std::string>& names = dialog->mediaNames();
    for (size_t i = 0; i < ids.size(); ++i)
      cListAddItem(media, row++, Utf8ToMacRoman(i < names.size() ? names[i] : ids[i]).c_str());
    if (dialog->mediaIndex() >= 0) {
      Cell c{short(dialog->mediaIndex()), 0};
      LSetSelect(true, c, media);
      LAutoScroll(media);  // the paper chosen is in view
    }
  }

  // The widest paper name of every row, in the window's font: the list is
  // made wide enough to show each whole.
  void fitMediaList() {
    short widest = 0;
    auto measure = [&widest](const std::vector<std::string>& names) {
      for (const std::string& n : names) {
        const std::string mac = Utf8ToMacRoman(n);
        widest = std::max(widest, TextWidth(mac.data(), 0, short(std::min<size_t>(mac.size(), 255))));
      }
    };
    for (const QvDestination& d : dialog->destinations()) measure(d.mediaNames);
    measure(pdfPaperNames());
    widen = short(std::clamp(widest + kListInset - (kMediaList.right - kMediaList.left), 0, 400));
    mediaRect.right = short(kMediaList.right + widen);
    OffsetRect(&cancelRect, widen, 0);
    OffsetRect(&printRect, widen, 0);
  }

  bool open() {
    Str255 title;
    c2pstrcpy(title, "Print");
    window = NewCWindow(nullptr, &kContent, title, true, movableDBoxProc, kQvInFront, false, 0);
    if (!window) return false;
    SelectWindowF(window);
    carbSetPort(window);
    // Measured in the window's font, which its lists take.
    fitMediaList();
    if (widen > 0)
      SizeWindow(window, short(kContent.right - kContent.left + widen), short(kContent.bottom - kContent.top), true);
    setWhite();
    queues = cListCreateListItem(window, &kQueueList);
    short row = 1;
    for (const QvDestination& d : dialog->destinations()) cListAddItem(queues, row++, d.name.c_str());
    cListAddItem(queues, row, "Save as PDF");
    Cell c{short(dialog->destination()), 0};
    LSetSelect(true, c, queues);
    fillMedia();
    const int values[kFields] = {dialog->copies(), dialog->firstPage(), dialog->lastPage()};
    for (int f = 0; f < kFields; ++f) {
      fields[f] = TENew(&kNumberFields[f], &kNumberFields[f]);
      char text[16];
      std::snprintf(text, sizeof text, "%d", values[f]);
      TESetText(text, long(std::strlen(text)), fields[f]);
    }
    focusField(kCopiesField);
    c2pstrcpy(title, "Cancel");
    cancel = NewControl(window, &cancelRect, title, true, 0, 0, 1, pushButProc, 0);
    c2pstrcpy(title, "Print");
    print = NewControl(window, &printRect, title, true, 0, 0, 1, pushButProc, 0);
    for (int k = 0; k < 3; ++k) {
      std::snprintf(reinterpret_cast<char*>(title) + 1, 32, "%d pt", kFontSizes[k]);
      title[0] = static_cast<unsigned char>(std::strlen(reinterpret_cast<char*>(title) + 1));
      sizes[k] = NewControl(window, &kSizeButtons[k], title, true, 0, 0, 1, radioButProc, 0);
    }
    c2pstrcpy(title, "Fractional widths");
    fractional = NewControl(window, &kFractional, title, true, 0, 0, 1, checkBoxProc, 0);
    fonts = QvNewPrintFontMenu();
    showAppended();
    draw();
    return true;
  }

  static void label(short h, short v, const char* text) {
    MoveTo(h, v);
    DrawText(text, 0, short(std::strlen(text)));
  }

  void draw() {
    carbSetPort(window);
    Rect all;
    GetWindowPortBounds(window, &all);
    EraseRect(&all);
    label(10, 22, "Printer");
    label(220, 22, "Paper");
    label(10, 257, "Copies");
    label(118, 257, "Pages");
    label(199, 257, "to");
    label(10, 284, "Font");
    drawFontPopUp();
    for (int f = 0; f < kFields; ++f) {
      Rect frame = kNumberFields[f];
      InsetRect(&frame, -1, -1);
      FrameRect(&frame);
      TEUpdate(&kNumberFields[f], fields[f]);
    }
    LUpdate(nullptr, queues);
    LUpdate(nullptr, media);
    DrawControls(window);
    QvFlushWindow(window);
  }

  // The field's number, read within bounds (an empty field gives 0).
  int fieldNumber(int f) const {
    int whole = 0, hundredths = 0;
    QvFieldNumber(fields[f], &whole, &hundredths);
    return whole;
  }

  // The digits of the largest value the field takes: it holds no more.
  int fieldLength(int f) const {
    return int(std::to_string(f == kCopiesField ? kMostCopies : dialog->pages()).size());
  }

  // The copies and the range as typed (an empty field is the least).
  void takeFields() {
    dialog->SetCopies(fieldNumber(kCopiesField));
    dialog->SetPageRange(fieldNumber(kFirstField), fieldNumber(kLastField));
  }

  // The field takes the keys, its whole text selected; the others show no
  // selection.
  void focusField(int f) {
    for (int k = 0; k < kFields; ++k) TEDeactivate(fields[k]);
    focus = f;
    TEActivate(fields[f]);
    TESetSelect(0, 32767, fields[f]);
  }

  void click(const EventRecord& e) {
    WindowPtr hit = nullptr;
    const short part = FindWindow(e.where, &hit);
    if (hit != window) return;
    if (part == inDrag) {
      DragWindow(window, e.where, nullptr);
      return;
    }
    carbSetPort(window);
    Point p = e.where;
    GlobalToLocal(&p);
    if (PtInRect(p, &kQueueList)) {
      LClick(p, e.modifiers, queues);
      const short row = cListGetIndex(queues);
      if (row >= 0 && row != dialog->destination()) {
        dialog->SelectDestination(row);
        fillMedia();
      }
    } else if (PtInRect(p, &mediaRect)) {
      LClick(p, e.modifiers, media);
      dialog->SelectMedia(cListGetIndex(media));
    } else if (const int f = fieldAt(p); f >= 0) {
      // A field clicked into gets the keys with its whole text selected; a
      // click in the focused one places the caret.
      if (f != focus) focusField(f);
      else TEClick(p, false, fields[f]);
    } else if (PtInRect(p, &kFontPopUp) && fonts) {
      // The font menu over the box, the current font's item under the press.
      const std::vector<std::string> names = QvFontMenuNames();
      const auto at = std::find(names.begin(), names.end(), QvFontNameOf(gFontNumber));
      Point corner{kFontPopUp.top, kFontPopUp.left};
      LocalToGlobal(&corner);
      const long choice =
          PopUpMenuSelect(fonts, corner.v, corner.h, at == names.end() ? 1 : short(at - names.begin() + 1));
      if ((choice & 0xFFFF) != 0) itemEvaluationFunction(gFirstAppendedItemNo + kAppendedFont, short(choice & 0xFFFF));
    } else if (ControlHandle hit = appendedControlAt(p); hit && TrackControl(hit, p, nullptr) != kControlNoPart) {
      for (int k = 0; k < 3; ++k)
        if (hit == sizes[k]) itemEvaluationFunction(short(gFirstAppendedItemNo + kAppendedSize10 + k));
      if (hit == fractional) itemEvaluationFunction(gFirstAppendedItemNo + kAppendedFractional);
      showAppended();
    } else if (PtInRect(p, &cancelRect) && TrackControl(cancel, p, nullptr) != kControlNoPart) {
      dialog->Cancel();
      return;
    } else if (PtInRect(p, &printRect) && TrackControl(print, p, nullptr) != kControlNoPart) {
      takeFields();
      dialog->Confirm();
      return;
    }
    draw();
  }

  int fieldAt(Point p) const {
    for (int f = 0; f < kFields; ++f)
      if (PtInRect(p, &kNumberFields[f])) return f;
    return -1;
  }

  ControlHandle appendedControlAt(Point p) const {
    for (int k = 0; k < 3; ++k)
      if (PtInRect(p, &kSizeButtons[k])) return sizes[k];
    return PtInRect(p, &kFractional) ? fractional : nullptr;
  }

  void key(const EventRecord& e) {
    const char c = char(e.message & charCodeMask);
    if (c == 13 || c == 3) {
      takeFields();
      dialog->Confirm();
    } else if (c == 27 || ((e.modifiers & cmdKey) && c == '.')) {
      dialog->Cancel();
    } else if (c == 9) {
      carbSetPort(window);
      focusField((focus + ((e.modifiers & shiftKey) ? kFields - 1 : 1)) % kFields);
      draw();
    } else if (editsNumber(static_cast<unsigned char>(c), e.modifiers)) {
      // A digit that would make the number longer than the field holds is
      // refused; one typed over a selection replaces it.
      short start = 0, end = 0;
      TEGetSelect(&start, &end, fields[focus]);
      if (c >= '0' && c <= '9' && start == end && TEGetLen(fields[focus]) >= fieldLength(focus)) {
        SysBeep(6);
        return;
      }
      carbSetPort(window);
      QvTEEditKey(static_cast<unsigned char>(c), e.modifiers, fields[focus]);
      TEUpdate(&kNumberFields[focus], fields[focus]);
      QvFlushWindow(window);
    }
  }

  // The keys a number field takes, as the program's other fields take them:
  // digits, Backspace and Delete, the caret moved by the arrows, Home and
  // End (with Shift the selection grows), and Ctrl-A to select it all.
  static bool editsNumber(unsigned char c, EventModifiers modifiers) {
    if (modifiers & cmdKey) return c == 'a' || c == 'A';
    return (c >= '0' && c <= '9') || c == 8 || c == 127 || c == 28 || c == 29 || c == kHomeKey || c == kEndKey;
  }

  void close() {
    if (fonts) DisposeMenu(fonts);
    if (queues) cListDisposeList(queues);
    if (media) cListDisposeList(media);
    for (TEHandle field : fields)
      if (field) TEDispose(field);
    if (window) DisposeWindow(window);
  }
};

}  // namespace

void QvRunPrintDialogWindow(QvPrintDialog* dialog) {
  if (!dialog || dialog->done()) return;
  GrafPtr saved;
  GetPort(&saved);
  DialogWindow w;
  w.dialog = dialog;
  if (!w.open()) {
    dialog->AnswerByItself();
  } else {
    if (sShown) sShown(w.window);
    while (!dialog->done()) {
      EventRecord e;
      if (!WaitNextEvent(kQvModalEventMask, &e, kSleepTicks, nullptr)) {
        if (!QvHasDisplay()) dialog->AnswerByItself();
        continue;
      }
      switch (e.what) {
        case mouseDown: w.click(e); break;
        case keyDown:
        case autoKey: w.key(e); break;
        case updateEvt:
          if (reinterpret_cast<WindowPtr>(e.message) == w.window) {
            BeginUpdate(w.window);
            w.draw();
            EndUpdate(w.window);
          } else {
            eventFilter(e);
          }
          break;
        default: break;
      }
    }
  }
  w.close();
  SetPort(saved);
}
