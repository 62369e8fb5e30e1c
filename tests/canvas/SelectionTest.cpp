// A selection is no edit: a label opened, each of its items chosen in turn
// with a click (the last one too), then all of them (Ctrl-A), and the label
// quits without the save question. The settings are the selected item's,
// and stay so when the label is drawn again without a selection; storing
// them into the selection leaves a text its text.
#include <cstring>
#include <string>

#include "app/StandardMenus.h"
#include "canvas/CanvasKit.h"
#include "label/LabelFile.h"
#include "ui/MenuCommands.h"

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

// A code, then a text after it (drawn last, with its own font and size);
// the code chosen with a click, then nothing: the label drawn again leaves
// the code's settings, not the text's, for the window, the defaults and the
// next code.
TEST_F(CanvasTest, TheLabelDrawnAgainLeavesTheSettingsOfTheLastSelection) {
  Tool(2, 2);
  Drag(At(10, 10), At(30, 30));
  Tool(2, 1);
  Drag(At(40, 110), At(43, 113));
  ASSERT_EQ(labelBack.topItem, 1);
  ASSERT_EQ(Item(1).iteTyp, kItemText);
  Click(At(20, 20));
  ASSERT_EQ(Item(0).selected, 1);
  const int textSize = customTeSize, kind = iteTyp;
  Str255 font;
  std::memcpy(font, fontBelow, sizeof font);
  ASSERT_NE(Item(1).customTeSize, textSize) << "the text's own size";
  Click(At(200, 140));  // nothing selected: the label is drawn again
  ASSERT_EQ(Item(0).selected, 0);
  EXPECT_EQ(customTeSize, textSize);
  EXPECT_EQ(std::memcmp(fontBelow, font, size_t(font[0]) + 1), 0) << std::string(reinterpret_cast<char*>(fontBelow + 1), fontBelow[0]);
  EXPECT_EQ(iteTyp, kind);
}

// A text selected with a code (the code chosen last, so the settings are
// the code's) keeps its text when a code type is chosen for the selection:
// the settings hold no text of it to store.
TEST_F(CanvasTest, ATextSelectedWithACodeKeepsItsTextWhenACodeTypeIsChosen) {
  Tool(2, 2);
  Drag(At(10, 10), At(30, 30));
  Tool(2, 1);
  Drag(At(40, 110), At(43, 113));
  ClickField(TETe1[0]);
  Type("Hello");
  ASSERT_EQ(labelBack.topItem, 1);
  const Handle text = QvHandleOfRef(Item(1).externalH);
  ASSERT_NE(text, nullptr);
  const std::string typed = *text;
  ASSERT_NE(typed.find("Hello"), std::string::npos);
  Click(At(200, 140));
  Click(At(45, 115));
  Click(At(20, 20), shiftKey);
  ASSERT_EQ(Item(0).selected + Item(1).selected, 2);
  doMenu(2, 238);  // EAN-8
  Pump();
  EXPECT_EQ(Item(0).code, kCodeEAN8);
  ASSERT_EQ(QvHandleOfRef(Item(1).externalH), text);
  EXPECT_EQ(*text, typed);
}

}  // namespace
