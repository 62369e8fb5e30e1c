// Serial and merged labels as a new user makes and prints them on an X11
// desktop, with openbox and without a window manager: the real program on a
// private Xvfb driven only by xdotool, printing through the print window
// and the print dialog to the private CUPS scheduler's file queue.
//
// One start: File > New Label (an A4 sheet of 2 x 3 labels); an EAN-13 placed and given serial
// numbers in the serial panel (prefix 59012341, 0001 to 0010, step 1); a
// second EAN-13 given the template <<1>> of a six-record code,name file in
// the import panel, and a text item the template <<2>>; then the template
// "1", which EAN-13 refuses, leaves the code as it was. Printed, six labels
// with start record 1 and six records: each label carries its own serial
// number, record and name. The serial item given a repeat count of 2 and
// printed again from record 3, one record a label: the serial numbers come
// twice each, the file runs out after four labels and the job ends there.
// Every code is decoded from the job (zxing-cpp) and every name read back
// with pdftotext from its item's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/LabelSetup.h"
#include "label/Units.h"
#include "state/Shared.h"
#include "support/FileDialogs.h"

// A namespace of its own: the folder's tests are compiled together.
namespace labelprintwalk {

namespace fs = std::filesystem;
using qvtest::User;
using qvtest::WaitUntil;

constexpr const char* kSettings = qvtest::kSettingsTitle;
constexpr const char* kCanvas = "Untitled";
constexpr double kStep = qvtest::kAppStep;

// The records: a code of 12 digits and a name.
const std::vector<std::pair<std::string, std::string>> kRecords = {
    {"590123412345", "Alpha"}, {"400638133393", "Beta"},    {"978030640615", "Gamma"},
    {"501234567890", "Delta"}, {"761234567890", "Epsilon"}, {"871234567890", "Zeta"},
};
constexpr const char* kPrefix = "59012341";

using qvtest::Ean13;
std::string Serial(int n) { return qvtest::Ean13Serial(kPrefix, n, 4); }


// What one printed label carries: its two codes decoded and the text read
// from the text item's box; whether anything at all is printed there.
struct Printed {
  std::string serial, merged, text;
  bool inked = false;
};

// The labels of the job's first page, in the order they are printed (row
// by row), read at the items' places of the saved label.
std::vector<Printed> ReadLabels(const std::string& pdf, const LabelLayout& sheet, const Rect items[3]) {
  // A bar paints the pixels whose centres it covers, not every pixel it
  // touches (which would widen each bar by a pixel).
  constexpr int kDpi = 300;
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(pdf, kDpi, {"-c", "0 0 .setfilladjust2", "-f"});
  EXPECT_TRUE(page.ok) << page.log;
  auto px = [](double points) { return int(points * kDpi / 72); };
  std::vector<Printed> labels;
  for (int row = 1; row <= QvLabelCount(sheet.down); ++row)
    for (int column = 1; column <= QvLabelCount(sheet.across); ++column) {
      int64_t left, top;
      QvLabelPosition(sheet, column, row, &left, &top);
      const double x = left / 10.0, y = top / 10.0;
      Printed p;
      auto code = [&](const Rect& r) {
        return qvtest::DecodeBitmap(qvtest::Crop(page.bitmap, px(x + r.left - 4), px(y + r.top - 4),
                                                 px(r.right - r.left + 8), px(r.bottom - r.top + 8)),
                                    "EAN-13")
            .text;
      };
      p.serial = code(items[0]);
      p.merged = code(items[1]);
      const Rect& t = items[2];
      std::string out, err;
      qvtest::RunCapture({"pdftotext", "-r", "72", "-x", std::to_string(int(x + t.left - 2)), "-y",
                          std::to_string(int(y + t.top - 2)), "-W", std::to_string(t.right - t.left + 4), "-H",
                          std::to_string(t.bottom - t.top + 4), pdf, "-"},
                         &out, &err);
      out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return std::isspace((unsigned char)c) || c == '\f'; }),
                out.end());
      p.text = out;
      const qvtest::Bitmap cell =
          qvtest::Crop(page.bitmap, px(x), px(y), px(sheet.labelWidth / 10.0), px(sheet.labelHeight / 10.0));
      p.inked = std::any_of(cell.px.begin(), cell.px.end(), [](uint8_t v) { return v < 128; });
      labels.push_back(p);
    }
  return labels;
}

