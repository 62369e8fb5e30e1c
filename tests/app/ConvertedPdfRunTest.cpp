// The converted PDF end to end, in a process of its own: a file that cannot
// be written whole is removed and reported with its record, and a signal
// ends the run promptly, Ghostscript and every temporary file with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/PlacedEps.h"
#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "state/Shared.h"

namespace {

// The runs ended by a signal go without the sanitizer's leak scan at exit,
// which takes the test's time, not the program's (the other runs here keep
// it).
const std::string kNoLeakScan = "detect_leaks=0";

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool EndsAsAPdf(const std::string& path) {
  const std::string pdf = qvtest::ReadFile(path);
  return pdf.rfind("%PDF-1.4", 0) == 0 && pdf.size() > 7 && pdf.substr(pdf.size() - 7) == "\r%%EOF\r";
}

// A label file of a sheet across x down labels, each holding the item the
// caller makes (a placed EPS file, a code ...).
void WriteLabel(const std::string& path, int across, int down, void (*item)(LabelItem*, const std::string&),
                const std::string& data) {
  qvtest::ResetAll();
  initLabelItems();
  labelBack.labelWidth = 1440;
  labelBack.labelHeight = 1440;
  labelBack.across = QvPackCount(across, 0);
  labelBack.down = QvPackCount(down, 0);
  labelBack.sheetWidth = 1440 * across;
  labelBack.sheetHeight = 1440 * down;
  code = kCodeQRCode;
  qvtest::SetCodeText(data.c_str());
  ASSERT_EQ(addLabelItem(), 0);
  LabelItem* it = QvLabelItem(labelParts[labelBack.topItem]);
  it->iteTyp = kItemBarcode;
  it->itRect = Rect{10, 10, 134, 134};
  setItemData(labelBack.topItem, 4);
  item(QvLabelItem(labelParts[labelBack.topItem]), data);
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  killLabelItems();
}

// The item as a placed EPS file (data: its folder and name).
void PlacedEps(LabelItem* it, const std::string& path) {
  it->iteTyp = kItemPicture;
  it->Hei = kPictRawBytes;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const std::string name = std::filesystem::path(path).filename().string();
  it->chAddCode[0] = char(folder.size());
  std::memcpy(it->chAddCode + 1, folder.data(), folder.size());
  it->chMainCode[0] = char(name.size());
  std::memcpy(it->chMainCode + 1, name.data(), name.size());
}

void KeepCode(LabelItem*, const std::string&) {}

class ConvertedPdfRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    home_ = qvtest::ScratchDir("pdf-run-home-" + name);
    work_ = qvtest::ScratchDir("pdf-run-" + name);
    out_ = work_ + "/out";
    tmp_ = work_ + "/tmp";
    std::filesystem::create_directories(out_);
    std::filesystem::create_directories(tmp_);
    // Ghostscript's temporary files go where the run's do.
    const char* old = std::getenv("TMPDIR");
    keptTmp_ = old ? old : "";
    hadTmp_ = old != nullptr;
    setenv("TMPDIR", tmp_.c_str(), 1);
  }
  void TearDown() override {
    if (hadTmp_) setenv("TMPDIR", keptTmp_.c_str(), 1);
    else unsetenv("TMPDIR");
  }
  std::string home_, work_, out_, tmp_, keptTmp_;
  bool hadTmp_ = false;
};

