// A print's memory does not grow with its count, as a user prints on an X11
// desktop: the real program on a private Xvfb, driven only by xdotool,
// prints a serial sheet (six labels a page) through the print window (asked
// for by a print script on the session bus) and the print dialog, into PDF
// files ("Save as PDF": 200 labels twice, then 2,000) and to the private
// CUPS scheduler's file queue (200, then 2,000). The system's account of the
// program's peak memory during a job (VmHWM, started again from what it
// holds before each job, the sanitizer keeping no freed memory aside) is
// the same within a few MB for the smaller job and the one ten times larger
// on each road, while each job holds every page (pdfinfo: the
// file, the queue's document as received and its output), ends with the
// last value printed (pdftotext) and reads as a whole PDF (qpdf).
//
// Ctrl-. pressed while a job of 2,000,000,000 labels is drawn stops it at
// once: the program takes the next command, and no PDF, nor any file of the
// job, stays beside it or in the temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/PrintWalk.h"
#include "common/PrivateBus.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"

// A namespace of its own: the folder's tests are compiled together.
namespace printmemorywalk {

namespace fs = std::filesystem;
using qvtest::User;
using qvtest::WaitUntil;

// A job's peak memory may differ this much from that of one ten times smaller.
constexpr long kFewMB = 4 * 1024;
// The sanitizer keeps no freed block aside for a while (by default it holds
// up to 256 MB of them): the memory in use is what the program holds.
constexpr const char* kNoQuarantine = "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";

// The names of a folder's entries.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

// The digits of a PDF page's text.
std::string PageDigits(const std::string& pdf, int page) {
  std::string text, err, digits;
  qvtest::RunCapture({"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"}, &text, &err);
  for (const char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

class PrintMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    const qvtest::CupsServer& cups = qvtest::PrivateCups();  // CUPS_SERVER names it from now on
    ASSERT_TRUE(cups.ok) << cups.error;
    ASSERT_TRUE(bus_.ok()) << "no session bus (dbus-daemon)";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);  // the print scripts come over it
    work_ = qvtest::ScratchDir("print-memory-walk");
    tmp_ = qvtest::ScratchDir("print-memory-walk-tmp");
    setenv("TMPDIR", tmp_.c_str(), 1);  // the program's temporary folder
  }
  std::string work_, tmp_;
  qvtest::EnvironmentGuard environment_{{"TMPDIR", "DBUS_SESSION_BUS_ADDRESS"}};
  qvtest::PrivateBus bus_{false};
};

TEST_F(PrintMemory, APrintsPeakMemoryDoesNotGrowWithItsCount) {
  qvtest::OnDesktop(false, [&](const std::string& display) {
    const std::string label = qvtest::WriteLongSerialSheet(work_);
    qvtest::AppOnDisplay app({label}, display, qvtest::ScratchDir("print-memory-walk-home"), work_, kNoQuarantine);
    ASSERT_TRUE(app.started());
    const User user(display, app.pid(), true);
    ASSERT_NE(user.Window(qvtest::kSettingsTitle, qvtest::kAppStart), 0u) << app.Errors();

    // On each road, a job of the smaller count, then ten times it; the
    // program's first print sets up what later ones use again, so it is one
    // more of the smaller count before them.
    const struct {
      bool toQueue;
      long labels;
      bool compared;  // with the job before
    } jobs[] = {{false, 200, false}, {false, 200, false}, {false, 2000, true}, {true, 200, false}, {true, 2000, true}};
    const std::string queued = qvtest::PrivateCups().outDir + "/qvfile.pdf";
    long peak = 0;  // of the job before
    long printed = 0;  // labels, over the jobs
    for (size_t n = 0; n < std::size(jobs); ++n) {
      const auto& job = jobs[n];
      SCOPED_TRACE("job " + std::to_string(n + 1) + ", " + std::to_string(job.labels) + " labels" +
                   (job.toQueue ? " to the queue" : " saved"));
      const std::string saved = work_ + "/job" + std::to_string(n + 1) + ".pdf";
      const int given = qvtest::CupsQueueJobs();
      fs::remove(queued);
      // The job's own peak: from the memory the program holds before it.
      ASSERT_TRUE(qvtest::ResetPeakResident(app.pid()));
      ASSERT_TRUE(qvtest::PrintManyLabels(user, job.labels, job.toQueue ? "" : saved)) << app.Errors();
      // Whole: the file has taken its name, or the queue has printed the
      // job; the program is then back at its desk.
      ASSERT_TRUE(job.toQueue ? qvtest::WaitForCupsQueue(given + 1, qvtest::kCupsJob)
                              : WaitUntil([&] { return fs::exists(saved); }, 10 * qvtest::kAppStep))
          << app.Errors();
      user.Settle();
      const long smaller = peak;
      peak = qvtest::PeakResidentKb(app.pid());
      ASSERT_GT(peak, 0);
      if (job.compared) {
        EXPECT_LT(peak - smaller, kFewMB) << "peak memory " << smaller << " kB for " << jobs[n - 1].labels
                                          << " labels, " << peak << " kB for " << job.labels;
      }
      // Every page of the job: the queue's document as it was received, and
      // the last label showing the last value printed (its check digit
      // after it).
      printed += job.labels;
      const int pages = int((job.labels + 5) / 6);
      const std::string pdf = job.toQueue ? qvtest::LastJobDocumentPath() : saved;
      ASSERT_EQ(qvtest::PageCount(pdf), pages);
      EXPECT_NE(PageDigits(pdf, pages).find(std::to_string(500000000000L + printed)), std::string::npos);
      std::string out, err;
      EXPECT_EQ(qvtest::RunCapture({"qpdf", "--check", pdf}, &out, &err), 0) << out << err;
      if (job.toQueue) {
        EXPECT_EQ(qvtest::PageCount(queued), pages);
      }
    }
    EXPECT_EQ(Names(tmp_), std::vector<std::string>{});
    // Quit; Don't Save (Ctrl-D) when the save question asks (the values
    // printed are a change of the label).
    ASSERT_TRUE(user.Keys({"ctrl+q"}));
    ASSERT_TRUE(WaitUntil([&] { return app.Wait(0) != -1 || user.Window(qvtest::kQuestionTitle, 0) != 0; },
                          qvtest::kAppStep));
    if (app.Wait(0) == -1) {
      ASSERT_TRUE(user.Keys({"ctrl+d"}));
    }
    EXPECT_EQ(app.Wait(qvtest::kAppStep), 0) << app.Errors();
  });
}

