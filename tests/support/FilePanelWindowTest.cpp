// The panel window under posted clicks and keys, as a user drives it: typing
// a name, double-clicking into a folder, the buttons, Return, Escape and
// Ctrl-., the reason a refused OK gives, and the runs nobody can answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/FileDialogs.h"
#include "support/SupportFixture.h"
#include "toolbox/PictureKit.h"

namespace {

namespace fs = std::filesystem;

// What the window looked like at each event, kept by the observer.
struct Seen {
  int calls = 0;
  std::vector<std::string> folders;
  std::string png;  // saved while the panel was not yet done
  Rect problemInk{};
  int problemPixels = 0;
  int redOutsideProblem = 0;  // the reason's red beyond its box
  // What the user does next, a step each time the panel is still up and
  // has taken every event there was (a question's answer drops the events
  // queued after it, so they are posted once the question is gone).
  std::vector<std::function<void(const QvFilePanel&)>> steps;
};
Seen gSeen;

void Observe(WindowPtr window, const QvFilePanel& panel) {
  ++gSeen.calls;
  if (gSeen.folders.empty() || gSeen.folders.back() != panel.folder()) gSeen.folders.push_back(panel.folder());
  if (panel.done()) return;
  EventRecord pending;
  if (!gSeen.steps.empty() && !EventAvail(everyEvent, &pending)) {
    const auto step = gSeen.steps.front();
    gSeen.steps.erase(gSeen.steps.begin());
    step(panel);
  }
  if (!gSeen.png.empty()) {
    EXPECT_TRUE(QvSaveWindowPNG(window, gSeen.png.c_str()));
  }
  if (!panel.problem().empty()) {
    const QvFilePanelLayout l = QvFilePanelWindowLayout(panel.kind(), !panel.filters().empty());
    const Rect box = l.problem;
    int red = 0, outside = 0;
    for (short v = 0; v < l.content.bottom - l.content.top; ++v)
      for (short h = 0; h < l.content.right - l.content.left; ++h) {
        const uint32_t p = qdtest::Pixel(GetWindowPort(window), h, v);
        if (!((p >> 16) > 0x80 && (p & 0xFFFF) < 0x4040)) continue;
        const Point at{v, h};
        if (PtInRect(at, &box)) ++red;
        else ++outside;
      }
    gSeen.problemPixels = red;
    gSeen.redOutsideProblem = std::max(gSeen.redOutsideProblem, outside);
  }
}

class FilePanelWindow : public SupportTest {
 protected:
  void SetUp() override {
    SupportTest::SetUp();
    dir_ = qvtest::ScratchDir(std::string("panelwindow-") +
                              testing::UnitTest::GetInstance()->current_test_info()->name());
    old_ = fs::current_path();
    fs::current_path(dir_);
    gSeen = Seen{};
    QvSetFilePanelWindowObserver(Observe);
  }
  void TearDown() override {
    fs::current_path(old_);
    QvSetFilePanelWindowObserver(nullptr);
    SupportTest::TearDown();
  }
  void Touch(const std::string& relative) {
    fs::create_directories(fs::path(dir_ + "/" + relative).parent_path());
    std::ofstream(dir_ + "/" + relative) << "x";
  }

  // Clicks and keys at the parts of the window the panel kind will show.
  static Point Global(QvPanelKind kind, Point local) {
    const Rect c = QvFilePanelWindowLayout(kind).content;
    return Point{short(c.top + local.v), short(c.left + local.h)};
  }
  static void Click(QvPanelKind kind, Point local) {
    QvPostMouseDown(nullptr, Global(kind, local), 0);
    QvPostMouseUp(nullptr, Global(kind, local), 0);
  }
  static void ClickIn(QvPanelKind kind, const Rect& r) {
    Click(kind, Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)});
  }
  static void ClickRow(QvPanelKind kind, int row) {
    const QvFilePanelLayout l = QvFilePanelWindowLayout(kind);
    Click(kind, Point{short(l.list.top + row * l.rowHeight + l.rowHeight / 2), short(l.list.left + 40)});
  }
  static void Type(const std::string& text) {
    for (char c : text) QvPostKey(static_cast<unsigned char>(c), 0, 0);
  }
  static void Return() { QvPostKey(13, 0x24, 0); }
  static void Escape() { QvPostKey(27, 0x35, 0); }

  std::string dir_;
  fs::path old_;
};

