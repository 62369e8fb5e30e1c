// The floating ruler driven by posted presses through the application's
// event loop: its place and size, the numbered ticks it draws, the unit
// step, the turn in its corner, the length set from its strip, and its
// redraw when a label file is loaded.
#include "canvas/CanvasKit.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "label/LabelFile.h"
#include "toolbox/Drawing.h"

namespace {

// Every test starts with the ruler open, lying flat and already drawn. Points are given as
// vertical then horizontal, so Point{20, 100} is 20 down and 100 across.
class RulerWindowTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    // The orientation is a global and a test may end with the ruler upright, so it is set before
    // the window is shown; the sizes and presses below count on a flat ruler.
    gROrient = 0;
    ShowRulerWin();
    Pump();
    ASSERT_NE(RulerWin, nullptr);
  }

 public:
  // Both events are queued before the loop runs, so the release is already waiting when the press
  // is handled.
  static void Press(Point p) {
    QvPostMouseDown(RulerWin, p, 0);
    QvPostMouseUp(RulerWin, p, 0);
    Pump();
  }
  static short Width() { return short(QvContentRect(RulerWin).right - QvContentRect(RulerWin).left); }
  static short Height() { return short(QvContentRect(RulerWin).bottom - QvContentRect(RulerWin).top); }
  // GetCPixel reads the current port, so the window's port is set for the read and the old one put
  // back. Only red is tested, on a scale up to 0xFFFF.
  static bool Dark(WindowPtr w, int x, int y) {
    GrafPtr saved = QvCurrentPort();
    SetPort(GetWindowPort(w));
    RGBColor c;
    GetCPixel(short(x), short(y), &c);
    SetPort(saved);
    return c.red < 0x6000;
  }
  // Places of the numbered ticks along the ruler: the lines dark across the
  // 9 pixels under (or beside) the base line, where shorter ticks stop.
  static std::vector<int> MajorTicks() {
    // Walks the length without its first and last pixel and keeps a place only if all of the
    // pixels 11 to 19 deep are dark. The result is in ascending pixels from the ruler's start.
    std::vector<int> at;
    const bool across = gROrient == 0;
    const int length = across ? Width() : Height();
    for (int t = 1; t < length - 1; ++t) {
      bool tick = true;
      for (int d = 11; d < 20 && tick; ++d) tick = across ? Dark(RulerWin, t, d) : Dark(RulerWin, d, t);
      if (tick) at.push_back(t);
    }
    return at;
  }
  // Looks at the update region without serving it, so it must be asked before Pump, which lets the
  // redraw happen.
  static bool Pending(WindowPtr w, Point p) {
    RgnHandle r = NewRgn();
    GetWindowUpdateRgn(w, r);
    const bool in = PtInRgn(p, r);
    DisposeRgn(r);
    return in;
  }
};

}  // namespace

TEST_F(RulerWindowTest, OpensAsAStripNearTheDesktopCornerAndHidesOutsideEditMode) {
  Rect D;
  GetWindowRect(nullptr, &D);
  const Rect b = QvContentRect(RulerWin);
  EXPECT_EQ(b.left, D.left + 170);
  EXPECT_EQ(b.top, D.top + 40);
  EXPECT_EQ(Width(), 235);
  EXPECT_EQ(Height(), 30);
  EXPECT_TRUE(IsWindowVisible(RulerWin));
  geditMode = 0;
  ShowRulerWin();
  Pump();
  EXPECT_FALSE(IsWindowVisible(RulerWin));
  // Put back because the mode is a global that outlasts this test.
  geditMode = 1;
}

