// The list box: rows numbered from 1, insertion, emptied rows, selection by
// clicks, double clicks, scrolling and disposal.
#include <chrono>
#include <string>
#include <thread>

#include "support/SupportFixture.h"
#include "toolbox/PictureKit.h"

namespace {

class ListBoxTest : public SupportTest {
 protected:
  WindowPtr w = nullptr;
  ListHandle list = nullptr;
  const Rect view{20, 20, 120, 200};
  void SetUp() override {
    SupportTest::SetUp();
    w = Make(100, 100, 260, 160);
    carbSetPort(w);
    list = cListCreateListItem(w, &view);
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override {
    cListDisposeList(list);
    SupportTest::TearDown();
  }
  std::string Cell(short row) {  // 0-based
    char text[300];
    short n = sizeof text;
    LGetCell(text, &n, ::Cell{row, 0}, list);
    return std::string(text, size_t(n));
  }
  short Rows() { return short((*list)->cells.size()); }
  short RowHeight() { return (*list)->cellSize.v; }
  // A click at a local point as the event loop hands it over: the press
  // taken from the queue, then LClick follows it to the release.
  Boolean Click(Point local) {
    QvPostMouseDown(w, local, 0);
    QvPostMouseUp(w, local, 0);
    EventRecord e;
    EXPECT_TRUE(GetNextEvent(mDownMask, &e));
    return LClick(local, 0, list);
  }
  Point RowPoint(short visibleRow) {
    return Point{short(view.top + visibleRow * RowHeight() + RowHeight() / 2), 60};
  }
};

}  // namespace

TEST_F(ListBoxTest, RowsAreInsertedBeforeTheirNumber) {
  cListAddItem(list, 1, "Alpha");
  cListAddItem(list, 2, "Gamma");
  cListAddItem(list, 2, "Beta");     // before Gamma
  cListAddItem(list, 100, "Omega");  // past the end: appended
  cListAddItem(list, 0, "First");    // before row 1
  ASSERT_EQ(Rows(), 5);
  EXPECT_EQ(Cell(0), "First");
  EXPECT_EQ(Cell(1), "Alpha");
  EXPECT_EQ(Cell(2), "Beta");
  EXPECT_EQ(Cell(3), "Gamma");
  EXPECT_EQ(Cell(4), "Omega");
  cListDeleteItem(list, 3);  // the text goes, the row stays
  EXPECT_EQ(Rows(), 5);
  EXPECT_EQ(Cell(2), "");
  EXPECT_EQ(Cell(3), "Gamma");
  cListDeleteItem(list, 9);  // no such row: nothing happens
  EXPECT_EQ(Rows(), 5);
  const std::string longText(400, 'x');
  cListAddItem(list, 1, longText.c_str());
  EXPECT_EQ(Cell(0), std::string(255, 'x'));
}

TEST_F(ListBoxTest, ClicksSelectAndDoubleClicksAreSeen) {
  for (const char* t : {"Alpha", "Beta", "Gamma"}) cListAddItem(list, 100, t);
  EXPECT_EQ(cListGetIndex(list), -1);
  EXPECT_FALSE(Click(RowPoint(1)));
  EXPECT_EQ(cListGetIndex(list), 1);
  EXPECT_EQ(cListClick(list), 1);
  QvSaveWindowPNG(w, Png("listbox").c_str());
  const GrafPtr p = GetWindowPort(w);
  EXPECT_EQ(qdtest::Pixel(p, 180, RowPoint(1).v), 0xB3D7FFu);  // the selected row
  EXPECT_EQ(qdtest::Pixel(p, 180, RowPoint(0).v), 0xFFFFFFu);
  EXPECT_GT(qdtest::InkOf(p, Rect{view.top, view.left, short(view.top + RowHeight()), view.right}).count, 0);
  EXPECT_TRUE(Click(RowPoint(1)));  // the second click on the same row
  EXPECT_FALSE(Click(RowPoint(0)));
  EXPECT_EQ(cListGetIndex(list), 0);
  EXPECT_FALSE(Click(RowPoint(5)));  // below the last row: nothing selected
  EXPECT_EQ(cListGetIndex(list), -1);
}

// Whether two clicks make a double click depends on when the user made them,
// not on when the program got round to them: a quick double click handled
// late by a busy program is one, two clicks far apart are two however
// quickly they are handled.
TEST_F(ListBoxTest, ADoubleClickIsTimedAsTheUserMadeIt) {
  for (const char* t : {"Alpha", "Beta"}) cListAddItem(list, 100, t);
  const Point row = RowPoint(1);
  // The user's second click comes at once after the first; the program takes
  // it only after a while.
  QvPostMouseDown(w, row, 0);
  QvPostMouseUp(w, row, 0);
  QvPostMouseDown(w, row, 0);
  QvPostMouseUp(w, row, 0);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_FALSE(LClick(row, 0, list));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // busy
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_TRUE(LClick(row, 0, list)) << "a quick double click handled late was taken for two clicks";
  // Two clicks the user made 0.7 s apart, each handled at once.
  EXPECT_FALSE(Click(row));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_FALSE(Click(row)) << "two clicks far apart were taken for a double click";
}

TEST_F(ListBoxTest, ScrollBarMovesThroughLongLists) {
  for (int i = 1; i <= 30; ++i) cListAddItem(list, 100, ("Row " + std::to_string(i)).c_str());
  const short visible = short((view.bottom - view.top) / RowHeight());
  ControlHandle bar = (*list)->vScroll;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetControlMaximum(bar), 30 - visible);
  // A click in the page-down part, low in the bar.
  const Rect r = (*bar)->contrlRect;
  Click(Point{short(r.bottom - 24), short((r.left + r.right) / 2)});
  EXPECT_EQ((*list)->topRow, visible - 1);
  EXPECT_EQ(GetControlValue(bar), visible - 1);
  // A click in the first visible row now selects the row shown there.
  Click(RowPoint(0));
  EXPECT_EQ(cListGetIndex(list), visible - 1);
}

TEST_F(ListBoxTest, DisposingTakesTheScrollBarAlong) {
  EXPECT_EQ(QvCountControls(w), 1);
  cListDisposeList(list);
  list = nullptr;
  EXPECT_EQ(QvCountControls(w), 0);
  cListDisposeList(nullptr);
  EXPECT_EQ(cListGetIndex(nullptr), -1);
}
