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

}  // namespace