TEST_F(RulerWindowTest, NumberedTicksFallAtTheUnitsLengthInBothOrientations) {
  struct Unit {
    int type;
    const char* name;
    double majorPoints;
  } units[] = {
      {kMeasInch, "inch", 72.0}, {kMeasCm, "cm", 72.0 / 2.54}, {kMeasMm, "mm", 720.0 / 25.4}, {kMeasPoint, "point", 72.0},
  };
  for (int orientation : {0, 1}) {
    // A corner press toggles, so it is made only when the orientation differs.
    if (gROrient != orientation) Press(Point{3, 3});  // the corner turns it
    ASSERT_EQ(gROrient, orientation);
    for (int zoom : {100, 200}) {
      for (const Unit& u : units) {
        SCOPED_TRACE(std::string(u.name) + " at " + std::to_string(zoom) + "%, orientation " +
                     std::to_string(orientation));
        labelDesc.zoom = short(zoom);
        gMeasType = u.type;
        // Zoom and unit are assigned directly here, so the redraw must be asked for before the
        // pixels are read.
        InvalRuler();
        Pump();
        const std::vector<int> ticks = MajorTicks();
        const double step = u.majorPoints * zoom / 100.0;
        // Pixels 1 to 233 of the 235 are scanned. At 72 points and 100% that gives floor(233 / 72)
        // = 3 ticks, at 200% floor(233 / 144) = 1.
        ASSERT_EQ(int(ticks.size()), int(std::floor((235 - 2) / step)));
        // The first tick found stands one whole step from the start, hence k + 1; one pixel is
        // allowed for rounding.
        for (size_t k = 0; k < ticks.size(); ++k) EXPECT_NEAR(ticks[k], (k + 1) * step, 1.0) << "tick " << k + 1;
        if (zoom == 100 && u.type == kMeasMm) {
          EXPECT_EQ(ticks[0], 28);  // 10 mm is 28.35 pixels
          const std::string path = qvtest::OutDir() + "/ruler-window-" + std::to_string(orientation) + ".png";
          EXPECT_TRUE(QvSaveWindowPNG(RulerWin, path.c_str())) << path;
        }
      }
    }
  }
}

TEST_F(RulerWindowTest, APressBelowTheStripStepsTheUnitAndRedrawsTheCanvasRulers) {
  gMeasType = kMeasMm;
  Rect all;
  GetWindowPortBounds(disp2, &all);
  // Clears what is owed to the canvas.
  ValidWindowRect(disp2, &all);
  Press(Point{20, 100});
  EXPECT_EQ(gMeasType, kMeasPoint);
  // The units run in a ring: inch, cm, mm, point and back to inch. The press above went from mm to
  // point, so the loop makes one full round and ends at point again.
  const int steps[] = {kMeasInch, kMeasCm, kMeasMm, kMeasPoint};
  for (int expected : steps) {
    // Emptied before each press, so that whatever is pending afterwards comes from that press
    // alone.
    ValidWindowRect(disp2, &all);
    QvPostMouseDown(RulerWin, Point{20, 100}, 0);
    QvPostMouseUp(RulerWin, Point{20, 100}, 0);
    // Taken one event at a time, so the update it asks for is still owed.
    while (gMeasType != expected && QvEventLoopPass()) {
    }
    EXPECT_EQ(gMeasType, expected);
    EXPECT_TRUE(Pending(disp2, Point{short(offbar + 10), 100}));  // the top ruler band
    EXPECT_TRUE(Pending(disp2, Point{100, 10}));                   // the left ruler band
    EXPECT_FALSE(Pending(disp2, Point{200, 300}));                 // not the label
    Pump();
  }
  // The item-geometry fields follow the unit: a 100-point width in inches.
  itRect = Rect{20, 30, 70, 130};
  orient = 0;
  ASSERT_EQ(gMeasType, kMeasPoint);
  // Steps from point to inch, and the rectangle is 130 - 30 = 100 points wide: 100 / 72 =
  // 1.388889.
  Press(Point{20, 100});
  ASSERT_NE(TEBack3[11], nullptr);
  char width[64];
  GetWindowText(TEBack3[11], width, sizeof width);
  EXPECT_STREQ(width, "1.388889");
  // Upright, the strip is at the left: a press right of it steps the unit.
  Press(Point{3, 3});
  ASSERT_EQ(gROrient, 1);
  Press(Point{100, 20});
  // The corner press between left the unit at inch, so this one step leads to cm.
  EXPECT_EQ(gMeasType, kMeasCm);
}

TEST_F(RulerWindowTest, TheCornerTurnsTheRulerKeepingItsLength) {
  Press(Point{3, 3});
  EXPECT_EQ(gROrient, 1);
  EXPECT_EQ(Width(), 30);
  EXPECT_EQ(Height(), 235);
  Press(Point{3, 3});
  EXPECT_EQ(gROrient, 0);
  EXPECT_EQ(Width(), 235);
  EXPECT_EQ(Height(), 30);
}

