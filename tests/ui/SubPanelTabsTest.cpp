// The sub-panel tab strips of the options and colour panels with their hit
// tests, the preview's clip, waiting for a click, the font name kept at
// the settings window's creation, and the help screen's tabs and the 3-D
// buttons captioned from the string lists.
#include <cstring>
#include <vector>

#include "SettingsKit.h"
#include "codes/Codes.h"
#include "toolbox/Drawing.h"
#include "toolbox/Events.h"
#include "toolbox/Resources.h"
#include "ui/Canvas.h"

namespace {

bool BlackAt(short h, short v) {
  RGBColor c;
  GetCPixel(h, v, &c);
  return c.red == 0 && c.green == 0 && c.blue == 0;
}

Point Global(short h, short v) {
  SetPort(GetWindowPort(wp));
  Point p{v, h};
  LocalToGlobal(&p);
  return p;
}

}  // namespace

// The black line runs under the tabs that are not current, never under the
// current one.
TEST_F(SettingsWindowTest, SubPanelTabsLineRunsUnderTheOtherTabs) {
  struct Case {
    bool colour;
    int tab;
    short lineY;
    std::vector<short> blackX, clearX;
  };
  const Case kCases[] = {
      {true, 0, 136, {60, 130}, {20}},
      {true, 1, 136, {20, 100}, {60}},
      {false, 0, 240, {60, 130}, {20}},
      {false, 1, 240, {20, 100}, {60}},
      {false, 2, 240, {20, 60}, {110}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << (c.colour ? "colTab " : "opTab ") << c.tab);
    SetPort(GetWindowPort(wp));
    Rect all{0, 0, 280, 140};
    setGrey();
    EraseRect(&all);
    (c.colour ? colTab : opTab) = c.tab;
    if (c.colour) DrawColourTabs();
    else DrawOptionTabs();
    for (short x : c.blackX) EXPECT_TRUE(BlackAt(x, c.lineY)) << "x " << x;
    for (short x : c.clearX) EXPECT_FALSE(BlackAt(x, c.lineY)) << "x " << x;
  }
  // A value outside the strip draws nothing.
  SetPort(GetWindowPort(wp));
  Rect all{0, 0, 280, 140};
  EraseRect(&all);
  colTab = 5;
  DrawColourTabs();
  EXPECT_FALSE(BlackAt(100, 136));
  colTab = 0;
}

TEST_F(SettingsWindowTest, SubPanelTabHitTestsChooseTheTab) {
  struct Case {
    bool colour;
    short h, v;
    int taken, tab;
  };
  const Case kCases[] = {
      {true, 10, 140, 1, 0},  {true, 60, 150, 1, 1},   {true, 60, 136, 0, 0},
      {true, 60, 155, 0, 0},  {false, 10, 250, 1, 0},  {false, 60, 241, 1, 1},
      {false, 45, 250, 1, 2}, {false, 120, 259, 1, 2}, {false, 60, 260, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << (c.colour ? "colour " : "options ") << c.h << "," << c.v);
    colTab = opTab = 0;
    const Point at = Global(c.h, c.v);
    EXPECT_EQ(c.colour ? CheckTabsColour(at) : CheckTabsOptions(at), c.taken);
    EXPECT_EQ(c.colour ? colTab : opTab, c.tab);
  }
  colTab = opTab = 0;
}

TEST_F(SettingsWindowTest, PreviewClipLeavesOutTheScrollBarsOnALabel) {
  // A preview window of its own: the start-up opens none.
  Rect bounds{100, 300, 300, 500};
  const unsigned char title[] = {7, 'P', 'r', 'e', 'v', 'i', 'e', 'w'};
  WindowPtr own = disp2 ? nullptr : NewCWindow(nullptr, &bounds, title, false, documentProc, nullptr, false, 0);
  if (own) disp2 = own;
  ASSERT_NE(disp2, nullptr);
  Rect content;
  GetWindowPortBounds(disp2, &content);
  const short savedWidth = labelBack.labelWidth;
  struct Case {
    short labelWidth;
    int whole;
    short inset;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{500, 1, 0}, Case{500, 0, 15}}) {
    SCOPED_TRACE(testing::Message() << "label width " << c.labelWidth << " whole " << c.whole);
    labelBack.labelWidth = c.labelWidth;
    SetDispWindowClip(c.whole);
    GrafPtr saved = QvCurrentPort();
    SetPort(GetWindowPort(disp2));
    RgnHandle clip = NewRgn();
    GetClip(clip);
    const bool corner = PtInRgn(Point{short(content.bottom - 8), short(content.right - 8)}, clip);
    const bool inside = PtInRgn(Point{short(content.bottom - 16), short(content.right - 16)}, clip);
    DisposeRgn(clip);
    SetPort(saved);
    EXPECT_EQ(corner, c.inset == 0);
    EXPECT_TRUE(inside);
  }
  labelBack.labelWidth = savedWidth;
  SetDispWindowClip(1);
  if (own) {
    disp2 = nullptr;
    DisposeWindow(own);
  }
}

