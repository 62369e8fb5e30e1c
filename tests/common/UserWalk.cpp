#include "common/UserWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "label/Templates.h"
#include "toolbox/Menus.h"

namespace qvtest {

namespace {

// Without a window manager the program draws its windows' frames inside
// their X windows: a floating window's title bar is 16 pixels high, the
// others' 22, and a one-pixel border runs round both. The close box sits in
// the title bar's left part.
constexpr short kFrameSide = 1, kFloatingTitle = 16, kTitle = 22, kCloseBoxH = 12, kCloseBoxV = 11;
// The File menu's first item's centre on the screen, and the rows' height.
constexpr short kMenuItemH = 95, kFirstItemV = 29, kItemHeight = 18;

}  // namespace

int TemplateRow(const std::string& name) {
  std::vector<char> list(kTemplateListSize);
  if (LoadLabelTemplates(list.data(), int(list.size())) < 0) return -1;
  const std::string text(list.data());
  int row = 0;
  for (size_t at = 0; at < text.size(); ++row) {
    const size_t end = std::min(text.find('\r', at), text.size());
    if (text.compare(at, name.size() + 1, name + " ") == 0) return row;
    at = end + 1;
  }
  return -1;
}

User::User(std::string display, int pid, bool framed) : display_(std::move(display)), pid_(pid), framed_(framed) {}

unsigned long User::Window(const std::string& title, double seconds) const {
  unsigned long w = 0;
  WaitUntil([&] { return (w = FindAppWindow(display_, pid_, title)) != 0; }, seconds);
  if (!w && seconds > 0) Screenshot(OutDir() + "/user-walk-missing-window.png");
  return w;
}

unsigned long User::OtherWindow(const std::string& title, unsigned long other, double seconds) const {
  unsigned long w = 0;
  WaitUntil([&] { return (w = FindAppWindow(display_, pid_, title)) != 0 && w != other; }, seconds);
  return w != other ? w : 0;
}

bool User::Gone(const std::string& title) const {
  return WaitUntil([&] { return FindAppWindow(display_, pid_, title) == 0; }, kAppStep);
}

bool User::AnswerReplaceQuestion(bool replace) const {
  // A question of one line is 120 pixels high, its first button 45 to 65
  // from its top, across the middle of its 240.
  constexpr int kOneLineHeight = 120, kFirstButtonV = 55, kButtonH = 120;
  if (!Window(kQuestionTitle)) return false;
  if (!replace) return Keys({"Return"}) && Gone(kQuestionTitle);
  int width = 0, height = 0;
  return ContentSize(kQuestionTitle, false, &width, &height) &&
         Click(kQuestionTitle, kButtonH, kFirstButtonV + height - kOneLineHeight) && Gone(kQuestionTitle);
}

void User::Framed(const std::string& title, int* x, int* y, bool floating) const {
  if (!framed_) return;
  *x += kFrameSide;
  *y += floating || title == "Tools" ? kFloatingTitle : kTitle;
}

bool User::ContentOrigin(const std::string& title, bool floating, int* left, int* top) const {
  // Asked of the X server: xdotool's geometry counts a window manager's
  // frame offset twice.
  if (!WindowScreenOrigin(display_, Window(title), left, top)) return false;
  Framed(title, left, top, floating);
  return true;
}

bool User::ContentSize(const std::string& title, bool floating, int* width, int* height) const {
  int left = 0, top = 0;
  if (!WindowOnScreen(display_, Window(title), &left, &top, width, height)) return false;
  if (framed_) {
    *width -= 2 * kFrameSide;
    *height -= (floating ? kFloatingTitle : kTitle) + kFrameSide;
  }
  return true;
}

bool User::ClickFloating(const std::string& title, int x, int y) const {
  Framed(title, &x, &y, true);
  const unsigned long window = Window(title);
  return window && Run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                        std::to_string(y), "click", "1"});
}

bool User::ChooseFromPopUp(const std::string& title, bool floating, short boxLeft, short boxTop, short boxRight,
                           short boxBottom, short menuID, short item) const {
  int left = -1, top = -1;
  return OpenPopUp(title, floating, boxLeft, boxTop, boxRight, boxBottom, &left, &top) &&
         ClickMenuItemAt(GetMenu(menuID), left, top, item);
}