constexpr QvPanelKind kSave = QvPanelKind::kSave;
constexpr QvPanelKind kOpen = QvPanelKind::kOpenFile;
constexpr QvPanelKind kFolder = QvPanelKind::kChooseFolder;

}  // namespace

TEST_F(FilePanelWindow, SaveTypedNameInTheFolderEnteredByDoubleClick) {
  fs::create_directories(dir_ + "/Alpha");
  fs::create_directories(dir_ + "/Beta");
  Touch("c.txt");
  // The proposed name is selected, so typing replaces it.
  Type("label.lbl");
  ClickRow(kSave, 1);  // Beta
  ClickRow(kSave, 1);
  ClickIn(kSave, QvFilePanelWindowLayout(kSave).ok);
  gSeen.png = Png("filepanel-save");
  char path[1024] = "old";
  EXPECT_EQ(SaveFileDialog(nullptr, "Untitled.lbl", nullptr, path), 0);
  EXPECT_STREQ(path, (dir_ + "/Beta/label.lbl").c_str());
  EXPECT_EQ(gSeen.folders, (std::vector<std::string>{dir_, dir_ + "/Beta"}));
  EXPECT_EQ(QvWindowCount(), 0) << "the window goes with the panel";
}

TEST_F(FilePanelWindow, CancelByButtonEscapeAndCtrlPeriod) {
  Touch("some.lbl");
  struct Case {
    const char* what;
    void (*post)();
  } cases[] = {
      {"Cancel button", [] { ClickIn(kSave, QvFilePanelWindowLayout(kSave).cancel); }},
      {"Escape", [] { Escape(); }},
      {"Ctrl-.", [] { QvPostKey('.', 0x2F, cmdKey); }},
  };
  for (const Case& c : cases) {
    gSeen = Seen{};
    Type("typed.lbl");
    c.post();
    Return();  // stays in the queue: the panel ended before it
    char path[1024] = "old";
    EXPECT_EQ(SaveFileDialog(nullptr, "Untitled.lbl", nullptr, path), 0);
    EXPECT_STREQ(path, "") << c.what;
    EXPECT_GT(gSeen.calls, 1) << c.what;
    EventRecord e;
    EXPECT_TRUE(GetNextEvent(keyDownMask, &e)) << c.what;
    EXPECT_EQ(e.message & charCodeMask, 13u) << c.what;
  }
}

