// The save panels of the output roads, as the application runs them: the
// panel offers the name of the file the kind writes, a name typed is made
// the written one before anything is asked, and the replace question is
// about that file. Over every output kind of the program's two lists (the
// window's Output menu, the script's file-type words) through the
// preview's Output, and over the other roads that open a save panel: a
// serial run started by OK (whose later files are asked about too), a
// label's output, the print window's job saved as a PDF; and a run nobody
// answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/ScriptStrings.h"
#include "app/StandardMenus.h"
#include "common/Messages.h"
#include "common/Pascal.h"
#include "common/SheetFixture.h"
#include "label/LabelFile.h"
#include "label/BatchKit.h"
#include "label/LabelItems.h"
#include "render/Print.h"
#include "support/FileDialogs.h"
#include "toolbox/Menus.h"
#include "ui/Canvas.h"
#include "ui/MenuCommands.h"
#include "ui/SettingsKit.h"

// A namespace of its own: the folder's tests are compiled together.
namespace outputsavepanels {

namespace fs = std::filesystem;

constexpr const char* kOld = "a file that was there";
constexpr short kOutputMenu = 133;

// What the panels and the question met, and how they are answered.
struct Person {
  std::string folder;  // where a save panel is answered
  std::string typed;   // typed over the name offered; empty: the offer taken
  bool replace = false;
  std::vector<std::string> offered;  // the names the save panels offered
  std::vector<std::string> asked;    // the files the question asked about
};
Person gPerson;

// A save panel: the offer noted, the folder shown, the name typed, OK; a no
// to the question leaves it up, and the person cancels it then.
void Answer(QvFilePanel* panel) {
  gPerson.offered.push_back(panel->name());
  panel->GoTo(gPerson.folder);
  if (!gPerson.typed.empty()) panel->SetName(gPerson.typed);
  if (!panel->Confirm()) panel->Cancel();
}
bool Ask(const std::string& path) {
  gPerson.asked.push_back(path);
  return gPerson.replace;
}
// The print dialog: its row that saves the job as a PDF file; cancelled
// when its save panel chose no file.
void SaveJobAsPdf(QvPrintDialog* dialog) {
  dialog->SelectDestination(int(dialog->destinations().size()));
  if (!dialog->Confirm()) dialog->Cancel();
}

class OutputSavePanels : public SettingsWindowTest {
 protected:
  void SetUp() override {
    SettingsWindowTest::SetUp();
    qvtest::CaptureMessages();
    folder_ = qvtest::ScratchDir(std::string("output-save-panels-") +
                                 testing::UnitTest::GetInstance()->current_test_info()->name());
    QvSetFilePanelHooks(Answer, [] { return false; });
    QvSetReplaceQuestion(Ask);
    QvSetPrintDialogRunner(SaveJobAsPdf);
    // The output mark as a person sets it so that a save panel asks where
    // each file goes.
    showDia = 0;
    fileDia = 0;
  }
  void TearDown() override {
    QvSetPrintDialogRunner(nullptr);
    QvSetReplaceQuestion(QvAskToReplace);
    QvSetFilePanelHooks(nullptr, nullptr);
    SettingsWindowTest::TearDown();
  }
  // The folder emptied, then the files given there, each holding kOld; the
  // person answers as given.
  void Prepare(const std::vector<std::string>& there, const std::string& typed, bool replace) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    for (const std::string& name : there) ASSERT_TRUE(qvtest::WriteFile(folder_ + "/" + name, kOld));
    gPerson = Person{folder_, typed, replace, {}, {}};
  }
  std::vector<std::string> Files() const { return qvtest::FolderFiles(folder_); }
  std::string In(const std::string& name) const { return folder_ + "/" + name; }
  std::string Read(const std::string& name) const { return qvtest::ReadFile(In(name)); }
  bool Kept(const std::string& name) const { return Read(name) == kOld; }

  std::string folder_;
};

// The current code through the preview's Output, the EAN-13 typed once.
void OutputFromThePreview() {
  SettingsWindowTest::PressOK();
  ASSERT_NE(disp2, nullptr);
  SettingsWindowTest::PressPreview();
}

