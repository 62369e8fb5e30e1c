// The print demonstration shell: a small application of its own around the
// printing routines, with its own menu bar (Page Setup, Print, Quit), a
// document window holding a text and a picture, a window that shows the page
// format and the last print settings, and its own event loop. Its resources
// are its own (resources/demo/), laid over the application's while it runs.
// Nothing in the program starts it.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "render/Print.h"
#include "toolbox/Cursors.h"
#include "toolbox/Events.h"
#include "toolbox/Fonts.h"
#include "toolbox/HighLevelEvents.h"
#include "toolbox/ImageImport.h"
#include "toolbox/Menus.h"
#include "toolbox/ResourceOverlay.h"
#include "toolbox/Resources.h"
#include "toolbox/Sound.h"
#include "toolbox/TextEdit.h"
#include "toolbox/Windows.h"

// Runs from mainddd, which lays the demo resources over the others, installs the quit handler and
// the menus, opens both windows, loads the document and then handles events until gDone is set or
// a signal arrives. The text and picture hang on PrintRecord, so BuildDocStruct comes before
// doGetDocument, and window updates and page drawing both read them there. The Quit item and the
// quit event set gDone rather than leaving the loop themselves. closeAll undoes the startup on
// both the failed and the normal way out, and copes with a startup that stopped halfway.
int gDone = 0;
int gRunningOnX = 0;
WindowPtr gDocumentWindowRef = nullptr;
WindowPtr gPrintInfoWindowRef = nullptr;
short gFontNumber = 0;
short gFontSize = 10;

namespace {

// drawLines steps by it and doDrawPage divides by it, so the lines drawn on a page match the lines
// counted for it.
constexpr short kLineHeight = 13;
constexpr ResType kMenuBarType = FOUR_CHAR_CODE("MBAR");
constexpr ResType kWindowType = FOUR_CHAR_CODE("WIND");
constexpr ResType kPictureType = FOUR_CHAR_CODE("PICT");
const RGBColor kInfoBackground{0x4444, 0x4444, 0x9999};

TEHandle docText() { return PrintRecord ? static_cast<TEHandle>(PrintRecord->docText) : nullptr; }
PicHandle docPicture() { return PrintRecord ? static_cast<PicHandle>(PrintRecord->docPicture) : nullptr; }

// A missing resource comes back as empty text, which both callers then reject while parsing.
std::string fileResourceText(ResType type, short id) {
  std::vector<unsigned char> bytes;
  if (!QvReadFileResource(type, id, &bytes)) return std::string();
  return std::string(bytes.begin(), bytes.end());
}

// A window resource: "top left bottom right title" (global content bounds).
WindowPtr newWindowFromResource(short id) {
  std::istringstream in(fileResourceText(kWindowType, id));
  Rect r{};
  if (!(in >> r.top >> r.left >> r.bottom >> r.right) || r.bottom <= r.top || r.right <= r.left) return nullptr;
  std::string title;
  // An absent title leaves the string empty and the window is still made.
  std::getline(in >> std::ws, title);
  unsigned char t[256];
  // A Pascal string keeps its length in one byte, hence the cut at 255.
  t[0] = static_cast<unsigned char>(std::min<size_t>(title.size(), 255));
  std::memcpy(t + 1, title.data(), t[0]);
  return NewCWindow(nullptr, &r, t, true, documentProc, kQvInFront, false, 0);
}

// Menu bar resource: the ids of its menus; false when it or a menu is missing.
bool installMenuBar(short id) {
  std::istringstream in(fileResourceText(kMenuBarType, id));
  std::vector<short> ids;
  for (short m; in >> m;) ids.push_back(m);
  // Checked before the reset, so a missing bar resource leaves the present menus in place.
  if (ids.empty()) return false;
  QvResetMenus();  // the bar is this shell's alone
  for (short m : ids) {
    MenuHandle h = GetMenu(m);
    if (!h) return false;
    // 0 adds the menu after those already there, so the resource's order becomes the bar's.
    InsertMenu(h, 0);
  }
  DrawMenuBar();
  return true;
}

// The text's lines first .. last - 1 from the top-left point, 13 points apart.
void drawLines(TEHandle te, int first, int last, short left, short top) {
  if (!te || !*te) return;
  const TERec& rec = **te;
  const char* text = rec.hText && *rec.hText ? *rec.hText : nullptr;
  if (!text) return;
  // The baseline sits 10 below the line's top: with top 4 the lines stand at 14, 27, 40.
  short v = short(top + kLineHeight - 3);
  for (int n = first; n < last && n < rec.nLines; ++n, v = short(v + kLineHeight)) {
    // A line ends where the next one starts, so its return is counted in and has to be trimmed
    // before drawing.
    int from = rec.lineStarts[size_t(n)], to = rec.lineStarts[size_t(n) + 1];
    while (to > from && (text[to - 1] == '\r' || text[to - 1] == '\n')) --to;
    MoveTo(left, v);
    DrawText(text, short(from), short(to - from));
  }
}

// Its width decides where doGetDocument's text wraps, and its height how many lines doDrawPage
// puts on a page.
Rect textArea(WindowPtr window) {
  Rect r;
  GetWindowPortBounds(window, &r);
  InsetRect(&r, 4, 4);
  return r;
}

void redrawPrintInfo() {
  if (!gPrintInfoWindowRef) return;
  SetPort(GetWindowPort(gPrintInfoWindowRef));
  Rect all;
  GetWindowPortBounds(gPrintInfoWindowRef, &all);
  EraseRect(&all);
  doDrawPrintInfo();
  QvFlushWindow(gPrintInfoWindowRef);
}

// The text and picture go before the print record, because their handles are reached through it.
void closeAll() {
  if (TEHandle te = docText()) TEDispose(te);
  if (PicHandle pic = docPicture()) KillPicture(pic);
  if (PrintRecord) PrintRecord->docText = PrintRecord->docPicture = nullptr;
  QvDisposePrintRecord();
  if (Pict2) {
    KillPicture(Pict2);
    Pict2 = nullptr;
  }
  QvSetMenuBarWindow(nullptr, 0);
  for (WindowPtr* w : {&gPrintInfoWindowRef, &gDocumentWindowRef})
    if (*w) {
      DisposeWindow(*w);
      *w = nullptr;
    }
  QvResetMenus();
  AERemoveEventHandler(kCoreEventClass, kAEQuitApplication, quitAppEventHandler, false);
  QvLoadResourcesFrom(QvResourcesDir());
}

}  // namespace

