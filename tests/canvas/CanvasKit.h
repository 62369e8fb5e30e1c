// The label canvas started as the application starts without arguments,
// with a label of 250 x 150 points defined and the canvas and tool palette
// open, driven only by posted mouse and key events that the application's
// own event loop takes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Shell.h"
#include "common/TestKit.h"
#include "label/Editing.h"
#include "label/LabelItems.h"
#include "state/Shared.h"
#include "support/Support.h"
#include "toolbox/Events.h"
#include "toolbox/Launch.h"
#include "toolbox/Windows.h"
#include "ui/Canvas.h"
#include "ui/Settings.h"

class CanvasTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = qvtest::ScratchDir(std::string("canvas-home-") +
                               testing::UnitTest::GetInstance()->current_test_info()->name());
    const char* old = std::getenv("HOME");
    oldHome_ = old ? old : "";
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    QvResetEvents();
    QvSetLaunchedWithArguments(false);
    QvLaunchOptions options;
    options.resetDefaults = true;
    QvStartUp(options);
    Pump();
    labelBack.labelWidth = 2500;  // 250 x 150 points
    labelBack.labelHeight = 1500;
    NewPreviewWindow();
    ShowToolWin();
    Pump();
  }
  void TearDown() override {
    qvtest::ReleaseAll();
    QvResetEvents();
    setenv("HOME", oldHome_.c_str(), 1);
  }

 public:
  static void Pump() {
    EventRecord e;
    for (int i = 0; i < 100000 && EventAvail(everyEvent, &e); ++i) QvEventLoopPass();
  }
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
  static void Key(unsigned char c) {
    QvPostKey(c, 0, 0);
    Pump();
  }
  static const LabelItem& Item(int n) { return *QvLabelItem(labelParts[n]); }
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

 protected:
  std::string home_;
  std::string oldHome_;
};

inline bool operator==(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
inline std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}
