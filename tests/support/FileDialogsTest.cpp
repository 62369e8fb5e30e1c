// File panels without windows: listing, going into and out of folders, the
// name field, OK and Cancel, a runner driving a panel the way a window does,
// and the answers a panel gives when nobody can answer it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "support/FileDialogs.h"
#include "support/Paths.h"
#include "toolbox/Files.h"
#include "toolbox/HighLevelEvents.h"
#include "toolbox/Launch.h"

namespace {

namespace fs = std::filesystem;

// Works in a fresh folder, made the current folder for the test.
class FilePanels : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = qvtest::ScratchDir(std::string("panels-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    old_ = fs::current_path();
    fs::current_path(dir_);
    QvSetFilePanelHooks(nullptr, nullptr);
  }
  void TearDown() override {
    fs::current_path(old_);
    QvSetFilePanelHooks(nullptr, nullptr);
  }
  void Touch(const std::string& relative) {
    fs::create_directories(fs::path(dir_ + "/" + relative).parent_path());
    std::ofstream(dir_ + "/" + relative) << "x";
  }
  static std::vector<std::string> Names(const QvFilePanel& p) {
    std::vector<std::string> names;
    for (const QvPanelEntry& e : p.entries()) names.push_back(e.name + (e.folder ? "/" : ""));
    return names;
  }
  static int IndexOf(const QvFilePanel& p, const std::string& name) {
    for (size_t i = 0; i < p.entries().size(); ++i)
      if (p.entries()[i].name == name) return int(i);
    return -1;
  }
  std::string dir_;
  fs::path old_;
};

std::string PText(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

TEST_F(FilePanels, ListsFoldersAndFilesByName) {
  Touch("b.txt");
  Touch("A.lbl");
  Touch(".hidden");
  Touch("Sub/inner.eps");
  fs::create_directories(dir_ + "/zeta");
  Touch("\xC3\x84rger.txt");  // "Ärger.txt" in UTF-8; Mac Roman 0x80
  Touch("\xE6\x97\xA5.txt");  // a character Mac Roman lacks
  QvFilePanel open(QvPanelKind::kOpenFile);
  EXPECT_EQ(open.folder(), dir_) << "a panel starts in the current folder";
  EXPECT_EQ(Names(open), (std::vector<std::string>{"?.txt", "A.lbl", "b.txt", "Sub/", "zeta/", "\x80rger.txt"}));
  EXPECT_FALSE(open.entries()[0].choosable) << "a name the application cannot spell cannot be chosen";
  EXPECT_TRUE(open.entries()[5].choosable);
  EXPECT_FALSE(open.Open(0));

  QvFilePanel folders(QvPanelKind::kChooseFolder);
  EXPECT_EQ(Names(folders), (std::vector<std::string>{"Sub/", "zeta/"})) << "a folder panel shows folders only";
}

TEST_F(FilePanels, GoingIntoFoldersUpAndChoosingAFile) {
  Touch("Sub/inner.eps");
  Touch("top.txt");
  QvFilePanel panel(QvPanelKind::kOpenFile);
  EXPECT_FALSE(panel.CanConfirm());
  panel.Select(IndexOf(panel, "Sub"));
  EXPECT_FALSE(panel.Confirm()) << "OK on a folder goes into it";
  EXPECT_FALSE(panel.done());
  EXPECT_EQ(panel.folder(), dir_ + "/Sub");
  EXPECT_EQ(Names(panel), (std::vector<std::string>{"inner.eps"}));
  EXPECT_TRUE(panel.GoUp());
  EXPECT_EQ(panel.folder(), dir_);
  EXPECT_TRUE(panel.Open(IndexOf(panel, "Sub")));
  EXPECT_TRUE(panel.Open(IndexOf(panel, "inner.eps")));
  EXPECT_TRUE(panel.done());
  EXPECT_EQ(panel.result(), dir_ + "/Sub/inner.eps");

  QvFilePanel root(QvPanelKind::kOpenFile, "/");
  EXPECT_FALSE(root.GoUp());
  EXPECT_EQ(root.folder(), "/");
  EXPECT_FALSE(root.GoTo(dir_ + "/no-such-folder"));
  EXPECT_FALSE(root.problem().empty());
  EXPECT_EQ(root.folder(), "/");
  EXPECT_TRUE(root.GoTo(dir_ + "/Sub/../Sub/."));
  EXPECT_EQ(root.folder(), dir_ + "/Sub");
}

TEST_F(FilePanels, FolderPanelAnswersTheSelectionOrTheFolderShown) {
  fs::create_directories(dir_ + "/Out");
  QvFilePanel panel(QvPanelKind::kChooseFolder);
  EXPECT_TRUE(panel.CanConfirm());
  panel.Select(IndexOf(panel, "Out"));
  EXPECT_TRUE(panel.Confirm());
  EXPECT_EQ(panel.result(), dir_ + "/Out");

  QvFilePanel shown(QvPanelKind::kChooseFolder);
  EXPECT_TRUE(shown.Confirm());
  EXPECT_EQ(shown.result(), dir_);
}

TEST_F(FilePanels, SavePanelNameField) {
  Touch("old.eps");
  fs::create_directories(dir_ + "/Folder");
  QvFilePanel panel(QvPanelKind::kSave, "", "Untitled.lbl");
  EXPECT_EQ(panel.name(), "Untitled.lbl");
  panel.Select(IndexOf(panel, "old.eps"));
  EXPECT_EQ(panel.name(), "old.eps") << "choosing a file takes its name";
  struct Refused {
    const char* name;
  } refused[] = {{"a/b"}, {".."}, {"Folder"}};
  for (const Refused& r : refused) {
    panel.SetName(r.name);
    EXPECT_FALSE(panel.Confirm()) << r.name;
    EXPECT_FALSE(panel.problem().empty()) << r.name;
    EXPECT_FALSE(panel.done());
  }
  panel.SetName("");
  EXPECT_FALSE(panel.CanConfirm());
  EXPECT_FALSE(panel.Confirm());
  panel.SetName(std::string(300, 'n'));
  EXPECT_FALSE(panel.Confirm());
  panel.SetName("label.lbl");
  EXPECT_TRUE(panel.Confirm());
  EXPECT_EQ(panel.result(), dir_ + "/label.lbl");

  QvFilePanel into(QvPanelKind::kSave, "", "kept.lbl");
  into.Select(IndexOf(into, "Folder"));
  EXPECT_EQ(into.name(), "kept.lbl") << "a folder's name does not go into the name field";
  EXPECT_FALSE(into.Confirm()) << "OK on a folder goes into it";
  EXPECT_EQ(into.folder(), dir_ + "/Folder");
  EXPECT_TRUE(into.Confirm());
  EXPECT_EQ(into.result(), dir_ + "/Folder/kept.lbl");

  QvFilePanel cancelled(QvPanelKind::kSave, "", "x");
  cancelled.Cancel();
  EXPECT_TRUE(cancelled.cancelled());
  EXPECT_EQ(cancelled.result(), "");
}

// The name field of a save panel takes a path as well: absolute, from the
// home folder or from the folder shown. A file's path is taken when its
// folder is there; a folder's path is entered.
// A path typed into a panel's name field, and what OK makes of it.
struct TypedPath {
  std::string typed;
  std::string result;  // empty: not chosen
  std::string folder;  // the folder shown afterwards
};

// OK once the path is typed: chosen or not, the folder shown, and a reason
// given when nothing was chosen nor entered.
void ExpectTypedPath(QvFilePanel& panel, const TypedPath& c, const std::string& start) {
  EXPECT_EQ(panel.Confirm(), !c.result.empty());
  EXPECT_EQ(panel.result(), c.result);
  EXPECT_EQ(panel.folder(), c.folder);
  if (c.result.empty() && c.folder == start) {
    EXPECT_NE(panel.problem(), "");
  }
}

TEST_F(FilePanels, SavePanelTakesATypedPath) {
  fs::create_directories(dir_ + "/Sub/Deep");
  fs::create_directories(dir_ + "/home/docs");
  qvtest::EnvironmentGuard home({"HOME"});
  setenv("HOME", (dir_ + "/home").c_str(), 1);
  const TypedPath cases[] = {
      {dir_ + "/Sub/q.pdf", dir_ + "/Sub/q.pdf", dir_},
      {"~/docs/q.pdf", dir_ + "/home/docs/q.pdf", dir_},
      {"Sub/Deep/../q.pdf", dir_ + "/Sub/q.pdf", dir_},
      {dir_ + "/Sub/Deep", "", dir_ + "/Sub/Deep"},
      {"Sub/", "", dir_ + "/Sub"},
      {dir_ + "/Missing/q.pdf", "", dir_},
      {dir_ + "/Sub/q.pdf/", "", dir_},
  };
  for (const TypedPath& c : cases) {
    SCOPED_TRACE(c.typed);
    QvFilePanel panel(QvPanelKind::kSave, "", "Untitled.pdf");
    panel.SetName(c.typed);
    ExpectTypedPath(panel, c, dir_);
  }
}

// The open panel has the name field too: a file chosen in the list puts its
// name there, and a name or a path typed there (absolute, from the home
// folder or from the folder shown) opens that file when it is there; a
// folder's name or path is entered, leaving the field empty.
TEST_F(FilePanels, OpenPanelTakesATypedNameOrPath) {
  Touch("top.lbl");
  Touch("Sub/inner.eps");
  Touch("home/docs/a.lbl");
  qvtest::EnvironmentGuard home({"HOME"});
  setenv("HOME", (dir_ + "/home").c_str(), 1);
  const TypedPath cases[] = {
      {"top.lbl", dir_ + "/top.lbl", dir_},
      {dir_ + "/Sub/inner.eps", dir_ + "/Sub/inner.eps", dir_},
      {"~/docs/a.lbl", dir_ + "/home/docs/a.lbl", dir_},
      {"Sub/../top.lbl", dir_ + "/top.lbl", dir_},
      {"Sub", "", dir_ + "/Sub"},
      {dir_ + "/Sub/", "", dir_ + "/Sub"},
      {"missing.lbl", "", dir_},
      {dir_ + "/Sub/missing.eps", "", dir_},
      {dir_ + "/Missing/x.lbl", "", dir_},
  };
  for (const TypedPath& c : cases) {
    SCOPED_TRACE(c.typed);
    QvFilePanel panel(QvPanelKind::kOpenFile);
    EXPECT_FALSE(panel.CanConfirm());
    panel.SetName(c.typed);
    EXPECT_TRUE(panel.CanConfirm());
    ExpectTypedPath(panel, c, dir_);
    if (c.folder != dir_) {
      EXPECT_EQ(panel.name(), "") << "the folder entered leaves the field empty";
    }
  }

  QvFilePanel chosen(QvPanelKind::kOpenFile);
  chosen.Select(IndexOf(chosen, "top.lbl"));
  EXPECT_EQ(chosen.name(), "top.lbl") << "choosing a file takes its name";
  chosen.Select(IndexOf(chosen, "Sub"));
  EXPECT_FALSE(chosen.Confirm()) << "OK on a folder goes into it";
  EXPECT_EQ(chosen.folder(), dir_ + "/Sub");
  EXPECT_EQ(chosen.name(), "");
}

// The folder chooser has the name field too: a folder chosen in the list
// puts its name there, and a folder's name or path typed there (absolute,
// from the home folder or from the folder shown) is the folder chosen; a
// path that names no folder is refused with the reason, the panel staying
// where it was.
TEST_F(FilePanels, FolderChooserTakesATypedNameOrPath) {
  Touch("Out/Deep/file.txt");
  Touch("home/runs/x.txt");
  Touch("plain.txt");
  qvtest::EnvironmentGuard home({"HOME"});
  setenv("HOME", (dir_ + "/home").c_str(), 1);
  const TypedPath cases[] = {
      {"Out", dir_ + "/Out", dir_},
      {"Out/Deep/", dir_ + "/Out/Deep", dir_},
      {dir_ + "/Out/Deep", dir_ + "/Out/Deep", dir_},
      {"~/runs", dir_ + "/home/runs", dir_},
      {"~", dir_ + "/home", dir_},
      {"Out/Deep/..", dir_ + "/Out", dir_},
      {"missing", "", dir_},
      {dir_ + "/Missing/Deep", "", dir_},
      {"plain.txt", "", dir_},
  };
  for (const TypedPath& c : cases) {
    SCOPED_TRACE(c.typed);
    QvFilePanel panel(QvPanelKind::kChooseFolder);
    panel.SetName(c.typed);
    EXPECT_TRUE(panel.CanConfirm());
    ExpectTypedPath(panel, c, dir_);
  }

  QvFilePanel listed(QvPanelKind::kChooseFolder);
  listed.Select(IndexOf(listed, "Out"));
  EXPECT_EQ(listed.name(), "Out") << "choosing a folder takes its name";
  EXPECT_TRUE(listed.Open(IndexOf(listed, "Out")));
  EXPECT_EQ(listed.name(), "") << "the folder entered leaves the field empty";
  EXPECT_TRUE(listed.Confirm());
  EXPECT_EQ(listed.result(), dir_ + "/Out");
}

// New Folder makes the folder in the one shown and goes into it; a name
// that is there already or cannot be a name is refused.
TEST_F(FilePanels, NewFolderIsMadeAndEntered) {
  Touch("taken.txt");
  QvFilePanel panel(QvPanelKind::kChooseFolder);
  for (const char* refused : {"", "..", "a/b", "taken.txt"}) {
    EXPECT_FALSE(panel.NewFolder(refused)) << refused;
    EXPECT_NE(panel.problem(), "") << refused;
    EXPECT_EQ(panel.folder(), dir_);
  }
  EXPECT_TRUE(panel.NewFolder("Run 1"));
  EXPECT_TRUE(fs::is_directory(dir_ + "/Run 1"));
  EXPECT_EQ(panel.folder(), dir_ + "/Run 1");
  EXPECT_TRUE(panel.Confirm());
  EXPECT_EQ(panel.result(), dir_ + "/Run 1");
}

// An open panel with kinds of file lists the first kind (by extension in
// either case, or by file type) and "All files" everything.
TEST_F(FilePanels, OpenPanelOffersItsKindsAndAllFiles) {
  Touch("a.lbl");
  Touch("B.LBL");
  Touch("c.eps");
  Touch("d.csv");
  fs::create_directories(dir_ + "/Folder");
  QvFilePanel panel(QvPanelKind::kOpenFile);
  panel.SetFilters({QvLabelFilesFilter(), QvEpsFilesFilter()});
  std::vector<std::string> kinds;
  for (const QvFileFilter& f : panel.filters()) kinds.push_back(f.name);
  EXPECT_EQ(kinds, (std::vector<std::string>{"Label files", "EPS files", "All files"}));
  EXPECT_EQ(Names(panel), (std::vector<std::string>{"a.lbl", "B.LBL", "Folder/"}));
  panel.ChooseFilter(1);
  EXPECT_EQ(Names(panel), (std::vector<std::string>{"c.eps", "Folder/"}));
  panel.ChooseFilter(2);
  EXPECT_EQ(Names(panel), (std::vector<std::string>{"a.lbl", "B.LBL", "c.eps", "d.csv", "Folder/"}));
}

// What a window does with a panel, by the calls its clicks and keys make:
// go into a folder, type a name, OK.
void IntoOutTypeAndOk(QvFilePanel* panel) {
  for (size_t i = 0; i < panel->entries().size(); ++i) {
    if (panel->entries()[i].name == "Out") panel->Open(int(i));
  }
  panel->SetName("typed.eps");
  panel->Confirm();
}
int gRuns = 0;
void CountingCancel(QvFilePanel* panel) {
  ++gRuns;
  panel->Cancel();
}
void GivesUp(QvFilePanel*) { ++gRuns; }
bool Unattended() { return true; }
bool Attended() { return false; }

TEST_F(FilePanels, RunnerDrivesThePanel) {
  fs::create_directories(dir_ + "/Out");
  QvSetFilePanelHooks(IntoOutTypeAndOk, Attended);
  char path[1024];
  EXPECT_EQ(SaveFileDialog(nullptr, "proposed.eps", nullptr, path), 0);
  EXPECT_STREQ(path, (dir_ + "/Out/typed.eps").c_str());

  gRuns = 0;
  QvSetFilePanelHooks(CountingCancel, Attended);
  std::strcpy(path, "old");
  EXPECT_EQ(SaveFileDialog(nullptr, "proposed.eps", nullptr, path), 0);
  EXPECT_STREQ(path, "") << "Cancel gives an empty path";
  QvSetFilePanelHooks(GivesUp, Attended);
  EXPECT_EQ(OpenFileDialog(nullptr, nullptr, nullptr, path, 0), 0);
  EXPECT_STREQ(path, "") << "a runner that leaves the panel open cancels it";
  EXPECT_EQ(gRuns, 2);
}

TEST_F(FilePanels, NobodyToAnswerGivesTheCurrentFolderAndTheProposedName) {
  for (QvUnattendedQuery unattended : {static_cast<QvUnattendedQuery>(nullptr), Unattended}) {
    gRuns = 0;
    QvSetFilePanelHooks(unattended ? CountingCancel : nullptr, unattended);
    char path[1024];
    EXPECT_EQ(SaveFileDialog(nullptr, "code.eps", nullptr, path), 0);
    EXPECT_STREQ(path, (dir_ + "/code.eps").c_str());
    EXPECT_EQ(OpenFileDialog(nullptr, nullptr, nullptr, path, 1), 0);
    EXPECT_STREQ(path, dir_.c_str());
    Touch("some.lbl");
    EXPECT_EQ(OpenFileDialog(nullptr, nullptr, nullptr, path, 0), 0);
    EXPECT_STREQ(path, "") << "an open panel proposes no file: it cancels";
    EXPECT_EQ(SaveFileDialog(nullptr, "", nullptr, path), 0);
    EXPECT_STREQ(path, "") << "no proposed name: cancelled";

    unsigned char folder[256];
    SelectExistingFolder(folder, 0);
    EXPECT_EQ(PText(folder), dir_ + "/");
    EXPECT_EQ(folder[folder[0] + 1], 0);
    SelectExistingFolder(folder, 1);
    EXPECT_EQ(PText(folder), QvPosixToColon(dir_) + ":");
    EXPECT_EQ(gRuns, 0) << "no runner is asked";
  }
}

// The replace question of the tests: the files asked about, and the answer.
std::vector<std::string> gAsked;
bool gReplace = false;
bool Ask(const std::string& path) {
  gAsked.push_back(path);
  return gReplace;
}
std::string WithEps(const std::string& path) {
  return path.size() >= 4 && path.compare(path.size() - 4, 4, ".eps") == 0 ? path : path + ".eps";
}

// A save panel asks before it chooses a file that is there (a link too),
// about the name written (a rule's, here ".eps" added): a no leaves the panel
// as it was, a yes chooses the file, and without a question nothing is
// replaced. The desktop's chooser asked about the path it answers: only a
// file the rule's name leads to is asked about, and a no leaves the panel
// showing that file's folder and name for the chooser. Nobody to answer:
// the name given is written, a file only the rule leads to is kept.
TEST_F(FilePanels, ASavePanelAsksBeforeReplacingTheFileWritten) {
  Touch("old.eps");
  Touch("Sub/deep.eps");
  fs::create_directories(dir_ + "/Folder.eps");
  fs::create_symlink(dir_ + "/nowhere", dir_ + "/link.eps");
  QvSetReplaceQuestion(Ask);
  const struct {
    const char* typed;
    bool rule;
    bool replace;  // the answer
    std::vector<std::string> asked;
    std::string result;  // empty: not chosen
  } cases[] = {
      {"old.eps", false, false, {"/old.eps"}, ""},
      {"old.eps", false, true, {"/old.eps"}, "/old.eps"},
      {"old", true, false, {"/old.eps"}, ""},
      {"old", true, true, {"/old.eps"}, "/old.eps"},
      {"old", false, false, {}, "/old"},
      {"Sub/deep", true, false, {"/Sub/deep.eps"}, ""},
      {"link", true, false, {"/link.eps"}, ""},
      {"new", true, false, {}, "/new.eps"},
      {"Folder", true, true, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.rule ? " with the rule" : "") + (c.replace ? ", yes" : ", no"));
    gAsked.clear();
    gReplace = c.replace;
    QvFilePanel panel(QvPanelKind::kSave, "", "Untitled");
    if (c.rule) panel.SetWrittenName(WithEps);
    panel.SetName(c.typed);
    EXPECT_EQ(panel.Confirm(), !c.result.empty());
    std::vector<std::string> asked;
    for (const std::string& a : c.asked) asked.push_back(dir_ + a);
    EXPECT_EQ(gAsked, asked);
    EXPECT_EQ(panel.result(), c.result.empty() ? "" : dir_ + c.result);
    EXPECT_EQ(panel.declined(), !asked.empty() && !c.replace);
    if (c.result.empty()) {
      EXPECT_EQ(panel.name(), c.typed) << "the panel is as it was";
      EXPECT_EQ(panel.folder(), dir_);
      EXPECT_NE(panel.declined(), !panel.problem().empty()) << "a no gives no reason; a folder does";
    }
  }

  // Without a question no file is replaced.
  QvSetReplaceQuestion(nullptr);
  QvFilePanel unasked(QvPanelKind::kSave, "", "old.eps");
  EXPECT_FALSE(unasked.Confirm());
  EXPECT_TRUE(unasked.declined());
  QvSetReplaceQuestion(Ask);

  // The desktop's chooser's answers.
  const struct {
    const char* answered;
    bool replace;
    std::vector<std::string> asked;
    std::string result;
    std::string shownAfter;  // the folder and name shown when not taken
  } chooser[] = {
      {"/old.eps", false, {}, "/old.eps", ""},
      {"/old", false, {"/old.eps"}, "", "/old.eps"},
      {"/Sub/deep", false, {"/Sub/deep.eps"}, "", "/Sub/deep.eps"},
      {"/old", true, {"/old.eps"}, "/old.eps", ""},
      {"/new", false, {}, "/new.eps", ""},
  };
  for (const auto& c : chooser) {
    SCOPED_TRACE(std::string("the chooser answered ") + c.answered + (c.replace ? ", yes" : ", no"));
    gAsked.clear();
    gReplace = c.replace;
    QvFilePanel panel(QvPanelKind::kSave, "", "Untitled");
    panel.SetWrittenName(WithEps);
    EXPECT_EQ(panel.Take(dir_ + c.answered), !c.result.empty());
    std::vector<std::string> asked;
    for (const std::string& a : c.asked) asked.push_back(dir_ + a);
    EXPECT_EQ(gAsked, asked);
    EXPECT_EQ(panel.result(), c.result.empty() ? "" : dir_ + c.result);
    EXPECT_EQ(panel.declined(), c.result.empty());
    if (c.result.empty()) {
      EXPECT_EQ(panel.folder() + "/" + panel.name(), dir_ + c.shownAfter);
      EXPECT_EQ(panel.problem(), "");
    }
  }

  // Nobody to answer: the name proposed is written over its file; a file
  // only the rule leads to is kept, and the panel cancelled.
  gAsked.clear();
  QvSetFilePanelHooks(CountingCancel, Unattended);
  char path[1024];
  EXPECT_EQ(SaveFileDialog(nullptr, "old.eps", nullptr, path, WithEps), 0);
  EXPECT_STREQ(path, (dir_ + "/old.eps").c_str());
  EXPECT_EQ(SaveFileDialog(nullptr, "old", nullptr, path, WithEps), 0);
  EXPECT_STREQ(path, "");
  EXPECT_EQ(SaveFileDialog(nullptr, "new", nullptr, path, WithEps), 0);
  EXPECT_STREQ(path, (dir_ + "/new.eps").c_str());
  EXPECT_TRUE(gAsked.empty());
}

TEST_F(FilePanels, LaunchedWithoutADisplayIsUnattended) {
  QvSetLaunchedWithArguments(true);
  const bool unattended = QvIsUnattended();
  QvSetLaunchedWithArguments(false);
  if (!unattended) GTEST_SKIP() << "a display is there";
  gRuns = 0;
  QvSetFilePanelHooks(CountingCancel, nullptr);  // the launch layer decides
  char path[1024];
  QvSetLaunchedWithArguments(false);
  SaveFileDialog(nullptr, "code.eps", nullptr, path);
  EXPECT_EQ(gRuns, 1) << "started without arguments: the runner is asked";
  QvSetLaunchedWithArguments(true);
  SaveFileDialog(nullptr, "code.eps", nullptr, path);
  QvSetLaunchedWithArguments(false);
  EXPECT_EQ(gRuns, 1);
  EXPECT_STREQ(path, (dir_ + "/code.eps").c_str());
}

TEST_F(FilePanels, CancelledFolderChoiceInColonFormIsDocuments) {
  QvSetFilePanelHooks(CountingCancel, Attended);
  unsigned char folder[256];
  SelectExistingFolder(folder, 0);
  EXPECT_EQ(folder[0], 0);
  SelectExistingFolder(folder, 1);
  EXPECT_EQ(PText(folder), QvPosixToColon(QvUserPath("Documents")) + ":");
}

TEST_F(FilePanels, PathThatDoesNotFitIsNotHalfWritten) {
  char small[8] = "old";
  EXPECT_EQ(SaveFileDialog(nullptr, "a-long-name.eps", nullptr, small), -1);
  EXPECT_STREQ(small, "");
}

std::vector<std::string> gNames, gAllNames, gFilters;

void ChooseFirstFile(QvFilePanel* panel) {
  ++gRuns;
  for (size_t i = 0; i < panel->entries().size(); ++i) {
    if (!panel->entries()[i].folder) {
      panel->Select(int(i));
      break;
    }
  }
  panel->Confirm();
}

TEST_F(FilePanels, PictureChooserFiltersByTypeAndGivesAFileSpec) {
  Touch("b.txt");
  Touch("z.png");
  ASSERT_EQ(QvCreateFile(dir_ + "/noext", 0, 0, FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("PICT")), noErr);
  FInfo info{};
  QvGetFileInfo(dir_ + "/noext", 0, 0, &info);
  const bool typed = info.fdType == FOUR_CHAR_CODE("PICT");

  gRuns = 0;
  QvSetFilePanelHooks(ChooseFirstFile, Attended);
  EXPECT_EQ(GetOneFileWithPreview(1, nullptr, nullptr, nullptr), paramErr);
  EXPECT_EQ(gRuns, 0) << "no panel without a place for the answer";

  const OSType types[] = {FOUR_CHAR_CODE("PNGf"), FOUR_CHAR_CODE("PICT")};
  FSSpec chosen{};
  // The chooser offers the pictures, then every file.
  QvSetFilePanelHooks(
      [](QvFilePanel* p) {
        gNames = Names(*p);
        gFilters.clear();
        for (const QvFileFilter& f : p->filters()) gFilters.push_back(f.name);
        p->ChooseFilter(1);
        gAllNames = Names(*p);
        p->Cancel();
      },
      Attended);
  EXPECT_EQ(GetOneFileWithPreview(2, types, &chosen, nullptr), userCanceledErr);
  EXPECT_EQ(gFilters, (std::vector<std::string>{"Pictures", "All files"}));
  if (typed)
    EXPECT_EQ(gNames, (std::vector<std::string>{"noext", "z.png"}));
  else
    EXPECT_EQ(gNames, (std::vector<std::string>{"z.png"}));
  EXPECT_EQ(gAllNames.size(), 3u) << "all files";

  QvSetFilePanelHooks(ChooseFirstFile, Attended);
  EXPECT_EQ(GetOneFileWithPreview(1, types, &chosen, nullptr), noErr);
  EXPECT_EQ(PText(chosen.name), "z.png");
  std::string path;
  ASSERT_EQ(QvResolvePath(PText(chosen.name), chosen.vRefNum, chosen.parID, &path), noErr);
  EXPECT_EQ(path, dir_ + "/z.png");

  QvSetFilePanelHooks(CountingCancel, Attended);
  EXPECT_EQ(GetOneFileWithPreview(0, nullptr, &chosen, nullptr), userCanceledErr);
}

// The picture chooser's types are those of the installed decoders: the
// bitmap formats and SVG, not PICT, EPS or text; the list and count grow
// from what they held.
TEST_F(FilePanels, PictureTypesAreThoseTheDecodersRead) {
  EXPECT_EQ(BuildGraphicsImporterValidFileTypes(nullptr, nullptr), paramErr);
  Handle list = NewHandle(4);
  ASSERT_NE(list, nullptr);
  long count = 1;
  EXPECT_EQ(BuildGraphicsImporterValidFileTypes(list, &count), noErr);
  std::vector<OSType> types(size_t(GetHandleSize(list)) / 4);
  std::memcpy(types.data(), *list, types.size() * 4);
  DisposeHandle(list);
  EXPECT_EQ(long(types.size()), count);
  EXPECT_EQ(types.at(0), 0u) << "what the list held stays";
  auto has = [&](OSType t) { return std::find(types.begin(), types.end(), t) != types.end(); };
  for (OSType t : {FOUR_CHAR_CODE("PNGf"), FOUR_CHAR_CODE("JPEG"), FOUR_CHAR_CODE("GIFf"), FOUR_CHAR_CODE("TIFF"),
                   FOUR_CHAR_CODE("BMPf"), FOUR_CHAR_CODE("svg ")})
    EXPECT_TRUE(has(t)) << std::hex << t;
  for (OSType t : {FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("EPSF"), FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("labl")})
    EXPECT_FALSE(has(t)) << std::hex << t;
  EXPECT_EQ(std::count(types.begin(), types.end(), FOUR_CHAR_CODE("JPEG")), 1) << "each type once";
}

// The lists the movie and picture choosers would offer: 'MooV' and 'MOV '
// first, then the pictures' types or their name extensions as codes.
TEST_F(FilePanels, MovieAndSuffixListsAppendToWhatTheyHeld) {
  auto listOf = [](OSErr (*build)(Handle, long*), OSErr* err) {
    Handle list = NewHandle(0);
    long count = 0;
    *err = build(list, &count);
    std::vector<OSType> codes(size_t(GetHandleSize(list)) / 4);
    std::memcpy(codes.data(), *list, codes.size() * 4);
    DisposeHandle(list);
    EXPECT_EQ(long(codes.size()), count);
    return codes;
  };
  auto has = [](const std::vector<OSType>& codes, OSType t) {
    return std::count(codes.begin(), codes.end(), t) == 1;
  };
  OSErr err = noErr;
  const std::vector<OSType> types = listOf(BuildGraphicsImporterValidFileTypes, &err);
  const std::vector<OSType> suffixes = listOf(BuildGraphicsImporterValidFileNameSuffixes, &err);
  EXPECT_EQ(err, noErr);
  for (OSType t : {FOUR_CHAR_CODE("png "), FOUR_CHAR_CODE("jpg "), FOUR_CHAR_CODE("jpeg"), FOUR_CHAR_CODE("gif "),
                   FOUR_CHAR_CODE("tif "), FOUR_CHAR_CODE("tiff"), FOUR_CHAR_CODE("bmp "), FOUR_CHAR_CODE("svg ")})
    EXPECT_TRUE(has(suffixes, t)) << std::hex << t;
  for (OSType t : {FOUR_CHAR_CODE("pict"), FOUR_CHAR_CODE("eps "), FOUR_CHAR_CODE("PNGf")})
    EXPECT_FALSE(has(suffixes, t)) << std::hex << t;
  struct Case {
    OSErr (*build)(Handle, long*);
    std::vector<OSType> expected;
  } cases[] = {
      {BuildMovieValidFileTypes, {FOUR_CHAR_CODE("MooV")}},
      {BuildAllValidFileTypes, [&] {
         std::vector<OSType> all{FOUR_CHAR_CODE("MooV")};
         all.insert(all.end(), types.begin(), types.end());
         return all;
       }()},
      {BuildAllValidFileNameSuffixes, [&] {
         std::vector<OSType> all{FOUR_CHAR_CODE("MOV ")};
         all.insert(all.end(), suffixes.begin(), suffixes.end());
         return all;
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(listOf(c.build, &err), c.expected);
    EXPECT_EQ(err, noErr);
    long count = 0;
    EXPECT_EQ(c.build(nullptr, &count), paramErr);
    EXPECT_EQ(count, 0);
  }
}

// The save panel with a prompt, the file a descriptor names, a descriptor's
// data, and the old panels, which show nothing and choose nothing.
TEST_F(FilePanels, SaveWithPromptDescriptorsAndTheOldPanels) {
  fs::create_directories(dir_ + "/Out");
  Touch("Out/typed.eps");
  static std::string title;
  QvSetFilePanelHooks(
      [](QvFilePanel* p) {
        title = p->title();
        IntoOutTypeAndOk(p);
      },
      Attended);
  FSSpec file{};
  Boolean good = false, replacing = false;
  const unsigned char prompt[] = "\x0CSave a movie";
  const unsigned char name[] = "\x08Untitled";
  // The file there is asked about: a no chooses nothing, a yes replaces it.
  QvSetReplaceQuestion(Ask);
  gAsked.clear();
  gReplace = false;
  EXPECT_EQ(PutFile(prompt, name, &file, &good, &replacing), noErr);
  EXPECT_FALSE(good);
  EXPECT_EQ(gAsked, std::vector<std::string>{dir_ + "/Out/typed.eps"});
  gReplace = true;
  EXPECT_EQ(PutFile(prompt, name, &file, &good, &replacing), noErr);
  EXPECT_EQ(title, "Save a movie");
  EXPECT_TRUE(good);
  EXPECT_TRUE(replacing);
  std::string path;
  ASSERT_EQ(QvResolvePath(PText(file.name), file.vRefNum, file.parID, &path), noErr);
  EXPECT_EQ(path, dir_ + "/Out/typed.eps");
  fs::remove(dir_ + "/Out/typed.eps");
  EXPECT_EQ(PutFile(nullptr, name, &file, &good, &replacing), noErr);
  EXPECT_EQ(title, "Save");
  EXPECT_TRUE(good);
  EXPECT_FALSE(replacing);
  gRuns = 0;
  QvSetFilePanelHooks(CountingCancel, Attended);
  EXPECT_EQ(PutFile(prompt, name, &file, &good, &replacing), noErr);
  EXPECT_FALSE(good);
  EXPECT_EQ(PutFile(prompt, name, nullptr, &good, &replacing), paramErr);

  Touch("pic.png");
  AppleEvent event;
  event.hasDirectObject = true;
  event.directObject = {dir_ + "/pic.png", dir_ + "/missing.png", dir_ + "/" + std::string(64, 'n'), ""};
  struct Spec {
    long index;
    OSErr result;
  } specs[] = {{1, noErr}, {2, fnfErr}, {3, fnfErr}, {4, fnfErr}, {5, errAEDescNotFound}, {0, errAEDescNotFound}};
  for (const Spec& c : specs) EXPECT_EQ(GetFSSpecInfo(&event, c.index, &file), c.result) << c.index;
  ASSERT_EQ(GetFSSpecInfo(&event, 1, &file), noErr);
  ASSERT_EQ(QvResolvePath(PText(file.name), file.vRefNum, file.parID, &path), noErr);
  EXPECT_EQ(path, dir_ + "/pic.png");
  Touch(std::string(64, 'n'));
  EXPECT_EQ(GetFSSpecInfo(&event, 3, &file), bdNamErr) << "a name longer than 63 characters";

  event.directObject = {"abcdef"};
  char buffer[8] = "#######";
  OSType type = 0;
  long size = 0;
  EXPECT_EQ(myAEGetDescData(&event, 1, &type, buffer, 4, &size), noErr);
  EXPECT_EQ(type, FOUR_CHAR_CODE("TEXT"));
  EXPECT_EQ(size, 6);
  EXPECT_EQ(std::string(buffer, 7), "abcd###") << "at most the buffer's size";
  EXPECT_EQ(myAEGetDescData(&event, 1, nullptr, buffer, 0, nullptr), noErr);
  EXPECT_EQ(myAEGetDescData(&event, 2, &type, buffer, 8, &size), errAEDescNotFound);

  SFReply reply;
  reply.good = true;
  OldSFGetFile(&reply);
  EXPECT_FALSE(reply.good) << "nothing chosen, not success";
  reply.good = true;
  OldSFPutFile(&reply);
  EXPECT_FALSE(reply.good);
  EXPECT_EQ(gRuns, 1) << "only the cancelled PutFile ran a panel";
  EXPECT_TRUE(myFilterProc(dir_ + "/pic.png"));
  EXPECT_EQ(MacNavServicesCanRun(), 1);
}

// A run with a runner opens each kind of panel where the last one of its
// kind was answered, for the session: not where another kind was, not after
// a cancel, and not when the caller names a folder.
TEST_F(FilePanels, PanelsOpenInTheLastFolderOfTheirKind) {
  fs::create_directories(dir_ + "/Saved");
  fs::create_directories(dir_ + "/Other");
  static std::vector<std::string> shown;
  static std::string goTo;
  shown.clear();
  const QvFilePanelRunner record = [](QvFilePanel* p) {
    shown.push_back(p->folder());
    if (goTo.empty()) {
      p->Cancel();
      return;
    }
    p->GoTo(goTo);
    p->Confirm();
  };
  QvSetFilePanelHooks(record, Attended);
  char path[1024];
  goTo = dir_ + "/Saved";
  EXPECT_EQ(SaveFileDialog(nullptr, "a.eps", nullptr, path), 0);
  EXPECT_STREQ(path, (dir_ + "/Saved/a.eps").c_str());
  goTo.clear();
  SaveFileDialog(nullptr, "b.eps", nullptr, path);  // opens in Saved; cancelled
  unsigned char folder[256];
  SelectExistingFolder(folder, 0);  // another kind: the current folder
  goTo = dir_ + "/Other";
  SaveFileDialog(nullptr, (dir_ + "/c.eps").c_str(), nullptr, path);  // the caller's folder
  SaveFileDialog(nullptr, "d.eps", nullptr, path);
  QvResetFilePanelHooks();
  QvSetFilePanelHooks(record, Attended);
  SaveFileDialog(nullptr, "e.eps", nullptr, path);  // forgotten
  EXPECT_EQ(shown, (std::vector<std::string>{dir_, dir_ + "/Saved", dir_, dir_, dir_ + "/Other", dir_}));
}

}  // namespace
