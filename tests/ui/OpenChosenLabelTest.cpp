// File command 202: the label file already chosen (gDefaultS) opens from
// the current folder without a file panel, as File > Open opens the one
// the user picks; one that cannot be read leaves the open label alone and
// is told in the message box, a label being open.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "SettingsKit.h"
#include "app/StandardMenus.h"
#include "common/Messages.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "support/FileDialogs.h"
#include "toolbox/Files.h"
#include "ui/Canvas.h"

namespace {

void SetPascal(unsigned char* s, const std::string& text) {
  s[0] = static_cast<unsigned char>(text.size());
  std::memcpy(s + 1, text.data(), text.size());
  s[text.size() + 1] = 0;
}

std::string Pascal(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s) + 1, s[0]); }

// A document of the given size in tenths of a point with one selected frame.
void MakeLabel(int width, int height) {
  killLabelItems();
  initLabelItems();
  labelBack.labelWidth = int16_t(width);
  labelBack.labelHeight = int16_t(height);
  ASSERT_EQ(addLabelItem(), 0);
  LabelItem* it = QvLabelItem(labelParts[0]);
  it->iteTyp = kItemRect;
  SetRect(&it->itRect, 10, 10, 60, 40);
  it->selected = 1;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

class OpenChosenLabelTest : public SettingsWindowTest {
 protected:
  void SetUp() override {
    SettingsWindowTest::SetUp();
    qvtest::CaptureMessages();
    // A file panel would mean the command asked: none may open.
    QvSetFilePanelHooks([](QvFilePanel* panel) { ADD_FAILURE() << "a file panel opened"; panel->Cancel(); },
                        [] { return false; });
    // The current folder is a folder of the test's: the chosen name is
    // found there, not in the process's own folder.
    folder_ = qvtest::ScratchDir("chosen-label");
    HGetVol(nullptr, &cVolRef, &cDirID);
    cDirID = QvFolderID(folder_);
    MakeLabel(2000, 1000);
    Write(folder_ + "/chosen.lbl", QvLabelFileBytes());
    Write(folder_ + "/damaged.lbl", std::vector<uint8_t>(100, 0xEE));
    killLabelItems();
    initLabelItems();
  }
  static void Command202() {
    DoCommand((long(129) << 16) | 202);
    Pump();
  }
  std::string folder_;
};

}  // namespace

TEST_F(OpenChosenLabelTest, TheChosenFileOpensFromTheCurrentFolderWithoutAsking) {
  SetPascal(gDefaultS, "chosen.lbl");
  SetPascal(globFilS, "Untitled");
  changed = 1;
  Command202();
  EXPECT_TRUE(qvtest::Messages().empty());
  EXPECT_EQ(labelBack.labelWidth, 2000);
  EXPECT_EQ(labelBack.labelHeight, 1000);
  ASSERT_EQ(labelBack.topItem, 0);
  EXPECT_EQ(QvLabelItem(labelParts[0])->iteTyp, kItemRect);
  EXPECT_EQ(QvLabelItem(labelParts[0])->selected, 0) << "opened with nothing selected";
  EXPECT_EQ(Pascal(globFilS), "chosen.lbl");
  EXPECT_EQ(gVRef, cVolRef);
  EXPECT_EQ(gdirID, cDirID);
  EXPECT_EQ(changed, 0);
  EXPECT_NE(disp2, nullptr) << "the label shows on the canvas";
  EXPECT_NE(ToolWin, nullptr);
  // The document's place is the chosen file: a save writes there.
  QvLabelItem(labelParts[0])->itRect.right = 90;
  DoFile(3);
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(folder_ + "/chosen.lbl", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_TRUE(QvLoadLabelFileBytes(bytes, nullptr));
  EXPECT_EQ(QvLabelItem(labelParts[0])->itRect.right, 90);
}

TEST_F(OpenChosenLabelTest, AChoiceThatCannotBeReadLeavesTheOpenLabel) {
  const struct {
    const char* what;
    const char* chosen;
    std::vector<short> messages;
  } kCases[] = {
      {"nothing chosen", "", {kMsgLabelFileNotLoaded}},
      {"missing file", "missing.lbl", {kMsgLabelFileNotLoaded}},
      {"damaged file", "damaged.lbl", {kMsgLabelFileDamaged, kMsgLabelFileNotLoaded}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    MakeLabel(1500, 800);
    SetPascal(globFilS, folder_ + "/open.lbl");
    gVRef = 0;
    gdirID = 0;
    SetPascal(gDefaultS, c.chosen);
    const size_t before = qvtest::Messages().size();
    Command202();
    std::vector<short> told;
    for (size_t i = before; i < qvtest::Messages().size(); ++i) told.push_back(short(qvtest::Messages()[i].number));
    EXPECT_EQ(told, c.messages);
    EXPECT_EQ(labelBack.labelWidth, 1500);
    EXPECT_EQ(labelBack.topItem, 0);
    EXPECT_EQ(Pascal(globFilS), folder_ + "/open.lbl") << "a later save still goes to the open label's file";
    EXPECT_EQ(gVRef, 0);
    EXPECT_EQ(gdirID, 0);
  }
}
