// The item-geometry fields of the options panel's dimensions tab: the
// selected item's top, left, width and height in the user's unit, typed
// back into the item through posted key events.
#include <string>

#include "SettingsKit.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "ui/Canvas.h"

namespace {

LabelItem* Item(int n) { return QvLabelItem(labelParts[n]); }

std::string Str(const Rect& r) {
  return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
         std::to_string(r.right);
}

class ItemDimensions : public SettingsWindowTest {
 protected:
  void SetUp() override {
    SettingsWindowTest::SetUp();
    labelBack.labelWidth = 3600;
    labelBack.labelHeight = 2000;
    ASSERT_EQ(addLabelItem(), 0);
    ASSERT_EQ(addLabelItem(), 0);
    Item(0)->itRect = Rect{20, 30, 70, 130};
    Item(1)->itRect = Rect{5, 5, 15, 15};
    Item(0)->selected = 1;
    Item(1)->selected = 0;
  }

  // Focuses a field of the tab and types over its whole text.
  static void TypeInto(int field, const std::string& keys) {
    ClickField(TEBack3[field]);
    TESetSelect(0, 32767, TEBack3[field]);
    Key(8);
    Type(keys);
  }
};

TEST_F(ItemDimensions, ShownInTheUnitAndTypedBackIntoTheSelectedItem) {
  gMeasType = kMeasMm;
  SetPallette(0);
  LowerTab(5);
  ASSERT_EQ(opTab, 2);
  // 20, 30, 100 and 50 points in millimetres, six decimals.
  EXPECT_EQ(Text(TEBack3[9]), "7.055556");
  EXPECT_EQ(Text(TEBack3[10]), "10.583333");
  EXPECT_EQ(Text(TEBack3[11]), "35.277778");
  EXPECT_EQ(Text(TEBack3[12]), "17.638889");
  Save("item-dimensions");

  // 10.7 mm is 30.3 points: 30 wide, the position as it was.
  TypeInto(11, "10.7");
  EXPECT_EQ(Str(Item(0)->itRect), "20,30,70,60");
  // -5 mm is -14.2 points: the top moves, the height stays.
  TypeInto(9, "-5");
  EXPECT_EQ(Str(Item(0)->itRect), "-14,30,36,60");
  // A size below 0 is none; a number past what a rectangle holds stops at
  // its edge.
  TypeInto(12, "-3");
  EXPECT_EQ(Str(Item(0)->itRect), "-14,30,-14,60");
  gMeasType = kMeasInch;
  TypeInto(11, "999");  // 71928 points
  EXPECT_EQ(Item(0)->itRect.right, 32767);
  // The item not selected is left alone.
  EXPECT_EQ(Str(Item(1)->itRect), "5,5,15,15");
}

// The fields read back to the rectangle they were written from, in every
// unit the user can choose and for a turned item (the fields show the box
// as drawn).
TEST_F(ItemDimensions, UnchangedFieldsLeaveTheItemAsItWas) {
  struct Case {
    int unit;
    int turn;
    Rect r;
    const char* shownWidth;
  };
  const Case cases[] = {
      {kMeasInch, 0, {20, 30, 70, 130}, "1.388889"},
      {kMeasCm, 0, {7, 11, 29, 113}, "3.598333"},
      {kMeasMm, 0, {-3, 1, 100, 2}, "0.352778"},
      {kMeasPoint, 0, {20, 30, 70, 130}, "100.000000"},
      {kMeasMm, 90, {0, 0, 20, 100}, "7.055556"},  // turned: 20 wide as drawn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.unit) + " turned " + std::to_string(c.turn));
    gMeasType = c.unit;
    Item(0)->itRect = c.r;
    Item(0)->orientBits = 0;
    getItemData(0);
    orient = c.turn;
    getitemdimensions();
    EXPECT_EQ(Text(TEBack3[11]), c.shownWidth);
    setitemdimensions();
    EXPECT_EQ(Str(Item(0)->itRect), Str(c.r));
  }
}

}  // namespace
