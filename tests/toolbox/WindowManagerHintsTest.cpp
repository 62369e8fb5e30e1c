// What the layer tells an X11 window manager, read back from an X server of
// the test's own: a narrow window without grow or zoom box offers only the
// frame buttons it has (so that its title keeps their room), a window with a
// grow box may be resized and maximised, one that gave up its collapse box
// cannot be minimised, and the menu bar is a dock that
// never takes the keyboard, across the top of the screen. With no window
// manager on the server, the layer draws the frames with their titles itself.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "toolbox/Events.h"
#include "toolbox/SdlLibrary.h"
#include "toolbox/Sound.h"
#include "toolbox/Windows.h"

namespace {

constexpr unsigned long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;

// The top-level windows of the server (no window manager runs: they are the
// root's children).
std::vector<Window> TopLevel(Display* d) {
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  std::vector<Window> out;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) out.assign(children, children + n);
  if (children) XFree(children);
  return out;
}

// A property of 32-bit items (longs on the client side).
std::vector<unsigned long> Longs(Display* d, Window w, const char* name) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 64, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 32)
    out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
  if (data) XFree(data);
  return out;
}

std::string Name(Display* d, Window w) {
  char* name = nullptr;
  std::string out;
  if (XFetchName(d, w, &name) && name) out = name;
  if (name) XFree(name);
  return out;
}

Window Named(Display* d, const std::string& name) {
  for (Window w : TopLevel(d))
    if (Name(d, w) == name) return w;
  return 0;
}

WindowPtr MakeWindow(short left, short width, const char* title, short procID) {
  Str255 t;
  t[0] = static_cast<unsigned char>(std::strlen(title));
  std::memcpy(t + 1, title, t[0]);
  const Rect bounds{50, left, 330, short(left + width)};
  return NewCWindow(nullptr, &bounds, t, true, procID, kQvInFront, true, 0);
}

// The windows are made in a child process, which ends (without its exit
// handlers) before the X server does: SDL would otherwise find its server
// gone when the process ends.
class WindowsInChild {
 public:
  explicit WindowsInChild(const std::function<bool()>& make) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(go_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(go_[1]);
      const char made = make() ? '1' : '0';
      if (write(ready[1], &made, 1) != 1) _exit(1);
      char c;
      while (read(go_[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(go_[0]);
    char made = '0';
    made_ = pid_ > 0 && read(ready[0], &made, 1) == 1 && made == '1';
    close(ready[0]);
  }
  ~WindowsInChild() {
    close(go_[1]);  // the child ends
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool made() const { return made_; }

 private:
  pid_t pid_ = -1;
  int go_[2] = {-1, -1};
  bool made_ = false;
};

// The tests' own X server, which the layer reaches through DISPLAY.
class WindowManagerHints : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ok()) << "Xvfb could not be started";
    setenv("DISPLAY", server.display().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
  }
  qvtest::Xvfb server;
  qvtest::EnvironmentGuard guard{{"DISPLAY", "SDL_VIDEODRIVER"}};
};

TEST_F(WindowManagerHints, FramesOfferTheirButtonsAndTheMenuBarIsADock) {
  WindowsInChild child([] {
    WindowPtr narrow = MakeWindow(10, 140, "Narrow", noGrowDocProc);
    WindowPtr growing = MakeWindow(300, 300, "Growing", documentProc);
    WindowPtr fixed = MakeWindow(650, 140, "Fixed", noGrowDocProc);
    if (!narrow || !growing || !fixed || !QvHasDisplay()) return false;
    if (ChangeWindowAttributes(fixed, kWindowNoAttributes, kWindowCollapseBoxAttribute) != noErr) return false;
    QvSetMenuBarWindow(narrow, 20);
    return true;
  });
  ASSERT_TRUE(child.made()) << "no windows on the X server";

  Display* d = XOpenDisplay(server.display().c_str());
  ASSERT_NE(d, nullptr);
  struct Case {
    const char* title;
    unsigned long has, hasNot;
  } cases[] = {
      {"Narrow", kFuncMove | kFuncMinimize | kFuncClose, kFuncResize | kFuncMaximize},
      {"Growing", kFuncMove | kFuncMinimize | kFuncClose | kFuncResize | kFuncMaximize, 0},
      {"Fixed", kFuncMove | kFuncClose, kFuncMinimize | kFuncResize | kFuncMaximize},
  };
  for (const Case& c : cases) {
    const Window w = Named(d, c.title);
    ASSERT_NE(w, 0u) << c.title;
    const std::vector<unsigned long> hints = Longs(d, w, "_MOTIF_WM_HINTS");
    ASSERT_GE(hints.size(), 3u) << c.title;
    EXPECT_TRUE(hints[0] & 1) << c.title << ": the functions are given";
    EXPECT_EQ(hints[1] & c.has, c.has) << c.title;
    EXPECT_EQ(hints[1] & c.hasNot, 0u) << c.title;
  }

  // The bar: the one dock, as wide as the screen, at its top, and it never
  // takes the keyboard.
  const Atom dockType = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
  int docks = 0;
  for (Window w : TopLevel(d)) {
    const std::vector<unsigned long> type = Longs(d, w, "_NET_WM_WINDOW_TYPE");
    if (type.empty() || type[0] != dockType) continue;
    ++docks;
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, w, &a));
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.width, WidthOfScreen(DefaultScreenOfDisplay(d)));
    EXPECT_EQ(a.height, 20);
    XWMHints* wm = XGetWMHints(d, w);
    ASSERT_NE(wm, nullptr);
    EXPECT_TRUE(wm->flags & InputHint);
    EXPECT_FALSE(wm->input);
    XFree(wm);
  }
  EXPECT_EQ(docks, 1);

  // No window manager runs: the layer frames titled windows itself, the
  // X window holding the title bar and border around the content (50, 10)
  // to (330, 150), and the title drawn in the bar.
  const Window narrow = Named(d, "Narrow");
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d, narrow, &a));
  EXPECT_EQ(a.x, 9);
  EXPECT_EQ(a.y, 50 - 22);
  EXPECT_EQ(a.width, 140 + 2);
  EXPECT_EQ(a.height, 280 + 22 + 1);
  XImage* bar = XGetImage(d, narrow, 1, 1, unsigned(a.width - 2), 20, AllPlanes, ZPixmap);
  ASSERT_NE(bar, nullptr);
  int ink = 0;  // pixels of the title's glyphs, black or dimmed
  for (int y = 0; y < bar->height; ++y)
    for (int x = 30; x < bar->width - 30; ++x)
      if ((XGetPixel(bar, x, y) & 0xFF) < 0xA0) ++ink;
  XDestroyImage(bar);
  EXPECT_GT(ink, 40) << "no title in the bar";
  XCloseDisplay(d);
}