TEST_F(SettingsWindowTest, WaitingForAClickEndsOnAKeyAndEmptiesTheQueue) {
  static int calls = 0;
  calls = 0;
  click_ptr = [](int) { ++calls; };
  QvPostMouseUp(wp, Point{10, 10}, 0);
  QvPostKey('a', 0, 0);
  QvPostMouseUp(wp, Point{20, 20}, 0);
  Get_Click();
  EventRecord e;
  EXPECT_FALSE(EventAvail(everyEvent, &e));
  EXPECT_EQ(calls, 0) << "the key was there before the first 21 ticks";
  click_ptr = nullptr;
}

TEST_F(SettingsWindowTest, FontStringIsTheHelveticaNameAtCreation) {
  EXPECT_EQ(std::memcmp(FontString, gHelvetica, size_t(gHelvetica[0]) + 1), 0);
}

// The help screen's tabs: drawn into the current numbered window, on its
// grey panel, four captioned tabs closed by the lines above and at the left;
// the port is put back. Without a current window nothing is drawn.
TEST(HelpTabs, DrawnInTheCurrentNumberedWindow) {
  drawHelptabs2();
  const Rect bounds{100, 100, 400, 500};
  WindowPtr w = NewCWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x04Help"), true,
                           noGrowDocProc, kQvInFront, false, 0);
  ASSERT_NE(w, nullptr);
  win[kWinSlotHelp] = w;
  curWind = kWinSlotHelp;
  GrafPtr before = QvCurrentPort();
  drawHelptabs2();
  EXPECT_EQ(QvCurrentPort(), before);
  QvSaveWindowPNG(w, (qvtest::OutDir() + "/help-tabs.png").c_str());
  SetPort(GetWindowPort(w));
  RGBColor c;
  GetCPixel(200, 100, &c);
  EXPECT_EQ(c.red >> 8, kGreyLight >> 8) << "the panel in the interface grey";
  EXPECT_TRUE(BlackAt(200, 279)) << "the line above the tabs";
  EXPECT_TRUE(BlackAt(0, 290)) << "the line at the left";
  auto dark = [](short h, short v) {
    RGBColor px;
    GetCPixel(h, v, &px);
    return px.red < 0x8000 && px.green < 0x8000 && px.blue < 0x8000;
  };
  for (short t = 0; t < 4; ++t) {
    int ink = 0;
    for (short v = 282; v < 296; ++v)
      for (short h = short(75 * t + 10); h < 75 * t + 60; ++h) ink += dark(h, v);
    EXPECT_GT(ink, 10) << "tab " << t << " has its caption";
  }
  win[kWinSlotHelp] = nullptr;
  curWind = 0;
  DisposeWindow(w);
  if (before) SetPort(before);
}

// A 3-D button captioned by a string-list entry draws as the same button
// given the entry's text.
TEST(HelpTabs, ButtonCaptionFromTheStringList) {
  const Rect bounds{100, 100, 160, 300};
  WindowPtr w = NewCWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x04Test"), true,
                           noGrowDocProc, kQvInFront, false, 0);
  ASSERT_NE(w, nullptr);
  SetPort(GetWindowPort(w));
  const Rect byEntry{10, 10, 30, 90}, byText{10, 110, 30, 190};
  EXPECT_EQ(Build3dButton(&byEntry, 0, 139, 1), 0);
  Str255 title;
  GetIndString(title, 139, 1);
  ASSERT_GT(title[0], 0);
  Draw3dButton(title, &byText, 0);
  int inked = 0;
  for (short v = 10; v < 30; ++v)
    for (short h = 10; h < 90; ++h) {
      EXPECT_EQ(BlackAt(h, v), BlackAt(short(h + 100), v)) << h << "," << v;
      inked += BlackAt(h, v);
    }
  EXPECT_GT(inked, 100);
  DisposeWindow(w);
}
