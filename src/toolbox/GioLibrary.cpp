#include "toolbox/GioLibrary.h"

namespace {

// Never closed (as every library of the loader): gio keeps threads and types
// for the life of the process.
QV_LAZY_LIBRARY(QvGioFunctions, table, sLibrary, "libgio-2.0.so.0", QV_GIO_FUNCTIONS)

}  // namespace

const QvGioFunctions& QvGio() {
  if (sLibrary.state <= 0) QvRequireLazyLibrary(sLibrary);
  return table;
}

bool QvGioAvailable() { return QvLoadLazyLibrary(sLibrary); }
