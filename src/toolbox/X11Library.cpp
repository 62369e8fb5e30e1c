/*
 * Loads Xlib on first use into one table of function pointers shared by its callers, and reads
 * 32-bit window properties through that table.
 */
#include "toolbox/X11Library.h"

namespace {

QV_LAZY_LIBRARY(QvX11Functions, table, sLibrary, "libX11.so.6", QV_X11_FUNCTIONS)

}  // namespace

const QvX11Functions& QvX11() {
  if (sLibrary.state <= 0) QvRequireLazyLibrary(sLibrary);
  return table;
}

bool QvX11Available() { return QvLoadLazyLibrary(sLibrary); }

std::vector<unsigned long> QvX11LongProperty(Display* display, Window window, Atom property, Atom type, long most) {
  std::vector<unsigned long> items;
  Atom actualType;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (QvX11().XGetWindowProperty(display, window, property, 0, most, False, type, &actualType, &format, &count, &after,
                                 &data) == Success &&
      data && format == 32) {
    // Xlib hands format 32 items over as longs, eight bytes each on 64-bit Linux, so the buffer is
    // walked as longs.
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    items.assign(longs, longs + count);
  }
  if (data) QvX11().XFree(data);
  return items;
}
