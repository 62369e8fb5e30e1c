// The serial-number and import panels filled in by clicks and keys, and OK
// making their runs: one output file per code.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SettingsKit.h"
#include "common/LayoutCheck.h"
#include "common/Messages.h"
#include "support/FileDialogs.h"
#include "support/Support.h"
#include "toolbox/LayoutRecord.h"
#include "toolbox/Menus.h"
#include "ui/MenuCommands.h"

namespace {

std::string gFolder;
std::string gPick;  // the file an open panel chooses

class BatchPanels : public SettingsWindowTest {
 protected:
  void SetUp() override {
    SettingsWindowTest::SetUp();
    gFolder = qvtest::ScratchDir(std::string("ui-batch-") +
                                 testing::UnitTest::GetInstance()->current_test_info()->name());
    gPick.clear();
    // Text output, one file per code, into the scratch folder: the save
    // panel confirms the proposed name there, an open panel chooses gPick.
    tool = kOutText;
    outToFile = kToFile;
    fileTyp = 1;
    fileDia = 0;
    const std::string f = gFolder + "/";
    gfoldername[0] = char(f.size());
    std::memcpy(gfoldername + 1, f.data(), f.size());
    gfoldername[f.size() + 1] = 0;
    QvSetFilePanelHooks(
        [](QvFilePanel* panel) {
          panel->GoTo(gFolder);
          if (!gPick.empty()) panel->SelectName(gPick);
          panel->Confirm();
        },
        [] { return false; });
  }
  void TearDown() override {
    QvSetFilePanelHooks(nullptr, nullptr);
    SettingsWindowTest::TearDown();
  }
  // The text files the run wrote, sorted by name, with their contents.
  static std::vector<std::string> Outputs() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(gFolder))
      if (e.path().extension() != ".csv") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace

TEST_F(BatchPanels, SerialPanelMakesThreeCodes) {
  qvtest::CaptureMessages();
  UpperTab(1);
  ASSERT_EQ(background, 1);
  EXPECT_EQ(Text(TEBack1[3]), "12");  // the EAN-13 digits, fixed
  // The serial fields take the code type's filter: EAN-13's hyphen too.
  const struct {
    int field;
    const char* keys;
    const char* text;
  } kFields[] = {{0, "590123412345", "5901234-12345"}, {1, "590123412347", "5901234-12347"}, {2, "1", "1"}};
  for (const auto& f : kFields) {
    ClickField(TEBack1[f.field]);
    Type(f.keys);
    EXPECT_EQ(Text(TEBack1[f.field]), f.text);
  }
  Click(110, 134);  // the output mark: write the codes
  ASSERT_EQ(showDia, 1);
  const long gauges = QvGaugeHistory().shown;
  PressOK();
  EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::Messages()[0].text;
  const std::vector<std::string> out = Outputs();
  ASSERT_EQ(out.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NE(out[size_t(i)].find("59012341234" + std::to_string(5 + i)), std::string::npos);
  EXPECT_EQ(proMode, 1);
  // The run showed its progress window with each code, and closed it.
  EXPECT_EQ(QvGaugeHistory().shown, gauges + 1);
  EXPECT_EQ(QvGaugeHistory().title[0], 19);
  EXPECT_EQ(QvGaugeHistory().texts, (std::vector<std::string>{"590123412345", "590123412346", "590123412347"}));
  EXPECT_EQ(Gauge, nullptr);
}

TEST_F(BatchPanels, ImportPanelMakesARunFromACsvFile) {
  qvtest::CaptureMessages();
  const std::string csv = gFolder + "/codes.csv";
  std::ofstream(csv) << "590123412345,first\n400638133393,second\n978030640615,third\n";
  gPick = "codes.csv";
  UpperTab(2);
  ASSERT_EQ(background, 2);
  Click(100, 32);  // the file field chooses the import file
  EXPECT_EQ(Text(TEBack2[1]), "codes.csv");  // the file's name
  EXPECT_EQ(std::string(reinterpret_cast<char*>(impoFile + 1), impoFile[0]), csv);
  ClickField(TEBack2[8]);
  Type("3");
  Click(112, 52);  // the output mark
  ASSERT_EQ(showDia, 1);
  const long gauges = QvGaugeHistory().shown;
  PressOK();
  EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::Messages()[0].text;
  const std::vector<std::string> out = Outputs();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(proMode, 2);
  // "Importing codes", its bar full at the end, closed after the run.
  EXPECT_EQ(QvGaugeHistory().shown, gauges + 1);
  EXPECT_EQ(QvGaugeHistory().title[0], 15);
  EXPECT_EQ(QvGaugeHistory().barEnd, QvGaugeEnd(3, 3));
  EXPECT_EQ(Gauge, nullptr);
}

namespace {

// The read-out of the import panel's readable-text pop-up: one of the
// pop-up's own items, drawn before its arrow.
TEST_F(BatchPanels, ReadableTextPopUpShowsOneOfItsItemsBeforeItsArrow) {
  UpperTab(2);
  ASSERT_EQ(background, 2);
  MenuHandle menu = GetMenu(150);
  ASSERT_NE(menu, nullptr);
  for (int separate : {0, 1}) {
    SCOPED_TRACE(separate);
    sepImp = separate;
    Str255 item;
    GetMenuItemText(menu, short(separate + 1), item);
    const std::string itemText(reinterpret_cast<const char*>(item + 1), item[0]);
    EXPECT_EQ(itemText, separate ? "Seperate Readable" : "Same File Readable");
    qvtest::LayoutRecording recording;
    Rect all;
    InvalWindowRect(wp, GetWindowPortBounds(wp, &all));
    Pump();
    // The run the pop-up's box holds, and the box.
    const QvLayoutRecord* run = nullptr;
    for (const QvLayoutRecord& r : QvLayoutRecords())
      if (r.kind == kQvLayoutText && (r.text.rfind("Same File", 0) == 0 || r.text.rfind("Seperate", 0) == 0)) run = &r;
    ASSERT_NE(run, nullptr) << "no read-out drawn";
    const QvLayoutRecord* box = nullptr;
    for (const QvLayoutRecord& r : QvLayoutRecords()) {
      const Point start{run->box.top, run->box.left};
      if (r.kind == kQvLayoutControl && r.text == "pop-up" && PtInRect(start, &r.box)) box = &r;
    }
    ASSERT_NE(box, nullptr) << "the read-out is in no pop-up box";
    EXPECT_LE(run->box.right, box->box.right - kPopUpArrowRoom) << "the read-out runs under the arrow";
    // What it shows is the item's text, cut with an ellipsis where it must be.
    std::string shown = run->text;
    const std::string ellipsis = "\xE2\x80\xA6";
    if (shown.size() > ellipsis.size() && shown.compare(shown.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0)
      shown.resize(shown.size() - ellipsis.size());
    EXPECT_EQ(itemText.rfind(shown, 0), 0u) << run->text;
  }
}

}  // namespace

// A serial run makes a code of each value: what its encoder says (a Data
// Matrix larger than the size its add-on names) is told once for each.
TEST_F(BatchPanels, EachCodeOfASerialRunIsToldOnce) {
  doMenu(1, 250);  // Data Matrix
  Pump();
  ASSERT_EQ(code, kCodeDataMatrix);
  ClickField(TEX);
  Type("10X10");
  UpperTab(1);
  ASSERT_EQ(background, 1);
  const struct {
    int field;
    const char* keys;
  } kFields[] = {{0, "1234567"}, {1, "1234568"}, {2, "1"}, {3, "7"}};
  for (const auto& f : kFields) {
    ClickField(TEBack1[f.field]);
    Key('a', cmdKey);
    Type(f.keys);
  }
  Click(110, 134);  // the output mark: write the codes
  ASSERT_EQ(showDia, 1);
  qvtest::CaptureMessages();
  PressOK();
  EXPECT_EQ(Outputs().size(), 2u);
  ASSERT_EQ(qvtest::Messages().size(), 2u) << qvtest::MessagesAsWritten();
  for (const qvtest::RaisedMessage& m : qvtest::Messages()) EXPECT_EQ(m.number, 110);
}
