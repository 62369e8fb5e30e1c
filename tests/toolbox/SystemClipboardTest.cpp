// A picture put on the scrap reaches other programs through the X11
// clipboard as image/png: xclip, run as another program on an X server of
// the test's own, lists the targets and reads the picture back while our
// event pump answers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <cairo.h>

#include <string>
#include <vector>

#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "toolbox/Drawing.h"
#include "toolbox/Events.h"
#include "toolbox/Scrap.h"

namespace {

// A picture of the frame's size (60 x 40 unless given): white, with a black
// bar at (10, 10)-(50, 30).
std::string BarPicture(Rect bounds = {0, 0, 40, 60}) {
  GWorldPtr world = nullptr;
  EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(world, nullptr);
  PicHandle pic = OpenPicture(&bounds);
  Rect bar{10, 10, 30, 50};
  PaintRect(&bar);
  ClosePicture();
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
  const std::vector<uint8_t> bytes = QvPictBytes(pic);
  KillPicture(pic);
  return std::string(bytes.begin(), bytes.end());
}

TEST(SystemClipboard, PictureOfferedAsPngToOtherProgramsUntilTakenOrEmptied) {
  ASSERT_TRUE(qvtest::OnPath("Xvfb")) << "Xvfb is missing (Debian package xvfb)";
  ASSERT_TRUE(qvtest::OnPath("xclip")) << "xclip is missing (Debian package xclip)";
  qvtest::Xvfb server;
  ASSERT_TRUE(server.ok());
  qvtest::EnvironmentGuard guard({"DISPLAY"});
  setenv("DISPLAY", server.display().c_str(), 1);
  const std::string dir = qvtest::ScratchDir("system-clipboard");

  const std::string pict = BarPicture();
  ASSERT_FALSE(pict.empty());
  ZeroScrap();
  ASSERT_EQ(PutScrap(long(pict.size()), FOUR_CHAR_CODE("PICT"), pict.data()), noErr);

  ASSERT_EQ(qvtest::RunWhilePumping({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}, dir + "/targets"), 0);
  EXPECT_NE(qvtest::ReadFile(dir + "/targets").find("image/png"), std::string::npos);
  ASSERT_EQ(qvtest::RunWhilePumping({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, dir + "/clip.png"), 0);
  cairo_surface_t* png = cairo_image_surface_create_from_png((dir + "/clip.png").c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 60);
  EXPECT_EQ(cairo_image_surface_get_height(png), 40);
  auto grey = [&](int x, int y) {
    const unsigned char* row = cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
    return row[x * 4 + 1];  // green of a native-endian ARGB word
  };
  cairo_surface_flush(png);
  EXPECT_EQ(grey(30, 20), 0);      // inside the bar
  EXPECT_EQ(grey(9, 20), 255);     // left of it
  EXPECT_EQ(grey(30, 30), 255);    // below it
  EXPECT_EQ(grey(49, 29), 0);      // its last pixel
  cairo_surface_destroy(png);
  // A picture longer than 4096 pixels comes smaller, in its proportions.
  const std::string wide = BarPicture(Rect{0, 0, 100, 10000});
  ASSERT_EQ(PutScrap(long(wide.size()), FOUR_CHAR_CODE("PICT"), wide.data()), noErr);
  ASSERT_EQ(qvtest::RunWhilePumping({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, dir + "/wide.png"), 0);
  cairo_surface_t* small = cairo_image_surface_create_from_png((dir + "/wide.png").c_str());
  EXPECT_EQ(cairo_image_surface_get_width(small), 4096);
  EXPECT_EQ(cairo_image_surface_get_height(small), 40);
  cairo_surface_destroy(small);
  // A text the picture has none of is refused, not waited for.
  EXPECT_NE(qvtest::RunWhilePumping({"xclip", "-selection", "clipboard", "-t", "UTF8_STRING", "-o"}, dir + "/text"), -1);
  EXPECT_EQ(qvtest::ReadFile(dir + "/text"), "");

  Display* other = XOpenDisplay(server.display().c_str());
  ASSERT_NE(other, nullptr);
  const Atom clipboard = XInternAtom(other, "CLIPBOARD", False);
  const Window owner = XGetSelectionOwner(other, clipboard);
  EXPECT_NE(owner, None);
  // A request naming a window that does not exist (its program has gone)
  // is passed over; the program goes on and still answers.
  XEvent bogus{};
  bogus.xselectionrequest.type = SelectionRequest;
  bogus.xselectionrequest.owner = owner;
  bogus.xselectionrequest.requestor = 0x1fffff;
  bogus.xselectionrequest.selection = clipboard;
  bogus.xselectionrequest.target = XInternAtom(other, "image/png", False);
  bogus.xselectionrequest.property = XInternAtom(other, "QV_TEST", False);
  XSendEvent(other, owner, False, NoEventMask, &bogus);
  XSync(other, False);
  EventRecord pumped;
  EventAvail(everyEvent, &pumped);
  ASSERT_EQ(qvtest::RunWhilePumping({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}, dir + "/targets"), 0);
  EXPECT_NE(qvtest::ReadFile(dir + "/targets").find("image/png"), std::string::npos);

  // The picture put again, the scrap emptied first (as every drawing of a
  // picture output does): the clear that giving it up caused, read only
  // afterwards, leaves the clipboard ours and the picture offered.
  ZeroScrap();
  ASSERT_EQ(PutScrap(long(pict.size()), FOUR_CHAR_CODE("PICT"), pict.data()), noErr);
  EventAvail(everyEvent, &pumped);
  ASSERT_EQ(qvtest::RunWhilePumping({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}, dir + "/again"), 0);
  EXPECT_NE(qvtest::ReadFile(dir + "/again").find("image/png"), std::string::npos);

  // Emptying the scrap gives the clipboard up.
  ZeroScrap();
  EXPECT_EQ(XGetSelectionOwner(other, clipboard), None);

  // Another program that takes the clipboard keeps it when the scrap is
  // emptied later; our own paste still finds the picture until then.
  ASSERT_EQ(PutScrap(long(pict.size()), FOUR_CHAR_CODE("PICT"), pict.data()), noErr);
  const Window taker = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(other, clipboard, taker, CurrentTime);
  XSync(other, False);
  EventRecord e;
  EventAvail(everyEvent, &e);
  EXPECT_EQ(GetScrap(nullptr, FOUR_CHAR_CODE("PICT"), nullptr), long(pict.size()));
  ZeroScrap();
  EXPECT_EQ(XGetSelectionOwner(other, clipboard), taker);
  XCloseDisplay(other);
  QvCloseSystemClipboard();
}

// A display that cannot be reached leaves the picture on our own scrap.
TEST(SystemClipboard, UnreachableDisplayKeepsThePictureOnTheScrap) {
  qvtest::EnvironmentGuard guard({"DISPLAY"});
  // No server there. Its socket only: Xlib tries a display without a host
  // over TCP as well (port 6987), where another test's server may listen.
  setenv("DISPLAY", "unix:987", 1);
  const std::string pict = BarPicture();
  for (int i = 0; i < 3; ++i) {
    ZeroScrap();
    ASSERT_EQ(PutScrap(long(pict.size()), FOUR_CHAR_CODE("PICT"), pict.data()), noErr);
  }
  Handle h = NewHandle(0);
  EXPECT_EQ(GetScrap(h, FOUR_CHAR_CODE("PICT"), nullptr), long(pict.size()));
  EXPECT_EQ(std::string(*h, pict.size()), pict);
  DisposeHandle(h);
  EventRecord e;
  EventAvail(everyEvent, &e);
  ZeroScrap();
  QvCloseSystemClipboard();
}

}  // namespace
