// The two-button question: Return and the second button answer 1, only the
// first button answers 0; a serial run asked to fill a sheet makes one pass.
#include <gtest/gtest.h>

#include "BatchKit.h"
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
  QvSetPanelFieldText(kPanelSerial, kSerStart, "1");
  QvSetPanelFieldText(kPanelSerial, kSerEnd, "5");
  QvSetPanelFieldText(kPanelSerial, kSerIncrement, "1");
  QvSetPanelFieldText(kPanelSerial, kSerLength, "12");
  QvSetPanelFieldText(kPanelSerial, kSerPrefix, "50123456789");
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
