// Xlib, loaded when the hot key or the system clipboard first reaches the
// X server, or a window's hints are set (LazyLibrary.h).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <vector>

#include "toolbox/LazyLibrary.h"

#define QV_X11_FUNCTIONS(X) \
  X(XChangeProperty) X(XCloseDisplay) X(XConnectionNumber) X(XCreateWindow) X(XDestroyWindow) X(XEventsQueued) X(XExtendedMaxRequestSize) \
  X(XFetchName) X(XFlush) X(XFree) X(XGetInputFocus) X(XGetSelectionOwner) X(XGetWindowAttributes) \
  X(XGetWindowProperty) X(XGrabKey) X(XInternAtom) X(XKeysymToKeycode) X(XMaxRequestSize) X(XNextEvent) \
  X(XOpenDisplay) X(XPending) X(XQueryTree) X(XRaiseWindow) X(XSendEvent) X(XSetErrorHandler) \
  X(XSetInputFocus) X(XSetIOErrorHandler) X(XSetSelectionOwner) X(XSync) X(XUngrabKey) X(XWindowEvent) X(XGetWMHints) \
  X(XSetWMHints) X(XQueryPointer) X(XGetModifierMapping) X(XFreeModifiermap) X(XBell)

struct QvX11Functions {
  QV_X11_FUNCTIONS(QV_LAZY_POINTER)
};

// The library's functions, loading it at the first call; the program ends
// with a message when it cannot be loaded.
const QvX11Functions& QvX11();
// Loads the library: false, with a message on standard error, when it
// cannot be loaded.
bool QvX11Available();
// A window property of 32-bit items of the type given (Xlib hands them over
// as longs), at most the number given; empty when the window has none.
std::vector<unsigned long> QvX11LongProperty(Display* display, Window window, Atom property, Atom type, long most);
