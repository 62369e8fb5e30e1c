// The label Layout dialog of the description file, driven by posted events:
// its fields show the sheet record in the current unit, OK stores what they
// hold, Cancel stores nothing, the unit buttons convert the lengths.
#include <cstdlib>
#include <cstring>

#include "dialogs/DialogKit.h"
#include "label/DialogHooks.h"
#include "state/Shared.h"

using namespace qvtest;

namespace {

constexpr int kOK = 360, kCancel = 361;

std::string FieldText(PortDialog& d, int id) {
  PortableViews::PortString s;
  PortableViews::GetEditTextText(Described(d, id).control, s);
  return s.GetStdString();
}

// A sheet of 2 x 8 labels 90 x 30 mm on A4, in 1/720 inch.
void SetSheet() {
  labelBack.labelWidth = 2551;  // 90 mm
  labelBack.labelHeight = 850;
  labelBack.across = 2;
  labelBack.down = 8;
  labelBack.hGap = 72;
  labelBack.vGap = 0;
  labelBack.leftMargin = 162;
  labelBack.topMargin = 389;
  labelBack.sheetWidth = 5953;
  labelBack.sheetHeight = 8419;
}

class LayoutDialogTest : public DialogTest {};

TEST_F(LayoutDialogTest, OpensWithTheSheetInTheUnitAndOKStoresTypedValues) {
  SetSheet();
  gMeasType = kMeasInch;
  labelBack.backRed = 1234;  // not shown, kept through OK
  std::string shown;
  WhenShown([&](PortDialog& d) {
    SaveDialog(d, "layout-dialog");
    shown = FieldText(d, 133) + " " + FieldText(d, 123) + " " + FieldText(d, 122);
    EXPECT_EQ(GetPlatformCheckOrRadioValue(Described(d, 147).control), 1);
    EXPECT_EQ(GetPlatformCheckOrRadioValue(Described(d, 149).control), 0);
    ReplaceField(d, 133, "2.5");    // label width, inches
    ReplaceField(d, 123, "3");      // across
    ReplaceField(d, 116, "1");      // extra gutter after column 1
    ReplaceField(d, 118, "0.25");   // extra gutter width
    Click(d, kOK);
  });
  QvRunDescribedDialog("Layout");
  EXPECT_EQ(shown, "3.543056 2 8");
  EXPECT_EQ(labelBack.labelWidth, 1800);
  EXPECT_EQ(labelBack.across, 3 + 1280 * 1);
  EXPECT_EQ(labelBack.down, 8 + 1280 * 180);
  EXPECT_EQ(labelBack.labelHeight, 850);
  EXPECT_EQ(labelBack.sheetWidth, 5953);
  EXPECT_EQ(labelBack.backRed, 1234);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(LayoutDialogTest, CancelLeavesTheSheetAsItWas) {
  SetSheet();
  const LabelLayout before = labelBack;
  WhenShown([&](PortDialog& d) {
    ReplaceField(d, 133, "99");
    ReplaceField(d, 134, "77");
    Click(d, kCancel);
  });
  QvRunDescribedDialog("Layout");
  EXPECT_EQ(std::memcmp(&labelBack, &before, sizeof before), 0);
}

}  // namespace
