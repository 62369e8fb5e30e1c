// Where a single line of text stands in its item's rectangle: its baseline
// 1.2 times its size below the rectangle's top, whatever the size, on every
// road (the sheet written as PDF and as EPS by a script, and printed to the
// private CUPS queue). The canvas and every output place the line alike, so
// only the page itself shows where it stands: the line is of capitals
// without descenders, whose ink in Ghostscript's rendering of the page ends
// on the baseline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Ghostscript.h"
#include "common/InkBoxes.h"
#include "common/Pascal.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "state/Shared.h"
#include "toolbox/Handles.h"

// A namespace of its own: the folder's tests are compiled together.
namespace textlinerun {

constexpr int kDpi = 300;
constexpr int kMargin = 18;  // the label's place on the sheet, points from its corner
constexpr short kLeft = 20, kRight = 240;

struct Line {
  short top;  // the rectangle's top, points in the label
  int size;
};
const Line kLines[] = {{20, 12}, {100, 20}, {200, 36}};

// One label of 261 x 384 points on an A6 sheet, a line of Helvetica
// capitals of each size in a rectangle of its own; written as line.lbl.
std::string WriteLabel(const std::string& dir, LabelLayout* sheet) {
  initLabelItems();
  labelBack.across = QvPackCount(1, 0);
  labelBack.down = QvPackCount(1, 0);
  labelBack.leftMargin = labelBack.topMargin = kMargin * 10;
  labelBack.labelWidth = 2610;
  labelBack.labelHeight = 3840;
  labelBack.sheetWidth = 2970;
  labelBack.sheetHeight = 4200;
  for (const Line& l : kLines) {
    EXPECT_EQ(addLabelItem(), 0);
    LabelItem& it = *QvLabelItem(labelParts[labelBack.topItem]);
    it.iteTyp = kItemText;
    it.itRect = Rect{l.top, kLeft, short(l.top + 2 * l.size), kRight};
    it.black2 = 100;
    it.transpar_ent = 1;
    qvtest::SetPascal(reinterpret_cast<unsigned char*>(it.fontBelow), "Helvetica");
    it.customTeSize = int16_t(l.size);
    static const char kText[] = "HEX";
    Handle h = NewHandle(sizeof kText);
    std::memcpy(*h, kText, sizeof kText);
    it.externalH = QvRefOfHandle(h);
  }
  *sheet = labelBack;
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  killLabelItems();
  const std::string path = dir + "/line.lbl";
  EXPECT_TRUE(qvtest::WriteFile(path, std::string(bytes.begin(), bytes.end())));
  return path;
}

// How far below its rectangle's top each line's ink ends, in points.
std::vector<double> Baselines(const std::string& pdf) {
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(pdf, kDpi);
  EXPECT_TRUE(page.ok) << page.log;
  const auto px = [](double points) { return int(points * kDpi / 72); };
  std::vector<double> below;
  for (const Line& l : kLines) {
    const double top = kMargin + l.top;
    const qvtest::Bitmap area =
        qvtest::Crop(page.bitmap, px(kMargin + kLeft), px(top), px(kRight - kLeft), px(2.0 * l.size));
    int bottom = -1;
    for (const qvtest::InkBox& b : qvtest::InkBoxes(area)) bottom = std::max(bottom, b.bottom);
    below.push_back(bottom < 0 ? -1 : (px(top) + bottom) * 72.0 / kDpi - top);
  }
  return below;
}

TEST(TextLineRun, ASingleLineStandsOneAndAFifthOfItsSizeBelowItsRectanglesTop) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string dir = qvtest::ScratchDir("text-line-run");
  LabelLayout sheet;
  const std::string label = WriteLabel(dir, &sheet);
  for (const char* road : {"pdf", "eps", "print"}) {
    SCOPED_TRACE(road);
    const std::string r = road;
    std::string pdf = dir + "/line." + r;
    qvtest::AppRun run;
    if (r == "print") {
      const int before = qvtest::CupsJobsReceived();
      run = qvtest::RunApp({"--print", label, "--quit"}, "", dir);
      ASSERT_EQ(qvtest::CupsJobsReceived(), before + 1) << run.errors;
      pdf = dir + "/job.pdf";
      ASSERT_TRUE(qvtest::WriteFile(pdf, qvtest::LastJobDocument()));
    } else {
      run = qvtest::RunApp({label, "--script", "{saved:\"" + r + "\", export:\"" + pdf + "\"}", "--quit"}, "", dir);
      pdf = qvtest::SheetAsPdf(pdf, sheet);
    }
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<double> below = Baselines(pdf);
    ASSERT_EQ(below.size(), std::size(kLines));
    for (size_t n = 0; n < below.size(); ++n) {
      // The place is whole points, and the ink ends on a whole pixel.
      EXPECT_NEAR(below[n], 1.2 * kLines[n].size, 1.0 + 72.0 / kDpi) << kLines[n].size << " points";
    }
  }
}

}  // namespace textlinerun
