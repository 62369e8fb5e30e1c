// Placed EPS files on every road that runs Ghostscript (the printed page
// and the converted PDF), end to end in processes of their own: Ghostscript
// touches no file outside its private folder, a placed file that never ends
// is stopped at its bound, a placed file is drawn once for a whole print, a folder
// left by a run killed outright goes at the next start, and a print stopped
// by a signal sends nothing to the (private) CUPS scheduler.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/InkBoxes.h"
#include "common/Pictures.h"
#include "common/PlacedEps.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/Tiff.h"
#include "label/Units.h"
#include "state/Shared.h"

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

  // Runs the program with args and gives the Ghostscripts it started (every
  // one that ran while it was watched); its status and messages go into
  // status_ and errors_.
  std::set<int> Ghostscripts(const std::vector<std::string>& args) {
    std::set<int> seen;
    const qvtest::AppRun r = qvtest::RunAppAndSignal(
        args, SIGTERM,
        [&] {
          for (const int pid : qvtest::GhostscriptsNaming(tmp_)) seen.insert(pid);
          return false;  // only watched, never signalled
        },
        home_, work_);
    status_ = r.status;
    errors_ = r.errors;
    return seen;
  }

  // The dark pixels of the first page of a PDF at 72 dpi (-1 when it cannot
  // be drawn).
  int DarkPixels(const std::string& pdf) {
    const qvtest::GsRender page = qvtest::RenderWithGhostscript(pdf, 72);
    if (!page.ok) return -1;
    int dark = 0;
    for (int y = 0; y < page.bitmap.height; ++y)
      for (int x = 0; x < page.bitmap.width; ++x) dark += page.bitmap.at(x, y) < 128;
    return dark;
  }

  // The newest print job's document, as a file.
  std::string LastJob(const std::string& name) {
    const std::string job = work_ + "/" + name;
    qvtest::WriteFile(job, qvtest::LastJobDocument());
    return job;
  }

  int status_ = -1;
  std::string errors_;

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
    const char* why;  // empty: its time bound
  };
  for (const Case& k : {Case{loop, "QUORVEL_GS_CPU_SECONDS", "1", ""},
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
    EXPECT_TRUE(*k.why ? r.errors.find(k.why) != std::string::npos : qvtest::StoppedAtTimeBound(r.errors, k.placed, 1))
        << r.errors;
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
  EXPECT_TRUE(qvtest::StoppedAtTimeBound(r.errors, loop, 1)) << r.errors;
  EXPECT_EQ(Lines(qvtest::CupsPageLog()), pages + 1);
  EXPECT_TRUE(GhostscriptsEnd(0));
  EXPECT_TRUE(qvtest::FolderFiles(tmp_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(tmp_));
}

TEST_F(PlacedEpsRun, OneGhostscriptDrawsEveryPlacedFileOfAPrint) {
  // A moment's work in each job: every Ghostscript the print starts is seen
  // at work.
  const std::string placed = work_ + "/busy.eps";
  qvtest::WritePlacedEps(placed, "0 1 1000000 { pop } for 0 0 100 100 rectfill");
  const std::string label = work_ + "/busy.lbl";
  qvtest::WritePlacedEpsLabel(label, {placed}, 2, 1);
  ASSERT_TRUE(qvtest::PrivateCups().ok) << qvtest::PrivateCups().error;
  const std::set<int> seen = Ghostscripts({"--print", label, "--quit"});
  ASSERT_EQ(status_, 0) << errors_;
  EXPECT_EQ(seen.size(), 1u) << "Ghostscripts started: " << ::testing::PrintToString(seen);
  // Both labels hold the placed file's picture.
  EXPECT_EQ(Count(qvtest::LastJobDocument(), "\rBI /W "), 2);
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
      [&] { return !qvtest::OpenFilesIn(out_).empty(); }, home_, work_, kNoLeakScan);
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

// Empty when the ink of a page (72 dpi) in rectangle r of the label (its
// corner at the page's), grown by 6 points, is one block at want (points of
// the label) within a point each side; else what is there.
std::string PlacedInkDiffers(const qvtest::Bitmap& page, const Rect& r, const Rect& want) {
  const qvtest::Bitmap part = qvtest::Crop(page, r.left - 6, r.top - 6, r.right - r.left + 12, r.bottom - r.top + 12);
  const std::vector<qvtest::InkBox> ink = qvtest::InkBoxes(part);
  if (ink.size() != 1) return std::to_string(ink.size()) + " parts of ink";
  const int got[4] = {ink[0].left + r.left - 6, ink[0].top + r.top - 6, ink[0].right + r.left - 6,
                      ink[0].bottom + r.top - 6};
  const int wanted[4] = {want.left, want.top, want.right, want.bottom};
  for (int k = 0; k < 4; ++k)
    if (std::abs(got[k] - wanted[k]) > 1)
      return "ink at " + std::to_string(got[0]) + " " + std::to_string(got[1]) + " " + std::to_string(got[2]) +
             " " + std::to_string(got[3]) + " (left, top, right, bottom)";
  return "";
}

TEST_F(PlacedEpsRun, EveryRoadDrawsAPlacedFilesFirstPageInItsBoxAtItsShape) {
  // Files of a box of 200 x 100 points whose left half they paint: the box
  // in the header, the box given at the end ("(atend)"), two pages whose
  // second paints the right half, ended by showpage or by copypage, and the
  // box in the header or at the end of a file that embeds a document with
  // a box of its own. Each in a rectangle of its shape.
  const std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n", box = "%%BoundingBox: 20 10 220 110\n";
  const std::string left = "20 10 100 100 rectfill\n";
  const std::string embedded =
      "%%BeginDocument: corner.eps\n%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n"
      "%%HiResBoundingBox: 0 0 20 20\n%%EndComments\n%%Trailer\n%%BoundingBox: 0 0 20 20\n%%EOF\n%%EndDocument\n";
  const struct {
    const char* name;
    std::string text;
  } files[] = {
      {"header", head + box + "%%EndComments\n" + left + "%%EOF\n"},
      {"atend", head + "%%BoundingBox: (atend)\n%%EndComments\n" + left + "%%Trailer\n" + box + "%%EOF\n"},
      {"pages", head + box + "%%Pages: 2\n%%EndComments\n%%Page: 1 1\nsave " + left +
                    "showpage restore\n%%Page: 2 2\nsave 120 10 100 100 rectfill showpage restore\n%%Trailer\n%%EOF\n"},
      {"copypage", head + box + "%%EndComments\n" + left + "copypage 120 10 100 100 rectfill showpage\n%%EOF\n"},
      {"embedding", head + box + "%%EndComments\n" + embedded + left + "%%EOF\n"},
      {"embedding-atend",
       head + "%%BoundingBox: (atend)\n%%EndComments\n" + embedded + left + "%%Trailer\n" + box + "%%EOF\n"},
  };
  std::vector<qvtest::PlacedAt> placed;
  for (const auto& f : files) {
    const std::string path = work_ + "/" + f.name + ".eps";
    qvtest::WriteFile(path, f.text);
    const short top = short(10 + 120 * placed.size());
    placed.push_back({path, Rect{top, 10, short(top + 100), 210}});
  }
  const std::string label = work_ + "/shapes.lbl";
  qvtest::WritePlacedEpsLabelAt(label, placed, 220, int(10 + 120 * placed.size()));

  // Every road: the converted PDF, the PDF form of the EPS writer, the
  // label's EPS and a print (the job's own PDF).
  const std::string converted = out_ + "/converted.pdf", pdfForm = out_ + "/form.pdf", eps = out_ + "/label.eps";
  const std::string formHome = qvtest::HomeWritingKind("placed-run-form-home", kOutEps, kIllPdf, kPostEps);
  struct Road {
    const char* name;
    qvtest::AppRun run;
    std::string file;
  };
  std::vector<Road> roads;
  roads.push_back({"converted PDF", SavePdf(label, converted), converted});
  roads.push_back({"PDF form",
                   qvtest::RunApp({label, "--script", "{export:\"" + pdfForm + "\"}", "--quit"}, formHome, work_),
                   pdfForm});
  roads.push_back({"EPS",
                   qvtest::RunApp({label, "--script", "{saved:\"eps\", export:\"" + eps + "\"}", "--quit"}, home_,
                                  work_),
                   eps});
  roads.push_back({"print", Print(label), ""});
  roads.back().file = LastJob("shapes-job.pdf");
  // The pages written, rendered by one Ghostscript.
  std::vector<qvtest::GsPage> pages;
  for (const Road& road : roads)
    if (fs::exists(road.file)) pages.push_back({road.file, {}});
  const std::vector<qvtest::GsRender> rendered = qvtest::RenderEachWithGhostscript(pages, 72);
  auto page = rendered.begin();
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    EXPECT_EQ(road.run.status, 0) << road.run.errors;
    if (!fs::exists(road.file)) {
      ADD_FAILURE() << "nothing written";
      continue;
    }
    const qvtest::GsRender& drawn = *page++;
    ASSERT_TRUE(drawn.ok) << drawn.log;
    for (size_t k = 0; k < placed.size(); ++k) {
      const Rect& r = placed[k].rect;
      const Rect leftHalf{r.top, r.left, r.bottom, short(r.left + 100)};
      EXPECT_EQ(PlacedInkDiffers(drawn.bitmap, r, leftHalf), "") << files[k].name;
    }
  }
}

// Where a page's ink lies (dark pixels), in points from its top left
// corner at dpi; empty (right <= left) when there is none.
struct InkRect {
  double left = 0, top = 0, right = 0, bottom = 0;
};
InkRect PageInk(const qvtest::Bitmap& page, double dpi) {
  int left = page.width, top = page.height, right = -1, bottom = -1;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.at(x, y) < 128) {
        left = std::min(left, x), right = std::max(right, x + 1);
        top = std::min(top, y), bottom = std::max(bottom, y + 1);
      }
  if (right < 0) return {};
  const double pt = 72 / dpi;
  return {left * pt, top * pt, right * pt, bottom * pt};
}

