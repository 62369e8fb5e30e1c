// The print window: how many labels or pages, copies and repeats, the start
// position chosen on a miniature of the page, the cell order and page cut
// marks; Print runs the print command.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "label/Editing.h"
#include "label/LabelSetup.h"
#include "label/NumberEntry.h"
#include "label/Units.h"
#include "render/Print.h"
#include "render/Render.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Events.h"
#include "toolbox/Fonts.h"
#include "toolbox/Sound.h"
#include "toolbox/TextEdit.h"
#include "toolbox/Windows.h"

namespace {

constexpr short kTexts = 137;
constexpr short kButtons = 139;
constexpr Rect kFieldRects[5] = {{}, {42, 335, 58, 380}, {68, 355, 82, 380}, {93, 335, 107, 380}, {140, 335, 154, 380}};
constexpr Rect kPreviewBox{30, 10, 280, 300};
constexpr Rect kDirectionPopUp{188, 375, 206, 430};
constexpr short kDirectionMenu = 156;
const char* const kDirections[] = {"B Up", "T Dn", "S TDn", "S BUp"};

void (*gMenuPopUp)(Rect*, short, Point, WindowPtr) = nullptr;

int* fieldValue(int field) {
  switch (field) {
    case 1: return &nLabels;
    case 2: return &nPages;
    case 3: return &iCopies;
    default: return &iRepeats;
  }
}

bool fieldPresent(int field) { return thermalPrint == 0 || field == 1 || field == 4; }

// A count field's text.
std::string countText(TEHandle te) {
  if (!te || !*te || !(*te)->hText || !*(*te)->hText) return {};
  return std::string(*(*te)->hText, size_t(std::clamp<long>((*te)->teLength, 0, 255)));
}

// A count field's value: its digits as a whole number, up to the largest
// count a print takes (the sizes' fields stop at three digits and a
// million; a count goes to 2,147,483,647).
int countOf(TEHandle te) {
  int64_t n = 0;
  for (const char c : countText(te)) {
    if (c < '0' || c > '9') break;
    n = std::min<int64_t>(n * 10 + (c - '0'), int64_t(kMostLabels) + 1);
  }
  return int(std::min<int64_t>(n, kMostLabels));
}

// Whether a digit typed over the selection leaves a count a print takes.
bool countTakes(TEHandle te, int key) {
  const std::string text = countText(te);
  const size_t from = size_t(std::clamp<long>((*te)->selStart, 0, long(text.size())));
  const size_t to = size_t(std::clamp<long>((*te)->selEnd, long(from), long(text.size())));
  const std::string typed = text.substr(0, from) + char(key) + text.substr(to);
  if (typed.size() > 10) return false;
  return std::strtoll(typed.c_str(), nullptr, 10) <= kMostLabels;
}

void setFieldText(int field, const char* text) {
  if (TELocal[field]) TESetText(text, long(std::strlen(text)), TELocal[field]);
}

void focusField(int field) {
  for (int k = 1; k <= 4; ++k)
    if (TELocal[k] && k != field) TEDeactivate(TELocal[k]);
  curLocalTE = field;
  if (TELocal[field]) {
    TEActivate(TELocal[field]);
    TESetSelect(0, 32767, TELocal[field]);
  }
}

bool inMark(short x, short y, Point p) {
  const Rect r{short(y + 1), short(x + 1), short(y + 11), short(x + 13)};
  return PtInRect(p, &r);
}

void closeWindow() {
  for (int k = 1; k <= 4; ++k)
    if (TELocal[k]) TEDispose(TELocal[k]);
  if (Pict2) {
    KillPicture(Pict2);
    Pict2 = nullptr;
  }
  KillLocalWin(PrintWin, 0);
  dlog = 0;
}

// Cancel: the window goes and nothing prints.
void cancelPrinting() {
  dlog = 0;
  closeWindow();
  printLoop = 0;
}

// The preview layer: the page picture of the picture print mode, zoomed by
// prScale and scrolled by the two scroll bars (LocalButton 5 vertical, 4
// horizontal), which only that layer shows.
constexpr Rect kPreviewClip{0, 0, 272, 433};
constexpr int kScrollArrow = 10, kScrollPage = 100;

void scrolled(ControlHandle control) {
  if (control == LocalButton[4]) prOffl = GetControlValue(control);
  else if (control == LocalButton[5]) prOfft = GetControlValue(control);
  PrintUpdate();
}

void scrollAction(ControlHandle control, ControlPartCode part) {
  int step = 0;
  switch (part) {
    case inUpButton: step = -kScrollArrow; break;
    case inDownButton: step = kScrollArrow; break;
    case inPageUp: step = -kScrollPage; break;
    case inPageDown: step = kScrollPage; break;
    default: return;
  }
  SetControlValue(control, short(std::clamp(GetControlValue(control) + step, 0, int(GetControlMaximum(control)))));
  scrolled(control);
}

// Each layer shows its own controls.
void showLayerControls() {
  for (int k = 1; k <= 5; ++k) {
    if (!LocalButton[k]) continue;
    if ((k >= 4) == (winLayer == 1)) ShowControl(LocalButton[k]);
    else HideControl(LocalButton[k]);
  }
}

void drawPreviewLayer() {
  if (Pict2) {
    RgnHandle saved = NewRgn();
    GetClip(saved);
    ClipRect(&kPreviewClip);
    const short side = short(std::min(1728L * prScale / 100, 32767L));
    Rect r{0, 0, side, side};
    OffsetRect(&r, short(-prOffl), short(-prOfft));
    DrawPicture(Pict2, &r);
    SetClip(saved);
    DisposeRgn(saved);
  }
  drawScalePanel(289, prScale);
  drawTabPanel(306, 0);
}

// Message 172: the number of labels is 1 to kMostLabels.
constexpr short kMsgLabelCount = 172;

// Print, Print & Undo and Return: work out the pages, close, print when the
// counts allow it.
void startPrinting(bool undoAfter, bool storeFirst) {
  // A print with no labels left to print (both counts emptied) says so and
  // leaves the window open for a count, instead of closing without a word.
  if (thermalPrint == 0) {
    const int labels = nLabels, pages = nPages, copies = iCopies;
    workOutPages();
    const bool none = nLabels < 1 || nPages < 1;
    nLabels = labels, nPages = pages, iCopies = copies;
    if (none) {
      QvDocumentMessage(kMsgLabelCount);
      if (PrintWin) {
        carbSetPort(PrintWin);
        PrintUpdate();
      }
      return;
    }
  }
  if (undoAfter) putUndoBuffer();
  if (storeFirst) PrintSetDefault();
  dlog = 0;
  workOutPages();
  closeWindow();
  const bool counts = nPages != 0 && nLabels != 0 && iCopies != 0;
  if (counts) {
    if (thermalPrint == 0) {
      QvNextPrintTarget().copies = iCopies;
      PrintLabels(kPrintToPrinter);
    }
    if (!storeFirst) PrintSetDefault();
    selectAllItems(0);
  }
  if (thermalPrint != 0 && (counts || storeFirst)) ThermalSetDefault();
  printLoop = 0;
  if (undoAfter) doUndo();
}

}  // namespace