TEST_F(ConvertedPdfRun, AFileNotWrittenWholeIsRemovedAndNamedWithItsRecord) {
  // Three records; the second makes a much larger file.
  const std::string records = work_ + "/records.txt";
  std::ofstream(records) << "short-1\n" << std::string(180, 'L') << "\nshort-3\n";
  const std::string script = "{type:\"Code 128\", import:\"tabs:" + records + ",0,1,1,0,3\", saveto:\"" + out_ +
                             "/\", saved:\"pdf\"}";
  qvtest::AppRun r = qvtest::RunApp({"--script", script, "--quit"}, home_, work_);
  ASSERT_EQ(r.status, 0) << r.errors;
  std::vector<std::string> whole = Names(out_);
  ASSERT_EQ(whole.size(), 3u);
  uintmax_t small = 0, large = 0;
  for (const std::string& n : whole) {
    const uintmax_t size = std::filesystem::file_size(out_ + "/" + n);
    (n.find("LLLL") != std::string::npos ? large : small) = std::max(size, n.find("LLLL") != std::string::npos ? large : small);
  }
  ASSERT_GT(large, small + 2048);
  for (const std::string& n : whole) std::filesystem::remove(out_ + "/" + n);

  // Now on a file system that takes no file larger than the small ones
  // (the file size limit of the process, as a full disk would stop it).
  signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
  const std::string limit = "--fsize=" + std::to_string((small + large) / 2);
  r = qvtest::RunAppBinary("/usr/bin/prlimit", {limit, "--", qvtest::AppBinary(), "--script", script, "--quit"}, home_,
                           work_);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_NE(r.errors.find("Record 2 of the import file"), std::string::npos) << r.errors;
  const std::vector<std::string> left = Names(out_);
  ASSERT_EQ(left.size(), 2u) << ::testing::PrintToString(left);
  for (const std::string& n : left) {
    EXPECT_EQ(n.find("LLLL"), std::string::npos) << n;
    EXPECT_TRUE(EndsAsAPdf(out_ + "/" + n)) << n;
  }
}

TEST_F(ConvertedPdfRun, AGhostscriptPageNotWrittenWholeIsRemoved) {
  // A placed EPS: the page goes through Ghostscript, whose PDF is larger
  // than the process may write (Ghostscript inherits the limit).
  const std::string placed = work_ + "/placed.eps";
  {
    // Small itself, but 20,000 circles in the PDF made of it.
    std::ofstream(placed) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                          << "0 1 19999 { dup 731 mul 100000 mod 1000 div exch dup 377 mul 100000 mod 1000 div exch "
                             "7 mod 1 add 0 360 arc fill } for\n";
  }
  const std::string label = work_ + "/placed.lbl";
  WriteLabel(label, 1, 1, PlacedEps, placed);
  signal(SIGXFSZ, SIG_IGN);
  const qvtest::AppRun r = qvtest::RunAppBinary(
      "/usr/bin/prlimit",
      {"--fsize=100000", "--", qvtest::AppBinary(), label, "--script", "{saved:\"pdf\", export:\"" + out_ + "/p.pdf\"}",
       "--quit"},
      home_, work_);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(r.status, 1) << r.errors;
  // A file not written, as for any output under the limit, and no fault of
  // the placed file.
  EXPECT_NE(r.errors.find("Quorvel message 39: "), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("(Ghostscript's output met the file size limit of 100000 bytes)"), std::string::npos)
      << r.errors;
  EXPECT_EQ(r.errors.find("could not be made"), std::string::npos) << r.errors;
  EXPECT_TRUE(Names(out_).empty()) << ::testing::PrintToString(Names(out_));
  EXPECT_TRUE(Names(tmp_).empty()) << ::testing::PrintToString(Names(tmp_));
}

