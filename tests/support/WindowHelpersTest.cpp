// Window helpers: the floating-window rule, the front ordinary window, the
// cursor upkeep, window rectangles, windows built from the string lists and
// the small helpers of the port, the fields and the clock.
#include <vector>

#include "support/SupportFixture.h"
#include "toolbox/Cursors.h"
#include "toolbox/PictureKit.h"
#include "toolbox/Fonts.h"
#include "toolbox/Sound.h"
#include "toolbox/TextEdit.h"

class WindowHelpersTest : public SupportTest {};

TEST_F(WindowHelpersTest, OrdinaryWindowsStayBehindFloatingOnes) {
  WindowPtr canvas = Make(300, 300, 200, 200);        // ordinary
  WindowPtr prefs = Make(350, 350, 100, 100);         // ordinary, in front of the canvas
  WindowPtr palette = Make(10, 40, 50, 100, 1);       // floating
  wp = Make(100, 100, 300, 200, 1);                   // floating, front-most
  lastFloatingWindow = wp;
  ASSERT_EQ(Order(), (std::vector<WindowPtr>{wp, palette, prefs, canvas}));

  SelectWindowF(canvas);
  EXPECT_EQ(Order(), (std::vector<WindowPtr>{wp, palette, canvas, prefs}));
  EXPECT_TRUE(IsWindowHilited(canvas));
  EXPECT_FALSE(IsWindowHilited(prefs));
  EXPECT_EQ(FrontWindowF(), canvas);

  // A palette comes to the very front and the canvas stays highlighted.
  SelectWindowF(palette);
  EXPECT_EQ(Order(), (std::vector<WindowPtr>{palette, wp, canvas, prefs}));
  EXPECT_TRUE(IsWindowHilited(canvas));

  // Whichever floating window is front-most, ordinary ones go behind all of them.
  SelectWindowF(prefs);
  EXPECT_EQ(Order(), (std::vector<WindowPtr>{palette, wp, prefs, canvas}));
  EXPECT_TRUE(IsWindowHilited(prefs));
  EXPECT_FALSE(IsWindowHilited(canvas));
}

TEST_F(WindowHelpersTest, DuringStartUpWindowsAreSimplySelected) {
  WindowPtr floating = Make(10, 40, 50, 100, 1);
  WindowPtr canvas = Make(300, 300, 200, 200);
  SelectWindowF(floating);
  ASSERT_EQ(Order().front(), floating);
  SelectWindowF(canvas);  // lastFloatingWindow still 0
  EXPECT_EQ(Order().front(), canvas);
  EXPECT_TRUE(IsWindowHilited(canvas));
}

TEST_F(WindowHelpersTest, FrontWindowFSkipsFloatingAndHiddenWindows) {
  EXPECT_EQ(FrontWindowF(), nullptr);
  WindowPtr ordinary = Make(300, 300, 100, 100);
  Make(10, 40, 50, 100, 1);
  Make(20, 40, 50, 100, 7);
  EXPECT_EQ(FrontWindowF(), ordinary);
  HideWindow(ordinary);
  EXPECT_EQ(FrontWindowF(), nullptr);  // only floating windows are showing
}

TEST_F(WindowHelpersTest, CursorOnlyOverTheFrontCanvas) {
  disp2 = Make(100, 100, 200, 200);
  GrafPtr before;
  GetPort(&before);
  // The mouse inside the canvas: a click there, taken from the queue.
  QvPostMouseDown(disp2, Point{50, 50}, 0);
  QvPostMouseUp(disp2, Point{50, 50}, 0);
  EventRecord e;
  while (GetNextEvent(mDownMask | mUpMask, &e)) {
  }
  SetThemeCursor(kThemeIBeamCursor);
  MaintainCursor();
  EXPECT_EQ(QvCurrentCursor(), kThemeArrowCursor);
  GrafPtr after;
  GetPort(&after);
  EXPECT_EQ(after, before);

  // Outside the content it is left alone.
  QvPostMouseDown(nullptr, Point{20, 20}, 0);
  QvPostMouseUp(nullptr, Point{20, 20}, 0);
  while (GetNextEvent(mDownMask | mUpMask, &e)) {
  }
  SetThemeCursor(kThemeIBeamCursor);
  MaintainCursor();
  EXPECT_EQ(QvCurrentCursor(), kThemeIBeamCursor);
  QvPostMouseDown(disp2, Point{50, 50}, 0);
  QvPostMouseUp(disp2, Point{50, 50}, 0);
  while (GetNextEvent(mDownMask | mUpMask, &e)) {
  }

  // Behind another ordinary window the cursor is left alone.
  WindowPtr other = Make(400, 400, 100, 100);
  ASSERT_EQ(FrontWindowF(), other);
  SetThemeCursor(kThemeIBeamCursor);
  MaintainCursor();
  EXPECT_EQ(QvCurrentCursor(), kThemeIBeamCursor);
}

