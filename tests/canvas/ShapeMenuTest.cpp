// The shape menu of the tool palette: a shape cell held down pops it up
// beside the cell, and its first item outlines the label with that shape.
// Only posted presses, moves and releases.
#include "canvas/CanvasKit.h"

#include <tuple>

#include "toolbox/Menus.h"

namespace {

Point Centre(const Rect& r) { return Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)}; }

Point PaletteToGlobal(Point local) {
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(ToolWin));
  LocalToGlobal(&local);
  SetPort(saved);
  return local;
}

// Holds the press in a palette cell (column, row; dx pixels right of its
// left edge) past the pop-up's delay, then releases on item of the shape
// menu, or away from the menu when item is 0.
void HoldCell(int column, int row, int dx, short item) {
  const Point cell{short(20 * row + 16), short(20 * column - 14 + dx)};
  QvPostMouseDown(ToolWin, cell, 0);
  QvPostMouseMove(ToolWin, cell);  // still held when pressed
  QvPostMouseMove(ToolWin, cell);  // and after the delay
  MenuHandle shapes = GetMenuHandle(146) ? GetMenuHandle(146) : GetMenu(146);
  ASSERT_NE(shapes, nullptr);
  const Point at = PaletteToGlobal(Point{short(20 * row + 6), 51});
  const Rect frame = QvPopUpFrame(shapes, at.v, at.h, 1);
  // Away: left of the palette, the menu being on its right.
  const Point target =
      item ? Centre(QvMenuItemRect(shapes, frame, item)) : PaletteToGlobal(Point{cell.v, -30});
  QvPostMouseMove(nullptr, target);
  QvPostMouseUp(nullptr, target, 0);
  CanvasTest::Pump();
}

}  // namespace

TEST_F(CanvasTest, AHeldShapeCellOutlinesTheLabelFromItsMenu) {
  // An item made before keeps its selection beside each outline.
  Tool(1, 3, 5);
  Drag(At(20, 30), At(120, 90));
  ASSERT_EQ(labelBack.topItem, 0);
  ASSERT_EQ(Item(0).selected, 1);
  const struct {
    const char* name;
    int column, row, dx;
    int kind;
    int transparent;
  } kCases[] = {
      {"frame", 1, 3, 5, kItemRect, 1},          {"filled-rect", 1, 3, 17, kItemRectFilled, 0},
      {"oval", 2, 3, 5, kItemOval, 1},           {"filled-oval", 2, 3, 17, kItemOvalFilled, 0},
      {"round", 1, 4, 5, kItemRoundRect, 1},     {"filled-round", 1, 4, 17, kItemRoundRectFilled, 0},
      {"cell-10", 2, 5, 10, kItemRoundRect, 1},
  };
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    HoldCell(c.column, c.row, c.dx, 1);
    ++n;
    ASSERT_EQ(labelBack.topItem, n);
    EXPECT_EQ(Item(n).iteTyp, c.kind);
    EXPECT_EQ(Item(n).itRect, R(5, 5, 245, 145)) << "the 250 x 150 label, 5 points inside its edge";
    EXPECT_EQ(Item(n).line, 1);
    EXPECT_EQ(Item(n).transpar_ent, c.transparent);
    EXPECT_EQ(Item(n).selected, 1);
    EXPECT_EQ(Item(0).selected, 1);
    EXPECT_EQ(pTool, kItemSelect) << "the tool returns to select";
  }
  const std::string png = Save("shape-outlines");
  // The frame's edges lie on the outline 5 points inside the label.
  EXPECT_LT(Pixel(At(125, 5)), 128) << png;
  EXPECT_LT(Pixel(At(5, 75)), 128) << png;
}

TEST_F(CanvasTest, TheShapeMenuComesOnlyFromAHeldShapeCell) {
  // Released away from the menu: nothing is added, the shape stays chosen.
  HoldCell(1, 3, 5, 0);
  EXPECT_EQ(labelBack.topItem, -1);
  EXPECT_EQ(pTool, kItemRect);
  // A press let go before the delay chooses the tool and pops up nothing.
  const Point oval{76, 31};
  QvPostMouseDown(ToolWin, oval, 0);
  QvPostMouseMove(ToolWin, oval);
  QvPostMouseUp(ToolWin, oval, 0);
  Pump();
  EXPECT_EQ(pTool, kItemOval);
  EXPECT_EQ(labelBack.topItem, -1);
  // The line and select cells have no shape menu: the release after the
  // hold is only a release.
  for (const auto& [column, row, tool] : {std::tuple{2, 4, kItemLine}, std::tuple{1, 1, kItemSelect}}) {
    HoldCell(column, row, 10, 1);
    EXPECT_EQ(pTool, tool);
    EXPECT_EQ(labelBack.topItem, -1);
  }
}

TEST_F(CanvasTest, AFullLabelGetsNoOutline) {
  for (int i = 0; i < kMaxLabelItems; ++i) ASSERT_EQ(addLabelItem(), 0);
  HoldCell(1, 3, 5, 1);
  EXPECT_EQ(labelBack.topItem, kMaxLabelItems - 1);
  EXPECT_EQ(pTool, kItemSelect) << "the tool returns to select all the same";
}
