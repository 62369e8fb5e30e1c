/*
 * Starts and stops the child processes of a test (an Xvfb server, openbox, command line programs)
 * and asks an X display about its windows. A pid of 0 stands for no process, both in the pid_
 * fields and in what Spawn returns. The window queries share nothing: each opens its own
 * connection by display name and closes it before it returns. Those that take a window swap in an
 * error handler that ignores errors, and call XSync before they put the old one back. Xlib keeps
 * one handler for the whole process, so both steps belong on every path out.
 */
#include "common/Xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/TestKit.h"
#include "toolbox/Events.h"

extern char** environ;

namespace qvtest {

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  size_t at = 0;
  // The <= lets the last entry be looked at: for "a:b" the entries start at 0 and 2, and at then
  // becomes 4, past the size of 3.
  while (at <= rest.size()) {
    size_t end = rest.find(':', at);
    if (end == std::string::npos) end = rest.size();
    if (access((rest.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

Xvfb::Xvfb(const char* screen) {
  // The first number depends on the process id, so that tests running side by side tend to start
  // apart: pid 1234 tries 234, 241, 248 and so on below 1000. A server that did not start leaves
  // pid_ at 0, and the loop goes on to the next number.
  for (int n = 200 + getpid() % 300; n < 1000 && pid_ == 0; n += 7) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    // A number with a socket or a lock file is passed over. The wait below takes the socket's
    // appearance for the sign of readiness, so a socket already there would end it at once.
    if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
    display_ = ":" + std::to_string(n);
    // -noreset: the server stays as it is when its last client goes, so a
    // program started right after another one ended finds it ready (during
    // a reset a new client is turned away).
    const char* argv[] = {"Xvfb", display_.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0", screen, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns an error number, not -1, and what it leaves in pid after a failure is
    // not to be relied on.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) pid = 0;
    pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // A loaded machine may take many seconds to start it.
    if (pid_ && !WaitUntil([&] { return std::filesystem::exists(socket); }, kServerStart)) Stop();
  }
}

Xvfb::~Xvfb() { Stop(); }

// Waits for the server to end, so no zombie is left. With pid_ at 0 afterwards a second call does
// nothing, and the destructor may follow an explicit Stop.
void Xvfb::Stop() {
  if (!pid_) return;
  kill(pid_, SIGTERM);
  int status;
  waitpid(pid_, &status, 0);
  pid_ = 0;
}

namespace {

// Whether the X server at display has a window manager that announced
// itself (_NET_SUPPORTING_WM_CHECK on the root window).
bool WindowManagerAnnounced(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A property that is not there still gives Success, with no items, so count has to be checked as
  // well.
  const bool there = XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False),
                                        0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                     count == 1;
  if (data) XFree(data);
  XCloseDisplay(d);
  return there;
}

// The copy leaves out an inherited DISPLAY, so the child sees one value only. The 8 characters
// compared include the equals sign: a variable such as DISPLAY_X stays.
std::vector<std::string> EnvironmentWith(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
  env.push_back("DISPLAY=" + display);
  return env;
}

// Returns the child's pid, or 0 when it could not be started; the caller has to wait for it. The
// pointer arrays borrow the strings of argv and env, which need to last only until posix_spawnp
// returns. A null output discards what the child prints.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const char* output,
            bool quiet) {
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& v : env) envp.push_back(const_cast<char*>(v.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output ? output : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard error stays the test's: what went wrong shows in its log.
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

namespace {

// Searches depth first and answers the first window with both the pid and the title. A window with
// the right pid but another title is not the end: its children are still searched. A hidden window
// is left out with all that is in it.
Window FindIn(Display* d, Window w, Atom pidAtom, unsigned long pid, const std::string& title, int depth) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return 0;
  if (w != DefaultRootWindow(d) && a.map_state != IsViewable) return 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool ours = false;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      count == 1 && format == 32)
    ours = *reinterpret_cast<unsigned long*>(data) == pid;
  if (data) XFree(data);
  if (ours) {
    char* name = nullptr;
    const bool named = XFetchName(d, w, &name) && name && title == name;
    if (name) XFree(name);
    if (named) return w;
  }
  if (depth == 0) return 0;
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    // XQueryTree lists children from the bottom of the stack to the top, so counting down meets
    // the topmost first. With n at 3 it visits 2, 1, 0; with n at 0 it visits none.
    for (unsigned i = n; i-- > 0 && !found;) found = FindIn(d, children[i], pidAtom, pid, title, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

unsigned long FindAppWindow(const std::string& display, int pid, const std::string& title) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return 0;
  // Windows come and go while the tree is walked: an error about one that
  // went is no reason to end the test (Xlib's own handler would).
  const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  // Depth 3 reaches three levels below the root: a frame, its children and their children.
  const Window w =
      FindIn(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WM_PID", False), static_cast<unsigned long>(pid), title, 3);
  // Errors arrive some time after the request that caused them. The round trip brings them in
  // while the lenient handler is still set.
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return w;
}

std::vector<double> PixelChanges(const std::string& display, unsigned long window, int x, int y, int w, int h,
                                 double seconds) {
  std::vector<double> changes;
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return changes;
  const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  // The area inside the window: a rectangle past its edges cannot be read.
  XWindowAttributes a{};
  // Both sizes are computed before x and y move. With x = -5 and w = 20 in a window 100 wide, the
  // right edge is 15 and w becomes 15; moving x to 0 first would give 20. An area wholly outside
  // ends with a size of 0 or less, and the loop below does not run.
  if (XGetWindowAttributes(d, window, &a)) {
    w = std::min(x + w, a.width) - std::max(x, 0);
    h = std::min(y + h, a.height) - std::max(y, 0);
    x = std::max(x, 0);
    y = std::max(y, 0);
  }
  const auto start = std::chrono::steady_clock::now();
  std::string last;
  for (double t = 0; w > 0 && h > 0 && t < seconds;
       t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()) {
    // A failed read gives null and is skipped; last keeps the earlier sample, so the next good one
    // is compared with that.
    if (XImage* image = XGetImage(d, window, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap)) {
      // The bytes are copied out before XDestroyImage frees them. bytes_per_line counts the
      // padding of a row too, so it is not w times the pixel size.
      std::string pixels(image->data, size_t(image->bytes_per_line) * size_t(h));
      XDestroyImage(image);
      // The first sample has nothing to be compared with and reports no change. t was taken before
      // the image was read.
      if (!last.empty() && pixels != last) changes.push_back(t);
      last = std::move(pixels);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return changes;
}

bool WindowScreenOrigin(const std::string& display, unsigned long window, int* left, int* top) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Window child = 0;
  const bool found = window && XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, left, top, &child);
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return found;
}

namespace {

// Whether a window or one of its descendants (a window manager's frame holds
// the program's window) carries process pid's _NET_WM_PID.
bool OwnedBy(Display* d, Window w, Atom pidAtom, int pid, int depth) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The order of the conditions matters: data is read only once it is known to hold one item of
  // format 32.
  bool owned = XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
                   Success &&
               count == 1 && format == 32 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid);
  if (data) XFree(data);
  if (owned || depth == 0) return owned;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n))
    for (unsigned i = 0; i < n && !owned; ++i) owned = OwnedBy(d, children[i], pidAtom, pid, depth - 1);
  if (children) XFree(children);
  return owned;
}

// Goes through the shown children of the root window from the top of the
// stack down until look(window, attributes, pidAtom) answers true; whether
// it did.
template <typename Look>
bool ShownFromTheTop(const std::string& display, Look look) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  bool done = false;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
    for (unsigned i = n; i-- > 0 && !done;) {
      XWindowAttributes a;
      // A window that went after the list was made fails here and is passed over. look runs while
      // the connection is open and errors are ignored, so it may make X calls of its own.
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) done = look(d, children[i], a, pidAtom);
    }
  }
  if (children) XFree(children);
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return done;
}

}  // namespace

