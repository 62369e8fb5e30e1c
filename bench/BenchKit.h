// What the benchmark files share: timing our work and zint's apart, the
// counters every benchmark reports (our time over zint's as "ratio" and
// "cpu_ratio").
#pragma once

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Shell.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "toolbox/HighLevelEvents.h"
#include "toolbox/Launch.h"

extern char** environ;

namespace qvbench {

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Elapsed time, and the processor time (user and system) the work took,
// which other load on the machine disturbs far less.
struct Timing {
  double wall = 0, cpu = 0;
};

inline double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

template <typename Work>
inline Timing Measure(Work work) {
  const double cpu = ThreadCpu();
  const Clock::time_point start = Clock::now();
  work();
  return {Since(start), ThreadCpu() - cpu};
}

// Our time and zint's over all iterations, reported as counters.
struct Pair {
  Timing ours, zint;
  void Add(benchmark::State& state, Timing our, Timing their) {
    state.SetIterationTime(our.wall);
    ours.wall += our.wall;
    ours.cpu += our.cpu;
    zint.wall += their.wall;
    zint.cpu += their.cpu;
  }
  void Report(benchmark::State& state, int itemsPerIteration) {
    state.counters["zint_s"] = benchmark::Counter(zint.wall / double(state.iterations()));
    state.counters["ratio"] = zint.wall > 0 ? ours.wall / zint.wall : 0;
    state.counters["cpu_ratio"] = zint.cpu > 0 ? ours.cpu / zint.cpu : 0;
    state.SetItemsProcessed(int64_t(state.iterations()) * itemsPerIteration);
  }
};

// Settings of the benchmarks' own, not the user's, and no display.
inline void UseOwnSettings() {
  const std::string home = qvtest::ScratchDir("bench/home");
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

// Different twelve-digit EAN-13 numbers (the check digit is computed).
inline std::vector<std::string> Numbers(int count) {
  std::vector<std::string> numbers;
  for (long long i = 0; i < count; ++i) numbers.push_back(std::to_string(590000000000LL + i * 7919 % 1000000000));
  return numbers;
}

// The application as a script finds it: the program's own start-up, from the
// catalogue's defaults (no defaults file).
inline void StartApplication() {
  qvtest::ResetAll();
  qvtest::CaptureMessages();
  QvResetAppleEvents();
  UseOwnSettings();
  // Started with a script: unattended, so no settings window opens.
  QvSetLaunchedWithArguments(true);
  QvLaunchOptions options;
  options.resetDefaults = true;
  QvStartUp(options);
}

// A program started as a user starts it from a terminal: its elapsed and
// processor time (user and system); a negative wall time when it could not
// be started or failed.
inline Timing Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {-1, 0};
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, 0};
  const double wall = Since(start);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

inline bool NoMessages(benchmark::State& state) {
  if (qvtest::Messages().empty()) return true;
  state.SkipWithError(("message " + std::to_string(qvtest::Messages()[0].number) + ": " + qvtest::Messages()[0].text).c_str());
  return false;
}

}  // namespace qvbench
