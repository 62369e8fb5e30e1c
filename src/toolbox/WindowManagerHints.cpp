// What the toolbox tells an X11 window manager about its windows beyond what
// SDL says: the buttons of a titled window's frame and the menu bar's kind;
// and whether a window manager runs at all.
// Kept apart from the window layer, as Xlib's names clash with the classic
// ones. Elsewhere than on X11 nothing is done.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "toolbox/SdlLibrary.h"
#include "toolbox/X11Library.h"
#include "toolbox/WindowManagerHints.h"

namespace {

// _MOTIF_WM_HINTS, the one property every common window manager reads for
// the functions and decorations of a frame.
struct MotifHints {
  unsigned long flags, functions, decorations;
  long inputMode;
  unsigned long status;
};
constexpr unsigned long kHintFunctions = 1, kHintDecorations = 2;
constexpr unsigned long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;
constexpr unsigned long kDecorBorder = 2, kDecorResizeHandle = 4, kDecorTitle = 8, kDecorMenu = 16,
                        kDecorMinimize = 32, kDecorMaximize = 64;

bool X11Of(SDL_Window* sdl, Display** display, Window* window) {
  const auto getInfo = reinterpret_cast<decltype(&::SDL_GetWindowWMInfo)>(QvSdlSymbol("SDL_GetWindowWMInfo"));
  if (!sdl || !getInfo) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!getInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *window = info.info.x11.window;
  return *display && *window;
}

// A window the window manager never gives the keyboard to: no input hint,
// and no WM_TAKE_FOCUS among its protocols (which would ask SDL to take the
// focus itself).
void TakesNoKeyboard(Display* display, Window window) {
  if (XWMHints* wm = QvX11().XGetWMHints(display, window)) {
    wm->flags |= InputHint;
    wm->input = False;
    QvX11().XSetWMHints(display, window, wm);
    QvX11().XFree(wm);
  }
  const Atom protocols = QvX11().XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom takeFocus = QvX11().XInternAtom(display, "WM_TAKE_FOCUS", False);
  const std::vector<unsigned long> listed = QvX11LongProperty(display, window, protocols, XA_ATOM, 64);
  std::vector<Atom> kept;
  for (const unsigned long atom : listed)
    if (atom != takeFocus) kept.push_back(atom);
  if (kept.size() != listed.size())
    QvX11().XChangeProperty(display, window, protocols, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(kept.data()), int(kept.size()));
  QvX11().XFlush(display);
}

}  // namespace

void QvSetFrameButtons(SDL_Window* sdl, bool close, bool grow, bool zoom, bool minimise) {
  Display* display;
  Window window;
  if (!X11Of(sdl, &display, &window)) return;
  // The frame offers what the classic frame offers: a window moves, may close,
  // and grows or zooms only when it has a grow box or a zoom box. Minimising
  // is the desktop's own and stays unless the window gave up its collapse
  // box. A narrow window keeps the room of the buttons it has no use for for
  // its title.
  MotifHints hints{};
  hints.flags = kHintFunctions | kHintDecorations;
  hints.functions = kFuncMove;
  hints.decorations = kDecorBorder | kDecorTitle | kDecorMenu;
  if (minimise) {
    hints.functions |= kFuncMinimize;
    hints.decorations |= kDecorMinimize;
  }
  if (close) hints.functions |= kFuncClose;
  if (grow) {
    hints.functions |= kFuncResize;
    hints.decorations |= kDecorResizeHandle;
  }
  if (grow || zoom) {
    hints.functions |= kFuncMaximize;
    hints.decorations |= kDecorMaximize;
  }
  const Atom property = QvX11().XInternAtom(display, "_MOTIF_WM_HINTS", False);
  QvX11().XChangeProperty(display, window, property, property, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&hints), 5);
  QvX11().XFlush(display);
}

SDL_Window* QvCreateDockWindow(int x, int y, int width, int height) {
  // A dock: the window manager keeps it above the other windows, without a
  // frame, and does not take the keyboard from the window in front for it.
  QvSdl().SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DOCK");
  SDL_Window* sdl =
      QvSdl().SDL_CreateWindow("", x, y, width, height, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
  QvSdl().SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "");
  Display* display;
  Window window;
  if (X11Of(sdl, &display, &window)) TakesNoKeyboard(display, window);
  return sdl;
}

void QvSetNoKeyboard(SDL_Window* sdl) {
  Display* display;
  Window window;
  if (X11Of(sdl, &display, &window)) TakesNoKeyboard(display, window);
}

void QvSetModalHints(SDL_Window* sdl) {
  Display* display;
  Window window;
  if (!X11Of(sdl, &display, &window)) return;
  // Transient for the root window: for every window of its group (SDL puts
  // all of a program's windows in one), as EWMH window managers take it.
  const unsigned long root = DefaultRootWindow(display);
  QvX11().XChangeProperty(display, window, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&root), 1);
  const Atom type = QvX11().XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  const unsigned long dialog = QvX11().XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  QvX11().XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&dialog), 1);
  // Modal, beside the states SDL gave it.
  const Atom state = QvX11().XInternAtom(display, "_NET_WM_STATE", False);
  const unsigned long modal = QvX11().XInternAtom(display, "_NET_WM_STATE_MODAL", False);
  std::vector<unsigned long> states = QvX11LongProperty(display, window, state, XA_ATOM, 32);
  if (std::find(states.begin(), states.end(), modal) == states.end()) states.push_back(modal);
  QvX11().XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(states.data()), int(states.size()));
  QvX11().XFlush(display);
}