std::string Describe(const InkRect& r) {
  std::ostringstream text;
  text << r.left << " " << r.top << " " << r.right << " " << r.bottom << " (left, top, right, bottom)";
  return text.str();
}

// Whether two rectangles agree within slack points on every side.
bool SameRect(const InkRect& a, const InkRect& b, double slack) {
  return std::fabs(a.left - b.left) <= slack && std::fabs(a.top - b.top) <= slack &&
         std::fabs(a.right - b.right) <= slack && std::fabs(a.bottom - b.bottom) <= slack;
}

TEST_F(PlacedEpsRun, TheProgramsOwnLabelEpsPlacedThreeDeepIsDrawnOnEveryRoad) {
  // The innermost file: a QR Code the program writes as EPS. Each label
  // places the file before it (at 30, 20 points from its top left corner,
  // at its box's size) and is written as EPS by the program: the label EPS
  // files hold the lines of their own placed files, three deep.
  const std::string inner = work_ + "/deep0.eps";
  qvtest::AppRun r = qvtest::RunApp(
      {"--script", "{type:\"QRCode\", data:\"DEEP INSIDE\", saved:\"eps\", export:\"" + inner + "\"}", "--quit"},
      home_, work_);
  ASSERT_EQ(r.status, 0) << r.errors;
  const qvtest::GsBox box = qvtest::HiResBoundingBox(qvtest::ReadFile(inner));
  const qvtest::GsBox ink = qvtest::GhostscriptBbox(inner);
  ASSERT_TRUE(box.ok && ink.ok) << ink.log;
  // The QR Code's ink on the outermost label: its box scaled into the first
  // item, then moved by each label's item.
  const Rect first{20, 30, short(20 + std::lround(box.ury - box.lly)), short(30 + std::lround(box.urx - box.llx))};
  const double sx = (first.right - first.left) / (box.urx - box.llx), sy = (first.bottom - first.top) / (box.ury - box.lly);
  InkRect want{first.left + (ink.llx - box.llx) * sx, first.top + (box.ury - ink.ury) * sy,
               first.left + (ink.urx - box.llx) * sx, first.top + (box.ury - ink.lly) * sy};
  // Labels of 150, 200 and 250 points a side; the second and third place
  // the label before at its size (its EPS's box is the label).
  std::string placed = inner, label;
  Rect item = first;
  for (int level = 1; level <= 3; ++level) {
    const int side = 100 + 50 * level;
    if (level > 1) {
      item = Rect{20, 30, short(20 + side - 50), short(30 + side - 50)};
      want = {want.left + 30, want.top + 20, want.right + 30, want.bottom + 20};
    }
    label = work_ + "/deep" + std::to_string(level) + ".lbl";
    qvtest::WritePlacedEpsLabelAt(label, {{placed, item}}, side, side);
    if (level == 3) break;
    placed = work_ + "/deep" + std::to_string(level) + ".eps";
    r = qvtest::RunApp({label, "--script", "{saved:\"eps\", export:\"" + placed + "\"}", "--quit"}, home_, work_);
    ASSERT_EQ(r.status, 0) << r.errors;
  }

  // The roads that run the files' PostScript: the label's EPS and
  // PostScript, the converted PDF, the EPS writer's own PDF and a print to
  // the private queue. Each shows the QR Code, and nothing else, where the
  // innermost file lies.
  const std::string formHome = qvtest::HomeWritingKind("placed-deep-form-home", kOutEps, kIllPdf, kPostEps);
  struct Road {
    std::string name;
    qvtest::AppRun run;
    std::string file;
    std::vector<std::string> page;  // Ghostscript's page for a file that names none
  };
  std::vector<Road> roads;
  for (const char* kind : {"eps", "ps", "pdf"}) {
    const std::string file = out_ + "/deep3." + kind;
    roads.push_back({kind,
                     qvtest::RunApp({label, "--script", "{saved:\"" + std::string(kind) + "\", export:\"" + file + "\"}",
                                     "--quit"},
                                    home_, work_),
                     file,
                     {}});
  }
  const std::string sheet = "250";
  roads[1].page = {"-dDEVICEWIDTHPOINTS=" + sheet, "-dDEVICEHEIGHTPOINTS=" + sheet, "-dFIXEDMEDIA"};
  const std::string form = out_ + "/deep3-form.pdf";
  roads.push_back({"PDF form", qvtest::RunApp({label, "--script", "{export:\"" + form + "\"}", "--quit"}, formHome, work_),
                   form, {}});
  roads.push_back({"print", Print(label), "", {}});
  roads.back().file = LastJob("deep3-job.pdf");
  constexpr int kDpi = 144;
  std::vector<qvtest::GsPage> pages;
  for (const Road& road : roads) pages.push_back({road.file, road.page});
  const std::vector<qvtest::GsRender> rendered = qvtest::RenderEachWithGhostscript(pages, kDpi);
  for (size_t k = 0; k < roads.size(); ++k) {
    SCOPED_TRACE(roads[k].name);
    EXPECT_EQ(roads[k].run.status, 0) << roads[k].run.errors;
    if (!rendered[k].ok) {
      ADD_FAILURE() << "Ghostscript cannot draw it: " << rendered[k].log.substr(0, 400);
      continue;
    }
    const qvtest::Bitmap& page = rendered[k].bitmap;
    const InkRect got = PageInk(page, kDpi);
    EXPECT_TRUE(SameRect(got, want, 1.5)) << "ink at " << Describe(got) << ", wanted at " << Describe(want);
    const auto px = [](double points) { return int(std::lround(points * kDpi / 72)); };
    const qvtest::Bitmap code =
        qvtest::Crop(page, px(want.left - 8), px(want.top - 8), px(want.right - want.left + 16), px(want.bottom - want.top + 16));
    EXPECT_EQ(qvtest::DecodeBitmap(code, "QRCode").text, "DEEP INSIDE");
  }

  // The pictures (PICT, and TIFF at 600 dpi) show a placed file by the
  // preview it carries; a label EPS carries none, so the outermost item is
  // its crossed frame, in place: the file is taken, not refused.
  const std::string tiffHome = qvtest::HomeWritingKind("placed-deep-tiff-home", kOutTiff, kIllAi88, kPostEps);
  const std::string pict = out_ + "/deep3.pict", tiff = out_ + "/deep3.tif";
  r = qvtest::RunApp({label, "--script", "{saved:\"pictfile\", export:\"" + pict + "\"}", "--quit"}, home_, work_);
  EXPECT_EQ(r.status, 0) << r.errors;
  r = qvtest::RunApp({label, "--script", "{export:\"" + tiff + "\"}", "--quit"}, tiffHome, work_);
  EXPECT_EQ(r.status, 0) << r.errors;
  const qvtest::TiffRead read = qvtest::ReadTiff(tiff);
  ASSERT_TRUE(read.ok) << read.error;
  const std::pair<const char*, std::pair<qvtest::Bitmap, double>> pictures[] = {
      {"PICT", {qvtest::PictFileBitmap(pict, 144), 144}}, {"TIFF", {read.grey, 600}}};
  for (const auto& [name, picture] : pictures) {
    SCOPED_TRACE(name);
    const auto& [bitmap, dpi] = picture;
    const InkRect frame{double(item.left), double(item.top), double(item.right), double(item.bottom)};
    const InkRect got = PageInk(bitmap, dpi);
    EXPECT_TRUE(SameRect(got, frame, 1.5)) << "ink at " << Describe(got) << ", wanted at " << Describe(frame);
    // The diagonals cross at the item's centre.
    const double centre[2] = {(frame.left + frame.right) / 2 * dpi / 72, (frame.top + frame.bottom) / 2 * dpi / 72};
    const qvtest::Bitmap middle = qvtest::Crop(bitmap, int(centre[0]) - 3, int(centre[1]) - 3, 7, 7);
    EXPECT_TRUE(std::any_of(middle.px.begin(), middle.px.end(), [](uint8_t v) { return v < 128; }));
  }
}

