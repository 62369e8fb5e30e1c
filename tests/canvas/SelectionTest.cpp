// A selection is no edit: a label opened, each of its items chosen in turn
// with a click (the last one too), then all of them (Ctrl-A), and the label
// quits without the save question.
#include <string>

#include "app/StandardMenus.h"
#include "canvas/CanvasKit.h"
#include "label/LabelFile.h"

namespace {

TEST_F(CanvasTest, SelectingItemsIsNoEditAndQuittingAsksNothing) {
  OpenOldVersionLabel();
  ASSERT_EQ(labelBack.topItem, 1);  // a code, and a text below it
  ASSERT_TRUE(disp2);
  const struct {
    const char* what;
    Point at;  // in the label, points
    int item;
  } clicks[] = {{"the code", At(50, 20), 0}, {"the text, the last item", At(20, 78), 1}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.what);
    Click(c.at);
    EXPECT_EQ(Item(c.item).selected, 1);
    EXPECT_FALSE(QvLabelEdited());
  }
  Key('a', cmdKey);
  EXPECT_EQ(Item(0).selected, 1);
  EXPECT_EQ(Item(1).selected, 1);
  EXPECT_FALSE(QvLabelEdited());
  // A key posted before Quit is left in the queue unless a question takes it.
  QvPostKey('z', 0x06, 0);
  gRunning = 0;
  DoFile(14);
  EXPECT_EQ(gRunning, -1);
  EventRecord left;
  EXPECT_TRUE(GetNextEvent(keyDownMask, &left) && (left.message & charCodeMask) == 'z') << "the save question was asked";
}

}  // namespace