OSErr quitAppEventHandler(const AppleEvent* event, AppleEvent*, long) {
  // errAEDescNotFound is the good case: no required parameter was left unread.
  if (QvMissedKeywords(event, {}, nullptr) == errAEDescNotFound) {
    gDone = 1;
    return noErr;
  }
  return errAEParamMissed;
}

bool doPreliminaries() {
  InitCursor();
  // Events queued before the shell started are dropped, so they do not act on its windows.
  FlushEvents(everyEvent, 0);
  return AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, quitAppEventHandler, 0, false) == noErr;
}

bool doGetDocument() {
  WindowPtr w = gDocumentWindowRef;
  const std::string* text = QvGetTextResource(128);
  const std::string picture = QvGetFileResourcePath(kPictureType, 129);
  Rect bounds;
  if (!w || !text || picture.empty() || !QvImageNaturalBounds(picture.c_str(), &bounds)) return false;
  SetPort(GetWindowPort(w));
  Rect r = textArea(w);
  r.top = short(r.top + 4);
  TEHandle te = TENew(&r, &r);
  if (!te) return false;
  TESetText(text->data(), long(text->size()), te);
  // Stored at once, so closeAll frees it if a later step fails.
  PrintRecord->docText = te;
  // The picture is recorded at its own size, off the window.
  GWorldPtr scratch = nullptr;
  OffsetRect(&bounds, short(-bounds.left), short(-bounds.top));
  if (NewGWorld(&scratch, 32, &bounds, nullptr, nullptr, 0) != noErr || !scratch) return false;
  SetGWorld(scratch, nullptr);
  PicHandle pic = OpenPicture(&bounds);
  DrawImage(picture.c_str(), &bounds, 0);
  ClosePicture();
  // The port moves back to the window before the offscreen world it was drawing in is disposed.
  SetPort(GetWindowPort(w));
  DisposeGWorld(scratch);
  PrintRecord->docPicture = pic;
  Rect all;
  // Nothing is drawn in the window here; the update event this causes draws the text and picture.
  InvalWindowRect(w, GetWindowPortBounds(w, &all));
  return pic != nullptr;
}

int mainddd() {
  QvLoadResourcesOver(QvResourcesDir() + "/demo");
  gDone = 0;
  // The Aqua menu layout (Quit in the application's own menu) is not this
  // desktop's: the File menu keeps its items and gRunningOnX stays 0.
  gRunningOnX = 0;
  bool ok = doPreliminaries() && installMenuBar(128);
  if (ok) {
    gDocumentWindowRef = newWindowFromResource(128);
    ok = gDocumentWindowRef != nullptr;
  }
  if (ok) {
    QvSetMenuBarWindow(gDocumentWindowRef, kQvMenuBarHeight);
    DrawMenuBar();
    SetPort(GetWindowPort(gDocumentWindowRef));
    gFontNumber = QvFontNumber("Geneva");
    gFontSize = 10;
    // TENew takes its font and size from the current port, so these are set before doGetDocument
    // breaks the text into lines.
    TextFont(gFontNumber);
    TextSize(gFontSize);
    BuildDocStruct();
    gPrintInfoWindowRef = newWindowFromResource(129);
    ok = gPrintInfoWindowRef != nullptr;
  }
  if (ok) {
    SetPort(GetWindowPort(gPrintInfoWindowRef));
    TextFont(gFontNumber);
    TextSize(gFontSize);
    // The colour stays with the window's port: later erasures in redrawPrintInfo and doUpdated use
    // this background.
    RGBBackColor(&kInfoBackground);
    ForeColor(whiteColor);
    Rect all;
    EraseRect(GetWindowPortBounds(gPrintInfoWindowRef, &all));
    ok = doGetDocument();
  }
  if (!ok) {
    closeAll();
    return 1;
  }
  while (!gDone) {
    EventRecord event;
    if (WaitNextEvent(everyEvent, &event, UINT_MAX, nullptr)) doEvents(&event);
    // Checked after each wait, whether or not it brought an event.
    if (QvInterruptSignal() != 0) break;
  }
  closeAll();
  return 0;
}