void workOutPages() {
  const int across = std::max(1, int(unsigned(labelBack.across) % 1280));
  const int down = std::max(1, int(unsigned(labelBack.down) % 1280));
  const int64_t perPage = int64_t(across) * down;
  // Worked out wide: a count past what a count holds is none.
  const auto counted = [](int64_t n) { return n >= 0 && n <= kMostLabels ? int(n) : 0; };
  if (nLabels == 0) {
    nLabels = counted(int64_t(nPages) * perPage);
  } else {
    const int64_t before = int64_t(startY - 1) * across + (startX - 1);
    nPages = counted((int64_t(nLabels) + before + perPage - 1) / perPage);
  }
  if (iCopies < 1) iCopies = 1;
}

// The window's number fields, buttons and scroll bars; the start position
// goes back to the first label.
static void drawPrintContent() {
  startX = startY = 1;
  // The number fields: Helvetica 12, centred across their boxes, their
  // digits in the middle of the box's height (the line's baseline put so).
  const short helvetica = QvFontNumber("Helvetica");
  TextFont(helvetica);
  TextSize(12);
  TextFace(normal);
  FontInfo font;
  GetFontInfo(&font);
  const short line = short(font.ascent + font.descent + font.leading);
  double ink[4] = {};
  const int digitHeight = QvCharInkBox(helvetica, normal, 12, '0', ink) ? int(std::lround(ink[3])) : font.ascent;
  for (int k = 1; k <= 4; ++k) {
    if (!fieldPresent(k)) continue;
    const Rect& box = kFieldRects[k];
    Rect text = box;
    const int baseline = box.top + (box.bottom - box.top + digitHeight) / 2;
    text.top = short(baseline - font.ascent);
    text.bottom = short(text.top + line);
    TELocal[k] = TENew(&text, &box);
    TESetAlignment(teCenter, TELocal[k]);
    const bool empty = k == 2 && startLabels == 1;
    setFieldText(k, empty ? "" : "1");
  }
  TextFont(QvFontNumber("Geneva"));
  TextSize(9);
  TextFace(bold);
  LocalButton[2] = BuildButtonItem(PrintWin, 381, 232, 436, 253, kButtons, 5);
  LocalButton[1] = BuildButtonItem(PrintWin, 381, 257, 436, 278, kButtons, 2);
  LocalButton[3] = BuildButtonItem(PrintWin, 316, 232, 371, 253, kButtons, 6);
  const unsigned char none[1] = {0};
  const Rect vbar{0, 434, 274, 450}, hbar{273, 60, 289, 435};
  LocalButton[5] = NewControl(PrintWin, &vbar, none, false, 0, 0, 574, kControlScrollBarProc, 0);
  LocalButton[4] = NewControl(PrintWin, &hbar, none, false, 0, 0, 414, kControlScrollBarProc, 0);
  prOffl = prOfft = 0;
}

