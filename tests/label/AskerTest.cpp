// The two-button question: Return and the second button answer 1, only the
// first button answers 0; a serial run asked to fill a sheet makes one pass,
// and the sheet ends with the run's last value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "BatchKit.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "toolbox/Events.h"
#include "toolbox/Launch.h"
#include "toolbox/Windows.h"

using namespace batchtest;

namespace {

// The question's buttons in global coordinates (its content starts at 280, 140).
Point Global(short v, short h) { return Point{static_cast<short>(140 + v), static_cast<short>(280 + h)}; }

void Click(Point global) {
  QvPostMouseDown(nullptr, global, 0);
  QvPostMouseUp(nullptr, global, 0);
}

}  // namespace

TEST(AskerBox, ButtonsAndReturn) {
  QvResetEvents();
  QvPostKey('\r', 0x24, 0);
  EXPECT_EQ(AskerBox(142, 28, 29, 30), 1);
  Click(Global(55, 120));
  EXPECT_EQ(AskerBox(142, 28, 29, 30), 0);
  Click(Global(80, 120));
  EXPECT_EQ(AskerBox(142, 28, 29, 30), 1);
  // A click beside the buttons keeps the question open.
  Click(Global(10, 10));
  Click(Global(55, 60));
  EXPECT_EQ(AskerBox(142, 28, 29, 30), 0);
  EXPECT_EQ(QvWindowCount(), 0);
}

TEST_F(BatchTest, SheetRunMakesOnePass) {
  QvResetEvents();
  // One label of 2 x 1 inches (sheet output is in 1/720 000 inch).
  labelBack3.labelWidth = 1440000;
  labelBack3.labelHeight = 720000;
  background = 1;
  SetSerialPanel("1", "5", "1", "12", "50123456789");
  Click(Global(55, 120));
  ProcessBarcodes();
  EXPECT_EQ(FilesIn(folder).size(), 1u);
  EXPECT_STREQ(gstar, "1");
  EXPECT_EQ(gemode, 0);
  EXPECT_EQ(gcite, 0);
  // The second answer: one file per value.
  Click(Global(80, 120));
  ProcessBarcodes();
  EXPECT_EQ(FilesIn(folder).size(), 5u);
}

namespace {

// A sheet of six labels (2 x 3, 130 x 80 points, 20 points from the sheet's
// corner and 10 apart) written as a PDF, for a run that the question sends
// to it.
void SixLabelSheet() {
  QvResetEvents();
  labelBack3.leftMargin = labelBack3.topMargin = 200000;
  labelBack3.hGap = labelBack3.vGap = 100000;
  labelBack3.across = 2;
  labelBack3.down = 3;
  labelBack3.labelWidth = 1300000;
  labelBack3.labelHeight = 800000;
  tool = kOutEps;
  ill = kIllPdf;
  purePost = kPostEps;
  Click(Global(55, 120));
}

// The codes of such a sheet in the order it is written, down the first
// column, then the second; "" for a label without a code, "blank" for one
// with nothing drawn.
std::vector<std::string> SheetCodes(const std::string& pdf) {
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(pdf, 300);
  EXPECT_TRUE(page.ok) << page.log;
  const auto px = [](double points) { return int(points * 300 / 72); };
  std::vector<std::string> codes;
  for (int column = 0; column < 2; ++column)
    for (int row = 0; row < 3; ++row) {
      const qvtest::Bitmap cell = qvtest::Crop(page.bitmap, px(20 + 140 * column), px(20 + 90 * row), px(130), px(80));
      const bool inked = std::any_of(cell.px.begin(), cell.px.end(), [](uint8_t v) { return v < 128; });
      codes.push_back(inked ? qvtest::DecodeBitmap(cell, "EAN-13").text : "blank");
    }
  return codes;
}

// The EAN-13 codes 59012341200n for n in first..last, then blank labels up
// to six.
std::vector<std::string> Codes(int first, int last) {
  std::vector<std::string> codes;
  for (int n = first; n <= last; ++n) codes.push_back(qvtest::Ean13Serial("5901234120", n, 2));
  codes.resize(6, "blank");
  return codes;
}

}  // namespace