TEST_F(WindowHelpersTest, WindowRectIsTheContentAtTheOrigin) {
  WindowPtr w = Make(517, 333, 240, 60, 0, dBoxProc);
  Rect r;
  EXPECT_EQ(GetWindowRect(w, &r), 0);
  EXPECT_EQ(qdtest::Str(r), qdtest::Str(Rect{0, 0, 60, 240}));
  GetWindowRect(nullptr, &r);
  const Rect desk = QvDesktopBounds();
  EXPECT_EQ(qdtest::Str(r), qdtest::Str(desk));
}

TEST_F(WindowHelpersTest, BuiltWindowsTakeTitleAndKind) {
  Rect bounds{65, 220, 135, 580};
  WindowPtr box = BuildWindowItem(&bounds, 137, 27, true, dBoxProc, 0, false, 1);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(QvGetWindowKind(box), kQvModalWindow);
  EXPECT_EQ(GetWRefCon(box), 1);
  EXPECT_EQ(GetNextWindow(nullptr), box);
  Str255 title;
  GetWTitle(box, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Quorvel Message");

  WindowPtr doc = BuildWindowItem(&bounds, 139, 20, false, rDocProc, 0, true, 0);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->procID, noGrowDocProc);
  EXPECT_FALSE(IsWindowVisible(doc));
  GetWTitle(doc, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Quorvel x11");

  // Without its collapse box the frame offers no minimising; the close box stays.
  WindowAttributes attributes = 0;
  ASSERT_EQ(GetWindowAttributes(doc, &attributes), noErr);
  EXPECT_EQ(attributes & (kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute),
            kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute);
  WindowNoMinimise(doc);
  ASSERT_EQ(GetWindowAttributes(doc, &attributes), noErr);
  EXPECT_EQ(attributes & (kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute), kWindowCloseBoxAttribute);
  WindowNoMinimise(nullptr);
  EXPECT_EQ(GetWindowAttributes(nullptr, &attributes), paramErr);
}

// The small helpers: the tick count in tenths of ticks, the port's font, a
// field's justification, line starts and text, random numbers within their
// range, and a sound that is not there playing nothing.
TEST_F(WindowHelpersTest, SmallHelpersAnswerFromThePortFieldAndClock) {
  const UInt32 before = TickCount() * 10;
  const UInt32 tenths = GetTickCount();
  EXPECT_GE(tenths, before);
  EXPECT_LE(tenths, TickCount() * 10);
  EXPECT_EQ(tenths % 10, 0u);

  WindowPtr w = Make(100, 100, 200, 100);
  SetPort(GetWindowPort(w));
  TextFont(QvFontNumber("Geneva"));
  TextSize(9);
  TextFace(bold | italic);
  Str255 name;
  short size = 0, style = 0;
  GetFontCharacteristics(name, &size, &style);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Geneva");
  EXPECT_EQ(size, 9);
  EXPECT_EQ(style, bold | italic);

  const Rect r{10, 10, 60, 190};
  TEHandle te = TENew(&r, &r);
  ASSERT_NE(te, nullptr);
  TESetText("ab cd\rxy\r", 9, te);
  TESetAlignment(teCenter, te);
  EXPECT_EQ(TEGetJust(te), teCenter);
  EXPECT_EQ(TEGetHandle(te), (*te)->hText);
  struct {
    long line, start;
  } lines[] = {{0, 0}, {1, 6}, {2, 9}, {7, 9}, {-1, 0}};
  for (const auto& l : lines) EXPECT_EQ(TEGetLine(te, l.line), l.start) << l.line;
  TEDispose(te);
  EXPECT_EQ(TEGetJust(nullptr), teFlushDefault);
  EXPECT_EQ(TEGetLine(nullptr, 1), 0);
  EXPECT_EQ(TEGetHandle(nullptr), nullptr);
  GetFontCharacteristics(nullptr, nullptr, nullptr);

  std::vector<int> seen(7, 0);
  for (int i = 0; i < 700; ++i) {
    const int v = getRandNum(6);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    ++seen[size_t(v)];
  }
  for (int v = 1; v <= 6; ++v) EXPECT_GT(seen[size_t(v)], 0) << v;
  EXPECT_EQ(getRandNum(1), 1);
  EXPECT_EQ(getRandNum(0), 0);
  EXPECT_EQ(getRandNum(-4), 0);

  const int beeps = QvBeepCount();
  myPlaySound(128);
  EXPECT_EQ(QvBeepCount(), beeps);
}
