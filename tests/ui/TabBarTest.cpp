// The command tab bar: where it opens, what it draws, and which File command
// each place of it runs, driven by posted mouse events through the
// application's event loop.
#include <gtest/gtest.h>

#include <vector>

#include "SettingsKit.h"
#include "common/Elements.h"
#include "common/Ghostscript.h"
#include "toolbox/Drawing.h"
#include "toolbox/HighLevelEvents.h"
#include "ui/TabBar.h"

using namespace qvtest;

namespace {

std::vector<int> gItems;

class TabBarTest : public SettingsWindowTest {
 protected:
  void SetUp() override {
    SettingsWindowTest::SetUp();
    gItems.clear();
    ShowTabWin();
    Pump();
    ASSERT_TRUE(TabWin);
  }
  static void ClickBar(short h, short v) {
    QvPostMouseDown(TabWin, Point{v, h}, 0);
    QvPostMouseUp(TabWin, Point{v, h}, 0);
    Pump();
  }
  static void Record() {
    QvSetTabBarHooks({[](int item) {
      gItems.push_back(item);
      return 1;
    }});
  }
  // Darkness of the bar's pixel at a local point, from the saved PNG.
  static int Pixel(const Bitmap& b, int h, int v) { return b.at(h, v); }
};

TEST_F(TabBarTest, OpensAtTheFootOfTheDesktopWithItsSevenTabs) {
  const Rect s = QvDesktopBounds();
  const Rect c = QvContentRect(TabWin);
  EXPECT_EQ(c.left, s.left + 200);
  EXPECT_EQ(c.top, s.bottom - 48);
  EXPECT_EQ(c.right - c.left, 324);
  EXPECT_EQ(c.bottom - c.top, 29);
  EXPECT_EQ(GetWRefCon(TabWin), 1);  // floating

  const std::string path = OutDir() + "/ui-tabbar.png";
  ASSERT_TRUE(QvSaveWindowPNG(TabWin, path.c_str()));
  Bitmap b;
  ASSERT_TRUE(ReadPngGray(path, &b));
  ASSERT_EQ(b.width, 324);
  // The upper edge from (5, 5) to (320, 5) and the left edge down to 23;
  // each tab's lower edge along y 23 and its title between.
  for (int h : {5, 100, 320}) EXPECT_LT(Pixel(b, h, 5), 64) << h;
  for (int v : {5, 15, 23}) EXPECT_LT(Pixel(b, 5, v), 64) << v;
  for (int t = 0; t < 7; ++t) {
    SCOPED_TRACE(t);
    EXPECT_LT(Pixel(b, 5 + 45 * t + 10, 23), 64);
    int ink = 0;
    for (int v = 8; v < 22; ++v)
      for (int h = 5 + 45 * t + 4; h < 5 + 45 * t + 36; ++h) ink += Pixel(b, h, v) < 128;
    EXPECT_GT(ink, 10);  // the tab's title
  }
  // Redrawn whole when the window asks for it.
  SetPort(GetWindowPort(TabWin));
  Rect all;
  GetWindowPortBounds(TabWin, &all);
  PaintRect(&all);
  InvalWindowRect(TabWin, &all);
  Pump();
  const std::string again = OutDir() + "/ui-tabbar-updated.png";
  ASSERT_TRUE(QvSaveWindowPNG(TabWin, again.c_str()));
  Bitmap updated;
  ASSERT_TRUE(ReadPngGray(again, &updated));
  EXPECT_EQ(updated.px, b.px);
}

TEST_F(TabBarTest, EachPlaceRunsItsFileCommand) {
  Record();
  const struct {
    short h;
    int item;
  } cases[] = {
      {1, 14},    // the margin left of the first tab counts as quit
      {30, 14},   {50, 1},  {94, 1},  {95, 2},  {139, 2}, {140, 9}, {184, 9},
      {185, 3},   {229, 3}, {230, 5}, {274, 5}, {275, 11}, {319, 11},
      {322, 12},  // right of the last tab: print from the preview
  };
  for (const auto& c : cases) {
    gItems.clear();
    ClickBar(c.h, 15);
    EXPECT_EQ(gItems, std::vector<int>{c.item}) << c.h;
  }
}

TEST_F(TabBarTest, QuitTabEndsTheLoopAndTheSideBarDrags) {
  // The side title bar moves the window and runs nothing.
  Record();
  const Rect before = QvContentRect(TabWin);
  QvPostMouseDown(TabWin, Point{10, -5}, 0);
  QvPostMouseMove(TabWin, Point{-90, 35});
  QvPostMouseUp(TabWin, Point{-90, 35}, 0);
  Pump();
  const Rect after = QvContentRect(TabWin);
  EXPECT_EQ(after.left - before.left, 40);
  EXPECT_EQ(after.top - before.top, -100);
  EXPECT_TRUE(gItems.empty());

  // The shell's own File commands: the quit tab ends the loop.
  QvConnectFloors();
  ASSERT_EQ(gRunning, 0);
  ClickBar(20, 15);
  EXPECT_EQ(gRunning, -1);
}

// An opened label file brings the bar, once; a hidden interface does not.
TEST_F(SettingsWindowTest, OpeningALabelFileOpensTheTabBarOnce) {
  const std::string sheet = std::string(QV_FIXTURES) + "/label/sheet.lbl";
  AppleEvent reply;
  hideIF = 1;
  EXPECT_EQ(QvDispatchAppleEvent(TextEvent(kCoreEventClass, kAEOpenDocuments, sheet), &reply), noErr);
  EXPECT_FALSE(TabWin);
  hideIF = 0;
  EXPECT_EQ(QvDispatchAppleEvent(TextEvent(kCoreEventClass, kAEOpenDocuments, sheet), &reply), noErr);
  WindowPtr bar = TabWin;
  ASSERT_TRUE(bar);
  EXPECT_EQ(QvDispatchAppleEvent(TextEvent(kCoreEventClass, kAEOpenDocuments, sheet), &reply), noErr);
  EXPECT_EQ(TabWin, bar);
}

}  // namespace