bool User::OpenPopUp(const std::string& title, bool floating, short boxLeft, short boxTop, short boxRight,
                     short boxBottom, int* menuLeft, int* menuTop) const {
  const int pressX = (boxLeft + boxRight) / 2, pressY = (boxTop + boxBottom) / 2;
  if (!(floating ? ClickFloating(title, pressX, pressY) : Click(title, pressX, pressY))) return false;
  // The open menu is a window of its own.
  *menuLeft = *menuTop = -1;
  return WaitUntil([&] { return FindAppMenu(display_, pid_, menuLeft, menuTop); }, kAppStep) && *menuLeft >= 0 &&
         *menuTop >= 0;
}

bool User::ClickMenuItemAt(MenuHandle menu, int menuLeft, int menuTop, short item) const {
  if (!menu) return false;
  // The item's row, a little in from the menu's left edge.
  const Rect r =
      QvMenuItemRect(menu, Rect{short(menuTop), short(menuLeft), short(menuTop + 1000), short(menuLeft + 400)}, item);
  if (r.bottom <= r.top) return false;
  return ClickScreen(r.left + 16, (r.top + r.bottom) / 2);
}

bool User::Click(const std::string& title, int x, int y, int count) const {
  Framed(title, &x, &y);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const unsigned long window = Window(title);
    if (window && Run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                       std::to_string(y), "click", "--repeat", std::to_string(count), "--delay", "120", "1"}))
      return true;
  }
  return false;
}

bool User::ClickThenAtOnce(const std::string& title, int x, int y, const std::string& nextTitle, int nextX,
                           int nextY) const {
  const unsigned long window = Window(title), next = Window(nextTitle);
  if (!window || !next) return false;
  Framed(title, &x, &y);
  Framed(nextTitle, &nextX, &nextY);
  return Run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
              "mousedown", "1", "sleep", "0.1", "mouseup", "1", "mousemove", "--window", std::to_string(next),
              std::to_string(nextX), std::to_string(nextY), "click", "1"});
}

bool User::ClickScreen(int x, int y) const {
  return Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

bool User::TypeA4TwoByThreeLayout(const std::string& screenshot) const {
  if (!Window(kLayoutTitle) || !Keys({"Tab", "shift+Tab"})) return false;
  for (const char* value : kA4TwoByThreeTyped)
    if (!Type(value) || !Keys({"Tab"})) return false;
  if (!screenshot.empty()) Screenshot(screenshot);
  return Keys({"Return"});
}

bool User::NewA4TwoByThreeLabel(const std::string& screenshot) const {
  return FileMenu(kFileNewLabel) && TypeA4TwoByThreeLayout(screenshot);
}

bool User::PressAndReleaseAt(const std::string& title, int x, int y, int screenX, int screenY) const {
  Framed(title, &x, &y);
  const unsigned long window = Window(title);
  return window && Run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                        std::to_string(y), "mousedown", "1", "sleep", "0.3", "mousemove", std::to_string(screenX),
                        std::to_string(screenY), "sleep", "0.3", "mouseup", "1"});
}

bool User::CloseBox(const std::string& title) const {
  const unsigned long window = Window(title);
  if (!window) return false;
  if (framed_)
    return Run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(kCloseBoxH),
                std::to_string(kCloseBoxV), "click", "1"});
  // The window manager's close button: the right end of its title bar.
  ScreenFrame f;
  if (!WindowManagerFrame(display_, window, &f)) return false;
  return ClickScreen(f.left + f.width - 10, f.top + (f.clientTop - f.top) / 2);
}

bool User::Type(const std::string& text) const { return Run({"xdotool", "type", "--delay", "40", "--", text}); }

