// A label file opened through File > Open, as a user does: the label comes
// up on the canvas with nothing selected, so the settings window's code
// panel is blank until an item is chosen, and then shows that item.
#include <set>
#include <string>

#include "canvas/CanvasKit.h"
#include "support/FileDialogs.h"
#include "toolbox/Controls.h"

namespace {

// The colours of the settings window above its tab rows.
std::set<int> PanelColours() {
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(wp));
  std::set<int> colours;
  for (short v = 0; v < 225; v += 2) {
    for (short h = 0; h < 140; h += 2) {
      RGBColor c;
      GetCPixel(h, v, &c);
      colours.insert(c.red >> 8 << 16 | c.green >> 8 << 8 | c.blue >> 8);
    }
  }
  SetPort(saved);
  return colours;
}

TEST_F(CanvasTest, OpenedLabelShowsTheChosenItemInTheSettingsPanel) {
  OpenOldVersionLabel();
  ASSERT_EQ(labelBack.topItem, 1);  // a code and a text
  ASSERT_TRUE(disp2);
  SettingsWindowTest::Save("open-label-nothing-chosen");
  EXPECT_EQ(curIteTyp, 0);
  EXPECT_FALSE((*ONK)->contrlVis);
  EXPECT_EQ(PanelColours().size(), 1u) << "the code panel draws nothing while no item is chosen";

  Click(At(50, 20));  // on the code
  SettingsWindowTest::Save("open-label-code-chosen");
  EXPECT_EQ(curIteTyp, 1);
  EXPECT_TRUE((*ONK)->contrlVis);
  EXPECT_EQ(Text(TEH), "5901234-12345");  // as typing it reads
  EXPECT_GT(PanelColours().size(), 1u);

  Click(At(20, 78));  // on the text below it
  SettingsWindowTest::Save("open-label-text-chosen");
  EXPECT_EQ(curIteTyp, 4);
  EXPECT_EQ(Text(TETe1[0]), "Old");
}

// A click that comes while the canvas still owes its drawing (a label just
// opened whose code's size the file does not hold, the window shown but not
// yet drawn) acts on the label as the canvas shows it: the code it lands on
// is chosen, not the label's background. Clicks come before updates, so the
// click is taken first unless the owed drawing is done before it.
TEST_F(CanvasTest, AClickBeforeTheCanvasIsDrawnChoosesTheCodeItLandsOn) {
  OpenOldVersionLabel();
  ASSERT_EQ(labelBack.topItem, 1);
  ASSERT_TRUE(disp2);
  LabelItem* code = QvLabelItem(labelParts[0]);
  ASSERT_EQ(code->iteTyp, kItemBarcode);
  const Rect drawn = code->itRect;
  ASSERT_GT(drawn.bottom, drawn.top);
  ASSERT_GT(drawn.right, drawn.left);
  // Its size unknown until drawn, as in a file that only places it; the
  // canvas owes its whole drawing, as a window just shown does.
  code->itRect.right = code->itRect.left;
  code->itRect.bottom = code->itRect.top;
  Rect all;
  InvalWindowRect(disp2, GetWindowPortBounds(disp2, &all));
  Click(At((drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2));
  EXPECT_EQ(code->selected, 1) << "the click missed the code";
  EXPECT_EQ(curIteTyp, 1);
  EXPECT_EQ(background, 0) << "the settings window shows another panel than the code's";
  EXPECT_TRUE(code->itRect == drawn) << code->itRect;
}

}  // namespace
