// An X server of the test's own (Xvfb) for tests of what the application
// does on an X11 display, and the helpers such tests share.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {

// Whether a program of that name is on the PATH.
bool OnPath(const char* program);

// How long a server the tests start (Xvfb, a window manager, a session bus,
// the CUPS scheduler) may take to answer on a loaded machine.
constexpr double kServerStart = 60;

// An X server on a display number no other test takes; stopped when it goes.
class Xvfb {
 public:
  // screen: Xvfb's WIDTHxHEIGHTxDEPTH.
  explicit Xvfb(const char* screen = "640x480x24");
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  bool ok() const { return pid_ != 0; }
  const std::string& display() const { return display_; }
  // Stops the server (as a desktop session that ends); its clients lose it.
  void Stop();

 private:
  int pid_ = 0;
  std::string display_;
};

// A window manager (openbox, without its own configuration of the user) on
// a test's X server, as on a user's desktop: it decorates, places and
// stacks the windows and gives the focus to the one clicked. Ready once it
// announces itself on the root window; stopped when it goes.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool ok() const { return pid_ != 0; }

 private:
  int pid_ = 0;
};

// The shown window of process pid named title (its whole name) on the
// display, found under the root window and inside a window manager's
// frames; 0 when there is none.
unsigned long FindAppWindow(const std::string& display, int pid, const std::string& title);
// Where a window's top-left pixel lies on the screen (inside a window
// manager's frame as well); false when the window is not there.
bool WindowScreenOrigin(const std::string& display, unsigned long window, int* left, int* top);
// The open menu of process pid (a shown pop-up window of its own, which no
// window manager frames; the one on top when a submenu is open): where it
// lies on the screen, and its window; false when none is.
bool FindAppMenu(const std::string& display, int pid, int* left, int* top, unsigned long* window = nullptr);
// Whether the shown window on top at a point of the screen is process pid's
// (inside a window manager's frame as well): a click there reaches it.
bool AppWindowAt(const std::string& display, int pid, int x, int y);
// The window a window is transient for (WM_TRANSIENT_FOR): 0 when none.
unsigned long TransientFor(const std::string& display, unsigned long window);
// The root window of the display.
unsigned long RootWindowOf(const std::string& display);
// Whether the window (or the window manager's frame round it) is the shown
// window on top at a point of the screen: a click there reaches it.
bool WindowOnTopAt(const std::string& display, unsigned long window, int x, int y);
// Where a window manager's frame round a shown window is, on the screen,
// and where the window's own top edge is (below the frame's title bar);
// false without a frame (no window manager) or when it is not there.
struct ScreenFrame {
  int left = 0, top = 0, width = 0, height = 0;
  int clientTop = 0;
};
bool WindowManagerFrame(const std::string& display, unsigned long window, ScreenFrame* frame);
// Where a window is on the screen: its top-left corner and its size.
bool WindowOnScreen(const std::string& display, unsigned long window, int* x, int* y, int* width, int* height);
// When the pixels of an area of a window (x, y, w, h in the window) change
// over the seconds given: the times of the changes, in seconds from the
// start, as samples read from the X server every 20 ms see them (the
// window's own pixels, the pointer left out; the area cut to the window).
std::vector<double> PixelChanges(const std::string& display, unsigned long window, int x, int y, int w, int h,
                                 double seconds);
// A round trip to the X server at display: what its clients asked of it
// before (windows shown or gone, drawing) is done when it answers; false
// when it cannot be reached.
bool DisplayRoundTrip(const std::string& display);
// Asks ready() every 20 ms until it answers true (true) or the time is up.
bool WaitUntil(const std::function<bool()>& ready, double seconds);

// Runs a program to its end with DISPLAY set (xdotool, import), its
// standard output kept; its exit status, -1 when it did not start or
// ran past 60 seconds.
int RunOnDisplay(const std::string& display, const std::vector<std::string>& argv, std::string* output = nullptr);

// Runs a program with its standard output into a file while the event pump
// runs (EventAvail), so that the application can answer it (the clipboard);
// its exit status, -1 when it had to be stopped after a minute.
int RunWhilePumping(const std::vector<const char*>& argv, const std::string& output);

// Puts the environment variables named back as they were when it goes.
class EnvironmentGuard {
 public:
  explicit EnvironmentGuard(std::vector<std::string> names);
  ~EnvironmentGuard();

 private:
  std::vector<std::string> names_;
  std::vector<std::pair<bool, std::string>> saved_;
};

// An X server of the test's own that DISPLAY names while it lives, for
// tests in which another program (xclip) reads the clipboard: empty
// missing() when it runs, else what is missing.
class ClipboardDisplay {
 public:
  ClipboardDisplay();
  const std::string& missing() const { return missing_; }

 private:
  EnvironmentGuard guard_{{"DISPLAY"}};
  Xvfb server_;
  std::string missing_;
};

}  // namespace qvtest