bool FindAppMenu(const std::string& display, int pid, int* left, int* top, unsigned long* window) {
  return ShownFromTheTop(display, [&](Display* d, Window w, const XWindowAttributes& a, Atom pidAtom) {
    // Depth 0 looks at the window's own pid only, as a pop-up that bypasses the window manager has
    // no frame round it. The results are written only on a match.
    if (!a.override_redirect || !OwnedBy(d, w, pidAtom, pid, 0)) return false;
    *left = a.x;
    *top = a.y;
    if (window) *window = w;
    return true;
  });
}

bool AppWindowAt(const std::string& display, int pid, int x, int y) {
  // The first shown window from the top that holds the point is the one a
  // click there reaches.
  bool owned = false;
  ShownFromTheTop(display, [&](Display* d, Window w, const XWindowAttributes& a, Atom pidAtom) {
    // x and y of the attributes are the outer corner, while width leaves the border out. At a.x =
    // 10, width 100 and border 1 the window covers 10 to 111, and 112 is outside.
    if (x < a.x || y < a.y || x >= a.x + a.width + 2 * a.border_width || y >= a.y + a.height + 2 * a.border_width)
      return false;
    // Depth 2 finds the pid through a frame and one window between. The search ends here whoever
    // owns the window, since another program's window on top would take the click.
    owned = OwnedBy(d, w, pidAtom, pid, 2);
    return true;
  });
  return owned;
}

