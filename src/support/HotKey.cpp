// The global hot key and window switching over Xlib. The application keeps
// a connection of its own to the X server (apart from the one its windows
// use): it grabs Control plus the key on the root window there, and finds
// and raises top-level windows by their EWMH properties.
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/Desktop.h"
#include "toolbox/DisplayLoss.h"
#include "toolbox/Fonts.h"
#include "toolbox/Sound.h"
#include "toolbox/Windows.h"
#include "toolbox/X11Library.h"

unsigned long gPSN = 0;
int gg = 0;
EventHotKeyID gMyHotKeyID = {FOUR_CHAR_CODE("QVLT"), 1};
unsigned char keycodes[256];
unsigned char keycodes2[256];

namespace {

// The characters of the US layout's keys by key code 0 to 50; 0 where the
// key types no character of its own (Return 36, Tab 48, Backspace 51).
constexpr char kUsKeys[] = "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\0lj'k;\\,/nm.\0 `";
static_assert(sizeof kUsKeys - 1 == 51);

// Escape, the arrow keys and forward Delete: the characters the keyboard
// layer gives them, with their key codes.
constexpr unsigned char kControlKeys[][2] = {{27, 53}, {28, 123}, {29, 124}, {30, 126}, {31, 125}, {127, 117}};

// F1 to F15.
constexpr unsigned char kFunctionKeys[15] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113};
constexpr unsigned char kF5 = 96;
// The character the keyboard layer gives every function key.
constexpr unsigned char kFunctionKeyChar = 16;

Display* sDisplay = nullptr;
bool sUnavailableSaid = false;
bool sGrabFailed = false;

