// The program left alone on a desktop (Xvfb with openbox and a session bus):
// how often it wakes and how much of a core it uses while it waits for the
// user, with the settings window's code field focused (its caret blinking,
// argument 0) and with a label on the canvas (1), over ten seconds, from
// /proc. The tests hold the wake-ups to at most 10 a second, which a busy
// machine does not change; the share of a core is this benchmark's figure
// (a few tenths of a percent on a quiet machine), which a busy one raises.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchKit.h"
#include "common/AppRun.h"
#include "common/PrivateBus.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"

namespace {

constexpr double kLeftAlone = 10;  // seconds

void IdleDesktop(benchmark::State& state) {
  const bool canvas = state.range(0) == 1;
  state.SetLabel(canvas ? "canvas with a label" : "code field focused");
  qvtest::PrivateBus bus;
  qvtest::Xvfb server("1280x1024x24");
  if (!bus.ok() || !server.ok()) {
    state.SkipWithError("no session bus or no X server (dbus-daemon, Xvfb)");
    return;
  }
  qvtest::WindowManager manager(server.display());
  if (!manager.ok()) {
    state.SkipWithError("no window manager (openbox)");
    return;
  }
  const qvtest::EnvironmentGuard environment({"DBUS_SESSION_BUS_ADDRESS"});
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  const std::string home = qvtest::ScratchDir("bench/idle-home"), work = qvtest::ScratchDir("bench/idle");
  std::vector<std::string> args;
  if (canvas) {
    args.push_back(work + "/idle.lbl");
    std::filesystem::copy_file(qvtest::SheetFixturePath(), args.back());
  }
  qvtest::AppOnDisplay app(args, server.display(), home, work);
  const qvtest::User user(server.display(), app.pid(), false);
  if (!user.Window(canvas ? args.back() : qvtest::kSettingsTitle, qvtest::kAppStart)) {
    state.SkipWithError(("the program showed no window: " + app.Errors()).c_str());
    return;
  }
  if (!canvas && !(user.Keys({"Escape"}) && user.Gone("Quorvel Help") && user.ClickSettings(68, 57))) {
    state.SkipWithError("the code field could not be focused");
    return;
  }
  double wakeUps = 0, share = 0;
  for (auto _ : state) {
    const qvtest::User::Use use = user.LeftAlone(kLeftAlone);
    state.SetIterationTime(kLeftAlone);
    wakeUps += use.wakeUps;
    share += use.share;
  }
  state.counters["wakeups_per_s"] = wakeUps / double(state.iterations());
  state.counters["core_pct"] = share / double(state.iterations());
  user.Keys({"ctrl+q"});
  app.Wait(qvtest::kAppStep);
}

}  // namespace

BENCHMARK(IdleDesktop)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
