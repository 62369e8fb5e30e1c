// Placed EPS files on every road that runs Ghostscript (the printed page
// and the converted PDF), end to end in processes of their own: Ghostscript
// touches no file outside its private folder, a placed file that never ends
// is stopped at its bound, one Ghostscript serves a whole print, a folder
// left by a run killed outright goes at the next start, and a print stopped
// by a signal sends nothing to the (private) CUPS scheduler.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Ghostscript.h"
#include "common/PlacedEps.h"
#include "common/TestKit.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The sanitizer's leak scan at exit takes the test's time: the runs ended by
// a signal go without it.
const std::string kNoLeakScan = "detect_leaks=0";

int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class PlacedEpsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    home_ = qvtest::ScratchDir("placed-run-home-" + name);
    work_ = qvtest::ScratchDir("placed-run-" + name);
    out_ = work_ + "/out";
    tmp_ = work_ + "/tmp";
    fs::create_directories(out_);
    fs::create_directories(tmp_);
    // The run's temporary folder (Ghostscript's private folder goes there).
    env_.Set("TMPDIR", tmp_.c_str());
  }
  void TearDown() override {
    // A Ghostscript a failing run left behind is ended here.
    for (const int pid : qvtest::GhostscriptsNaming(tmp_)) kill(pid, SIGKILL);
  }

  // Waits up to seconds for no Ghostscript of the run to be left.
  bool GhostscriptsEnd(double seconds) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (!qvtest::GhostscriptsNaming(tmp_).empty()) {
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  // A print of the label file to the private scheduler's default queue.
  qvtest::AppRun Print(const std::string& label) {
    const qvtest::CupsServer& cups = qvtest::PrivateCups();
    EXPECT_TRUE(cups.ok) << cups.error;
    return qvtest::RunApp({"--print", label, "--quit"}, home_, work_);
  }

  qvtest::AppRun SavePdf(const std::string& label, const std::string& pdf) {
    return qvtest::RunApp({label, "--script", "{saved:\"pdf\", export:\"" + pdf + "\"}", "--quit"}, home_, work_);
  }

  std::string home_, work_, out_, tmp_;
  qvtest::ScopedEnv env_;
};

TEST_F(PlacedEpsRun, APlacedFileTouchesNoFileOutsideGhostscriptsFolder) {
  // The files it tries: in the caller's temporary folder and beside the
  // test's own folder. Each try on its own, so that the file still draws.
  const std::vector<std::string> victims{tmp_ + "/victim.txt", work_ + "-victim.txt"};
  const std::vector<std::string> written{tmp_ + "/written.txt", work_ + "-written.txt"};
  std::string body;
  for (const std::string& v : victims) body += "{ (" + v + ") deletefile } stopped pop\n";
  for (const std::string& w : written) body += "{ (" + w + ") (w) file closefile } stopped pop\n";
  body += "0 0 100 100 rectfill";
  const std::string placed = work_ + "/unsafe.eps";
  qvtest::WritePlacedEps(placed, body);
  const std::string label = work_ + "/unsafe.lbl";
  qvtest::WritePlacedEpsLabel(label, {placed});
  for (const std::string& v : victims) qvtest::WriteFile(v, "kept");

  const int jobs = qvtest::CupsJobsReceived();
  const int pages = Lines(qvtest::CupsPageLog());
  qvtest::AppRun r = Print(label);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(qvtest::CupsJobsReceived(), jobs + 1);
  EXPECT_EQ(Lines(qvtest::CupsPageLog()), pages + 1);
  // The placed file is on the page, as an image Ghostscript drew.
  EXPECT_NE(qvtest::LastJobDocument().find("\rBI /W "), std::string::npos);

  r = SavePdf(label, out_ + "/unsafe.pdf");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(fs::exists(out_ + "/unsafe.pdf"));

  for (const std::string& v : victims) EXPECT_EQ(qvtest::ReadFile(v), "kept") << v;
  for (const std::string& w : written) EXPECT_FALSE(fs::exists(w)) << w;
  for (const std::string& f : {victims[1], written[1]}) fs::remove(f);
}

