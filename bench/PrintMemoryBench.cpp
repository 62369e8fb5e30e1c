// Peak memory of a print by its count: the program on a private Xvfb prints
// labels of a serial sheet (six a page) through the print window (asked for
// by a print script on a private session bus) and the print dialog, saved as
// a PDF ("Save as PDF", argument 0) or sent to the private CUPS scheduler's
// file queue (1), and the system's account of its peak memory (VmHWM) is
// read once the job is whole: 1,000 and 100,000 labels on each road, each
// job in a program of its own. The figures (peak_mb, job_mb, the pages of
// the job as the file or the scheduler has it) are reported, not checked;
// the tests hold the peak to the same few MB for counts ten times apart.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "BenchKit.h"
#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/PrintWalk.h"
#include "common/PrivateBus.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"

namespace {

using namespace qvbench;

constexpr double kLongJob = 3600;  // seconds a job of 100,000 labels may take on a slow machine

void PrintPeakMemory(benchmark::State& state) {
  const bool toQueue = state.range(0) == 1;
  const long labels = long(state.range(1));
  state.SetLabel(toQueue ? "to the queue" : "saved as PDF");
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  qvtest::PrivateBus bus(false);
  qvtest::Xvfb server("1280x1024x24");
  if (!cups.ok || !bus.ok() || !server.ok()) {
    state.SkipWithError("no CUPS scheduler, session bus or X server (cupsd, dbus-daemon, Xvfb)");
    return;
  }
  const qvtest::EnvironmentGuard environment({"DBUS_SESSION_BUS_ADDRESS"});
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  const std::string work = qvtest::ScratchDir("bench/print-memory"), pdf = work + "/job.pdf";
  double peakMb = 0, jobMb = 0, pages = 0;
  for (auto _ : state) {
    const std::string label = qvtest::WriteLongSerialSheet(work);
    qvtest::AppOnDisplay app({label}, server.display(), qvtest::ScratchDir("bench/print-memory-home"), work);
    const qvtest::User user(server.display(), app.pid(), true);
    if (!user.Window(qvtest::kSettingsTitle, qvtest::kAppStart)) {
      state.SkipWithError(("the program showed no window: " + app.Errors()).c_str());
      break;
    }
    std::filesystem::remove(pdf);
    const int received = qvtest::CupsJobsReceived();
    const Clock::time_point start = Clock::now();
    // Whole: the file has taken its name, or the scheduler has the job's
    // document; the program is then back at its desk.
    const bool whole =
        qvtest::PrintManyLabels(user, labels, toQueue ? "" : pdf) &&
        qvtest::WaitUntil([&] { return toQueue ? qvtest::CupsJobsReceived() > received : std::filesystem::exists(pdf); },
                          kLongJob);
    if (!whole) {
      state.SkipWithError(("the job was not made: " + app.Errors()).c_str());
      break;
    }
    user.Settle();
    state.SetIterationTime(Since(start));
    peakMb = double(qvtest::PeakResidentKb(app.pid())) / 1024;
    const std::string job = toQueue ? qvtest::LastJobDocumentPath() : pdf;
    jobMb = double(std::filesystem::file_size(job)) / (1 << 20);
    pages = qvtest::PageCount(job);
    user.Keys({"ctrl+q"});
    qvtest::WaitUntil([&] { return app.Wait(0) != -1 || user.Window(qvtest::kQuestionTitle, 0) != 0; },
                      qvtest::kAppStep);
    if (app.Wait(0) == -1) user.Keys({"ctrl+d"});  // Don't Save: the values printed changed the label
    app.Wait(qvtest::kAppStep);
    qvtest::CancelCupsJobs();
    std::filesystem::remove(pdf);
  }
  state.counters["peak_mb"] = peakMb;
  state.counters["job_mb"] = jobMb;
  state.counters["pages"] = pages;
  state.SetItemsProcessed(int64_t(state.iterations()) * labels);
}
BENCHMARK(PrintPeakMemory)
    ->ArgsProduct({{0, 1}, {1000, 100000}})
    ->ArgNames({"queue", "labels"})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