// OK on the name of a file that is there asks before it replaces it: Return
// (the question's default) and Escape keep it and return to the panel as it
// was, where another name is saved without a question; Ctrl-R chooses the
// file. Nothing is written meanwhile.
TEST_F(FilePanelWindow, SaveOverAFileAsksAndANoReturnsToThePanel) {
  std::ofstream(dir_ + "/c.txt") << "old";
  const auto stillUp = [this](const QvFilePanel& panel) {
    EXPECT_FALSE(panel.done());
    EXPECT_EQ(panel.name(), "c.txt") << "the panel is as it was";
    EXPECT_EQ(qvtest::ReadFile(dir_ + "/c.txt"), "old");
  };
  // OK, then Escape to the question; the Ctrl-R after it is dropped.
  const auto escaped = [](const QvFilePanel&) {
    Return();
    Escape();
    QvPostKey('r', 0x0F, cmdKey);
  };
  const struct {
    const char* what;
    std::vector<std::function<void(const QvFilePanel&)>> steps;
    const char* chosen;
  } cases[] = {
      {"Return keeps, another name saved",
       {[](const QvFilePanel&) {
          Return();
          Return();  // the question's answer
          QvPostKey('r', 0x0F, cmdKey);
        },
        [stillUp](const QvFilePanel& panel) {
          stillUp(panel);
          Type("d.txt");  // the name field is selected whole still
          Return();
        }},
       "d.txt"},
      {"Escape keeps, Ctrl-R replaces",
       {escaped,
        [stillUp](const QvFilePanel& panel) {
          stillUp(panel);
          Return();
          QvPostKey('r', 0x0F, cmdKey);
        }},
       "c.txt"},
      {"Escape keeps, the panel cancelled",
       {escaped,
        [stillUp](const QvFilePanel& panel) {
          stillUp(panel);
          Escape();
        }},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gSeen = Seen{};
    gSeen.steps = c.steps;
    char path[1024] = "old";
    EXPECT_EQ(SaveFileDialog(nullptr, "c.txt", nullptr, path), 0);
    EXPECT_STREQ(path, *c.chosen ? (dir_ + "/" + c.chosen).c_str() : "");
    EXPECT_TRUE(gSeen.steps.empty()) << "the panel closed before the user was done";
    EXPECT_EQ(qvtest::ReadFile(dir_ + "/c.txt"), "old");
    EXPECT_EQ(QvWindowCount(), 0) << "the question and the panel are gone";
  }
}

TEST_F(FilePanelWindow, OpenPanelChoosesAFileByClickAndOk) {
  fs::create_directories(dir_ + "/Folder");
  Touch("a.lbl");
  Touch("b.eps");
  const QvFilePanelLayout l = QvFilePanelWindowLayout(kOpen);
  Return();            // nothing selected: OK is dim and Return does nothing
  ClickRow(kOpen, 1);  // b.eps
  ClickRow(kOpen, 7);  // below the last row: nothing selected
  ClickRow(kOpen, 1);
  ClickIn(kOpen, l.ok);
  gSeen.png = Png("filepanel-open");
  char path[1024] = "old";
  EXPECT_EQ(OpenFileDialog(nullptr, nullptr, nullptr, path, 0), 0);
  EXPECT_STREQ(path, (dir_ + "/b.eps").c_str());
}

// The open panel's name field takes a typed path as the save panel's does:
// nothing is clicked, the keys go into the field and Return opens the file.
TEST_F(FilePanelWindow, OpenPanelOpensATypedPath) {
  Touch("Deep/Inner/typed.lbl");
  Touch("listed.lbl");
  Type("Deep/Inner/typed.lbl");
  Return();
  gSeen.png = Png("filepanel-open-typed");
  char path[1024] = "old";
  EXPECT_EQ(OpenFileDialog(nullptr, nullptr, nullptr, path, 0), 0);
  EXPECT_STREQ(path, (dir_ + "/Deep/Inner/typed.lbl").c_str());
}

TEST_F(FilePanelWindow, OkOnAFolderGoesIntoItAndUpComesBack) {
  Touch("Inner/deep.lbl");
  fs::create_directories(dir_ + "/Other");
  const QvFilePanelLayout l = QvFilePanelWindowLayout(kOpen);
  ClickRow(kOpen, 0);  // Inner
  Return();            // into it
  ClickIn(kOpen, l.up);
  ClickRow(kOpen, 0);
  ClickIn(kOpen, l.ok);  // into it again
  ClickRow(kOpen, 0);    // deep.lbl
  Return();
  char path[1024];
  EXPECT_EQ(OpenFileDialog(nullptr, nullptr, nullptr, path, 0), 0);
  EXPECT_STREQ(path, (dir_ + "/Inner/deep.lbl").c_str());
  EXPECT_EQ(gSeen.folders, (std::vector<std::string>{dir_, dir_ + "/Inner", dir_, dir_ + "/Inner"}));
}

TEST_F(FilePanelWindow, FolderChooserGoesUpAndAnswersTheFolderShown) {
  Touch("Out/Sub/file.txt");
  fs::current_path(dir_ + "/Out/Sub");
  const QvFilePanelLayout l = QvFilePanelWindowLayout(kFolder);
  ClickIn(kFolder, l.up);
  gSeen.png = Png("filepanel-folder");
  ClickIn(kFolder, l.ok);
  unsigned char folder[256];
  SelectExistingFolder(folder, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(folder + 1), folder[0]), dir_ + "/Out/");
}