unsigned long TransientFor(const std::string& display, unsigned long window) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return 0;
  const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Window parent = 0;
  if (!XGetTransientForHint(d, window, &parent)) parent = 0;
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return parent;
}

unsigned long RootWindowOf(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return 0;
  // The id belongs to the server, not to this connection, so it stays good after the close.
  const unsigned long root = DefaultRootWindow(d);
  XCloseDisplay(d);
  return root;
}

bool WindowOnTopAt(const std::string& display, unsigned long window, int x, int y) {
  bool onTop = false;
  ShownFromTheTop(display, [&](Display* d, Window w, const XWindowAttributes& a, Atom) {
    if (x < a.x || y < a.y || x >= a.x + a.width + 2 * a.border_width || y >= a.y + a.height + 2 * a.border_width)
      return false;
    // The window itself, or the frame it lies in.
    for (Window inner = window; inner && !onTop;) {
      onTop = inner == w;
      Window root = 0, parent = 0, *children = nullptr;
      unsigned n = 0;
      if (!XQueryTree(d, inner, &root, &parent, &children, &n)) break;
      if (children) XFree(children);
      inner = parent == root ? 0 : parent;
    }
    return true;
  });
  return onTop;
}

bool WindowManagerFrame(const std::string& display, unsigned long window, ScreenFrame* frame) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  // The frame is the window's ancestor that is a child of the root window.
  Window w = window, top = 0;
  for (int depth = 0; depth < 8 && w; ++depth) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) break;
    if (children) XFree(children);
    if (parent == root) {
      top = w;
      break;
    }
    w = parent;
  }
  bool found = false;
  XWindowAttributes outer, inner;
  // A top equal to the window means that it lies directly on the root, so it has no frame.
  if (top && top != window && XGetWindowAttributes(d, top, &outer) && XGetWindowAttributes(d, window, &inner)) {
    int x = 0, y = 0;
    Window child;
    // The window's own attributes are relative to its parent, so its top edge is translated to the
    // root: a window 20 below the top of a borderless frame at 100 gives y = 120.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    *frame = ScreenFrame{outer.x, outer.y, outer.width, outer.height, y};
    found = true;
  }
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return found;
}

bool WindowOnScreen(const std::string& display, unsigned long window, int* x, int* y, int* width, int* height) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XWindowAttributes a;
  Window child;
  const bool found = XGetWindowAttributes(d, window, &a) &&
                     XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, x, y, &child);
  if (found) *width = a.width, *height = a.height;
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return found;
}

