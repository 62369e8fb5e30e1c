// Windows: list order and activation, part codes, dragging and the close box
// with posted mouse events, update areas, showing the port, PNG.
#include <SDL.h>
#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "WindowFixture.h"
#include "common/TestKit.h"
#include "toolbox/Drawing.h"

namespace {

using Activation = std::pair<WindowPtr, bool>;

uint32_t PortPixel(GrafPtr port, int x, int y) {
  cairo_surface_flush(port->surface);
  const unsigned char* data = cairo_image_surface_get_data(port->surface);
  int stride = cairo_image_surface_get_stride(port->surface);
  return reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
}

void Paint(WindowPtr w, const Rect& r, RGBColor colour) {
  SetPort(GetWindowPort(w));
  RGBForeColor(&colour);
  PaintRect(&r);
}

const RGBColor kRed{0xFFFF, 0, 0};
const RGBColor kBlue{0, 0, 0xFFFF};

TEST_F(WindowTest, NewWindowsGoInFrontAndTakeTheActivation) {
  WindowPtr a = Make(100, 100, 200, 100);
  WindowPtr b = Make(150, 150, 200, 100);
  Rect bounds = QvContentRect(a);
  WindowPtr back = NewCWindow(nullptr, &bounds, nullptr, true, documentProc, nullptr, false, 0);
  ASSERT_TRUE(a && b && back);
  EXPECT_EQ(Order(), (std::vector<WindowPtr>{b, a, back}));
  EXPECT_EQ(FrontWindow(), b);
  // Each window made in front deactivated the one before; the one made at
  // the back changed nothing.
  EXPECT_EQ(Activations(), (std::vector<Activation>{{a, true}, {a, false}, {b, true}}));
  EXPECT_TRUE(IsWindowHilited(b));
  EXPECT_FALSE(IsWindowHilited(a));
  EXPECT_FALSE(IsWindowHilited(back));
}

TEST_F(WindowTest, SelectBringToFrontAndSendBehind) {
  WindowPtr a = Make(100, 100, 200, 100);
  WindowPtr b = Make(150, 150, 200, 100);
  WindowPtr c = Make(200, 200, 200, 100);
  Activations();

  SelectWindow(a);
  EXPECT_EQ(Order(), (std::vector<WindowPtr>{a, c, b}));
  EXPECT_EQ(Activations(), (std::vector<Activation>{{c, false}, {a, true}}));

  // BringToFront leaves highlighting and activation alone.
  BringToFront(b);
  EXPECT_EQ(Order(), (std::vector<WindowPtr>{b, a, c}));
  EXPECT_TRUE(Activations().empty());
  EXPECT_TRUE(IsWindowHilited(a));
  EXPECT_FALSE(IsWindowHilited(b));

  SendBehind(b, nullptr);
  EXPECT_EQ(Order(), (std::vector<WindowPtr>{a, c, b}));
  EXPECT_TRUE(Activations().empty());  // b was not the active window

  // Sending the active window back activates the new front window.
  SendBehind(a, c);
  EXPECT_EQ(Order(), (std::vector<WindowPtr>{c, a, b}));
  EXPECT_EQ(Activations(), (std::vector<Activation>{{a, false}, {c, true}}));

  SendBehind(c, b);
  EXPECT_EQ(Order(), (std::vector<WindowPtr>{a, b, c}));
}

TEST_F(WindowTest, FloatingWindowsStayInFrontOfTheSelectedOrdinaryWindow) {
  // The floating rule built from the layer's calls: a palette comes forward
  // without activation; an ordinary window is unhighlighted, sent behind and
  // highlighted again.
  WindowPtr canvas = Make(300, 300, 400, 300, documentProc, true, true, 0);
  WindowPtr main = Make(10, 40, 300, 200, kWindowFloatSideProc, true, true, 1);
  WindowPtr palette = Make(20, 400, 60, 200, floatProc, true, false, 1);
  ASSERT_EQ(QvGetWindowKind(main), kQvFloatingWindow);
  Activations();

  HiliteWindow(canvas, false);
  SendBehind(canvas, nullptr);
  HiliteWindow(canvas, true);
  BringToFront(main);
  EXPECT_EQ(Order(), (std::vector<WindowPtr>{main, palette, canvas}));
  EXPECT_TRUE(IsWindowHilited(canvas));
  EXPECT_EQ(FrontWindow(), main);

  // Hidden windows are skipped by FrontWindow.
  HideWindow(main);
  HideWindow(palette);
  EXPECT_EQ(FrontWindow(), canvas);
  HideWindow(canvas);
  EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(WindowTest, HidingOrDisposingTheActiveWindowActivatesTheNext) {
  WindowPtr a = Make(100, 100, 200, 100);
  WindowPtr b = Make(150, 150, 200, 100);
  Activations();
  HideWindow(b);
  EXPECT_EQ(Activations(), (std::vector<Activation>{{b, false}, {a, true}}));
  ShowWindow(b);  // back in front
  EXPECT_EQ(Activations(), (std::vector<Activation>{{a, false}, {b, true}}));

  // Activate events queued for a window go with it.
  SelectWindow(a);
  DisposeWindow(a);
  for (const Activation& e : Activations()) EXPECT_NE(e.first, a);
  EXPECT_EQ(FrontWindow(), b);
  EXPECT_TRUE(IsWindowHilited(b));
  DisposeWindow(a);  // no longer a window: nothing happens
  EXPECT_EQ(QvWindowCount(), 1);
}

TEST_F(WindowTest, TitlesRefConsPortsAndBounds) {
  WindowPtr w = Make(40, 60, 240, 60);
  ASSERT_TRUE(w);
  Str255 title;
  GetWTitle(w, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Test");
  SetWTitle(w, reinterpret_cast<const unsigned char*>("\x0BSt\x8Erung \xA5 1"));
  GetWTitle(w, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "St\x8Erung \xA5 1");
  EXPECT_STREQ(SDL_GetWindowTitle(w->sdl), "St\xC3\xA9rung \xE2\x80\xA2 1");

  SetWRefCon(w, 0x123456789L);
  EXPECT_EQ(GetWRefCon(w), 0x123456789L);

  GrafPtr port = GetWindowPort(w);
  EXPECT_EQ(GetWindowFromPort(port), w);
  Rect bounds;
  GetWindowPortBounds(w, &bounds);
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.right, 240);
  EXPECT_EQ(bounds.bottom, 60);

  MoveWindow(w, 500, 400, false);
  SizeWindow(w, 300, 80, true);
  Rect c = QvContentRect(w);
  EXPECT_EQ(c.left, 500);
  EXPECT_EQ(c.top, 400);
  EXPECT_EQ(c.right, 800);
  EXPECT_EQ(c.bottom, 480);
  GetWindowPortBounds(w, &bounds);
  EXPECT_EQ(bounds.right, 300);
  EXPECT_EQ(bounds.bottom, 80);
  EXPECT_EQ(cairo_image_surface_get_width(port->surface), 300);

  Rect desk = QvDesktopBounds();
  EXPECT_EQ(desk.right - desk.left, 1280);
  EXPECT_EQ(desk.bottom - desk.top, 1024);
}

TEST_F(WindowTest, ContentSizesAreBounded) {
  // Upside-down bounds are put right; empty and huge sizes are clamped.
  Rect upside{200, 300, 100, 100};
  WindowPtr w = NewCWindow(nullptr, &upside, nullptr, false, documentProc, kQvInFront, false, 0);
  ASSERT_TRUE(w);
  Rect c = QvContentRect(w);
  EXPECT_EQ(c.left, 100);
  EXPECT_EQ(c.top, 100);
  EXPECT_EQ(c.right, 300);
  EXPECT_EQ(c.bottom, 200);
  SizeWindow(w, 0, -5, false);
  c = QvContentRect(w);
  EXPECT_EQ(c.right - c.left, 1);
  EXPECT_EQ(c.bottom - c.top, 1);
  SizeWindow(w, 30000, 20, false);
  c = QvContentRect(w);
  EXPECT_EQ(c.right - c.left, kQvMaxWindowSide);
  EXPECT_EQ(NewCWindow(nullptr, nullptr, nullptr, true, 0, kQvInFront, false, 0), nullptr);
}

TEST_F(WindowTest, FindWindowPartCodes) {
  WindowPtr back = Make(100, 100, 300, 200, documentProc);
  WindowPtr side = Make(600, 100, 200, 100, kWindowFloatSideProc, true, true, 1);
  WindowPtr modal = Make(100, 500, 200, 100, dBoxProc);
  WindowPtr front = Make(350, 150, 200, 100, noGrowDocProc, true, false);
  WindowPtr hidden = Make(900, 600, 100, 100, documentProc, false);
  ASSERT_TRUE(back && side && modal && front && hidden);

  Rect title = QvTitleBarRect(back);
  Rect close = QvGoAwayRect(back);
  Rect grow = QvGrowRect(back);
  // The model of the frame: the title bar over the content, the close box in
  // its left part, the size box in the content's bottom-right corner.
  EXPECT_EQ(title.bottom, 100);
  EXPECT_LT(close.left, title.left + 30);
  EXPECT_TRUE(PtInRect(Centre(close), &title));
  EXPECT_EQ(grow.right, 400);
  EXPECT_EQ(grow.bottom, 300);
  Rect none[] = {QvGoAwayRect(front), QvGrowRect(front), QvTitleBarRect(modal)};
  for (const Rect& r : none) EXPECT_TRUE(EmptyRect(&r));  // no close box, no size box, no title bar
  Rect sideTitle = QvTitleBarRect(side);
  EXPECT_LT(sideTitle.right, 601);

  struct Case {
    Point where;
    short part;
    WindowPtr window;
  };
  const Case cases[] = {
      {{150, 150}, inContent, back},
      {Centre(title), inDrag, back},
      {Centre(close), inGoAway, back},
      {Centre(grow), inGrow, back},
      {{160, 360}, inContent, front},          // front covers back here
      {{140, 360}, inDrag, front},             // front's title bar over back's content
      {{2, 2}, inDesk, nullptr},
      {{650, 950}, inDesk, nullptr},           // the hidden window
      {Centre(sideTitle), inDrag, side},
      {Centre(QvGoAwayRect(side)), inGoAway, side},
      {{550, 150}, inContent, modal},
      {{604, 150}, inContent, modal},          // the modal frame's border
  };
  for (const Case& c : cases) {
    WindowPtr w = reinterpret_cast<WindowPtr>(1);
    EXPECT_EQ(FindWindow(c.where, &w), c.part) << "at " << c.where.h << "," << c.where.v;
    EXPECT_EQ(w, c.window) << "at " << c.where.h << "," << c.where.v;
  }

  // The menu bar lies across the top of the desktop, in front of every
  // window; the window it belongs to keeps its own frame.
  const Rect frameBefore = QvStructureRect(back);
  QvSetMenuBarWindow(back, 20);
  const Rect desk = QvDesktopBounds();
  Rect bar = QvMenuBarRect();
  EXPECT_EQ(bar.top, desk.top);
  EXPECT_EQ(bar.bottom, desk.top + 20);
  EXPECT_EQ(bar.left, desk.left);
  EXPECT_EQ(bar.right, desk.right);
  EXPECT_EQ(QvStructureRect(back).top, frameBefore.top);
  WindowPtr w = back;
  EXPECT_EQ(FindWindow(Point{10, 150}, &w), inMenuBar);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(FindWindow(Point{10, short(desk.right - 5)}, &w), inMenuBar);
  EXPECT_EQ(FindWindow(Centre(QvTitleBarRect(back)), &w), inDrag);
  ASSERT_TRUE(QvMenuBarPort());
  EXPECT_EQ(cairo_image_surface_get_width(QvMenuBarPort()->surface), desk.right - desk.left);
  SetPort(QvMenuBarPort());
  Point p{10, 150};
  GlobalToLocal(&p);
  EXPECT_EQ(p.v, 10);
  EXPECT_EQ(p.h, 150 - desk.left);
  DisposeWindow(back);
  EXPECT_EQ(QvMenuBarWindow(), nullptr);
  EXPECT_EQ(QvMenuBarPort(), nullptr);
}

TEST_F(WindowTest, DragWindowFollowsThePostedMouse) {
  WindowPtr w = Make(100, 100, 200, 100);
  Rect title = QvTitleBarRect(w);
  Point start = Centre(title);
  Rect limit = QvDesktopBounds();

  QvPostMouseDown(nullptr, start, 0);
  QvPostMouseMove(nullptr, Point{short(start.v + 10), short(start.h + 10)});
  QvPostMouseUp(nullptr, Point{short(start.v + 40), short(start.h + 30)}, 0);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  WindowPtr hit = nullptr;
  ASSERT_EQ(FindWindow(e.where, &hit), inDrag);
  ASSERT_EQ(hit, w);
  DragWindow(w, e.where, &limit);
  EXPECT_EQ(QvContentRect(w).left, 130);
  EXPECT_EQ(QvContentRect(w).top, 140);
  EXPECT_FALSE(Button());
  EXPECT_FALSE(GetNextEvent(mUpMask, &e));  // the release was taken by the drag

  // Released outside the limit: the window stays.
  Rect small{0, 0, 200, 200};
  start = Centre(QvTitleBarRect(w));
  QvPostMouseDown(nullptr, start, 0);
  QvPostMouseUp(nullptr, Point{600, 600}, 0);
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  DragWindow(w, e.where, &small);
  EXPECT_EQ(QvContentRect(w).left, 130);
}

TEST_F(WindowTest, TrackGoAwayAndGrowWindow) {
  WindowPtr w = Make(100, 100, 200, 100);
  Point box = Centre(QvGoAwayRect(w));
  EventRecord e;

  QvPostMouseDown(nullptr, box, 0);
  QvPostMouseMove(nullptr, Point{300, 300});  // out and back in
  QvPostMouseUp(nullptr, box, 0);
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_TRUE(TrackGoAway(w, e.where));

  QvPostMouseDown(nullptr, box, 0);
  QvPostMouseUp(nullptr, Point{300, 300}, 0);
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_FALSE(TrackGoAway(w, e.where));

  Point corner = Centre(QvGrowRect(w));
  Rect limits{50, 80, 150, 250};  // least 80 x 50, greatest 250 x 150
  QvPostMouseDown(nullptr, corner, 0);
  QvPostMouseUp(nullptr, Point{short(corner.v + 30), short(corner.h + 20)}, 0);
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  long size = GrowWindow(w, e.where, &limits);
  EXPECT_EQ(size & 0xFFFF, 220);
  EXPECT_EQ(size >> 16, 130);

  QvPostMouseDown(nullptr, corner, 0);
  QvPostMouseUp(nullptr, Point{short(corner.v + 500), short(corner.h - 500)}, 0);
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  size = GrowWindow(w, e.where, &limits);
  EXPECT_EQ(size & 0xFFFF, 80);
  EXPECT_EQ(size >> 16, 150);

  // Not moved: no change.
  QvPostMouseDown(nullptr, corner, 0);
  QvPostMouseUp(nullptr, corner, 0);
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_EQ(GrowWindow(w, e.where, &limits), 0);
}

TEST_F(WindowTest, UpdateEventsComeOncePerInvalidation) {
  WindowPtr a = Make(100, 100, 200, 100);
  WindowPtr b = Make(150, 150, 200, 100, documentProc, false);
  // A new visible window is to be drawn; a hidden one is not.
  EXPECT_EQ(Updates(true), (std::vector<WindowPtr>{a}));
  EXPECT_TRUE(Updates(true).empty());

  Rect r{10, 10, 20, 30};
  InvalWindowRect(a, &r);
  InvalWindowRect(a, &r);
  // Announced once even when the owner does not take the update.
  EXPECT_EQ(Updates(false), (std::vector<WindowPtr>{a}));
  RgnHandle rgn = NewRgn();
  GetWindowUpdateRgn(a, rgn);
  EXPECT_FALSE(EmptyRgn(rgn));
  BeginUpdate(a);
  EndUpdate(a);
  GetWindowUpdateRgn(a, rgn);
  EXPECT_TRUE(EmptyRgn(rgn));

  // What is validated again is no longer owed.
  InvalWindowRect(a, &r);
  ValidWindowRect(a, &r);
  EXPECT_TRUE(Updates(true).empty());
  RectRgn(rgn, &r);
  InvalWindowRgn(a, rgn);
  EXPECT_EQ(Updates(true), (std::vector<WindowPtr>{a}));
  DisposeRgn(rgn);

  // Front to back, one event per window.
  ShowWindow(b);
  InvalWindowRect(a, &r);
  EXPECT_EQ(Updates(true), (std::vector<WindowPtr>{b, a}));
}

TEST_F(WindowTest, DrawingBetweenBeginAndEndUpdateIsClippedToTheArea) {
  WindowPtr w = Make(100, 100, 100, 60);
  Updates(true);
  Paint(w, Rect{0, 0, 60, 100}, kBlue);
  Rect area{10, 20, 30, 50};
  InvalWindowRect(w, &area);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(updateMask, &e));
  BeginUpdate(w);
  Paint(w, Rect{0, 0, 60, 100}, kRed);
  EndUpdate(w);
  GrafPtr port = GetWindowPort(w);
  EXPECT_EQ(PortPixel(port, 20, 10), 0xFF0000u);
  EXPECT_EQ(PortPixel(port, 49, 29), 0xFF0000u);
  EXPECT_EQ(PortPixel(port, 50, 29), 0x0000FFu);
  EXPECT_EQ(PortPixel(port, 19, 10), 0x0000FFu);
  EXPECT_EQ(PortPixel(port, 20, 30), 0x0000FFu);
  // After EndUpdate the whole port can be drawn again.
  Paint(w, Rect{50, 90, 60, 100}, kRed);
  EXPECT_EQ(PortPixel(port, 95, 55), 0xFF0000u);
}

TEST_F(WindowTest, FlushShowsThePortInTheScreenWindow) {
  WindowPtr w = Make(100, 100, 120, 80);
  QvSetMenuBarWindow(w, 20);  // the bar is no part of the window's screen
  Paint(w, Rect{0, 0, 80, 120}, kBlue);
  Paint(w, Rect{10, 10, 30, 40}, kRed);
  QvFlushWindow(w);
  ASSERT_TRUE(w->sdl);
  SDL_Surface* s = SDL_GetWindowSurface(w->sdl);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->w, 120);
  ASSERT_EQ(s->h, 80);
  auto screen = [&](int x, int y) {
    Uint32 px = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
    Uint8 r, g, b;
    SDL_GetRGB(px, s->format, &r, &g, &b);
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
  };
  EXPECT_EQ(screen(15, 15), 0xFF0000u);
  EXPECT_EQ(screen(100, 70), 0x0000FFu);
}