void Walk(const std::string& display, const std::string& mode) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string job = cups.outDir + "/qvfile.pdf";
  // The import file alone in the program's folder, so that the open panel
  // lists it first.
  const std::string work = qvtest::ScratchDir("label-print-walk-" + mode);
  const std::string home = qvtest::ScratchDir("label-print-walk-home-" + mode);
  {
    std::ofstream csv(work + "/records.csv", std::ios::binary);
    for (const auto& [code, name] : kRecords) csv << code << ',' << name << '\n';
  }
  const std::string label = qvtest::ScratchDir("label-print-walk-labels-" + mode) + "/walk.lbl";
  const std::string shots = qvtest::OutDir() + "/label-print-walk-" + mode;

  qvtest::AppOnDisplay app({}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), mode == "bare");
  ASSERT_NE(user.Window(kSettings, qvtest::kAppStart), 0u) << app.Errors();

  // File > New Label: an A4 sheet of 2 x 3 labels typed into the Layout
  // dialog, OK.
  ASSERT_TRUE(user.NewA4TwoByThreeLabel()) << app.Errors();
  ASSERT_NE(user.Window(kCanvas), 0u) << app.Errors();

  // The canvas shows the label from (32, 52) at zoom 100; items are placed
  // with their top-left corner at the point clicked. The tools: barcode
  // (2, 2) and text (2, 1).
  auto tool = [&](int column, int row) { return user.Click("Tools", 20 * column - 4, 20 * row + 16); };
  auto at = [&](int x, int y) { return user.Click(kCanvas, 32 + x, 52 + y); };
  auto upperTab = [&](int t) { return user.ClickSettings(t * 34 + 16, 250); };
  // A field of the settings window typed over.
  auto field = [&](int x, int y, const std::string& text) {
    return user.ClickSettings(x, y) && user.Keys({"ctrl+a", "BackSpace"}) && user.Type(text);
  };
  auto pressOK = [&] { return user.ClickSettings(60, 220); };

  // The serial code at (10, 10): the serial panel's prefix, first, last
  // and step, OK.
  ASSERT_TRUE(tool(2, 2));
  ASSERT_TRUE(at(10, 10));
  ASSERT_TRUE(upperTab(1));
  for (const auto& [y, text] : std::vector<std::pair<int, std::string>>{{16, kPrefix}, {36, "0001"}, {76, "0010"}, {97, "1"}})
    ASSERT_TRUE(field(85, y, text));
  ASSERT_TRUE(pressOK());

  // The merged code at (10, 140): the import panel, its file chosen in the
  // open panel, the template <<1>>, OK.
  ASSERT_TRUE(tool(2, 2));
  ASSERT_TRUE(at(10, 140));
  ASSERT_TRUE(upperTab(2));
  ASSERT_TRUE(user.ClickSettings(100, 32));
  ASSERT_NE(user.Window("Open"), 0u) << app.Errors();
  const QvFilePanelLayout open = QvFilePanelWindowLayout(QvPanelKind::kOpenFile);
  ASSERT_TRUE(user.Click("Open", open.list.left + 30, open.list.top + open.rowHeight / 2));
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(user.Gone("Open"));
  ASSERT_TRUE(field(88, 92, "<<1>>"));
  ASSERT_TRUE(pressOK());

  // The text at (150, 160) takes the name: the template <<2>>, OK.
  ASSERT_TRUE(tool(2, 1));
  ASSERT_TRUE(at(150, 160));
  ASSERT_TRUE(upperTab(2));
  ASSERT_TRUE(field(88, 92, "<<2>>"));
  ASSERT_TRUE(pressOK());

  // The merged code again: the template "1" is refused (EAN-13 needs 12
  // digits) and the code keeps <<1>>; each message is answered by Return.
  ASSERT_TRUE(at(40, 160));
  ASSERT_TRUE(upperTab(2));
  ASSERT_TRUE(field(88, 92, "1"));
  ASSERT_TRUE(pressOK());
  ASSERT_NE(user.Window(qvtest::kMessageTitle), 0u) << "the refused template said nothing; " << app.Errors();
  // Once the program waits for input again, another message may be shown.
  for (int answered = 0; answered < 3 && user.Window(qvtest::kMessageTitle, 0) != 0; ++answered) {
    ASSERT_TRUE(user.Keys({"Return"}));
    user.Settle();
  }
  ASSERT_TRUE(user.Gone(qvtest::kMessageTitle));
  user.Screenshot(shots + "-label.png");

  // Prints six labels: the print window's labels field, Return; the print
  // dialog's default queue, Return; then the start record and the number
  // of records to read, each typed over the offered answer.
  // The job is kept as keep.
  auto print = [&](const std::string& start, const std::string& count, const std::string& keep) {
    fs::remove(job);
    const int jobs = qvtest::CupsQueueJobs();
    if (!user.Keys({"ctrl+p"}) || user.Window(qvtest::kPrintTitle) == 0) return false;
    if (!user.Click(qvtest::kPrintTitle, 357, 50) || !user.Type("6") || !user.Keys({"Return"})) return false;  // the labels field, selected whole
    if (user.Window(qvtest::kPrintTitle) == 0 || !user.Keys({"Return"})) return false;  // the print dialog
    for (const std::string& answer : {start, count})
      if (user.Window(qvtest::kPromptTitle) == 0 || !user.Type(answer) || !user.Keys({"Return"})) return false;
    // The job file is whole once the queue has printed the job.
    const bool sent = qvtest::WaitForCupsQueue(jobs + 1, qvtest::kCupsJob) && fs::exists(job);
    user.Settle();
    if (!sent) return false;
    fs::copy_file(job, keep, fs::copy_options::overwrite_existing);
    return true;
  };
  const std::string first = shots + "-first.pdf";
  ASSERT_TRUE(print("1", "6", first)) << app.Errors();

  // The serial code repeats each number twice: its repeat field, OK (the
  // first field shows the number the print stopped at). Printed from
  // record 3, a record for every label.
  ASSERT_TRUE(at(40, 30));
  ASSERT_TRUE(upperTab(1));
  ASSERT_TRUE(field(75, 178, "2"));
  ASSERT_TRUE(pressOK());
  const std::string second = shots + "-second.pdf";
  ASSERT_TRUE(print("3", "0", second)) << app.Errors();

  // Saved (for the sheet and the items' places), then Quit.
  ASSERT_TRUE(user.FileMenu(qvtest::kFileSaveAs));
  ASSERT_NE(user.Window("Save"), 0u) << app.Errors();
  ASSERT_TRUE(user.Type(label));
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(label) && user.Window("Save", 0) == 0; }, kStep)) << app.Errors();
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  EXPECT_EQ(app.Wait(kStep), 0) << app.Errors();

  const std::string bytes = qvtest::ReadFile(label);
  std::string why;
  ASSERT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why)) << why;
  ASSERT_EQ(labelBack.topItem, 2);
  const LabelLayout sheet = labelBack;
  Rect items[3];
  for (int i = 0; i < 3; ++i) items[i] = QvLabelItem(labelParts[i])->itRect;
  // The refused template left the merged code's own.
  EXPECT_STREQ(QvLabelItem(labelParts[1])->serPos, "\x05<<1>>");
  EXPECT_STREQ(QvLabelItem(labelParts[2])->serPos, "\x05<<2>>");
  killLabelItems();

  // Six labels from record 1: serial numbers 1 to 6, records 1 to 6.
  const std::vector<Printed> a = ReadLabels(first, sheet, items);
  ASSERT_EQ(a.size(), 6u);
  for (size_t n = 0; n < 6; ++n) {
    SCOPED_TRACE("first job, label " + std::to_string(n + 1));
    EXPECT_EQ(a[n].serial, Serial(int(n) + 1));
    EXPECT_EQ(a[n].merged, Ean13(kRecords[n].first));
    EXPECT_EQ(a[n].text, kRecords[n].second);
  }
  // From record 3, each serial number twice (7, 7, 8, 8); the file runs
  // out after record 6: two labels fewer, nothing printed in their place.
  const std::vector<Printed> b = ReadLabels(second, sheet, items);
  ASSERT_EQ(b.size(), 6u);
  for (size_t n = 0; n < 6; ++n) {
    SCOPED_TRACE("second job, label " + std::to_string(n + 1));
    if (n < 4) {
      EXPECT_EQ(b[n].serial, Serial(7 + int(n) / 2));
      EXPECT_EQ(b[n].merged, Ean13(kRecords[n + 2].first));
      EXPECT_EQ(b[n].text, kRecords[n + 2].second);
    } else {
      EXPECT_FALSE(b[n].inked) << "a label past the last record was printed";
    }
  }
}

TEST(UserWalkLabelPrint, SerialAndMergedLabelsPrintEachLabelsOwnValuesWithoutAWindowManager) {
  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  Walk(server.display(), "bare");
}

TEST(UserWalkLabelPrint, SerialAndMergedLabelsPrintEachLabelsOwnValuesUnderAWindowManager) {
  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  qvtest::WindowManager manager(server.display());
  ASSERT_TRUE(manager.ok()) << "cannot start the window manager (openbox)";
  Walk(server.display(), "managed");
}

}  // namespace labelprintwalk
