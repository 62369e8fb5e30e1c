/*
 * Loads libzint on first use and hands out its functions through one shared table.
 */
#include "toolbox/ZintLibrary.h"

namespace {

QV_LAZY_LIBRARY(QvZintFunctions, table, sLibrary, "libzint.so.2.11", QV_ZINT_FUNCTIONS)

}  // namespace

const QvZintFunctions& QvZint() {
  if (sLibrary.state <= 0) QvRequireLazyLibrary(sLibrary);
  return table;
}

bool QvZintAvailable() { return QvLoadLazyLibrary(sLibrary); }
