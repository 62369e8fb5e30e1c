// The label canvas started as the settings window's tests start the
// application (ui/SettingsKit.h), with a label of 250 x 150 points defined and the canvas and tool palette
// open, driven only by posted mouse and key events that the application's
// own event loop takes.
#pragma once

#include <string>
#include <vector>

#include "label/Editing.h"
#include "label/LabelItems.h"
#include "support/FileDialogs.h"
#include "ui/Canvas.h"
#include "ui/SettingsKit.h"

class CanvasTest : public SettingsWindowTest {
 protected:
  void SetUp() override {
    SettingsWindowTest::SetUp();
    labelBack.labelWidth = 2500;  // 250 x 150 points
    labelBack.labelHeight = 1500;
    NewPreviewWindow();
    ShowToolWin();
    Pump();
  }

 public:
  // The window point of a label point (points) at the current zoom and origin.
  static Point At(int x, int y) {
    return Point{short(y * labelDesc.zoom / 100 + labelDesc.originY + offbar),
                 short(x * labelDesc.zoom / 100 + labelDesc.originX)};
  }
  static void Click(Point p, EventModifiers modifiers = 0) {
    QvPostMouseDown(disp2, p, modifiers);
    QvPostMouseUp(disp2, p, modifiers);
    Pump();
  }
  // Press at from, move in steps to to, release there.
  static void Drag(Point from, Point to, EventModifiers modifiers = 0, int steps = 4) {
    QvPostMouseDown(disp2, from, modifiers);
    for (int i = 1; i <= steps; ++i)
      QvPostMouseMove(disp2, Point{short(from.v + (to.v - from.v) * i / steps),
                                   short(from.h + (to.h - from.h) * i / steps)});
    QvPostMouseUp(disp2, to, modifiers);
    Pump();
  }
  // A press in a cell of the tool palette (column 1 or 2, row 1 to 5), dx
  // pixels right of the cell's left edge.
  static void Tool(int column, int row, int dx = 10) {
    const Point p{short(20 * row + 16), short(20 * column - 14 + dx)};
    QvPostMouseDown(ToolWin, p, 0);
    QvPostMouseUp(ToolWin, p, 0);
    Pump();
  }
  static const LabelItem& Item(int n) { return *QvLabelItem(labelParts[n]); }
  // File > Open (Ctrl-O) with the fixture label/old-version.lbl, a code and a
  // text below it, chosen in the open panel.
  static void OpenOldVersionLabel() {
    QvSetFilePanelHooks(
        [](QvFilePanel* panel) {
          panel->GoTo(std::string(QV_FIXTURES) + "/label");
          EXPECT_TRUE(panel->SelectName("old-version.lbl"));
          panel->Confirm();
        },
        [] { return false; });
    Key('o', cmdKey);
    QvSetFilePanelHooks(nullptr, nullptr);
  }
  static Rect R(int left, int top, int right, int bottom) {
    return Rect{short(top), short(left), short(bottom), short(right)};
  }
  static std::string Save(const std::string& name) {
    const std::string path = qvtest::OutDir() + "/canvas-" + name + ".png";
    EXPECT_TRUE(QvSaveWindowPNG(disp2, path.c_str())) << path;
    return path;
  }
  // The canvas's pixel at a window point (0 black .. 255 white, the red byte).
  static int Pixel(Point p) {
    GrafPtr saved = QvCurrentPort();
    SetPort(GetWindowPort(disp2));
    RGBColor c;
    GetCPixel(p.h, p.v, &c);
    SetPort(saved);
    return c.red >> 8;
  }
};

inline bool operator==(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
inline std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}
