// A merge sheet as a user makes it on an X11 desktop, the real program on a
// private Xvfb, without a window manager and with one, driven only by
// xdotool: a label opened, its code selected, the import tab, the import
// file chosen in the open panel, the template <<2>> typed and OK given by
// Return; File > Print through the print window and the print dialog to a
// PDF file, the questions answered start 1 and count 6: the six labels
// carry the six records. Saved and opened again, the label keeps the
// template and the import file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/UserWalk.h"
#include "common/Ghostscript.h"
#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "state/Shared.h"
#include "support/FileDialogs.h"

// A namespace of its own: the test binary is built as one unit with its
// neighbours, whose file-local names would clash.
namespace mergewalk {

namespace fs = std::filesystem;
using qvtest::User;
using qvtest::WaitUntil;

// A sheet of 2 x 3 labels of 250 x 200 points on A4, 36 and 72 points from
// the paper's left and top edges, 20 and 10 points apart; one Code 128 code
// at (20, 20) of each label.
constexpr int kCellLeft = 36, kCellTop = 72, kCellWidth = 250, kCellHeight = 200, kColumnStep = 270, kRowStep = 210;

void WriteLabel(const std::string& path) {
  killLabelItems();
  initLabelItems();
  labelBack.across = 2;
  labelBack.down = 3;
  labelBack.leftMargin = kCellLeft * 10;
  labelBack.topMargin = kCellTop * 10;
  labelBack.labelWidth = kCellWidth * 10;
  labelBack.labelHeight = kCellHeight * 10;
  labelBack.hGap = (kColumnStep - kCellWidth) * 10;
  labelBack.vGap = (kRowStep - kCellHeight) * 10;
  labelBack.sheetWidth = 5953;
  labelBack.sheetHeight = 8419;
  code = kCodeCode128;
  variation1 = 0;
  Siz = 100;
  Hei = 15;
  human = 1;
  black2 = 100;
  qvtest::SetCodeText("QV-LABEL");
  ASSERT_EQ(addLabelItem(), 0);
  QvLabelItem(labelParts[0])->iteTyp = kItemBarcode;
  QvLabelItem(labelParts[0])->itRect = Rect{20, 20, 0, 0};
  setItemData(0, 4);
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  killLabelItems();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// The codes of the six labels of the PDF's first page, row by row.
std::vector<std::string> SheetCodes(const std::string& pdf) {
  const int dpi = 300;
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(pdf, dpi);
  EXPECT_TRUE(page.ok) << page.log;
  std::vector<std::string> codes;
  const double k = dpi / 72.0;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 2; ++col)
      codes.push_back(qvtest::DecodeBitmap(qvtest::Crop(page.bitmap, int((kCellLeft + kColumnStep * col) * k),
                                                        int((kCellTop + kRowStep * row) * k), int(kCellWidth * k),
                                                        int(kCellHeight * k)),
                                           "Code128")
                          .text);
  return codes;
}

void Walk(const std::string& display, const std::string& mode) {
  // The import file alone in the program's folder, so that the open panel
  // lists it first; the label in a folder of its own.
  const std::string work = qvtest::ScratchDir("merge-walk-" + mode);
  const std::string home = qvtest::ScratchDir("merge-walk-home-" + mode);
  const std::string labels = qvtest::ScratchDir("merge-walk-labels-" + mode);
  const std::string csv = work + "/records.csv";
  {
    std::ofstream f(csv, std::ios::binary);
    for (int r = 1; r <= 6; ++r) f << "row " << r << ",QV-W" << r << "\n";
  }
  const std::string label = labels + "/merge.lbl";
  WriteLabel(label);
  const std::string shots = qvtest::OutDir() + "/merge-walk-" + mode;
  // No printer queue: the print dialog offers only its PDF row.
  qvtest::EnvironmentGuard environment({"CUPS_SERVER"});
  setenv("CUPS_SERVER", (work + "/no-scheduler.sock").c_str(), 1);

  qvtest::AppOnDisplay app({label}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), mode == "bare");
  ASSERT_NE(user.Window(label, qvtest::kAppStart), 0u) << app.Errors();

  // The code selected on the canvas (label point (40, 35); the canvas shows
  // the label from (32, 52)) and the import tab clicked at once, before the
  // program has taken the canvas's click: the tab's click must still reach
  // the tab. Then the file field.
  ASSERT_TRUE(user.ClickThenAtOnce(label, 72, 87, qvtest::kSettingsTitle, 84, 250));
  ASSERT_TRUE(user.ClickSettings(100, 32));
  const bool opened = user.Window("Open") != 0;
  if (!opened) user.Screenshot(shots + "-no-open-panel.png");
  ASSERT_TRUE(opened) << app.Errors();
  const QvFilePanelLayout open = QvFilePanelWindowLayout(QvPanelKind::kOpenFile);
  ASSERT_TRUE(user.Click("Open", open.list.left + 30, open.list.top + open.rowHeight / 2, 2));
  ASSERT_TRUE(user.Gone("Open"));
  // The template field, its text replaced, and OK by Return.
  ASSERT_TRUE(user.ClickSettings(88, 92));
  ASSERT_TRUE(user.Type("<<2>>"));
  ASSERT_TRUE(user.Keys({"Return"}));
  user.Screenshot(shots + "-import-panel.png");

