// Creating, selecting, dragging, resizing, turning and locking items on the
// label canvas, by posted mouse events only; after each gesture the item
// rectangles and the saved canvas picture.
#include "canvas/CanvasKit.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "label/LabelFile.h"

namespace {

// Makes a frame rectangle from label point (l, t) to (r, b) with the palette.
void MakeFrame(int l, int t, int r, int b) {
  CanvasTest::Tool(1, 3, 5);  // frame rectangle
  CanvasTest::Drag(CanvasTest::At(l, t), CanvasTest::At(r, b));
}

}  // namespace

struct ToolCase {
  const char* name;
  int column, row, dx;
  int kind;
};

TEST_F(CanvasTest, EveryToolMakesItsItemFromTheDraggedRectangle) {
  const ToolCase cases[] = {
      {"frame", 1, 3, 5, kItemRect},         {"filled-rect", 1, 3, 17, kItemRectFilled},
      {"oval", 2, 3, 5, kItemOval},          {"filled-oval", 2, 3, 17, kItemOvalFilled},
      {"round", 1, 4, 5, kItemRoundRect},    {"filled-round", 1, 4, 17, kItemRoundRectFilled},
      {"line", 2, 4, 10, kItemLine},         {"cell-10", 2, 5, 10, kItemRoundRect},
  };
  int n = 0;
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    Tool(c.column, c.row, c.dx);
    EXPECT_EQ(pTool, c.kind);
    Drag(At(20, 30), At(120, 90));
    ASSERT_EQ(labelBack.topItem, n);
    EXPECT_EQ(Item(n).iteTyp, c.kind);
    EXPECT_EQ(Item(n).itRect, R(20, 30, 120, 90));
    EXPECT_EQ(Item(n).selected, 1);
    EXPECT_GE(Item(n).line, 1) << "a new frame or line is at least one point wide";
    EXPECT_EQ(pTool, kItemSelect) << "the tool returns to select";
    Save(std::string("tool-") + c.name);
    ++n;
  }
  // Filled shapes are opaque, frames transparent.
  EXPECT_EQ(Item(0).transpar_ent, 1);
  EXPECT_EQ(Item(1).transpar_ent, 0);
}

TEST_F(CanvasTest, ALineKeepsItsDirection) {
  Tool(2, 4);
  Drag(At(120, 20), At(20, 90));
  ASSERT_EQ(labelBack.topItem, 0);
  EXPECT_EQ(Item(0).itRect, R(120, 20, 20, 90));
}

TEST_F(CanvasTest, TextToolGivesASmallRectangleItsMinimumSize) {
  Tool(2, 1);
  EXPECT_EQ(pTool, kItemText);
  Drag(At(40, 40), At(43, 43));
  ASSERT_EQ(labelBack.topItem, 0);
  EXPECT_EQ(Item(0).iteTyp, kItemText);
  EXPECT_EQ(Item(0).itRect, R(40, 40, 140, 68)) << "100 points wide, 2 x 12 + 4 high";
  Save("text");
}

// Text typed into the settings window's text field shows on the canvas as
// it is typed, with no click anywhere after it.
TEST_F(CanvasTest, TextTypedInTheSettingsWindowShowsOnTheCanvasAtOnce) {
  Tool(2, 1);
  Drag(At(40, 40), At(43, 43));
  ASSERT_EQ(labelBack.topItem, 0);
  ASSERT_EQ(curIteTyp, 4);
  auto ink = [] {
    // Inside the item's box, clear of its handles at the corners.
    const Point from = At(44, 44), to = At(136, 64);
    int dark = 0;
    for (short v = from.v; v < to.v; ++v)
      for (short h = from.h; h < to.h; ++h) dark += Pixel(Point{v, h}) < 96;
    return dark;
  };
  const int before = ink();
  ClickField(TETe1[0]);
  Type("Hello");
  EXPECT_GT(ink(), before + 20) << "the canvas does not show the text typed";
  Save("text-typed");
}

TEST_F(CanvasTest, BarcodeToolSizesTheItemToItsSymbol) {
  Tool(2, 2);
  EXPECT_EQ(pTool, kItemBarcode);
  Drag(At(10, 10), At(30, 30));
  ASSERT_EQ(labelBack.topItem, 0);
  const LabelItem& it = Item(0);
  EXPECT_EQ(it.iteTyp, kItemBarcode);
  EXPECT_EQ(it.itRect.left, 10);
  EXPECT_EQ(it.itRect.top, 10);
  // An EAN-13 at 100 % is about 37 x 26 mm: far larger than the 20 points dragged.
  EXPECT_GT(it.itRect.right - it.itRect.left, 90);
  EXPECT_GT(it.itRect.bottom - it.itRect.top, 60);
  Save("barcode");
}