void ShowPrintWin() {
  // A sheet beyond the bound is not offered for printing (its miniature
  // alone would draw every one of its labels).
  if (!QvSheetWithinBounds(labelBack)) {
    QvDocumentMessage(kMsgSheetUnbounded);
    return;
  }
  if (PrintWin) closeWindow();
  if (LabelWin) KillLocalWin(LabelWin, 1);
  winLayer = 0;
  dlog = 1;
  const Rect bounds{100, 300, 408, 750};
  PrintWin = BuildWindowItem(&bounds, 136, 68, true, floatProc, 0, true, 1);
  if (!PrintWin) return;
  BringToFront(PrintWin);
  PrintGetDefault();
  carbSetPort(PrintWin);
  TextFont(QvFontNumber("Geneva"));
  TextSize(9);
  TextFace(bold);
  nPages = 1;
  nLabels = (thermalPrint != 0 || startLabels == 1) ? 1 : 0;
  iCopies = 0;
  iRepeats = 1;
  drawPrintContent();
  PrintUpdate();
  focusField(startLabels == 0 && thermalPrint == 0 ? 2 : 1);
  activeWindow = PrintWin;
}

void QvPrintWinAskLabels(int count) {
  if (!PrintWin) return;
  nLabels = count;
  setFieldText(1, std::to_string(count).c_str());
  setFieldText(2, "");
  focusField(1);
  PrintUpdate();
}

void PrintUpdate() {
  if (!PrintWin) return;
  carbSetPort(PrintWin);
  Rect all;
  GetWindowPortBounds(PrintWin, &all);
  setGrey();
  EraseRect(&all);
  drawPrintScreen();
}

