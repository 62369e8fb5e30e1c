// The rulers along the canvas read the label's size in each unit at three
// zoom levels: the numbered ticks are found in the drawn canvas and their
// places compared with the unit's length.
#include "canvas/CanvasKit.h"

#include "common/LayoutCheck.h"
#include "toolbox/LayoutRecord.h"

#include <cmath>
#include <vector>

namespace {

bool Dark(int v) { return v < 96; }

// Window x of every numbered tick of the top ruler: the columns dark from
// just under the ruler's base line down 9 pixels (numbers stand lower).
std::vector<int> TopMajorTicks() {
  Rect all;
  GetWindowPortBounds(disp2, &all);
  std::vector<int> xs;
  for (int x = labelDesc.originX + 1; x < all.right - 17; ++x) {
    bool tick = true;
    for (int y = offbar + 11; y < offbar + 20 && tick; ++y) tick = Dark(CanvasTest::Pixel(Point{short(y), short(x)}));
    if (tick) xs.push_back(x);
  }
  return xs;
}

// Window y of every numbered tick of the left ruler: the rows dark from
// just right of the base line over 9 pixels.
std::vector<int> LeftMajorTicks() {
  Rect all;
  GetWindowPortBounds(disp2, &all);
  std::vector<int> ys;
  for (int y = labelDesc.originY + offbar + 1; y < all.bottom - 18; ++y) {
    bool tick = true;
    for (int x = 11; x < 20 && tick; ++x) tick = Dark(CanvasTest::Pixel(Point{short(y), short(x)}));
    if (tick) ys.push_back(y);
  }
  return ys;
}

// The texts of the two rulers drawn last (the top band right of the corner
// square, the left band below it) that overlap one another, one pair a line.
std::string RulerTextsOverlapping() {
  GrafPtr port = GetWindowPort(disp2);
  std::vector<QvLayoutRecord> texts;
  for (const QvLayoutRecord& r : QvLayoutRecords()) {
    if (r.port != port || r.kind != kQvLayoutText) continue;
    const bool top = r.box.top >= offbar && r.box.bottom <= offbar + 32 && r.box.right > 32;
    const bool left = r.box.right <= 32 + 1 && r.box.top >= offbar + 32;
    if (top || left) texts.push_back(r);
  }
  std::string found;
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t k = i + 1; k < texts.size(); ++k) {
      Rect both;
      if (SectRect(&texts[i].box, &texts[k].box, &both))
        found += "\"" + texts[i].text + "\" over \"" + texts[k].text + "\"\n";
    }
  return found;
}

}  // namespace

TEST_F(CanvasTest, RulersReadTheLabelSizeInEveryUnitAtThreeZooms) {
  struct Unit {
    int type;
    const char* name;
    double majorPoints;  // points between numbered ticks
  } units[] = {
      {kMeasInch, "inch", 72.0}, {kMeasCm, "cm", 72.0 / 2.54}, {kMeasMm, "mm", 720.0 / 25.4}, {kMeasPoint, "point", 72.0},
  };
  const double width = labelBack.labelWidth / 10.0, height = labelBack.labelHeight / 10.0;  // 250 x 150 points
  for (int zoom : {50, 100, 300}) {
    for (const Unit& u : units) {
      SCOPED_TRACE(std::string(u.name) + " at " + std::to_string(zoom) + "%");
      labelDesc.zoom = short(zoom);
      gMeasType = u.type;
      Rect all;
      GetWindowPortBounds(disp2, &all);
      // The rulers' texts stand clear of each other: the unit's caption
      // and the numbers, as the layout recorder notes them drawn.
      {
        qvtest::LayoutRecording recording;
        InvalWindowRect(disp2, &all);
        Pump();
        EXPECT_EQ(RulerTextsOverlapping(), "");
      }
      const double s = zoom / 100.0;
      auto check = [&](const std::vector<int>& ticks, int origin, double size, int limit) {
        // Every numbered tick the ruler has room for, at k major lengths from the label's edge.
        const int expected = int(std::floor((limit - 1 - origin) / (u.majorPoints * s)));
        ASSERT_EQ(int(ticks.size()), expected);
        for (size_t k = 0; k < ticks.size(); ++k)
          EXPECT_NEAR(ticks[k], origin + (k + 1) * u.majorPoints * s, 1.0) << "tick " << k + 1;
        // The label's size read off the ruler: its far edge lies between
        // the numbered ticks n and n + 1, n = size / major length.
        const int n = int(std::floor(size / u.majorPoints));
        const double edge = origin + size * s;
        if (n >= 1 && size_t(n) <= ticks.size()) {
          EXPECT_LE(ticks[size_t(n) - 1], edge + 1);
        }
        if (size_t(n) < ticks.size()) {
          EXPECT_GT(ticks[size_t(n)], edge - 1);
        }
      };
      check(TopMajorTicks(), labelDesc.originX, width, all.right - 17);
      check(LeftMajorTicks(), labelDesc.originY + offbar, height, all.bottom - 18);
      if (zoom == 100) Save(std::string("ruler-") + u.name);
    }
  }
}
