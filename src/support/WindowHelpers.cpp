// Window, port, cursor and handle helpers, and the toolbox side of starting
// and ending the application. Floating windows (reference constant not 0)
// stay in front of ordinary ones through SelectWindowF.
#include <algorithm>
#include <random>
#include <vector>

#include "state/Shared.h"
#include "support/FileDialogs.h"
#include "support/Desktop.h"
#include "support/Support.h"
#include "toolbox/Cursors.h"
#include "toolbox/Events.h"
#include "toolbox/Fonts.h"
#include "toolbox/Launch.h"
#include "toolbox/Menus.h"
#include "toolbox/Resources.h"
#include "toolbox/Scrap.h"
#include "toolbox/Windows.h"

MenuHandle myMenus[5];
ControlActionUPP scrollProcPtr = nullptr;
const Rect dragRect{0, 0, 8192, 8192};

namespace {

QvStartUpHooks gStartUp{};

bool Floating(WindowPtr w) { return GetWRefCon(w) != 0; }

// The back-most visible floating window of the list, or null.
WindowPtr BackmostFloating() {
  WindowPtr last = nullptr;
  for (WindowPtr w = GetNextWindow(nullptr); w; w = GetNextWindow(w))
    if (IsWindowVisible(w) && Floating(w)) last = w;
  return last;
}

}  // namespace

// ---------------------------------------------------------------- windows and ports

int SelectWindowF(WindowPtr window) {
  if (!window) return 0;
  if (Floating(window)) {
    BringToFront(window);
    return 0;
  }
  WindowPtr behind = lastFloatingWindow ? BackmostFloating() : nullptr;
  if (!behind) {
    SelectWindow(window);
    return 0;
  }
  if (WindowPtr front = FrontWindowF(); front && front != window) HiliteWindow(front, false);
  SendBehind(window, behind);
  // Behind the floating windows, it is still the one that takes the keys.
  QvActivateWindow(window);
  return 0;
}

WindowPtr FrontWindowF() {
  for (WindowPtr w = GetNextWindow(nullptr); w; w = GetNextWindow(w))
    if (IsWindowVisible(w) && !Floating(w)) return w;
  return nullptr;
}

WindowPtr QvFrontDocumentWindow() {
  for (WindowPtr w = GetNextWindow(nullptr); w; w = GetNextWindow(w))
    if (IsWindowVisible(w) && w != wp && QvWindowTakesKeys(w)) return w;
  return nullptr;
}

void QvShowPalette(WindowPtr window) {
  if (!window) return;
  QvSetWindowTakesNoKeys(window);
  ShowWindow(window);
  SelectWindowF(window);
}

int DragWindowF(WindowPtr window, Point start, const Rect* limit) {
  if (!window) return 0;
  DragWindow(window, start, limit);
  SelectWindowF(window);
  return 0;
}

void carbSetPort(WindowPtr window) {
  if (window) SetPort(GetWindowPort(window));
}

void myInvalWindowRect(WindowPtr window, const Rect* rect) { InvalWindowRect(window, rect); }

void myValidWindowRect(WindowPtr window, const Rect* rect) { ValidWindowRect(window, rect); }

void InvalRuler() {
  if (!RulerWin) return;
  Rect all;
  InvalWindowRect(RulerWin, GetWindowPortBounds(RulerWin, &all));
}

const BitMap* GetPortBits(CGrafPtr port) { return GetPortBitMapForCopyBits(port); }

const BitMap* GetGWorldPortBits(GWorldPtr world) { return GetPortBitMapForCopyBits(world); }

WindowPtr DefaultUpdate(WindowPtr window) { return window; }

WindowPtr HideChildren(WindowPtr window) { return window; }

Ptr PtrHLock(Handle h) {
  if (!h) return nullptr;
  HLock(h);
  return *h;
}

Ptr ResPtrHLock(Handle h) { return PtrHLock(h); }

void ResHUnlock(Handle h) {
  if (h) HUnlock(h);
}

// ---------------------------------------------------------------- start-up and shut-down

void QvSetStartUpHooks(const QvStartUpHooks& hooks) { gStartUp = hooks; }

// Steps of the start-up whose features are not built yet are marked
// "Not yet:"; each is called here, in its place, once it is written.
int Initialize() {
  InitCursor();
  // The hot key (Desktop.h) and the splash only serve a person at a screen:
  // the application's start-up registers them after this when there is one.
  for (int i = 0; i < kNumberedItems; ++i) {
    win[i] = nullptr;
    TEWin[i] = nullptr;
    TESt[i] = 0;
    CWin[i] = nullptr;
  }
  if (gStartUp.InstallHandlers) gStartUp.InstallHandlers();
  scrollProcPtr = scrollProc;
  // The menus serve a person choosing commands: a run without a display
  // that ends after its arguments (QvIsUnattended) has nobody to show them
  // to, and builds none (nothing it does reads them).
  if (!QvIsUnattended()) SetUpMenus();
  // The Scripts menu is filled from the Scripts folder by the application's
  // start-up (BuildScriptMenu).
  return 0;
}