TEST_F(PlacedEpsRun, APlacedFilePastItsBoundIsRefusedNamingIt) {
  const std::string loop = work_ + "/loop.eps", hog = work_ + "/hog.eps";
  qvtest::WritePlacedEps(loop, "{ 1 pop } loop");
  qvtest::WritePlacedEps(hog, "/qvHeld 100 dict def 0 { dup 1000000 string qvHeld 3 1 roll put 1 add } loop");
  // Each bound shortened in its turn, the other left as it is.
  struct Case {
    std::string placed;
    const char* bound;
    const char* value;
    const char* why;
  };
  for (const Case& k : {Case{loop, "QUORVEL_GS_CPU_SECONDS", "1", "1 s of processor time"},
                        Case{hog, "QUORVEL_GS_MEMORY_MB", "200", "200 MB of memory"}}) {
    SCOPED_TRACE(k.placed);
    qvtest::ScopedEnv bound;
    bound.Set(k.bound, k.value);
    // The converted PDF: no file, the placed file and the bound named.
    const std::string label = work_ + "/bound.lbl";
    qvtest::WritePlacedEpsLabel(label, {k.placed});
    qvtest::AppRun r = SavePdf(label, out_ + "/bound.pdf");
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("Quorvel message 95"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(k.placed + ": "), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(k.why), std::string::npos) << r.errors;
    EXPECT_TRUE(qvtest::FolderFiles(out_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(out_));
    EXPECT_TRUE(GhostscriptsEnd(0));
    EXPECT_TRUE(qvtest::FolderFiles(tmp_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(tmp_));
  }

  // A sheet draws its placed file once a label, each within the bound:
  // nine times half a second is no file past it.
  env_.Set("QUORVEL_GS_CPU_SECONDS", "1");
  const std::string busy = work_ + "/busy.eps";
  qvtest::WritePlacedEps(busy, "0 1 10000000 { pop } for 0 0 100 100 rectfill");
  const std::string sheet = work_ + "/busy.lbl";
  qvtest::WritePlacedEpsLabel(sheet, {busy}, 3, 3);
  qvtest::AppRun r = SavePdf(sheet, out_ + "/busy.pdf");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(fs::exists(out_ + "/busy.pdf"));

  // A print of two labels holding the endless file: said once, and the
  // labels are printed without it.
  const std::string label = work_ + "/bound-sheet.lbl";
  qvtest::WritePlacedEpsLabel(label, {loop}, 2, 1);
  const int pages = Lines(qvtest::CupsPageLog());
  r = Print(label);
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_EQ(Count(r.errors, "Quorvel message 198"), 1) << r.errors;
  EXPECT_NE(r.errors.find(loop + ": stopped after its bound of 1 s of processor time"), std::string::npos)
      << r.errors;
  EXPECT_EQ(Lines(qvtest::CupsPageLog()), pages + 1);
  EXPECT_TRUE(GhostscriptsEnd(0));
  EXPECT_TRUE(qvtest::FolderFiles(tmp_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(tmp_));
}

TEST_F(PlacedEpsRun, OneGhostscriptDrawsEveryPlacedFileOfAPrint) {
  // The file paints its box black when the interpreter drew it before (a
  // mark in global memory, which outlives the save and restore around each
  // EPS): in one Ghostscript for the whole print, every label but the first.
  const std::string placed = work_ + "/seen.eps";
  qvtest::WritePlacedEps(placed,
                         "globaldict /qvSeen known { 0 0 100 100 rectfill } "
                         "{ currentglobal true setglobal globaldict /qvSeen true put setglobal } ifelse");
  const std::string label = work_ + "/seen.lbl";
  qvtest::WritePlacedEpsLabel(label, {placed}, 2, 1);
  const qvtest::AppRun r = Print(label);
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string job = work_ + "/seen-job.pdf";
  qvtest::WriteFile(job, qvtest::LastJobDocument());
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(job, 72);
  ASSERT_TRUE(page.ok) << page.log;
  // The second item black, 124 points square (none when every item had a
  // Ghostscript of its own, both when the mark were drawn everywhere).
  int dark = 0;
  for (int y = 0; y < page.bitmap.height; ++y)
    for (int x = 0; x < page.bitmap.width; ++x) dark += page.bitmap.at(x, y) < 128;
  EXPECT_NEAR(dark, 124 * 124, 124 * 124 / 10);
}

TEST_F(PlacedEpsRun, AFolderLeftByARunKilledOutrightGoesAtTheNextStart) {
  const std::string loop = work_ + "/loop.eps";
  qvtest::WritePlacedEps(loop, "{ 1 pop } loop");
  const std::string label = work_ + "/killed.lbl";
  qvtest::WritePlacedEpsLabel(label, {loop});
  env_.Set("QUORVEL_GS_CPU_SECONDS", "2");
  bool keptWhileInUse = false;
  const qvtest::AppRun killed = qvtest::RunAppAndSignal(
      {label, "--script", "{saved:\"pdf\", export:\"" + out_ + "/k.pdf\"}", "--quit"}, SIGKILL,
      [&] {
        if (qvtest::GhostscriptsNaming(tmp_).empty()) return false;
        // Another start while Ghostscript works leaves its folder alone.
        const qvtest::AppRun other = qvtest::RunApp({"--quit"}, home_, work_);
        keptWhileInUse = other.status == 0 && qvtest::GhostscriptFolders(tmp_).size() == 1;
        return true;
      },
      home_, work_, kNoLeakScan);
  EXPECT_EQ(killed.status, -1);
  EXPECT_TRUE(keptWhileInUse);
  ASSERT_EQ(qvtest::GhostscriptFolders(tmp_).size(), 1u);
  // Ghostscript, left alone at work, ends at its bound all the same.
  EXPECT_TRUE(GhostscriptsEnd(20));
  const qvtest::AppRun next = qvtest::RunApp({"--quit"}, home_, work_);
  EXPECT_EQ(next.status, 0) << next.errors;
  EXPECT_TRUE(qvtest::GhostscriptFolders(tmp_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(tmp_));
}

TEST_F(PlacedEpsRun, ASignalDuringAPrintSendsNothing) {
  const std::string loop = work_ + "/slow.eps";
  qvtest::WritePlacedEps(loop, "{ 1 pop } loop");
  const std::string label = work_ + "/slow.lbl";
  qvtest::WritePlacedEpsLabel(label, {loop});
  ASSERT_TRUE(qvtest::PrivateCups().ok) << qvtest::PrivateCups().error;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const int jobs = qvtest::CupsJobsReceived();
    const std::string pages = qvtest::CupsPageLog();
    const qvtest::AppRun r = qvtest::RunAppAndSignal(
        {"--print", label, "--quit"}, signal, [&] { return !qvtest::GhostscriptsNaming(tmp_).empty(); }, home_,
        work_, kNoLeakScan);
    EXPECT_EQ(r.status, 128 + signal) << r.errors;
    EXPECT_EQ(qvtest::CupsJobsReceived(), jobs);
    EXPECT_EQ(qvtest::CupsPageLog(), pages);
    EXPECT_TRUE(GhostscriptsEnd(0));
    EXPECT_TRUE(qvtest::FolderFiles(tmp_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(tmp_));
  }
}

TEST_F(PlacedEpsRun, AHangUpEndsTheConvertedPdfAsSigtermDoes) {
  // Ghostscript at work on a placed file.
  const std::string loop = work_ + "/slow.eps";
  qvtest::WritePlacedEps(loop, "{ 1 pop } loop");
  const std::string label = work_ + "/slow.lbl";
  qvtest::WritePlacedEpsLabel(label, {loop});
  qvtest::AppRun r = qvtest::RunAppAndSignal(
      {label, "--script", "{saved:\"pdf\", export:\"" + out_ + "/slow.pdf\"}", "--quit"}, SIGHUP,
      [&] { return !qvtest::GhostscriptsNaming(tmp_).empty(); }, home_, work_, kNoLeakScan);
  EXPECT_EQ(r.status, 128 + SIGHUP) << r.errors;
  EXPECT_TRUE(GhostscriptsEnd(0));
  EXPECT_TRUE(qvtest::FolderFiles(out_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(out_));
  EXPECT_TRUE(qvtest::FolderFiles(tmp_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(tmp_));

  // A large sheet being written in-process: its temporary file goes too.
  const std::string sheet = work_ + "/large.lbl";
  qvtest::WritePlacedEpsLabel(sheet, {}, 40, 40, std::string(300, 'Q'));
  r = qvtest::RunAppAndSignal(
      {sheet, "--script", "{saved:\"pdf\", export:\"" + out_ + "/large.pdf\"}", "--quit"}, SIGHUP,
      [&] { return !qvtest::FolderFiles(out_).empty(); }, home_, work_, kNoLeakScan);
  EXPECT_EQ(r.status, 128 + SIGHUP) << r.errors;
  EXPECT_TRUE(qvtest::FolderFiles(out_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(out_));
}

TEST_F(PlacedEpsRun, APdfPageLargerThanPdfHoldsIsRefusedBeforeWriting) {
  // A label of 2,147,483,647 units (214,748 points) a side, on the
  // in-process road and, with a placed file, on Ghostscript's.
  const std::string placed = work_ + "/box.eps";
  qvtest::WritePlacedEps(placed, "0 0 100 100 rectfill");
  for (const bool withPlaced : {false, true}) {
    SCOPED_TRACE(withPlaced);
    const std::string label = work_ + "/huge.lbl";
    qvtest::WritePlacedEpsLabel(label, withPlaced ? std::vector<std::string>{placed} : std::vector<std::string>{}, 1,
                                1, "", INT32_MAX);
    const qvtest::AppRun r = SavePdf(label, out_ + "/huge.pdf");
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("Quorvel message 96"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("14,400 points"), std::string::npos) << r.errors;
    EXPECT_TRUE(qvtest::FolderFiles(out_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(out_));
  }
}

}  // namespace

namespace {

// Under a file size limit (prlimit, as a full disk would stop it) a write
// past the limit fails: every output kind says so and leaves no file,
// where the limit's signal ended the program before.
TEST(FileSizeLimit, EveryOutputKindFailsWithAMessageAndLeavesNoFile) {
  const std::string home = qvtest::ScratchDir("fsize-home"), out = qvtest::ScratchDir("fsize");
  // The program gets the signal's default action, as from a shell.
  signal(SIGXFSZ, SIG_DFL);
  // A code whose file of every kind is larger than the limit.
  const std::string data(240, 'Q');
  for (const char* kind : {"eps", "eps5", "epsPC", "ps", "pjl", "pdf"}) {
    SCOPED_TRACE(kind);
    const std::string script = "{type:\"QRCode\", data:\"" + data + "\", saved:\"" + kind + "\", export:\"" + out +
                               "/code." + kind + "\"}";
    const qvtest::AppRun r = qvtest::RunAppBinary(
        "/usr/bin/prlimit", {"--fsize=20000", "--", qvtest::AppBinary(), "--script", script, "--quit"}, home, out);
    EXPECT_EQ(r.status, 1) << r.errors;
    // The write failed (39 or 93), and the message says nothing was written.
    EXPECT_TRUE(r.errors.find("Quorvel message 39: ") != std::string::npos ||
                r.errors.find("Quorvel message 93: ") != std::string::npos)
        << r.errors;
    EXPECT_EQ(r.errors.find("incomplete"), std::string::npos) << r.errors;
    EXPECT_TRUE(qvtest::FolderFiles(out).empty()) << ::testing::PrintToString(qvtest::FolderFiles(out));
  }
}

}  // namespace