TEST_F(CanvasTest, AClickWithAShapeToolMakesNothing) {
  for (int column : {1, 2}) {
    Tool(column, column == 1 ? 3 : 4);  // frame, line
    Click(At(50, 50));
    EXPECT_EQ(labelBack.topItem, -1);
    EXPECT_EQ(pTool, kItemSelect);
  }
}

TEST_F(CanvasTest, ClickSelectsAndShiftClickAdds) {
  MakeFrame(10, 10, 60, 50);
  MakeFrame(100, 10, 160, 50);
  Click(At(120, 120));  // empty: everything deselected
  EXPECT_EQ(Item(0).selected, 0);
  EXPECT_EQ(Item(1).selected, 0);
  Click(At(30, 30));
  EXPECT_EQ(Item(0).selected, 1);
  EXPECT_EQ(Item(1).selected, 0);
  Click(At(130, 30), shiftKey);
  EXPECT_EQ(Item(0).selected, 1);
  EXPECT_EQ(Item(1).selected, 1);
  const std::string png = Save("two-selected");
  // The handles of both items are painted black, reaching 2 pixels past
  // the frames: top-left, bottom-right and top-middle of the first,
  // right-middle and bottom-middle of the second.
  auto off = [](Point p, int dh, int dv) { return Point{short(p.v + dv), short(p.h + dh)}; };
  const Point handles[] = {off(At(10, 10), -2, -2), off(At(60, 50), 1, 1), off(At(35, 10), 0, -2),
                           off(At(160, 30), 1, 0), off(At(130, 50), 0, 1)};
  for (Point p : handles) EXPECT_LT(Pixel(p), 64) << p.h << "," << p.v << " in " << png;
  // A click on one member of the selection deselects it alone.
  Click(At(30, 30));
  EXPECT_EQ(Item(0).selected, 0);
  EXPECT_EQ(Item(1).selected, 1);
  EXPECT_GT(Pixel(handles[2]), 64) << "the middle handle went with the selection";
}

TEST_F(CanvasTest, MarqueeSelectsTheItemsWhollyInside) {
  MakeFrame(10, 10, 60, 50);
  MakeFrame(100, 10, 160, 50);
  MakeFrame(40, 80, 200, 120);
  Click(At(230, 140));
  Drag(At(5, 5), At(170, 60));
  EXPECT_EQ(Item(0).selected, 1);
  EXPECT_EQ(Item(1).selected, 1);
  EXPECT_EQ(Item(2).selected, 0) << "only partly inside";
  Save("marquee");
}