bool DisplayRoundTrip(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}

// Asks at least once, even with 0 seconds, and looks at the clock only after a false answer. The
// steady clock keeps a change of the system time from stretching or cutting the wait.
bool WaitUntil(const std::function<bool()>& ready, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

WindowManager::WindowManager(const std::string& display) {
  // No configuration of the user's: an empty one of our own, which leaves
  // every setting at openbox's defaults (an empty file would be a syntax
  // error, which openbox shows in a window of its own on the screen).
  const std::string config = ScratchDir("openbox") + "/rc.xml";
  // The unnamed stream closes at the end of the statement, so the file is complete before openbox
  // starts to read it.
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\"/>\n";
  pid_ = Spawn({"openbox", "--config-file", config}, EnvironmentWith(display), nullptr, true);
  WaitUntil(
      [&] {
        int status;
        // A window manager that ended early is reaped here. pid_ at 0 ends the wait at once
        // instead of after kServerStart, and keeps later code from signalling a pid that is no
        // longer its own.
        if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = 0;
        return !pid_ || WindowManagerAnnounced(display);
      },
      kServerStart);
  // The result of WaitUntil is not kept, so the announcement is asked for again; one that never
  // came counts as a failed start.
  if (pid_ && !WindowManagerAnnounced(display)) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
}

WindowManager::~WindowManager() {
  // Without this check kill(0, SIGTERM) would go to the test's whole process group.
  if (!pid_) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

int RunOnDisplay(const std::string& display, const std::vector<std::string>& argv, std::string* output) {
  // The test's pid in the name keeps test processes that run at the same time from writing to one
  // file.
  const std::string out = std::filesystem::temp_directory_path() / ("qv-run-" + std::to_string(getpid()) + ".out");
  const pid_t pid = Spawn(argv, EnvironmentWith(display), out.c_str(), false);
  if (!pid) return -1;
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // WNOHANG makes waitpid return 0 while the program runs, which leaves room for the time limit.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      // SIGKILL cannot be caught or ignored, so the blocking waitpid after it comes to an end.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      std::filesystem::remove(out);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (output) {
    std::ifstream in(out);
    output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(out);
  // A program ended by a signal has no exit status and gives -1 too.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Unlike RunOnDisplay, the child gets the test's present environment, DISPLAY included, and the
// output file is left for the caller to read.
int RunWhilePumping(const std::vector<const char*>& argv, const std::string& output) {
  std::vector<char*> args;
  for (const char* a : argv) args.push_back(const_cast<char*>(a));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    EventRecord e;
    // The event is not used: the call is there to keep the pump running while the child waits for
    // an answer.
    EventAvail(everyEvent, &e);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

EnvironmentGuard::EnvironmentGuard(std::vector<std::string> names) : names_(std::move(names)) {
  // Goes through names_, as the parameter has been moved from. The flag tells an unset variable
  // from an empty one, which the text alone could not.
  for (const std::string& n : names_) {
    const char* v = std::getenv(n.c_str());
    saved_.emplace_back(v != nullptr, v ? v : "");
  }
}

EnvironmentGuard::~EnvironmentGuard() {
  for (size_t i = 0; i < names_.size(); ++i) {
    if (saved_[i].first) setenv(names_[i].c_str(), saved_[i].second.c_str(), 1);
    else unsetenv(names_[i].c_str());
  }
}

// guard_ is declared before server_, so DISPLAY is saved before it is changed here, and put back
// after the server has stopped. The programs are looked for first because a missing Xvfb also
// makes ok() false, and the more exact message should win.
ClipboardDisplay::ClipboardDisplay() {
  if (!OnPath("Xvfb")) missing_ = "Xvfb is missing (Debian package xvfb)";
  else if (!OnPath("xclip")) missing_ = "xclip is missing (Debian package xclip)";
  else if (!server_.ok()) missing_ = "Xvfb did not start";
  else setenv("DISPLAY", server_.display().c_str(), 1);
}

}  // namespace qvtest
