// A picture put on the scrap goes to the X11 clipboard as image/png, text
// as UTF-8 text (with text/html beside it when it is styled). SDL2 carries
// plain text only, and on X11 its own window would take the selection back
// from ours, so these are offered from a connection of our own: an
// unmapped window owns the CLIPBOARD selection and answers the requests of
// other programs from the event pump (Pump in Events.cpp). The PNG is made
// from the picture at its own resolution, recorded in it, on the first
// request and kept.
// Where there is no X11 display (DISPLAY unset) they stay on the scrap
// only, where our own paste reads them.
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolbox/CairoLibrary.h"
#include "toolbox/DisplayLoss.h"
#include "toolbox/Drawing.h"
#include "toolbox/PngEncoder.h"
#include "toolbox/ScrapInternal.h"
#include "toolbox/X11Library.h"

namespace {

// A picture whose drawing is longer than this (pixels) is drawn smaller, to
// fit. A single code's picture counts 10 micrometres to the unit, so a
// symbol of 40 mm is 4000 pixels wide.
constexpr int kLargestSide = 4096;

Display* sDisplay = nullptr;
bool sUnreachable = false;  // the server could not be reached: not tried again
Window sOwner = 0;
bool sOwning = false;
Time sOwnedSince = CurrentTime;
std::string sPict;        // picture data as on the scrap
std::string sPng;         // made from it on the first request
bool sPngTried = false;
bool sHoldsText = false;  // text is offered (it may be empty)
std::string sText, sHtml;  // the text in UTF-8, and as HTML when styled

Atom AtomOf(const char* name) { return QvX11().XInternAtom(sDisplay, name, False); }

bool Connect() {
  if (sDisplay) return true;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name || sUnreachable || !QvX11Available()) return false;
  sDisplay = QvX11().XOpenDisplay(nullptr);
  if (!sDisplay) {
    // Every render of picture output puts a picture on the scrap; a server
    // that did not answer is not asked again at each.
    sUnreachable = true;
    return false;
  }
  QvWatchDisplayLoss();
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  sOwner = QvX11().XCreateWindow(sDisplay, DefaultRootWindow(sDisplay), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                         CopyFromParent, CWEventMask, &attributes);
  return true;
}

// The server's time now: a zero-length append to a property of our window
// comes back as a PropertyNotify carrying it (a selection owner should not
// claim CurrentTime).
Time ServerTime() {
  const Atom stamp = AtomOf("QUORVEL_TIMESTAMP");
  QvX11().XChangeProperty(sDisplay, sOwner, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent e;
  QvX11().XWindowEvent(sDisplay, sOwner, PropertyChangeMask, &e);
  return e.xproperty.time;
}

// The picture drawn on white a pixel to a unit of its drawing, at its own
// resolution (scaled down to kLargestSide), as PNG bytes with that
// resolution recorded: other programs take it at its size in points, and
// every detail of it shows (a single code's bars, a label's text). Empty
// when the data is no picture this layer plays.
std::string PictureAsPng(const std::string& pict) {
  PicHandle pic = QvPictFromBytes(reinterpret_cast<const uint8_t*>(pict.data()), pict.size());
  if (!pic) return {};
  Rect source{};
  double dpi = 72, vRes = 72;
  QvPictureSource(pic, &source, &dpi, &vRes);
  int width = source.right - source.left, height = source.bottom - source.top;
  const int longer = std::max(width, height);
  if (longer > kLargestSide) {
    width = std::max(1, int(int64_t(width) * kLargestSide / longer));
    height = std::max(1, int(int64_t(height) * kLargestSide / longer));
    dpi = dpi * kLargestSide / longer;
  }
  std::vector<unsigned char> png;
  if (width > 0 && height > 0) {
    Rect bounds{0, 0, short(height), short(width)};
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) == noErr && world) {
      CGrafPtr savedPort;
      GDHandle savedDevice;
      GetGWorld(&savedPort, &savedDevice);
      SetGWorld(world, nullptr);
      EraseRect(&bounds);
      DrawPicture(pic, &bounds);
      SetGWorld(savedPort, savedDevice);
      if (!QvEncodePng(world->surface, dpi, &png)) png.clear();
      DisposeGWorld(world);
    }
  }
  KillPicture(pic);
  return std::string(png.begin(), png.end());
}

const std::string& Png() {
  if (!sPngTried) {
    sPngTried = true;
    sPng = PictureAsPng(sPict);
  }
  return sPng;
}