void QvRaiseWindowOnly(SDL_Window* sdl) {
  Display* display;
  Window window;
  if (!X11Of(sdl, &display, &window)) {
    if (sdl) QvSdl().SDL_RaiseWindow(sdl);
    return;
  }
  QvX11().XRaiseWindow(display, window);
  QvX11().XFlush(display);
}

void QvSyncWindowServer(SDL_Window* sdl) {
  Display* display;
  Window window;
  if (X11Of(sdl, &display, &window)) QvX11().XSync(display, False);
}

void QvRefocusWindow(SDL_Window* sdl) {
  Display* display;
  Window window;
  if (!X11Of(sdl, &display, &window)) return;
  QvX11().XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
  QvX11().XSetInputFocus(display, window, RevertToParent, CurrentTime);
  QvX11().XFlush(display);
}

bool QvQueryServerPointer(SDL_Window* sdl, QvServerPointer* out) {
  Display* display;
  Window window;
  if (!out || !X11Of(sdl, &display, &window)) return false;
  Window root, child;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!QvX11().XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask))
    return false;
  // The modifier bits that hold Alt and Super: Mod1 and Mod4 on common
  // layouts, looked up in the server's modifier map once.
  static Display* mapped = nullptr;
  static unsigned int alt = 0, super = 0;
  if (mapped != display) {
    mapped = display;
    alt = super = 0;
  }
  if (XModifierKeymap* map = alt || super ? nullptr : QvX11().XGetModifierMapping(display)) {
    const KeyCode altKeys[] = {QvX11().XKeysymToKeycode(display, XK_Alt_L), QvX11().XKeysymToKeycode(display, XK_Alt_R)};
    const KeyCode superKeys[] = {QvX11().XKeysymToKeycode(display, XK_Super_L),
                                 QvX11().XKeysymToKeycode(display, XK_Super_R)};
    for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier) {
      for (int k = 0; k < map->max_keypermod; ++k) {
        const KeyCode code = map->modifiermap[modifier * map->max_keypermod + k];
        if (code == 0) continue;
        for (KeyCode a : altKeys)
          if (a && code == a) alt |= 1u << modifier;
        for (KeyCode s : superKeys)
          if (s && code == s) super |= 1u << modifier;
      }
    }
    QvX11().XFreeModifiermap(map);
  }
  out->x = rootX;
  out->y = rootY;
  out->button = (mask & Button1Mask) != 0;
  out->shift = (mask & ShiftMask) != 0;
  out->control = (mask & ControlMask) != 0;
  out->alt = (mask & alt) != 0;
  out->super = (mask & super) != 0;
  out->capsLock = (mask & LockMask) != 0;
  return true;
}

void QvSendButtonRelease(SDL_Window* sdl, int x, int y, int rootX, int rootY) {
  Display* display;
  Window window;
  if (!X11Of(sdl, &display, &window)) return;
  XEvent release{};
  release.xbutton.type = ButtonRelease;
  release.xbutton.display = display;
  release.xbutton.window = window;
  release.xbutton.root = DefaultRootWindow(display);
  release.xbutton.time = CurrentTime;
  release.xbutton.x = x;
  release.xbutton.y = y;
  release.xbutton.x_root = rootX;
  release.xbutton.y_root = rootY;
  release.xbutton.state = Button1Mask;
  release.xbutton.button = Button1;
  release.xbutton.same_screen = True;
  QvX11().XSendEvent(display, window, False, ButtonReleaseMask, &release);
  QvX11().XFlush(display);
}

bool QvWindowManagerRunning() {
  if (!QvX11Available()) return false;
  Display* display = QvX11().XOpenDisplay(nullptr);
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  bool running = false;
  // An EWMH window manager names its check window on the root window.
  const Atom check = QvX11().XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check != None) {
    const std::vector<unsigned long> window = QvX11LongProperty(display, root, check, XA_WINDOW, 1);
    running = window.size() == 1 && window[0] != 0;
  }
  // Any other holds the manager selection of its screen.
  if (!running) {
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
    const Atom owner = QvX11().XInternAtom(display, selection.c_str(), True);
    running = owner != None && QvX11().XGetSelectionOwner(display, owner) != None;
  }
  QvX11().XCloseDisplay(display);
  return running;
}

bool QvRingServerBell() {
  if (!QvX11Available()) return false;
  Display* display = QvX11().XOpenDisplay(nullptr);
  if (!display) return false;
  QvX11().XBell(display, 0);
  QvX11().XCloseDisplay(display);  // flushes the request
  return true;
}