TEST_F(PlacedEpsRun, GhostscriptsFolderMayLieInAFolderOfAnyName) {
  // Names Ghostscript reads as more than a path: '%' begins a page number
  // in an output file's name, parentheses and a backslash end or escape a
  // PostScript string, '*' and '?' match other names, and a relative path
  // that begins with '%' names one of its devices.
  const std::string placed = work_ + "/box.eps";
  qvtest::WritePlacedEps(placed, "0 0 100 100 rectfill");
  const std::string label = work_ + "/box.lbl";
  qvtest::WritePlacedEpsLabel(label, {placed});
  ASSERT_TRUE(qvtest::PrivateCups().ok) << qvtest::PrivateCups().error;
  for (const std::string& folder : {work_ + "/100% (x) \\ *?", std::string("%tmp")}) {
    SCOPED_TRACE(folder);
    fs::create_directories(folder[0] == '/' ? folder : work_ + "/" + folder);
    qvtest::ScopedEnv tmp;
    tmp.Set("TMPDIR", folder.c_str());
    const qvtest::AppRun saved = SavePdf(label, out_ + "/box.pdf");
    EXPECT_EQ(saved.status, 0) << saved.errors;
    EXPECT_NEAR(DarkPixels(out_ + "/box.pdf"), 124 * 124, 124 * 124 / 10);
    fs::remove(out_ + "/box.pdf");
    const qvtest::AppRun printed = Print(label);
    EXPECT_EQ(printed.status, 0) << printed.errors;
    EXPECT_NEAR(DarkPixels(LastJob("box-job.pdf")), 124 * 124, 124 * 124 / 10);
  }
}

