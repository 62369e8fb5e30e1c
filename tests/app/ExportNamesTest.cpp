// Names a script's "export" gives, against every output kind: links, files
// of every name derived from the export name, "~", the empty name, UTF-8,
// missing and unwritable folders. The file system shows that only the named
// file changed, and only when the run succeeded; failed writes and failed
// PDF conversions leave the earlier file and no folder behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/EventHandlers.h"
#include "app/ScriptStrings.h"
#include "common/AppRun.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "label/LabelItems.h"
#include "state/Shared.h"

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Everything under root, links not followed: relative path -> what it is.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> all;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path rel = fs::relative(it->path(), root);
    if (it->is_symlink()) all[rel] = "link to " + fs::read_symlink(it->path()).string();
    else if (it->is_directory()) all[rel] = "folder";
    else all[rel] = "file " + qvtest::ReadFile(it->path());
  }
  return all;
}

// The paths whose entry differs between two snapshots.
std::set<std::string> changed(const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& after) {
  std::set<std::string> paths;
  for (const auto& [path, what] : before) {
    const auto found = after.find(path);
    if (found == after.end() || found->second != what) paths.insert(path);
  }
  for (const auto& [path, what] : after)
    if (!before.count(path)) paths.insert(path);
  return paths;
}

std::vector<int> messageNumbers() {
  std::vector<int> n;
  for (const auto& m : qvtest::Messages()) n.push_back(m.number);
  return n;
}

class ExportNames : public ::testing::Test {
 protected:
  void SetUp() override {
    QvResetAppleEvents();
    InstallHandlers();
    qvtest::CaptureMessages();
    Siz = 100;  // as start-up leaves them
    Hei = 26;
    keptFolder_ = fs::current_path();
    if (const char* home = std::getenv("HOME")) keptHome_ = home;
    if (const char* path = std::getenv("PATH")) keptPath_ = path;
  }
  void TearDown() override {
    fs::current_path(keptFolder_);
    setenv("HOME", keptHome_.c_str(), 1);
    setenv("PATH", keptPath_.c_str(), 1);
    killLabelItems();
    QvResetAppleEvents();
  }

