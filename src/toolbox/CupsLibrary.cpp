/*
 * Holds the lazily loaded table of libcups functions; both accessors work on the same load state.
 */
#include "toolbox/CupsLibrary.h"

namespace {

QV_LAZY_LIBRARY(QvCupsFunctions, table, sLibrary, "libcups.so.2", QV_CUPS_FUNCTIONS)

}  // namespace

const QvCupsFunctions& QvCups() {
  if (sLibrary.state <= 0) QvRequireLazyLibrary(sLibrary);
  return table;
}

bool QvCupsAvailable() { return QvLoadLazyLibrary(sLibrary); }
