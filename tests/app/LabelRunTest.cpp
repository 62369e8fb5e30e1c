// A label file named on the command line and a script that names only the
// output: the program writes the whole sheet, and every label's codes decode
// at their places on the page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "state/Shared.h"
#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"

namespace {

constexpr int kDpi = 300;
const std::string kSheetFixture = qvtest::SheetFixturePath();

// The sheet fixture was made by this; QV_WRITE_FIXTURES=1 makes it again.
void WriteSheetFixture(const std::string& path) {
  initLabelItems();
  labelBack.leftMargin = 360;
  labelBack.topMargin = 720;
  labelBack.across = QvPackCount(2, 1);
  labelBack.down = QvPackCount(3, 180);
  labelBack.hGap = 100;
  labelBack.vGap = 200;
  labelBack.labelWidth = 2400;
  labelBack.labelHeight = 1000;
  labelBack.sheetWidth = 5953;
  labelBack.sheetHeight = 8419;
  for (const qvtest::SheetCode& c : qvtest::kSheetCodes) {
    code = c.type;
    variation1 = 0;
    Siz = c.size;
    Hei = 10;
    human = 1;
    black2 = 100;
    qvtest::SetCodeText(c.data);
    ASSERT_EQ(addLabelItem(), 0);
    const int n = labelBack.topItem;
    QvLabelItem(labelParts[n])->iteTyp = kItemBarcode;
    QvLabelItem(labelParts[n])->itRect = c.rect;
    setItemData(n, 4);
  }
  ASSERT_EQ(addLabelItem(), 0);
  QvLabelItem(labelParts[labelBack.topItem])->iteTyp = kItemRect;
  QvLabelItem(labelParts[labelBack.topItem])->itRect = Rect{2, 2, 98, 238};
  QvLabelItem(labelParts[labelBack.topItem])->line = 1;
  QvLabelItem(labelParts[labelBack.topItem])->transpar_ent = 1;  // a frame, as the frame tool makes it
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  killLabelItems();
}

TEST(LabelRun, SheetFileBecomesAPdfOfTheWholeSheet) {
  if (std::getenv("QV_WRITE_FIXTURES")) WriteSheetFixture(kSheetFixture);
  const std::string out = qvtest::ScratchDir("label-run");
  const std::string pdf = out + "/sheet.pdf";
  qvtest::AppRun r = qvtest::RunApp({kSheetFixture, "--script", "{saved:\"pdf\", export:\"" + pdf + "\"}", "--quit"});
  ASSERT_EQ(r.status, 0) << r.errors;
  qvtest::GsRender page = qvtest::RenderWithGhostscript(pdf, kDpi);
  ASSERT_TRUE(page.ok) << page.log;
  EXPECT_EQ(page.bitmap.width, 5953 * kDpi / 720);

  // Where each label lies, from the file's own sheet record.
  std::string why;
  const std::string bytes = qvtest::ReadFile(kSheetFixture);
  ASSERT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why)) << why;
  const LabelLayout sheet = labelBack;
  killLabelItems();
  qvtest::ExpectSheetCodesDecode(page.bitmap, kDpi, sheet);
}

// An item of the label that cannot be made is reported, and the run fails.
TEST(LabelRun, ItemThatCannotBeMadeFailsTheRun) {
  const std::string out = qvtest::ScratchDir("label-run-bad");
  const std::string path = out + "/bad.lbl";
  initLabelItems();
  labelBack.labelWidth = 2400;
  labelBack.labelHeight = 1000;
  code = kCodeEAN13;
  Siz = 100;
  Hei = 10;
  qvtest::SetCodeText("59012341234X");
  ASSERT_EQ(addLabelItem(), 0);
  QvLabelItem(labelParts[0])->iteTyp = kItemBarcode;
  QvLabelItem(labelParts[0])->itRect = Rect{6, 8, 48, 128};
  setItemData(0, 4);
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  killLabelItems();
  qvtest::AppRun r =
      qvtest::RunApp({path, "--script", "{saved:\"pdf\", export:\"" + out + "/bad.pdf\"}", "--quit"});
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_FALSE(r.errors.empty());
}

// A script that names a code makes that code, as without a label.
TEST(LabelRun, ScriptWithItsOwnCodeMakesThatCode) {
  const std::string out = qvtest::ScratchDir("label-run-code");
  const std::string eps = out + "/one.eps";
  qvtest::AppRun r = qvtest::RunApp(
      {kSheetFixture, "--script", "{type:\"EAN 8\", data:\"9638507\", saved:\"eps\", export:\"" + eps + "\"}", "--quit"});
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(qvtest::ReadFile(eps).find("%%Options: {type:\"EAN 8\""), std::string::npos);
}

}  // namespace