void drawPrintScreen() {
  if (!PrintWin) return;
  carbSetPort(PrintWin);
  const bool thermal = thermalPrint != 0;
  showLayerControls();
  DrawControls(PrintWin);
  if (winLayer == 1) {
    drawPreviewLayer();
    QvFlushWindow(PrintWin);
    return;
  }
  TextFont(QvFontNumber("Geneva"));
  TextSize(9);
  TextMode(srcOr);
  // Title strip.
  Rect strip{4, 4, 20, 440};
  RGBColor grey{0x5555, 0x5555, 0x5555};
  RGBForeColor(&grey);
  PaintRect(&strip);
  ForeColor(whiteColor);
  TextFace(bold);
  BuildStringItem(10, 15, kTexts, 50);
  ForeColor(blackColor);
  TextFace(normal);
  TextFont(QvFontNumber("Helvetica"));
  TextSize(10);
  NonTopBox(&kPreviewBox);
  if (!thermal) BuildStringItem(15, 35, kTexts, 51);
  const Rect counts{30, 310, 225, 440};
  NonTopBox(&counts);
  BuildStringItem(315, 35, kTexts, 52);
  BuildStringItem(385, 55, kTexts, 53);
  if (!thermal) {
    BuildStringItem(335, 80, kTexts, 54);
    BuildStringItem(385, 80, kTexts, 55);
    BuildStringItem(385, 105, kTexts, 56);
  }
  const Rect repeats{120, 315, 165, 435};
  NonTopBox(&repeats);
  BuildStringItem(325, 125, kTexts, 59);
  BuildStringItem(385, 150, kTexts, 60);
  drawMark(315, 190, iOrient == 0 ? 1 : 0);
  BuildStringItem(337, 200, kTexts, 36);
  if (!thermal) {
    drawMark(315, 208, pCutMarks == 1 ? 1 : 0);
    BuildStringItem(337, 218, kTexts, 61);
    drawMark(315, 172, formP == 1 ? 1 : 0);
    BuildStringItem(337, 182, kTexts, 62);
    drawMark(375, 172, fourSheet != 0 ? 1 : 0);
    BuildStringItem(397, 182, kTexts, 63);
  }
  // Direction pop-up.
  Rect pop = kDirectionPopUp;
  EraseRect(&pop);
  FrameRect(&pop);
  const char* d = kDirections[std::clamp(direction, 0, 3)];
  MoveTo(short(pop.left + 4), short(pop.bottom - 5));
  DrawText(d, 0, short(std::strlen(d)));
  if (!thermal) updatePagePict(0, 0, GetWindowPort(PrintWin));
  for (int k = 1; k <= 4; ++k) {
    if (!TELocal[k]) continue;
    Rect frame = kFieldRects[k];
    InsetRect(&frame, -1, -1);
    ForeColor(blackColor);
    FrameRect(&frame);
    TEUpdate(&kFieldRects[k], TELocal[k]);
  }
  QvFlushWindow(PrintWin);
}

