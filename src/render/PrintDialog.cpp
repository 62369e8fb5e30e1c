// The print dialog: the CUPS queues with their media, a last row that saves
// the job as a PDF file instead, and the copies. The choice is kept apart
// from its window, so that a run without a screen answers by itself (the
// target set before it) and tests can drive the choice.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/Print.h"
#include "support/FileDialogs.h"
#include "support/Strings.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Fonts.h"
#include "toolbox/Lists.h"
#include "toolbox/TextEdit.h"
#include "toolbox/Windows.h"

namespace {

constexpr UInt32 kSleepTicks = 2;
constexpr Rect kContent{120, 200, 420, 640};
constexpr Rect kQueueList{30, 10, 230, 200};
constexpr Rect kMediaList{30, 220, 230, 425};
constexpr Rect kCopies{245, 70, 261, 110};
constexpr Rect kCancel{265, 250, 285, 330};
constexpr Rect kPrint{265, 345, 285, 425};

QvPrintDialogRunner sRunner = QvRunPrintDialogWindow;

}  // namespace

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

QvPrintDialog::QvPrintDialog(const QvPrintTarget& preset, QvPaperSize sheet) : sheet_(sheet), result_(preset) {
  destinations_ = QvListDestinations();
  copies_ = std::max(1, preset.copies);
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

void QvPrintDialog::SetCopies(int copies) { copies_ = std::clamp(copies, 1, 9999); }

bool QvPrintDialog::Confirm(const std::string& pdfPath) {
  QvPrintTarget t;
  t.copies = copies_;
  if (destination_ >= int(destinations_.size())) {
    std::string path = pdfPath;
    if (path.empty()) {
      QvFilePanel panel(QvPanelKind::kSave, "", "labels.pdf");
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

void QvSetPrintDialogRunner(QvPrintDialogRunner runner) { sRunner = runner ? runner : QvRunPrintDialogWindow; }

void QvRunPrintDialog(QvPrintDialog* dialog) {
  if (sRunner == QvRunPrintDialogWindow && !QvHasDisplay()) dialog->AnswerByItself();
  else sRunner(dialog);
}

namespace {

struct DialogWindow {
  QvPrintDialog* dialog = nullptr;
  WindowPtr window = nullptr;
  ListHandle queues = nullptr, media = nullptr;
  TEHandle copies = nullptr;
  ControlHandle cancel = nullptr, print = nullptr;

  void fillMedia() {
    if (media) cListDisposeList(media);
    media = cListCreateListItem(window, &kMediaList);
    short row = 1;
    const std::vector<std::string>& ids = dialog->media();
    const std::vector<std::string>& names = dialog->mediaNames();
    for (size_t i = 0; i < ids.size(); ++i)
      cListAddItem(media, row++, Utf8ToMacRoman(i < names.size() ? names[i] : ids[i]).c_str());
    if (dialog->mediaIndex() >= 0) {
      Cell c{short(dialog->mediaIndex()), 0};
      LSetSelect(true, c, media);
    }
  }

  bool open() {
    Str255 title;
    c2pstrcpy(title, "Print");
    window = NewCWindow(nullptr, &kContent, title, true, movableDBoxProc, kQvInFront, false, 0);
    if (!window) return false;
    SelectWindowF(window);
    carbSetPort(window);
    setWhite();
    queues = cListCreateListItem(window, &kQueueList);
    short row = 1;
    for (const QvDestination& d : dialog->destinations()) cListAddItem(queues, row++, d.name.c_str());
    cListAddItem(queues, row, "Save as PDF");
    Cell c{short(dialog->destination()), 0};
    LSetSelect(true, c, queues);
    fillMedia();
    copies = TENew(&kCopies, &kCopies);
    char text[16];
    std::snprintf(text, sizeof text, "%d", dialog->copies());
    TESetText(text, long(std::strlen(text)), copies);
    TEActivate(copies);
    TESetSelect(0, 32767, copies);
    c2pstrcpy(title, "Cancel");
    cancel = NewControl(window, &kCancel, title, true, 0, 0, 1, pushButProc, 0);
    c2pstrcpy(title, "Print");
    print = NewControl(window, &kPrint, title, true, 0, 0, 1, pushButProc, 0);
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
    Rect frame = kCopies;
    InsetRect(&frame, -1, -1);
    FrameRect(&frame);
    TEUpdate(&kCopies, copies);
    LUpdate(nullptr, queues);
    LUpdate(nullptr, media);
    DrawControls(window);
    QvFlushWindow(window);
  }

  void takeCopies() {
    Handle h = TEGetText(copies);
    const std::string t(h ? *h : "", h ? size_t(GetHandleSize(h)) : 0);
    dialog->SetCopies(std::atoi(t.c_str()));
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
    } else if (PtInRect(p, &kMediaList)) {
      LClick(p, e.modifiers, media);
      dialog->SelectMedia(cListGetIndex(media));
    } else if (PtInRect(p, &kCopies)) {
      TEClick(p, false, copies);
    } else if (PtInRect(p, &kCancel) && TrackControl(cancel, p, nullptr) != kControlNoPart) {
      dialog->Cancel();
      return;
    } else if (PtInRect(p, &kPrint) && TrackControl(print, p, nullptr) != kControlNoPart) {
      takeCopies();
      dialog->Confirm();
      return;
    }
    draw();
  }

  void key(const EventRecord& e) {
    const char c = char(e.message & charCodeMask);
    if (c == 13 || c == 3) {
      takeCopies();
      dialog->Confirm();
    } else if (c == 27 || ((e.modifiers & cmdKey) && c == '.')) {
      dialog->Cancel();
    } else if ((c >= '0' && c <= '9') || c == 8) {
      carbSetPort(window);
      TEKey(c, copies);
      TEUpdate(&kCopies, copies);
      QvFlushWindow(window);
    }
  }

  void close() {
    if (queues) cListDisposeList(queues);
    if (media) cListDisposeList(media);
    if (copies) TEDispose(copies);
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
          }
          break;
        default: break;
      }
    }
  }
  w.close();
  SetPort(saved);
}