// The new length is the release's distance along the ruler: horizontal when flat, vertical when
// upright. The thickness stays 30.
TEST_F(RulerWindowTest, APressInTheStripSetsTheLengthAtTheRelease) {
  struct Case {
    int orientation;
    Point press, release;
    int length;
  } cases[] = {
      {0, {5, 20}, {5, 150}, 150},
      {0, {5, 20}, {5, 12}, 30},  // never shorter than 30
      {1, {20, 5}, {300, 5}, 300},
      {1, {20, 5}, {2, 5}, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " release " << c.release.h << ","
                                    << c.release.v);
    // The length left by the case before carries over, but each case sets its own.
    if (gROrient != c.orientation) Press(Point{3, 3});
    const int unit = gMeasType;
    QvPostMouseDown(RulerWin, c.press, 0);
    QvPostMouseMove(RulerWin, c.release);
    QvPostMouseUp(RulerWin, c.release, 0);
    Pump();
    EXPECT_EQ(c.orientation == 0 ? Width() : Height(), c.length);
    EXPECT_EQ(c.orientation == 0 ? Height() : Width(), 30);
    // An unchanged unit shows that the press was taken as a length drag and not as a unit step.
    EXPECT_EQ(gMeasType, unit);
  }
}

TEST_F(RulerWindowTest, TheSideTitleBarDragsIt) {
  const Rect start = QvContentRect(RulerWin);
  const Rect bar = QvTitleBarRect(RulerWin);
  const Point from{short((bar.top + bar.bottom) / 2), short((bar.left + bar.right) / 2)};
  const Point to{short(from.v + 50), short(from.h + 80)};
  // Posted without a window, in the coordinates of the title bar's rectangle; the window must move
  // by the pointer's own travel, 80 across and 50 down.
  QvPostMouseDown(nullptr, from, 0);
  QvPostMouseMove(nullptr, to);
  QvPostMouseUp(nullptr, to, 0);
  Pump();
  EXPECT_EQ(QvContentRect(RulerWin).left, start.left + 80);
  EXPECT_EQ(QvContentRect(RulerWin).top, start.top + 50);
}

TEST_F(RulerWindowTest, LoadingALabelFileRedrawsIt) {
  const std::string path = home_ + "/ruler.labl";
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  ASSERT_LT(path.size(), 250u);
  // The path goes in as a length byte, the text and an ending zero; the limit above keeps the
  // length within one byte.
  globFilS[0] = static_cast<unsigned char>(path.size());
  std::memcpy(globFilS + 1, path.data(), path.size());
  globFilS[path.size() + 1] = 0;
  // Serves earlier updates, so that the one seen after loading is due to the load.
  Pump();
  ASSERT_FALSE(Pending(RulerWin, Point{15, 100}));
  ASSERT_EQ(loadObjects(0), 1);
  EXPECT_TRUE(Pending(RulerWin, Point{15, 100}));
}

TEST_F(RulerWindowTest, AZoomFromTheCanvasStatusStripRedrawsItAtTheNewScale) {
  Rect all;
  GetWindowPortBounds(disp2, &all);
  labelDesc.zoom = 100;
  gMeasType = kMeasInch;
  InvalRuler();
  Pump();
  ASSERT_EQ(MajorTicks(), (std::vector<int>{72, 144, 216}));
  QvPostMouseDown(disp2, Point{short(all.bottom - 8), 24}, 0);  // zoom in
  QvPostMouseUp(disp2, Point{short(all.bottom - 8), 24}, 0);
  // Stops at the event that changes the zoom, so the ruler's redraw is still owed when it is
  // checked.
  while (labelDesc.zoom == 100 && QvEventLoopPass()) {
  }
  ASSERT_EQ(labelDesc.zoom, 150);
  EXPECT_TRUE(Pending(RulerWin, Point{15, 100}));
  Pump();
  // An inch is now 72 * 1.5 = 108 pixels; a third tick at 324 would lie beyond the ruler's 235.
  EXPECT_EQ(MajorTicks(), (std::vector<int>{108, 216}));
}