// Every kind either writes no file and shows no panel (the clipboard's), or
// its save panel offers the name of the file written; with that file there,
// the question asks about it, a no keeps it byte for byte and writes
// nothing, a yes replaces it. A plain name typed where both it and the name
// with the kind's extension are there asks about the one file written.
TEST_F(OutputSavePanels, EveryKindOffersAndAsksAboutTheFileItWrites) {
  struct Kind {
    std::string name;
    short menuItem;    // of the Output menu; 0: a script's word
    std::string word;  // the script's file-type word
  };
  std::vector<Kind> kinds;
  MenuHandle menu = GetMenuHandle(kOutputMenu);
  ASSERT_NE(menu, nullptr);
  for (short item = 1; item <= CountMenuItems(menu); ++item) {
    Str255 text;
    GetMenuItemText(menu, item, text);
    kinds.push_back({std::string(reinterpret_cast<const char*>(text + 1), text[0]), item, ""});
  }
  for (const std::string& word : QvFileTypeWords()) kinds.push_back({"saved:\"" + word + "\"", 0, word});
  ASSERT_GE(kinds.size(), 39u);

  ClickField(TEH);
  Type("590123412345");
  int withFiles = 0;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    if (k.menuItem) doMenu(k.menuItem, kOutputMenu);
    else parseFileType(k.word.c_str());
    Pump();

    Prepare({}, "", false);
    OutputFromThePreview();
    if (gPerson.offered.empty()) {
      EXPECT_TRUE(Files().empty()) << "a file without a panel";
      continue;
    }
    ++withFiles;
    ASSERT_EQ(gPerson.offered.size(), 1u);
    const std::string name = gPerson.offered[0];
    ASSERT_EQ(Files(), std::vector<std::string>{name}) << "the panel offered another name than the file written";
    const std::string made = Read(name);

    for (const bool replace : {false, true}) {
      SCOPED_TRACE(replace ? "Replace" : "Cancel");
      Prepare({name}, "", replace);
      OutputFromThePreview();
      EXPECT_EQ(gPerson.asked, std::vector<std::string>{In(name)});
      EXPECT_EQ(Files(), std::vector<std::string>{name});
      EXPECT_EQ(Kept(name), !replace);
      if (replace) {
        EXPECT_EQ(Read(name).substr(0, 16), made.substr(0, 16)) << "not the kind's file";
      }
    }

    // The extension the kind gives, if any.
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    std::vector<std::string> there{"shelf"};
    if (!extension.empty()) there.push_back("shelf" + extension);
    Prepare(there, "shelf", true);
    OutputFromThePreview();
    ASSERT_EQ(gPerson.asked.size(), 1u);
    const std::string asked = gPerson.asked[0].substr(folder_.size() + 1);
    EXPECT_EQ(Files(), there) << "a file beside the one asked about";
    for (const std::string& f : there) {
      EXPECT_EQ(Kept(f), f != asked) << f << " (the question asked about " << asked << ")";
    }
  }
  // Every kind but those of the clipboard writes a file.
  EXPECT_GE(withFiles, 33);
}