// Keys typed into the folder chooser go into its name field, and Return
// chooses the folder typed; a folder that is not there keeps the panel open
// with the reason.
TEST_F(FilePanelWindow, FolderChooserTakesATypedPath) {
  Touch("Out/Deep/file.txt");
  Type("Missing");
  Return();
  for (int i = 0; i < 7; ++i) QvPostKey(8, 0, 0);
  Type("Out/Deep");
  Return();
  gSeen.png = Png("filepanel-folder-typed");
  unsigned char folder[256];
  SelectExistingFolder(folder, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(folder + 1), folder[0]), dir_ + "/Out/Deep/");
  EXPECT_GT(gSeen.problemPixels, 20) << "the missing folder's reason is written in the window";
}

// A reason naming a long path stays within its box, above the buttons,
// whether the path has blanks to break at or none.
TEST_F(FilePanelWindow, ALongPathInTheReasonStaysInItsBox) {
  const std::string deep = "/" + std::string(60, 'a') + "/" + std::string(70, 'b') + "/missing";
  const std::string spaced = "/tmp/a folder with a long name/and another one below it/and a third one/and a "
                             "fourth one/and a fifth one at last/missing";
  int n = 0;
  for (const std::string& typed : {deep, spaced}) {
    SCOPED_TRACE(typed);
    gSeen = Seen{};
    Type(typed);
    Return();
    gSeen.png = Png(("filepanel-long-reason-" + std::to_string(n++)).c_str());
    Escape();
    unsigned char folder[256];
    SelectExistingFolder(folder, 0);
    EXPECT_EQ(folder[0], 0) << "cancelled";
    EXPECT_GT(gSeen.problemPixels, 20) << "the reason is written in the window";
    EXPECT_EQ(gSeen.redOutsideProblem, 0) << "the reason runs out of its box";
  }
}

TEST_F(FilePanelWindow, RefusedOkShowsWhyAndThePanelStaysOpen) {
  fs::create_directories(dir_ + "/Alpha");
  Type("Alpha");
  Return();  // a folder's name: refused
  gSeen.png = Png("filepanel-refused");
  char path[1024];
  EXPECT_EQ(SaveFileDialog(nullptr, "x", nullptr, path), 0);
  EXPECT_GT(gSeen.problemPixels, 20) << "the reason is written in the window";
  // Nothing more came: without a display the panel then answers by itself,
  // with the name typed so far, which is still refused.
  EXPECT_STREQ(path, "");
}

// The name field's editing keys, each sequence then Return: Ctrl-A and
// typing replaces the name, Shift with Home, End or the arrows selects from
// the caret, Ctrl-X and Ctrl-V move text, and a whole path typed is taken.
TEST_F(FilePanelWindow, NameFieldEditingKeys) {
  fs::create_directories(dir_ + "/Sub");
  constexpr unsigned char kHome = 1, kEnd = 4, kLeft = 28, kBackspace = 8;
  struct Key {
    unsigned char c;
    EventModifiers mods;
  };
  auto text = [](const std::string& t) {
    std::vector<Key> keys;
    for (char c : t) keys.push_back({static_cast<unsigned char>(c), 0});
    return keys;
  };
  auto join = [](std::vector<std::vector<Key>> parts) {
    std::vector<Key> keys;
    for (const auto& p : parts) keys.insert(keys.end(), p.begin(), p.end());
    return keys;
  };
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::string path;
  };
  const Case cases[] = {
      {"Ctrl-A, typing", join({{{kEnd, 0}, {'a', cmdKey}}, text("new.lbl")}), dir_ + "/new.lbl"},
      {"Shift-Home", join({{{kEnd, 0}, {kHome, shiftKey}}, text("s.lbl")}), dir_ + "/s.lbl"},
      {"Shift-Left", join({{{kEnd, 0}, {kLeft, shiftKey}, {kLeft, shiftKey}, {kLeft, shiftKey}}, text("pdf")}),
       dir_ + "/Untitled.pdf"},
      {"Shift-End, Ctrl-X, Ctrl-V",
       join({{{kHome, 0}, {kEnd, shiftKey}, {'x', cmdKey}}, text("a-"), {{'v', cmdKey}}}), dir_ + "/a-Untitled.lbl"},
      {"Backspace", join({{{kEnd, 0}, {kBackspace, 0}, {kBackspace, 0}, {kBackspace, 0}}, text("eps")}),
       dir_ + "/Untitled.eps"},
      {"a whole path", join({{{'a', cmdKey}}, text(dir_ + "/Sub/q.pdf")}), dir_ + "/Sub/q.pdf"},
  };
  for (const Case& c : cases) {
    for (const Key& k : c.keys) QvPostKey(k.c, 0, k.mods);
    Return();
    char path[1024] = "old";
    EXPECT_EQ(SaveFileDialog(nullptr, "Untitled.lbl", nullptr, path), 0);
    EXPECT_EQ(std::string(path), c.path) << c.what;
    QvResetFilePanelHooks();  // each opens in the current folder
  }
}