void SetUpMenus() {
  // The Apple menu; this platform has no desk accessories to append to it.
  myMenus[0] = GetMenu(128);
  if (myMenus[0]) InsertMenu(myMenus[0], 0);
  myMenus[1] = GetMenu(129);
  if (MenuHandle save = GetMenu(143)) InsertMenu(save, hierMenu);
  myMenus[2] = GetMenu(130);
  myMenus[3] = GetMenu(131);
  if (myMenus[3]) {
    static const unsigned char kWelcome[] = "\x12Welcome To Quorvel";
    AppendMenu(myMenus[3], kWelcome);
  }
  for (int i = 0; i < 3; ++i)
    if (myMenus[i]) InsertMenu(myMenus[i], 0);
  myMenus[4] = GetMenu(134);
  if (myMenus[4]) InsertMenu(myMenus[4], 0);
  if (gStartUp.Create_Menu) gStartUp.Create_Menu();
  // Help comes last in the bar.
  if (myMenus[3]) InsertMenu(myMenus[3], 0);
  DrawMenuBar();
}

void CleanUpApp() {
  for (WindowPtr* w : {&disp2, &wp, &ToolWin, &RulerWin, &TabWin, &LabelWin, &PrintWin}) {
    if (*w) DisposeWindow(*w);
    *w = nullptr;
  }
  if (gStartUp.killLabelItems) gStartUp.killLabelItems();
  QvResetMenus();  // the menus of start-up, the code-type menus among them
  if (gStartUp.CleanUpEvents) gStartUp.CleanUpEvents();
  UnregisterHotKey();
  QvCloseSystemClipboard();
}

// ---------------------------------------------------------------- upkeep

void MaintainCursor() {
  if (!disp2 || FrontWindowF() != disp2) return;
  GrafPtr saved;
  GetPort(&saved);
  carbSetPort(disp2);
  Point mouse;
  GetMouse(&mouse);
  Rect content;
  GetWindowPortBounds(disp2, &content);
  if (PtInRect(mouse, &content)) InitCursor();
  SetPort(saved);
}

void MaintainMenus() {
  MenuHandle edit = myMenus[2];
  if (!edit) return;
  if (!wp || FrontWindow() != wp) EnableMenuItem(edit, 1);
  for (short item : {3, 4, 6}) EnableMenuItem(edit, item);
}

void SetUpCursors() {}

void appendHelpmenu() {}

int WNEAvailable() { return 0; }

UInt32 GetTickCount() { return TickCount() * 10; }

void GetFontCharacteristics(Str255 fontName, short* size, short* style) {
  GrafPtr port = QvCurrentPort();
  if (fontName) {
    fontName[0] = 0;
    if (port) GetFontName(port->txFont, fontName);
  }
  if (size) *size = port ? port->txSize : 0;
  if (style) *style = port ? short(port->txFace) : 0;
}

void myPlaySound(short id) {
  std::vector<unsigned char> sound;
  if (!QvReadFileResource(FOUR_CHAR_CODE("snd "), id, &sound)) return;
  // A sound resource would need a sound channel to play on, which this
  // platform does not have: it stays silent.
}

int getRandNum(int n) {
  if (n < 1) return 0;
  static std::minstd_rand generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(1, n)(generator);
}

// ---------------------------------------------------------------- text fields

short TEGetJust(TEHandle te) { return te && *te ? (*te)->just : short(teFlushDefault); }

long TEGetLine(TEHandle te, long line) {
  if (!te || !*te || line < 0) return 0;
  const TERec& t = **te;
  if (line >= long(t.lineStarts.size())) return t.teLength;
  return t.lineStarts[size_t(line)];
}

Handle TEGetHandle(TEHandle te) { return te && *te ? (*te)->hText : nullptr; }

void GetTERect(TEHandle te, Rect* r) {
  if (te && *te && r) *r = (*te)->viewRect;
}

void AdjustText(TEHandle te, short line) {
  if (!te || !*te) return;
  const long scroll = long((*te)->viewRect.top) - (*te)->destRect.top - long(line) * GetHeight(te, 0, 0);
  if (scroll == 0) return;
  TEScroll(0, short(std::clamp(scroll, -32768L, 32767L)), te);
}

void SetScrollPos(TEHandle te, ControlHandle bar) {
  if (!te || !*te || !bar) return;
  SetControlValue(bar, short((*te)->viewRect.top - (*te)->destRect.top));
}

void scrollProc(ControlHandle bar, ControlPartCode part) {
  if (!bar) return;
  int step = 0;
  switch (part) {
    case inUpButton: step = -1; break;
    case inDownButton: step = 1; break;
    case inPageUp: step = -10; break;
    case inPageDown: step = 10; break;
    default: return;
  }
  // The control keeps the value within its own minimum and maximum.
  SetControlValue(bar, short(std::clamp(GetControlValue(bar) + step, -32768, 32767)));
}

// ---------------------------------------------------------------- start values

void QvResetSupport() {
  for (int i = 0; i < kNumberedSlots; ++i) {
    win[i] = nullptr;
    TEWin[i] = nullptr;
    TESt[i] = 0;
    CWin[i] = nullptr;
  }
  curWind = 0;
  curTE = 0;
  for (MenuHandle& m : myMenus) m = nullptr;
  scrollProcPtr = nullptr;
  QvResetFilePanelHooks();
  QvSetFilePanelWindowObserver(nullptr);
}