// The converted PDF on the other roads that open a save panel: the panel
// offers the PDF's name and asks about that file. A serial run that OK
// starts asks for its first file's place, and before one of its later
// files (named in the folder chosen) replaces a file there: Cancel keeps it
// and ends the run, Replace writes it and the run goes on. A label written
// by File > Output from Preview, and the label printed from the print
// window into a PDF file, ask the same.
TEST_F(OutputSavePanels, EveryRoadAsksAboutTheFileItWrites) {
  parseFileType("pdf");
  ASSERT_EQ(tool, kOutPdfConverted);

  // The serial run of three codes.
  UpperTab(1);
  ASSERT_EQ(background, 1);
  const char* serial[] = {"590123412345", "590123412347", "1"};  // first, last, step
  for (int f = 0; f < 3; ++f) {
    ClickField(TEBack1[f]);
    Type(serial[f]);
  }
  const std::vector<std::string> run = {"EAN-UCC-13-5901234123457.pdf", "EAN-UCC-13-5901234123464.pdf",
                                        "EAN-UCC-13-5901234123471.pdf"};
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "a serial run, Replace" : "a serial run, Cancel");
    Prepare({run[1]}, "", replace);
    PressOK();
    EXPECT_EQ(gPerson.offered, std::vector<std::string>{run[0]});
    EXPECT_EQ(gPerson.asked, std::vector<std::string>{In(run[1])});
    if (replace) {
      EXPECT_EQ(Files(), run);
      for (const std::string& f : run) EXPECT_EQ(Read(f).substr(0, 5), "%PDF-") << f;
    } else {
      EXPECT_EQ(Files(), (std::vector<std::string>{run[0], run[1]}));
      EXPECT_TRUE(Kept(run[1]));
    }
  }
  // An import run whose second record names the file of its first (their
  // title field): the run refuses it (message 88) without asking about
  // the file it wrote itself.
  Prepare({}, "", false);
  ASSERT_TRUE(qvtest::WriteFile(In("codes.csv"), "shelf,590123412345\nshelf,400638133393\n"));
  background = 2;
  batchtest::SetImportFile(In("codes.csv"));
  batchtest::SetImportPanel("1", "1", "2");
  qvtest::CaptureMessages();
  ProcessBarcodes();
  EXPECT_EQ(gPerson.offered, std::vector<std::string>{"shelf.pdf"});
  EXPECT_TRUE(gPerson.asked.empty());
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, 88);
  EXPECT_EQ(Files(), (std::vector<std::string>{"codes.csv", "shelf.pdf"}));
  qvtest::CaptureMessages();

  UpperTab(0);
  ASSERT_EQ(background, 0);

  // The label sheet fixture, opened; its output and its print.
  const std::string label = qvtest::ScratchDir("output-save-panels-label") + "/shelf label.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), label);
  qvtest::SetPascal(globFilS, label);
  gVRef = 0;
  gdirID = 0;
  ASSERT_EQ(loadObjects(0), 1);
  NewPreviewWindow();
  ASSERT_NE(disp2, nullptr);
  const std::pair<const char*, std::function<void()>> roads[] = {
      {"File > Output of the label", [] { DoFile(5); }},
      {"the print window's job saved as a PDF file",
       [] {
         QvPostKey('p', 0, cmdKey);
         QvPostKey(13, 0, 0);
       }},
  };
  for (const auto& [road, take] : roads) {
    SCOPED_TRACE(road);
    Prepare({}, "", false);
    take();
    Pump();
    ASSERT_EQ(gPerson.offered.size(), 1u);
    const std::string name = gPerson.offered[0];
    ASSERT_EQ(Files(), std::vector<std::string>{name});
    EXPECT_EQ(name.substr(name.size() - 4), ".pdf");
    for (const bool replace : {false, true}) {
      SCOPED_TRACE(replace ? "Replace" : "Cancel");
      Prepare({name}, "", replace);
      take();
      Pump();
      EXPECT_EQ(gPerson.offered, std::vector<std::string>{name});
      EXPECT_EQ(gPerson.asked, std::vector<std::string>{In(name)});
      EXPECT_EQ(Files(), std::vector<std::string>{name});
      EXPECT_EQ(Kept(name), !replace);
      if (replace) {
        EXPECT_EQ(Read(name).substr(0, 5), "%PDF-");
      }
    }
  }
  EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::MessagesAsWritten();
}

// A run nobody can answer asks nothing: its panel takes the name it offers,
// the PDF's own, which it writes over the file of that name as a run
// nobody watches always did; the EPS of the made name beside it stays. So
// do the later files of a serial run whose first file it placed.
TEST_F(OutputSavePanels, ARunNobodyAnswersWritesTheNamesItOffers) {
  parseFileType("pdf");
  ClickField(TEH);
  Type("590123412345");
  Prepare({"EAN-UCC-13-5901234123457.pdf", "EAN-UCC-13-5901234123457.EPS", "EAN-UCC-13-5901234123464.pdf"}, "",
          false);
  const qvtest::WorkingFolder here(folder_);
  QvSetFilePanelHooks(Answer, [] { return true; });
  OutputFromThePreview();
  EXPECT_TRUE(gPerson.offered.empty()) << "a panel shown";
  EXPECT_TRUE(gPerson.asked.empty()) << "a question asked";
  EXPECT_EQ(Read("EAN-UCC-13-5901234123457.pdf").substr(0, 5), "%PDF-");
  EXPECT_TRUE(Kept("EAN-UCC-13-5901234123457.EPS"));

  ASSERT_TRUE(qvtest::WriteFile(In("EAN-UCC-13-5901234123457.pdf"), kOld));
  background = 1;
  batchtest::SetSerialPanel("590123412345", "590123412346", "1", "12");
  ProcessBarcodes();
  EXPECT_TRUE(gPerson.asked.empty()) << "a question asked";
  for (const char* f : {"EAN-UCC-13-5901234123457.pdf", "EAN-UCC-13-5901234123464.pdf"})
    EXPECT_EQ(Read(f).substr(0, 5), "%PDF-") << f;
  EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::MessagesAsWritten();
}

}  // namespace outputsavepanels