TEST_F(WindowTest, WindowSavedAsPNG) {
  WindowPtr w = Make(100, 100, 160, 90);
  Paint(w, Rect{0, 0, 90, 160}, RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  Paint(w, Rect{10, 20, 50, 80}, kRed);
  SetPort(GetWindowPort(w));
  RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  Rect oval{40, 90, 80, 150};
  FrameOval(&oval);
  std::string path = qvtest::OutDir() + "/window.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(QvSaveWindowPNG(w, path.c_str()));
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 160);
  EXPECT_EQ(cairo_image_surface_get_height(png), 90);
  const unsigned char* data = cairo_image_surface_get_data(png);
  int stride = cairo_image_surface_get_stride(png);
  auto px = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF; };
  EXPECT_EQ(px(20, 10), 0xFF0000u);
  EXPECT_EQ(px(79, 49), 0xFF0000u);
  EXPECT_EQ(px(80, 49), 0xFFFFFFu);
  EXPECT_EQ(px(120, 40), 0x000000u);  // top of the oval's frame
  cairo_surface_destroy(png);
  EXPECT_FALSE(QvSaveWindowPNG(w, "/nonexistent-folder/window.png"));
  EXPECT_FALSE(QvSaveWindowPNG(nullptr, path.c_str()));
}

}  // namespace