TEST_F(PrintMemory, CtrlPeriodStopsALargeJobAtOnceLeavingNothing) {
  qvtest::OnDesktop(false, [&](const std::string& display) {
    const std::string label = qvtest::WriteLongSerialSheet(work_);
    qvtest::AppOnDisplay app({label}, display, qvtest::ScratchDir("print-memory-walk-stop-home"), work_);
    ASSERT_TRUE(app.started());
    const User user(display, app.pid(), true);
    ASSERT_NE(user.Window(qvtest::kSettingsTitle, qvtest::kAppStart), 0u) << app.Errors();
    const std::string pdf = work_ + "/stopped.pdf";
    const std::vector<std::string> before = Names(work_);
    ASSERT_TRUE(qvtest::PrintManyLabels(user, 2000000000, pdf)) << app.Errors();
    // The job is being written: a file of it grows beside the PDF.
    const auto jobFiles = [&] {
      std::vector<std::string> files;
      for (const std::string& n : Names(work_))
        if (std::find(before.begin(), before.end(), n) == before.end()) files.push_back(n);
      return files;
    };
    // The file takes its name only once whole: until then it is one of the
    // program's open files in that folder, named or not.
    const auto jobBytes = [&] {
      uintmax_t most = 0;
      const auto take = [&most](const fs::path& file) {
        std::error_code e;
        const uintmax_t size = fs::file_size(file, e);
        if (!e) most = std::max(most, size);
      };
      for (const std::string& n : jobFiles()) take(work_ + "/" + n);
      std::error_code e;
      for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(app.pid()) + "/fd", e))
        if (fs::read_symlink(fd.path(), e).string().rfind(work_ + "/", 0) == 0) take(fd.path());
      return most;
    };
    ASSERT_TRUE(WaitUntil([&] { return jobBytes() > (1 << 20); }, qvtest::kAppStep)) << app.Errors();
    // Pressed while it works, as a user presses it (not once it waits).
    ASSERT_TRUE(user.Run({"xdotool", "key", "ctrl+period"}, false));
    // Stopped: the program takes Ctrl-P again (keys pressed until its print
    // window opens), and nothing of the job is left.
    ASSERT_TRUE(WaitUntil([&] { return user.Keys({"ctrl+p"}) && user.Window(qvtest::kPrintTitle, 2) != 0; },
                          qvtest::kAppStep))
        << app.Errors();
    ASSERT_TRUE(user.Keys({"Escape"}));
    ASSERT_TRUE(user.Gone(qvtest::kPrintTitle));
    EXPECT_EQ(jobFiles(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(Names(tmp_), std::vector<std::string>{});
    ASSERT_TRUE(user.Keys({"ctrl+q"}));
    EXPECT_EQ(app.Wait(qvtest::kAppStep), 0) << app.Errors();
  });
}

}  // namespace printmemorywalk
