// The save question: asked before a label is closed or replaced when it was
// edited since it was opened, made new or saved, and not otherwise; Save
// (Return, the default) saves it, Don't Save (Ctrl-D or Alt-D, or its
// button) leaves the file, and a save that does not happen keeps the label.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Shell.h"
#include "app/StandardMenus.h"
#include "common/AppRun.h"
#include "common/Pascal.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Batch.h"
#include "label/LabelSetup.h"
#include "state/Shared.h"
#include "support/FileDialogs.h"
#include "toolbox/Launch.h"
#include "toolbox/Events.h"
#include "toolbox/Windows.h"
#include "ui/Canvas.h"

namespace {

namespace fs = std::filesystem;

// The question's buttons, in global coordinates: its content starts at
// (280, 140); Save is the first, Don't Save the second, Cancel the third.
void Click(short v) {
  const Point p{static_cast<short>(140 + v), static_cast<short>(280 + 120)};
  QvPostMouseDown(nullptr, p, 0);
  QvPostMouseUp(nullptr, p, 0);
}
constexpr short kSaveButton = 55, kDontSaveButton = 80, kCancelButton = 105;

class SaveChanges : public testing::Test {
 protected:
  void SetUp() override {
    QvResetEvents();
    path_ = qvtest::ScratchDir("save-changes") + "/sheet.lbl";
    fs::copy_file(qvtest::SheetFixturePath(), path_);
    qvtest::SetPascal(globFilS, path_);
    gVRef = 0;
    gdirID = 0;
    ASSERT_EQ(loadObjects(0), 1);  // opened: nothing edited yet
    before_ = qvtest::ReadFile(path_);
  }
  void TearDown() override {
    QvResetEvents();
    killLabelItems();
  }
  // The frame item moved, as an arrow key moves it.
  static void Edit() { QvLabelItem(labelParts[2])->itRect.left += 5; }
  bool Saved() const { return qvtest::ReadFile(path_) != before_; }