// Largest property one request can set (the request's own bytes aside).
size_t LargestProperty() {
  long units = QvX11().XExtendedMaxRequestSize(sDisplay);
  if (units == 0) units = QvX11().XMaxRequestSize(sDisplay);
  return size_t(std::max(0L, units * 4 - 64));
}

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Answers one request for our selection: the list of targets, the time we
// took it, or the PNG; anything else (or a PNG too large to send in one
// piece) is refused. A requestor whose window is gone (or never was) makes
// the server answer with errors, which must not end the program as Xlib's
// own handler would: they are passed over while the answer is sent.
void Answer(const XSelectionRequestEvent& request) {
  const XErrorHandler previous = QvX11().XSetErrorHandler(IgnoreError);
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = request.display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = None;
  // Old clients name no property: the target's name serves.
  const Atom property = request.property != None ? request.property : request.target;
  const Atom targets = AtomOf("TARGETS"), timestamp = AtomOf("TIMESTAMP"), png = AtomOf("image/png");
  const Atom utf8 = AtomOf("UTF8_STRING"), plainUtf8 = AtomOf("text/plain;charset=utf-8"),
             plain = AtomOf("text/plain"), anyText = AtomOf("TEXT"), html = AtomOf("text/html");
  // The text's targets: the text under its four names (all UTF-8), and the
  // HTML when it is styled.
  const std::string* textOf = nullptr;
  Atom textType = request.target;
  if (sHoldsText && (request.target == utf8 || request.target == plainUtf8 || request.target == plain))
    textOf = &sText;
  if (sHoldsText && request.target == anyText) {
    textOf = &sText;
    textType = utf8;
  }
  if (sHoldsText && !sHtml.empty() && request.target == html) textOf = &sHtml;
  if (sOwning && request.selection == AtomOf("CLIPBOARD")) {
    if (request.target == targets) {
      std::vector<Atom> offered{targets, timestamp};
      if (sHoldsText) offered.insert(offered.end(), {utf8, plainUtf8, plain, anyText});
      if (sHoldsText && !sHtml.empty()) offered.push_back(html);
      if (!sHoldsText) offered.push_back(png);
      QvX11().XChangeProperty(sDisplay, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered.data()), int(offered.size()));
      reply.property = property;
    } else if (textOf && textOf->size() <= LargestProperty()) {
      QvX11().XChangeProperty(sDisplay, request.requestor, property, textType, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(textOf->data()), int(textOf->size()));
      reply.property = property;
    } else if (request.target == timestamp) {
      const long since = long(sOwnedSince);
      QvX11().XChangeProperty(sDisplay, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&since), 1);
      reply.property = property;
    } else if (!sHoldsText && request.target == png && !Png().empty() && Png().size() <= LargestProperty()) {
      QvX11().XChangeProperty(sDisplay, request.requestor, property, png, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(Png().data()), int(Png().size()));
      reply.property = property;
    }
  }
  QvX11().XSendEvent(sDisplay, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  QvX11().XSync(sDisplay, False);
  QvX11().XSetErrorHandler(previous);
}

}  // namespace

namespace {

// Our window takes the CLIPBOARD selection for what is held now.
void TakeClipboard() {
  sOwnedSince = ServerTime();
  const Atom clipboard = AtomOf("CLIPBOARD");
  QvX11().XSetSelectionOwner(sDisplay, clipboard, sOwner, sOwnedSince);
  sOwning = QvX11().XGetSelectionOwner(sDisplay, clipboard) == sOwner;
  QvX11().XFlush(sDisplay);
}

}  // namespace

void QvOfferPictureToSystem(const void* data, long length) {
  if (!Connect()) return;
  sPict.assign(static_cast<const char*>(data), size_t(length));
  sPng.clear();
  sPngTried = false;
  sHoldsText = false;
  sText.clear();
  sHtml.clear();
  TakeClipboard();
}

bool QvOfferTextToSystem(const std::string& utf8, const std::string& html) {
  if (!Connect()) return false;
  sPict.clear();
  sPng.clear();
  sPngTried = false;
  sHoldsText = true;
  sText = utf8;
  sHtml = html;
  TakeClipboard();
  return sOwning;
}

void QvWithdrawFromSystem() {
  if (!sDisplay || !sOwning) return;
  // Only a selection still ours is given up; another program's stays.
  if (QvX11().XGetSelectionOwner(sDisplay, AtomOf("CLIPBOARD")) == sOwner)
    QvX11().XSetSelectionOwner(sDisplay, AtomOf("CLIPBOARD"), None, sOwnedSince);
  sOwning = false;
  sPict.clear();
  sPng.clear();
  sHoldsText = false;
  sText.clear();
  sHtml.clear();
  // Done by the server before the scrap is used again.
  QvX11().XSync(sDisplay, False);
}

bool QvOwnsSystemClipboard() {
  if (!sDisplay || !sOwning) return false;
  QvServeSystemClipboard();
  return sOwning;
}

bool QvServingSystemClipboard() { return sDisplay && sOwning; }

void QvServeSystemClipboard() {
  if (!sDisplay) return;
  while (QvX11().XPending(sDisplay) > 0) {
    XEvent e;
    QvX11().XNextEvent(sDisplay, &e);
    if (e.type == SelectionRequest) {
      Answer(e.xselectionrequest);
    } else if (e.type == SelectionClear && e.xselectionclear.window == sOwner &&
               QvX11().XGetSelectionOwner(sDisplay, AtomOf("CLIPBOARD")) != sOwner) {
      // Another program took the clipboard. A clear that our own
      // withdrawal caused, read only after the picture was offered again,
      // leaves the clipboard ours.
      sOwning = false;
      sPng.clear();
    }
  }
  QvX11().XFlush(sDisplay);
}

int QvSystemClipboardConnection() { return sDisplay ? QvX11().XConnectionNumber(sDisplay) : -1; }

void QvCloseSystemClipboard() {
  sUnreachable = false;
  if (!sDisplay) return;
  QvWithdrawFromSystem();
  QvX11().XDestroyWindow(sDisplay, sOwner);
  QvX11().XCloseDisplay(sDisplay);
  sDisplay = nullptr;
  sOwner = 0;
  sOwning = false;
  sPict.clear();
  sPng.clear();
  sPngTried = false;
  sHoldsText = false;
  sText.clear();
  sHtml.clear();
}
