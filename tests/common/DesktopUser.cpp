#include "common/DesktopUser.h"

#include <sstream>

#include "common/TestKit.h"
#include "common/Xvfb.h"

namespace qvtest {

namespace {

// Without a window manager the program draws its windows' frames inside
// their X windows: a floating window's title bar is 16 pixels high, the
// others' 22, and a one-pixel border runs round both.
constexpr int kFrameSide = 1, kFloatingTitle = 16, kTitle = 22;
// The menu bar lies across the top of the screen; the File menu's title and
// the centre of its first item, on the screen.
constexpr int kFileTitleH = 56, kFileTitleV = 10, kMenuItemH = 95, kFirstItemV = 29, kItemHeight = 18;

}  // namespace

unsigned long DesktopUser::Window(const std::string& title, double seconds) const {
  unsigned long w = 0;
  WaitUntil([&] { return (w = FindAppWindow(display_, pid_, title)) != 0; }, seconds);
  if (!w && seconds > 0) Screenshot(OutDir() + "/user-walk-missing-window.png");
  return w;
}

bool DesktopUser::Gone(const std::string& title) const {
  return WaitUntil([&] { return FindAppWindow(display_, pid_, title) == 0; }, kStepSeconds);
}

bool DesktopUser::Click(const std::string& title, int x, int y, int count) const {
  if (framed_) {
    x += kFrameSide;
    y += title == "Tools" ? kFloatingTitle : kTitle;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    const unsigned long window = Window(title);
    if (window && Run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                       std::to_string(y), "click", "--repeat", std::to_string(count), "--delay", "120", "1"}))
      return true;
  }
  return false;
}

bool DesktopUser::ClickScreen(int x, int y) const {
  return Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

bool DesktopUser::Type(const std::string& text) const { return Run({"xdotool", "type", "--delay", "40", text}); }

bool DesktopUser::Keys(const std::vector<std::string>& keys) const {
  std::vector<std::string> argv{"xdotool", "key", "--delay", "150"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  return Run(argv);
}

bool DesktopUser::FileMenu(int row) const {
  return ClickScreen(kFileTitleH, kFileTitleV) && ClickScreen(kMenuItemH, kFirstItemV + kItemHeight * row);
}

bool DesktopUser::Screenshot(const std::string& path) const { return Run({"import", "-window", "root", path}); }

bool DesktopUser::Run(const std::vector<std::string>& argv, bool settle) const {
  if (settle) Settle();
  return RunOnDisplay(display_, argv) == 0;
}

void DesktopUser::Settle() const {
  // The program waits for input when its main thread is blocked in poll or
  // a sleep (not in a reply from the X server, which waits without a time
  // limit); it has settled once that and no processor time are seen three
  // times in a row.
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
    if (number == kPoll) return timeout != "0xffffffffffffffff";
    return number == kNanosleep || number == kClockNanosleep;
  };
  long long last = cpu();
  int quiet = 0;
  WaitUntil(
      [&] {
        const long long now = cpu();
        quiet = now == last && waiting() ? quiet + 1 : 0;
        last = now;
        return quiet >= 3 || now < 0;
      },
      30);
}

}  // namespace qvtest