  // File > Print (Ctrl-P): the print window, Return; the print dialog with
  // its PDF row, Return; the save panel offers labels.pdf in this folder,
  // Return; then the questions, each answered with its value and Return.
  ASSERT_TRUE(user.Keys({"ctrl+p"}));
  ASSERT_NE(user.Window("Print"), 0u) << app.Errors();
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_NE(user.Window("Print"), 0u) << "no print dialog; " << app.Errors();
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_NE(user.Window("Save"), 0u) << "no save panel from the print dialog; " << app.Errors();
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(user.Gone("Save"));
  for (const char* answer : {"1", "6"}) {
    ASSERT_TRUE(user.Type(answer));
    ASSERT_TRUE(user.Keys({"Return"}));
  }
  const std::string pdf = work + "/labels.pdf";
  const bool printed = WaitUntil([&] { return fs::exists(pdf); }, qvtest::kAppStep);
  user.Screenshot(shots + "-printed.png");
  ASSERT_TRUE(printed) << app.Errors();
  EXPECT_EQ(SheetCodes(pdf), (std::vector<std::string>{"QV-W1", "QV-W2", "QV-W3", "QV-W4", "QV-W5", "QV-W6"}));

  // File > Save writes the label to its own file; Quit.
  const auto written = fs::last_write_time(label);
  ASSERT_TRUE(user.FileMenu(qvtest::kFileSave));
  ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(label) != written; }, qvtest::kAppStep)) << app.Errors();
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  EXPECT_EQ(app.Wait(qvtest::kAppStep), 0) << app.Errors();

  // The saved file holds the template and the import file.
  const std::string bytes = qvtest::ReadFile(label);
  std::string why;
  ASSERT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why)) << why;
  ASSERT_EQ(labelBack.topItem, 0);
  EXPECT_STREQ(QvLabelItem(labelParts[0])->serPos, "\x05<<2>>");
  EXPECT_EQ(QvLabelItem(labelParts[0])->humanBits >> 1, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(impoFile) + 1, impoFile[0]), csv);
  killLabelItems();

  // Opened again: the code selected shows its template on the import tab;
  // printed again from the first record, the sheet is the same.
  fs::remove(pdf);
  qvtest::AppOnDisplay again({label}, display, home, work);
  User user2(display, again.pid(), mode == "bare");
  ASSERT_NE(user2.Window(label, qvtest::kAppStart), 0u) << again.Errors();
  ASSERT_TRUE(user2.Click(label, 72, 87));
  ASSERT_TRUE(user2.ClickSettings(84, 250));
  user2.Screenshot(shots + "-reopened.png");
  ASSERT_TRUE(user2.Keys({"ctrl+p"}));
  ASSERT_NE(user2.Window("Print"), 0u) << again.Errors();
  ASSERT_TRUE(user2.Keys({"Return"}));
  ASSERT_NE(user2.Window("Print"), 0u) << again.Errors();
  ASSERT_TRUE(user2.Keys({"Return"}));
  ASSERT_NE(user2.Window("Save"), 0u) << again.Errors();
  ASSERT_TRUE(user2.Keys({"Return"}));
  for (const char* answer : {"1", "6"}) {
    ASSERT_TRUE(user2.Type(answer));
    ASSERT_TRUE(user2.Keys({"Return"}));
  }
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(pdf); }, qvtest::kAppStep)) << again.Errors();
  EXPECT_EQ(SheetCodes(pdf), (std::vector<std::string>{"QV-W1", "QV-W2", "QV-W3", "QV-W4", "QV-W5", "QV-W6"}));
  ASSERT_TRUE(user2.Keys({"ctrl+q"}));
  EXPECT_EQ(again.Wait(qvtest::kAppStep), 0) << again.Errors();
}

TEST(UserWalkMerge, ImportPanelTemplatePrintsEachRecordWithoutAWindowManager) {
  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  Walk(server.display(), "bare");
}

TEST(UserWalkMerge, ImportPanelTemplatePrintsEachRecordUnderAWindowManager) {
  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  qvtest::WindowManager manager(server.display());
  ASSERT_TRUE(manager.ok()) << "cannot start the window manager (openbox)";
  Walk(server.display(), "managed");
}

}  // namespace mergewalk