// A serial run of three values asked to fill the sheet (with a prefix, as
// the serial panel gives it): the labels go down the first column with the
// three values and the sheet ends there, saying which values it holds.
TEST_F(BatchTest, SheetRunEndsWithItsLastValue) {
  background = 1;
  SetSerialPanel("1", "3", "1", "12", "59012341200");
  SixLabelSheet();
  ProcessBarcodes();
  const std::vector<std::string> files = FilesIn(folder);
  ASSERT_EQ(files.size(), 1u) << MessageTexts();
  EXPECT_EQ(MessageNumbers(), std::vector<int>{202}) << MessageTexts();
  EXPECT_NE(MessageTexts().find("(590123412001 to 590123412003)"), std::string::npos) << MessageTexts();
  EXPECT_EQ(SheetCodes(folder + "/" + files[0]), Codes(1, 3));
}

// An import run asked to fill sheets: each sheet takes the next records,
// one a label, and the run ends with the last record asked for, or the
// file's last: no label after it, none left out, and no further sheet.
TEST_F(BatchTest, ImportSheetRunEndsWithTheLastRecordAskedFor) {
  const struct {
    const char* name;
    int records;          // 59012341200n, n from 1, one a line
    const char* lastEnd;  // after the last record
    int count;            // "Import how many"
    std::vector<std::vector<std::string>> sheets;
  } cases[] = {
      {"the file ends the last record", 3, "", 10, {Codes(1, 3)}},
      {"a line end after the last record", 3, "\n", 10, {Codes(1, 3)}},
      {"two of three records asked for", 3, "\n", 2, {Codes(1, 2)}},
      {"eight records over two sheets", 8, "\n", 10, {Codes(1, 6), Codes(7, 8)}},
      {"seven of eight asked for", 8, "", 7, {Codes(1, 6), Codes(7, 7)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = folder + "/out";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    gPanelFolder = out;
    SetPrefixed(gfoldername, out + "/");
    std::string records;
    for (int n = 1; n <= c.records; ++n)
      records += qvtest::Ean13Serial("5901234120", n, 2).substr(0, 12) + (n < c.records ? "\n" : c.lastEnd);
    WriteFile(folder + "/codes.csv", records);
    SetImportFile(folder + "/codes.csv");
    SetImportPanel("1", "0", std::to_string(c.count).c_str(), "<<1>>");
    background = 2;
    SixLabelSheet();
    ProcessBarcodes();
    EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
    // Each sheet's file is named by its first code, so they sort in order.
    const std::vector<std::string> files = FilesIn(out);
    ASSERT_EQ(files.size(), c.sheets.size());
    for (size_t k = 0; k < files.size(); ++k) EXPECT_EQ(SheetCodes(out + "/" + files[k]), c.sheets[k]) << files[k];
  }
}

// An import run asked to fill a sheet over records the program refuses (a
// character Mac Roman has not, a field too long): each makes no label, the
// next record takes its cell, and the sheet, written whole, names them once
// it stands. A refused record that would start a sheet is named at once.
TEST_F(BatchTest, ImportSheetRunPassesOverRefusedRecords) {
  const std::string out = folder + "/out";
  std::filesystem::create_directories(out);
  gPanelFolder = out;
  SetPrefixed(gfoldername, out + "/");
  auto code = [](int n) { return qvtest::Ean13Serial("5901234120", n, 2).substr(0, 12); };
  WriteFile(folder + "/codes.csv", "59\xC5\x81\n" + code(1) + "\n" + code(2) + "\n4006381\xC5\x81\n" + code(3) + "\n" +
                                       std::string(300, '4') + "\n" + code(4) + "\n");
  SetImportFile(folder + "/codes.csv");
  SetImportPanel("1", "0", "10", "<<1>>");
  background = 2;
  SixLabelSheet();
  ProcessBarcodes();
  const std::vector<std::string> files = FilesIn(out);
  ASSERT_EQ(files.size(), 1u) << MessageTexts();
  EXPECT_EQ(SheetCodes(out + "/" + files[0]), Codes(1, 4));
  EXPECT_EQ(MessageNumbers(), (std::vector<int>{101, 101, 90})) << MessageTexts();
  EXPECT_NE(MessageTexts().find("Record 1 of the import file: "), std::string::npos) << MessageTexts();
  EXPECT_NE(MessageTexts().find("(record 4: U+0141)"), std::string::npos) << MessageTexts();
  EXPECT_NE(MessageTexts().find("(record 6)"), std::string::npos) << MessageTexts();
}