void updatePagePict(int x, int y, GrafPtr port) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  doCreateOrValidatePageFormat(wp);
  const LabelLayout& s = labelBack;
  const int across = int(unsigned(s.across) % 1280), down = int(unsigned(s.down) % 1280);
  Rect paper;
  if (thermalPrint != 0) {
    const double W = across * (s.labelWidth + s.hGap) / 10.0, H = down * (s.labelHeight + s.vGap) / 10.0;
    paper = Rect{short(y + 45), short(x + 25), short(y + 50 + H * 0.2), short(x + 30 + W * 0.2)};
  } else {
    const QvDoubleRect r = QvAdjustedPaperRect(*PrintRecord->pageFormat);
    const int left = std::abs(int(r.left)), top = std::abs(int(r.top));
    paper = Rect{short(y + 45), short(x + 25), short(y + 50 + (r.bottom + top) * 0.2),
                 short(x + 30 + (r.right + left) * 0.2)};
  }
  // A sheet larger than its paper, or than the box, is cut at the box's
  // edge: the miniature never runs over the window's other parts.
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  Rect inside = kPreviewBox;
  OffsetRect(&inside, short(x), short(y));
  InsetRect(&inside, 1, 1);
  ClipRect(&inside);
  ForeColor(whiteColor);
  PaintRect(&paper);
  ForeColor(blackColor);
  PenSize(2, 2);
  FrameRect(&paper);
  PenSize(1, 1);
  for (int i = 1; i <= down; ++i)
    for (int j = 1; j <= across; ++j) {
      const int dx = int((s.leftMargin * 0.1 + (s.labelWidth * 0.1 + s.hGap * 0.1) * (j - 1)) * 0.2);
      const int dy = int((s.topMargin * 0.1 + (s.labelHeight * 0.1 + s.vGap / 10) * (i - 1)) / 5);
      Rect cell{short(y + dy + 45), short(x + dx + 25), short(int(y + dy + s.labelHeight * 0.02 + 45)),
                short(int(x + dx + s.labelWidth * 0.02 + 25))};
      if (j == startX && i == startY) {
        RGBColor grey{0xDDDD, 0xDDDD, 0xDDDD};
        RGBForeColor(&grey);
        PaintRect(&cell);
        InvertRect(&cell);
      } else {
        ForeColor(whiteColor);
        PaintRect(&cell);
      }
      ForeColor(blackColor);
      FrameRect(&cell);
    }
  SetClip(savedClip);
  DisposeRgn(savedClip);
  FlattenAndSavePageFormat(PrintRecord->pageFormat, PrintRecord);
  delete PrintRecord->pageFormat;
  PrintRecord->pageFormat = nullptr;
  PrintRecord->session = 0;
  SetPort(saved);
}

void PrintClick(Point where) {
  const LabelLayout& s = labelBack;
  const int across = std::max(1, int(unsigned(s.across) % 1280)), down = std::max(1, int(unsigned(s.down) % 1280));
  const int pitchX = s.labelWidth / 50 + s.hGap / 50, pitchY = s.labelHeight / 50 + s.vGap / 50;
  int col = pitchX > 0 ? int(std::trunc((where.h - 25) / double(pitchX))) + 1 : 1;
  int row = pitchY > 0 ? int(std::trunc((where.v - 45) / double(pitchY))) + 1 : 1;
  startX = std::clamp(col, 1, across);
  startY = std::clamp(row, 1, down);
  if (PrintWin) updatePagePict(0, 0, GetWindowPort(PrintWin));
}

void doMousePrint(WindowPtr window, const EventRecord* event) {
  if (!window || window != PrintWin) return;
  carbSetPort(PrintWin);
  Point p = event->where;
  GlobalToLocal(&p);
  ControlHandle control = nullptr;
  if (FindControl(p, PrintWin, &control) != 0 && control) {
    if (control == LocalButton[4] || control == LocalButton[5]) {
      TrackControl(control, p, scrollAction);
      scrolled(control);
      return;
    }
    if (TrackControl(control, p, nullptr) == 0) return;
    if (control == LocalButton[1]) {
      cancelPrinting();
    } else if (control == LocalButton[2] || control == LocalButton[3]) {
      startPrinting(control == LocalButton[3], true);
    }
    return;
  }
  const bool thermal = thermalPrint != 0;
  const bool settings = winLayer == 0;  // the preview layer shows no options
  if (settings && PtInRect(p, &kDirectionPopUp)) {
    // Menu 156 pops up over the box; its handler sets the direction to the
    // chosen item - 1 and redraws.
    if (gMenuPopUp) {
      Rect box = kDirectionPopUp;
      Point at{box.top, box.left};
      LocalToGlobal(&at);
      gMenuPopUp(&box, kDirectionMenu, at, PrintWin);
    }
  } else if (p.v > 274 && p.v < 290 && p.h < 32) {
    // The preview layer's zoom buttons (their row is tested in either layer).
    if (p.h < 16 && prScale > 50) prScale -= 50;
    else if (p.h >= 16 && prScale < 1000) prScale += 50;
  } else if (settings && inMark(315, 190, p)) {
    iOrient ^= 1;
  } else if (settings && !thermal && inMark(375, 172, p)) {
    fourSheet ^= 4;
  } else if (settings && !thermal && inMark(315, 208, p)) {
    pCutMarks ^= 1;
  } else if (settings && !thermal && inMark(315, 172, p)) {
    formP ^= 1;
  } else if (p.v > 290) {
    // The layer tabs: the first goes back to the settings layer.
    if (p.h < 45) winLayer = 0;
    else if (p.h < 90) return;
  } else if (settings && !thermal && PtInRect(p, &kPreviewBox)) {
    PrintClick(p);
    QvFlushWindow(PrintWin);
    return;
  } else if (settings) {
    for (int k = 1; k <= 4; ++k)
      if (TELocal[k] && PtInRect(p, &kFieldRects[k])) focusField(k);
  }
  PrintUpdate();
}