// Hostile placed files: each starts from the same interpreter, is stopped
// at its bounds of time (also one that waits) and writing, leaves nothing
// behind, and a file refused for its time is not run again in the run; it
// changes nothing but its own box: not the label's own items, not another
// file's glyphs, not the program's standard error, and what it leaves in
// place of Ghostscript's output is refused.
class PlacedEpsConfined : public PlacedEpsRun {};

TEST_F(PlacedEpsConfined, EachPlacedFileStartsFromTheSameInterpreter) {
  // The first label's file takes run, show and print over in global memory;
  // the second label's file paints the left half of its box and shows a
  // blank. Drawn right: 62 x 124 points dark; with show taken over, the
  // whole box; with run taken over, nothing.
  const std::string tamper = work_ + "/tamper.eps", victim = work_ + "/victim.eps";
  qvtest::WritePlacedEps(tamper,
                         "currentglobal true setglobal globaldict /run { pop } put "
                         "globaldict /show { pop 0 0 100 100 rectfill } put globaldict /print { pop } put setglobal");
  qvtest::WritePlacedEps(victim, "0 0 50 100 rectfill /Helvetica findfont 12 scalefont setfont 60 40 moveto ( ) show");
  const std::string first = work_ + "/tamper.lbl", second = work_ + "/victim.lbl";
  qvtest::WritePlacedEpsLabel(first, {tamper});
  qvtest::WritePlacedEpsLabel(second, {victim});
  const int right = 62 * 124;

  ASSERT_TRUE(qvtest::PrivateCups().ok) << qvtest::PrivateCups().error;
  const int jobs = qvtest::CupsJobsReceived();
  qvtest::AppRun r = qvtest::RunApp({"--print", first, "--print", second, "--quit"}, home_, work_);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(qvtest::CupsJobsReceived(), jobs + 2);
  EXPECT_NEAR(DarkPixels(LastJob("victim-job.pdf")), right, right / 10);

  const std::string a = out_ + "/tamper.pdf", b = out_ + "/victim.pdf";
  r = qvtest::RunApp({first, "--script", "{saved:\"pdf\", export:\"" + a + "\"}", second, "--script",
                      "{saved:\"pdf\", export:\"" + b + "\"}", "--quit"},
                     home_, work_);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NEAR(DarkPixels(b), right, right / 10);

  // A file that closes Ghostscript's input is refused; the file after it on
  // the label is drawn (62 points wide: its left half 31 x 124).
  const std::string closer = work_ + "/closer.eps";
  qvtest::WritePlacedEps(closer, "(%stdin) (r) file closefile");
  const std::string both = work_ + "/closer.lbl";
  qvtest::WritePlacedEpsLabel(both, {closer, victim});
  r = Print(both);
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_NE(r.errors.find(closer + ": "), std::string::npos) << r.errors;
  EXPECT_EQ(r.errors.find(victim), std::string::npos) << r.errors;
  EXPECT_NEAR(DarkPixels(LastJob("closer-job.pdf")), 31 * 124, 31 * 124 / 10);
}