// The lock modifiers a grab must also cover, or the key would not be seen
// while Caps Lock or Num Lock is on.
constexpr unsigned kLockCombinations[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

bool WaylandSession() {
  const char* type = std::getenv("XDG_SESSION_TYPE");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (type && std::strcmp(type, "wayland") == 0) || (wayland && *wayland);
}

// The connection, opened on first use; null where there is no X11 display,
// which is said once.
Display* Connection() {
  if (sDisplay) return sDisplay;
  const char* name = std::getenv("DISPLAY");
  if (name && *name && !WaylandSession() && QvX11Available()) sDisplay = QvX11().XOpenDisplay(nullptr);
  if (sDisplay) QvWatchDisplayLoss();
  if (!sDisplay && !sUnavailableSaid) {
    sUnavailableSaid = true;
    std::fprintf(stderr,
                 "quorvel: the desktop offers no global hot key or window switching here (they need an X11 "
                 "display); the rest works as usual\n");
  }
  return sDisplay;
}

int NoteGrabError(Display*, XErrorEvent*) {
  sGrabFailed = true;
  return 0;
}

Atom AtomOf(Display* d, const char* name) { return QvX11().XInternAtom(d, name, False); }

// A window property of 32-bit items.
std::vector<unsigned long> LongProperty(Display* d, Window w, const char* name, Atom type) {
  return QvX11LongProperty(d, w, AtomOf(d, name), type, 4096);
}

std::string WindowName(Display* d, Window w) {
  std::string name;
  Atom actualType;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (QvX11().XGetWindowProperty(d, w, AtomOf(d, "_NET_WM_NAME"), 0, 1024, False, AtomOf(d, "UTF8_STRING"), &actualType,
                         &format, &count, &after, &data) == Success &&
      data && format == 8)
    name.assign(reinterpret_cast<const char*>(data), count);
  if (data) QvX11().XFree(data);
  if (!name.empty()) return name;
  char* plain = nullptr;
  if (QvX11().XFetchName(d, w, &plain) && plain) name = plain;
  if (plain) QvX11().XFree(plain);
  return name;
}

bool IsOurs(Display* d, Window w) {
  const std::vector<unsigned long> pid = LongProperty(d, w, "_NET_WM_PID", XA_CARDINAL);
  return !pid.empty() && pid[0] == static_cast<unsigned long>(getpid());
}

// The application windows, bottom to top: the window manager's client list
// when there is one, else the mapped children of the root.
std::vector<Window> TopLevelWindows(Display* d) {
  const Window root = DefaultRootWindow(d);
  std::vector<unsigned long> clients = LongProperty(d, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  if (clients.empty()) clients = LongProperty(d, root, "_NET_CLIENT_LIST", XA_WINDOW);
  std::vector<Window> out(clients.begin(), clients.end());
  if (!out.empty()) return out;
  Window rootOut, parent, *children = nullptr;
  unsigned count = 0;
  if (QvX11().XQueryTree(d, root, &rootOut, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (QvX11().XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) out.push_back(children[i]);
    }
  }
  if (children) QvX11().XFree(children);
  return out;
}

// The top-level window that holds w (w itself when its parent is the root).
Window TopLevelOf(Display* d, Window w) {
  const Window root = DefaultRootWindow(d);
  for (int depth = 0; w && w != root && depth < 64; ++depth) {
    Window rootOut, parent, *children = nullptr;
    unsigned count = 0;
    if (!QvX11().XQueryTree(d, w, &rootOut, &parent, &children, &count)) return 0;
    if (children) QvX11().XFree(children);
    if (parent == root) return w;
    w = parent;
  }
  return 0;
}

// The window in front: the window manager's active window, or without one
// the top-level window that holds the keyboard focus.
Window FrontWindowOfDesktop(Display* d) {
  const std::vector<unsigned long> active = LongProperty(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  if (!active.empty() && active[0]) return active[0];
  Window focus = 0;
  int revert;
  QvX11().XGetInputFocus(d, &focus, &revert);
  if (focus == None || focus == PointerRoot) return 0;
  return TopLevelOf(d, focus);
}

bool HasWindowManager(Display* d) {
  return !LongProperty(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

// Brings a window forward: through the window manager (an EWMH request)
// when there is one, else by raising it and giving it the focus.
void Activate(Display* d, Window w) {
  if (HasWindowManager(d)) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = AtomOf(d, "_NET_ACTIVE_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // from a pager: the request is not refused as focus stealing
    e.xclient.data.l[1] = CurrentTime;
    QvX11().XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  } else {
    QvX11().XRaiseWindow(d, w);
    QvX11().XSetInputFocus(d, w, RevertToParent, CurrentTime);
  }
  QvX11().XFlush(d);
}

void Ungrab(Display* d) {
  if (!gg) return;
  for (unsigned locks : kLockCombinations) QvX11().XUngrabKey(d, gg, ControlMask | locks, DefaultRootWindow(d));
  gg = 0;
}

}  // namespace

void initKeyCodes() {
  std::fill(std::begin(keycodes), std::end(keycodes), kNoKeyCode);
  for (unsigned char code = 0; code < sizeof kUsKeys - 1; ++code)
    if (kUsKeys[code]) keycodes[static_cast<unsigned char>(kUsKeys[code])] = code;
  for (const auto& [c, code] : kControlKeys) keycodes[c] = code;
  std::copy(std::begin(kFunctionKeys), std::end(kFunctionKeys), keycodes);
}

void initKeyCodes2() {
  initKeyCodes();
  std::fill(std::begin(keycodes2), std::end(keycodes2), 0);
  for (int c = 15; c < 256; ++c)
    if (keycodes[c] != kNoKeyCode) keycodes2[keycodes[c]] = static_cast<unsigned char>(c);
  for (int n = 0; n < 15; ++n) keycodes2[keycodes[n]] = kFunctionKeyChar;
}

int installEventHandler() { return 0; }

void GetQuorvelProcess() { gPSN = 0; }

int QvDesktopServices() { return Connection() ? 1 : 0; }

void SetHotKey(const char* key) {
  initKeyCodes();
  initKeyCodes2();
  Display* d = Connection();
  if (!d) return;
  Ungrab(d);
  const std::string text = key ? key : "";
  unsigned char virtualCode = kF5;
  if (text.size() == 1) {
    const unsigned char lower = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(text[0])));
    // A character no key types (or one of the first 15, which name the
    // function keys) leaves F5.
    if (lower >= 15 && keycodes[lower] != kNoKeyCode) virtualCode = keycodes[lower];
  } else if (text.size() >= 2 && text[0] == 'F' && std::isdigit(static_cast<unsigned char>(text[1]))) {
    const int n = std::atoi(text.c_str() + 1);
    if (n >= 1 && n <= 15) virtualCode = keycodes[n - 1];
  }
  // The X key of that code: a function key, or the key of the character
  // (X names the printable Latin-1 characters by their own codes).
  KeySym sym = XK_F5;
  const unsigned char* f = std::find(std::begin(kFunctionKeys), std::end(kFunctionKeys), virtualCode);
  if (f != std::end(kFunctionKeys)) {
    sym = XK_F1 + KeySym(f - kFunctionKeys);
  } else if (const unsigned char c = keycodes2[virtualCode]; c >= 32 && c < 127) {
    sym = c;
  }
  const KeyCode code = QvX11().XKeysymToKeycode(d, sym);
  if (!code) return;
  // A key another client holds already cannot be grabbed: the application
  // then simply has no hot key, as the failure is not reported.
  sGrabFailed = false;
  XErrorHandler previous = QvX11().XSetErrorHandler(NoteGrabError);
  for (unsigned locks : kLockCombinations)
    QvX11().XGrabKey(d, code, ControlMask | locks, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync);
  QvX11().XSync(d, False);
  QvX11().XSetErrorHandler(previous);
  gg = code;
  if (sGrabFailed) Ungrab(d);
  QvX11().XSync(d, False);
}

void UnregisterHotKey() {
  if (!sDisplay) return;
  Ungrab(sDisplay);
  QvX11().XCloseDisplay(sDisplay);
  sDisplay = nullptr;
}

bool QvPollHotKey() {
  if (!sDisplay || !gg) return false;
  bool pressed = false;
  while (QvX11().XPending(sDisplay)) {
    XEvent e;
    QvX11().XNextEvent(sDisplay, &e);
    if (e.type == KeyPress && e.xkey.keycode == static_cast<unsigned>(gg) && (e.xkey.state & ControlMask)) {
      pressed = true;
      HotKeyEventHandler();
    }
  }
  return pressed;
}

int HotKeyEventHandler() {
  SwitchToQuorvel();
  return 0;
}

void SwitchToQuorvel() {
  Display* d = Connection();
  if (!d) return;
  const Window front = FrontWindowOfDesktop(d);
  if (front && IsOurs(d, front)) {
    SysBeep(6);
    return;
  }
  std::vector<Window> ours;
  for (Window w : TopLevelWindows(d))
    if (IsOurs(d, w)) ours.push_back(w);
  if (ours.empty()) return;
  gPSN = front;
  // Bottom to top, so that the windows keep their order among themselves.
  for (Window w : ours) Activate(d, w);
}

void SwitchBack() {
  if (!gPSN) return;
  Display* d = Connection();
  if (!d) return;
  // A window of ours that was just made active (the one under a panel that
  // closed) would otherwise take the keyboard back a moment later.
  QvLetKeyboardGo();
  Activate(d, gPSN);
}

void SwitchToApp(unsigned char* name) {
  if (!name) return;
  const size_t length = name[0];
  name[length + 1] = 0;
  Display* d = Connection();
  if (!d) return;
  const std::string wanted = MacRomanToUtf8(name + 1, length);
  for (Window w : TopLevelWindows(d)) {
    if (WindowName(d, w) == wanted) {
      Activate(d, w);
      return;
    }
  }
}
