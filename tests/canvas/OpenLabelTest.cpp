// A label file opened through File > Open, as a user does: the label comes
// up on the canvas with nothing selected, so the settings window's code
// panel is blank until an item is chosen, and then shows that item.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "canvas/CanvasKit.h"
#include "common/Messages.h"
#include "label/LabelFile.h"
#include "support/FileDialogs.h"
#include "toolbox/Controls.h"
#include "toolbox/Handles.h"
#include "toolbox/HighLevelEvents.h"
#include "ui/MenuCommands.h"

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

namespace {

// Set data from another program, as the bus hands it over.
OSErr SetData(const std::string& script) {
  AppleEvent reply;
  return QvDispatchAppleEvent(qvtest::TextEvent(kCoreEventClass, kAESetData, script), &reply);
}

// A text item's text, as its attachment holds it.
std::string ItemText(int n) {
  Handle h = QvHandleOfRef(QvLabelItem(labelParts[n])->externalH);
  return h && *h ? std::string(*h, strnlen(*h, size_t(GetHandleSize(h)))) : std::string();
}

// A caller's data reaches the item it names and no other: the settings
// window keeps showing the item chosen on the canvas, and what the person
// then does there (OK on a code, keys in a text) stores what the window
// shows into that item. Only where the call names the item the window
// shows does its field take the call's data.
TEST_F(CanvasTest, ACallersDataReachesOnlyTheItemItNames) {
  const Point codeAt = At(50, 20), textAt = At(20, 78);
  // What the person does after the call: OK, a key typed into the chosen
  // text, or a menu choice that stores the settings into the chosen items.
  enum Then { kOK, kKey, kMenu, kNothing };
  const struct Case {
    const char* what;
    std::vector<Point> chosen;  // clicked, the later ones with Shift
    const char* call;
    const char* codeField;  // what the code field shows after the call ("" unchecked)
    const char* textField;  // what the text field shows after the call ("" unchecked)
    Then then;
    const char* code;  // item 0's data after what the person did
    const char* text;  // item 1's text after it
  } cases[] = {
      {"the code chosen, the text named", {codeAt}, "{item:\"1\", data:\"978030640615\"}", "5901234-12345", "", kOK,
       "590123412345", "978030640615"},
      {"the code chosen, the text named, a menu choice", {codeAt}, "{item:\"1\", data:\"978030640615\"}",
       "5901234-12345", "", kMenu, "590123412345", "978030640615"},
      {"the text chosen, the code named", {textAt}, "{item:\"0\", data:\"400638133393\"}", "", "Old", kKey,
       "400638133393", "Old"},
      {"the code chosen and named", {codeAt}, "{item:\"0\", data:\"400638133393\"}", "400638133393", "", kOK,
       "400638133393", "Old"},
      {"both chosen, the text named", {codeAt, textAt}, "{item:\"1\", data:\"978030640615\"}", "", "", kOK,
       "590123412345", "978030640615"},
      // Nothing chosen, nothing of the window's goes into an item: the data is
      // the data in use after the call, as after every script.
      {"nothing chosen, the code named", {}, "{item:\"0\", data:\"400638133393\"}", "", "", kNothing,
       "400638133393", "Old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QvLabelKeptAsIs();  // the case before is left without a question
    OpenOldVersionLabel();
    ASSERT_EQ(labelBack.topItem, 1);
    for (size_t i = 0; i < c.chosen.size(); ++i) Click(c.chosen[i], i == 0 ? 0 : shiftKey);
    ASSERT_EQ(SetData(c.call), noErr) << qvtest::MessagesAsWritten();
    Pump();
    if (*c.codeField) {
      EXPECT_EQ(Text(TEH), c.codeField);
    }
    if (*c.textField) {
      EXPECT_EQ(Text(TETe1[0]), c.textField);
    }
    // Where the window shows another item, neither field shows the call's data.
    if (c.chosen.size() > 1) {
      EXPECT_NE(Text(TEH), "978030640615");
      EXPECT_NE(Text(TETe1[0]), "978030640615");
    }
    switch (c.then) {
      case kOK: PressOK(); break;
      case kKey: Key(' '); break;
      case kMenu: doTextJustMenu(2); break;
      case kNothing: EXPECT_STREQ(chMainCode, "400638133393"); break;
    }
    EXPECT_EQ(ItemText(1).find(c.text), 0u) << ItemText(1);
    const std::string code = Item(0).chMainCode;
    EXPECT_EQ(code.substr(0, code.find('\v')), c.code);
  }
}

}  // namespace