// The wheel over the list scrolls it, three rows a turn; over the rest of
// the window it does nothing. The row clicked afterwards is the one shown.
TEST_F(FilePanelWindow, WheelScrollsTheList) {
  for (int i = 0; i < 30; ++i) Touch("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt");
  const QvFilePanelLayout l = QvFilePanelWindowLayout(kOpen);
  const Point overList{short(l.list.top + 20), short(l.list.left + 20)};
  const Point overButtons{short(l.ok.top + 5), short(l.ok.left - 100)};
  QvPostWheel(nullptr, Global(kOpen, overList), -2);
  QvPostWheel(nullptr, Global(kOpen, overButtons), -5);
  QvPostWheel(nullptr, Global(kOpen, overList), 1);
  ClickRow(kOpen, 0);
  Return();
  char path[1024];
  EXPECT_EQ(OpenFileDialog(nullptr, nullptr, nullptr, path, 0), 0);
  EXPECT_STREQ(path, (dir_ + "/f03.txt").c_str());
}

// New Folder asks for a name in a window of its own; the folder is made in
// the one shown and the panel goes into it, so OK chooses it.
TEST_F(FilePanelWindow, NewFolderButtonMakesTheFolderAndGoesIntoIt) {
  for (QvPanelKind kind : {kFolder, kSave}) {
    const std::string name = kind == kFolder ? "Run 7" : "Saved here";
    ClickIn(kind, QvFilePanelWindowLayout(kind).newFolder);
    Type(name);
    Return();  // Create
    Return();  // OK
    char path[1024] = "";
    if (kind == kFolder) {
      unsigned char folder[256];
      SelectExistingFolder(folder, 0);
      std::snprintf(path, sizeof path, "%.*s", folder[0], reinterpret_cast<char*>(folder + 1));
    } else {
      SaveFileDialog(nullptr, "a.lbl", nullptr, path);
    }
    EXPECT_EQ(std::string(path), kind == kFolder ? dir_ + "/Run 7/" : dir_ + "/Saved here/a.lbl");
    EXPECT_TRUE(fs::is_directory(dir_ + "/" + name));
    QvResetFilePanelHooks();
  }
  // Escape in the name window makes nothing.
  ClickIn(kFolder, QvFilePanelWindowLayout(kFolder).newFolder);
  Type("Never");
  Escape();
  Escape();
  unsigned char folder[256];
  SelectExistingFolder(folder, 0);
  EXPECT_EQ(folder[0], 0);
  EXPECT_FALSE(fs::exists(dir_ + "/Never"));
}

TEST_F(FilePanelWindow, NobodyToAnswer) {
  if (QvHasDisplay()) GTEST_SKIP() << "a display is there";
  // Shown, but nothing comes: the panel answers by itself.
  char path[1024];
  EXPECT_EQ(SaveFileDialog(nullptr, "code.eps", nullptr, path), 0);
  EXPECT_STREQ(path, (dir_ + "/code.eps").c_str());
  EXPECT_GT(gSeen.calls, 0) << "the window was shown";
  // Unattended: no window at all.
  gSeen = Seen{};
  QvSetLaunchedWithArguments(true);
  ASSERT_TRUE(QvIsUnattended());
  EXPECT_EQ(SaveFileDialog(nullptr, "other.eps", nullptr, path), 0);
  unsigned char folder[256];
  SelectExistingFolder(folder, 0);
  QvSetLaunchedWithArguments(false);
  EXPECT_STREQ(path, (dir_ + "/other.eps").c_str());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(folder + 1), folder[0]), dir_ + "/");
  EXPECT_EQ(gSeen.calls, 0) << "no window";
}