// Three exports of a label holding a placed EPS file in one run: each PDF
// has its placed file converted once, by a Ghostscript of its own, and each
// has ended when the run has.
TEST_F(ConvertedPdfRun, EachPdfOfARunConvertsItsPlacedFileInAGhostscriptOfItsOwn) {
  const std::string placed = work_ + "/busy.eps";
  std::ofstream(placed) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                        << "0 1 1000000 { pop } for 0 0 100 100 rectfill\n";
  const std::string label = work_ + "/busy.lbl";
  WriteLabel(label, 1, 1, PlacedEps, placed);
  // Every Ghostscript the run starts notes its process id on its way in (a
  // stand-in found first on PATH that becomes the real one, keeping its id),
  // so a start is counted however short the Ghostscript's life.
  const std::string bin = work_ + "/bin", started = work_ + "/started";
  std::filesystem::create_directories(bin);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  {
    std::ofstream gs(bin + "/gs");
    gs << "#!/bin/sh\necho $$ >> '" << started << "'\nPATH='" << path << "' exec gs \"$@\"\n";
  }
  std::filesystem::permissions(bin + "/gs", std::filesystem::perms::owner_all);
  qvtest::EnvironmentGuard guard{{"PATH"}};
  setenv("PATH", (bin + ":" + path).c_str(), 1);

  std::vector<std::string> args{label};
  for (const char* name : {"a", "b", "c"})
    args.insert(args.end(), {"--script", "{saved:\"pdf\", export:\"" + out_ + "/" + name + ".pdf\"}"});
  args.push_back("--quit");
  const qvtest::AppRun r = qvtest::RunApp(args, home_, work_);
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(Names(out_), (std::vector<std::string>{"a.pdf", "b.pdf", "c.pdf"}));
  for (const std::string& n : Names(out_)) {
    std::string out, err;
    EXPECT_EQ(qvtest::RunCapture({"qpdf", "--check", out_ + "/" + n}, &out, &err), 0) << n << ": " << out << err;
  }
  std::set<int> seen;
  std::ifstream in(started);
  for (int pid; in >> pid;) seen.insert(pid);
  EXPECT_EQ(seen.size(), 3u) << "Ghostscripts started: " << ::testing::PrintToString(seen);
  for (const int pid : seen) {
    const std::string status = qvtest::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    EXPECT_TRUE(status.empty() || status.find("(gs) Z") != std::string::npos) << "still runs: " << status;
  }
  EXPECT_TRUE(Names(tmp_).empty()) << ::testing::PrintToString(Names(tmp_));
}

TEST_F(ConvertedPdfRun, ASignalEndsGhostscriptAndRemovesItsFiles) {
  // A placed EPS that keeps Ghostscript busy for far longer than the test,
  // its bound of processor time lifted: only the signal ends the run before
  // the test gives up on it.
  qvtest::EnvironmentGuard bound({"QUORVEL_GS_CPU_SECONDS"});
  setenv("QUORVEL_GS_CPU_SECONDS", "100000", 1);
  const std::string placed = work_ + "/slow.eps";
  std::ofstream(placed) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                        << "0 1 2000000000 { pop 1 1 add pop } for\n";
  const std::string label = work_ + "/slow.lbl";
  WriteLabel(label, 1, 1, PlacedEps, placed);
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const qvtest::AppRun r = qvtest::RunAppAndSignal(
        {label, "--script", "{saved:\"pdf\", export:\"" + out_ + "/slow.pdf\"}", "--quit"}, signal,
        [&] {
          // Ghostscript works on the page.
          return !qvtest::GhostscriptsNaming(tmp_ + "/quorvel-gs-").empty();
        },
        home_, work_, kNoLeakScan);
    EXPECT_EQ(r.status, 128 + signal) << r.errors;
    EXPECT_TRUE(qvtest::GhostscriptsNaming(tmp_ + "/quorvel-gs-").empty());
    EXPECT_TRUE(Names(out_).empty()) << ::testing::PrintToString(Names(out_));
    EXPECT_TRUE(Names(tmp_).empty()) << ::testing::PrintToString(Names(tmp_));
  }
}

TEST_F(ConvertedPdfRun, ASignalEndsALargeSheetPromptly) {
  // 40 x 40 labels of a QR Code each: seconds of drawing.
  const std::string label = work_ + "/large.lbl";
  WriteLabel(label, 40, 40, KeepCode, std::string(300, 'Q'));
  // Sent while the sheet is drawn: it is not finished, and nothing of it
  // stays.
  const qvtest::AppRun r = qvtest::RunAppAndSignal(
      {label, "--script", "{saved:\"pdf\", export:\"" + out_ + "/large.pdf\"}", "--quit"}, SIGTERM,
      [&] {
        // The output's file is open: the sheet is being drawn.
        return !qvtest::OpenFilesIn(out_).empty();
      },
      home_, work_, kNoLeakScan);
  EXPECT_EQ(r.status, 128 + SIGTERM) << r.errors;
  EXPECT_TRUE(Names(out_).empty()) << ::testing::PrintToString(Names(out_));
}

}  // namespace
