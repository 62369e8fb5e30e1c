// Which window a key and a click reach, by posted events through the
// application's own loop: a key goes to the window in front (the one last
// clicked) and there to its focused field only; the first click on a window
// behind another one brings it forward and acts.
#include "canvas/CanvasKit.h"

#include <functional>
#include <string>

#include "app/Services.h"
#include "label/LabelSetup.h"

namespace {

// A barcode item on the label, selected, beside the settings window. A click
// is posted where the window clicked shows (no other window above it there).
class WindowKeys : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    Tool(2, 2);  // barcode
    Click(At(40, 40));
    ASSERT_EQ(labelBack.topItem, 0);
  }
  // The label setup screen, on its measurements with their fields.
  static void OpenSetup() {
    glablayer = 0;
    QvOpenLabelSetupWindow();
    ASSERT_TRUE(LabelWin);
    Pump();
  }
  void TearDown() override {
    QvCloseLabelSetupWindow();
    CanvasTest::TearDown();
  }

 public:
  static void ClickIn(WindowPtr w, Point p) {
    QvPostMouseDown(w, p, 0);
    QvPostMouseUp(w, p, 0);
    Pump();
  }
  static Point Middle(const Rect& r) { return Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)}; }
  static TEHandle SetupField() { return TELocal[kFieldLabelWidth]; }
  static std::string FieldText(TEHandle te) {
    char text[256];
    QvFieldText(te, text, sizeof text);
    return text;
  }
};

// A window that takes keys: how a click brings it forward, a key for it,
// and what the key changed there (compared before and after).
struct KeyWindow {
  const char* name;
  std::function<void()> bringForward;
  unsigned char key;
  std::function<std::string()> state;
};

std::vector<KeyWindow> KeyWindows() {
  return {
      {"settings window's code field", [] { WindowKeys::ClickField(TEH); }, 8,
       [] { return WindowKeys::Text(TEH); }},
      {"canvas", [] { WindowKeys::Click(WindowKeys::At(45, 45)); }, 29,  // right arrow: moves the item
       [] { return std::to_string(WindowKeys::Item(0).itRect.left); }},
      {"label setup's field",
       [] {
         WindowKeys::ClickIn(LabelWin, WindowKeys::Middle(QvLabelSetupWindowLayout().fields[kFieldLabelWidth]));
         WindowKeys::Key(8);  // the field's number, selected by the click, goes
       },
       '3', [] { return WindowKeys::FieldText(WindowKeys::SetupField()); }},
  };
}

TEST_F(WindowKeys, AKeyReachesOnlyTheWindowInFront) {
  OpenSetup();
  const std::vector<KeyWindow> windows = KeyWindows();
  for (const KeyWindow& target : windows) {
    for (const KeyWindow& other : windows) {
      // The canvas in front takes Backspace as its own: it deletes the
      // selected item (the editing test below has the field's side).
      if (&other == &target || (target.key == 8 && std::string(other.name) == "canvas")) continue;
      SCOPED_TRACE(std::string(target.name) + " behind the " + other.name);
      target.bringForward();
      other.bringForward();
      const std::string before = target.state();
      Key(target.key);
      EXPECT_EQ(target.state(), before) << "the key reached a window behind";
      EXPECT_EQ(labelBack.topItem, 0);
      target.bringForward();
      const std::string behind = target.state();
      Key(target.key);
      EXPECT_NE(target.state(), behind) << "the key did not reach the window in front";
    }
  }
}

TEST_F(WindowKeys, EditingKeysInTheCodeFieldEditTheFieldOnly) {
  Click(At(45, 45));
  Tool(1, 1);  // a text item beside the barcode
  Tool(2, 1);
  Click(At(40, 120));
  ASSERT_EQ(labelBack.topItem, 1);
  Click(At(45, 45));  // the barcode again
  ClickField(TEH);
  const std::string code = Text(TEH);
  ASSERT_FALSE(code.empty());
  // End, Backspace, arrows and Delete: the field's caret and text.
  for (unsigned char k : {kEndKey, static_cast<unsigned char>(8), static_cast<unsigned char>(28),
                          static_cast<unsigned char>(29), static_cast<unsigned char>(127), kHomeKey,
                          static_cast<unsigned char>(127)})
    Key(k);
  EXPECT_EQ(Text(TEH), code.substr(1, code.size() - 2)) << "End, Backspace; Home, Delete";
  EXPECT_EQ(labelBack.topItem, 1) << "an item went with a key meant for the field";
  // Ctrl-A selects the field's text, not the canvas's items.
  Key('a', cmdKey);
  EXPECT_EQ(Item(1).selected, 0);
  Key(8);
  EXPECT_EQ(Text(TEH), "");
  EXPECT_EQ(labelBack.topItem, 1);
  // On the canvas, with no field being edited, Ctrl-A is the canvas's own.
  Click(At(200, 140));
  Key('a', cmdKey);
  EXPECT_EQ(Item(0).selected, 1);
  EXPECT_EQ(Item(1).selected, 1);
}

// A click on a window behind another: what it must have done.
struct FirstClick {
  const char* name;
  std::function<void()> click;
  std::function<bool()> acted;
};

TEST_F(WindowKeys, TheFirstClickOnAWindowBehindActs) {
  OpenSetup();
  QvShowHelp();
  Pump();
  // The help window where no other window lies.
  ASSERT_TRUE(QvHelpWindow());
  MoveWindow(QvHelpWindow(), 700, 600, false);
  const Point helpText{20, 20};
  const FirstClick cases[] = {
      {"tool palette", [] { WindowKeys::Tool(2, 3, 5); }, [] { return pTool == kItemOval; }},
      {"canvas item", [] { WindowKeys::Click(WindowKeys::At(45, 45)); }, [] { return WindowKeys::Item(0).selected == 1; }},
      {"settings window's tab", [] { WindowKeys::UpperTab(1); }, [] { return background == 1; }},
      {"label setup's tab",
       [] { WindowKeys::ClickIn(LabelWin, WindowKeys::Middle(QvLabelSetupWindowLayout().templatesTab)); },
       [] { return glablayer == 1; }},
      {"help window's Close", [] { WindowKeys::ClickIn(QvHelpWindow(), WindowKeys::Middle(QvHelpCloseButton())); },
       [] { return QvHelpWindow() == nullptr; }},
  };
  for (const FirstClick& c : cases) {
    SCOPED_TRACE(c.name);
    // Another window in front: the help window, or the label setup screen
    // when the help window is the one clicked.
    if (std::string(c.name).find("help") == std::string::npos) {
      ClickIn(QvHelpWindow(), helpText);
      EXPECT_EQ(activeWindow, QvHelpWindow());
    } else {
      ClickIn(LabelWin, Middle(QvLabelSetupWindowLayout().measurementsTab));
      EXPECT_EQ(activeWindow, LabelWin);
    }
    selectAllItems(0);
    pTool = kItemSelect;
    c.click();
    EXPECT_TRUE(c.acted()) << "one click was not enough";
  }
}

}  // namespace
