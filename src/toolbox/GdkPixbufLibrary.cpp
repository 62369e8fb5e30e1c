/*
 * Hands out GdkPixbuf's and GLib's functions from one table, loaded on demand.
 */
#include "toolbox/GdkPixbufLibrary.h"

namespace {

QV_LAZY_LIBRARY(QvGdkPixbufFunctions, table, sLibrary, "libgdk_pixbuf-2.0.so.0", QV_GDK_PIXBUF_FUNCTIONS)

}  // namespace

const QvGdkPixbufFunctions& QvGdkPixbuf() {
  // A state of zero or below calls the loader.
  if (sLibrary.state <= 0) QvRequireLazyLibrary(sLibrary);
  return table;
}

bool QvGdkPixbufAvailable() { return QvLoadLazyLibrary(sLibrary); }