// A window in front that took the keyboard when it showed (a progress gauge
// while a file is written; without a window manager SDL gives every window
// it shows the keyboard) goes while a key typed into it waits, not yet read:
// the key still reaches the program, as if typed into the window behind.
TEST_F(WindowManagerHints, AKeyTypedIntoAWindowThatGoesIsKept) {
  const std::string display = server.display();
  WindowsInChild child([&] {
    WindowPtr document = MakeWindow(10, 300, "Document", documentProc);
    WindowPtr gauge = MakeWindow(350, 200, "Gauge", plainDBox);
    if (!document || !gauge || !QvHasDisplay()) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!QvSdl().SDL_GetWindowWMInfo(gauge->sdl, &info)) return false;
    Display* d = info.info.x11.display;
    const Window shown = info.info.x11.window;
    // The gauge has the keyboard; a key typed, which the server gives it.
    if (!qvtest::WaitUntil([&] {
          Window focus = 0;
          int revert = 0;
          XGetInputFocus(d, &focus, &revert);
          return focus == shown;
        }, 10))
      return false;
    if (qvtest::RunOnDisplay(display, {"xdotool", "key", "q"}) != 0) return false;
    // Its key press waits in the program's connection, unread (looked at,
    // not taken: the predicate never chooses an event).
    struct Sought {
      Window window;
      bool seen;
    } sought{shown, false};
    const auto look = [](Display*, XEvent* e, XPointer p) {
      auto* s = reinterpret_cast<Sought*>(p);
      s->seen = s->seen || (e->type == KeyPress && e->xkey.window == s->window);
      return False;
    };
    if (!qvtest::WaitUntil([&] {
          XEventsQueued(d, QueuedAfterReading);
          XEvent e;
          XCheckIfEvent(d, &e, look, reinterpret_cast<XPointer>(&sought));
          return sought.seen;
        }, 10))
      return false;
    DisposeWindow(gauge);
    EventRecord e{};
    return qvtest::WaitUntil([&] { return GetNextEvent(keyDownMask, &e) && (e.message & charCodeMask) == 'q'; }, 10);
  });
  EXPECT_TRUE(child.made()) << "the key was lost with the window";
}

// A beep on a display rings the X server's bell, which the desktop sounds
// as its alert (whatever the program's standard error is); an unattended
// run only counts it.
TEST_F(WindowManagerHints, ABeepRingsTheDisplaysBell) {
  Display* d = XOpenDisplay(server.display().c_str());
  ASSERT_NE(d, nullptr);
  int opcode, xkbEvent, xkbError, major = XkbMajorVersion, minor = XkbMinorVersion;
  ASSERT_TRUE(XkbQueryExtension(d, &opcode, &xkbEvent, &xkbError, &major, &minor));
  ASSERT_TRUE(XkbSelectEvents(d, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask));
  XSync(d, False);

  WindowsInChild child([] {
    if (!QvHasDisplay()) return false;
    SysBeep(1);
    return QvBeepCount() == 1;
  });
  ASSERT_TRUE(child.made());
  bool rang = false;
  EXPECT_TRUE(qvtest::WaitUntil(
      [&] {
        while (XPending(d)) {
          XEvent e;
          XNextEvent(d, &e);
          if (e.type == xkbEvent && reinterpret_cast<XkbAnyEvent*>(&e)->xkb_type == XkbBellNotify) rang = true;
        }
        return rang;
      },
      qvtest::kServerStart))
      << "the beep did not reach the display";
  XCloseDisplay(d);
}

}  // namespace