void ProcessCharsPrint(int key, EventModifiers modifiers) {
  if (!PrintWin) return;
  if (key == kReturnChar || key == kEnterChar) {
    startPrinting(false, false);
    return;
  }
  if (key == kEscapeChar) {  // as the Cancel button
    cancelPrinting();
    return;
  }
  if (key == 9) {
    int next = curLocalTE;
    do next = next % 4 + 1;
    while (!fieldPresent(next));
    focusField(next);
    QvFlushWindow(PrintWin);
    return;
  }
  if (curLocalTE < 1 || curLocalTE > 4 || !TELocal[curLocalTE]) return;
  carbSetPort(PrintWin);
  TEHandle te = TELocal[curLocalTE];
  int whole = 0;
  if (key == 127 || key == 28 || key == 29 || key == kHomeKey || key == kEndKey) {
    // Delete and the keys that move the caret (Shift with them grows the
    // selection) never lengthen the text: they act as in the program's
    // other fields, however full the field is.
    QvTEEditKey(static_cast<unsigned char>(key), modifiers, te);
    whole = countOf(te);
  } else if ((key >= '0' && key <= '9') || key == 8) {
    if (key == 8 || countTakes(te, key)) TEKey(short(key), te);
    whole = countOf(te);
  } else {
    // Counts are whole numbers: a sign, a point or a letter is not taken.
    SysBeep(6);
    return;
  }
  *fieldValue(curLocalTE) = whole;
  TEUpdate(&kFieldRects[curLocalTE], TELocal[curLocalTE]);
  QvFlushWindow(PrintWin);
}

void PrintSetUp() {
  if (thermalPrint != 0) {
    Message(49);
    return;
  }
  GrafPtr saved = nullptr;
  GetPort(&saved);
  doPageSetUpDialog(wp);
  SetPort(saved);
}

void QvSetPrintMenuPopUp(void (*menuPopUp)(Rect*, short, Point, WindowPtr)) { gMenuPopUp = menuPopUp; }

void QvClosePrintWin() {
  if (PrintWin) closeWindow();
}

bool QvPrintWindowEvent(const EventRecord& event) {
  if (!PrintWin) return false;
  switch (event.what) {
    case mouseDown: {
      WindowPtr hit = nullptr;
      FindWindow(event.where, &hit);
      if (hit != PrintWin) return false;
      doMousePrint(hit, &event);
      return true;
    }
    case keyDown:
    case autoKey:
      if (activeWindow != PrintWin || (event.modifiers & cmdKey)) return false;
      ProcessCharsPrint(int(event.message & charCodeMask), event.modifiers);
      return true;
    case updateEvt:
      if (reinterpret_cast<WindowPtr>(event.message) != PrintWin) return false;
      BeginUpdate(PrintWin);
      PrintUpdate();
      EndUpdate(PrintWin);
      return true;
    default:
      return false;
  }
}
