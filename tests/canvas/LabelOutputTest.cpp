// A label written from the windows as its user writes it: the label opened
// through File > Open, its sheet set up to be written whole, File > Output
// from Preview. A sheet that cannot be written whole writes nothing and
// says why in one message box (not only in the canvas's strip, where the
// file went past it).
#include <filesystem>
#include <string>
#include <vector>

#include "app/StandardMenus.h"
#include "canvas/CanvasKit.h"
#include "common/Messages.h"
#include "common/Pascal.h"
#include "common/SheetFixture.h"
#include "label/LabelFile.h"

namespace {

namespace fs = std::filesystem;

std::string sLabelFolder;  // where the open panel goes

// The merge sheet of four labels, its code an EAN-13 of the second field of
// each record of records.csv beside it (named by its whole path); the
// third record's code has a letter.
std::string WriteEanMergeSheet(const std::string& folder) {
  LabelLayout sheet;
  const std::string label = qvtest::WriteMergeSheet(folder, &sheet);
  const std::string bytes = qvtest::ReadFile(label);
  std::string why;
  EXPECT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why)) << why;
  QvLabelItem(labelParts[0])->code = kCodeEAN13;
  qvtest::SetPascal(impoFile, folder + "/records.csv");
  const std::vector<uint8_t> changed = QvLabelFileBytes();
  killLabelItems();
  initLabelItems();
  impoFile[0] = 0;
  EXPECT_TRUE(qvtest::WriteFile(label, std::string(changed.begin(), changed.end())));
  EXPECT_TRUE(qvtest::WriteFile(folder + "/records.csv", "1,590123412345\n2,400638133393\n3,40063813339X\n4,501234567890\n"));
  return label;
}

TEST_F(CanvasTest, ALabelSheetWithACodeItsTypeRefusesIsNotWrittenFromTheWindow) {
  sLabelFolder = qvtest::ScratchDir("canvas-label-output");
  WriteEanMergeSheet(sLabelFolder);
  const std::string out = qvtest::ScratchDir("canvas-label-output-files");
  // File > Open, the label chosen in the open panel.
  QvSetFilePanelHooks(
      [](QvFilePanel* panel) {
        panel->GoTo(sLabelFolder);
        EXPECT_TRUE(panel->SelectName("merge.lbl"));
        panel->Confirm();
      },
      [] { return false; });
  Key('o', cmdKey);
  QvSetFilePanelHooks(nullptr, nullptr);
  ASSERT_EQ(labelBack.topItem, 1);
  ASSERT_TRUE(disp2);
  // The whole sheet, as the Layout dialog sets it up to be written; EPS
  // files into a folder of their own; File > Output from Preview.
  SheetOutputInto(out, kIllAi5);
  qvtest::CaptureMessages();
  DoFile(5);
  Pump();
  ASSERT_EQ(qvtest::Messages().size(), 1u) << qvtest::MessagesAsWritten();
  EXPECT_EQ(qvtest::Messages()[0].number, 199);
  EXPECT_NE(qvtest::Messages()[0].text.find("(label 3, record 3: the data \"40063813339X\": EAN 13 needs 12 digits.)"),
            std::string::npos)
      << qvtest::Messages()[0].text;
  EXPECT_TRUE(fs::is_empty(out)) << "a file was written";
}

}  // namespace