  std::string path_, before_;
};

TEST_F(SaveChanges, AskedOnlyForAnEditedLabelAndAnsweredByButtonsAndKeys) {
  struct Case {
    const char* what;
    bool edit;
    std::function<void()> answer;  // posted before the question
    bool asked, saved;
  };
  const Case cases[] = {
      {"opened, looked at", false, [] {}, false, false},
      {"the view changed and an item selected", false,
       [] {
         labelDesc.zoom = 200;
         labelDesc.originX = 40;
         QvLabelItem(labelParts[0])->selected = 1;
       },
       false, false},
      {"Save button", true, [] { Click(kSaveButton); }, true, true},
      {"Don't Save button", true, [] { Click(kDontSaveButton); }, true, false},
      {"Return saves", true, [] { QvPostKey(kReturnChar, 0x24, 0); }, true, true},
      {"Enter saves", true, [] { QvPostKey(kEnterChar, 0x4C, 0); }, true, true},
      {"Ctrl-D does not", true, [] { QvPostKey('d', 0x02, cmdKey); }, true, false},
      {"Alt-D does not", true, [] { QvPostKey('d', 0x02, optionKey); }, true, false},
      {"nobody answers: not saved", true, [] {}, true, false},
      {"an edit undone is no edit", false,
       [] {
         QvLabelItem(labelParts[2])->itRect.left += 5;
         QvLabelItem(labelParts[2])->itRect.left -= 5;
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::copy_file(qvtest::SheetFixturePath(), path_, fs::copy_options::overwrite_existing);
    ASSERT_EQ(loadObjects(0), 1);
    if (c.edit) Edit();
    EXPECT_EQ(QvLabelEdited(), c.edit);
    c.answer();
    // A key posted after the question's answer shows whether it was asked:
    // an asked question takes its answer and leaves this one.
    QvPostKey('z', 0x06, 0);
    gRunning = 0;
    DoFile(14);
    EXPECT_EQ(gRunning, -1);
    EXPECT_EQ(Saved(), c.saved);
    // The question takes every key up to its answer and drops the rest.
    EventRecord left;
    EXPECT_EQ(GetNextEvent(keyDownMask, &left) && (left.message & charCodeMask) == 'z', !c.asked);
    EXPECT_EQ(QvWindowCount(), 0);
    QvResetEvents();
  }
}

TEST_F(SaveChanges, SavedOrReopenedTheLabelIsUneditedAgain) {
  Edit();
  ASSERT_TRUE(QvLabelEdited());
  ASSERT_EQ(saveObjects(0), 1);
  EXPECT_FALSE(QvLabelEdited());
  Edit();
  ASSERT_EQ(loadObjects(0), 1);
  EXPECT_FALSE(QvLabelEdited());
}

TEST_F(SaveChanges, EveryCommandThatReplacesTheLabelAsksAndDontSaveLetsItGo) {
  // New Label, Clear Label and Quit ask first; after Don't Save the command
  // goes on.
  for (int item : {1, 15, 14}) {
    SCOPED_TRACE(item);
    qvtest::SetPascal(globFilS, path_);  // New Label made the document untitled
    ASSERT_EQ(loadObjects(0), 1);
    Edit();
    Click(kDontSaveButton);
    gRunning = 0;
    DoFile(item);
    EventRecord unanswered;
    EXPECT_FALSE(GetNextEvent(mDownMask, &unanswered)) << "not asked";
    EXPECT_FALSE(Saved());
    if (item == 14) {
      EXPECT_EQ(gRunning, -1);
    }
    if (item == 15) {
      EXPECT_LT(labelBack.topItem, 0);  // the items are gone
    }
    if (LabelWin) KillLocalWin(LabelWin, 1);  // New Label's setup window
    QvResetEvents();
  }
}

TEST_F(SaveChanges, ASaveThatDoesNotHappenKeepsTheLabel) {
  // An untitled label: Save asks for a file, and the panel is cancelled.
  qvtest::SetPascal(globFilS, "Untitled");
  QvSetFilePanelHooks([](QvFilePanel* panel) { panel->Cancel(); }, [] { return false; });
  Edit();
  Click(kSaveButton);
  gRunning = 0;
  DoFile(14);
  QvResetFilePanelHooks();
  EXPECT_EQ(gRunning, 0) << "quit although the label was not saved";
  EXPECT_TRUE(QvLabelEdited());
  EXPECT_FALSE(Saved());
}

// Cancel (its button, Escape or Ctrl-.) keeps the label as it is, edited
// and not saved, whichever command asked.
TEST_F(SaveChanges, CancelKeepsTheLabel) {
  const std::pair<const char*, std::function<void()>> answers[] = {
      {"Cancel button", [] { Click(kCancelButton); }},
      {"Escape", [] { QvPostKey(kEscapeChar, 0x35, 0); }},
      {"Ctrl-.", [] { QvPostKey('.', 0x2F, cmdKey); }},
  };
  for (const auto& [what, answer] : answers) {
    for (int item : {1, 15, 14}) {
      SCOPED_TRACE(std::string(what) + ", File item " + std::to_string(item));
      ASSERT_EQ(loadObjects(0), 1);
      Edit();
      const std::vector<uint8_t> edited = QvLabelFileBytes();
      answer();
      gRunning = 0;
      DoFile(item);
      EXPECT_EQ(gRunning, 0);
      EXPECT_FALSE(Saved());
      EXPECT_TRUE(QvLabelEdited());
      EXPECT_TRUE(QvLabelFileBytes() == edited) << "the label changed";
      EXPECT_EQ(qvtest::Pascal(globFilS), path_);
      EXPECT_EQ(LabelWin, nullptr) << "New Label went on";
      QvResetEvents();
    }
  }
}

// The output of a label (File > Output, the settings window's OK with its
// output on) writes it and keeps it, whatever code type the settings show:
// the preview of a matrix code with its text goes after its output, the
// label on the canvas does not.
TEST_F(SaveChanges, TheOutputOfALabelKeepsIt) {
  const std::string folder = qvtest::ScratchDir("save-changes-output");
  // File > Output's save panel offers the working folder: the test's own,
  // not the build folder.
  const qvtest::WorkingFolder here(folder);
  const std::pair<const char*, std::function<void()>> roads[] = {
      {"File > Output", [] { DoFile(5); }},
      {"a run with its output on", [] {
         showDia = 1;
         ProcessBarcodes();
       }},
  };
  for (const auto& [what, road] : roads) {
    SCOPED_TRACE(what);
    for (const std::string& f : qvtest::FolderFiles(folder)) std::filesystem::remove(folder + "/" + f);
    ASSERT_EQ(loadObjects(0), 1);
    NewPreviewWindow();
    ASSERT_NE(disp2, nullptr);
    QvLabelDrawn();  // as the canvas draws it opened
    Edit();
    const int items = labelBack.topItem;
    const Rect moved = QvLabelItem(labelParts[2])->itRect;
    tool = kOutEps;
    outToFile = kToFile;
    fileDia = 0;
    gfoldername[0] = static_cast<char>(folder.size() + 1);
    std::snprintf(gfoldername + 1, sizeof gfoldername - 1, "%s/", folder.c_str());
    code = kCodeQRCode;
    human = 1;
    background = 0;
    road();
    EXPECT_EQ(qvtest::FolderFiles(folder).size(), 1u) << "the label was not written";
    EXPECT_NE(labelBack.labelWidth, 0) << "the label went";
    ASSERT_EQ(labelBack.topItem, items) << "the label's items went";
    EXPECT_EQ(QvLabelItem(labelParts[2])->itRect.left, moved.left) << "the edit was lost";
    EXPECT_TRUE(QvLabelEdited());
    EXPECT_NE(disp2, nullptr) << "the canvas went";
    if (disp2) ClosePreview();
    QvResetEvents();
  }
}

TEST_F(SaveChanges, AnUnattendedRunNeverAsks) {
  QvSetLaunchedWithArguments(true);
  Edit();
  QvPostKey('z', 0x06, 0);
  gRunning = 0;
  DoFile(14);
  QvSetLaunchedWithArguments(false);
  EXPECT_EQ(gRunning, -1);
  EXPECT_FALSE(Saved());
  EventRecord left;
  ASSERT_TRUE(GetNextEvent(keyDownMask, &left));
  EXPECT_EQ(left.message & charCodeMask, 'z');
}

// A new label is a change from the start: File > New Label and the Layout
// dialog's OK, nothing placed, and New Label (Ctrl-N), the canvas's close
// box and Quit (Ctrl-Q) each ask, as the README says; Cancel keeps the
// label, Don't Save lets Quit go on. The real program on a display, as a
// user meets it.
TEST(SaveChangesOnDisplay, ANewLabelIsAskedAboutWithNothingOnIt) {
  std::string readme = qvtest::ReadFile(std::string(QV_SOURCE_DIR) + "/README.md");
  for (char& c : readme)
    if (c == '\n') c = ' ';
  for (size_t at; (at = readme.find("  ")) != std::string::npos;) readme.erase(at, 1);
  EXPECT_NE(readme.find("A new label (File > New Label) counts as changed even before anything is placed on it: the "
                        "sheet set up for it in the Layout dialog is a change of the label."),
            std::string::npos)
      << "the README does not say it";

  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  qvtest::AppOnDisplay app({}, server.display(), qvtest::ScratchDir("new-label-asked-home"),
                           qvtest::ScratchDir("new-label-asked"));
  ASSERT_TRUE(app.started());
  const qvtest::User user(server.display(), app.pid(), true);
  ASSERT_NE(user.Window(qvtest::kSettingsTitle, qvtest::kAppStart), 0u) << app.Errors();
  ASSERT_TRUE(user.NewA4TwoByThreeLabel()) << app.Errors();
  const std::string canvas = "Untitled";
  ASSERT_NE(user.Window(canvas), 0u) << app.Errors();
  const std::pair<const char*, std::function<bool()>> closers[] = {
      {"New Label", [&] { return user.Click(canvas, 600, 300) && user.Keys({"ctrl+n"}); }},
      {"the canvas's close box", [&] { return user.CloseBox(canvas); }},
      {"Quit", [&] { return user.Click(canvas, 600, 300) && user.Keys({"ctrl+q"}); }},
  };
  for (const auto& [what, close] : closers) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(close());
    ASSERT_NE(user.Window(qvtest::kQuestionTitle), 0u) << "not asked; " << app.Errors();
    ASSERT_TRUE(user.Keys({"Escape"}));
    EXPECT_TRUE(user.Gone(qvtest::kQuestionTitle));
    user.Settle();
    EXPECT_EQ(user.Window(qvtest::kLayoutTitle, 0), 0u) << "New Label went on";
    EXPECT_NE(user.Window(canvas, 0), 0u) << "the label went";
    EXPECT_TRUE(app.Running());
  }
  ASSERT_TRUE(user.Click(canvas, 600, 300) && user.Keys({"ctrl+q"}));
  ASSERT_NE(user.Window(qvtest::kQuestionTitle), 0u) << app.Errors();
  ASSERT_TRUE(user.Keys({"ctrl+d"}));
  EXPECT_EQ(app.Wait(qvtest::kAppStep), 0) << app.Errors();
}

}  // namespace
