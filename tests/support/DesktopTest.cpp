// The desktop services: the global hot key grabbed on a real X server
// (Xvfb) and pressed with xdotool, window switching by name, and the bar
// font installed into a home folder of the test's own, where fontconfig's
// fc-list finds it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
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
#include "toolbox/Sound.h"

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
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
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

  UnregisterHotKey();
  EXPECT_EQ(gg, 0);
  XDestroyWindow(d, ours);
  XDestroyWindow(d, other);
  XCloseDisplay(d);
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
