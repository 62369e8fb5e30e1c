// The desktop services: the global hot key grabbed on a real X server
// (Xvfb) and pressed with xdotool, window switching by name, and the bar
// font installed into a home folder of the test's own, where fontconfig's
// fc-list finds it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "support/Desktop.h"
#include "toolbox/Fonts.h"
#include "toolbox/Programs.h"
#include "toolbox/Events.h"
#include "toolbox/Sound.h"
#include "toolbox/Windows.h"

namespace {

using qvtest::EnvironmentGuard;
using qvtest::OnPath;
using qvtest::Xvfb;

Window MakeWindow(Display* d, unsigned long pid, const char* name, int x) {
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, 20, 200, 150, 0, 0, 0xFFFFFF);
  const unsigned long value = pid;
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
  XStoreName(d, w, name);
  XMapWindow(d, w);
  return w;
}

// The mapped top-level window on top of the stack.
Window Topmost(Display* d) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window top = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) top = children[i];
  }
  if (children) XFree(children);
  return top;
}

// Presses the keys on the X server as a user would, then waits for the
// application's own connection to see the hot key.
bool PressHotKey(const char* keys) {
  const char* argv[] = {"xdotool", "key", keys, nullptr};
  if (QvRunProgram(argv) != 0) return false;
  for (int i = 0; i < 100; ++i) {
    if (QvPollHotKey()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(Desktop, HotKeyUnderXvfbBringsTheWindowForwardAndBack) {
  ASSERT_TRUE(OnPath("Xvfb")) << "Xvfb is missing (Debian package xvfb)";
  ASSERT_TRUE(OnPath("xdotool")) << "xdotool is missing (Debian package xdotool)";
  Xvfb server;
  ASSERT_TRUE(server.ok());
  EnvironmentGuard guard({"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "SDL_VIDEODRIVER"});
  // The application's own windows stay off this server: only the desktop
  // services talk to it.
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("DISPLAY", server.display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("XDG_SESSION_TYPE");
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  // The application's window, and another program's window over it with the focus.
  const Window ours = MakeWindow(d, static_cast<unsigned long>(getpid()), "Quorvel Test", 10);
  const Window other = MakeWindow(d, static_cast<unsigned long>(getpid()) + 100000, "Other Program", 60);
  XRaiseWindow(d, other);
  XSync(d, False);
  XSetInputFocus(d, other, RevertToParent, CurrentTime);
  XSync(d, False);
  ASSERT_EQ(Topmost(d), other);

  GetQuorvelProcess();
  EXPECT_EQ(gPSN, 0u);
  ASSERT_EQ(QvDesktopServices(), 1);
  SetHotKey("");
  ASSERT_NE(gg, 0);
  EXPECT_EQ(gg, XKeysymToKeycode(d, XK_F5));

  ASSERT_TRUE(PressHotKey("ctrl+F5"));
  XSync(d, False);
  EXPECT_EQ(Topmost(d), ours);
  EXPECT_EQ(gPSN, other);

  // Pressed again while the application is in front: a beep, nothing else.
  QvResetBeeps();
  ASSERT_TRUE(PressHotKey("ctrl+F5"));
  EXPECT_EQ(QvBeepCount(), 1);
  EXPECT_EQ(gPSN, other);

  // The front goes back to where the hot key was pressed.
  SwitchBack();
  XSync(d, False);
  EXPECT_EQ(Topmost(d), other);

  // Switching by window name: exact, case and all.
  unsigned char wrongCase[32] = "\x0cquorvel test";
  SwitchToApp(wrongCase);
  XSync(d, False);
  EXPECT_EQ(Topmost(d), other);
  unsigned char name[32] = "\x0cQuorvel Test";
  SwitchToApp(name);
  XSync(d, False);
  EXPECT_EQ(Topmost(d), ours);

  // A new hot key replaces the old one: Control-F12 now, and Control-F5 is free.
  SetHotKey("F12");
  EXPECT_EQ(gg, XKeysymToKeycode(d, XK_F12));
  XRaiseWindow(d, other);
  XSetInputFocus(d, other, RevertToParent, CurrentTime);
  XSync(d, False);
  EXPECT_FALSE(PressHotKey("ctrl+F5"));
  EXPECT_TRUE(PressHotKey("ctrl+F12"));
  XSync(d, False);
  EXPECT_EQ(Topmost(d), ours);
  SetHotKey("k");
  EXPECT_EQ(gg, XKeysymToKeycode(d, XK_k));
  SetHotKey("Fx");
  EXPECT_EQ(gg, XKeysymToKeycode(d, XK_F5));
  // Any character of a key, through the key-code tables; one no key types: F5.
  SetHotKey(";");
  EXPECT_EQ(gg, XKeysymToKeycode(d, XK_semicolon));
  SetHotKey("Q");
  EXPECT_EQ(gg, XKeysymToKeycode(d, XK_q));
  SetHotKey("\x8E");  // e acute
  EXPECT_EQ(gg, XKeysymToKeycode(d, XK_F5));

  UnregisterHotKey();
  EXPECT_EQ(gg, 0);
  XDestroyWindow(d, ours);
  XDestroyWindow(d, other);
  XCloseDisplay(d);
}

// The key-code tables against the keyboard layer: every key of the US layout
// pressed through SDL arrives with the code keycodes gives its character,
// and keycodes2 gives the character back.
TEST(KeyCodes, TablesMatchTheKeysOfTheKeyboardLayerBothWays) {
  const Rect bounds{40, 40, 80, 120};
  static const unsigned char kTitle[] = "\x04Keys";
  WindowPtr w = NewCWindow(nullptr, &bounds, kTitle, true, documentProc, kQvInFront, false, 0);
  ASSERT_NE(w, nullptr);  // the keyboard layer runs with the windows
  QvResetEvents();
  initKeyCodes2();
  // What SDL makes of a key press: the key, and the text it types.
  auto press = [](SDL_Keycode sym, const char* text, EventRecord* e) {
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.state = SDL_PRESSED;
    k.key.keysym.sym = sym;
    k.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    if (SDL_PushEvent(&k) != 1) return false;
    if (text) {
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      std::strncpy(t.text.text, text, sizeof t.text.text - 1);
      if (SDL_PushEvent(&t) != 1) return false;
    }
    return bool(GetNextEvent(keyDownMask, e));
  };
  const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789-=[]\\;',./` ";
  for (char ch : typed) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const char text[2] = {ch, 0};
    EventRecord e;
    ASSERT_TRUE(press(SDL_Keycode(c), text, &e)) << ch;
    EXPECT_EQ(e.message & charCodeMask, c);
    EXPECT_EQ((e.message & keyCodeMask) >> 8, keycodes[c]) << ch;
    EXPECT_EQ(keycodes2[keycodes[c]], c) << ch;
  }
  EXPECT_EQ(keycodes['a'], 0);
  EXPECT_EQ(keycodes['k'], 40);
  EXPECT_EQ(keycodes[' '], 49);
  // Keys that type no text: Escape, the arrows, forward Delete.
  const struct {
    SDL_Keycode sym;
    unsigned char c;
  } controls[] = {{SDLK_ESCAPE, 27}, {SDLK_LEFT, 28}, {SDLK_RIGHT, 29}, {SDLK_UP, 30}, {SDLK_DOWN, 31}, {SDLK_DELETE, 127}};
  for (const auto& k : controls) {
    EventRecord e;
    ASSERT_TRUE(press(k.sym, nullptr, &e)) << int(k.c);
    EXPECT_EQ(e.message & charCodeMask, k.c);
    EXPECT_EQ((e.message & keyCodeMask) >> 8, keycodes[k.c]) << int(k.c);
    EXPECT_EQ(keycodes2[keycodes[k.c]], k.c);
  }
  // Entries 0 to 14 are F1 to F15; the layer gives each the character 16.
  for (int n = 0; n < 15; ++n) {
    const SDL_Keycode sym = n < 12 ? SDL_Keycode(SDLK_F1 + n) : SDL_Keycode(SDLK_F13 + n - 12);
    EventRecord e;
    ASSERT_TRUE(press(sym, nullptr, &e)) << "F" << n + 1;
    EXPECT_EQ((e.message & keyCodeMask) >> 8, keycodes[n]) << "F" << n + 1;
    EXPECT_EQ(keycodes2[keycodes[n]], e.message & charCodeMask);
  }
  EXPECT_EQ(keycodes[4], 96);  // F5
  // No key types these; no key code gives them.
  for (unsigned char c : {static_cast<unsigned char>('A'), static_cast<unsigned char>(0x8E)}) {
    EXPECT_EQ(keycodes[c], kNoKeyCode);
    EXPECT_EQ(std::count(std::begin(keycodes2), std::end(keycodes2), c), 0);
  }
  DisposeWindow(w);
  QvResetEvents();
}

TEST(Desktop, WithoutX11TheServicesSaySoOnceAndDoNothing) {
  EnvironmentGuard guard({"DISPLAY", "WAYLAND_DISPLAY"});
  unsetenv("DISPLAY");
  setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  testing::internal::CaptureStderr();
  SetHotKey("");
  SwitchToQuorvel();
  unsigned char name[8] = "\x01x";
  SwitchToApp(name);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(gg, 0);
  EXPECT_EQ(QvDesktopServices(), 0);
  size_t count = 0;
  for (size_t at = said.find("X11"); at != std::string::npos; at = said.find("X11", at + 1)) ++count;
  EXPECT_LE(count, 1u) << said;  // once for the whole run (an earlier test may have said it)
  EXPECT_FALSE(QvPollHotKey());
  UnregisterHotKey();
}

TEST(Desktop, BarFontInstalledIntoTheUserFontFolderIsListedByFontconfig) {
  const std::string home = qvtest::ScratchDir("bar-font-home");
  EnvironmentGuard guard({"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"});
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  const std::string installed = QvInstalledBarFontPath();
  EXPECT_EQ(installed, home + "/.local/share/fonts/Quorvel.otf");
  const std::string bundled = QvFontFile(QvFontNumber("Quorvel"), 0);
  ASSERT_FALSE(bundled.empty());

  Installfont("Quorvel.ttf");
  ASSERT_TRUE(std::filesystem::exists(installed));
  EXPECT_EQ(qvtest::ReadFile(installed), qvtest::ReadFile(bundled));
  std::string listed;
  const char* fcList[] = {"fc-list", ":", "family", "file", nullptr};
  ASSERT_EQ(QvRunProgramOutput(fcList, &listed, 1 << 22), 0);
  EXPECT_NE(listed.find(installed + ": Quorvel"), std::string::npos) << listed.substr(0, 2000);

  // A copy that is there and not empty is left alone; an empty one is replaced.
  std::ofstream(installed, std::ios::trunc) << "mine";
  Installfont("");
  EXPECT_EQ(qvtest::ReadFile(installed), "mine");
  std::ofstream(installed, std::ios::trunc);
  Installfont("");
  EXPECT_EQ(qvtest::ReadFile(installed), qvtest::ReadFile(bundled));
}

}  // namespace
