// Windows: the list, the frames, the SDL windows that show the ports, update
// areas and the tracking calls.
#include "toolbox/Windows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include <SDL_syswm.h>

#include "toolbox/DisplayLoss.h"
#include "toolbox/Fonts.h"
#include "toolbox/SdlLibrary.h"
#include "toolbox/TextFit.h"
#include "toolbox/ToolboxInternal.h"
#include "toolbox/X11Library.h"
#include "toolbox/WidgetDraw.h"
#include "toolbox/WindowManagerHints.h"

namespace {

constinit QvWindowEventHooks sEvents{};
using ForgetControlsFn = void (*)(WindowPtr);
constinit ForgetControlsFn sForgetControls = nullptr;

void QueueActivate(WindowPtr w, bool active) {
  if (sEvents.QueueActivate) sEvents.QueueActivate(w, active);
}

// Follows the press until the button is released.
void TrackPress() {
  if (!sEvents.WaitMouseUp) return;
  while (sEvents.WaitMouseUp()) {
  }
}

Point MouseGlobal() { return sEvents.MouseGlobal ? sEvents.MouseGlobal() : Point{}; }

// Frame sizes of the layer's window model, in pixels.
constexpr short kTitleBar = 22;       // document and movable modal windows
constexpr short kFloatTitleBar = 16;  // floating windows
constexpr short kModalBorder = 8;     // the double border of a modal frame
constexpr short kShadow = 2;
constexpr short kGoAwaySize = 12;
constexpr short kFloatGoAwaySize = 10;
constexpr short kGrowBox = 15;

constexpr short kDesktopWidth = 1280;
constexpr short kDesktopHeight = 1024;

std::vector<WindowPtr> sWindows;  // front to back
WindowPtr sActive = nullptr;      // the window last activated

// The menu bar: a strip across the top of the desktop, in an SDL window of
// its own when there is a display. It belongs to one window and goes with it.
struct MenuBar {
  WindowPtr window = nullptr;
  short height = 0;
  GrafPort port;
  bool portOpen = false;
  SDL_Window* sdl = nullptr;
};
MenuBar sMenuBar;

int sVideo = 0;  // 0 not started, 1 running, -1 unavailable
bool sDisplay = false;
// No window manager frames the windows on the display: the layer draws the
// frames of titled windows itself, title bar and close box included.
bool sSelfFramed = false;
// The frames it draws, each the size of its window's structure.
std::map<WindowPtr, GrafPort> sFrames;

// PtInRect for rectangles computed on the spot.
bool InRect(Point p, const Rect& r) { return PtInRect(p, &r); }
Rect MakeRect(int top, int left, int bottom, int right) {
  return Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}
short Width(const Rect& r) { return short(r.right - r.left); }
short Height(const Rect& r) { return short(r.bottom - r.top); }
short ClampSide(int n) { return short(std::clamp(n, 1, int(kQvMaxWindowSide))); }

bool Listed(WindowPtr w) { return w && std::find(sWindows.begin(), sWindows.end(), w) != sWindows.end(); }

// A message box, a dialog, a file panel: the program's other windows wait
// behind it.
bool IsModal(WindowPtr w) { return w && (w->kind == kQvModalWindow || w->kind == kQvMovableModalWindow); }

// Frame margins around the content: top (title bar), left, bottom, right.
struct Margins {
  short top, left, bottom, right;
};
Margins FrameOf(WindowPtr w) {
  Margins m{1, 1, 1, 1};
  switch (w->kind) {
    case kQvDocumentWindow:
    case kQvMovableModalWindow: m.top = kTitleBar; break;
    case kQvFloatingWindow:
      if (w->sideTitle)
        m.left = kFloatTitleBar;
      else
        m.top = kFloatTitleBar;
      break;
    case kQvModalWindow: m = {kModalBorder, kModalBorder, kModalBorder, kModalBorder}; break;
    case kQvPlainWindow: break;
    case kQvShadowWindow: m.bottom += kShadow; m.right += kShadow; break;
  }
  return m;
}

Rect StructureOf(WindowPtr w) {
  const Margins m = FrameOf(w);
  const Rect& c = w->contentRect;
  return MakeRect(c.top - m.top, c.left - m.left, c.bottom + m.bottom, c.right + m.right);
}

void ApplyProcID(WindowPtr w, short procID, bool goAwayFlag) {
  w->procID = procID;
  w->kind = kQvDocumentWindow;
  w->titleBar = true;
  w->sideTitle = false;
  w->growBox = false;
  bool closable = true;
  int variant = procID & 15;
  if (procID == documentProc || procID == zoomDocProc) {
    w->growBox = true;
  } else if (procID == noGrowDocProc || procID == zoomNoGrow || procID == rDocProc) {
  } else if (procID == dBoxProc || procID == kWindowModalDialogProc || procID == kWindowAlertProc) {
    w->kind = kQvModalWindow;
  } else if (procID == plainDBox || procID == kWindowPlainDialogProc) {
    w->kind = kQvPlainWindow;
  } else if (procID == altDBoxProc || procID == kWindowShadowDialogProc) {
    w->kind = kQvShadowWindow;
  } else if (procID == movableDBoxProc || procID == kWindowMovableModalDialogProc ||
             procID == kWindowMovableAlertProc || procID == kWindowMovableAlertProc + 1) {
    w->kind = kQvMovableModalWindow;
    w->growBox = procID == kWindowMovableAlertProc + 1;
  } else if (procID >= 1024 && procID < 1040) {
    w->growBox = variant & 1;
  } else if ((procID >= 1056 && procID < 1072) || (procID >= 1984 && procID < 1992)) {
    w->kind = kQvFloatingWindow;
    w->growBox = variant & 2;
  } else if ((procID >= 1072 && procID < 1088) || (procID >= 1992 && procID < 2000)) {
    w->kind = kQvFloatingWindow;
    w->sideTitle = true;
    w->growBox = variant & 2;
  }
  if (w->kind == kQvModalWindow || w->kind == kQvPlainWindow || w->kind == kQvShadowWindow) {
    w->titleBar = false;
    closable = false;
  }
  if (w->kind == kQvMovableModalWindow) closable = false;
  w->goAway = closable && goAwayFlag;
}

std::string TitleOf(ConstStr255Param title) {
  if (!title) return std::string();
  return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

void SetSDLTitle(WindowPtr w) {
  if (!w->sdl) return;
  std::string utf8 = MacRomanToUtf8(reinterpret_cast<const unsigned char*>(w->title.data()), w->title.size());
  QvSdl().SDL_SetWindowTitle(w->sdl, utf8.c_str());
}

bool SelfFramed(WindowPtr w) { return sSelfFramed && w->titleBar; }

// What the SDL window shows, in global coordinates: the content, or the
// whole structure when the layer draws the frame.
Rect SDLArea(WindowPtr w) { return SelfFramed(w) ? StructureOf(w) : w->contentRect; }

void PlaceSDLWindow(WindowPtr w) {
  if (!w->sdl) return;
  const Rect a = SDLArea(w);
  QvSdl().SDL_SetWindowSize(w->sdl, Width(a), Height(a));
  QvSdl().SDL_SetWindowPosition(w->sdl, a.left, a.top);
}

// What the window manager's frame of a titled window offers.
void SetFrameButtons(WindowPtr w) {
  if (!w->sdl || !w->titleBar) return;
  // The zoom box of the old frames, and the zooming variants of the 1024 family.
  const bool zoom = w->procID == zoomDocProc || w->procID == zoomNoGrow ||
                    (w->procID >= kWindowDocumentProc && w->procID < kWindowPlainDialogProc && (w->procID & 6));
  QvSetFrameButtons(w->sdl, w->goAway, w->growBox, zoom, w->collapseBox);
}

void CreateSDLWindow(WindowPtr w) {
  if (!QvEnsureVideo()) return;
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (w->kind == kQvFloatingWindow) flags |= SDL_WINDOW_UTILITY;
  if (!w->titleBar) flags |= SDL_WINDOW_BORDERLESS;
  const Rect a = SDLArea(w);
  w->sdl = QvSdl().SDL_CreateWindow("", a.left, a.top, Width(a), Height(a), flags);
  if (!w->sdl) {
    std::fprintf(stderr, "quorvel: cannot make a window on the screen: %s\n", QvSdl().SDL_GetError());
    return;
  }
  SetFrameButtons(w);
  SetSDLTitle(w);
  if (IsModal(w)) QvSetModalHints(w->sdl);
}

// Stacks the SDL windows in the order of the list (with a display only: the
// offscreen driver has no stacking). Raising makes none of them active: a
// window manager would hand the keyboard to each in turn, the last (a
// floating window in front, the settings window) keeping it.
void RestackSDL() {
  if (!sDisplay) return;
  for (auto it = sWindows.rbegin(); it != sWindows.rend(); ++it)
    if ((*it)->visible && (*it)->sdl) QvRaiseWindowOnly((*it)->sdl);
}

// A window that just became active keeps asking for the keyboard for a
// moment (QvPursueKeyboardFocus): a window manager may map it after we
// asked, or meanwhile give the focus to a window of its own or to another
// of ours.
using Clock = std::chrono::steady_clock;
constexpr auto kFocusPursuit = std::chrono::milliseconds(1500), kFocusRetry = std::chrono::milliseconds(100);
WindowPtr sFocusWanted = nullptr;
Clock::time_point sFocusUntil, sFocusAsked;

// The keyboard goes to the active window's SDL window. Without a window
// manager SDL gives the focus to each window it shows, and the focus goes
// nowhere when that window goes: keys typed then would reach no window of
// ours. The order on the screen stays the list's.
void FocusActive() {
  if (!sDisplay || !sActive || !sActive->sdl || !sActive->visible) return;
  QvSdl().SDL_SetWindowInputFocus(sActive->sdl);
  RestackSDL();
  sFocusWanted = sActive;
  sFocusAsked = Clock::now();
  sFocusUntil = sFocusAsked + kFocusPursuit;
}

// The front-most visible window that may take the keyboard (palettes are
// passed over), or null.
WindowPtr FrontKeyWindow() {
  for (WindowPtr w : sWindows)
    if (w->visible && w->takesKeys) return w;
  return nullptr;
}

void Activate(WindowPtr w) {
  if (w == sActive || (w && !w->takesKeys)) return;
  if (sActive) {
    sActive->hilited = false;
    QueueActivate(sActive, false);
    if (SelfFramed(sActive)) QvFlushWindow(sActive);  // its title bar dims
  }
  sActive = w;
  if (w) {
    w->hilited = true;
    QueueActivate(w, true);
    if (SelfFramed(w)) QvFlushWindow(w);
  }
  FocusActive();
}

void MoveInList(WindowPtr w, size_t index) {
  auto it = std::find(sWindows.begin(), sWindows.end(), w);
  if (it == sWindows.end()) return;
  sWindows.erase(it);
  sWindows.insert(sWindows.begin() + std::min(index, sWindows.size()), w);
  RestackSDL();
}

// Content coordinates: pixel offsets from the content's top-left, whatever
// origin the port has.
Rect LocalToContent(WindowPtr w, const Rect& r) {
  Rect c = r;
  OffsetRect(&c, short(-w->port.portRect.left), short(-w->port.portRect.top));
  return c;
}

void InvalAll(WindowPtr w) {
  Rect all = MakeRect(0, 0, Height(w->contentRect), Width(w->contentRect));
  RgnHandle r = NewRgn();
  RectRgn(r, &all);
  UnionRgn(w->updateRgn, r, w->updateRgn);
  DisposeRgn(r);
  w->updatePending = true;
}

void BlitPort(GrafPtr port, SDL_Surface* target, int left, int top) {
  if (!port || !port->surface) return;
  QvCairo().cairo_surface_flush(port->surface);
  unsigned char* data = QvCairo().cairo_image_surface_get_data(port->surface);
  if (!data) return;
  int width = QvCairo().cairo_image_surface_get_width(port->surface);
  int height = QvCairo().cairo_image_surface_get_height(port->surface);
  int stride = QvCairo().cairo_image_surface_get_stride(port->surface);
  bool alpha = QvCairo().cairo_image_surface_get_format(port->surface) == CAIRO_FORMAT_ARGB32;
  SDL_Surface* src = QvSdl().SDL_CreateRGBSurfaceWithFormatFrom(
      data, width, height, 32, stride, alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
  if (!src) return;
  QvSdl().SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  SDL_Rect at{left, top, width, height};
  QvSdl().SDL_UpperBlit(src, nullptr, target, &at);
  QvSdl().SDL_FreeSurface(src);
}

// The frame of a titled window as the classic look draws it, into its port
// in sFrames (structure coordinates): a one-pixel black border and
// the title bar with the title centred in bold, cut with an ellipsis where
// it does not fit, and the close box; an inactive window's title is dimmed
// and its close box hidden. False when the port cannot be made.
bool DrawFrame(WindowPtr w) {
  const Rect s = StructureOf(w);
  const short width = Width(s), height = Height(s);
  auto found = sFrames.find(w);
  if (found == sFrames.end()) {
    // Opened where it stays: a port is not copied once open.
    found = sFrames.try_emplace(w).first;
    if (!QvOpenPort(&found->second, MakeRect(0, 0, height, width), 32)) {
      sFrames.erase(found);
      return false;
    }
  } else if (Width(found->second.portRect) != width || Height(found->second.portRect) != height) {
    if (!QvResizePort(&found->second, width, height)) return false;
  }
  GrafPtr frame = &found->second;
  widget::PortScope scope(frame);
  const Rect all = MakeRect(0, 0, height, width);
  widget::FillColour(all, widget::kBlack);
  Rect bar = QvTitleBarRect(w);
  OffsetRect(&bar, short(-s.left), short(-s.top));
  InsetRect(&bar, 1, 1);
  const bool active = w->hilited;
  widget::FillColour(bar, active ? widget::kFace : widget::kWhite);
  Rect box = QvGoAwayRect(w);
  OffsetRect(&box, short(-s.left), short(-s.top));
  const bool showBox = active && !EmptyRect(&box);
  if (showBox) {
    widget::FillColour(box, widget::kWhite);
    widget::Fore(widget::kBlack);
    PenSize(1, 1);
    FrameRect(&box);
  }
  if (w->sideTitle || w->title.empty()) return true;
  const bool floating = w->kind == kQvFloatingWindow;
  if (floating) {
    TextFont(applFont);
    TextSize(9);
  } else {
    TextFont(systemFont);
    TextSize(12);
  }
  TextFace(bold);
  TextMode(srcOr);
  // The title keeps clear of the close box on both sides, so that it stays
  // centred in the bar.
  const short side = short(EmptyRect(&box) ? 4 : box.right - bar.left + 4);
  const short room = short(Width(bar) - 2 * side);
  if (room <= 0) return true;
  const std::string title = QvTextEndingToFit(w->title, room);
  const short textWidth = widget::WidthOf(title);
  widget::Fore(active ? widget::kBlack : widget::kDimmed);
  widget::DrawAt(short(bar.left + (Width(bar) - textWidth) / 2), widget::CentredBaseline(bar), title);
  return true;
}

void CloseMenuBar() {
  if (sMenuBar.sdl) QvSdl().SDL_DestroyWindow(sMenuBar.sdl);
  if (sMenuBar.portOpen) QvClosePort(&sMenuBar.port);
  sMenuBar = MenuBar{};
}

}  // namespace

void QvSetWindowEventHooks(const QvWindowEventHooks& hooks) { sEvents = hooks; }


void QvSetWindowControlsHook(void (*forgetWindowControls)(WindowPtr)) { sForgetControls = forgetWindowControls; }

// ---------------------------------------------------------------- video

bool QvEnsureVideo() {
  if (sVideo) return sVideo > 0;
  if (!QvSdlLoad()) {
    sVideo = -1;
    return false;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  bool noDisplay = !(display && *display) && !(wayland && *wayland);
  if (noDisplay && !(driver && *driver)) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  QvSdl().SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The click that brings a window forward also acts, as on an X11 desktop
  // (SDL would drop a press that comes with the window's focus).
  QvSdl().SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // No capture of the mouse while a button is held: SDL would grab the
  // pointer for the window with the keyboard focus, not the one pressed, and
  // when the release comes late that grab outlasts it, so the next click
  // anywhere reaches that window instead. X's own grab already gives the
  // pressed window the mouse until the button is let go.
  QvSdl().SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  // A label editor leaves the screen saver to the desktop (SDL would hold
  // it off, through D-Bus, for as long as the run lasts).
  QvSdl().SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Window surfaces in plain memory, shown as they are (on X11 through
  // shared memory): SDL would otherwise try a renderer first, which costs a
  // quarter of a second per window offscreen, starts a software OpenGL with
  // its threads and JIT code on a display without a graphics card, and on
  // X11 makes the window anew, without what the window manager was told of
  // it (its frame buttons, the menu bar's kind).
  QvSdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (QvSdl().SDL_Init(SDL_INIT_VIDEO) != 0) {
    // A display that cannot be reached: carry on without one.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (QvSdl().SDL_Init(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "quorvel: no windows on the screen: %s\n", QvSdl().SDL_GetError());
      sVideo = -1;
      return false;
    }
  }
  const char* current = QvSdl().SDL_GetCurrentVideoDriver();
  sDisplay = current && std::strcmp(current, "offscreen") != 0 && std::strcmp(current, "dummy") != 0;
  if (current && std::strcmp(current, "x11") == 0) QvWatchDisplayLoss();
  // Asked once: a window manager started later finds our frames drawn.
  sSelfFramed = sDisplay && std::strcmp(current, "x11") == 0 && !QvWindowManagerRunning();
  sVideo = 1;
  std::atexit(QvSdl().SDL_Quit);
  return true;
}

bool QvVideoRunning() { return sVideo > 0; }

int QvVideoConnection(bool* queued) {
  *queued = false;
  if (!QvVideoRunning()) return -1;
  const char* driver = QvSdl().SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return -1;
  // Every window of SDL's shares its one connection.
  for (WindowPtr w : sWindows) {
    if (!w->sdl) continue;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!QvSdl().SDL_GetWindowWMInfo(w->sdl, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
    Display* display = info.info.x11.display;
    *queued = QvX11().XEventsQueued(display, QueuedAfterFlush) > 0;
    return QvX11().XConnectionNumber(display);
  }
  return -1;
}

unsigned long QvX11WindowId(WindowPtr window) {
  if (!window || !window->sdl || !QvVideoRunning()) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!QvSdl().SDL_GetWindowWMInfo(window->sdl, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<unsigned long>(info.info.x11.window);
}

bool QvDisplayNamed() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return driver && *driver ? std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0
                           : (display && *display) || (wayland && *wayland);
}

bool QvHasDisplay() {
  // With no display to reach, SDL would only start its offscreen driver,
  // which shows nothing: the answer is no without starting it.
  if (sVideo == 0 && !QvDisplayNamed()) return false;
  QvEnsureVideo();
  return sDisplay;
}

Rect QvDesktopBounds() {
  if (!QvHasDisplay()) return MakeRect(0, 0, kDesktopHeight, kDesktopWidth);
  int n = QvSdl().SDL_GetNumVideoDisplays();
  SDL_Rect all{0, 0, 0, 0};
  for (int i = 0; i < n; ++i) {
    SDL_Rect r;
    if (QvSdl().SDL_GetDisplayBounds(i, &r) != 0) continue;
    if (all.w == 0)
      all = r;
    else
      QvSdl().SDL_UnionRect(&all, &r, &all);
  }
  if (all.w == 0) return MakeRect(0, 0, kDesktopHeight, kDesktopWidth);
  return MakeRect(all.y, all.x, all.y + all.h, all.x + all.w);
}

// ---------------------------------------------------------------- records

WindowPtr NewCWindow(void*, const Rect* bounds, ConstStr255Param title, Boolean visible, short procID,
                     WindowPtr behind, Boolean goAwayFlag, long refCon) {
  if (!bounds) return nullptr;
  QvEnsureVideo();
  auto* w = new QvWindow;
  ApplyProcID(w, procID, goAwayFlag);
  int top = std::min(bounds->top, bounds->bottom), left = std::min(bounds->left, bounds->right);
  short width = ClampSide(std::abs(bounds->right - bounds->left));
  short height = ClampSide(std::abs(bounds->bottom - bounds->top));
  w->contentRect = MakeRect(top, left, std::min(top + height, 32767), std::min(left + width, 32767));
  if (!QvOpenPort(&w->port, MakeRect(0, 0, Height(w->contentRect), Width(w->contentRect)), 32)) {
    delete w;
    return nullptr;
  }
  w->port.refCon = w;
  w->refCon = refCon;
  w->title = TitleOf(title);
  w->updateRgn = NewRgn();
  CreateSDLWindow(w);

  if (behind == kQvInFront)
    sWindows.insert(sWindows.begin(), w);
  else if (behind && Listed(behind))
    sWindows.insert(std::find(sWindows.begin(), sWindows.end(), behind) + 1, w);
  else
    sWindows.push_back(w);

  if (visible) ShowWindow(w);
  return w;
}

WindowPtr NewWindow(void* storage, const Rect* bounds, ConstStr255Param title, Boolean visible, short procID,
                    WindowPtr behind, Boolean goAwayFlag, long refCon) {
  return NewCWindow(storage, bounds, title, visible, procID, behind, goAwayFlag, refCon);
}

void DisposeWindow(WindowPtr w) {
  if (!Listed(w)) return;
  bool wasActive = w == sActive;
  sWindows.erase(std::find(sWindows.begin(), sWindows.end(), w));
  if (sEvents.ForgetWindowEvents) sEvents.ForgetWindowEvents(w);
  if (sForgetControls) sForgetControls(w);
  if (w == sMenuBar.window) QvSetMenuBarWindow(nullptr, 0);
  if (wasActive) {
    sActive = nullptr;
    Activate(FrontKeyWindow());
  }
  if (QvCurrentPort() == &w->port) {
    WindowPtr front = FrontWindow();
    SetPort(front ? &front->port : nullptr);
  }
  if (w->sdl) QvDestroySDLWindow(w->sdl);
  if (w->sdl) FocusActive();
  if (auto frame = sFrames.find(w); frame != sFrames.end()) {
    QvClosePort(&frame->second);
    sFrames.erase(frame);
  }
  if (w->savedVisRgn) {
    DisposeRgn(w->port.visRgn);
    w->port.visRgn = w->savedVisRgn;
  }
  QvClosePort(&w->port);
  DisposeRgn(w->updateRgn);
  delete w;
}

void QvDisposeAllWindows() {
  while (!sWindows.empty()) DisposeWindow(sWindows.back());
  sActive = nullptr;
}

void ShowWindow(WindowPtr w) {
  if (!Listed(w) || w->visible) return;
  w->visible = true;
  w->shownChanges = ~w->port.pixelChanges;  // shown whole at the next flush
  InvalAll(w);
  if (w->sdl) {
    PlaceSDLWindow(w);
    QvSdl().SDL_ShowWindow(w->sdl);
    RestackSDL();
  }
  if (FrontWindow() == w && w->takesKeys) Activate(w);
  else if (w->sdl) FocusActive();
}

void HideWindow(WindowPtr w) {
  if (!Listed(w) || !w->visible) return;
  w->visible = false;
  if (w->sdl) QvSdl().SDL_HideWindow(w->sdl);
  if (w == sActive) {
    w->hilited = false;
    QueueActivate(w, false);
    sActive = nullptr;
    Activate(FrontKeyWindow());
  } else if (w->sdl) {
    FocusActive();
  }
}

Boolean IsWindowVisible(WindowPtr w) { return Listed(w) && w->visible; }

Boolean IsValidWindowPtr(WindowPtr w) { return Listed(w); }

OSStatus GetWindowAttributes(WindowPtr w, WindowAttributes* attributes) {
  if (!Listed(w) || !attributes) return paramErr;
  *attributes = (w->goAway ? kWindowCloseBoxAttribute : kWindowNoAttributes) |
                (w->collapseBox ? kWindowCollapseBoxAttribute : kWindowNoAttributes) |
                (w->growBox ? kWindowResizableAttribute : kWindowNoAttributes);
  return noErr;
}

OSStatus ChangeWindowAttributes(WindowPtr w, WindowAttributes setThese, WindowAttributes clearThese) {
  if (!Listed(w)) return paramErr;
  const bool collapse = setThese & kWindowCollapseBoxAttribute      ? true
                        : clearThese & kWindowCollapseBoxAttribute ? false
                                                                   : w->collapseBox;
  if (collapse != w->collapseBox) {
    w->collapseBox = collapse;
    SetFrameButtons(w);
  }
  return noErr;
}

void MoveWindow(WindowPtr w, short h, short v, Boolean front) {
  if (!Listed(w)) return;
  short width = Width(w->contentRect), height = Height(w->contentRect);
  w->contentRect = MakeRect(v, h, std::min(v + height, 32767), std::min(h + width, 32767));
  PlaceSDLWindow(w);
  if (front) SelectWindow(w);
}

void SizeWindow(WindowPtr w, short width, short height, Boolean update) {
  if (!Listed(w)) return;
  width = ClampSide(width);
  height = ClampSide(height);
  if (!QvResizePort(&w->port, width, height)) return;
  if (w->savedVisRgn) RectRgn(w->savedVisRgn, &w->port.portRect);
  w->contentRect.right = short(std::min(w->contentRect.left + width, 32767));
  w->contentRect.bottom = short(std::min(w->contentRect.top + height, 32767));
  PlaceSDLWindow(w);
  if (update) InvalAll(w);
}

// ---------------------------------------------------------------- order

void SelectWindow(WindowPtr w) {
  if (!Listed(w)) return;
  MoveInList(w, 0);
  Activate(w);  // a palette only comes forward
}

void BringToFront(WindowPtr w) {
  if (!Listed(w)) return;
  MoveInList(w, 0);
}

void QvActivateWindow(WindowPtr w) {
  if (Listed(w) && w->visible) Activate(w);
}

void SendBehind(WindowPtr w, WindowPtr behind) {
  if (!Listed(w) || w == behind) return;
  sWindows.erase(std::find(sWindows.begin(), sWindows.end(), w));
  auto at = Listed(behind) ? std::find(sWindows.begin(), sWindows.end(), behind) + 1 : sWindows.end();
  sWindows.insert(at, w);
  RestackSDL();
  if (w == sActive && FrontKeyWindow() != w) Activate(FrontKeyWindow());
}

void QvSetWindowTakesNoKeys(WindowPtr w) {
  if (!Listed(w) || !w->takesKeys) return;
  w->takesKeys = false;
  if (w->sdl) QvSetNoKeyboard(w->sdl);
  if (w == sActive) {
    w->hilited = false;
    QueueActivate(w, false);
    sActive = nullptr;
    Activate(FrontKeyWindow());
  }
}

bool QvWindowTakesKeys(WindowPtr w) { return Listed(w) && w->takesKeys; }

void HiliteWindow(WindowPtr w, Boolean hilite) {
  if (!Listed(w) || w->hilited == bool(hilite)) return;
  w->hilited = hilite;
  if (SelfFramed(w)) QvFlushWindow(w);
}

Boolean IsWindowHilited(WindowPtr w) { return Listed(w) && w->hilited; }

WindowPtr FrontWindow() {
  for (WindowPtr w : sWindows)
    if (w->visible) return w;
  return nullptr;
}

WindowPtr GetNextWindow(WindowPtr w) {
  if (!w) return sWindows.empty() ? nullptr : sWindows.front();
  auto it = std::find(sWindows.begin(), sWindows.end(), w);
  if (it == sWindows.end() || it + 1 == sWindows.end()) return nullptr;
  return *(it + 1);
}

int QvWindowCount() { return int(sWindows.size()); }

// ---------------------------------------------------------------- fields

void SetWTitle(WindowPtr w, ConstStr255Param title) {
  if (!Listed(w)) return;
  w->title = TitleOf(title);
  SetSDLTitle(w);
  if (SelfFramed(w)) QvFlushWindow(w);
}

void GetWTitle(WindowPtr w, Str255 title) {
  if (!title) return;
  title[0] = 0;
  if (!Listed(w)) return;
  size_t n = std::min<size_t>(w->title.size(), 255);
  title[0] = static_cast<unsigned char>(n);
  std::memcpy(title + 1, w->title.data(), n);
}

long GetWRefCon(WindowPtr w) { return Listed(w) ? w->refCon : 0; }
void SetWRefCon(WindowPtr w, long refCon) {
  if (Listed(w)) w->refCon = refCon;
}
QvWindowKind QvGetWindowKind(WindowPtr w) { return Listed(w) ? w->kind : kQvDocumentWindow; }

CGrafPtr GetWindowPort(WindowPtr w) { return Listed(w) ? &w->port : nullptr; }

WindowPtr GetWindowFromPort(GrafPtr port) {
  if (!port) return nullptr;
  for (WindowPtr w : sWindows)
    if (&w->port == port) return w;
  return nullptr;
}

Rect* GetWindowPortBounds(WindowPtr w, Rect* bounds) {
  if (bounds) *bounds = Listed(w) ? w->port.portRect : Rect{};
  return bounds;
}

Rect QvContentRect(WindowPtr w) { return Listed(w) ? w->contentRect : Rect{}; }

Rect QvStructureRect(WindowPtr w) { return Listed(w) ? StructureOf(w) : Rect{}; }

Rect QvTitleBarRect(WindowPtr w) {
  if (!Listed(w) || !w->titleBar) return Rect{};
  Rect s = QvStructureRect(w);
  const Rect& c = w->contentRect;
  if (w->sideTitle) return MakeRect(s.top, s.left, s.bottom, c.left - 1);
  return MakeRect(s.top, s.left, c.top, s.right);
}

Rect QvGoAwayRect(WindowPtr w) {
  if (!Listed(w) || !w->goAway) return Rect{};
  Rect t = QvTitleBarRect(w);
  short size = w->kind == kQvFloatingWindow ? kFloatGoAwaySize : kGoAwaySize;
  if (w->sideTitle) {
    int left = t.left + (Width(t) - size) / 2;
    return MakeRect(t.top + 3, left, t.top + 3 + size, left + size);
  }
  int top = t.top + (Height(t) - size) / 2;
  return MakeRect(top, t.left + 6, top + size, t.left + 6 + size);
}

Rect QvGrowRect(WindowPtr w) {
  if (!Listed(w) || !w->growBox) return Rect{};
  const Rect& c = w->contentRect;
  return MakeRect(c.bottom - kGrowBox, c.right - kGrowBox, c.bottom, c.right);
}

// ---------------------------------------------------------------- menu bar

void QvSetMenuBarWindow(WindowPtr w, short height) {
  CloseMenuBar();
  if (!Listed(w) || height <= 0) return;
  height = std::min<short>(height, 200);
  const Rect desk = QvDesktopBounds();
  if (!QvOpenPort(&sMenuBar.port, MakeRect(0, 0, height, Width(desk)), 32)) return;
  sMenuBar.portOpen = true;
  sMenuBar.window = w;
  sMenuBar.height = height;
  if (sDisplay) {
    sMenuBar.sdl = QvCreateDockWindow(desk.left, desk.top, Width(desk), height);
    if (sMenuBar.sdl) QvSdl().SDL_ShowWindow(sMenuBar.sdl);
    // Shown without a window manager, SDL gives the bar the keyboard: it
    // goes back to the active window.
    if (sActive && sActive->sdl && sActive->visible) QvSdl().SDL_SetWindowInputFocus(sActive->sdl);
  }
}

WindowPtr QvMenuBarWindow() { return sMenuBar.window; }
GrafPtr QvMenuBarPort() { return sMenuBar.portOpen ? &sMenuBar.port : nullptr; }

Rect QvMenuBarRect() {
  if (!sMenuBar.window) return Rect{};
  const Rect desk = QvDesktopBounds();
  return MakeRect(desk.top, desk.left, desk.top + sMenuBar.height, desk.left + Width(sMenuBar.port.portRect));
}

bool QvMenuBarSDLToGlobal(uint32_t id, int x, int y, Point* global) {
  if (!sMenuBar.sdl || QvSdl().SDL_GetWindowID(sMenuBar.sdl) != id) return false;
  const Rect bar = QvMenuBarRect();
  global->h = short(std::clamp(bar.left + x, -32768, 32767));
  global->v = short(std::clamp(bar.top + y, -32768, 32767));
  return true;
}

// ---------------------------------------------------------------- finding and tracking

void QvPressedInWindow(WindowPtr w, Point where) {
  if (!Listed(w) || !w->visible) return;
  // The window the user saw at that point: the window manager may have put
  // it in front of windows the list still has above it there.
  for (size_t i = 0; i < sWindows.size(); ++i) {
    WindowPtr above = sWindows[i];
    if (above == w) return;
    if (!above->visible || !InRect(where, QvStructureRect(above))) continue;
    if (IsModal(above)) {
      // A modal window stays in front: it goes back over the window that
      // was put above it.
      RestackSDL();
      return;
    }
    sWindows.erase(std::find(sWindows.begin(), sWindows.end(), w));
    sWindows.insert(sWindows.begin() + long(i), w);
    return;
  }
}

short FindWindow(Point where, WindowPtr* window) {
  if (window) *window = nullptr;
  // The bar lies above every window.
  if (sMenuBar.window && InRect(where, QvMenuBarRect())) return inMenuBar;
  for (WindowPtr w : sWindows) {
    if (!w->visible) continue;
    if (!InRect(where, QvStructureRect(w))) continue;
    if (window) *window = w;
    if (InRect(where, QvGoAwayRect(w))) return inGoAway;
    if (InRect(where, QvTitleBarRect(w))) return inDrag;
    if (InRect(where, QvGrowRect(w))) return inGrow;
    if (InRect(where, w->contentRect)) return inContent;
    return w->titleBar ? inDrag : inContent;  // the border
  }
  return inDesk;
}

void DragWindow(WindowPtr w, Point start, const Rect* limit) {
  if (!Listed(w)) return;
  TrackPress();
  Point end = MouseGlobal();
  if (limit && !InRect(end, *limit)) return;
  int dh = end.h - start.h, dv = end.v - start.v;
  if (dh == 0 && dv == 0) return;
  MoveWindow(w, short(std::clamp(w->contentRect.left + dh, -32000, 32000)),
             short(std::clamp(w->contentRect.top + dv, -32000, 32000)), false);
}

Boolean TrackGoAway(WindowPtr w, Point) {
  if (!Listed(w) || !w->goAway) return false;
  TrackPress();
  return InRect(MouseGlobal(), QvGoAwayRect(w));
}

long GrowWindow(WindowPtr w, Point start, const Rect* sizeLimits) {
  if (!Listed(w)) return 0;
  TrackPress();
  Point end = MouseGlobal();
  int width = Width(w->contentRect) + end.h - start.h;
  int height = Height(w->contentRect) + end.v - start.v;
  int minW = 1, minH = 1, maxW = kQvMaxWindowSide, maxH = kQvMaxWindowSide;
  if (sizeLimits) {
    minW = std::max<int>(1, sizeLimits->left);
    minH = std::max<int>(1, sizeLimits->top);
    maxW = std::max<int>(minW, std::min<int>(kQvMaxWindowSide, sizeLimits->right));
    maxH = std::max<int>(minH, std::min<int>(kQvMaxWindowSide, sizeLimits->bottom));
  }
  width = std::clamp(width, minW, maxW);
  height = std::clamp(height, minH, maxH);
  if (width == Width(w->contentRect) && height == Height(w->contentRect)) return 0;
  return (long(height) << 16) | long(width);
}

// ---------------------------------------------------------------- updates

void InvalWindowRect(WindowPtr w, const Rect* bounds) {
  if (!Listed(w) || !bounds) return;
  Rect c = LocalToContent(w, *bounds);
  if (EmptyRect(&c)) return;
  RgnHandle r = NewRgn();
  RectRgn(r, &c);
  UnionRgn(w->updateRgn, r, w->updateRgn);
  DisposeRgn(r);
  w->updatePending = true;
}

void ValidWindowRect(WindowPtr w, const Rect* bounds) {
  if (!Listed(w) || !bounds) return;
  Rect c = LocalToContent(w, *bounds);
  RgnHandle r = NewRgn();
  RectRgn(r, &c);
  DiffRgn(w->updateRgn, r, w->updateRgn);
  DisposeRgn(r);
}

void InvalWindowRgn(WindowPtr w, RgnHandle region) {
  if (!Listed(w) || !region || EmptyRgn(region)) return;
  RgnHandle r = NewRgn();
  CopyRgn(region, r);
  OffsetRgn(r, short(-w->port.portRect.left), short(-w->port.portRect.top));
  UnionRgn(w->updateRgn, r, w->updateRgn);
  DisposeRgn(r);
  w->updatePending = true;
}

void ValidWindowRgn(WindowPtr w, RgnHandle region) {
  if (!Listed(w) || !region) return;
  RgnHandle r = NewRgn();
  CopyRgn(region, r);
  OffsetRgn(r, short(-w->port.portRect.left), short(-w->port.portRect.top));
  DiffRgn(w->updateRgn, r, w->updateRgn);
  DisposeRgn(r);
}

void GetWindowUpdateRgn(WindowPtr w, RgnHandle region) {
  if (!region) return;
  if (!Listed(w)) {
    SetEmptyRgn(region);
    return;
  }
  CopyRgn(w->updateRgn, region);
  OffsetRgn(region, w->port.portRect.left, w->port.portRect.top);
}

void BeginUpdate(WindowPtr w) {
  if (!Listed(w) || w->savedVisRgn) return;
  RgnHandle vis = NewRgn();
  CopyRgn(w->updateRgn, vis);
  OffsetRgn(vis, w->port.portRect.left, w->port.portRect.top);
  if (w->port.visRgn) SectRgn(vis, w->port.visRgn, vis);
  w->savedVisRgn = w->port.visRgn ? w->port.visRgn : NewRgn();
  w->port.visRgn = vis;
  SetEmptyRgn(w->updateRgn);
  w->updatePending = false;
}

void EndUpdate(WindowPtr w) {
  if (!Listed(w) || !w->savedVisRgn) return;
  DisposeRgn(w->port.visRgn);
  w->port.visRgn = w->savedVisRgn;
  w->savedVisRgn = nullptr;
  QvFlushWindow(w);
}

WindowPtr QvWindowOwingUpdate() {
  for (WindowPtr w : sWindows)
    if (w->visible && w->updatePending && !EmptyRgn(w->updateRgn)) return w;
  return nullptr;
}

void QvUpdateDelivered(WindowPtr w) {
  if (Listed(w)) w->updatePending = false;
}

// ---------------------------------------------------------------- showing

void QvFlushWindow(WindowPtr w) {
  if (!Listed(w) || !w->sdl || !w->visible) return;
  SDL_Surface* target = QvSdl().SDL_GetWindowSurface(w->sdl);
  if (!target) return;
  w->shownChanges = w->port.pixelChanges;
  if (SelfFramed(w) && DrawFrame(w)) {
    BlitPort(&sFrames[w], target, 0, 0);
    const Rect s = StructureOf(w);
    BlitPort(&w->port, target, w->contentRect.left - s.left, w->contentRect.top - s.top);
  } else {
    BlitPort(&w->port, target, 0, 0);
  }
  QvSdl().SDL_UpdateWindowSurface(w->sdl);
}

void QDFlushPortBuffer(GrafPtr port, RgnHandle) {
  if (port && port == QvMenuBarPort()) {
    if (sMenuBar.sdl) QvShowPortInSDLWindow(port, sMenuBar.sdl);
    return;
  }
  if (WindowPtr w = GetWindowFromPort(port)) QvFlushWindow(w);
}

void QvFlushAllWindows() {
  // Only what changed since it was shown: an idle wait copies nothing.
  for (WindowPtr w : sWindows)
    if (w->visible && w->shownChanges != w->port.pixelChanges) QvFlushWindow(w);
}

void QvShowPortInSDLWindow(GrafPtr port, SDL_Window* window) {
  if (!port || !window) return;
  SDL_Surface* target = QvSdl().SDL_GetWindowSurface(window);
  if (!target) return;
  BlitPort(port, target, 0, 0);
  QvSdl().SDL_UpdateWindowSurface(window);
}

bool QvSaveWindowPNG(WindowPtr w, const char* path) {
  if (!Listed(w) || !path) return false;
  return QvSavePortPNG(&w->port, path);
}

void QvDestroySDLWindow(SDL_Window* sdl) {
  if (!sdl) return;
  if (sDisplay) {
    // Without a window manager SDL gave the window the keyboard when it
    // showed it, and the X server lets the keyboard go nowhere when it goes:
    // keys typed until we hand it on would be lost. So it goes to the active
    // window first.
    if (sActive && sActive->sdl && sActive->sdl != sdl && sActive->visible)
      QvSdl().SDL_SetWindowInputFocus(sActive->sdl);
    // Keys typed into this window until then are read while SDL still knows
    // it: it drops the events of a window it no longer knows.
    QvSyncWindowServer(sdl);
    QvSdl().SDL_PumpEvents();
  }
  QvSdl().SDL_DestroyWindow(sdl);
}

// ---------------------------------------------------------------- SDL window events

void QvLetKeyboardGo() { sFocusWanted = nullptr; }

bool QvPursueKeyboardFocus() {
  if (!sFocusWanted) return false;
  const auto now = Clock::now();
  if (sFocusWanted != sActive || !Listed(sFocusWanted) || !sFocusWanted->visible || !sFocusWanted->sdl ||
      now > sFocusUntil) {
    sFocusWanted = nullptr;
    return false;
  }
  // Until the active window itself has the keyboard: keys typed into
  // another of ours reach the queue too, but the desktop shows that other
  // one as the window that takes them (a window manager gives the keyboard
  // to a window it maps, or back to the one before, while the active one is
  // still being framed). A press on another window of ours that takes keys
  // makes that one active, which ends the pursuit.
  if (QvSdl().SDL_GetKeyboardFocus() == sFocusWanted->sdl) {
    sFocusWanted = nullptr;
    return false;
  }
  if (now - sFocusAsked >= kFocusRetry) {
    QvRefocusWindow(sFocusWanted->sdl);
    sFocusAsked = now;
  }
  return true;
}

bool QvServerPointerNow(QvServerPointer* out) {
  if (!sDisplay) return false;
  for (WindowPtr w : sWindows)
    if (w->sdl) return QvQueryServerPointer(w->sdl, out);
  return false;
}

bool QvSendServerRelease(int x, int y) {
  if (!sDisplay) return false;
  for (WindowPtr w : sWindows)
    if (w->sdl) {
      const Point origin = QvSDLWindowOrigin(w);
      QvSendButtonRelease(w->sdl, x - origin.h, y - origin.v, x, y);
      return true;
    }
  return false;
}

void QvKeyboardToActiveWindow() {
  if (!sDisplay || !sActive || !sActive->sdl || !sActive->visible) return;
  if (QvSdl().SDL_GetKeyboardFocus() != sActive->sdl) QvRefocusWindow(sActive->sdl);
}

Point QvSDLWindowOrigin(WindowPtr w) {
  if (!Listed(w)) return Point{};
  const Rect a = SDLArea(w);
  return Point{a.top, a.left};
}

WindowPtr QvWindowFromSDLID(uint32_t id) {
  for (WindowPtr w : sWindows)
    if (w->sdl && QvSdl().SDL_GetWindowID(w->sdl) == id) return w;
  return nullptr;
}

void QvHandleSDLWindowEvent(const SDL_Event& e) {
  if (e.type != SDL_WINDOWEVENT) return;
  if (sMenuBar.sdl && e.window.windowID == QvSdl().SDL_GetWindowID(sMenuBar.sdl)) {
    if (e.window.event == SDL_WINDOWEVENT_EXPOSED) QvShowPortInSDLWindow(&sMenuBar.port, sMenuBar.sdl);
    return;
  }
  WindowPtr w = QvWindowFromSDLID(e.window.windowID);
  if (!w) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_MOVED: {
      // The window manager moved it (its own title bar). Without a display
      // nothing but the layer moves windows.
      if (!sDisplay) break;
      short width = Width(w->contentRect), height = Height(w->contentRect);
      const Rect area = SDLArea(w);
      int top = e.window.data2 + w->contentRect.top - area.top, left = e.window.data1 + w->contentRect.left - area.left;
      w->contentRect = MakeRect(top, left, std::min(top + height, 32767), std::min(left + width, 32767));
      break;
    }
    case SDL_WINDOWEVENT_EXPOSED: QvFlushWindow(w); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // Another of our windows took the keyboard (the window manager
      // activated it, or another program gave it the focus) while a modal
      // window is the active one: that one comes back in front of them all,
      // with the keyboard, as the user cannot go on without answering it.
      if (w != sActive && IsModal(sActive) && sActive->visible) FocusActive();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      // The window manager's close button is a click in the close box.
      if (w->goAway) {
        Rect box = QvGoAwayRect(w);
        Point p{short((box.top + box.bottom) / 2), short((box.left + box.right) / 2)};
        if (sEvents.PostClick) sEvents.PostClick(p);
      }
      break;
    default: break;
  }
}