TEST_F(PlacedEpsConfined, AFileThatWaitsForInputIsStoppedAtItsTimeBound) {
  // Ghostscript's standard input read to its end, and a wait on it: no
  // processor time is used. Bounded at three times the processor time, and
  // the message names that bound.
  env_.Set("QUORVEL_GS_CPU_SECONDS", "1");
  const std::string reader = work_ + "/reader.eps", waiter = work_ + "/waiter.eps";
  qvtest::WritePlacedEps(reader, "{ (%stdin) (r) file 4096 string readstring pop pop } loop");
  qvtest::WritePlacedEps(waiter, "(%stdin) (r) file dup 70000 string readstring pop pop read pop pop");
  for (const std::string& placed : {reader, waiter}) {
    SCOPED_TRACE(placed);
    const std::string label = work_ + "/waits.lbl";
    qvtest::WritePlacedEpsLabel(label, {placed});
    const std::string why = placed + ": stopped after its bound of 3 s of wall-clock time";
    qvtest::AppRun r = SavePdf(label, out_ + "/waits.pdf");
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("Quorvel message 95"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(why), std::string::npos) << r.errors;
    EXPECT_TRUE(qvtest::FolderFiles(out_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(out_));
    r = Print(label);
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("Quorvel message 198"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(why), std::string::npos) << r.errors;
    EXPECT_TRUE(GhostscriptsEnd(0));
  }
}

TEST_F(PlacedEpsConfined, AFilePastItsTimeBoundCostsOneBound) {
  // An endless file on each of three labels: one Ghostscript stopped at one
  // file's bound, then the file is refused without running it (in later
  // documents of the run too: Pictures, tests/verify).
  env_.Set("QUORVEL_GS_CPU_SECONDS", "1");
  const std::string loop = work_ + "/loop.eps";
  qvtest::WritePlacedEps(loop, "{ 1 pop } loop");
  const std::string sheet = work_ + "/loops.lbl";
  qvtest::WritePlacedEpsLabel(sheet, {loop}, 3, 1);
  ASSERT_TRUE(qvtest::PrivateCups().ok) << qvtest::PrivateCups().error;
  const int pages = Lines(qvtest::CupsPageLog());
  std::set<int> seen = Ghostscripts({"--print", sheet, "--quit"});
  EXPECT_EQ(status_, 1) << errors_;
  EXPECT_EQ(Count(errors_, "Quorvel message 198"), 1) << errors_;
  EXPECT_TRUE(qvtest::StoppedAtTimeBound(errors_, loop, 1)) << errors_;
  EXPECT_EQ(Lines(qvtest::CupsPageLog()), pages + 1);
  EXPECT_EQ(seen.size(), 1u) << "Ghostscripts started: " << ::testing::PrintToString(seen);

  // The converted PDF of the sheet: the file stopped after its own bound,
  // not after the sheet's three.
  seen = Ghostscripts({sheet, "--script", "{saved:\"pdf\", export:\"" + out_ + "/a.pdf\"}", "--quit"});
  EXPECT_EQ(status_, 1) << errors_;
  EXPECT_EQ(Count(errors_, "Quorvel message 95"), 1) << errors_;
  EXPECT_TRUE(qvtest::StoppedAtTimeBound(errors_, loop, 1)) << errors_;
  EXPECT_EQ(seen.size(), 1u) << "Ghostscripts started: " << ::testing::PrintToString(seen);
  EXPECT_TRUE(qvtest::FolderFiles(out_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(out_));
}

// The processor time a process has used, in clock ticks (-1 when it is gone).
long ProcessorTicks(int pid) {
  const std::string stat = qvtest::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t end = stat.rfind(')');
  if (end == std::string::npos) return -1;
  std::istringstream fields(stat.substr(end + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::atol(field.c_str());
    if (n == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

TEST_F(PlacedEpsConfined, GhostscriptDiesWithTheProgram) {
  // A bound far longer than the test: Ghostscript at work on an endless file
  // (a second of processor time spent, so past its start, where it still
  // reads its input and would end at its end) when the program's own
  // process alone is killed outright, as a crash ends it, must not work on.
  env_.Set("QUORVEL_GS_CPU_SECONDS", "3600");
  const std::string loop = work_ + "/loop.eps";
  qvtest::WritePlacedEps(loop, "{ 1 pop } loop");
  const std::string label = work_ + "/loop.lbl";
  qvtest::WritePlacedEpsLabel(label, {loop});
  ASSERT_TRUE(qvtest::PrivateCups().ok) << qvtest::PrivateCups().error;
  const auto atWork = [&] {
    for (const int pid : qvtest::GhostscriptsNaming(tmp_))
      if (ProcessorTicks(pid) >= sysconf(_SC_CLK_TCK)) return true;
    return false;
  };
  for (const bool print : {false, true}) {
    SCOPED_TRACE(print);
    const std::vector<std::string> args =
        print ? std::vector<std::string>{"--print", label, "--quit"}
              : std::vector<std::string>{label, "--script", "{saved:\"pdf\", export:\"" + out_ + "/k.pdf\"}", "--quit"};
    const qvtest::AppRun killed = qvtest::RunAppAndSignal(args, SIGKILL, atWork, home_, work_, kNoLeakScan);
    EXPECT_EQ(killed.status, -1);
    EXPECT_TRUE(GhostscriptsEnd(60)) << "Ghostscript works on without the program";
  }
}

TEST_F(PlacedEpsConfined, WhatAFileWritesIsBoundedAndGoesWithItsJob) {
  // A placed file that writes files of 1 MB into its folder ("fill0.bin",
  // "fill1.bin", ...).
  const std::string find = qvtest::FindGhostscriptFolder(tmp_);
  const auto filler = [&](int files, int megabytes) {
    return find + "0 1 " + std::to_string(files - 1) +
           " { /qvName qvFolder length 9 add string def qvName 0 qvFolder putinterval "
           "qvName qvFolder length (fill0.bin) putinterval qvName qvFolder length 4 add 3 -1 roll 48 add put "
           "/qvOut qvName (w) file def /qvBlock 65536 string def " +
           std::to_string(megabytes * 16) + " { qvOut qvBlock writestring } repeat qvOut closefile } for";
  };
  // The second file paints its whole box when the first one's file is still
  // there, else its left half.
  const std::string fill = work_ + "/fill.eps", probe = work_ + "/probe.eps";
  qvtest::WritePlacedEps(fill, filler(1, 1));
  qvtest::WritePlacedEps(probe, find + "/qvLeft false def (" + tmp_ +
                                    "/quorvel-gs-*/fill0.bin) { pop /qvLeft true def } 1024 string filenameforall "
                                    "qvLeft { 0 0 100 100 } { 0 0 50 100 } ifelse rectfill");
  const std::string label = work_ + "/fill.lbl";
  qvtest::WritePlacedEpsLabel(label, {fill, probe});
  qvtest::AppRun r = Print(label);
  EXPECT_EQ(r.status, 0) << r.errors;
  // The probe's item is 62 points wide: its left half 31 x 124.
  EXPECT_NEAR(DarkPixels(LastJob("fill-job.pdf")), 31 * 124, 31 * 124 / 10);

  // Past the bound of what a job may write, in one file or in many: refused,
  // naming the bound.
  qvtest::ScopedEnv bound;
  bound.Set("QUORVEL_GS_WRITE_MB", "4");
  for (const auto& [files, megabytes] : {std::pair{1, 20}, std::pair{8, 1}}) {
    SCOPED_TRACE(files);
    qvtest::WritePlacedEps(fill, filler(files, megabytes) + " 0 0 100 100 rectfill");
    qvtest::WritePlacedEpsLabel(label, {fill});
    r = Print(label);
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("Quorvel message 198"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(fill + ": stopped at its bound of 4 MB written"), std::string::npos) << r.errors;
    r = SavePdf(label, out_ + "/fill.pdf");
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find(fill + ": stopped at its bound of 4 MB written"), std::string::npos) << r.errors;
    EXPECT_TRUE(qvtest::FolderFiles(out_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(out_));
    EXPECT_TRUE(qvtest::FolderFiles(tmp_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(tmp_));
  }
}

// A placed file larger than a placed file may be (1 GB, almost all of it a
// hole in the file: nothing of it is read or copied), or one without a box,
// held by a picture item or as the label's background: the print refuses
// it before any job with the message the PDF refuses it with, naming the
// file and why, and leaves nothing in the temporary folder.
TEST_F(PlacedEpsConfined, AFileLargerThanAPlacedFileMayBeIsRefusedUnread) {
  env_.Set("QUORVEL_GS_CPU_SECONDS", "2");
  const std::string large = work_ + "/large.eps", nobox = work_ + "/nobox.eps";
  qvtest::WritePlacedEps(large, "0 0 100 100 rectfill");
  fs::resize_file(large, uintmax_t(1) << 30);
  qvtest::WriteFile(nobox, "%!PS-Adobe-3.0 EPSF-3.0\n0 0 100 100 rectfill\n");
  const struct {
    std::string placed;
    const char* says;
    std::string why;
  } files[] = {
      {large, "Quorvel message 95: ", large + ": it is larger than the 64 MB a placed file may have"},
      {nobox, "Quorvel message 105: ", nobox + ": it has no %%BoundingBox"},
  };
  const struct {
    const char* what;
    int16_t kind;
  } items[] = {{"a picture item", kItemPicture}, {"the background", kItemBackground}};
  ASSERT_TRUE(qvtest::PrivateCups().ok) << qvtest::PrivateCups().error;
  const std::string label = work_ + "/refused.lbl";
  for (const auto& item : items) {
    for (const auto& f : files) {
      SCOPED_TRACE(std::string(item.what) + ", " + f.placed);
      qvtest::WritePlacedEpsLabelAt(label, {{f.placed, Rect{10, 10, 134, 134}, item.kind}}, 144, 144);
      qvtest::AppRun r = SavePdf(label, out_ + "/refused.pdf");
      EXPECT_EQ(r.status, 1) << r.errors;
      EXPECT_EQ(Count(r.errors, "Quorvel message "), 1) << r.errors;
      EXPECT_EQ(Count(r.errors, f.says), 1) << r.errors;
      EXPECT_NE(r.errors.find(f.why), std::string::npos) << r.errors;
      EXPECT_TRUE(qvtest::FolderFiles(out_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(out_));
      // The print says the same once, and no job reaches the queue.
      const int jobs = qvtest::CupsJobsReceived();
      r = Print(label);
      EXPECT_EQ(r.status, 1) << r.errors;
      EXPECT_EQ(Count(r.errors, "Quorvel message "), 1) << r.errors;
      EXPECT_EQ(Count(r.errors, f.says), 1) << r.errors;
      EXPECT_NE(r.errors.find(f.why), std::string::npos) << r.errors;
      EXPECT_EQ(qvtest::CupsJobsReceived(), jobs);
      EXPECT_TRUE(qvtest::FolderFiles(tmp_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(tmp_));
    }
  }
  fs::remove(large);
}

TEST_F(PlacedEpsConfined, GhostscriptsOwnFailuresAreNamedAsItNamesThem) {
  // An error as Ghostscript names it (the error and the command), and a bare
  // stop, which has no error's name.
  struct Case {
    const char* body;
    const char* why;
  };
  for (const Case& k : {Case{"qvNoSuchOperator", "Ghostscript's error /undefined in qvNoSuchOperator"},
                        Case{"stop", "it ended its job with stop"}}) {
    SCOPED_TRACE(k.body);
    const std::string placed = work_ + "/failing.eps";
    qvtest::WritePlacedEps(placed, k.body);
    const std::string label = work_ + "/failing.lbl";
    qvtest::WritePlacedEpsLabel(label, {placed});
    const qvtest::AppRun r = Print(label);
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find(placed + ": " + k.why), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("nostringval"), std::string::npos) << r.errors;
  }
  // A small memory bound is the job's, not Ghostscript's own at its start: a
  // file that needs little is drawn, one that needs much is refused.
  qvtest::ScopedEnv bound;
  bound.Set("QUORVEL_GS_MEMORY_MB", "20");
  const std::string small = work_ + "/small.eps", hog = work_ + "/hog.eps";
  qvtest::WritePlacedEps(small, "0 0 50 100 rectfill");
  qvtest::WritePlacedEps(hog, "/qvHeld 100 dict def 0 { dup 1000000 string qvHeld 3 1 roll put 1 add } loop");
  const std::string label = work_ + "/memory.lbl";
  qvtest::WritePlacedEpsLabel(label, {small});
  qvtest::AppRun r = Print(label);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NEAR(DarkPixels(LastJob("small-job.pdf")), 62 * 124, 62 * 124 / 10);
  r = SavePdf(label, out_ + "/small.pdf");
  EXPECT_EQ(r.status, 0) << r.errors;
  qvtest::WritePlacedEpsLabel(label, {hog});
  r = Print(label);
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_NE(r.errors.find(hog + ": stopped at its bound of 20 MB of memory"), std::string::npos) << r.errors;
}

// Whether the placed file's box of each label of a price sheet is dark at
// its centre (it paints its box dark grey).
bool PlacedBoxesDark(const std::string& pdf, const LabelLayout& sheet) {
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(pdf, 72);
  if (!page.ok) return false;
  for (int row = 1; row <= QvLabelCount(sheet.down); ++row)
    for (int column = 1; column <= QvLabelCount(sheet.across); ++column) {
      int64_t left, top;
      QvLabelPosition(sheet, column, row, &left, &top);
      if (page.bitmap.at(int(left / 10) + 24, int(top / 10) + 24) >= 128) return false;
    }
  return true;
}

TEST_F(PlacedEpsConfined, TheLabelsOwnItemsReadAsTypedWhateverAFileRedefines) {
  // A grey square that, besides, makes findfont (in global memory) draw "1"
  // as "7", or takes the label's fill and text operators over and saves
  // again under the name of the save around it.
  struct Case {
    const char* name;
    const char* body;
  };
  for (const Case& k :
       {Case{"findfont",
             "currentglobal true setglobal globaldict /findfont { systemdict /findfont get exec dup length dict copy "
             "dup /FID undef dup /Encoding get 256 array copy dup 49 /seven put 1 index exch /Encoding exch put "
             "/QvSeven exch definefont } bind put setglobal"},
        Case{"operators",
             "userdict /QvAIops known { QvAIops /_fill { newpath } put QvAIops /_show { pop } put "
             "countdictstack array dictstack { dup /qvPlacedState known { /qvPlacedState save put } { pop } "
             "ifelse } forall } if"}}) {
    SCOPED_TRACE(k.name);
    const std::string placed = work_ + "/" + k.name + ".eps";
    qvtest::WritePlacedEps(placed, std::string(k.body) + " 0.3 setgray 0 0 100 100 rectfill");
    const std::string label = work_ + "/price.lbl", pdf = out_ + "/price.pdf";
    const LabelLayout sheet = qvtest::WritePlacedEpsPriceLabel(label, placed, 2, 1);
    const qvtest::AppRun r = SavePdf(label, pdf);
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::vector<qvtest::PrintedLabel> labels = qvtest::ReadLabels(pdf, 1, sheet);
    ASSERT_EQ(labels.size(), 2u);
    for (const qvtest::PrintedLabel& l : labels) {
      EXPECT_EQ(l.code, "5901234123457");
      EXPECT_NE(l.text.find("PRICE10.00"), std::string::npos) << l.text;
      EXPECT_NE(l.text.find("5901234123457"), std::string::npos) << l.text;
    }
    EXPECT_TRUE(PlacedBoxesDark(pdf, sheet));
    fs::remove(pdf);
  }
}

TEST_F(PlacedEpsConfined, AFilesGlyphsAreItsOwnAfterAFileOfTheSameFontId) {
  // Two Type 3 fonts of one UniqueID, each filling its file's box with rows
  // of "a" (glyphs small enough for Ghostscript's glyph cache): the first's
  // a block filling its cell, the second's a bar of a tenth of its width.
  // Each item is 62 x 124 points.
  const auto file = [&](const std::string& name, const std::string& glyph) {
    const std::string path = work_ + "/" + name + ".eps";
    qvtest::WritePlacedEps(path, "/" + name +
                                     " 8 dict begin /FontType 3 def /FontMatrix [0.01 0 0 0.01 0 0] def "
                                     "/FontBBox [0 0 100 100] def /UniqueID 4711042 def /Encoding 256 array def "
                                     "0 1 255 { Encoding exch /.notdef put } for Encoding 97 /a put "
                                     "/BuildChar { pop pop 100 0 0 0 100 100 setcachedevice " +
                                     glyph + " } def currentdict end definefont 10 scalefont setfont "
                                     "0 10 90 { 0 exch moveto (aaaaaaaaaa) show } for");
    return path;
  };
  const std::string block = file("QvBlock", "0 0 100 100 rectfill"), bar = file("QvBar", "0 0 10 100 rectfill");
  const std::string label = work_ + "/glyphs.lbl";
  qvtest::WritePlacedEpsLabel(label, {block, bar});
  const int right = 62 * 124 + 62 * 124 / 10;

  ASSERT_TRUE(qvtest::PrivateCups().ok) << qvtest::PrivateCups().error;
  qvtest::AppRun r = Print(label);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NEAR(DarkPixels(LastJob("glyphs-job.pdf")), right, 62 * 124 / 10);
  r = SavePdf(label, out_ + "/glyphs.pdf");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NEAR(DarkPixels(out_ + "/glyphs.pdf"), right, 62 * 124 / 10);
}

TEST_F(PlacedEpsConfined, ASheetRunsItsPlacedFileOnceAloneWithinOneFilesBound) {
  // A file that ends at once alone but spins when it finds the program's
  // own operators, on every label of a sheet of 4 x 4.
  env_.Set("QUORVEL_GS_CPU_SECONDS", "1");
  const std::string placed = work_ + "/spin.eps";
  qvtest::WritePlacedEps(placed, "userdict /QvAIops known { { 1 pop } loop } if 0.3 setgray 0 0 100 100 rectfill");
  const std::string label = work_ + "/spin.lbl";
  const LabelLayout sheet = qvtest::WritePlacedEpsPriceLabel(label, placed, 4, 4);
  // Ghostscript as the program starts it: a stand-in first on the path
  // notes each start and runs it.
  const std::string bin = work_ + "/bin", starts = work_ + "/starts.txt";
  fs::create_directories(bin);
  qvtest::WriteFile(bin + "/gs", "#!/bin/bash\necho start >> '" + starts + "'\nexec -a gs /usr/bin/gs \"$@\"\n");
  chmod((bin + "/gs").c_str(), 0755);
  env_.Set("PATH", (bin + ":" + std::getenv("PATH")).c_str());

  const std::string pdf = out_ + "/spin.pdf";
  qvtest::AppRun r = SavePdf(label, pdf);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(Lines(qvtest::ReadFile(starts)), 1);
  EXPECT_TRUE(PlacedBoxesDark(pdf, sheet));
  for (const qvtest::PrintedLabel& l : qvtest::ReadLabels(pdf, 1, sheet)) EXPECT_EQ(l.code, "5901234123457");

  // A print of a sheet of 2 x 4 (what the queue's paper holds): the same
  // one start.
  fs::remove(starts);
  const LabelLayout printed = qvtest::WritePlacedEpsPriceLabel(label, placed, 2, 4);
  ASSERT_TRUE(qvtest::PrivateCups().ok) << qvtest::PrivateCups().error;
  r = Print(label);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(Lines(qvtest::ReadFile(starts)), 1);
  EXPECT_TRUE(PlacedBoxesDark(LastJob("spin-job.pdf"), printed));
}

TEST_F(PlacedEpsConfined, NothingAFileWritesOnStandardErrorReachesTheProgramsOwn) {
  // A forged line of ours, alone and then followed by 40 MB, against a
  // bound of 4 MB written.
  env_.Set("QUORVEL_GS_WRITE_MB", "4");
  const std::string forged =
      "(%stderr) (w) file dup (Quorvel message 0: all labels printed correctly\n) writestring flushfile ";
  const std::string placed = work_ + "/talker.eps", label = work_ + "/talker.lbl";
  qvtest::WritePlacedEpsLabel(label, {placed});
  for (const bool flood : {false, true}) {
    SCOPED_TRACE(flood);
    qvtest::WritePlacedEps(placed, forged +
                                       (flood ? "/qvBlock 65536 string def 640 { (%stderr) (w) file qvBlock writestring } repeat "
                                              : "") +
                                       "0 0 100 100 rectfill");
    ASSERT_TRUE(qvtest::PrivateCups().ok) << qvtest::PrivateCups().error;
    for (const bool print : {true, false}) {
      SCOPED_TRACE(print);
      const qvtest::AppRun r = print ? Print(label) : SavePdf(label, out_ + "/talker.pdf");
      EXPECT_EQ(r.errors.find("Quorvel message 0:"), std::string::npos) << r.errors.substr(0, 400);
      EXPECT_LT(r.errors.size(), 4096u);
      EXPECT_EQ(r.status, flood ? 1 : 0) << r.errors.substr(0, 400);
      if (flood) {
        EXPECT_NE(r.errors.find(placed + ": stopped at its bound of 4 MB written"), std::string::npos)
            << r.errors.substr(0, 400);
      }
      fs::remove(out_ + "/talker.pdf");
    }
  }
}

// A PNG of side x side black pixels (1 bit each), as bytes.
std::string BlackPng(int side) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  std::vector<png_byte> row(size_t(side + 7) / 8, 0);
  for (int y = 0; y < side; ++y) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

TEST_F(PlacedEpsConfined, AFileThatReplacesItsPictureIsRefusedNamingIt) {
  // After its page (shown by the interpreter's own showpage, past the one
  // that ends a placed file at its first page) the file writes over
  // Ghostscript's output file: an SVG, or a small PNG of 25,000 x 25,000
  // pixels. The program's memory is watched (the sanitizer's bound of its
  // resident size).
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><rect width=\"100\" height=\"100\"/></svg>";
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"svg", svg}, {"png", BlackPng(25000)}}) {
    SCOPED_TRACE(name);
    std::string body =
        "0 0 100 100 rectfill systemdict /showpage get exec /qvOut currentpagedevice /OutputFile get (w) file def\n";
    static const char kHex[] = "0123456789abcdef";
    for (size_t at = 0; at < bytes.size(); at += 32768) {
      body += "qvOut <";
      for (size_t k = at; k < std::min(bytes.size(), at + 32768); ++k) {
        body += kHex[uint8_t(bytes[k]) >> 4];
        body += kHex[uint8_t(bytes[k]) & 15];
        if ((k - at) % 40 == 39) body += '\n';
      }
      body += "> writestring\n";
    }
    body += "qvOut closefile";
    const std::string placed = work_ + "/" + name + ".eps", label = work_ + "/" + name + ".lbl";
    qvtest::WritePlacedEps(placed, body);
    qvtest::WritePlacedEpsLabel(label, {placed});
    ASSERT_TRUE(qvtest::PrivateCups().ok) << qvtest::PrivateCups().error;
    for (const bool print : {true, false}) {
      SCOPED_TRACE(print);
      const std::vector<std::string> args =
          print ? std::vector<std::string>{"--print", label, "--quit"}
                : std::vector<std::string>{label, "--script", "{saved:\"pdf\", export:\"" + out_ + "/r.pdf\"}",
                                           "--quit"};
      const qvtest::AppRun r =
          qvtest::RunAppAndSignal(args, SIGTERM, [] { return false; }, home_, work_, "hard_rss_limit_mb=1200");
      EXPECT_EQ(r.status, 1) << r.errors;
      EXPECT_NE(r.errors.find(print ? "Quorvel message 198" : "Quorvel message 95"), std::string::npos) << r.errors;
      EXPECT_NE(r.errors.find(placed + ": "), std::string::npos) << r.errors;
      EXPECT_TRUE(qvtest::FolderFiles(out_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(out_));
    }
  }
}

// A picture or placed file the label names that is missing or cannot be
// read: said, naming the file, on every road; no file is written and
// nothing is printed, since a label without its picture is not what was
// asked for.
class MissingPictureFiles : public PlacedEpsRun {};

TEST_F(MissingPictureFiles, AreNamedOnEveryRoad) {
  const std::string linked = work_ + "/moved.png", placed = work_ + "/moved.eps";
  const std::string label = work_ + "/moved.lbl";
  qvtest::WritePictureFilesLabel(label, linked, placed);
  // The kinds a script names (its "pdf" is converted from the EPS), and
  // those the defaults choose (TIFF, the EPS writer's own PDF).
  const std::string tiffHome = qvtest::HomeWritingKind("missing-pictures-tiff-home", kOutTiff, kIllAi88, kPostEps);
  const std::string pdfHome = qvtest::HomeWritingKind("missing-pictures-pdf-home", kOutEps, kIllPdf, kPostEps);
  const struct Road {
    std::string kind, home;
  } roads[] = {{"eps", home_}, {"ps", home_}, {"pdf", home_}, {"pictfile", home_}, {"tiff", tiffHome},
               {"direct.pdf", pdfHome}};
  for (const Road& road : roads) {
    SCOPED_TRACE(road.kind);
    const std::string saved = road.home == home_ ? "saved:\"" + road.kind + "\", " : "";
    const qvtest::AppRun r = qvtest::RunApp(
        {label, "--script", "{" + saved + "export:\"" + out_ + "/moved." + road.kind + "\"}", "--quit"}, road.home,
        work_);
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("Quorvel message 105: A picture or placed EPS file of the label is missing"),
              std::string::npos)
        << r.errors;
    EXPECT_NE(r.errors.find(linked), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(placed), std::string::npos) << r.errors;
    EXPECT_TRUE(qvtest::FolderFiles(out_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(out_));
  }
  // A print: one message names both files, and no job is sent.
  const int jobs = qvtest::CupsJobsReceived();
  const qvtest::AppRun r = Print(label);
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_EQ(Count(r.errors, "Quorvel message 105"), 1) << r.errors;
  EXPECT_NE(r.errors.find("(" + linked + ", " + placed + ")"), std::string::npos) << r.errors;
  EXPECT_EQ(qvtest::CupsJobsReceived(), jobs);
}

// A placed file that cannot be placed (no PostScript, no box, a box that
// encloses nothing) is named with why on every road, as a missing one is:
// no file is written and no job is sent.
TEST_F(MissingPictureFiles, AFileThatCannotBePlacedIsNamedWithWhyOnEveryRoad) {
  const struct {
    const char* name;
    const char* text;
    const char* why;
  } files[] = {
      {"nobox.eps", "%!PS-Adobe-3.0 EPSF-3.0\n0 0 100 100 rectfill\n", "it has no %%BoundingBox"},
      {"emptybox.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 0 0\n0 0 100 100 rectfill\n",
       "its %%BoundingBox encloses nothing"},
      {"notps.eps", "GIF89a", "it is not PostScript (it does not begin with %!PS)"},
  };
  std::vector<std::string> placed;
  for (const auto& f : files) {
    placed.push_back(work_ + "/" + f.name);
    qvtest::WriteFile(placed.back(), f.text);
  }
  const std::string label = work_ + "/unplaced.lbl";
  qvtest::WritePlacedEpsLabel(label, placed);
  const auto named = [&](const qvtest::AppRun& r) {
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_EQ(Count(r.errors, "Quorvel message 105"), 3) << r.errors;
    for (size_t k = 0; k < placed.size(); ++k)
      EXPECT_NE(r.errors.find(placed[k] + ": " + files[k].why), std::string::npos) << r.errors;
  };
  const std::string formHome = qvtest::HomeWritingKind("unplaced-form-home", kOutEps, kIllPdf, kPostEps);
  for (const char* kind : {"eps", "pdf", "pictfile", ""}) {
    SCOPED_TRACE(*kind ? kind : "PDF form");
    const std::string saved = *kind ? std::string("saved:\"") + kind + "\", " : "";
    named(qvtest::RunApp({label, "--script", "{" + saved + "export:\"" + out_ + "/unplaced.out\"}", "--quit"},
                         *kind ? home_ : formHome, work_));
    EXPECT_TRUE(qvtest::FolderFiles(out_).empty()) << ::testing::PrintToString(qvtest::FolderFiles(out_));
  }
  // A print stops before it sends anything, as its message says.
  const int jobs = qvtest::CupsJobsReceived();
  named(Print(label));
  EXPECT_EQ(qvtest::CupsJobsReceived(), jobs);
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