// A marquee whose edge lies exactly on an edge of an item takes the item; a
// marquee whose edge is one point inside the item does not. Each marquee is
// pressed where no item is and released at its opposite corner.
TEST_F(CanvasTest, AMarqueeWhoseEdgeLiesOnAnItemsEdgeSelectsIt) {
  MakeFrame(40, 30, 100, 80);
  struct Case {
    const char* name;
    int pressX, pressY, releaseX, releaseY;
    bool selected;
  };
  const Case cases[] = {
      {"left edge on the item's", 40, 90, 120, 20, true},   {"top edge on the item's", 120, 30, 30, 90, true},
      {"right edge on the item's", 100, 90, 30, 20, true},  {"bottom edge on the item's", 120, 80, 30, 20, true},
      {"left edge a point inside", 41, 90, 120, 20, false}, {"top edge a point inside", 120, 31, 30, 90, false},
      {"right edge a point inside", 99, 90, 30, 20, false}, {"bottom edge a point inside", 120, 79, 30, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Click(At(230, 140));
    ASSERT_EQ(Item(0).selected, 0);
    Drag(At(c.pressX, c.pressY), At(c.releaseX, c.releaseY));
    EXPECT_EQ(Item(0).selected, c.selected ? 1 : 0);
    EXPECT_EQ(Item(0).itRect, R(40, 30, 100, 80)) << "the marquee moves nothing";
  }
}

TEST_F(CanvasTest, DraggingMovesTheSelectionAndShiftLocksAnAxis) {
  struct Case {
    const char* name;
    EventModifiers modifiers;
    int dx, dy;
    Rect expected;
  } cases[] = {
      {"free", 0, 30, 20, R(40, 40, 90, 80)},
      {"shift-horizontal", shiftKey, 30, 10, R(40, 20, 90, 60)},
      {"shift-vertical", shiftKey, 5, 40, R(10, 60, 60, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFrame(10, 20, 60, 60);
    const int n = labelBack.topItem;
    Click(At(230, 140));
    // The first move decides the axis under Shift: it goes the way of the drag.
    Drag(At(35, 20), At(35 + c.dx, 20 + c.dy), c.modifiers, 1);
    EXPECT_EQ(Item(n).itRect, c.expected);
    Save(std::string("drag-") + c.name);
    deleteAllItems(labelParts, &labelBack);
  }
}

TEST_F(CanvasTest, ADragAtTwiceTheZoomMovesHalfAsManyPoints) {
  MakeFrame(10, 20, 60, 60);
  labelDesc.zoom = 200;
  Click(At(230, 140));
  const Point from = At(35, 20);
  Drag(from, Point{from.v, short(from.h + 30)});
  EXPECT_EQ(Item(0).itRect, R(25, 20, 75, 60));
}

TEST_F(CanvasTest, ADragStopsWhereTheItemRecordEnds) {
  MakeFrame(10, 20, 60, 60);
  labelDesc.zoom = 1000;
  Click(At(100, 100));
  // Far to the left and up, many times: the item keeps its size and stays
  // within the coordinates an item can hold.
  for (int i = 0; i < 8; ++i) {
    const Point from = At(Item(0).itRect.left + 2, Item(0).itRect.top);
    Drag(from, Point{short(from.v - 30000), short(from.h - 30000)}, 0, 1);
  }
  const Rect r = Item(0).itRect;
  EXPECT_EQ(r.right - r.left, 50);
  EXPECT_EQ(r.bottom - r.top, 40);
  EXPECT_GE(r.left, -kItemCoordLimit);
  EXPECT_GE(r.top, -kItemCoordLimit);
}

TEST_F(CanvasTest, EachOfTheEightHandlesResizes) {
  struct Case {
    int hx, hy;  // the handle, label points
    Rect expected;
  } cases[] = {
      {40, 40, R(30, 30, 120, 100)},  {120, 40, R(40, 30, 130, 100)}, {40, 100, R(30, 40, 120, 110)},
      {120, 100, R(40, 40, 130, 110)}, {40, 70, R(30, 40, 120, 100)},  {120, 70, R(40, 40, 130, 100)},
      {80, 40, R(40, 30, 120, 100)},   {80, 100, R(40, 40, 120, 110)},
  };
  int handle = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(handle++);
    MakeFrame(40, 40, 120, 100);  // selected as made
    const int n = labelBack.topItem;
    Drag(At(c.hx, c.hy), At(c.hx + (c.hx == 40 ? -10 : c.hx == 120 ? 10 : 0), c.hy + (c.hy == 40 ? -10 : c.hy == 100 ? 10 : 0)));
    EXPECT_EQ(Item(n).itRect, c.expected);
    deleteAllItems(labelParts, &labelBack);
  }
}

TEST_F(CanvasTest, AnEdgeDraggedPastTheOtherIsStoredInverted) {
  MakeFrame(40, 40, 120, 100);
  Drag(At(120, 70), At(20, 70));
  EXPECT_EQ(Item(0).itRect, R(40, 40, 20, 100));
  Save("inverted");
}

TEST_F(CanvasTest, RotateCellTurnsTheSelectedTextItem) {
  Tool(2, 1);
  Drag(At(40, 40), At(140, 60));
  ASSERT_EQ(Item(0).selected, 1);
  for (int turn : {90, 180, 270, 0}) {
    Tool(1, 5);
    EXPECT_EQ(pTool, kItemSelect);
    EXPECT_EQ((Item(0).orientBits >> 1) & 0x3FF, turn);
    if (turn == 90) {
      const std::string png = Save("turned");
      // The handles of the turned box: 20 wide and 100 high about its centre.
      EXPECT_LT(Pixel(At(80, 0)), 64) << png;
      EXPECT_LT(Pixel(At(100, 100)), 64) << png;
    }
  }
}

TEST_F(CanvasTest, LockedItemsNeitherMoveNorResize) {
  MakeFrame(40, 40, 120, 100);
  const Point lock{170, 20};
  QvPostMouseDown(ToolWin, lock, 0);
  QvPostMouseUp(ToolWin, lock, 0);
  Pump();
  EXPECT_EQ(iLock, 1);
  Drag(At(120, 100), At(150, 130));  // the corner handle
  EXPECT_EQ(Item(0).itRect, R(40, 40, 120, 100));
  EXPECT_EQ(Item(0).selected, 0) << "a press only toggles the selection";
  Drag(At(80, 40), At(100, 60));  // the frame
  EXPECT_EQ(Item(0).itRect, R(40, 40, 120, 100));
  EXPECT_EQ(Item(0).selected, 1);
}

TEST_F(CanvasTest, ArrowsNudgeAndDeleteRemovesTheSelection) {
  MakeFrame(40, 40, 120, 100);
  MakeFrame(130, 40, 160, 100);
  Click(At(80, 40), shiftKey);
  ASSERT_EQ(Item(0).selected, 1);
  ASSERT_EQ(Item(1).selected, 1);
  Key(29);
  Key(31);
  EXPECT_EQ(Item(0).itRect, R(41, 41, 121, 101));
  EXPECT_EQ(Item(1).itRect, R(131, 41, 161, 101));
  Key(8);
  EXPECT_EQ(labelBack.topItem, -1);
}

TEST_F(CanvasTest, GridSnapsToTheZoomedStep) {
  gridOn = 1;
  labelDesc.zoom = 150;
  labelDesc.originX = labelDesc.originY = 30;  // on the grid
  Point p{short(20 + 50 + 7), 37};
  GetGridPoint(&p);
  EXPECT_EQ(p.h, 30);
  EXPECT_EQ(p.v, 75);
  labelDesc.zoom = 50;
  p = Point{-7, 37};
  GetGridPoint(&p);
  EXPECT_EQ(p.h, 35);
  EXPECT_EQ(p.v, -5) << "a negative coordinate moves toward zero";
}

TEST_F(CanvasTest, ZoomButtonsStayBetween50And1000) {
  short W = 0, H = 0;
  Rect all;
  GetWindowPortBounds(disp2, &all);
  W = all.right;
  H = all.bottom;
  (void)W;
  for (int i = 0; i < 3; ++i) Click(Point{short(H - 8), 8});
  EXPECT_EQ(labelDesc.zoom, 50);
  labelDesc.zoom = 1000;
  Click(Point{short(H - 8), 24});
  EXPECT_EQ(labelDesc.zoom, 1000);
  Click(Point{short(H - 8), 8});
  EXPECT_EQ(labelDesc.zoom, 950);
}

TEST_F(CanvasTest, TheHundredAndFirstItemIsRefused) {
  for (int i = 0; i < kMaxLabelItems; ++i) ASSERT_EQ(addLabelItem(), 0);
  Tool(1, 3, 5);
  Drag(At(20, 20), At(60, 60));
  EXPECT_EQ(labelBack.topItem, kMaxLabelItems - 1);
  EXPECT_EQ(pTool, kItemSelect);
}

TEST_F(CanvasTest, GuideLayerItemsGoBehindAndOnlyThemCanBeHit) {
  MakeFrame(10, 10, 60, 50);
  guideLayer = 1;
  MakeFrame(20, 20, 70, 60);
  ASSERT_EQ(labelBack.topItem, 1);
  EXPECT_NE(Item(0).layerBits & 0x20, 0) << "the guide item went to the back";
  EXPECT_EQ(Item(0).selected, 1);
  EXPECT_EQ(Item(1).selected, 0);
  selectAllItems(0);
  EXPECT_EQ(findLabelItem(Point{short(At(15, 15).v - offbar), At(15, 15).h}), -1);
  EXPECT_EQ(findLabelItem(Point{short(At(65, 55).v - offbar), At(65, 55).h}), 0);
}

TEST_F(CanvasTest, CloseBoxReturnsToSingleCodeMode) {
  MakeFrame(10, 10, 60, 50);
  labelDesc.zoom = 200;
  const Rect goAway = QvGoAwayRect(disp2);
  const Point box{short((goAway.top + goAway.bottom) / 2), short((goAway.left + goAway.right) / 2)};
  QvPostMouseDown(nullptr, box, 0);
  QvPostMouseUp(nullptr, box, 0);
  Pump();
  EXPECT_EQ(disp2, nullptr);
  EXPECT_EQ(labelBack.topItem, -1);
  EXPECT_EQ(labelBack.labelWidth, 0);
  EXPECT_EQ(labelDesc.zoom, 100);
}

// A label of a barcode, a text and an oval made with the palette; its label
// file is the one the canvas screenshot of docs/ opens.
TEST_F(CanvasTest, AThreeItemLabel) {
  Tool(2, 2);
  Drag(At(15, 15), At(30, 30));
  Tool(2, 1);
  Drag(At(150, 20), At(240, 40));
  static const char kText[] = "Best before";
  setTextItemsText(kText, sizeof kText - 1);  // as typed into the text field
  Tool(2, 3, 5);
  Drag(At(150, 60), At(235, 135));
  ASSERT_EQ(labelBack.topItem, 2);
  EXPECT_EQ(Item(0).iteTyp, kItemBarcode);
  EXPECT_EQ(Item(1).iteTyp, kItemText);
  EXPECT_EQ(Item(2).iteTyp, kItemOval);
  EXPECT_EQ(Item(2).selected, 1);
  Save("three-items");
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  FILE* f = std::fopen((qvtest::OutDir() + "/canvas-three-items.labl").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}