bool User::Keys(const std::vector<std::string>& keys) const {
  std::vector<std::string> argv{"xdotool", "key", "--delay", "150"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  return Run(argv);
}

bool User::Menu(short titleH, short menuID, short item) const { return Menu(titleH, GetMenu(menuID), item); }

bool User::Menu(short titleH, MenuHandle menu, short item) const {
  // The menu as the program lays it out: under its title, from the bar's
  // foot down.
  const Rect frame{kQvMenuBarHeight, 0, 1024, 400};
  const Rect r = QvMenuItemRect(menu, frame, item);
  if (!menu || r.bottom <= r.top) return false;
  return OpenMenuOfBar(titleH) && ClickScreen(titleH + 40, (r.top + r.bottom) / 2);
}

bool User::FileMenu(int row) const {
  return OpenMenuOfBar(kFileMenuH) && ClickScreen(kMenuItemH, kFirstItemV + kItemHeight * row);
}

bool User::OpenMenuOfBar(short titleH) const {
  // The menu is a window of its own, which a user waits to see before
  // choosing from it.
  int left = -1, top = -1;
  // The bar is clicked once it is shown there: a program that waits for
  // its windows to be mapped looks idle before the bar can take the click.
  return WaitUntil([&] { return AppWindowAt(display_, pid_, titleH, kMenuTitleV); }, kAppStart) &&
         ClickScreen(titleH, kMenuTitleV) &&
         WaitUntil([&] { return FindAppMenu(display_, pid_, &left, &top); }, kAppStep);
}

bool User::Screenshot(const std::string& path) const { return Run({"import", "-window", "root", path}); }

bool User::ShotOfContent(const std::string& title, int left, int top, int right, int bottom,
                         const std::string& path) const {
  int x = 0, y = 0, w = 0, h = 0;
  const unsigned long window = Window(title);
  if (!window || !WindowOnScreen(display_, window, &x, &y, &w, &h)) return false;
  Framed(title, &left, &top);
  Framed(title, &right, &bottom);
  const std::string crop = std::to_string(right - left) + "x" + std::to_string(bottom - top) + "+" +
                           std::to_string(x + left) + "+" + std::to_string(y + top);
  return Run({"import", "-window", "root", "-crop", crop, "+repage", path});
}

unsigned long User::OpenMenuWindow() const {
  // Its pop-up window on top (the menu bar, a window without a name too,
  // is no pop-up).
  unsigned long menuWindow = 0;
  int left = 0, top = 0;
  WaitUntil([&] { return FindAppMenu(display_, pid_, &left, &top, &menuWindow); }, kAppStep);
  return menuWindow;
}

bool User::MenuItemRect(short menuID, short item, Rect* onScreen) const {
  // Items are laid out alike in every menu: the menu's own copy here tells
  // where an item is (a menu the program fills itself only needs as many).
  const unsigned long window = OpenMenuWindow();
  int left = 0, top = 0, w = 0, h = 0;
  if (!window || !WindowOnScreen(display_, window, &left, &top, &w, &h)) return false;
  const Rect frame{short(top), short(left), short(top + h), short(left + w)};
  *onScreen = QvMenuItemRect(GetMenu(menuID), frame, item);
  return onScreen->bottom > onScreen->top;
}

bool User::MenuItemOnScreen(short menuID, short item, int* x, int* y) const {
  Rect r;
  if (!MenuItemRect(menuID, item, &r)) return false;
  *x = (r.left + r.right) / 2;
  *y = (r.top + r.bottom) / 2;
  return true;
}

bool User::PopUpItem(short menuID, short item) const {
  int x = 0, y = 0;
  return MenuItemOnScreen(menuID, item, &x, &y) && ClickScreen(x, y);
}

bool User::PointAtMenuItem(short menuID, short item) const {
  int x = 0, y = 0;
  const unsigned long menuWindow = OpenMenuWindow();
  if (!menuWindow || !MenuItemOnScreen(menuID, item, &x, &y) ||
      !Run({"xdotool", "mousemove", std::to_string(x - 10), std::to_string(y), "mousemove", std::to_string(x),
            std::to_string(y)}))
    return false;
  // The program follows the pointer: the submenu is shown once it is the
  // open menu on top, over the one pointed in. The program waiting for input
  // is not enough: a busy X server may not have shown the window it asked for.
  return WaitUntil(
      [&] {
        unsigned long onTop = 0;
        int left = 0, top = 0;
        return FindAppMenu(display_, pid_, &left, &top, &onTop) && onTop != menuWindow;
      },
      kAppStep);
}

namespace {

// The name of the window an xdotool command finds (its last line cut).
std::string NameOf(const std::string& display, const char* find) {
  std::string name;
  RunOnDisplay(display, {"xdotool", find, "getwindowname"}, &name);
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

}  // namespace

std::string User::ActiveWindowName() const {
  Settle();
  return NameOf(display_, "getactivewindow");
}

std::string User::FocusedWindowName() const {
  Settle();
  return NameOf(display_, "getwindowfocus");
}

bool User::ShowsAFocusedField(const std::string& title) const {
  const unsigned long window = Window(title);
  if (!window) return false;
  Settle();
  // A binary PPM (P6, 8 bits): the pixels alone, with no time stamp.
  const std::string shot = ScratchDir("focus") + "/shot.ppm";
  auto highlighted = [](const std::string& ppm) {
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0, depth = 0;
    if (!(in >> magic >> width >> height >> depth) || magic != "P6" || depth != 255) return false;
    const size_t start = size_t(in.tellg()) + 1;
    // The selection's highlight: TextEdit's light blue.
    for (size_t at = start; at + 2 < ppm.size(); at += 3)
      if (uint8_t(ppm[at]) == 0xB3 && uint8_t(ppm[at + 1]) == 0xD7 && uint8_t(ppm[at + 2]) == 0xFF) return true;
    return false;
  };
  // The caret blinks every half second: looked at for up to five seconds,
  // so that a busy machine that delays a blink does not hide it.
  std::string first;
  for (int i = 0; i < 20; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    if (RunOnDisplay(display_, {"import", "-window", std::to_string(window), shot}) != 0) return false;
    const std::string pixels = ReadFile(shot);
    if (highlighted(pixels)) return true;
    if (i == 0) first = pixels;
    else if (pixels != first) return true;
  }
  return false;
}

void OnDesktop(bool managed, const std::function<void(const std::string& display)>& walk) {
  Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  if (!managed) {
    walk(server.display());
    return;
  }
  WindowManager manager(server.display());
  ASSERT_TRUE(manager.ok()) << "cannot start the window manager (openbox)";
  walk(server.display());
}

void User::Settle() const {
  const std::string proc = "/proc/" + std::to_string(pid_);
  auto cpu = [&] {
    const std::string stat = ReadFile(proc + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1LL;
    std::istringstream in(stat.substr(close + 2));
    std::string field;
    long long ticks = 0;
    for (int i = 3; i <= 15 && in >> field; ++i)
      if (i == 14 || i == 15) ticks += std::stoll(field);
    return ticks;
  };
  auto waiting = [&] {
    const std::string call = ReadFile(proc + "/syscall");
    if (call.empty()) return true;  // not readable here: the processor time alone tells
    std::istringstream in(call);
    std::string number, fds, count, timeout;
    if (!(in >> number >> fds >> count >> timeout)) return false;  // running
    constexpr const char* kPoll = "7";
    constexpr const char* kNanosleep = "35";
    constexpr const char* kClockNanosleep = "230";
    if (number == kPoll) {
      // Its time limit is an int of milliseconds: no limit (-1) shows as
      // 0xffffffff or sign-extended to 64 bits.
      return int32_t(uint32_t(std::strtoull(timeout.c_str(), nullptr, 16))) >= 0;
    }
    return number == kNanosleep || number == kClockNanosleep;
  };
  long long last = cpu();
  int quiet = 0;
  bool caughtUp = false;
  WaitUntil(
      [&] {
        const long long now = cpu();
        quiet = now == last && waiting() ? quiet + 1 : 0;
        last = now;
        if (now < 0) return true;
        if (quiet < 3) return false;
        if (caughtUp) return true;
        // A busy X server may not yet have done what the program asked of it
        // (a window shown or gone): once it answers a request sent after
        // them, the program, woken by what that brought it, waits again.
        caughtUp = true;
        quiet = 0;
        return !DisplayRoundTrip(display_);
      },
      kAppStep);
}

User::Use User::LeftAlone(double seconds) const {
  // Processor time (ns) and the waits it went into itself, summed over the
  // threads.
  auto used = [&] {
    std::pair<long long, long long> sum{0, 0};
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", ec)) {
      std::istringstream schedstat(ReadFile(task.path().string() + "/schedstat"));
      long long onCpu = 0;
      if (schedstat >> onCpu) sum.first += onCpu;
      const std::string status = ReadFile(task.path().string() + "/status");
      static constexpr char kWaits[] = "\nvoluntary_ctxt_switches:";
      const size_t at = status.find(kWaits);
      if (at != std::string::npos) sum.second += std::atoll(status.c_str() + at + sizeof kWaits - 1);
    }
    return sum;
  };
  Settle();
  const auto before = used();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const auto after = used();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return Use{double(after.second - before.second) / took, double(after.first - before.first) / took / 1e7};
}

bool User::Run(const std::vector<std::string>& argv, bool settle) const {
  if (settle) Settle();
  return RunOnDisplay(display_, argv) == 0;
}

}  // namespace qvtest
