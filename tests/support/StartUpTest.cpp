// Start-up and shut-down steps, menu upkeep and the help screen's frame.
#include <algorithm>
#include <string>

#include "label/LabelItems.h"
#include "support/SupportFixture.h"
#include "toolbox/Cursors.h"
#include "toolbox/Menus.h"
#include "toolbox/PictureKit.h"

namespace {

std::string ItemText(MenuHandle m, short item) {
  Str255 text;
  GetMenuItemText(m, item, text);
  return std::string(reinterpret_cast<char*>(text + 1), text[0]);
}

}  // namespace

class StartUpTest : public SupportTest {};

TEST_F(StartUpTest, InitializeBuildsTheMenuBar) {
  wp = Make(100, 100, 640, 300, 1);
  QvSetMenuBarWindow(wp, kQvMenuBarHeight);
  // The slot, the table entries and the cursor are given stale values first, so that the checks
  // after Initialize show a real reset and not a state that was clean already.
  win[3] = wp;
  TESt[9] = 4;
  TESt[12] = 4;  // beyond the entries start-up clears
  SetThemeCursor(kThemeWatchCursor);
  EXPECT_EQ(Initialize(), 0);
  EXPECT_EQ(QvCurrentCursor(), kThemeArrowCursor);
  EXPECT_EQ(win[3], nullptr);
  EXPECT_EQ(TESt[9], 0);
  EXPECT_EQ(TESt[12], 4);
  EXPECT_EQ(scrollProcPtr, scrollProc);

  // The bar, left to right: Apple, File, Edit, View, the code menus, Help last.
  const short order[] = {128, 129, 130, 134, 144, 131};
  // Starting at -1 lets a first title at 0 pass. After that each left edge must lie strictly
  // beyond the one before, which proves the order on the bar.
  short lastLeft = -1;
  for (short id : order) {
    const Rect title = QvMenuTitleRect(id);
    EXPECT_FALSE(EmptyRect(&title)) << id;
    EXPECT_GT(title.left, lastLeft) << id;
    lastLeft = title.left;
  }
  const Rect submenuTitle = QvMenuTitleRect(143);
  EXPECT_TRUE(EmptyRect(&submenuTitle));  // a submenu, not in the bar
  EXPECT_NE(GetMenuHandle(143), nullptr);
  EXPECT_EQ(myMenus[0], GetMenuHandle(128));
  EXPECT_EQ(myMenus[1], GetMenuHandle(129));
  EXPECT_EQ(myMenus[2], GetMenuHandle(130));
  // The indexes of myMenus do not follow the bar: Help stands last there but has index 3, ahead of
  // menu 134 at index 4.
  EXPECT_EQ(myMenus[3], GetMenuHandle(131));
  EXPECT_EQ(myMenus[4], GetMenuHandle(134));
  const short help = CountMenuItems(myMenus[3]);
  EXPECT_EQ(ItemText(myMenus[3], help), "Welcome To Quorvel");
  EXPECT_TRUE(QvSavePortPNG(QvMenuBarPort(), Png("menu-bar").c_str()));
}

TEST_F(StartUpTest, MaintainMenusEnablesEditItems) {
  SetUpMenus();
  MenuHandle edit = myMenus[2];
  ASSERT_NE(edit, nullptr);
  // Menu items are numbered from 1 and the vector behind them from 0, hence the subtraction.
  auto enabled = [&](short item) { return (*edit)->items[size_t(item - 1)].enabled; };
  auto disableAll = [&] {
    for (short i = 1; i <= CountMenuItems(edit); ++i) DisableMenuItem(edit, i);
  };
  // With everything disabled beforehand, any item found enabled was enabled by MaintainMenus. The
  // same reset precedes the later calls, or their results would mix with earlier ones.
  disableAll();
  MaintainMenus();  // no settings window: undo too
  EXPECT_TRUE(enabled(1));
  EXPECT_TRUE(enabled(3) && enabled(4) && enabled(6));
  EXPECT_FALSE(enabled(5));  // nothing is disabled or enabled beyond these

  wp = Make(100, 100, 300, 200, 1);
  disableAll();
  MaintainMenus();
  EXPECT_FALSE(enabled(1));
  EXPECT_TRUE(enabled(3) && enabled(4) && enabled(6));

  // wp still exists but is no longer in front. Item 1 being enabled again shows that the front
  // window decides, not whether wp is there.
  WindowPtr other = Make(500, 500, 100, 100);
  ASSERT_EQ(FrontWindow(), other);
  disableAll();
  MaintainMenus();
  EXPECT_TRUE(enabled(1));
}

// Only wp and ToolWin are made among the windows checked for nullptr below, so the clean-up also
// has to pass over references that hold no window.
TEST_F(StartUpTest, CleanUpDisposesOnlyWhatExists) {
  wp = Make(100, 100, 300, 200, 1);
  ToolWin = Make(10, 40, 50, 200, 1);
  WindowPtr stranger = Make(600, 600, 50, 50);
  initLabelItems();
  ASSERT_EQ(addLabelItem(), 0);
  // One item puts topItem at 0, and -1 stands for none. The check makes sure there is something to
  // release, without which the later -1 would prove nothing.
  ASSERT_EQ(labelBack.topItem, 0);
  CleanUpApp();
  EXPECT_EQ(wp, nullptr);
  EXPECT_EQ(ToolWin, nullptr);
  EXPECT_EQ(disp2, nullptr);
  EXPECT_EQ(LabelWin, nullptr);
  EXPECT_EQ(PrintWin, nullptr);
  EXPECT_EQ(QvWindowCount(), 1);  // a window no reference names stays
  EXPECT_EQ(GetNextWindow(nullptr), stranger);
  EXPECT_EQ(labelBack.topItem, -1);  // the label items were released
  EXPECT_EQ(labelParts[0], nullptr);
}

TEST_F(StartUpTest, HelpScreenFrame) {
  WindowPtr help = Make(100, 100, 290, 380);
  // InvalHelpRect takes only a rectangle, so the help window has to be in its slot before that
  // call.
  win[kWinSlotHelp] = help;
  drawHelpScreen(help);
  GrafPtr p = GetWindowPort(help);
  QvSaveWindowPNG(help, Png("help-screen").c_str());
  EXPECT_EQ(qdtest::Pixel(p, 5, 100), 0x000000u);     // text panel frame
  EXPECT_EQ(qdtest::Pixel(p, 6, 100), 0xFFFFFFu);     // its light bevel
  EXPECT_EQ(qdtest::Pixel(p, 100, 294), 0x000000u);   // lower panel frame
  EXPECT_EQ(qdtest::Pixel(p, 2, 2), 0xEAEAEAu);       // background grey
  Rect all{0, 0, 380, 290};
  // The whole window is marked as drawn first. Otherwise the update region could still hold older
  // areas, and its bounding box would be larger than the one rectangle invalidated next.
  ValidWindowRect(help, &all);
  Rect r{10, 10, 20, 20};
  InvalHelpRect(&r);
  RgnHandle rgn = NewRgn();
  GetWindowUpdateRgn(help, rgn);
  EXPECT_EQ(qdtest::Str((*rgn)->rgnBBox), qdtest::Str(r));
  DisposeRgn(rgn);
}