  // A fresh tree: the export folder d with a file of every derived name and
  // links, a home and a current folder of the run's own, and a file
  // elsewhere that links point at.
  fs::path makeTree() {
    const fs::path root = qvtest::ScratchDir(std::string("export-names-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    writeFile(root / "elsewhere/victim", "victim");
    writeFile(root / "d/old.eps", "old");
    writeFile(root / "d/keep.eps", "keep");
    fs::create_symlink("../elsewhere/victim", root / "d/keep.pdf");
    writeFile(root / "d/keep.EPS.pdf", "keep EPS pdf");
    writeFile(root / "d/keep.eps.eps", "keep eps eps");
    writeFile(root / "d/report.txt", "report");
    writeFile(root / "d/report.txt.pdf", "report pdf");
    writeFile(root / "d/report.pdf", "report only pdf");
    writeFile(root / "d/x.pdf", "x");
    writeFile(root / "d/x.pdf.eps", "x pdf eps");
    writeFile(root / "d/x.eps", "x eps");
    fs::create_symlink("../elsewhere/victim", root / "d/link.eps");
    fs::create_symlink("../elsewhere/nothing", root / "d/dangling.eps");
    writeFile(root / "d/afolder/inner", "inner");
    fs::create_directories(root / "home");
    fs::create_directories(root / "work");
    setenv("HOME", (root / "home").c_str(), 1);
    fs::current_path(root / "work");
    return root;
  }

  fs::path keptFolder_;
  std::string keptHome_, keptPath_;
};

struct Kind {
  const char* saved;
  std::string starts;  // the written file's first bytes
};

const Kind kKinds[] = {
    {"eps1.1", "%!PS-Adobe-2.0 EPSF"},
    {"eps", "%!PS-Adobe-2.0 EPSF"},
    {"eps3", "%!PS-Adobe-3.0 EPSF"},
    {"eps5", "%!PS-Adobe-3.0 EPSF"},
    {"ps", "%!PS-Adobe-3.0\r"},
    {"pjl", "\x1b%-12345X@PJL"},
    {"pdf", "%PDF-"},
    {"pictfile", std::string(512, '\0')},
    {"textfile", "\xFE\xFF"},
    {"textfileascii", ""},
    {"epsPC", "\xC5\xD0\xD3\xC6"},
    {"eps5PC", "\xC5\xD0\xD3\xC6"},
};

class ExportNamesByKind : public ExportNames, public ::testing::WithParamInterface<Kind> {};

TEST_P(ExportNamesByKind, OnlyTheNamedFileChangesAndOnlyOnSuccess) {
  const Kind& kind = GetParam();
  struct Name {
    const char* what;
    std::string exported;  // in the script (Mac Roman); "$" stands for the tree's root
    std::string written;   // the file that takes the code, relative to the root; "" when refused
    int message = 33;      // the message of a refused name
  };
  const Name names[] = {
      {"a new file", "$/d/new.out", "d/new.out"},
      {"an existing file", "$/d/old.eps", "d/old.eps"},
      {"files of the derived names beside it, the PDF's a link", "$/d/keep.eps", "d/keep.eps"},
      {"a name with another extension", "$/d/report.txt", "d/report.txt"},
      {"a PDF name", "$/d/x.pdf", "d/x.pdf"},
      {"a link to a file elsewhere", "$/d/link.eps", ""},
      {"a link to nothing", "$/d/dangling.eps", ""},
      {"a folder", "$/d/afolder", ""},
      {"a name below a file", "$/d/old.eps/inner.eps", ""},
      {"missing folders", "$/d/m1/m2/new.eps", "d/m1/m2/new.eps"},
      {"relative to the current folder", "rel.eps", "work/rel.eps"},
      {"in the home folder", "~/tilde.eps", "home/tilde.eps"},
      {"the home folder itself", "~", ""},
      {"a name beginning with ~", "~x.eps", "work/~x.eps"},
      {"the empty name", "", "", kMsgExportNamesNothing},  // and nobody at a display to ask
      {"UTF-8 on the disk", "$/d/\x8Et\x8E.eps", "d/\xC3\xA9t\xC3\xA9.eps"},
      {"a folder nobody may write", "/proc/quorvel-export.eps", ""},
  };
  for (const Name& name : names) {
    SCOPED_TRACE(name.what);
    const fs::path root = makeTree();
    std::string exported = name.exported;
    if (!exported.empty() && exported[0] == '$') exported = root.string() + exported.substr(1);
    const auto before = snapshot(root);
    qvtest::CaptureMessages();
    const OSErr err = qvtest::DoScript("{type:\"EAN 13\", data:\"590123412345\", saved:\"" + std::string(kind.saved) +
                                "\", export:\"" + exported + "\"}");
    const auto after = snapshot(root);
    const bool succeeds = !name.written.empty();
    std::set<std::string> expected;
    if (succeeds) {
      // The named file, and folders made on the way to it.
      for (fs::path p = name.written; !p.empty(); p = p.parent_path())
        if (!before.count(p.string())) expected.insert(p.string());
      expected.insert(name.written);
    }
    EXPECT_EQ(changed(before, after), expected);
    if (succeeds) {
      EXPECT_EQ(err, noErr);
      EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::Messages()[0].text;
      const auto file = after.find(name.written);
      ASSERT_NE(file, after.end());
      EXPECT_EQ(file->second.compare(0, 5 + kind.starts.size(), "file " + kind.starts), 0);
      EXPECT_GT(file->second.size(), 5 + kind.starts.size());
    } else {
      EXPECT_NE(err, noErr);
      EXPECT_EQ(messageNumbers(), std::vector<int>{name.message});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ExportNamesByKind, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           std::string name = info.param.saved;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// Failures after the output file was begun: writes that fail (files may not
// grow). The earlier file stays, the folders the run made go, the run fails
// with its message.
TEST_F(ExportNames, FailedRunsLeaveTheTargetAndNoFolder) {
  struct Case {
    const char* what;
    const char* saved;
    bool noGhostscript;
    long sizeLimit;  // bytes a file may grow to
    int message;
  };
  const Case cases[] = {
      {"UTF-16 text, disk full", "textfile", false, 100, 93},
      {"text, disk full", "textfileascii", false, 100, 93},
      {"EPS, disk full", "eps5", false, 100, 39},
      {"DOS EPS, disk full", "eps5PC", false, 100, 39},
      {"converted PDF, disk full", "pdf", false, 100, 39},
  };
  for (const Case& c : cases) {
    for (const char* target : {"d/x.pdf", "d/m1/m2/new.out"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + target);
      const fs::path root = makeTree();
      const auto before = snapshot(root);
      qvtest::CaptureMessages();
      if (c.noGhostscript) setenv("PATH", (root / "elsewhere").c_str(), 1);
      OSErr err = noErr;
      qvtest::WithFileSizeLimit(c.sizeLimit, [&] {
        err = qvtest::DoScript("{type:\"EAN 13\", data:\"590123412345\", saved:\"" + std::string(c.saved) +
                        "\", export:\"" + (root / target).string() + "\"}");
      });
      setenv("PATH", keptPath_.c_str(), 1);
      EXPECT_NE(err, noErr);
      EXPECT_EQ(messageNumbers(), std::vector<int>{c.message});
      EXPECT_EQ(changed(before, snapshot(root)), std::set<std::string>{});
    }
  }
}

// The converted PDF of a code is drawn in-process: no Ghostscript is needed.
TEST_F(ExportNames, ConvertedPdfNeedsNoGhostscript) {
  const fs::path root = makeTree();
  qvtest::CaptureMessages();
  setenv("PATH", (root / "elsewhere").c_str(), 1);
  const OSErr err = qvtest::DoScript("{type:\"EAN 13\", data:\"590123412345\", saved:\"pdf\", export:\"" +
                                     (root / "d/new.pdf").string() + "\"}");
  setenv("PATH", keptPath_.c_str(), 1);
  EXPECT_EQ(err, noErr);
  EXPECT_TRUE(messageNumbers().empty());
  const std::string pdf = qvtest::ReadFile((root / "d/new.pdf").string());
  EXPECT_EQ(pdf.rfind("%PDF-1.4", 0), 0u);
  EXPECT_TRUE(pdf.size() > 7 && pdf.substr(pdf.size() - 7) == "\r%%EOF\r");
}

// The same failure in a run from the command line: the UTF-16 text output
// that cannot be written keeps the earlier file, says so and exits 1.
TEST_F(ExportNames, FailedUtf16WriteExitsOne) {
  const std::string folder = qvtest::ScratchDir("export-names-run");
  const std::string home = qvtest::ScratchDir("export-names-run-home");
  writeFile(folder + "/w.txt", "earlier");
  // The settings and messages fit in 1000 bytes, the code's text does not.
  qvtest::AppRun r;
  qvtest::WithFileSizeLimit(1000, [&] {
    r = qvtest::RunApp(
        {"--script", "{type:\"EAN 13\", data:\"590123412345\", saved:\"textfile\", export:\"w.txt\"}", "--quit"},
        home, folder);
  });
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_NE(r.errors.find("message 93"), std::string::npos) << r.errors;
  EXPECT_EQ(qvtest::ReadFile(folder + "/w.txt"), "earlier");
}

}  // namespace