void doEvents(const EventRecord* event) {
  switch (event->what) {
    case mouseDown: {
      WindowPtr window = nullptr;
      switch (FindWindow(event->where, &window)) {
        case inMenuBar: doMenuChoice(MenuSelect(event->where)); break;
        case inDrag: {
          const Rect limit = QvDesktopBounds();
          DragWindow(window, event->where, &limit);
          break;
        }
        case inContent:
          if (window != FrontWindow()) SelectWindow(window);
          break;
        default: break;
      }
      break;
    }
    case keyDown:
    case autoKey:
      if (event->modifiers & cmdKey) doMenuChoice(MenuKey(short(event->message & charCodeMask)));
      break;
    case updateEvt: doUpdated(event); break;
    case kHighLevelEvent: AEProcessAppleEvent(event); break;
    default: break;
  }
}

void doMenuChoice(long choice) {
  // The menu ID is in the high 16 bits and the item in the low 16: 0x00810002 is menu 129, item 2.
  // A choice of 0 matches nothing and only clears the highlight.
  const short menu = short(choice >> 16), item = short(choice & 0xFFFF);
  int err = noErr;
  if (menu == 128 && item == 1) {
    SysBeep(10);
  } else if (menu == 129) {
    switch (item) {
      case 1: err = doPageSetUpDialog(gDocumentWindowRef); break;
      case 2:
        err = doPrintSettingsDialog(gDocumentWindowRef);
        if (err == noErr) err = doPrinting(gDocumentWindowRef, kPrintToPicture);
        break;
      case 3: gDone = 1; break;
      default: break;
    }
    // Cancelling is no error to report, and the information window is redrawn after it too.
    if (err != noErr && err != kPrintCancelled) doErrorAlert(err);
    if (item == 1 || item == 2) redrawPrintInfo();
  }
  HiliteMenu(0);
}

void doUpdated(const EventRecord* event) {
  WindowPtr window = reinterpret_cast<WindowPtr>(event->message);
  if (!window || (window != gDocumentWindowRef && window != gPrintInfoWindowRef)) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // BeginUpdate empties the update region; without it the same update event would keep coming
  // back.
  BeginUpdate(window);
  if (window == gDocumentWindowRef) {
    doUpdateDocumentWindow(window);
  } else {
    SetPort(GetWindowPort(window));
    Rect all;
    EraseRect(GetWindowPortBounds(window, &all));
    doDrawPrintInfo();
  }
  EndUpdate(window);
  SetPort(saved);
}

void doUpdateDocumentWindow(WindowPtr window) {
  SetPort(GetWindowPort(window));
  Rect all;
  EraseRect(GetWindowPortBounds(window, &all));
  TextFont(QvFontNumber("Geneva"));
  TextSize(10);
  const Rect r = textArea(window);
  if (TEHandle te = docText()) drawLines(te, 0, (*te)->nLines, r.left, r.top);
  if (PicHandle pic = docPicture()) {
    // Top, left, bottom, right: the picture is scaled to 178 wide by 132 high and drawn over the
    // text.
    const Rect at{2, 2, 134, 180};
    DrawPicture(pic, &at);
  }
}

void doDrawPage(WindowPtr window, const Rect* pageRect, int page, int lastPage) {
  TEHandle te = docText();
  if (!window || !te || !pageRect) return;
  TextFont(gFontNumber);
  TextSize(gFontSize);
  const Rect area = textArea(window);
  const int perPage = std::max(1, (area.bottom - area.top) / kLineHeight);
  const int first = (page - 1) * perPage;
  // The last page takes every line left, even if that is more than perPage.
  const int last = page >= lastPage ? (*te)->nLines : first + perPage;
  drawLines(te, first, last, pageRect->left, pageRect->top);
  if (page == 1) {
    if (PicHandle pic = docPicture()) {
      Rect frame;
      QDGetPictureBounds(pic, &frame);
      // Moved but not resized: on page 1 the picture keeps its own size at the page's top left
      // corner.
      OffsetRect(&frame, short(pageRect->left - frame.left), short(pageRect->top - frame.top));
      DrawPicture(pic, &frame);
    }
  }
  char number[16];
  const int n = std::snprintf(number, sizeof number, "%d", page);
  MoveTo(pageRect->left, short(pageRect->bottom - 25));
  DrawText(number, 0, short(n));
}
